// The texts of an entry row: date with century, padded sizes, ratio with "%".
#include "core/common/ortszeit.h"
#include "core/common/zeilentext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <ctime>

#include <QTest>

using namespace Qt::StringLiterals;

class tst_Zeilentext : public QObject
{
    Q_OBJECT

private slots:
    void datum_data()
    {
        QTest::addColumn<QList<int>>("felder"); // day, month, year, hour, minute
        QTest::addColumn<QString>("date");
        // The rows 80 and 79 mark where the century changes: 99 and 80 become 19xx, while 79, 4
        // and 0 become 20xx.
        QTest::newRow("99") << QList{5, 3, 99, 14, 7} << u"05.03.1999  14:07"_s;
        QTest::newRow("80") << QList{5, 3, 80, 14, 7} << u"05.03.1980  14:07"_s;
        QTest::newRow("79") << QList{5, 3, 79, 14, 7} << u"05.03.2079  14:07"_s;
        QTest::newRow("4") << QList{5, 3, 4, 14, 7} << u"05.03.2004  14:07"_s;
        QTest::newRow("0") << QList{5, 3, 0, 14, 7} << u"05.03.2000  14:07"_s;
        QTest::newRow("every field two digits") << QList{31, 12, 98, 23, 59} << u"31.12.1998  23:59"_s;
        // No date check takes place: zero fields are padded to two digits, and year 0 becomes 2000
        // as in the row above.
        QTest::newRow("all zero (no valid date)") << QList{0, 0, 0, 0, 0} << u"00.00.2000  00:00"_s;
        // The expected text puts "19" in front of the whole number 100, so a year with more than
        // two digits is not cut down.
        QTest::newRow("a year past two digits, in full") << QList{1, 2, 100, 3, 4} << u"01.02.19100  03:04"_s;
    }
    void datum()
    {
        QFETCH(QList<int>, felder);
        QFETCH(QString, date);
        // datum() passes the five list entries by index, so each row must hold exactly five
        // values.
        QCOMPARE(kasto::datumText(felder[0], felder[1], felder[2], felder[3], felder[4]), date);
    }

    // Holding the zone changes no local time, and a zone the user chose stays.
    void ortszeit()
    {
        // The instants lie years apart and include one in July, so a zone with summer time would
        // show a shift in at least one of them.
        const QList<qint64> zeiten{0, 1'700'000'000, 1'720'000'000, 2'000'000'000};
        const auto texte = [&zeiten] {
            QStringList t;
            for (qint64 s : zeiten)
                t << QDateTime::fromSecsSinceEpoch(s).toString(Qt::ISODate);
            return t;
        };
        // Both the old value and whether TZ was set at all are kept, because an empty variable and
        // an unset one are restored differently.
        const QByteArray vorher = qgetenv("TZ");
        const bool gesetzt = qEnvironmentVariableIsSet("TZ");
        const auto zurueck = qScopeGuard([&] {
            if (gesetzt)
                qputenv("TZ", vorher);
            else
                qunsetenv("TZ");
            // tzset() makes the C runtime read TZ again; without it, the restored variable would
            // not take effect for later tests.
            tzset();
        });

        // The reference texts are taken with TZ unset, so they show the system's default zone
        // before ortszeitFesthalten runs.
        qunsetenv("TZ");
        tzset();
        const QStringList ohne = texte();
        kasto::ortszeitFesthalten();
#if defined(__GLIBC__)
        if (QFileInfo::exists(u"/etc/localtime"_s))
            QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
#endif
        QCOMPARE(texte(), ohne);
#ifdef Q_OS_WIN
        // On Windows the part with TZ unset has already run; only the named-zone part is skipped.
        QSKIP("Windows' C runtime takes no zone names of the tz database in TZ");
#endif

        if (!QFileInfo::exists(u"/usr/share/zoneinfo/Europe/Berlin"_s))
            QSKIP("keine Zeitzonendaten (tzdata): die Zone des Benutzers wird nicht geprüft");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        kasto::ortszeitFesthalten();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
        // 1,720,000,000 s is 09:46:40 UTC, and Berlin in July is two hours ahead, which gives
        // 11:46:40.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(1'720'000'000).toString(Qt::ISODate), u"2024-07-03T11:46:40"_s);
    }

    void groesseUndRatio()
    {
        // Sizes are right-aligned to ten characters: 0 gets nine spaces and 1234 gets six.
        QCOMPARE(kasto::groesseText(0), QString(9, u' ') + u"0"_s);
        QCOMPARE(kasto::groesseText(1234), u"      1234"_s);
        QCOMPARE(kasto::groesseText(12345678901LL), u"12345678901"_s); // longer: in full
        // The ratio is right-aligned to three characters before "%", so 100 fills the width.
        QCOMPARE(kasto::ratioText(5), u"  5%"_s);
        QCOMPARE(kasto::ratioText(45), u" 45%"_s);
        QCOMPARE(kasto::ratioText(100), u"100%"_s);
    }
};

QTEST_GUILESS_MAIN(tst_Zeilentext)
#include "tst_zeilentext.moc"
