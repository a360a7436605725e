// The self-extractor itself: SFX files made by Kasto are run and must extract exactly, safely and
// still be ZIP files for other tools.
#include "core/sfx/sfxkonvert.h"
#include "rohdaten.h"
#include "stub/plattform.h"
#include "testutil.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPasswort = u"Passwört1"_s;

struct Datei {
    QString name; // "/" at the end: folder
    QByteArray daten;
    zip_uint16_t verschluesselung = ZIP_EM_NONE;
    zip_int32_t methode = ZIP_CM_DEFLATE;
};

// Builds a ZIP with libzip; names are taken as they are, unsafe ones included.
bool zipBauen(const QString &pfad, const QList<Datei> &dateien)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const Datei &d : dateien) {
        const QByteArray name = d.name.toUtf8();
        if (d.name.endsWith(u'/')) {
            if (zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return zip_discard(z), false;
            continue;
        }
        zip_source_t *src = zip_source_buffer(z, d.daten.constData(), zip_uint64_t(d.daten.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0 || zip_set_file_compression(z, zip_uint64_t(i), d.methode, 6) < 0
            || (d.verschluesselung != ZIP_EM_NONE
                && zip_file_set_encryption(z, zip_uint64_t(i), d.verschluesselung,
                                           kPasswort.toUtf8().constData()) < 0)) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

QByteArray text(int zeilen)
{
    QByteArray t;
    for (int i = 0; i < zeilen; ++i)
        t += "Zeile " + QByteArray::number(i) + " mit etwas Text, der sich gut packen lässt.\n";
    return t;
}

// The test tree: nested folders, umlauts, an empty file, stored and deflated data, both ciphers.
QList<Datei> inhalt(bool verschluesselt)
{
    QList<Datei> d{{u"a/"_s, {}},
                   {u"a/b/c/tief.txt"_s, text(500)},
                   {u"Ärger über Öl.txt"_s, "Umlaute im Namen\n"},
                   {u"leer.txt"_s, {}},
                   {u"zufall.bin"_s, testutil::randomBytes(200000, 5), ZIP_EM_NONE, ZIP_CM_STORE}};
    if (verschluesselt) {
        d.append({u"geheim/zc.txt"_s, text(300), ZIP_EM_TRAD_PKWARE});
        d.append({u"geheim/aes.bin"_s, text(2000) + testutil::randomBytes(70000, 8), ZIP_EM_AES_256});
    }
    return d;
}

QMap<QString, QByteArray> erwartet(const QList<Datei> &dateien)
{
    QMap<QString, QByteArray> m;
    for (const Datei &d : dateien) {
        m[d.name] = d.daten;
        // Folders that only appear inside names.
        QString pfad = d.name;
        while (pfad.lastIndexOf(u'/', pfad.size() - 2) > 0) {
            pfad.truncate(pfad.lastIndexOf(u'/', pfad.size() - 2) + 1);
            m[pfad] = QByteArray();
        }
    }
    return m;
}

// The text of a symbolic link, as stored.
QByteArray linkText(const QString &pfad)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(pfad).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, n);
}

// Every file and folder below `ordner` ("/" at the end of folders), links included.
QMap<QString, QByteArray> baum(const QString &ordner)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(ordner, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(ordner).relativeFilePath(it.filePath());
        if (it.fileInfo().isSymLink())
            m[rel] = "-> " + linkText(it.filePath());
        else if (it.fileInfo().isDir())
            m[rel + u'/'] = QByteArray();
        else
            m[rel] = testutil::readFile(it.filePath());
    }
    return m;
}

QString sfxMachen(const QString &zip, const QString &ziel)
{
    const kasto::SfxErgebnis e = kasto::ZipNachSfx(zip, ziel);
    return e.ok ? QString() : e.fehler;
}

// Writes `dateien` as a ZIP in `dir` and makes the SFX `name` of it; "" when that fails.
QString sfxAus(const QTemporaryDir &dir, const QList<Datei> &dateien, const QString &name = u"a.sfx"_s)
{
    const QString zip = dir.filePath(u"a.zip"_s);
    const QString sfx = dir.filePath(name);
    if (!zipBauen(zip, dateien) || !sfxMachen(zip, sfx).isEmpty())
        return QString();
    return sfx;
}

testutil::ProcessResult laufen(const QString &programm, const QStringList &args, const QString &ordner,
                               const QByteArray &eingabe = {})
{
    if (eingabe.isEmpty())
        return testutil::run(programm, args, ordner);
    testutil::ProcessResult r;
    QProcess p;
    p.setWorkingDirectory(ordner);
    p.start(programm, args);
    r.started = p.waitForStarted();
    p.write(eingabe);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Position of an entry's data in `bytes` (behind its local header).
qsizetype datenPosition(const QByteArray &bytes, const QByteArray &name)
{
    for (qsizetype i = bytes.indexOf("PK\x03\x04"); i >= 0; i = bytes.indexOf("PK\x03\x04", i + 1)) {
        const auto le16 = [&](qsizetype p) { return int(uchar(bytes[p])) | (int(uchar(bytes[p + 1])) << 8); };
        if (i + 30 <= bytes.size() && bytes.mid(i + 30, le16(i + 26)) == name)
            return i + 30 + le16(i + 26) + le16(i + 28);
    }
    return -1;
}

QString fehlerText(const testutil::ProcessResult &r)
{
    return QString::fromUtf8(r.out + r.err);
}

// The Linux stub followed by `zip`, bytes as they are (Kasto itself would refuse a broken one).
QString sfxRoh(const QTemporaryDir &dir, const QByteArray &zip)
{
    const QString sfx = dir.filePath(u"roh.sfx"_s);
    if (!testutil::writeFile(sfx, kasto::sfxStubFuer(sfx).daten + zip)
        || !QFile::setPermissions(sfx, QFile::permissions(sfx) | QFile::ExeOwner))
        return QString();
    return sfx;
}

// A tree as rows: "name=content" for files (long contents by size and CRC), "name/" for
// folders, "name -> text" for links.
QStringList zeilen(const QMap<QString, QByteArray> &baum)
{
    QStringList z;
    for (auto it = baum.cbegin(); it != baum.cend(); ++it) {
        if (it.key().endsWith(u'/'))
            z << it.key();
        else if (it.value().startsWith("-> "))
            z << it.key() + u' ' + QString::fromUtf8(it.value());
        else if (it.value().size() > 40)
            z << it.key() + u"=#"_s + QString::number(it.value().size()) + u'#'
                     + QString::number(qChecksum(it.value()), 16);
        else
            z << it.key() + u'=' + QString::fromUtf8(it.value());
    }
    return z;
}

// Control characters other than the line end in the stub's output would reach the terminal.
bool steuerzeichenFrei(const QByteArray &ausgabe)
{
    return std::none_of(ausgabe.cbegin(), ausgabe.cend(),
                        [](char c) { return (uchar(c) < 0x20 && c != '\n') || uchar(c) == 0x7F; });
}


} // namespace

class tst_SfxStub : public QObject
{
    Q_OBJECT

private slots:
    // Archives from different makers, appended to the Linux stub, extract to the same tree.
    void extracts_data()
    {
        QTest::addColumn<QString>("macher");
        QTest::newRow("libzip, both ciphers") << u"libzip"_s;
        QTest::newRow("offsets adjusted by zip -A") << u"zip -A"_s;
        QTest::newRow("Info-ZIP") << u"zip"_s;
        QTest::newRow("Info-ZIP, ZIP64") << u"zip -fz"_s;
        QTest::newRow("7-Zip, AES-256 everywhere") << u"7zz"_s;
    }

    void extracts()
    {
        QFETCH(QString, macher);
        const bool eigen = macher == u"libzip"_s || macher == u"zip -A"_s;
        const QString programm = eigen ? QString() : macher.section(u' ', 0, 0);
        if (!programm.isEmpty() && !testutil::haveProgram(programm))
            QSKIP("Vergleichsprogramm fehlt");
        // 7-Zip takes only ASCII passwords for ZIP.
        const QString passwort = macher == u"7zz"_s ? u"Geheim7"_s : kPasswort;
        QTemporaryDir dir;
        const QList<Datei> dateien = inhalt(eigen);
        const QString zip = dir.filePath(u"quelle.zip"_s);
        const QString sfx = dir.filePath(u"archiv.sfx"_s);
        if (eigen) {
            QVERIFY(zipBauen(zip, dateien));
        } else {
            const QString quelle = dir.filePath(u"quelle"_s);
            for (const Datei &d : dateien) {
                if (d.name.endsWith(u'/'))
                    QVERIFY(QDir().mkpath(quelle + u'/' + d.name));
                else
                    QVERIFY(testutil::writeFile(quelle + u'/' + d.name, d.daten));
            }
            QStringList args;
            if (macher == u"7zz"_s)
                args = {u"a"_s, u"-tzip"_s, u"-mem=AES256"_s, u"-p"_s + passwort, zip, u"."_s};
            else
                args = QStringList{u"-qr"_s} + (macher == u"zip -fz"_s ? QStringList{u"-fz"_s} : QStringList())
                    + QStringList{zip, u"."_s};
            const testutil::ProcessResult r = testutil::run(programm, args, quelle);
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        QCOMPARE(sfxMachen(zip, sfx), QString());
        if (macher == u"zip -A"_s) {
            const testutil::ProcessResult r = testutil::run(u"zip"_s, {u"-A"_s, sfx}, dir.path());
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QVERIFY(testutil::readFile(sfx) != testutil::readFile(zip).prepend(kasto::sfxStubFuer(sfx).daten));
        }

        const testutil::ProcessResult r =
            laufen(sfx, {u"-d"_s, u"neu/ausgabe"_s, u"-p"_s, passwort}, dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(fehlerText(r)));
        QVERIFY2(r.out.contains("Fehler."), r.out.constData()); // the summary line
        QCOMPARE(baum(dir.filePath(u"neu/ausgabe"_s)), erwartet(dateien));

        const testutil::ProcessResult t = laufen(sfx, {u"-t"_s, u"-p"_s, passwort}, dir.path());
        QVERIFY2(t.exitCode == 0, qPrintable(fehlerText(t)));
        const testutil::ProcessResult l = laufen(sfx, {u"-l"_s}, dir.path());
        QCOMPARE(l.exitCode, 0);
        for (const Datei &d : dateien)
            QVERIFY2(QString::fromUtf8(l.out).contains(d.name), qPrintable(d.name));
    }

    // Names that point outside the target, and links that would lead there, are refused; the
    // other entries are still extracted and the run ends with exit code 1.
    void refusesUnsafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link"); // a link placed in the target beforehand: "name=ziel"
        QTest::newRow("..") << u"../boese.txt"_s << QString();
        QTest::newRow(".. in the middle") << u"a/../../boese.txt"_s << QString();
        QTest::newRow(".. with backslashes") << u"a\\..\\..\\boese.txt"_s << QString();
        QTest::newRow("absolute") << u"@/draussen/boese.txt"_s << QString();
        QTest::newRow("through a folder link") << u"link/boese.txt"_s << u"link=@/draussen"_s;
        QTest::newRow("onto a file link") << u"opfer.txt"_s << u"opfer.txt=@/draussen/opfer.txt"_s;
    }

    void refusesUnsafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QTemporaryDir dir;
        const QString ziel = dir.filePath(u"ziel"_s);
        const QString draussen = dir.filePath(u"draussen"_s);
        QVERIFY(testutil::writeFile(draussen + u"/opfer.txt"_s, "unberührt"));
        QVERIFY(QDir().mkpath(ziel));
        if (!link.isEmpty()) {
            const QString von = ziel + u'/' + link.section(u'=', 0, 0);
            QVERIFY(QFile::link(link.section(u'=', 1).replace(u'@', dir.path()), von));
        }
        name.replace(u'@', dir.path());
        const QString sfx = sfxAus(dir, {{u"gut.txt"_s, "gut"}, {name, "böse"}});
        QVERIFY(!sfx.isEmpty());
        const auto vorher = baum(dir.path());

        const testutil::ProcessResult r = laufen(sfx, {u"-y"_s, u"-d"_s, ziel}, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(!r.err.isEmpty(), r.out.constData());
        auto nachher = baum(dir.path());
        QCOMPARE(nachher.take(u"ziel/gut.txt"_s), QByteArray("gut"));
        QCOMPARE(nachher, vorher);
    }

    // Without the right password the encrypted entries are not written, and nothing half-done stays.
    void password_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<bool>("ok");
        QTest::newRow("given") << QStringList{u"-p"_s, kPasswort} << QByteArray() << true;
        QTest::newRow("typed") << QStringList() << kPasswort.toUtf8() + '\n' << true;
        QTest::newRow("typed wrong, then right") << QStringList() << "falsch\n" + kPasswort.toUtf8() + '\n' << true;
        QTest::newRow("wrong") << QStringList{u"-p"_s, u"falsch"_s} << QByteArray() << false;
        QTest::newRow("typed wrong, then none") << QStringList() << QByteArray("falsch\n\n") << false;
        QTest::newRow("none, no console") << QStringList() << QByteArray() << false;
    }

    void password()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, eingabe);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QList<Datei> dateien = inhalt(true);
        const QString sfx = sfxAus(dir, dateien);
        QVERIFY(!sfx.isEmpty());
        const testutil::ProcessResult r = laufen(sfx, args + QStringList{u"-d"_s, u"aus"_s}, dir.path(), eingabe);
        QCOMPARE(r.exitCode, ok ? 0 : 1);
        QMap<QString, QByteArray> soll = erwartet(dateien);
        if (!ok) {
            soll.remove(u"geheim/zc.txt"_s);
            soll.remove(u"geheim/aes.bin"_s);
        }
        QCOMPARE(baum(dir.filePath(u"aus"_s)), soll);
    }

    // Damaged data: the entry is reported, no file of it is left, and testing finds it too.
    void damagedData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("abstand"); // from the start of the entry's data
        QTest::newRow("stored, CRC") << u"zufall.bin"_s << 100000;
        QTest::newRow("deflated, stream") << u"a/b/c/tief.txt"_s << 40;
        QTest::newRow("AES, authentication code") << u"geheim/aes.bin"_s << 5000;
    }

    void damagedData()
    {
        QFETCH(QString, name);
        QFETCH(int, abstand);
        QTemporaryDir dir;
        const QList<Datei> dateien = inhalt(true);
        const QString sfx = sfxAus(dir, dateien);
        QVERIFY(!sfx.isEmpty());
        QByteArray bytes = testutil::readFile(sfx);
        const qsizetype pos = datenPosition(bytes, name.toUtf8());
        QVERIFY(pos > 0);
        bytes[pos + abstand] = char(bytes.at(pos + abstand) ^ 0x55);
        QVERIFY(testutil::writeFile(sfx, bytes));

        const testutil::ProcessResult r = laufen(sfx, {u"-d"_s, u"aus"_s, u"-p"_s, kPasswort}, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(name.toUtf8()), r.err.constData());
        QMap<QString, QByteArray> soll = erwartet(dateien);
        soll.remove(name);
        QCOMPARE(baum(dir.filePath(u"aus"_s)), soll);
        QCOMPARE(laufen(sfx, {u"-t"_s, u"-p"_s, kPasswort}, dir.path()).exitCode, 1);
    }

    // Existing files: replaced only after "yes" or with -y; the target folder is asked for.
    void existingFilesAndTarget_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QString>("ordner"); // where the files end up, relative to the working folder
        QTest::addColumn<bool>("ersetzt");
        QTest::newRow("no console: kept") << QStringList{u"-d"_s, u"aus"_s} << QByteArray() << u"aus"_s << false;
        QTest::newRow("-y: replaced") << QStringList{u"-y"_s, u"-d"_s, u"aus"_s} << QByteArray() << u"aus"_s << true;
        QTest::newRow("answered yes") << QStringList{u"-d"_s, u"aus"_s} << QByteArray("j\n") << u"aus"_s << true;
        QTest::newRow("answered no") << QStringList{u"-d"_s, u"aus"_s} << QByteArray("n\n") << u"aus"_s << false;
        QTest::newRow("target typed") << QStringList() << QByteArray("aus\nj\n") << u"aus"_s << true;
        QTest::newRow("target: current folder") << QStringList() << QByteArray("\nj\n") << u"."_s << true;
    }

    void existingFilesAndTarget()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, ordner);
        QFETCH(bool, ersetzt);
        QTemporaryDir dir;
        const QList<Datei> dateien{{u"x/eins.txt"_s, "neu 1"}, {u"zwei.txt"_s, "neu 2"}};
        const QString sfx = sfxAus(dir, dateien);
        QVERIFY(!sfx.isEmpty());
        const QString aus = QDir(dir.path()).filePath(ordner);
        QVERIFY(testutil::writeFile(aus + u"/zwei.txt"_s, "alt"));

        const testutil::ProcessResult r = laufen(sfx, args, dir.path(), eingabe);
        QVERIFY2(r.exitCode == 0, qPrintable(fehlerText(r)));
        QCOMPARE(testutil::readFile(aus + u"/x/eins.txt"_s), QByteArray("neu 1"));
        QCOMPARE(testutil::readFile(aus + u"/zwei.txt"_s), ersetzt ? QByteArray("neu 2") : QByteArray("alt"));
    }

    // Other tools still read an SFX made by Kasto as a ZIP archive.
    void peersAccept_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<bool>("aes");
        QTest::newRow("unzip -t") << u"unzip"_s << false; // Info-ZIP cannot read AES
        QTest::newRow("7zz t") << u"7zz"_s << true;
    }

    void peersAccept()
    {
        QFETCH(QString, programm);
        QFETCH(bool, aes);
        if (!testutil::haveProgram(programm))
            QSKIP("Vergleichsprogramm fehlt");
        QTemporaryDir dir;
        QList<Datei> dateien = inhalt(true);
        if (!aes)
            dateien.removeLast();
        const QString zip = dir.filePath(u"a.zip"_s);
        QVERIFY(zipBauen(zip, dateien));
        for (const QString &ziel : {u"a.exe"_s, u"a.sfx"_s}) {
            const QString sfx = dir.filePath(ziel);
            QCOMPARE(sfxMachen(zip, sfx), QString());
            const QStringList args = programm == u"unzip"_s
                ? QStringList{u"-t"_s, u"-P"_s, kPasswort, sfx}
                : QStringList{u"t"_s, u"-p"_s + kPasswort, sfx};
            const testutil::ProcessResult r = testutil::run(programm, args, dir.path());
            const QString aus = QString::fromUtf8(r.out + r.err);
            // unzip reports the leading stub as a warning (exit code 1) and then tests every entry.
            QVERIFY2(r.exitCode == 0 || (programm == u"unzip"_s && r.exitCode == 1), qPrintable(aus));
            QVERIFY2(aus.contains(programm == u"unzip"_s ? u"No errors detected"_s : u"Everything is Ok"_s),
                     qPrintable(aus));
        }
    }

    // Without ZIP data behind it (or with a cut-off archive) the stub says so and extracts nothing.
    void noZipBehindStub_data()
    {
        QTest::addColumn<int>("behalten"); // bytes of the ZIP kept, -1 none at all
        QTest::newRow("bare stub") << -1;
        QTest::newRow("archive cut before its end record") << 300;
    }

    void noZipBehindStub()
    {
        QFETCH(int, behalten);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"a.zip"_s);
        QVERIFY(zipBauen(zip, inhalt(false)));
        // Kasto itself no longer wraps such a file.
        const QString sfx = sfxRoh(dir, behalten < 0 ? QByteArray() : testutil::readFile(zip).left(behalten));
        QVERIFY(!sfx.isEmpty());
        const testutil::ProcessResult r = laufen(sfx, {u"-y"_s, u"-d"_s, u"aus"_s}, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("keine ZIP-Daten"), r.err.constData());
        QVERIFY(!QFile::exists(dir.filePath(u"aus"_s)));
    }

    // Archives from strangers, made byte by byte: the stub refuses what is broken or hostile with
    // its reason, extracts the rest, writes nothing outside the target and no partial file, and
    // prints no control character of a name.
    void hostile_data()
    {
        using namespace testutil;
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");     // in stdout or stderr
        QTest::addColumn<QStringList>("baum"); // of the target folder "aus", as zeilen() gives it

        const QStringList aus{u"-y"_s, u"-d"_s, u"aus"_s};
        const QStringList liste{u"-l"_s};
        const QStringList test{u"-t"_s};
        const RohEintrag gut = gespeichert("gut.txt", "gut");
        const QByteArray einfach = rohesZip({gut});

        QTest::newRow("ZIP64 end: directory size wraps around")
            << testutil::mitZip64Ende(einfach, ~quint64(0) - 15, 32) << liste << 1 << u"beschädigt"_s << QStringList();
        QTest::newRow("ZIP64 end: directory offset wraps around")
            << testutil::mitZip64Ende(einfach, 49, ~quint64(0) - 20) << aus << 1 << u"beschädigt"_s << QStringList();
        QTest::newRow("bytes after the end record")
            << einfach + QByteArray(3000, 'x') << aus << 0 << u"1 Dateien entpackt"_s << QStringList{u"gut.txt=gut"_s};
        // The directory lies before the last 64 KiB the end record search reads: the stub looks in its file.
        const QByteArray zufall = testutil::randomBytes(100000, 6);
        QTest::newRow("bytes after a large archive") << rohesZip({gespeichert("zufall.bin", zufall)}) + QByteArray(3000, 'x')
                                                     << aus << 0 << u"1 Dateien entpackt"_s
                                                     << zeilen({{u"zufall.bin"_s, zufall}});
        QTest::newRow("an archive in the comment is not the archive")
            << rohesZip({gut}, rohesZip({gespeichert("versteckt.txt", "falsch")})) << aus << 0 << u"entpacke: gut.txt"_s
            << QStringList{u"gut.txt=gut"_s};

        // Bombs: refused as a whole before anything is written.
        RohEintrag zweitesMal = gespeichert("b.txt", "a");
        zweitesMal.lokalVon = 0;
        const QByteArray ueberlappt = rohesZip({gepackt("a.txt", QByteArray(5000, 'a')), zweitesMal});
        QTest::newRow("one local header used twice") << ueberlappt << aus << 1 << u"überlappen sich"_s << QStringList();
        QTest::newRow("one local header used twice, tested")
            << ueberlappt << test << 1 << u"überlappen sich"_s << QStringList();
        RohEintrag zuWeit = gespeichert("a.txt", "abc");
        zuWeit.kompGroesse = 60;
        QTest::newRow("data reach into the directory")
            << rohesZip({zuWeit}) << aus << 1 << u"reichen ins Inhaltsverzeichnis"_s << QStringList();

        // Declared sizes hold: not a byte more or fewer, and no partial file.
        RohEintrag gelogen = gepackt("bombe.bin", QByteArray(262150, 'z'));
        gelogen.groesse = 10;
        QTest::newRow("declared 10 bytes, inflates to 262150")
            << rohesZip({gut, gelogen}) << aus << 1
            << u"bombe.bin: Größe stimmt nicht: mehr Daten als die angegebenen 10 Bytes"_s
            << QStringList{u"gut.txt=gut"_s};
        QTest::newRow("declared 10 bytes, tested")
            << rohesZip({gelogen}) << test << 1 << u"mehr Daten als die angegebenen 10 Bytes"_s << QStringList();
        RohEintrag kurz = gepackt("kurz.txt", "12345");
        kurz.groesse = 100;
        QTest::newRow("declared more than the data give")
            << rohesZip({kurz}) << aus << 1 << u"kurz.txt: Größe stimmt nicht: 5 statt 100 Bytes"_s << QStringList();
        RohEintrag gespeichertZuLang = gespeichert("roh.bin", "0123456789");
        gespeichertZuLang.groesse = 3;
        QTest::newRow("stored, declared less") << rohesZip({gespeichertZuLang}) << aus << 1
                                               << u"mehr Daten als die angegebenen 3 Bytes"_s << QStringList();
        RohEintrag riesig = gespeichert("riesig.bin", "x");
        riesig.groesse = quint64(1) << 50;
        QTest::newRow("declared sizes beyond the free space")
            << rohesZip({gut, riesig}) << aus << 1
            << u"Nicht genug Platz in aus: die Dateien brauchen 1.125.899.906.842.627 Bytes"_s << QStringList();

        // Names and kinds.
        const QByteArray escape = "titel\x1b]0;gekapert\x07\x1b[31m.txt";
        QTest::newRow("control characters in a name")
            << rohesZip({gespeichert(escape, "x"), gut}) << aus << 1
            << u"titel?]0;gekapert??[31m.txt: Steuerzeichen im Namen"_s << QStringList{u"gut.txt=gut"_s};
        QTest::newRow("control characters in a name, listed")
            << rohesZip({gespeichert(escape, "x")}) << liste << 0 << u"titel?]0;gekapert??[31m.txt"_s << QStringList();
        QTest::newRow("C1 control character in a name")
            << rohesZip({gespeichert("a\xc2\x9b"
                                     "31m",
                                     "x")})
            << aus << 1 << u"a?31m: Steuerzeichen im Namen"_s << QStringList();
        QTest::newRow("empty name") << rohesZip({gespeichert("", "x"), gut}) << aus << 1
                                    << u"\"\": leerer Name, nicht entpackt."_s << QStringList{u"gut.txt=gut"_s};
        QTest::newRow("empty name, tested")
            << rohesZip({gespeichert("", "x")}) << test << 1 << u"\"\": leerer Name."_s << QStringList();
        QTest::newRow("name of separators only")
            << rohesZip({gespeichert("/\\/", "x")}) << aus << 1 << u"Name nur aus Trennzeichen"_s << QStringList();
        RohEintrag dosOrdner = gespeichert("ordner", {});
        dosOrdner.erstelltMit = 0x0014; // MS-DOS
        dosOrdner.attribute = 0x10;
        QTest::newRow("MS-DOS folder attribute")
            << rohesZip({dosOrdner, gespeichert("ordner/x.txt", "x")}) << aus << 0 << u"1 Dateien entpackt"_s
            << QStringList{u"ordner/"_s, u"ordner/x.txt=x"_s};

        // Symbolic links: made only where they and every link before them stay inside.
        QTest::newRow("link inside") << rohesZip({gespeichert("sub/ziel.txt", "z"), rohLink("l", "sub/ziel.txt")})
                                     << aus << 0 << u"entpacke: l -> sub/ziel.txt"_s
                                     << QStringList{u"l -> sub/ziel.txt"_s, u"sub/"_s, u"sub/ziel.txt=z"_s};
        QTest::newRow("link up and down, inside")
            << rohesZip({rohLink("a/b/l", "../../c.txt"), gespeichert("c.txt", "c")}) << aus << 0 << QString()
            << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/l -> ../../c.txt"_s, u"c.txt=c"_s};
        QTest::newRow("link to ..") << rohesZip({rohLink("l", "../draussen"), gut}) << aus << 1
                                    << u"l: symbolischer Link auf ../draussen führt aus dem Zielordner hinaus"_s
                                    << QStringList{u"gut.txt=gut"_s};
        QTest::newRow("absolute link") << rohesZip({rohLink("l", "/etc")}) << aus << 1 << u"aus dem Zielordner hinaus"_s
                                       << QStringList();
        QTest::newRow("\"..\" behind a link made before")
            << rohesZip({rohLink("d", "."), rohLink("e", "d/../x")}) << aus << 1
            << u"e: symbolischer Link auf d/../x führt"_s << QStringList{u"d -> ."_s};
        QTest::newRow("a later link would turn an earlier one outward")
            << rohesZip({rohLink("sub/b", "c/../../x"), rohLink("sub/c", ".")}) << aus << 1
            << u"sub/c: symbolischer Link auf . führt"_s << QStringList{u"sub/"_s, u"sub/b -> c/../../x"_s};
        QTest::newRow("links in a loop") << rohesZip({rohLink("a", "b"), rohLink("b", "a")}) << aus << 1
                                         << u"b: symbolischer Link auf a endet in einer Schleife von Links"_s
                                         << QStringList{u"a -> b"_s};
        QTest::newRow("entry behind a link of the archive")
            << rohesZip({rohLink("l", "sub"), gespeichert("sub/a", "a"), gespeichert("l/x.txt", "durch den Link")})
            << aus << 1 << u"l/x.txt: symbolischer Link im Pfad"_s
            << QStringList{u"l -> sub"_s, u"sub/"_s, u"sub/a=a"_s};
        QTest::newRow("link text with control characters")
            << rohesZip({rohLink("l", "\x1b[2J")}) << aus << 0 << u"entpacke: l -> ?[2J"_s
            << QStringList{u"l -> \x1b[2J"_s};
    }

    void hostile()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QFETCH(QStringList, baum);
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath(u"draussen/opfer.txt"_s), "unberührt"));
        const QString sfx = sfxRoh(dir, zip);
        QVERIFY(!sfx.isEmpty());
        const auto vorher = ::baum(dir.path());

        const testutil::ProcessResult r = laufen(sfx, args, dir.path());
        QVERIFY2(r.exitCode == exitCode, qPrintable(fehlerText(r)));
        QVERIFY2(fehlerText(r).contains(text), qPrintable(fehlerText(r)));
        QVERIFY2(steuerzeichenFrei(r.out + r.err), (r.out + r.err).toPercentEncoding(" /:.,()\"").constData());
        QCOMPARE(zeilen(::baum(dir.filePath(u"aus"_s))), baum);
        auto nachher = ::baum(dir.path());
        for (auto it = nachher.begin(); it != nachher.end();)
            it = it.key().startsWith(u"aus/"_s) ? nachher.erase(it) : std::next(it);
        QCOMPARE(nachher, vorher);
    }

    // Without 0x5455 the older Info-ZIP field 0x5855 and then NTFS times give the time; the
    // DOS time is the last resort. The file gets it, and the listing shows it.
    void times_data()
    {
        using testutil::le;
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<qint64>("zeit");
        const qint64 dos = QDateTime(QDate(2010, 6, 15), QTime(12, 0)).toSecsSinceEpoch();
        const QByteArray ut = le(0x5455, 2) + le(5, 2) + '\1' + le(1000000000, 4);
        const QByteArray ux = le(0x5855, 2) + le(8, 2) + le(900000000, 4) + le(1100000000, 4);
        const quint64 ft = (quint64(1200000000) + 11644473600ULL) * 10000000ULL;
        const QByteArray ntfs = le(0x000a, 2) + le(32, 2) + le(0, 4) + le(1, 2) + le(24, 2) + le(ft, 8).repeated(3);
        QTest::newRow("DOS time only") << QByteArray() << dos;
        QTest::newRow("extended timestamp 0x5455") << ut << qint64(1000000000);
        QTest::newRow("old Info-ZIP Unix field 0x5855") << ux << qint64(1100000000);
        QTest::newRow("0x5455 before 0x5855") << ux + ut << qint64(1000000000);
        QTest::newRow("NTFS times") << ntfs << qint64(1200000000);
    }

    void times()
    {
        QFETCH(QByteArray, extra);
        QFETCH(qint64, zeit);
        QTemporaryDir dir;
        testutil::RohEintrag e = testutil::gespeichert("t.txt", "Zeit");
        e.extra = extra;
        const QString sfx = sfxRoh(dir, testutil::rohesZip({e}));
        QVERIFY(!sfx.isEmpty());
        const testutil::ProcessResult r = laufen(sfx, {u"-d"_s, u"aus"_s}, dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(fehlerText(r)));
        QCOMPARE(QFileInfo(dir.filePath(u"aus/t.txt"_s)).lastModified().toSecsSinceEpoch(), zeit);
        const testutil::ProcessResult l = laufen(sfx, {u"-l"_s}, dir.path());
        const QString datum = QDateTime::fromSecsSinceEpoch(zeit).toString(u"dd.MM.yyyy HH:mm"_s);
        QVERIFY2(QString::fromUtf8(l.out).contains(datum + u"  t.txt"_s), l.out.constData());
    }

    // Entries above 16 MiB that grow more than 1000-fold are a bomb until --no-ratio-limit; -y
    // answers only the question about existing files.
    void ratio_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("entpackt");
        QTest::newRow("refused") << QStringList{u"-d"_s, u"aus"_s} << false;
        QTest::newRow("-y does not allow it") << QStringList{u"-y"_s, u"-d"_s, u"aus"_s} << false;
        QTest::newRow("--no-ratio-limit") << QStringList{u"--no-ratio-limit"_s, u"-d"_s, u"aus"_s} << true;
    }

    void ratio()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, entpackt);
        QTemporaryDir dir;
        const QByteArray nullen(20 << 20, '\0');
        const testutil::RohEintrag bombe = testutil::gepackt("null.bin", nullen);
        QVERIFY(quint64(bombe.daten.size()) < bombe.groesse / 1000);
        const QString sfx = sfxRoh(dir, testutil::rohesZip({testutil::gespeichert("gut.txt", "gut"), bombe}));
        QVERIFY(!sfx.isEmpty());
        const testutil::ProcessResult r = laufen(sfx, args, dir.path());
        QCOMPARE(r.exitCode, entpackt ? 0 : 1);
        QCOMPARE(testutil::readFile(dir.filePath(u"aus/gut.txt"_s)), QByteArray("gut"));
        QCOMPARE(QFile::exists(dir.filePath(u"aus/null.bin"_s)), entpackt);
        if (entpackt)
            QCOMPARE(testutil::readFile(dir.filePath(u"aus/null.bin"_s)), nullen);
        else
            QVERIFY2(r.err.contains("null.bin: würde aus") && r.err.contains("mögliche ZIP-Bombe")
                         && r.err.contains("--no-ratio-limit"),
                     r.err.constData());
    }

    // A write that fails names its cause; the entry leaves nothing, the others are extracted.
    void writeErrorNamed()
    {
        QTemporaryDir dir;
        const QString sfx = sfxRoh(
            dir, testutil::rohesZip({testutil::gespeichert("gross.bin", testutil::randomBytes(200000)),
                                     testutil::gespeichert("klein.txt", "klein")}));
        QVERIFY(!sfx.isEmpty());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // No file may grow beyond 64 KiB: writing fails with EFBIG instead of a signal.
        p.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit grenze{65536, 65536};
            ::setrlimit(RLIMIT_FSIZE, &grenze);
        });
        p.start(sfx, {u"-d"_s, u"aus"_s});
        QVERIFY(p.waitForFinished());
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains("Fehler: gross.bin: Datei zu groß."), err.constData());
        QCOMPARE(zeilen(baum(dir.filePath(u"aus"_s))), QStringList{u"klein.txt=klein"_s});
    }

    // Killed in the middle of an entry (here while it waits for the password, its file begun),
    // the stub leaves no temporary behind.
    void killedMidEntry()
    {
        QTemporaryDir dir;
        const QString sfx = sfxAus(dir, {{u"erst.txt"_s, "fertig"}, {u"zc.txt"_s, text(300), ZIP_EM_TRAD_PKWARE}});
        QVERIFY(!sfx.isEmpty());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(sfx, {u"-d"_s, u"aus"_s});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        while (!out.contains("Passwort für zc.txt") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        QVERIFY2(out.contains("entpacke: zc.txt"), out.constData());
        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(zeilen(baum(dir.filePath(u"aus"_s))), QStringList{u"erst.txt=fertig"_s});
    }

    // The stub waits for the Enter key only in a console opened for it alone, which would close
    // with it: not when a shell shares the console, not without one, not with redirected input.
    void waitsOnlyInItsOwnConsole_data()
    {
        QTest::addColumn<int>("prozesse"); // attached to the console, the stub included
        QTest::addColumn<bool>("eingabeKonsole");
        QTest::addColumn<bool>("warten");
        QTest::newRow("double-click") << 1 << true << true;
        QTest::newRow("from cmd.exe") << 2 << true << false;
        QTest::newRow("from a batch file started by cmd") << 3 << true << false;
        QTest::newRow("no console") << 0 << false << false;
        QTest::newRow("own console, input redirected") << 1 << false << false;
    }

    void waitsOnlyInItsOwnConsole()
    {
        QFETCH(int, prozesse);
        QFETCH(bool, eingabeKonsole);
        QFETCH(bool, warten);
        QCOMPARE(sfx::amEndeWarten(static_cast<unsigned long>(prozesse), eingabeKonsole), warten);
    }

    // The Linux stub never waits at the end, even with an input that stays open.
    void linuxStubEndsWithoutWaiting()
    {
        QTemporaryDir dir;
        const QString sfx = sfxAus(dir, {{u"a.txt"_s, "eins"}});
        QVERIFY(!sfx.isEmpty());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(sfx, {u"-d"_s, u"aus"_s});
        QVERIFY(p.waitForStarted());
        // The input is never closed: a stub that read it at the end would not finish.
        QVERIFY2(p.waitForFinished(120000), "the stub waits for input after extracting");
        const QByteArray out = p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(!out.contains("Eingabetaste"), out.constData());
        QCOMPARE(testutil::readFile(dir.filePath(u"aus/a.txt"_s)), QByteArray("eins"));
    }

    void windowsStubUnderWine()
    {
        QString wine = QStandardPaths::findExecutable(u"wine64"_s);
        if (wine.isEmpty() && QFile::exists(u"/usr/lib/wine/wine64"_s))
            wine = u"/usr/lib/wine/wine64"_s;
        if (wine.isEmpty())
            QSKIP("wine64 ist nicht installiert: der Windows-Stub wird hier nicht ausgeführt.");
        QTemporaryDir dir;
        const QList<Datei> dateien = inhalt(true);
        const QString sfx = sfxAus(dir, dateien, u"a.exe"_s);
        QVERIFY(!sfx.isEmpty());
        const testutil::ProcessResult r =
            testutil::run(wine, {sfx, u"-d"_s, u"aus"_s, u"-p"_s, kPasswort}, dir.path(), 300000);
        QVERIFY2(r.exitCode == 0, qPrintable(fehlerText(r)));
        QCOMPARE(baum(dir.filePath(u"aus"_s)), erwartet(dateien));
    }
};

QTEST_GUILESS_MAIN(tst_SfxStub)
#include "tst_sfx_stub.moc"
