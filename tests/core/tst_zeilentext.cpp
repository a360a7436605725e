// The texts of an entry row: date with century, padded sizes, ratio with "%".
#include "core/common/zeilentext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_Zeilentext : public QObject
{
    Q_OBJECT

private slots:
    void datum_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("date");
        QTest::newRow("99") << 99 << u"05.03.1999  14:07"_s;
        QTest::newRow("80") << 80 << u"05.03.1980  14:07"_s;
        QTest::newRow("79") << 79 << u"05.03.2079  14:07"_s;
        QTest::newRow("4") << 4 << u"05.03.2004  14:07"_s;
        QTest::newRow("0") << 0 << u"05.03.2000  14:07"_s;
    }
    void datum()
    {
        QFETCH(int, year);
        QFETCH(QString, date);
        QCOMPARE(kasto::datumText(5, 3, year, 14, 7), date);
    }

    void groesseUndRatio()
    {
        QCOMPARE(kasto::groesseText(0), QString(9, u' ') + u"0"_s);
        QCOMPARE(kasto::groesseText(1234), u"      1234"_s);
        QCOMPARE(kasto::groesseText(12345678901LL), u"12345678901"_s); // longer: in full
        QCOMPARE(kasto::ratioText(5), u"  5%"_s);
        QCOMPARE(kasto::ratioText(45), u" 45%"_s);
        QCOMPARE(kasto::ratioText(100), u"100%"_s);
    }
};

QTEST_GUILESS_MAIN(tst_Zeilentext)
#include "tst_zeilentext.moc"
