// Split, join and the ZIP <-> SFX conversion copy file to file: by the kernel where it can, else
// through a buffer. Both ways give the same bytes and the same progress, also where a copy spans
// several of the kernel's steps and the fragments are no whole number of blocks.
#include "core/sfx/sfxkonvert.h"
#include "core/splitter/splitter.h"
#include "rohdaten.h"
#include "testutil.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace sp = kasto::splitter;

class tst_Kopierwege : public QObject
{
    Q_OBJECT

    // KASTO_OHNE_KERNELKOPIE while `puffer`.
    static auto weg(bool puffer)
    {
        // Only the buffer rows set the variable, but the returned guard clears it on destruction
        // in either case, so a caller must bind it to a named variable for the whole run; a
        // discarded temporary would clear it at once.
        if (puffer)
            qputenv("KASTO_OHNE_KERNELKOPIE", "1");
        return qScopeGuard([] { qunsetenv("KASTO_OHNE_KERNELKOPIE"); });
    }

private slots:
    void splitUndJoin_data()
    {
        QTest::addColumn<bool>("puffer");
        QTest::addColumn<qint64>("fragmentKB");
        // 9000 KiB is 9,216,000 bytes, so the 20,975,841 input bytes give two full fragments and a
        // third of 2,543,841 bytes.
        QTest::newRow("kernel, fragments of several steps") << false << 9000LL;
        QTest::newRow("buffer, fragments of several steps") << true << 9000LL;
        // 1421 KiB is 1,455,104 bytes, no multiple of 4096, so the input gives fourteen full
        // fragments and a fifteenth of 604,385 bytes.
        QTest::newRow("kernel, small odd fragments") << false << 1421LL;
        QTest::newRow("buffer, small odd fragments") << true << 1421LL;
    }

    void splitUndJoin()
    {
        QFETCH(bool, puffer);
        QFETCH(qint64, fragmentKB);
        // Held to the end of the slot so that the split and the join both run the chosen way.
        const auto zurueck = weg(puffer);
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"daten.bin"_s);
        const QByteArray daten = testutil::randomBytes((20 << 20) + 4321, 3);
        QVERIFY(testutil::writeFile(quelle, daten));

        sp::SplitAuftrag s;
        s.quelle = quelle;
        s.fragmentKB = fragmentKB;
        QList<int> vor;
        // Records each call's first argument, and the test expects as many calls as se.volle
        // reports.
        s.vorFragment = [&](int k, int) { vor << k; };
        const sp::SplitErgebnis se = sp::splitten(s);
        QCOMPARE(se.status, sp::SplitStatus::Ok);
        const qint64 groesse = fragmentKB * 1024;
        // Ceiling division, for example (20,975,841 + 9,215,999) / 9,216,000 gives 3.
        QCOMPARE(se.gesamt, int((daten.size() + groesse - 1) / groesse));
        QCOMPARE(vor.size(), se.volle);
        // Fragment k (counted from 1) must hold the bytes from (k-1)*groesse on; mid() clips at
        // the end, so the last fragment is checked against the short tail.
        for (int k = 1; k <= se.gesamt; ++k)
            QCOMPARE(testutil::readFile(sp::fragmentPfad(quelle, k)), daten.mid((k - 1) * groesse, groesse));

        sp::JoinAuftrag j;
        j.ordner = dir.path();
        // Joins exactly the fragments the split returned.
        j.eintraege = se.fragmente;
        j.ziel = dir.filePath(u"wieder.bin"_s);
        const sp::JoinErgebnis je = sp::verbinden(j);
        QCOMPARE(je.status, sp::JoinStatus::Ok);
        QCOMPARE(je.laenge, daten.size());
        QVERIFY(testutil::readFile(j.ziel) == daten);
    }

    void sfx_data()
    {
        QTest::addColumn<bool>("puffer");
        QTest::newRow("kernel") << false;
        QTest::newRow("buffer") << true;
    }

    // The bytes, and every block's progress text in order, as the other way gives them.
    void sfx()
    {
        QFETCH(bool, puffer);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"daten.zip"_s);
        const QByteArray daten = testutil::zipMitGroesse((17 << 20) + 999, 8);
        QVERIFY(testutil::writeFile(zip, daten));
        // Each run converts ZIP to SFX and back under one way. The guard lives inside the lambda,
        // so the setting is gone before the next run, and && skips the back conversion when the
        // first one fails.
        const auto lauf = [&](bool p, const QString &sfx, const QString &wieder, QStringList *texte) {
            const auto zurueck = weg(p);
            const auto merken = [texte](const QString &t) { *texte << t; };
            return kasto::ZipNachSfx(zip, sfx, merken).ok && kasto::SfxNachZip(sfx, wieder, merken).ok;
        };
        QStringList dieser, anderer;
        QVERIFY(lauf(puffer, dir.filePath(u"a.exe"_s), dir.filePath(u"a.zip"_s), &dieser));
        QVERIFY(lauf(!puffer, dir.filePath(u"b.exe"_s), dir.filePath(u"b.zip"_s), &anderer));
        // Each of the two conversions is expected to report daten.size() / 10000 + 1 texts.
        QCOMPARE(dieser.size(), 2 * (daten.size() / 10000 + 1));
        QCOMPARE(dieser, anderer);
        // The SFX file is the stub chosen for its name followed by the unchanged ZIP bytes.
        QVERIFY(testutil::readFile(dir.filePath(u"a.exe"_s)) == kasto::sfxStubFuer(u"a.exe"_s).daten + daten);
        QVERIFY(testutil::readFile(dir.filePath(u"a.zip"_s)) == daten);
    }
};

QTEST_GUILESS_MAIN(tst_Kopierwege)
#include "tst_kopierwege.moc"
