// Names and kinds of entries from strangers: old Unix times.
#include "tst_engine_hilfe.h"

#include <QDateTime>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

} // namespace

class tst_EngineNamen : public QObject
{
    Q_OBJECT

private slots:
    // The old Info-ZIP Unix field (0x5855: access, then modification time) gives the time when
    // the extended timestamp is missing; that one wins where both are there.
    void unixZeitfeld_data()
    {
        QTest::addColumn<bool>("mitUT");
        QTest::newRow("0x5855 only") << false;
        QTest::newRow("0x5455 wins") << true;
    }
    void unixZeitfeld()
    {
        QFETCH(bool, mitUT);
        const QDateTime dos(QDate(2004, 3, 5), QTime(14, 7, 30));
        const QDateTime ux(QDate(2001, 2, 3), QTime(4, 5, 7));
        const QDateTime ut(QDate(1999, 12, 31), QTime(23, 59, 59));
        QList<QPair<zip_uint16_t, QByteArray>> felder{
            {0x5855, le32(quint32(ux.addDays(100).toSecsSinceEpoch())) + le32(quint32(ux.toSecsSinceEpoch()))}};
        if (mitUT)
            felder.prepend({0x5455, QByteArray(1, '\x01') + le32(quint32(ut.toSecsSinceEpoch()))});
        const QDateTime erwartet = mitUT ? ut : ux;
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"t.zip"_s);
        QVERIFY(baueArchiv(
            zip, {{.name = "a.txt", .daten = "a", .mtime = time_t(dos.toSecsSinceEpoch()), .extra = felder}}));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        QCOMPARE(m.zeilen.size(), 1);
        const Zeile &z = m.zeilen.first();
        const int jahr = z.year >= 80 ? 1900 + z.year : 2000 + z.year;
        QCOMPARE(QDateTime(QDate(jahr, z.month, z.day), QTime(z.hour, z.minute)),
                 erwartet.addSecs(-erwartet.time().second()));
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY(u.ExtractAll());
        QCOMPARE(QFileInfo(ziel + u"/a.txt"_s).lastModified(), erwartet); // to the odd second
    }
};

QTEST_GUILESS_MAIN(tst_EngineNamen)
#include "tst_engine_namen.moc"
