#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A file of `groesse` zero bytes that takes no room on disk.
bool loecherDatei(const QString &pfad, qint64 groesse)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.resize(groesse);
}

// Does process `pid` catch `signal` yet? Linux shows the caught signals in /proc.
std::optional<bool> faengt(qint64 pid, int signal)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &zeile : status.readAll().split('\n')) {
        if (zeile.startsWith("SigCgt:"))
            return (zeile.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    }
    return std::nullopt;
}

} // namespace

// kasto-cli split, join and crc32 as a script would use them.
class tst_SplitterCli : public QObject
{
    Q_OBJECT

private:
    static testutil::ProcessResult cli(const QStringList &args, const QString &dir)
    {
        return testutil::run(QStringLiteral(KASTO_CLI), args, dir);
    }

private slots:
    void splitJoinCrc()
    {
        QTemporaryDir dir;
        const QByteArray daten = testutil::randomBytes(3 * 720 * 1024 + 77, 5);
        QVERIFY(testutil::writeFile(dir.filePath(u"daten.tar.gz"_s), daten));

        auto r = cli({u"split"_s, u"daten.tar.gz"_s, u"--size"_s, u"720"_s, u"--batch"_s}, dir.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("daten.tar.gz._001\ndaten.tar.gz._002\ndaten.tar.gz._003\ndaten.tar.gz._004\n"
                                   "daten.bat\ndaten.sh\ndaten.tar.gz.crc\n"));
        QCOMPARE(QFileInfo(dir.filePath(u"daten.tar.gz._004"_s)).size(), 77);
        // Fragments of other files with the same stem are not joined.
        QVERIFY(testutil::writeFile(dir.filePath(u"daten.zip._001"_s), "fremd"));
        QVERIFY(testutil::writeFile(dir.filePath(u"daten.tar.gz._abc"_s), "keine Nummer"));

        r = cli({u"join"_s, u"daten.tar.gz._001"_s, u"neu.tar.gz"_s}, dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        QVERIFY(testutil::readFile(dir.filePath(u"neu.tar.gz"_s)) == daten);

        const auto a = cli({u"crc32"_s, u"daten.tar.gz"_s}, dir.path());
        const auto b = cli({u"crc32"_s, u"neu.tar.gz"_s}, dir.path());
        QCOMPARE(a.exitCode, 0);
        QCOMPARE(a.out.size(), 9);
        QCOMPARE(a.out, b.out);
        if (testutil::haveProgram(u"7zz"_s)) {
            const auto peer = testutil::run(u"7zz"_s, {u"h"_s, u"-scrcCRC32"_s, u"neu.tar.gz"_s}, dir.path());
            QVERIFY2(peer.out.contains(a.out.trimmed()), peer.out.constData());
        }
    }

    // join takes the fragments of one file, numbered from ._001 without a hole; --liste shows them.
    void joinReihe_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("aendern"); // "-002": fragment 2 removed; "+005": a stale fragment 5
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("meldung");
        const QByteArray drei = "film.avi._001\nfilm.avi._002\nfilm.avi._003\n";
        const QStringList join{u"join"_s, u"film.avi._001"_s, u"ziel.avi"_s};
        const QStringList liste{u"join"_s, u"film.avi._001"_s, u"--liste"_s};
        QTest::newRow("others left out") << join << QString() << 0 << QByteArray() << QString();
        QTest::newRow("list") << liste << QString() << 0 << drei << QString();
        QTest::newRow("list from a later fragment")
            << QStringList{u"join"_s, u"--liste"_s, u"film.avi._003"_s} << QString() << 0 << drei << QString();
        QTest::newRow("list, target not written")
            << QStringList{u"join"_s, u"film.avi._001"_s, u"ziel.avi"_s, u"--liste"_s} << QString() << 0 << drei
            << QString();
        QTest::newRow("hole") << join << u"-002"_s << 1 << QByteArray() << u"film.avi._002 fehlt !"_s;
        QTest::newRow("hole, list") << liste << u"-002"_s << 1 << QByteArray() << u"film.avi._002 fehlt !"_s;
        QTest::newRow("stale fragment after a gap")
            << join << u"+005"_s << 1 << QByteArray() << u"film.avi._004 fehlt !"_s;
        QTest::newRow("first missing") << QStringList{u"join"_s, u"film.avi._002"_s, u"ziel.avi"_s} << u"-001"_s << 1
                                       << QByteArray() << u"film.avi._001 fehlt !"_s;
        QTest::newRow("not a fragment") << QStringList{u"join"_s, u"film.avi._abc"_s, u"ziel.avi"_s} << QString() << 1
                                        << QByteArray() << u"ist kein Dateifragment"_s;
        QTest::newRow("no target") << QStringList{u"join"_s, u"film.avi._001"_s} << QString() << 2 << QByteArray()
                                   << u"Aufruf:"_s;
    }

    void joinReihe()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, aendern);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        QByteArray daten;
        for (int k = 1; k <= 3; ++k) {
            const QByteArray teil = testutil::randomBytes(100 + k, quint32(k));
            QVERIFY(testutil::writeFile(dir.filePath(u"film.avi._00%1"_s.arg(k)), teil));
            daten += teil;
        }
        for (const QString &fremd : {u"film.mpg._001"_s, u"film.avi._abc"_s, u"film.avi._0004"_s})
            QVERIFY(testutil::writeFile(dir.filePath(fremd), "fremd"));
        if (aendern.startsWith(u'-'))
            QVERIFY(QFile::remove(dir.filePath(u"film.avi._"_s + aendern.mid(1))));
        else if (aendern.startsWith(u'+'))
            QVERIFY(testutil::writeFile(dir.filePath(u"film.avi._"_s + aendern.mid(1)), "alt"));

        const auto r = cli(args, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
        if (meldung.isEmpty())
            QVERIFY2(r.err.isEmpty(), r.err.constData());
        else
            QVERIFY2(QString::fromUtf8(r.err).contains(meldung), r.err.constData());
        if (meldung.endsWith(u"fehlt !"_s)) // names the missing fragment with its folder
            QVERIFY(QString::fromUtf8(r.err).contains(QDir(dir.path()).filePath(u"film.avi._0"_s)));
        const bool geschrieben = exitCode == 0 && out.isEmpty();
        QCOMPARE(QFileInfo::exists(dir.filePath(u"ziel.avi"_s)), geschrieben);
        if (geschrieben)
            QVERIFY(testutil::readFile(dir.filePath(u"ziel.avi"_s)) == daten);
    }

    // join checks the result with the checksum file of the split: a flipped byte in one fragment
    // gives exit 1 and a message, and the file stays. A hole is refused unless forced.
    void joinPrueft_data()
    {
        QTest::addColumn<QString>("stoerung"); // "", "kippen", "luecke"
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("intact") << QString() << false << 0 << QString();
        QTest::newRow("a byte flipped") << u"kippen"_s << false << 1 << u"stimmt nicht: CRC32 "_s;
        QTest::newRow("hole refused") << u"luecke"_s << false << 1 << u"film.avi._003 fehlt !"_s;
        QTest::newRow("hole forced, checksum catches it") << u"luecke"_s << true << 1 << u"stimmt nicht: CRC32 "_s;
    }

    void joinPrueft()
    {
        QFETCH(QString, stoerung);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        const QByteArray daten = testutil::randomBytes(4 * 1024 + 5, 21);
        QVERIFY(testutil::writeFile(dir.filePath(u"film.avi"_s), daten));
        QCOMPARE(cli({u"split"_s, u"film.avi"_s, u"--size"_s, u"1"_s}, dir.path()).exitCode, 0);
        QByteArray erwartet = daten;
        if (stoerung == u"kippen"_s) {
            QByteArray b = testutil::readFile(dir.filePath(u"film.avi._004"_s));
            b[7] = char(b.at(7) ^ 1);
            QVERIFY(testutil::writeFile(dir.filePath(u"film.avi._004"_s), b));
            erwartet[3 * 1024 + 7] = b.at(7);
        } else if (stoerung == u"luecke"_s) {
            QVERIFY(QFile::remove(dir.filePath(u"film.avi._003"_s)));
            erwartet.remove(qsizetype(2) * 1024, 1024);
        }
        QStringList args{u"join"_s, u"film.avi._001"_s, u"ziel.avi"_s};
        if (force)
            args << u"--force"_s;
        const auto r = cli(args, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        if (meldung.isEmpty())
            QVERIFY2(r.err.isEmpty(), r.err.constData());
        else
            QVERIFY2(QString::fromUtf8(r.err).contains(meldung), r.err.constData());
        const bool geschrieben = stoerung != u"luecke"_s || force;
        QCOMPARE(QFileInfo::exists(dir.filePath(u"ziel.avi"_s)), geschrieben);
        if (geschrieben)
            QVERIFY(testutil::readFile(dir.filePath(u"ziel.avi"_s)) == erwartet);
    }

    // SIGINT or SIGTERM stops split, join and crc32: exit 1, the message on stderr, and nothing of
    // the run left behind.
    void signal_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        // A file whose appearance shows the work is running; "#": the target is being written (it
        // has no name until it is complete).
        QTest::addColumn<QString>("bereitWenn");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QStringList>("danach"); // the folder's files afterwards
        QTest::newRow("split") << QStringList{u"split"_s, u"gross.bin"_s, u"--size"_s, u"2048"_s, u"--batch"_s}
                               << SIGINT << u"gross.bin._002"_s
                               << u"Abgebrochen: Die Datei gross.bin wurde nicht gesplittet"_s
                               << QStringList{u"gross.bin"_s, u"teil._001"_s, u"teil._002"_s};
        QTest::newRow("join") << QStringList{u"join"_s, u"teil._001"_s, u"ganz.bin"_s} << SIGTERM << u"#"_s
                              << u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt"_s
                              << QStringList{u"gross.bin"_s, u"teil._001"_s, u"teil._002"_s};
        QTest::newRow("crc32") << QStringList{u"crc32"_s, u"gross.bin"_s} << SIGINT << QString()
                               << u"Abgebrochen: Die CRC32 Prüfsumme der Datei gross.bin wurde nicht ermittelt."_s
                               << QStringList{u"gross.bin"_s, u"teil._001"_s, u"teil._002"_s};
    }

    void signal()
    {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        QFETCH(QString, bereitWenn);
        QFETCH(QString, meldung);
        QFETCH(QStringList, danach);
        QTemporaryDir dir;
        // Large enough that the work still runs when the signal comes, and no room taken on disk
        // unless written out.
        QVERIFY(loecherDatei(dir.filePath(u"gross.bin"_s), qint64(1) << 30));
        QVERIFY(loecherDatei(dir.filePath(u"teil._001"_s), qint64(512) << 20));
        QVERIFY(loecherDatei(dir.filePath(u"teil._002"_s), qint64(512) << 20));

        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KASTO_CLI), args);
        QVERIFY(p.waitForStarted());
        QElapsedTimer uhr;
        uhr.start();
        // The signal is sent once the program catches it and, where given, the file appeared.
        for (;;) {
            const std::optional<bool> f = faengt(p.processId(), signal);
            if (!f && p.state() == QProcess::Running) {
                p.kill();
                p.waitForFinished();
                QSKIP("/proc/PID/status shows no caught signals here; the test needs Linux");
            }
            if (p.state() != QProcess::Running || uhr.hasExpired(60000))
                break;
            const bool bereit = bereitWenn.isEmpty()
                                || (bereitWenn == u"#"_s ? testutil::schreibtUnbenannt(p.processId(), dir.path())
                                                         : QFileInfo::exists(dir.filePath(bereitWenn)));
            if (*f && bereit)
                break;
            QTest::qWait(2);
        }
        QVERIFY2(p.state() == QProcess::Running, "kasto-cli ended before the signal was sent");
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith(meldung), qPrintable(err));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), danach);
    }

    void fehler_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("size 0") << QStringList{u"split"_s, u"f.bin"_s, u"--size"_s, u"0"_s} << 1
                                << u"Ungültige Dateifragmentgröße !"_s;
        QTest::newRow("size not a number") << QStringList{u"split"_s, u"f.bin"_s, u"--size"_s, u"viel"_s} << 2
                                           << u"Fragmentgröße kein numerischer Wert !"_s;
        QTest::newRow("too many") << QStringList{u"split"_s, u"f.bin"_s, u"--size=1"_s} << 1
                                  << u"zu gross (1001)"_s;
        QTest::newRow("no source") << QStringList{u"split"_s, u"fehlt"_s, u"--size"_s, u"1"_s} << 1
                                   << u"Es wurde noch keine Datei ausgewählt !"_s;
        QTest::newRow("split without size") << QStringList{u"split"_s, u"f.bin"_s} << 2 << u"Aufruf:"_s;
        QTest::newRow("join missing first") << QStringList{u"join"_s, u"f.bin._001"_s, u"x"_s} << 1
                                            << u"wurde nicht gefunden !"_s;
        QTest::newRow("crc of nothing") << QStringList{u"crc32"_s, u"fehlt"_s} << 1 << u"nicht gefunden"_s;
    }

    void fehler()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath(u"f.bin"_s), QByteArray(1000 * 1024 + 1, 'f')));
        const auto r = cli(args, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(r.err).contains(meldung), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"f.bin._001"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_SplitterCli)
#include "tst_splitter_cli.moc"
