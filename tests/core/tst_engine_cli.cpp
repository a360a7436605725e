// kasto-cli list/test/extract/add/delete: exit codes, output format, passwords, overwriting,
// stored names, the progress line on a terminal.
#include "tst_engine_hilfe.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace {

struct Lauf {
    int code = -1;
    QString out, err;
};

Lauf cli(const QStringList &args, const QString &passwortEnv = QString(), const QString &workDir = QString())
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"KASTO_PASSWORD"_s);
    if (!passwortEnv.isEmpty())
        env.insert(u"KASTO_PASSWORD"_s, passwortEnv);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(KASTO_CLI), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray bInhalt() { return testutil::randomBytes(3000).toHex(); }

// kasto-cli with stderr on a pseudo-terminal; what arrived there, as the terminal got it.
struct TerminalLauf {
    int code = -1;
    QByteArray err;
};
TerminalLauf cliAmTerminal(const QStringList &args)
{
    int herr = -1, knecht = -1;
    if (openpty(&herr, &knecht, nullptr, nullptr, nullptr) != 0)
        return {};
    fcntl(herr, F_SETFL, fcntl(herr, F_GETFL) | O_NONBLOCK);
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([herr, knecht] {
        ::dup2(knecht, STDERR_FILENO);
        ::close(knecht);
        ::close(herr);
    });
    p.start(QStringLiteral(KASTO_CLI), args);
    ::close(knecht);
    TerminalLauf r;
    const auto lies = [&] {
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(herr, buf, sizeof buf)) > 0)
            r.err.append(buf, n);
    };
    // The terminal holds only so much: read while the program runs.
    while (!p.waitForFinished(20) && p.state() != QProcess::NotRunning)
        lies();
    lies();
    ::close(herr);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The lines a terminal shows for `roh`: "\r" goes back to the start of the line and what follows
// overwrites it; the terminal turned each "\n" into "\r\n". Blanks at a line's end do not show.
QStringList bildschirm(const QByteArray &roh)
{
    QStringList zeilen;
    QString zeile;
    qsizetype spalte = 0;
    for (const QChar c : QString::fromUtf8(roh)) {
        if (c == u'\n') {
            while (zeile.endsWith(u' '))
                zeile.chop(1);
            zeilen << zeile;
            zeile.clear();
            spalte = 0;
        } else if (c == u'\r') {
            spalte = 0;
        } else {
            if (spalte < zeile.size())
                zeile[spalte] = c;
            else
                zeile += c;
            ++spalte;
        }
    }
    while (zeile.endsWith(u' '))
        zeile.chop(1);
    zeilen << zeile;
    return zeilen;
}

// The first terminal line where text was written over a progress line ("WAS: …") that was not
// blanked out first, or that is left standing at the end; "" when there is none.
QString nichtGeloescht(const QByteArray &roh, const QString &was)
{
    for (const QByteArray &z : roh.split('\n')) {
        qsizetype breite = 0; // of the progress drawn and not blanked out yet
        for (const QByteArray &stueck : z.split('\r')) {
            const QString teil = QString::fromUtf8(stueck);
            if (teil.startsWith(was + u": "_s))
                breite = std::max(breite, teil.size());
            else if (teil.trimmed().isEmpty() && teil.size() >= breite)
                breite = 0;
            else if (!teil.trimmed().isEmpty() && breite > 0)
                return QString::fromUtf8(z);
        }
        if (breite > 0)
            return QString::fromUtf8(z);
    }
    return {};
}

} // namespace

class tst_EngineCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString pfad(const QString &n) const { return m_tmp.filePath(n); }

private slots:
    void initTestCase()
    {
        const time_t t = time_t(QDateTime(QDate(2004, 3, 5), QTime(14, 7)).toSecsSinceEpoch());
        QVERIFY(baueArchiv(pfad(u"gut.zip"_s), {{"docs/", {}, ZIP_FL_ENC_UTF_8, t},
                                                 {"docs/a.txt", "hallo", ZIP_FL_ENC_UTF_8, t},
                                                 {"b.txt", bInhalt(), ZIP_FL_ENC_UTF_8, t},
                                                 {"docs/100%2 %1.txt", "p", ZIP_FL_ENC_UTF_8, t}}));
        QVERIFY(baueArchiv(pfad(u"boese.zip"_s), {{"../draussen.txt", "x"}, {"drin.txt", "y"}}));
        QByteArray kaputt = testutil::readFile(pfad(u"gut.zip"_s));
        const qsizetype at = kaputt.indexOf("b.txt") + 500; // inside b.txt's data
        kaputt[at] = char(kaputt[at] ^ 0x55);
        QVERIFY(testutil::writeFile(pfad(u"kaputt.zip"_s), kaputt));
        QVERIFY(testutil::writeFile(pfad(u"text.zip"_s), "nur Text"));
        QVERIFY(baueArchiv(pfad(u"pw.zip"_s), {{"geheim.txt", "geheim"}}));
        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(pfad(u"pw.zip"_s)).constData(), 0, &err);
        QVERIFY(za);
        QCOMPARE(zip_file_set_encryption(za, 0, ZIP_EM_AES_256, "pw"), 0);
        QCOMPARE(zip_close(za), 0);
        for (const char *datei : {"ordner/a.txt", "ordner/c.dat", "ordner/sub/b.txt", "x/y.txt", "x/a.txt"})
            QVERIFY(testutil::writeFile(pfad(u"baum/"_s + QLatin1String(datei)), datei));
        QVERIFY(QDir().mkpath(pfad(u"baum/ordner/leer"_s)));
        // A file in fragments of 1 kB, for split and join.
        QVERIFY(testutil::writeFile(pfad(u"teile/daten.bin"_s), bInhalt().repeated(8)));
        QCOMPARE(cli({u"split"_s, pfad(u"teile/daten.bin"_s), u"--size"_s, u"1"_s}).code, 0);
    }

    void befehle_data()
    {
        QTest::addColumn<QStringList>("args"); // "@" stands for the fixture folder
        QTest::addColumn<QString>("env");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stdoutTeil");
        QTest::addColumn<QString>("stderrTeil");
        QTest::newRow("list") << QStringList{u"list"_s, u"@/gut.zip"_s} << QString() << 0
                              << u"docs/a.txt\t5\t"_s << QString();
        QTest::newRow("list date") << QStringList{u"list"_s, u"@/gut.zip"_s} << QString() << 0
                                   << u"\t05.03.2004  14:07\n"_s << QString();
        QTest::newRow("list ratio") << QStringList{u"list"_s, u"@/gut.zip"_s} << QString() << 0
                                    << u"b.txt\t6000\t"_s << QString();
        QTest::newRow("list name with percent signs") << QStringList{u"list"_s, u"@/gut.zip"_s} << QString() << 0
                                                      << u"\ndocs/100%2 %1.txt\t1\t1\t0%\t05.03.2004  14:07\n"_s << QString();
        QTest::newRow("list no archive") << QStringList{u"list"_s} << QString() << 2 << QString() << u"Aufruf"_s;
        QTest::newRow("unknown option") << QStringList{u"test"_s, u"@/gut.zip"_s, u"--gibts-nicht"_s} << QString() << 2
                                        << QString() << u"Aufruf"_s;
        QTest::newRow("bad encryption") << QStringList{u"add"_s, u"@/n.zip"_s, u"@/text.zip"_s, u"--encrypt"_s, u"rot13"_s}
                                        << QString() << 2 << QString() << u"Aufruf"_s;
        QTest::newRow("not a zip") << QStringList{u"list"_s, u"@/text.zip"_s} << QString() << 1 << QString()
                                   << u"kein ZIP-Archiv"_s;
        QTest::newRow("test good") << QStringList{u"test"_s, u"@/gut.zip"_s} << QString() << 0 << QString() << QString();
        QTest::newRow("test damaged") << QStringList{u"test"_s, u"@/kaputt.zip"_s} << QString() << 1 << QString()
                                      << u"Fehler bei b.txt"_s;
        QTest::newRow("test one entry") << QStringList{u"test"_s, u"@/kaputt.zip"_s, u"docs/a.txt"_s} << QString() << 0
                                        << QString() << QString();
        QTest::newRow("password option") << QStringList{u"test"_s, u"@/pw.zip"_s, u"--password"_s, u"pw"_s}
                                         << QString() << 0 << QString() << QString();
        QTest::newRow("password variable") << QStringList{u"test"_s, u"@/pw.zip"_s} << u"pw"_s << 0 << QString()
                                           << QString();
        QTest::newRow("wrong password") << QStringList{u"test"_s, u"@/pw.zip"_s, u"--password"_s, u"nein"_s}
                                        << QString() << 1 << QString() << u"falsches Passwort"_s;
        QTest::newRow("no password, no terminal") << QStringList{u"test"_s, u"@/pw.zip"_s} << QString() << 1
                                                  << QString() << u"kein Passwort"_s;
        QTest::newRow("hostile extract") << QStringList{u"extract"_s, u"@/boese.zip"_s, u"@/ziel/innen"_s} << QString()
                                         << 1 << QString() << u"../draussen.txt"_s;
        QTest::newRow("delete nothing") << QStringList{u"delete"_s, u"@/gut.zip"_s, u"*.doc"_s} << QString() << 1
                                        << QString() << u"*.doc"_s;
    }
    void befehle()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, env);
        QFETCH(int, code);
        QFETCH(QString, stdoutTeil);
        QFETCH(QString, stderrTeil);
        for (QString &a : args)
            a.replace(u"@"_s, m_tmp.path());
        const QByteArray gut = testutil::readFile(pfad(u"gut.zip"_s));
        const Lauf r = cli(args, env);
        QVERIFY2(r.code == code, qPrintable(r.err));
        QVERIFY2(r.out.contains(stdoutTeil), qPrintable(r.out));
        QVERIFY2(r.err.contains(stderrTeil), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(pfad(u"ziel/draussen.txt"_s)));
        QVERIFY(!QFileInfo::exists(pfad(u"n.zip"_s)));
        QCOMPARE(testutil::readFile(pfad(u"gut.zip"_s)), gut);
    }

    // extract answers the overwrite question with --yes only; "no" is a choice, exit 0.
    void extractOverwrite()
    {
        const QString ziel = pfad(u"ow"_s);
        QVERIFY(testutil::writeFile(ziel + u"/b.txt"_s, "alt"));
        QCOMPARE(cli({u"extract"_s, pfad(u"gut.zip"_s), ziel}).code, 0);
        QCOMPARE(testutil::readFile(ziel + u"/b.txt"_s), QByteArray("alt"));
        QCOMPARE(testutil::readFile(ziel + u"/docs/a.txt"_s), QByteArray("hallo"));
        QCOMPARE(cli({u"extract"_s, pfad(u"gut.zip"_s), ziel, u"b.txt"_s, u"--yes"_s}).code, 0);
        QCOMPARE(testutil::readFile(ziel + u"/b.txt"_s), bInhalt());
        // A folder where a file belongs is no question of overwriting: that entry fails.
        const QString imWeg = pfad(u"imweg"_s);
        QVERIFY(QDir().mkpath(imWeg + u"/b.txt"_s));
        for (const QStringList &ja : {QStringList{}, QStringList{u"--yes"_s}}) {
            const Lauf r = cli(QStringList{u"extract"_s, pfad(u"gut.zip"_s), imWeg} + ja);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(u"b.txt kann nicht geschrieben werden: an seiner Stelle liegt ein Ordner."_s),
                     qPrintable(r.err));
            QVERIFY(QFileInfo(imWeg + u"/b.txt"_s).isDir());
            QCOMPARE(testutil::readFile(imWeg + u"/docs/a.txt"_s), QByteArray("hallo"));
        }
    }

    // SIGINT while add writes the archive: the archive is byte for byte as it was (a new one
    // not there), no temporary beside it, the core's "Abgebrochen" text on stderr, exit 1.
    void sigintBeimHinzufuegen_data()
    {
        QTest::addColumn<bool>("vorhanden");
        QTest::newRow("existing archive") << true;
        QTest::newRow("new archive") << false;
    }
    void sigintBeimHinzufuegen()
    {
        QFETCH(bool, vorhanden);
        QTemporaryDir tmp;
        // Sparse zeros: nothing on disk, yet seconds of deflating, long after the stop.
        QFile gross(tmp.filePath(u"gross.bin"_s));
        QVERIFY(gross.open(QIODevice::WriteOnly) && gross.resize(qint64(3) << 30));
        gross.close();
        const QString ordner = tmp.filePath(u"archiv"_s);
        const QString zip = ordner + u"/a.zip"_s;
        QVERIFY(QDir().mkpath(ordner));
        if (vorhanden)
            QVERIFY(baueArchiv(zip, {{"alt.txt", "alt"}}));
        const QByteArray vorher = testutil::readFile(zip);
        const QStringList davor = QDir(ordner).entryList(QDir::Files | QDir::Hidden);

        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KASTO_CLI), {u"add"_s, zip, gross.fileName(), u"--no-paths"_s});
        QVERIFY(p.waitForStarted());
        // The new archive is written as an unnamed file beside the old one: once that is open,
        // the work is on.
        const auto schreibt = [&] { return testutil::schreibtUnbenannt(p.processId(), ordner); };
        QVERIFY2(QTest::qWaitFor([&] { return schreibt() || p.state() == QProcess::NotRunning; }, 120000),
                 "kasto-cli add did not start writing");
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        QVERIFY2(err.startsWith(u"Abgebrochen"_s), qPrintable(err));
        QCOMPARE(QDir(ordner).entryList(QDir::Files | QDir::Hidden), davor);
        QCOMPARE(testutil::readFile(zip), vorher);
    }

    // Names stored by add, run in the fixture folder "baum". "@" stands for the temporary folder;
    // in the expected names without its leading "/".
    void addNamen_data()
    {
        QTest::addColumn<QString>("wo"); // working folder below baum
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("namen"); // sorted, blank-separated; "" when add must fail
        QTest::addColumn<QString>("stderrTeil");
        const QString ordnerRekursiv = u"ordner/a.txt ordner/c.dat ordner/leer/ ordner/sub/b.txt"_s;
        const QString inhalt = u"a.txt c.dat leer/ sub/b.txt"_s;
        QTest::newRow("file below a folder") << QString() << QStringList{u"x/y.txt"_s} << u"y.txt"_s << QString();
        QTest::newRow("folder") << QString() << QStringList{u"ordner"_s} << u"ordner/a.txt ordner/c.dat"_s << QString();
        QTest::newRow("folder with subfolders")
            << QString() << QStringList{u"ordner"_s, u"--recurse"_s} << ordnerRekursiv << QString();
        QTest::newRow("absolute folder")
            << QString() << QStringList{u"@/baum/ordner"_s, u"--recurse"_s} << ordnerRekursiv << QString();
        QTest::newRow("trailing slash")
            << QString() << QStringList{u"ordner/"_s, u"--recurse"_s} << ordnerRekursiv << QString();
        QTest::newRow("dot") << u"ordner"_s << QStringList{u"."_s, u"--recurse"_s} << inhalt << QString();
        QTest::newRow("dot dot") << u"ordner/sub"_s << QStringList{u".."_s, u"--recurse"_s} << inhalt << QString();
        QTest::newRow("file above") << u"ordner/sub"_s << QStringList{u"../c.dat"_s} << u"c.dat"_s << QString();
        QTest::newRow("pattern")
            << QString() << QStringList{u"ordner/*.txt"_s, u"--recurse"_s} << u"a.txt leer/ sub/b.txt"_s << QString();
        QTest::newRow("several paths") << QString() << QStringList{u"ordner"_s, u"x/y.txt"_s}
                                       << u"ordner/a.txt ordner/c.dat y.txt"_s << QString();
        QTest::newRow("one file twice") << QString() << QStringList{u"ordner/a.txt"_s, u"x/../ordner/a.txt"_s}
                                        << u"a.txt"_s << QString();
        QTest::newRow("two files, one name") << QString() << QStringList{u"ordner/a.txt"_s, u"x/a.txt"_s} << QString()
                                             << u"hätten im Archiv denselben Namen a.txt"_s;
        QTest::newRow("no paths") << QString() << QStringList{u"ordner"_s, u"--recurse"_s, u"--no-paths"_s}
                                  << u"a.txt b.txt c.dat"_s << QString();
        QTest::newRow("full paths, folder")
            << QString() << QStringList{u"ordner"_s, u"--recurse"_s, u"--full-paths"_s}
            << u"@/baum/ordner/a.txt @/baum/ordner/c.dat @/baum/ordner/leer/ @/baum/ordner/sub/b.txt"_s << QString();
        QTest::newRow("full paths, file above")
            << u"ordner/sub"_s << QStringList{u"../c.dat"_s, u"--full-paths"_s} << u"@/baum/ordner/c.dat"_s << QString();
    }
    void addNamen()
    {
        ENGINE_BRAUCHT(u"unzip"_s);
        QFETCH(QString, wo);
        QFETCH(QStringList, args);
        QFETCH(QString, namen);
        QFETCH(QString, stderrTeil);
        const QString zip = pfad(u"namen.zip"_s);
        QFile::remove(zip);
        for (QString &a : args)
            a.replace(u"@"_s, m_tmp.path());
        namen.replace(u"@"_s, m_tmp.path().mid(1));
        const Lauf r = cli(QStringList{u"add"_s, zip} + args, QString(), pfad(u"baum/"_s + wo));
        QVERIFY2(r.code == (namen.isEmpty() ? 1 : 0), qPrintable(r.err));
        QVERIFY2(r.err.contains(stderrTeil), qPrintable(r.err));
        if (namen.isEmpty()) {
            QVERIFY(!QFileInfo::exists(zip));
            return;
        }
        QStringList gespeichert = QString::fromUtf8(peer(u"unzip"_s, {u"-Z1"_s, zip}).out).split(u'\n', Qt::SkipEmptyParts);
        gespeichert.sort();
        QCOMPARE(gespeichert.join(u' '), namen);
    }

    // On a terminal add, extract, test, split and join draw a progress line on stderr that makes way for every
    // message: the terminal ends up showing what a pipe gets. --quiet and a pipe get no line.
    void fortschritt_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("was");
        QTest::newRow("extract") << QStringList{u"extract"_s, u"@/gut.zip"_s, u"@/fs-ziel"_s} << u"Entpacken"_s;
        QTest::newRow("test") << QStringList{u"test"_s, u"@/gut.zip"_s} << u"Prüfen"_s;
        QTest::newRow("test, damaged") << QStringList{u"test"_s, u"@/kaputt.zip"_s} << u"Prüfen"_s;
        QTest::newRow("add") << QStringList{u"add"_s, u"@/fs.zip"_s, u"@/baum/ordner"_s, u"--recurse"_s}
                             << u"Hinzufügen"_s;
        QTest::newRow("split") << QStringList{u"split"_s, u"@/teile/daten.bin"_s, u"--size"_s, u"1"_s} << u"Teilen"_s;
        QTest::newRow("join") << QStringList{u"join"_s, u"@/teile/daten.bin._001"_s, u"@/fs-ziel.bin"_s}
                              << u"Zusammenfügen"_s;
    }
    void fortschritt()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, was);
        for (QString &a : args)
            a.replace(u"@"_s, m_tmp.path());
        const auto frisch = [&] {
            QFile::remove(pfad(u"fs.zip"_s));
            QFile::remove(pfad(u"fs-ziel.bin"_s));
            QDir(pfad(u"fs-ziel"_s)).removeRecursively();
        };
        frisch();
        const Lauf rohr = cli(args);
        QVERIFY2(!rohr.err.contains(u'\r'), qPrintable(rohr.err));

        frisch();
        const TerminalLauf t = cliAmTerminal(args);
        QCOMPARE(t.code, rohr.code);
        const QString roh = QString::fromUtf8(t.err);
        QVERIFY2(roh.contains(u"\r"_s + was + u": 0 %"_s), qPrintable(roh));
        QCOMPARE(bildschirm(t.err), rohr.err.split(u'\n'));
        const QString stehen = nichtGeloescht(t.err, was);
        QVERIFY2(stehen.isEmpty(), qPrintable(stehen));

        frisch();
        const TerminalLauf leise = cliAmTerminal(QStringList{u"--quiet"_s} + args);
        QCOMPARE(leise.code, rohr.code);
        QCOMPARE(QString::fromUtf8(leise.err).replace(u"\r\n"_s, u"\n"_s), rohr.err);
    }

    // add and delete change the archive; list shows the result.
    void addAndDelete()
    {
        ENGINE_BRAUCHT(u"7zz"_s);
        const QString q = pfad(u"quelle"_s);
        testutil::writeFile(q + u"/x.txt"_s, "x");
        testutil::writeFile(q + u"/sub/y.txt"_s, "y");
        testutil::writeFile(q + u"/.z.txt"_s, "z");
        const QString zip = pfad(u"neu.zip"_s);
        QCOMPARE(cli({u"add"_s, zip, q + u"/*.txt"_s, u"--recurse"_s, u"--no-paths"_s, u"--encrypt"_s, u"aes"_s,
                      u"--password"_s, u"pw"_s}).code, 0);
        QCOMPARE(peer(u"7zz"_s, {u"t"_s, u"-ppw"_s, zip}).exitCode, 0);
        QCOMPARE(cli({u"list"_s, zip}).out.count(u'\n'), 2);
        QCOMPARE(cli({u"add"_s, zip, q + u"/.z.txt"_s, u"--no-paths"_s}).code, 0);
        QCOMPARE(cli({u"delete"_s, zip, u"X.TXT"_s}).code, 1); // exact names are exact
        QCOMPARE(cli({u"delete"_s, zip, u"?.TXT"_s}).code, 1); // a name, not a pattern
        QCOMPARE(cli({u"delete"_s, zip, u"--muster"_s, u"?.TXT"_s}).code, 0);
        QCOMPARE(cli({u"list"_s, zip}).out.section(u'\t', 0, 0), u".z.txt"_s);
    }
};

QTEST_GUILESS_MAIN(tst_EngineCli)
#include "tst_engine_cli.moc"
