// The one file writer and the one copy loop: a target appears whole or not at all, an existing
// file survives everything but a complete replacement, and the copy reports why it stopped.
#include "core/common/systemfehler.h"
#include "core/common/zieldatei.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <memory>
#include <numeric>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using kasto::KopierStatus;

class tst_ZielDatei : public QObject
{
    Q_OBJECT

private slots:
    void ganzOderGarNicht_data()
    {
        QTest::addColumn<bool>("vorhanden");
        QTest::addColumn<bool>("abschliessen");
        QTest::newRow("new, committed") << false << true;
        QTest::newRow("new, cancelled") << false << false;
        QTest::newRow("replacing, committed") << true << true;
        QTest::newRow("replacing, cancelled") << true << false;
    }

    // Whatever happens, the folder holds the old file or the complete new one, and nothing else.
    void ganzOderGarNicht()
    {
        QFETCH(bool, vorhanden);
        QFETCH(bool, abschliessen);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(u"ziel.bin"_s);
        const QByteArray alt("alter Inhalt"), neu = testutil::randomBytes(300000);
        if (vorhanden)
            QVERIFY(testutil::writeFile(pfad, alt));
        {
            kasto::ZielDatei z(pfad);
            QVERIFY(z.open());
            QCOMPARE(z.ersetzt(), vorhanden);
            QVERIFY(z.write(neu.constData(), 1000));
            // Until the commit a replaced file keeps its old bytes.
            if (vorhanden)
                QCOMPARE(testutil::readFile(pfad), alt);
            QVERIFY(z.write(neu.constData() + 1000, neu.size() - 1000));
            if (abschliessen)
                QVERIFY(z.commit());
            else
                z.cancel();
        }
        const QStringList uebrig = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (abschliessen) {
            QCOMPARE(testutil::readFile(pfad), neu);
            QCOMPARE(uebrig, QStringList{u"ziel.bin"_s});
        } else if (vorhanden) {
            QCOMPARE(testutil::readFile(pfad), alt);
            QCOMPARE(uebrig, QStringList{u"ziel.bin"_s});
        } else {
            QVERIFY(uebrig.isEmpty());
        }
    }

    // A target dropped without commit or cancel (an early return) is cancelled.
    void verlassenHeisstAbbrechen()
    {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(u"neu.txt"_s);
        {
            kasto::ZielDatei z(pfad);
            QVERIFY(z.open());
            QVERIFY(z.write("halb", 4));
        }
        QVERIFY(!QFile::exists(pfad));
    }

    // A new file has no name until it is complete: nobody sees a part of it, and a file that
    // appears under its name meanwhile is not ours to overwrite.
    void neueDateiErstGanz()
    {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(u"neu.bin"_s);
        kasto::ZielDatei z(pfad);
        QVERIFY(z.open());
        QVERIFY(z.write("halb", 4));
#ifdef Q_OS_WIN
        QVERIFY(!QFileInfo::exists(pfad)); // Windows has no unnamed files: a temporary one is there
#else
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
#endif
        QVERIFY(testutil::writeFile(pfad, "fremd"));
        QVERIFY(z.write("ganz", 4));
        QVERIFY(!z.commit());
        QCOMPARE(z.errorString(), u"Datei existiert bereits"_s);
        QCOMPARE(testutil::readFile(pfad), QByteArray("fremd"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"neu.bin"_s});
    }

    void oeffnenScheitert()
    {
        QTemporaryDir dir;
        kasto::ZielDatei z(dir.filePath(u"fehlt/ziel.txt"_s));
        QVERIFY(!z.open());
        QCOMPARE(z.errorString(), u"Datei oder Ordner nicht gefunden"_s);
        QVERIFY(!z.write("x", 1));
        QVERIFY(!z.commit());
    }

    // Opening a file to read tells the system's cause, and the file keeps its name for the
    // messages that follow.
    void lesenOeffnen()
    {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(u"da.txt"_s);
        QVERIFY(testutil::writeFile(pfad, "da"));
        int fehler = 0;
        QFile da(pfad);
        QVERIFY(kasto::oeffneZumLesen(da, &fehler));
        QCOMPARE(da.fileName(), pfad);
        QCOMPARE(da.readAll(), QByteArray("da"));
        QFile fehlt(dir.filePath(u"fehlt.txt"_s));
        QVERIFY(!kasto::oeffneZumLesen(fehlt, &fehler));
        QCOMPARE(kasto::systemFehlerText(fehler), u"Datei oder Ordner nicht gefunden"_s);
        QFile ordner(dir.path());
        QVERIFY(!kasto::oeffneZumLesen(ordner, &fehler));
        QCOMPARE(kasto::systemFehlerText(fehler), u"Ist ein Ordner"_s);
    }

    void kopieren_data()
    {
        QTest::addColumn<qint64>("quelle");    // bytes the source holds
        QTest::addColumn<qint64>("anzahl");    // bytes asked for, -1: all
        QTest::addColumn<int>("lesefehlerAb"); // the source fails after so many reads, -1: never
        QTest::addColumn<int>("schreibfehlerAb");
        QTest::addColumn<int>("stopNach");     // nachBlock says stop after so many blocks
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("kopiert");
        QTest::addColumn<QList<qint64>>("bloecke");

        using L = QList<qint64>;
        QTest::newRow("all") << 25000LL << -1LL << -1 << -1 << -1 << int(KopierStatus::Ok) << 25000LL
                             << L{10000, 10000, 5000};
        QTest::newRow("part") << 25000LL << 12000LL << -1 << -1 << -1 << int(KopierStatus::Ok) << 12000LL
                              << L{10000, 2000};
        QTest::newRow("exact blocks") << 20000LL << 20000LL << -1 << -1 << -1 << int(KopierStatus::Ok) << 20000LL
                                      << L{10000, 10000};
        QTest::newRow("nothing") << 0LL << 0LL << -1 << -1 << -1 << int(KopierStatus::Ok) << 0LL << L{};
        QTest::newRow("source too short") << 15000LL << 20000LL << -1 << -1 << -1 << int(KopierStatus::ZuKurz)
                                          << 15000LL << L{10000, 5000};
        QTest::newRow("read error") << 25000LL << -1LL << 1 << -1 << -1 << int(KopierStatus::LeseFehler)
                                    << 10000LL << L{10000};
        QTest::newRow("write error") << 25000LL << -1LL << -1 << 2 << -1 << int(KopierStatus::SchreibFehler)
                                     << 20000LL << L{10000, 10000};
        QTest::newRow("cancel") << 25000LL << -1LL << -1 << -1 << 1 << int(KopierStatus::Abgebrochen) << 10000LL
                                << L{10000};
    }

    void kopieren()
    {
        QFETCH(qint64, quelle);
        QFETCH(qint64, anzahl);
        QFETCH(int, lesefehlerAb);
        QFETCH(int, schreibfehlerAb);
        QFETCH(int, stopNach);
        QFETCH(int, status);
        QFETCH(qint64, kopiert);
        QFETCH(QList<qint64>, bloecke);

        QByteArray daten = testutil::randomBytes(quelle);
        QBuffer buf(&daten);
        QVERIFY(buf.open(QIODevice::ReadOnly));
        int lesungen = 0, schreibungen = 0;
        const kasto::Lesen lesen = [&](char *ziel, qint64 n) -> qint64 {
            if (lesefehlerAb >= 0 && lesungen++ >= lesefehlerAb)
                return -1;
            return buf.read(ziel, n);
        };
        QByteArray aus;
        const kasto::Schreiben schreiben = [&](const char *d, qint64 n) {
            if (schreibfehlerAb >= 0 && schreibungen++ >= schreibfehlerAb)
                return false;
            aus.append(d, n);
            return true;
        };
        QList<qint64> gesehen;
        kasto::KopierAuftrag a;
        a.anzahl = anzahl;
        a.block = 10000;
        a.nachBlock = [&](qint64 block, qint64 bisher) {
            gesehen << block;
            const qint64 summe = std::accumulate(gesehen.cbegin(), gesehen.cend(), qint64(0));
            return summe == bisher && (stopNach < 0 || gesehen.size() < stopNach);
        };
        const kasto::KopierErgebnis e = kasto::kopieren(lesen, schreiben, a);
        QCOMPARE(int(e.status), status);
        QCOMPARE(e.kopiert, kopiert);
        QCOMPARE(gesehen, bloecke);
        // What was copied is the source's beginning, byte for byte.
        QCOMPARE(aus, daten.left(aus.size()));
        if (e.ok())
            QCOMPARE(aus.size(), kopiert);
    }

    // File to file: the kernel's copy and the buffered one give the same bytes, the same blocks
    // and the same source position; where the kernel refuses (another file system), the buffer
    // takes over by itself.
    void dateiKopieren_data()
    {
        QTest::addColumn<bool>("kernel");      // the kernel may copy
        QTest::addColumn<bool>("fremdesZiel"); // the target on another file system (/dev/shm)
        QTest::addColumn<qint64>("quelle");
        QTest::addColumn<qint64>("start"); // where the source is read from
        QTest::addColumn<qint64>("anzahl");
        QTest::addColumn<int>("stopNach");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("kopiert");

        const qint64 gross = (9 << 20) + 12345; // more than one step of the copy, not in whole blocks
        for (const bool kernel : {true, false}) {
            const char *weg = kernel ? "kernel" : "buffer";
            const auto zeile = [&](const char *was) -> QTestData & {
                return QTest::addRow("%s, %s", weg, was) << kernel;
            };
            zeile("all") << false << 25000LL << 0LL << -1LL << -1 << int(KopierStatus::Ok) << 25000LL;
            zeile("part, from an offset") << false << 25000LL << 3001LL << 12000LL << -1 << int(KopierStatus::Ok)
                                          << 12000LL;
            zeile("exact blocks") << false << 20000LL << 0LL << 20000LL << -1 << int(KopierStatus::Ok) << 20000LL;
            zeile("nothing") << false << 0LL << 0LL << 0LL << -1 << int(KopierStatus::Ok) << 0LL;
            zeile("empty source, all") << false << 0LL << 0LL << -1LL << -1 << int(KopierStatus::Ok) << 0LL;
            zeile("source too short") << false << 15000LL << 0LL << 20000LL << -1 << int(KopierStatus::ZuKurz)
                                      << 15000LL;
            zeile("large") << false << gross << 7LL << -1LL << -1 << int(KopierStatus::Ok) << gross - 7;
            zeile("large, cancel after the first block")
                << false << gross << 0LL << -1LL << 1 << int(KopierStatus::Abgebrochen) << -1LL;
            zeile("large, to another file system") << true << gross << 0LL << gross << -1 << int(KopierStatus::Ok)
                                                   << gross;
        }
    }

    void dateiKopieren()
    {
        QFETCH(bool, kernel);
        QFETCH(bool, fremdesZiel);
        QFETCH(qint64, quelle);
        QFETCH(qint64, start);
        QFETCH(qint64, anzahl);
        QFETCH(int, stopNach);
        QFETCH(int, status);
        QFETCH(qint64, kopiert);

        QTemporaryDir dir;
        std::unique_ptr<QTemporaryDir> anderer;
        if (fremdesZiel) {
            if (!QFileInfo(u"/dev/shm"_s).isWritable())
                QSKIP("no /dev/shm to write a target on another file system");
            anderer = std::make_unique<QTemporaryDir>(u"/dev/shm/kasto-XXXXXX"_s);
            QVERIFY(anderer->isValid());
        }
        const QString zielPfad = (anderer ? anderer.get() : &dir)->filePath(u"ziel.bin"_s);
        const QByteArray daten = testutil::randomBytes(quelle, quint32(quelle));
        QVERIFY(testutil::writeFile(dir.filePath(u"quelle.bin"_s), daten));
        QFile q(dir.filePath(u"quelle.bin"_s));
        QVERIFY(q.open(QIODevice::ReadOnly));
        QVERIFY(q.seek(start));

        if (!kernel)
            qputenv("KASTO_OHNE_KERNELKOPIE", "1");
        const auto aufraeumen = qScopeGuard([] { qunsetenv("KASTO_OHNE_KERNELKOPIE"); });
        using Meldungen = QList<std::pair<qint64, qint64>>; // block, bytes so far
        Meldungen gesehen;
        kasto::KopierAuftrag a;
        a.anzahl = anzahl;
        a.block = 10000;
        a.nachBlock = [&](qint64 block, qint64 bisher) {
            gesehen.append({block, bisher});
            return stopNach < 0 || gesehen.size() < stopNach;
        };
        kasto::ZielDatei z(zielPfad);
        QVERIFY(z.open());
        const kasto::KopierErgebnis e = kasto::kopieren(q, z, a);
        QCOMPARE(int(e.status), status);
        if (kopiert >= 0)
            QCOMPARE(e.kopiert, kopiert);
        // The blocks the byte-wise copy reports: whole ones, the short last one at the end.
        Meldungen erwartet;
        for (qint64 bisher = 0; bisher < e.kopiert && (stopNach < 0 || erwartet.size() < stopNach);) {
            const qint64 block = std::min<qint64>(e.kopiert - bisher, 10000);
            bisher += block;
            erwartet.append({block, bisher});
        }
        QCOMPARE(gesehen, erwartet);
        if (!e.ok())
            return;
        QCOMPARE(q.pos(), start + e.kopiert);
        QVERIFY(z.commit());
        QCOMPARE(testutil::readFile(zielPfad), daten.mid(start, e.kopiert));
        if (!kernel || fremdesZiel) {
            QCOMPARE(e.vomKernel, 0);
        } else if (e.kopiert > 0) {
            if (e.vomKernel == 0)
                QSKIP("the kernel does not copy between files here: only the buffered way was checked");
            QCOMPARE(e.vomKernel, e.kopiert);
        }
    }

    // A target that cannot grow: whichever way copied, the cause is the system's (here the file
    // size limit, which the kernel's copy meets first), and the target never appears.
    void dateiKopierenZuGross_data()
    {
        QTest::addColumn<bool>("kernel");
        QTest::newRow("kernel") << true;
        QTest::newRow("buffer") << false;
    }

    void dateiKopierenZuGross()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no file size limit (RLIMIT_FSIZE) to make a write fail");
#else
        QFETCH(bool, kernel);
        QTemporaryDir dir;
        const QByteArray daten = testutil::randomBytes(3 << 20, 5);
        QVERIFY(testutil::writeFile(dir.filePath(u"quelle.bin"_s), daten));
        QFile q(dir.filePath(u"quelle.bin"_s));
        QVERIFY(q.open(QIODevice::ReadOnly));
        if (!kernel)
            qputenv("KASTO_OHNE_KERNELKOPIE", "1");
        rlimit alt {};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &alt) == 0);
        const auto vorher = std::signal(SIGXFSZ, SIG_IGN);
        const auto aufraeumen = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &alt);
            std::signal(SIGXFSZ, vorher);
            qunsetenv("KASTO_OHNE_KERNELKOPIE");
        });
        rlimit eng = alt;
        eng.rlim_cur = 1 << 20;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &eng) == 0);
        const QString zielPfad = dir.filePath(u"ziel.bin"_s);
        {
            kasto::ZielDatei z(zielPfad);
            QVERIFY(z.open());
            kasto::KopierAuftrag a;
            const kasto::KopierErgebnis e = kasto::kopieren(q, z, a);
            QCOMPARE(int(e.status), int(KopierStatus::SchreibFehler));
            QCOMPARE(e.systemFehler, EFBIG);
            QCOMPARE(z.errorString(), kasto::systemFehlerText(EFBIG));
            QVERIFY(e.kopiert <= 1 << 20);
        }
        QVERIFY(!QFile::exists(zielPfad));
#endif
    }
};

QTEST_GUILESS_MAIN(tst_ZielDatei)
#include "tst_zieldatei.moc"
