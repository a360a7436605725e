// Faults while Kasto writes: a full disk, a read-only target, a process killed while it adds,
// files that vanish or change under it. Each row names the fault, the operation and the German
// text expected. The proof that nothing was lost is the same for every row: every file below the
// test's folder is as it was before (the original archive or file byte for byte), so there is no
// partial target, no temporary anywhere and nothing written outside the target.
//
// A full disk is a small tmpfs and a read-only target a tmpfs remounted read-only, both in a
// mount namespace of the test's own (it needs CAP_SYS_ADMIN, as root). Where that is refused, a
// full disk is ulimit -f (RLIMIT_FSIZE) instead, and the expected cause is "Datei zu groß"; a
// read-only folder is then a folder without write permission, which root ignores, so those rows
// are skipped as root. initTestCase says which way the disk fills.
#include "tst_engine_hilfe.h"

#include "core/sfx/sfxkonvert.h"
#include "core/splitter/splitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace {

enum QuellFall { Geloescht, Kuerzer, Laenger, Umgeschrieben, FragmentWeg };

enum class Stoerung {
    Voll,      // the folder @d has `platz` bytes left
    NurLesbar, // @d is read-only
    Keine      // the fault is in the arguments (a source that is not there)
};

constexpr qint64 kPlatz = 64 * 1024;

// The causes as the user reads them.
const QString kVoll = u"Kein Platz mehr auf dem Datenträger"_s;
const QString kZuGross = u"Datei zu groß für den Datenträger oder die erlaubte Dateigröße"_s;
const QString kNurLesbar = u"Datenträger ist schreibgeschützt"_s;
const QString kKeinRecht = u"Keine Berechtigung"_s;

qint64 seiten(qint64 bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

// A tmpfs on `ordner` that lives as long as this object.
class Einhaengung
{
public:
    Einhaengung() = default;
    Einhaengung(const Einhaengung &) = delete;
    Einhaengung &operator=(const Einhaengung &) = delete;
    ~Einhaengung()
    {
        if (!m_ordner.isEmpty())
            ::umount2(m_ordner.constData(), MNT_DETACH);
    }
    bool tmpfs(const QString &ordner, qint64 groesse)
    {
        m_ordner = QFile::encodeName(ordner);
        const QByteArray optionen = "size=" + QByteArray::number(seiten(groesse)) + ",mode=0755";
        return ::mount("tmpfs", m_ordner.constData(), "tmpfs", MS_NOSUID | MS_NODEV, optionen.constData()) == 0;
    }
    bool nurLesbar()
    {
        return ::mount("tmpfs", m_ordner.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
               == 0;
    }

private:
    QByteArray m_ordner;
};

QString ersetze(QString text, const QString &wurzel)
{
    text.replace(u"@q"_s, wurzel + u"/q"_s);
    text.replace(u"@d"_s, wurzel + u"/d"_s);
    return text;
}

// The size of the unnamed file process `pid` writes in `ordner`; -1 while there is none.
qint64 unbenanntGroesse(qint64 pid, const QString &ordner)
{
    const QString fds = u"/proc/%1/fd/"_s.arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray pfad = QFile::encodeName(fds + fd);
        char ziel[4096];
        const ssize_t n = ::readlink(pfad.constData(), ziel, sizeof ziel);
        struct stat sb {};
        if (n > 0 && QByteArray(ziel, n).startsWith(QFile::encodeName(ordner + u"/#"_s))
            && ::stat(pfad.constData(), &sb) == 0)
            return sb.st_size;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Stoerung)

class tst_Stoerfaelle : public QObject
{
    Q_OBJECT

public:
    explicit tst_Stoerfaelle(bool eigeneMounts)
        : m_mounts(eigeneMounts)
    {}

private:
    const bool m_mounts;
    QTemporaryDir m_vorrat; // fixtures made once, copied into each row's folder
    QTemporaryDir m_gross;  // the large ones of the kill rows

    QString vorrat(const QString &name) const { return m_vorrat.filePath(name); }
    QString voll() const { return m_mounts ? kVoll : kZuGross; }
    QString nurLesbar() const { return m_mounts ? kNurLesbar : kKeinRecht; }

    // The row's folder: q (sources, a normal folder) and d (the disk with the fault) with `inD`
    // copied into it.
    bool richteEin(const QString &wurzel, const QStringList &inD)
    {
        if (!QDir().mkpath(wurzel + u"/q"_s) || !QDir().mkpath(wurzel + u"/d"_s))
            return false;
        for (const QString &n : QDir(m_vorrat.path()).entryList(QDir::Files)) {
            if (!QFile::copy(vorrat(n), wurzel + u"/q/"_s + n))
                return false;
        }
        for (const QString &n : inD) {
            if (!QFile::copy(vorrat(n.section(u'>', 0, 0)), wurzel + u"/d/"_s + n.section(u'>', -1)))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_vorrat.isValid());
        QVERIFY(testutil::writeFile(vorrat(u"gross.bin"_s), testutil::randomBytes(300000, 1)));
        QVERIFY(testutil::writeFile(vorrat(u"teil._001"_s), testutil::randomBytes(150000, 2)));
        QVERIFY(testutil::writeFile(vorrat(u"teil._002"_s), testutil::randomBytes(150000, 3)));
        QVERIFY(baueArchiv(vorrat(u"klein.zip"_s),
                           {{"klein.bin", testutil::randomBytes(100000, 4)}, {"rest.txt", "rest"}}));
        QVERIFY(baueArchiv(vorrat(u"gross.zip"_s), {{"gross.bin", testutil::randomBytes(300000, 1)}}));
        QVERIFY(kasto::ZipNachSfx(vorrat(u"gross.zip"_s), vorrat(u"gross.run"_s)).ok);
        // An old archive that takes a while to copy, a new file that takes a while to pack.
        QVERIFY(baueArchiv(m_gross.filePath(u"a.zip"_s), {{"alt.bin", testutil::randomBytes(qint64(16) << 20, 5),
                                                           ZIP_FL_ENC_UTF_8, 0, ZIP_CM_STORE}}));
        QVERIFY(testutil::writeFile(m_gross.filePath(u"neu.txt"_s), testutil::randomBytes(qint64(4) << 20, 6).toHex()));
        if (m_mounts)
            qInfo("Datenträger voll: ein tmpfs mit %lld Bytes freiem Platz (eigener Mount-Namensraum)", kPlatz);
        else
            qInfo("Datenträger voll: ulimit -f (RLIMIT_FSIZE) von %lld Bytes; kein eigener Mount-Namensraum hier",
                  kPlatz);
    }

    // One operation of a program against one fault. `programm` is "kasto-cli" or a path with
    // the placeholders, so that another executable takes a row of its own: the Linux stub
    // extracting @q/gross.run into a full @d is
    //   << Stoerung::Voll << kPlatz << QStringList{} << u"@q/gross.run"_s << QStringList{<its
    //   options>, u"@d"_s} << <its text>
    // "{voll}" and "{nurlesbar}" in the text stand for the cause as this run makes it.
    void programme_data()
    {
        QTest::addColumn<Stoerung>("stoerung");
        QTest::addColumn<qint64>("platz"); // bytes left on @d
        QTest::addColumn<QStringList>("inD"); // fixtures put on @d; "a>b": a under the name b
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text"); // on stderr

        const QString cli = u"kasto-cli"_s;
        const QString archivText = u"Fehler: @d/klein.zip konnte nicht geschrieben werden (%1). Das Archiv ist "
                                   u"unverändert."_s;
        const QStringList klein{u"klein.zip"_s};
        const QStringList add{u"add"_s, u"@d/klein.zip"_s, u"@q/gross.bin"_s, u"--no-paths"_s};
        const QStringList del{u"delete"_s, u"@d/klein.zip"_s, u"rest.txt"_s};
        const QStringList extract{u"extract"_s, u"@q/gross.zip"_s, u"@d"_s};
        const QStringList split{u"split"_s, u"@d/gross.bin"_s, u"--size"_s, u"100"_s};
        const QStringList join{u"join"_s, u"@q/teil._001"_s, u"@d/ganz.bin"_s};
        const QStringList sfx{u"sfx"_s, u"@q/gross.zip"_s, u"@d/gross.run"_s};
        const QStringList unsfx{u"unsfx"_s, u"@q/gross.run"_s, u"@d/gross.zip"_s};
        const qint64 mitStub = qint64(kasto::sfxStubFuer(u"x.run"_s).daten.size()) + kPlatz;

        for (const auto &[stoerung, name, grund] :
             {std::tuple{Stoerung::Voll, u"disk full"_s, u"{voll}"_s},
              std::tuple{Stoerung::NurLesbar, u"read-only target"_s, u"{nurlesbar}"_s}}) {
            const auto zeile = [&](const char *op) -> QTestData & {
                return QTest::newRow(qPrintable(name + u": "_s + QLatin1StringView(op)));
            };
            zeile("add") << stoerung << kPlatz << klein << cli << add << archivText.arg(grund);
            zeile("add, new archive") << stoerung << kPlatz << QStringList{} << cli
                                      << QStringList{u"add"_s, u"@d/neu.zip"_s, u"@q/gross.bin"_s}
                                      << u"Fehler: @d/neu.zip konnte nicht geschrieben werden (%1). Das Archiv ist "
                                         u"unverändert."_s.arg(grund);
            zeile("remove") << stoerung << kPlatz << klein << cli << del << archivText.arg(grund);
            // On a full disk the declared size is refused before anything is written; under
            // ulimit -f the disk has room and the write itself fails.
            const QString voll = m_mounts ? u"Fehler: Nicht genug Platz in @d: die Einträge brauchen 300000 Bytes"_s
                                          : u"Fehler bei gross.bin: %1 – nicht entpackt."_s.arg(grund);
            zeile("extract") << stoerung << kPlatz << QStringList{} << cli << extract
                             << (stoerung == Stoerung::Voll
                                     ? voll
                                     : u"Fehler: @d/gross.bin kann nicht geschrieben werden: %1."_s.arg(grund));
            // An old file of the same name survives the failed replacement.
            zeile("extract over an old file")
                << stoerung << kPlatz << QStringList{u"teil._001>gross.bin"_s} << cli
                << extract + QStringList{u"--yes"_s}
                << (stoerung == Stoerung::Voll
                        ? voll
                        : u"Fehler: @d/gross.bin kann nicht geschrieben werden: %1."_s.arg(grund));
            zeile("split") << stoerung << kPlatz << QStringList{u"gross.bin"_s} << cli << split
                           << (stoerung == Stoerung::Voll
                                   ? u"Fehler beim Splitten: @d/gross.bin._001: %1. Die Dateifragmente sind "
                                     u"unvollständig."_s.arg(grund)
                                   : u"Die Dateifragmente können nicht auf den Datenträger geschrieben werden. Bitte "
                                     u"die zu splittende Datei vor der Splittung auf einen beschreibbaren Datenträger "
                                     u"kopieren!"_s);
            zeile("join") << stoerung << kPlatz << QStringList{} << cli << join
                          << u"Fehler beim Zusammenfügen: @d/ganz.bin: %1. Zusammenfügen wurde abgebrochen."_s.arg(
                                 grund);
            zeile("ZIP to SFX") << stoerung << mitStub << QStringList{} << cli << sfx
                                << u"Die Datei \"@d/gross.run\" kann nicht geschrieben werden (%1)."_s.arg(grund);
            zeile("SFX to ZIP") << stoerung << kPlatz << QStringList{} << cli << unsfx
                                << u"Die Datei \"@d/gross.zip\" kann nicht geschrieben werden (%1)."_s.arg(grund);
        }
        QTest::newRow("source missing: add")
            << Stoerung::Keine << kPlatz << klein << cli << QStringList{u"add"_s, u"@d/klein.zip"_s, u"@q/fehlt.bin"_s}
            << u"Keine passenden Dateien: @q/fehlt.bin"_s;
        QTest::newRow("source missing: ZIP to SFX") << Stoerung::Keine << kPlatz << QStringList{} << cli
                                                    << QStringList{u"sfx"_s, u"@q/fehlt.zip"_s, u"@d/x.run"_s}
                                                    << u"Die Datei \"@q/fehlt.zip\" wurde nicht gefunden."_s;
    }

    void programme()
    {
        QFETCH(Stoerung, stoerung);
        QFETCH(qint64, platz);
        QFETCH(QStringList, inD);
        QFETCH(QString, programm);
        QFETCH(QStringList, args);
        QFETCH(QString, text);

        QTemporaryDir tmp;
        const QString wurzel = tmp.path();
        const QString d = wurzel + u"/d"_s;
        QVERIFY(QDir().mkpath(d));
        Einhaengung platte;
        if (m_mounts && stoerung != Stoerung::Keine) {
            qint64 inhalt = 0;
            for (const QString &n : inD)
                inhalt += seiten(QFileInfo(vorrat(n.section(u'>', 0, 0))).size());
            QVERIFY2(platte.tmpfs(d, inhalt + platz), strerror(errno));
        }
        QVERIFY(richteEin(wurzel, inD));
        if (stoerung == Stoerung::NurLesbar) {
            if (m_mounts) {
                QVERIFY2(platte.nurLesbar(), strerror(errno));
            } else if (::geteuid() == 0) {
                QSKIP("as root without a mount namespace: file permissions stop no write, and no read-only "
                      "mount can be made");
            } else {
                QVERIFY(QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner));
            }
        }
        const QMap<QString, QByteArray> vorher = baum(wurzel);

        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        if (!m_mounts && stoerung == Stoerung::Voll) {
            const rlimit grenze{rlim_t(platz), rlim_t(platz)};
            p.setChildProcessModifier([grenze] { ::setrlimit(RLIMIT_FSIZE, &grenze); });
        }
        for (QString &a : args)
            a = ersetze(a, wurzel);
        p.start(programm == u"kasto-cli"_s ? QStringLiteral(KASTO_CLI) : ersetze(programm, wurzel), args);
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        text.replace(u"{voll}"_s, voll());
        text.replace(u"{nurlesbar}"_s, nurLesbar());
        QVERIFY2(err.contains(ersetze(text, wurzel)), qPrintable(u"stderr: "_s + err));
        QCOMPARE(baum(wurzel), vorher);
    }

    // kill -9 of kasto-cli add at several moments: the old archive stays byte for byte and unzip
    // passes it, nothing is left beside it, and the next run adds the file and leaves nothing
    // either.
    void killNeun_data()
    {
        QTest::addColumn<qint64>("ab"); // bytes of the new archive written when it is killed; -1: at once
        const qint64 alt = QFileInfo(m_gross.filePath(u"a.zip"_s)).size();
        QTest::newRow("at once") << qint64(-1);
        QTest::newRow("copying the old entry") << (qint64(1) << 20);
        QTest::newRow("packing the new file") << alt + (qint64(1) << 20);
    }

    void killNeun()
    {
        QFETCH(qint64, ab);
        ENGINE_BRAUCHT(u"unzip"_s);
        QTemporaryDir tmp;
        const QString ordner = tmp.filePath(u"k"_s);
        const QString zip = ordner + u"/a.zip"_s;
        QVERIFY(QDir().mkpath(ordner));
        QVERIFY(QFile::copy(m_gross.filePath(u"a.zip"_s), zip));
        const QByteArray alt = testutil::readFile(zip);
        const QStringList args{u"add"_s, zip, m_gross.filePath(u"neu.txt"_s), u"--no-paths"_s};

        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KASTO_CLI), args);
        QVERIFY(p.waitForStarted());
        qint64 gesehen = -1;
        if (ab >= 0) {
            QElapsedTimer uhr;
            uhr.start();
            while (p.state() == QProcess::Running && !uhr.hasExpired(60000)
                   && (gesehen = unbenanntGroesse(p.processId(), ordner)) < ab)
                ::usleep(200);
        }
        QVERIFY2(p.state() == QProcess::Running, "kasto-cli add ended before the moment came");
        QCOMPARE(::kill(pid_t(p.processId()), SIGKILL), 0);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        qInfo("killed with %lld bytes of the new archive written (-1: none yet)", gesehen);

        QVERIFY(testutil::readFile(zip) == alt);
        QCOMPARE(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"a.zip"_s});
        QCOMPARE(peer(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);

        const testutil::ProcessResult nochmal = testutil::run(QStringLiteral(KASTO_CLI), args);
        QVERIFY2(nochmal.exitCode == 0, nochmal.err.constData());
        QCOMPARE(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"a.zip"_s});
        QCOMPARE(peer(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);
        QVERIFY(testutil::run(QStringLiteral(KASTO_CLI), {u"list"_s, zip}).out.contains("\nneu.txt\t"));
    }

    // Files that vanish or change while they are read, where the engine lets the moment be
    // chosen: the call fails as a whole, names the file and the cause, and everything else is
    // as it was (the file itself is as the row left it).
    void quellen_data()
    {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("text");
        const QString add = u"Fehler: @d/x.zip konnte nicht geschrieben werden (%1). Das Archiv ist unverändert."_s;
        QTest::newRow("add: source deleted before it is read")
            << int(Geloescht) << add.arg(u"@q/b.bin: Datei oder Ordner nicht gefunden"_s);
        QTest::newRow("add: source shrinks while it is read")
            << int(Kuerzer)
            << add.arg(u"@q/b.bin wurde während des Hinzufügens verändert: 1048576 statt 8388608 Bytes"_s);
        QTest::newRow("add: source grows while it is read")
            << int(Laenger)
            << add.arg(u"@q/b.bin wurde während des Hinzufügens verändert: 8392704 statt 8388608 Bytes"_s);
        QTest::newRow("add: source rewritten while it is read")
            << int(Umgeschrieben) << add.arg(u"@q/b.bin wurde während des Hinzufügens verändert"_s);
        QTest::newRow("join: fragment deleted between the check and the copy")
            << int(FragmentWeg)
            << u"Fehler beim Zusammenfügen: @q/teil._002: Datei oder Ordner nicht gefunden. Zusammenfügen wurde "
               u"abgebrochen."_s;
    }

    void quellen()
    {
        QFETCH(int, fall);
        QFETCH(QString, text);
        QTemporaryDir tmp;
        const QString wurzel = tmp.path();
        QVERIFY(richteEin(wurzel, {}));
        const QString q = wurzel + u"/q"_s;
        const QString b = q + u"/b.bin"_s;
        QVERIFY(testutil::writeFile(q + u"/a.txt"_s, "a"));
        QVERIFY(testutil::writeFile(b, testutil::randomBytes(qint64(8) << 20, 7)));
        // An old time, so that any write shows in it.
        const utimbuf frueher{978307200, 978307200};
        QVERIFY(::utime(QFile::encodeName(b).constData(), &frueher) == 0);
        QVERIFY(baueArchiv(wurzel + u"/d/x.zip"_s, {{"alt.txt", "alt"}}));
        const QMap<QString, QByteArray> vorher = baum(wurzel);

        // What the row does to the file at its moment.
        const auto stoere = [&] {
            QFile f(b);
            switch (fall) {
            case Geloescht: QVERIFY(f.remove()); break;
            case Kuerzer: QVERIFY(f.resize(qint64(1) << 20)); break;
            case Laenger:
                QVERIFY(f.open(QIODevice::Append));
                QCOMPARE(f.write(QByteArray(4096, 'x')), 4096);
                break;
            case Umgeschrieben:
                QVERIFY(f.open(QIODevice::ReadWrite));
                QCOMPARE(f.write("neu!"), 4);
                break;
            default: break;
            }
        };
        QString meldung;
        QString beruehrt = u"q/b.bin"_s;
        if (fall == FragmentWeg) {
            beruehrt = u"q/teil._002"_s;
            kasto::splitter::JoinAuftrag a;
            a.ordner = q;
            a.eintraege = {u"teil._001"_s, u"teil._002"_s};
            a.ziel = wurzel + u"/d/ganz.bin"_s;
            a.vorFragment = [&](int i) {
                if (i == 1)
                    QFile::remove(q + u"/teil._002"_s);
            };
            const kasto::splitter::JoinErgebnis e = kasto::splitter::verbinden(a);
            QCOMPARE(e.status, kasto::splitter::JoinStatus::Fehler);
            meldung = kasto::splitter::meldung(e);
        } else {
            ZipComponent z;
            z.setZipFile(wurzel + u"/d/x.zip"_s);
            z.setNoPaths(true);
            // libzip announces a.txt once it turns to b.bin, before it opens it; its progress
            // while reading b.bin lets the window breathe (idle) every few blocks.
            int nachA = -1;
            connect(&z, &ZipComponent::ProgressText, this, [&](const QString &t) {
                if (t == u"Füge hinzu: a.txt"_s && nachA < 0) {
                    nachA = 0;
                    if (fall == Geloescht)
                        stoere();
                }
            });
            z.idle = [&] {
                if (nachA >= 0 && ++nachA == 5 && fall != Geloescht)
                    stoere();
            };
            QVERIFY(!z.AddFiles(QStringList{q + u"/a.txt"_s, b}));
            QVERIFY2(nachA >= 5 || (fall == Geloescht && nachA >= 0), "the moment never came");
            QCOMPARE(z.ergebnis().grund,
                     fall == Geloescht ? kasto::engine::Grund::QuelleFehlt : kasto::engine::Grund::QuelleGeaendert);
            meldung = z.ergebnis().text;
        }
        QCOMPARE(meldung, ersetze(text, wurzel));
        QMap<QString, QByteArray> nachher = baum(wurzel);
        nachher.remove(beruehrt);
        QMap<QString, QByteArray> erwartet = vorher;
        erwartet.remove(beruehrt);
        QCOMPARE(nachher, erwartet);
    }
};

// The mount namespace is made before any thread exists: unshare changes only the calling
// thread, and the children (kasto-cli) inherit it.
// KASTO_TEST_OHNE_MOUNT=1 runs the way without one, as where it is refused.
int main(int argc, char **argv)
{
    const bool eigeneMounts = qEnvironmentVariableIsEmpty("KASTO_TEST_OHNE_MOUNT") && ::unshare(CLONE_NEWNS) == 0
                              && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    tst_Stoerfaelle t(eigeneMounts);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stoerfaelle.moc"
