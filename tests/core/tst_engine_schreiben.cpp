// Writing side of the engine: adding files and removing entries, checked by the peers.
#include "tst_engine_hilfe.h"

#include "core/engine/statustexte.h"
#include "core/engine/zipzugriff.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Angabe;
using kasto::engine::EintragErgebnis;
using kasto::engine::Grund;
using kasto::engine::Ueberschreiben;
using kasto::engine::Verschluesselung;

namespace {

// Builds the source tree that most adding tests select from. It mixes an upper-case extension, an
// empty file, a hidden dot file, non-ASCII folder and file names, a deep incompressible file and a
// file inside a hidden folder. Each test's expected entry list depends on exactly these names. For
// example, "*.bmp" without subfolders yields only Bild.BMP and leer.bmp.
void baueQuelle(const QString &root)
{
    testutil::writeFile(root + u"/a.txt"_s, QByteArray(3000, 'a'));
    testutil::writeFile(root + u"/Bild.BMP"_s, QByteArray(500, 'b'));
    // Zero bytes, so an empty file must still match a pattern and become an entry.
    testutil::writeFile(root + u"/leer.bmp"_s, QByteArray());
    // A dot file at the top level. The auswahl rows take it only when it is named itself or when
    // SystemFiles is set.
    testutil::writeFile(root + u"/.versteckt.bmp"_s, "v");
    testutil::writeFile(root + u"/Grüße/Äpfel.bmp"_s, "süß");
    // 150000 random bytes give no gain from deflate. peersRead expects this entry to be stored
    // rather than compressed.
    testutil::writeFile(root + u"/Grüße/tief/zufall.bin"_s, testutil::randomBytes(150000, 9));
    // Lies inside a hidden folder. It is reached only with both Subfolders and SystemFiles.
    testutil::writeFile(root + u"/.geheim/x.bmp"_s, "x");
}

// A tree with empty folders at several depths, one hidden, and one without a ".txt" file.
void baueOrdnerBaum(const QString &root)
{
    // r.txt at the top and a/x.txt make "a" a folder that holds content. e/y.bin is the only file
    // under "e", so a "*.TXT" selection leaves "e" empty as far as the selection goes.
    testutil::writeFile(root + u"/r.txt"_s, "r");
    testutil::writeFile(root + u"/a/x.txt"_s, "x");
    testutil::writeFile(root + u"/e/y.bin"_s, "y");
    // Four empty folders. "a/leer" sits beside content, "b" is at the top, "c/d" is nested so that
    // "c" holds only an empty folder, and ".v" is hidden. leereOrdner expects "a/" and "c/" never
    // to be stored themselves, because their content brings them back.
    for (const auto &leer : {u"/a/leer"_s, u"/b"_s, u"/c/d"_s, u"/.v"_s})
        QDir().mkpath(root + leer);
}

// That tree and the archive it goes into.
struct OrdnerFall {
    // Declared first on purpose: members are initialised in declaration order, and quelle and zip
    // are built from tmp's path.
    QTemporaryDir tmp;
    const QString quelle = tmp.filePath(u"q"_s);
    const QString zip = tmp.filePath(u"o.zip"_s);
    // Gets only the archive path in the constructor. Each test sets the switches it needs before
    // calling AddFiles.
    ZipComponent z;
    OrdnerFall()
    {
        baueOrdnerBaum(quelle);
        z.setZipFile(zip);
    }
};

// Arguments that make unzip, 7zz or kasto-cli unpack `zip` into `aus`.
QStringList entpackArgs(const QString &prog, const QString &zip, const QString &aus)
{
    // unzip takes the archive first and the target after -d. -q keeps its listing out of the
    // captured output.
    if (prog == u"unzip"_s)
        return {u"-q"_s, zip, u"-d"_s, aus};
    // 7-Zip wants the output folder glued to -o with no space.
    if (prog == u"7zz"_s)
        return {u"x"_s, u"-o"_s + aus, zip};
    // Any name other than the two above gets the kasto-cli form.
    return {u"extract"_s, zip, aus};
}

// Lists an archive's entry names through UnzipComponent and the Mitschnitt helper. The password
// handler gives the same password to every question, with an empty string by default. Sorting
// makes the result independent of the order in the archive, so callers must sort their expected
// lists as well.
QStringList eintraege(const QString &zip, const QString &passwort = QString())
{
    UnzipComponent u;
    Mitschnitt m(u);
    u.passwortFrage = [passwort](const kasto::engine::LesePasswortFrage &) {
        return kasto::engine::LesePasswortAntwort{false, passwort};
    };
    u.setZipFile(zip);
    u.ListArchive();
    QStringList n = m.namen();
    n.sort();
    return n;
}

// Sets a file's modification time to a whole second and returns whether that worked. The
// zeitstempel test needs exact seconds on both sides.
bool setzeZeit(const QString &pfad, qint64 sekunden)
{
#ifdef Q_OS_WIN
    // On Windows only the modification time is set. QFile::setFileTime needs the file open for
    // writing first.
    QFile f(pfad);
    return f.open(QIODevice::ReadWrite)
           && f.setFileTime(QDateTime::fromSecsSinceEpoch(sekunden), QFileDevice::FileModificationTime);
#else
    // Access time and modification time both get the same second with zero nanoseconds. AT_FDCWD
    // resolves a relative path from the current folder, and flags 0 follows symbolic links.
    const struct timespec ts[2] = {{time_t(sekunden), 0}, {time_t(sekunden), 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(pfad).constData(), ts, 0) == 0;
#endif
}

// An absolute path as an entry stores it: without "/" or "C:/" in front.
QString ohneWurzel(const QString &pfad)
{
    // Drops everything up to and including the first '/'. "/tmp/x/q" becomes "tmp/x/q" and
    // "C:/Daten/q" becomes "Daten/q". If there is no '/', indexOf gives -1 and mid(0) returns the
    // whole path.
    return pfad.mid(pfad.indexOf(u'/') + 1);
}

// Compared in whole seconds since the epoch, so the local zone of the test process plays no part.
qint64 zeitVon(const QString &pfad) { return QFileInfo(pfad).lastModified().toSecsSinceEpoch(); }

// A program run in the given time zone.
testutil::ProcessResult inZone(const QString &zone, const QString &prog, const QStringList &args,
                               const QString &dir = QString())
{
    // Runs the program under env with TZ set. Only that child sees the zone, and the test process
    // keeps its own.
    return peer(u"env"_s, QStringList{u"TZ="_s + zone, prog} + args, dir);
}

// Collects ProgressText and StatusText in the order they are emitted. The connections have no
// context object, so they are not cut when this struct goes away. It must stay alive for as long
// as the component emits, which is why every test declares it right after its component.
struct ZipMitschnitt {
    QStringList fortschritt, status;
    explicit ZipMitschnitt(ZipComponent &z)
    {
        QObject::connect(&z, &ZipComponent::ProgressText, [this](const QString &t) { fortschritt << t; });
        QObject::connect(&z, &ZipComponent::StatusText, [this](const QString &t) { status << t; });
    }
};

} // namespace

// Data-driven tests for the writing side: name building, pattern matching, selection, empty
// folders, compression, timestamps, replacing, removing and the result values. Each row of a _data
// function runs its test function once.
class tst_EngineSchreiben : public QObject
{
    Q_OBJECT

private slots:
    void speicherName_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<bool>("ohnePfad");
        QTest::addColumn<QString>("name");
        // The leading "/" is dropped and the rest of the path is kept.
        QTest::newRow("linux") << u"/home/u/a.txt"_s << false << u"home/u/a.txt"_s;
        // The drive letter goes, and backslashes become '/'.
        QTest::newRow("windows") << u"C:\\Daten\\a.txt"_s << false << u"Daten/a.txt"_s;
        // With NoPaths only the last part of the path is kept, whatever the platform's form.
        QTest::newRow("no paths") << u"/home/u/a.txt"_s << true << u"a.txt"_s;
        QTest::newRow("no paths windows") << u"C:\\Daten\\a.txt"_s << true << u"a.txt"_s;
        // "u/../v" collapses to "v" before the root is dropped.
        QTest::newRow("parent parts resolved") << u"/home/u/../v/a.txt"_s << false << u"home/v/a.txt"_s;
        // A ".." that would climb above the root is thrown away rather than kept in the name.
        QTest::newRow("parent above root dropped") << u"/../../a.txt"_s << false << u"a.txt"_s;
    }
    void speicherName()
    {
        QFETCH(QString, pfad);
        QFETCH(bool, ohnePfad);
        QFETCH(QString, name);
        QCOMPARE(kasto::engine::speicherName(pfad, ohnePfad), name);
    }

    // Rows for passtMuster. '*' runs across '/', '?' takes exactly one character including '/',
    // and the whole text must match. Regular-expression characters count literally, case is
    // ignored for umlauts too, and a character outside the BMP counts as one character although it
    // is a surrogate pair in QString.
    void muster_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("muster");
        QTest::addColumn<bool>("passt");
        QTest::newRow("star crosses folders") << u"docs/sub/a.txt"_s << u"*.TXT"_s << true;
        QTest::newRow("question mark matches slash") << u"a/b"_s << u"a?b"_s << true;
        QTest::newRow("whole text") << u"a.txt.bak"_s << u"*.txt"_s << false;
        QTest::newRow("regex characters are literal") << u"a+b(1).txt"_s << u"a+b(?).txt"_s << true;
        QTest::newRow("regex characters do not match others") << u"aab.txt"_s << u"a+b.txt"_s << false;
        QTest::newRow("character beyond the BMP") << u"\U0001F600 bild.txt"_s << u"\U0001F600*.txt"_s << true;
        QTest::newRow("question mark takes it whole") << u"\U0001F600.txt"_s << u"?.txt"_s << true;
        // Pattern and text are equal here, so '(' and ',' must match themselves while fifteen
        // stars sit before them.
        QTest::newRow("many stars") << u"a**************(*,b"_s << u"a**************(*,b"_s << true;
        // Sixty 'a's against a pattern of twelve "*a" parts ending in 'b' must fail. A matcher
        // that backtracks over every split of the stars would take far too long here, so this row
        // also guards running time.
        QTest::newRow("many stars, no match") << QString(60, u'a') << u"*a*a*a*a*a*a*a*a*a*a*a*a*b"_s << false;
        // Both stars match the empty string: 'a' and 'b' use up the whole text.
        QTest::newRow("star takes nothing") << u"ab"_s << u"a*b*"_s << true;
        QTest::newRow("umlauts ignore case") << u"ÄPFEL.TXT"_s << u"äpfel.*"_s << true;
        // A NUL character in the middle must match like any other character, and '?' must then
        // take the '0'.
        QTest::newRow("NUL before a digit") << u"a"_s + QChar(0) + u"0b"_s << u"a"_s + QChar(0) + u"0?"_s << true;
    }
    void muster()
    {
        QFETCH(QString, text);
        QFETCH(QString, muster);
        QFETCH(bool, passt);
        QCOMPARE(kasto::engine::passtMuster(text, muster, Qt::CaseInsensitive), passt);
    }

    // What AddFiles takes for a file, a folder, a pattern and the three switches.
    void auswahl_data()
    {
        QTest::addColumn<QString>("angabe"); // relative to the source folder
        QTest::addColumn<bool>("unterordner");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QStringList>("namen"); // with NoPaths
        QTest::newRow("one file") << u"a.txt"_s << false << false << QStringList{u"a.txt"_s};
        QTest::newRow("hidden file named itself") << u".versteckt.bmp"_s << false << false
                                                  << QStringList{u".versteckt.bmp"_s};
        // An empty angabe stands for the source folder itself. It must give the same three
        // top-level files as "*.*".
        QTest::newRow("bare folder") << u""_s << false << false
                                     << QStringList{u"a.txt"_s, u"Bild.BMP"_s, u"leer.bmp"_s};
        QTest::newRow("all") << u"*.*"_s << false << false << QStringList{u"a.txt"_s, u"Bild.BMP"_s, u"leer.bmp"_s};
        QTest::newRow("pattern any case") << u"*.bmp"_s << false << false
                                          << QStringList{u"Bild.BMP"_s, u"leer.bmp"_s};
        // Äpfel.bmp comes from Grüße. .geheim/x.bmp and .versteckt.bmp stay out because
        // SystemFiles is off.
        QTest::newRow("pattern with subfolders") << u"*.bmp"_s << true << false
                                                 << QStringList{u"Bild.BMP"_s, u"leer.bmp"_s, u"Äpfel.bmp"_s};
        // With SystemFiles both the hidden file and the file in the hidden folder are added.
        QTest::newRow("system files too") << u"*.bmp"_s << true << true
                                          << QStringList{u".versteckt.bmp"_s, u"Bild.BMP"_s, u"leer.bmp"_s,
                                                         u"x.bmp"_s, u"Äpfel.bmp"_s};
    }
    void auswahl()
    {
        QFETCH(QString, angabe);
        QFETCH(bool, unterordner);
        QFETCH(bool, system);
        QFETCH(QStringList, namen);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        baueQuelle(quelle);
        ZipComponent z;
        z.setZipFile(tmp.filePath(u"a.zip"_s));
        z.setNoPaths(true);
        z.setSubfolders(unterordner);
        z.setSystemFiles(system);
        // An empty angabe passes the bare folder path, without a trailing '/'.
        QVERIFY(z.AddFiles(angabe.isEmpty() ? quelle : quelle + u'/' + angabe));
        // Sorted by code point to match eintraege. '.' comes before 'B', which comes before 'a',
        // and 'Ä' comes last, so the row order "a.txt, Bild.BMP, leer.bmp" would not compare equal
        // unsorted.
        namen.sort();
        QCOMPARE(eintraege(tmp.filePath(u"a.zip"_s)), namen);
        // With paths: the full path without its root.
        ZipComponent mit;
        // A second component with default switches, so NoPaths is off and the entry keeps its
        // path.
        mit.setZipFile(tmp.filePath(u"b.zip"_s));
        QVERIFY(mit.AddFiles(quelle + u"/a.txt"_s));
        // The source path keeps all its folders and loses only its root. "/tmp/abc/q/a.txt"
        // becomes "tmp/abc/q/a.txt".
        QCOMPARE(eintraege(tmp.filePath(u"b.zip"_s)), QStringList{ohneWurzel(quelle) + u"/a.txt"_s});
    }

    // Folders that would vanish on unpacking are stored as "name/"; those that hold something
    // come back through their content anyway.
    void leereOrdner_data()
    {
        QTest::addColumn<QString>("muster");
        QTest::addColumn<bool>("unterordner");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("ohnePfad");
        QTest::addColumn<QStringList>("namen"); // below the source folder, in the order written
        QTest::addColumn<QString>("status");
        // Entries come in this order: files of a folder first, then its subfolders by name. "a/"
        // and "c/" are not stored because "a/x.txt" and "c/d/" recreate them, and ".v" is hidden.
        QTest::newRow("all") << u"*.*"_s << true << false << false
                             << QStringList{u"r.txt"_s, u"a/x.txt"_s, u"a/leer/"_s, u"b/"_s, u"c/d/"_s, u"e/y.bin"_s}
                             << u"3 Datei(en) und 3 leere(r) Ordner"_s;
        // "e" holds only y.bin, which "*.TXT" does not select, so "e" is stored as an empty folder
        // "e/". The status counts it, giving 2 files and 4 empty folders.
        QTest::newRow("folder without a match") << u"*.TXT"_s << true << false << false
                             << QStringList{u"r.txt"_s, u"a/x.txt"_s, u"a/leer/"_s, u"b/"_s, u"c/d/"_s, u"e/"_s}
                             << u"2 Datei(en) und 4 leere(r) Ordner"_s;
        // With SystemFiles the hidden ".v" counts as an empty folder. It is written right after
        // r.txt, before "a".
        QTest::newRow("hidden folder as system file") << u"*.*"_s << true << true << false
                             << QStringList{u"r.txt"_s, u".v/"_s, u"a/x.txt"_s, u"a/leer/"_s, u"b/"_s, u"c/d/"_s,
                                            u"e/y.bin"_s}
                             << u"3 Datei(en) und 4 leere(r) Ordner"_s;
        // No file matches, yet the call succeeds and stores only the four folders that would
        // otherwise be lost.
        QTest::newRow("only folders") << u"*.nix"_s << true << false << false
                             << QStringList{u"a/leer/"_s, u"b/"_s, u"c/d/"_s, u"e/"_s}
                             << u"0 Datei(en) und 4 leere(r) Ordner"_s;
        // Without subfolders no folder is walked. The status then has no folder part.
        QTest::newRow("not recursive") << u"*.*"_s << false << false << false << QStringList{u"r.txt"_s}
                                       << u"1 Datei(en) zu"_s;
        // With NoPaths no tree is rebuilt on unpacking, so no empty folders are stored and the
        // names are flattened.
        QTest::newRow("no paths, no tree") << u"*.*"_s << true << false << true
                                           << QStringList{u"r.txt"_s, u"x.txt"_s, u"y.bin"_s} << u"3 Datei(en) zu"_s;
    }
    void leereOrdner()
    {
        QFETCH(QString, muster);
        QFETCH(bool, unterordner);
        QFETCH(bool, system);
        QFETCH(bool, ohnePfad);
        QFETCH(QStringList, namen);
        QFETCH(QString, status);
        OrdnerFall f;
        ZipMitschnitt m(f.z);
        f.z.setSubfolders(unterordner);
        f.z.setSystemFiles(system);
        f.z.setNoPaths(ohnePfad);
        QVERIFY(f.z.AddFiles(f.quelle + u'/' + muster));
        // Only the last status text holds the summary. QVERIFY2 prints it when the check fails.
        QVERIFY2(m.status.last().contains(status), qPrintable(m.status.last()));
        // With paths every expected name gets the source path without its root, as the archive
        // stores it.
        const QString vorn = ohnePfad ? QString() : ohneWurzel(f.quelle) + u'/';
        QStringList erwartet;
        for (const QString &n : namen)
            erwartet << vorn + n;
        // The progress texts are compared before any sorting, so this checks the order in which
        // entries were written, not just the set.
        QCOMPARE(m.fortschritt, [&] {
            QStringList t;
            for (const QString &n : erwartet)
                t << u"Füge hinzu: "_s + n;
            return t;
        }());
        // eintraege sorts, so the expected list is sorted only after the order check.
        erwartet.sort();
        QCOMPARE(eintraege(f.zip), erwartet);
    }

    // The peers and Kasto bring the empty folders back.
    void leereOrdnerEntpacken()
    {
        ENGINE_BRAUCHT(u"unzip"_s);
        ENGINE_BRAUCHT(u"7zz"_s);
        OrdnerFall f;
        f.z.setSubfolders(true);
        f.z.setSystemFiles(true);
        // The source folder is passed bare, with subfolders and system files, so ".v" and every
        // empty folder are included.
        QVERIFY(f.z.AddFiles(f.quelle));
        const auto soll = baum(f.quelle);
        // Guards the premise: the expected tree must really contain a nested empty folder and a
        // hidden one.
        QVERIFY(soll.contains(u"c/d/"_s) && soll.contains(u".v/"_s));
        for (const QString &prog : {u"unzip"_s, u"7zz"_s, QStringLiteral(KASTO_CLI)}) {
            // One target per program. QFileInfo::fileName turns the kasto-cli path into its base
            // name.
            const QString aus = f.tmp.filePath(u"aus-"_s + QFileInfo(prog).fileName());
            const auto x = peer(prog, entpackArgs(prog, f.zip, aus));
            QVERIFY2(x.exitCode == 0, qPrintable(prog + u": "_s + QString::fromUtf8(x.out + x.err)));
            // The entries carry the source path without its root, so each program unpacks it under
            // aus followed by the full source path.
            QCOMPARE(baum(aus + f.quelle), soll);
        }
    }

    // Kasto's archives open in the peers, plain and encrypted, and come back byte for byte.
    void peersRead_data()
    {
        QTest::addColumn<bool>("verschluesselt");
        QTest::addColumn<int>("verfahren");
        // verfahren is not read when the row is unencrypted.
        QTest::newRow("plain") << false << 0;
        QTest::newRow("aes256") << true << int(Verschluesselung::Aes256);
        QTest::newRow("zipcrypto") << true << int(Verschluesselung::ZipCrypto);
    }
    void peersRead()
    {
        QFETCH(bool, verschluesselt);
        QFETCH(int, verfahren);
        ENGINE_BRAUCHT(u"7zz"_s);
        ENGINE_BRAUCHT(u"unzip"_s);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        baueQuelle(quelle);
        const QString zip = tmp.filePath(u"k.zip"_s);
        ZipComponent z;
        ZipMitschnitt m(z);
        int gefragt = 0;
        // Counts the questions. An encrypted call must ask exactly once, and a plain call must
        // never ask.
        z.passwortFrage = [&](const kasto::engine::SchreibPasswortFrage &) {
            ++gefragt;
            return kasto::engine::SchreibPasswortAntwort{false, u"pw ÄÖ"_s, Verschluesselung(verfahren)};
        };
        z.setZipFile(zip);
        z.setUsePassword(verschluesselt);
        z.setSubfolders(true);
        z.setSystemFiles(true);
        QVERIFY(z.AddFiles(quelle + u"/*.*"_s));
        QCOMPARE(gefragt, verschluesselt ? 1 : 0);
        // One progress text per entry written.
        QCOMPARE(m.fortschritt.size(), baum(quelle).size());
        // quelle.mid(1) drops the leading '/', the same way the entry name drops the root.
        QVERIFY(m.fortschritt.contains(u"Füge hinzu: %1/Grüße/tief/zufall.bin"_s.arg(quelle.mid(1))));

        // 7-Zip takes the password glued to -p. For plain archives a bare "-p" gives it an empty
        // password, so it never waits for input.
        const QString pw = u"-ppw ÄÖ"_s;
        auto sieben = peer(u"7zz"_s, {u"t"_s, verschluesselt ? pw : u"-p"_s, zip});
        QVERIFY2(sieben.exitCode == 0, sieben.out.constData());
        // unzip is run only for plain and ZipCrypto archives. The AES row is checked by 7zz alone.
        if (!verschluesselt || Verschluesselung(verfahren) == Verschluesselung::ZipCrypto) {
            QStringList a{u"-t"_s};
            if (verschluesselt)
                a << u"-P"_s << u"pw ÄÖ"_s;
            const auto info = peer(u"unzip"_s, a << zip);
            QVERIFY2(info.exitCode == 0, info.out.constData());
        }
        const QString aus = tmp.filePath(u"aus"_s);
        // Unpacks with 7zz and compares the whole tree byte for byte, including the random file
        // and the non-ASCII names.
        sieben = peer(u"7zz"_s, {u"x"_s, verschluesselt ? pw : u"-p"_s, u"-o"_s + aus, zip});
        QCOMPARE(sieben.exitCode, 0);
        QCOMPARE(baum(aus + quelle), baum(quelle));

        // Compressible data is deflated, incompressible data stored.
        int err = 0;
        // Opened read-only through libzip to look at how each entry was stored. err receives
        // libzip's error code if the open fails.
        kasto::engine::ZipHandle za(zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err));
        QVERIFY(za);
        zip_stat_t st;
        // libzip looks entries up by their UTF-8 name, without the leading '/'.
        QCOMPARE(zip_stat(za.get(), (quelle.mid(1) + u"/a.txt"_s).toUtf8().constData(), 0, &st), 0);
        // 3000 repeated 'a's deflate well.
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QCOMPARE(zip_stat(za.get(), (quelle.mid(1) + u"/Grüße/tief/zufall.bin"_s).toUtf8().constData(), 0, &st), 0);
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_STORE));
        // Both entries were written in the same call, so the encryption flag must follow the row
        // for the random file too.
        QCOMPARE(st.encryption_method != ZIP_EM_NONE, verschluesselt);
    }

    // Several paths in one call: one password question, every file added in order; a path that
    // yields nothing is reported and makes the call fail, the others are still added.
    void severalPaths()
    {
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        baueQuelle(quelle);
        const QString zip = tmp.filePath(u"m.zip"_s);
        ZipComponent z;
        ZipMitschnitt m(z);
        int gefragt = 0;
        z.passwortFrage = [&](const kasto::engine::SchreibPasswortFrage &) {
            ++gefragt;
            return kasto::engine::SchreibPasswortAntwort{false, u"pw"_s, Verschluesselung::Aes256};
        };
        z.setZipFile(zip);
        z.setNoPaths(true);
        z.setUsePassword(true);
        QVERIFY(z.AddFiles(QStringList{quelle + u"/a.txt"_s, quelle + u"/Bild.BMP"_s, quelle + u"/Grüße/*.bmp"_s}));
        QCOMPARE(gefragt, 1);
        QCOMPARE(m.fortschritt, (QStringList{u"Füge hinzu: a.txt"_s, u"Füge hinzu: Bild.BMP"_s,
                                             u"Füge hinzu: Äpfel.bmp"_s}));

        const QString fehlt = quelle + u"/gibt-es-nicht.txt"_s;
        // The missing path makes the whole call return false. leer.bmp is still added, and the
        // status names the missing path through keineDateien.
        QVERIFY(!z.AddFiles(QStringList{fehlt, quelle + u"/leer.bmp"_s}));
        QVERIFY(m.status.contains(kasto::engine::texte::keineDateien(fehlt)));
        // Each call asks again, so two calls give two questions.
        QCOMPARE(gefragt, 2);
        UnzipComponent u;
        u.setZipFile(zip);
        Mitschnitt l(u);
        QVERIFY(u.ListArchive());
        // Not sorted: the listing shows archive order, with the entry from the second call
        // appended after the first three.
        QCOMPARE(l.namen(), (QStringList{u"a.txt"_s, u"Bild.BMP"_s, u"Äpfel.bmp"_s, u"leer.bmp"_s}));
    }

    // The exact second survives a change of time zone between packing and unpacking, also for
    // an entry that replaces one whose old time another tool had stored.
    void zeitstempel_data()
    {
        QTest::addColumn<QString>("entpacker");
        QTest::newRow("unzip") << u"unzip"_s;
        QTest::newRow("7zz") << u"7zz"_s;
        QTest::newRow("kasto") << QStringLiteral(KASTO_CLI);
    }
    void zeitstempel()
    {
        QFETCH(QString, entpacker);
        // zip writes the first version of alt.txt, so the entry that gets replaced carries a time
        // stored by another tool.
        ENGINE_BRAUCHT(u"zip"_s);
        ENGINE_BRAUCHT(u"unzip"_s);
        ENGINE_BRAUCHT(u"7zz"_s);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"t.zip"_s);
        const QString alt = tmp.filePath(u"alt.txt"_s), neu = tmp.filePath(u"neu.txt"_s);
        testutil::writeFile(alt, "alter Stand");
        // The old version gets a 2010 time, so the test can see whether the replacement really
        // takes the new time.
        QVERIFY(setzeZeit(alt, QDateTime(QDate(2010, 1, 1), QTime(0, 0, 1), Qt::UTC).toSecsSinceEpoch()));
        // Run inside tmp so the entry is plain "alt.txt", the same name that --no-paths gives
        // kasto-cli's entry.
        QCOMPARE(peer(u"zip"_s, {u"-q"_s, zip, u"alt.txt"_s}, tmp.path()).exitCode, 0);
        // Odd second, summer time, another year.
        const qint64 soll = QDateTime(QDate(2003, 7, 15), QTime(10, 20, 31), Qt::UTC).toSecsSinceEpoch();
        testutil::writeFile(alt, "neuer Stand");
        testutil::writeFile(neu, "neu");
        QVERIFY(setzeZeit(alt, soll));
        QVERIFY(setzeZeit(neu, soll));
        // Packed in a zone with a non-whole-hour offset and unpacked in another, far away. The
        // classic zip time field holds local time at two-second resolution, so an odd second only
        // survives if the exact time travels with the entry.
        const auto add = inZone(u"Pacific/Chatham"_s, QStringLiteral(KASTO_CLI),
                                {u"add"_s, zip, alt, neu, u"--no-paths"_s});
        QVERIFY2(add.exitCode == 0, add.err.constData());

        const QString aus = tmp.filePath(u"aus"_s);
        // The target is created beforehand, so every unpacker gets an existing folder.
        QVERIFY(QDir().mkpath(aus));
        const auto x = inZone(u"America/St_Johns"_s, entpacker, entpackArgs(entpacker, zip, aus));
        QVERIFY2(x.exitCode == 0, x.err.constData());
        // Proves the old entry was replaced and not kept beside the new one.
        QCOMPARE(testutil::readFile(aus + u"/alt.txt"_s), QByteArray("neuer Stand"));
        QCOMPARE(zeitVon(aus + u"/alt.txt"_s), soll);
        QCOMPARE(zeitVon(aus + u"/neu.txt"_s), soll);
    }

    // Deflate where it pays, stored where it does not; samples from the start, middle and end
    // of a larger file decide.
    void kompression_data()
    {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<bool>("deflate");
        const QByteArray text = QByteArray("Grüße aus dem Archiv, Zeile für Zeile.\n").repeated(6000);
        // An empty file has nothing to gain and is stored.
        QTest::newRow("empty") << QByteArray() << false;
        // Even 29 bytes of repeated text are expected to shrink under deflate.
        QTest::newRow("short text") << QByteArray("hallo hallo hallo hallo hallo") << true;
        // The line is 42 bytes in UTF-8, with 'ü' and 'ß' taking two each, so 6000 copies make
        // 252000 bytes.
        QTest::newRow("text") << text << true;
        QTest::newRow("small random") << testutil::randomBytes(40000, 3) << false;
        QTest::newRow("random") << testutil::randomBytes(400000, 4) << false;
        // 100000 random bytes followed by 252000 bytes of text. The start looks incompressible,
        // but the middle and the end do not.
        QTest::newRow("random head, text body") << testutil::randomBytes(100000, 5) + text << true;
        // 300000 random bytes and 20000 bytes of text. Only the end is compressible, and that
        // alone must be enough to choose deflate.
        QTest::newRow("text only at the end") << testutil::randomBytes(300000, 6) + text.left(20000) << true;
    }
    void kompression()
    {
        QFETCH(QByteArray, daten);
        QFETCH(bool, deflate);
        QTemporaryDir tmp;
        const QString datei = tmp.filePath(u"d.bin"_s);
        QVERIFY(testutil::writeFile(datei, daten));
        const QString zip = tmp.filePath(u"k.zip"_s);
        ZipComponent z;
        z.setZipFile(zip);
        z.setNoPaths(true);
        QVERIFY(z.AddFiles(datei));
        int err = 0;
        kasto::engine::ZipHandle za(zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err));
        QVERIFY(za);
        zip_stat_t st;
        QCOMPARE(zip_stat(za.get(), "d.bin", 0, &st), 0);
        // libzip reports the method actually stored for the entry.
        QCOMPARE(st.comp_method, zip_uint16_t(deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE));
        // The uncompressed size must equal the file's length whatever the method.
        QCOMPARE(qint64(st.size), daten.size());
        if (deflate)
            QVERIFY(qint64(st.comp_size) < daten.size());
    }

    // Adding a file of a name that is there replaces it; a missing password adds nothing.
    void replaceAndRefuse()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"r.zip"_s);
        const QString datei = tmp.filePath(u"a.txt"_s);
        ZipComponent z;
        ZipMitschnitt m(z);
        z.setZipFile(zip);
        z.setNoPaths(true);
        testutil::writeFile(datei, "eins");
        QVERIFY(z.AddFiles(datei));
        testutil::writeFile(datei, "zwei, länger");
        // The same name a second time: the entry must be replaced, leaving one entry with the
        // longer content.
        QVERIFY(z.AddFiles(datei));
        QCOMPARE(eintraege(zip), QStringList{u"a.txt"_s});
        UnzipComponent u;
        u.setZipFile(zip);
        u.setTargetFolder(tmp.filePath(u"aus"_s));
        QVERIFY(u.ExtractAll());
        QCOMPARE(testutil::readFile(tmp.filePath(u"aus/a.txt"_s)), QByteArray("zwei, länger"));

        // Every failure below must leave the archive byte for byte as it is now.
        const QByteArray vorher = testutil::readFile(zip);
        z.setUsePassword(true); // no handler: no password
        // No passwortFrage handler is set, so no password arrives and the call is cancelled before
        // anything is written.
        QVERIFY(!z.AddFiles(datei));
        QVERIFY(m.status.last().startsWith(u"Abgebrochen"_s));
        // A missing file fails, and the status names it.
        QVERIFY(!z.AddFiles(tmp.filePath(u"fehlt.txt"_s)));
        QVERIFY(m.status.last().contains(u"fehlt.txt"_s));
        // A pattern with no match fails with its own status text.
        QVERIFY(!z.AddFiles(tmp.filePath(u"*.nix"_s)));
        QVERIFY(m.status.last().startsWith(u"Keine passenden Dateien"_s));
        QCOMPARE(testutil::readFile(zip), vorher);
    }

    // A write that fails while closing leaves the archive as it was, SFX or not.
    void failedCloseKeepsArchive_data()
    {
        QTest::addColumn<int>("stub");
        // 0 adds no stub in front of the archive.
        QTest::newRow("plain") << 0;
        // 3000 random bytes are put in front of the archive, so the writer must also handle an
        // archive that starts after a stub.
        QTest::newRow("sfx") << 3000;
    }
    void failedCloseKeepsArchive()
    {
        QFETCH(int, stub);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"f.zip"_s);
        QVERIFY(baueArchiv(zip, {{"alt.txt", "alt"}}));
        if (stub)
            QVERIFY(testutil::writeFile(zip, testutil::randomBytes(stub) + testutil::readFile(zip)));
        const QByteArray vorher = testutil::readFile(zip);
        const QString quelle = tmp.filePath(u"q"_s);
        testutil::writeFile(quelle + u"/1.txt"_s, "1");
        testutil::writeFile(quelle + u"/2.txt"_s, "2");
        ZipComponent z;
        ZipMitschnitt m(z);
        // The second file vanishes while the archive is being written.
        z.idle = [&] { QFile::remove(quelle + u"/2.txt"_s); };
        z.setZipFile(zip);
        z.setNoPaths(true);
        QVERIFY(!z.AddFiles(quelle + u"/*.txt"_s));
        // The status must say the archive is unchanged. QVERIFY2 prints the text otherwise.
        QVERIFY2(m.status.last().contains(u"unverändert"_s), qPrintable(m.status.last()));
        QCOMPARE(testutil::readFile(zip), vorher);
        // Only f.zip may remain among the files in tmp, so no temporary file is left behind. The
        // source folder does not count because only files are listed.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{u"f.zip"_s});
    }

    // Removing: exact names, "*.*" and patterns; a "deleting" text per entry, "empty" at the end.
    void deleteFiles_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<Angabe>("art");
        QTest::addColumn<QStringList>("weg");
        QTest::newRow("exact") << u"docs/a.txt"_s << Angabe::Name << QStringList{u"docs/a.txt"_s};
        // With Angabe::Name, "docs/" removes only the folder entry. "docs/a.txt" stays, so the
        // name is not taken as a prefix.
        QTest::newRow("exact is not a prefix") << u"docs/"_s << Angabe::Name << QStringList{u"docs/"_s};
        // '*' crosses '/' and case is ignored, so "docs/a.txt" matches as well as "b.txt".
        QTest::newRow("pattern across folders")
            << u"*.TXT"_s << Angabe::Muster << QStringList{u"docs/a.txt"_s, u"b.txt"_s};
        // '?' takes the '/' between "docs" and "a".
        QTest::newRow("question mark") << u"docs?a.*"_s << Angabe::Muster << QStringList{u"docs/a.txt"_s};
        QTest::newRow("nothing matches") << u"*.doc"_s << Angabe::Muster << QStringList{};
        // "docs/" has no dot, yet "*.*" removes it. So "*.*" stands for every entry, not for names
        // containing a dot.
        QTest::newRow("all") << u"*.*"_s << Angabe::Muster
                             << QStringList{u"docs/"_s, u"docs/a.txt"_s, u"b.txt"_s, u"c.bin"_s};
    }
    void deleteFiles()
    {
        QFETCH(QString, was);
        QFETCH(Angabe, art);
        QFETCH(QStringList, weg);
        ENGINE_BRAUCHT(u"unzip"_s);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"d.zip"_s);
        // 40000 random bytes as hex give 80000 bytes of text.
        const QByteArray c = testutil::randomBytes(40000).toHex();
        QVERIFY(baueArchiv(zip, {{"docs/", {}}, {"docs/a.txt", "a"}, {"b.txt", "b"}, {"c.bin", c}}));
        ZipComponent z;
        ZipMitschnitt m(z);
        z.setZipFile(zip);
        // DeleteFiles returns true exactly when it removed at least one entry.
        QCOMPARE(z.DeleteFiles(was, art), !weg.isEmpty());
        QStringList erwartet;
        for (const QString &n : weg)
            erwartet << u"deleting: "_s + n;
        // Four removals means every entry is gone. The archive file must then be deleted, and the
        // last progress text must announce it.
        if (weg.size() == 4) {
            erwartet << u"Archiv %1 ist leer (empty) und wurde entfernt."_s.arg(zip);
            QCOMPARE(m.fortschritt, erwartet);
            QVERIFY(!QFileInfo::exists(zip));
            return;
        }
        if (weg.isEmpty()) {
            // When nothing was removed, the last progress text must look neither like a deletion
            // nor like the empty-archive message.
            QVERIFY(!m.fortschritt.last().startsWith(u"deleting"_s));
            QVERIFY(!m.fortschritt.last().contains(u"empty"_s));
        } else {
            QCOMPARE(m.fortschritt, erwartet);
        }
        QStringList bleibt{u"b.txt"_s, u"c.bin"_s, u"docs/"_s, u"docs/a.txt"_s};
        for (const QString &n : weg)
            bleibt.removeAll(n);
        QCOMPARE(eintraege(zip), bleibt);
        // unzip -tq tests every remaining entry, so the rewritten archive must be intact.
        QCOMPARE(peer(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);
    }

    // A name with "?", "*" or "[" in it is a name: extracting, testing and removing it touch that
    // entry alone, never "ab.txt" or "x.txt" beside it.
    void namenSindNamen_data()
    {
        QTest::addColumn<QString>("aufruf"); // "extract", "test", "delete"
        QTest::addColumn<QString>("name");
        // Nine rows: each action with each of three names that contain wildcard characters.
        for (const QString &aufruf : {u"extract"_s, u"test"_s, u"delete"_s}) {
            for (const QString &name : {u"a?.txt"_s, u"a*.txt"_s, u"[x].txt"_s})
                QTest::addRow("%s %s", qPrintable(aufruf), qPrintable(name)) << aufruf << name;
        }
    }
    void namenSindNamen()
    {
        QFETCH(QString, aufruf);
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"n.zip"_s);
        // Beside each wildcard name there is a name the wildcard would match, such as "ab.txt" for
        // "a?.txt" and "x.txt" for "[x].txt".
        const QStringList alle{u"a?.txt"_s, u"a*.txt"_s, u"ab.txt"_s, u"[x].txt"_s, u"x.txt"_s};
        QList<Eintrag> fixture;
        for (const QString &n : alle)
            fixture.append({n.toUtf8(), n.toUtf8() + " Inhalt"});
        QVERIFY(baueArchiv(zip, fixture));
        if (aufruf == u"delete"_s) {
            ZipComponent z;
            z.setZipFile(zip);
            QVERIFY(z.DeleteFiles(name, Angabe::Name));
            // Exactly one entry was removed, not the neighbours a pattern would also hit.
            QCOMPARE(z.ergebnis().erledigt, 1);
            QStringList bleibt = alle;
            bleibt.removeOne(name);
            bleibt.sort();
            QCOMPARE(eintraege(zip), bleibt);
            return;
        }
#ifdef Q_OS_WIN
        // '?' and '*' cannot appear in Windows file names, so extracting those two names is
        // skipped there. Testing and removing still run.
        if (aufruf == u"extract"_s && (name.contains(u'?') || name.contains(u'*')))
            QSKIP("Windows allows no \"?\" or \"*\" in a file name");
#endif
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        u.setTestOnly(aufruf == u"test"_s);
        u.setTargetFolder(tmp.filePath(u"ziel"_s));
        QVERIFY(u.ExtractFile(name));
        QCOMPARE(u.ergebnis().erledigt, 1);
        if (aufruf == u"test"_s)
            QCOMPARE(m.texte.filter(u"OK: "_s), QStringList{u"OK: "_s + name});
        else
            QCOMPARE(baum(tmp.filePath(u"ziel"_s)), (QMap<QString, QByteArray>{{name, name.toUtf8() + " Inhalt"}}));
    }

    // DeleteFiles says whether it removed something, why not, and whether the archive file went
    // with the last entry; a window deletes nothing on a failure. A failed removal leaves the
    // file byte for byte as it was.
    void deleteErgebnis_data()
    {
        QTest::addColumn<QString>("archiv"); // "zip", "ohne Ende" (the last 30 bytes missing)
        QTest::addColumn<QString>("angabe");
        QTest::addColumn<Angabe>("art");
        QTest::addColumn<Grund>("grund");
        QTest::addColumn<bool>("geloescht"); // the archive file is gone
        QTest::newRow("all removed") << u"zip"_s << u"*.*"_s << Angabe::Muster << Grund::Ok << true;
        QTest::newRow("one removed") << u"zip"_s << u"b.txt"_s << Angabe::Name << Grund::Ok << false;
        // Cutting 30 bytes removes the end-of-central-directory record, which is at least 22 bytes
        // long, and part of the directory before it.
        QTest::newRow("last 30 bytes missing")
            << u"ohne Ende"_s << u"*.*"_s << Angabe::Muster << Grund::Beschaedigt << false;
        QTest::newRow("last 30 bytes missing, a name")
            << u"ohne Ende"_s << u"b.txt"_s << Angabe::Name << Grund::Beschaedigt << false;
        // With Angabe::Name, "*.txt" is taken literally, and no entry has that name.
        QTest::newRow("no such name") << u"zip"_s << u"*.txt"_s << Angabe::Name << Grund::NichtsGeloescht << false;
        QTest::newRow("no match") << u"zip"_s << u"*.doc"_s << Angabe::Muster << Grund::NichtsGeloescht << false;
    }
    void deleteErgebnis()
    {
        QFETCH(QString, archiv);
        QFETCH(QString, angabe);
        QFETCH(Angabe, art);
        QFETCH(Grund, grund);
        QFETCH(bool, geloescht);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"d.zip"_s);
        // b.txt gets 4000 bytes of hex text, so the 30 bytes cut off later all fall in the
        // archive's own directory, not in an entry.
        QVERIFY(baueArchiv(zip, {{"a.txt", "a"}, {"b.txt", testutil::randomBytes(2000).toHex()}}));
        if (archiv == u"ohne Ende"_s)
            QVERIFY(testutil::writeFile(zip, testutil::readFile(zip).chopped(30)));
        const QByteArray vorher = testutil::readFile(zip);
        ZipComponent z;
        ZipMitschnitt m(z);
        z.setZipFile(zip);
        const bool ok = z.DeleteFiles(angabe, art);
        const kasto::engine::Ergebnis &e = z.ergebnis();
        // The return value is true only for Grund::Ok.
        QCOMPARE(ok, grund == Grund::Ok);
        QCOMPARE(e.grund, grund);
        QCOMPARE(e.archivGeloescht, geloescht);
        // The archive file exists exactly when the result says it was not deleted.
        QCOMPARE(QFileInfo::exists(zip), !geloescht);
        // The result carries the same text that was last emitted as status.
        QCOMPARE(e.text, m.status.last());
        if (ok)
            return;
        // A failure text names the archive in native separators or the angabe.
        QVERIFY2(e.text.contains(QDir::toNativeSeparators(zip)) || e.text.contains(angabe), qPrintable(e.text));
        // Some reasons have an empty grundText. The text is checked for it only when there is one.
        if (!kasto::engine::grundText(grund).isEmpty())
            QVERIFY2(e.text.contains(kasto::engine::grundText(grund)), qPrintable(e.text));
        // The window's confirmation rule must not fire.
        QVERIFY(!m.fortschritt.last().startsWith(u"deleting"_s) && !m.fortschritt.last().contains(u"empty"_s));
        QCOMPARE(testutil::readFile(zip), vorher);
        // Hidden files are listed too, so a leftover hidden temporary file would also be found.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"d.zip"_s});
    }

    // Adding and removing leave their reason and counts as values; a path that yields nothing is
    // a problem of its own, the others are still added.
    void ergebnis_data()
    {
        QTest::addColumn<QString>("archiv");      // "zip", "fehlt", "text"
        QTest::addColumn<QString>("aufruf");      // "add", "add+pw" (no one to ask), "delete" (a name),
                                                  // "delete muster"
        QTest::addColumn<QStringList>("angaben"); // "@" = the source folder
        QTest::addColumn<Grund>("grund");         // ursache()
        QTest::addColumn<bool>("ganzerAufruf");
        QTest::addColumn<qint64>("erledigt");
        // Adds one row. Keeping the columns in one place keeps their order fixed.
        const auto zeile = [](const char *name, const QString &archiv, const QString &aufruf, const QStringList &a,
                              Grund g, bool ganz, qint64 n) {
            QTest::newRow(name) << archiv << aufruf << a << g << ganz << n;
        };
        // "docs/a.txt" and "b.txt" match "*.TXT", which makes 2. Removal of some entries leaves
        // grund at Ok.
        zeile("deleted", u"zip"_s, u"delete muster"_s, {u"*.TXT"_s}, Grund::Ok, false, 2);
        zeile("nothing deleted", u"zip"_s, u"delete muster"_s, {u"*.doc"_s}, Grund::NichtsGeloescht, true, 0);
        // The archive file is never created for this row, so the whole call fails for lack of an
        // archive.
        zeile("delete, archive missing", u"fehlt"_s, u"delete"_s, {u"b.txt"_s}, Grund::NichtGefunden, true, 0);
        // a.txt plus Bild.BMP and leer.bmp from "*.bmp" makes 3.
        zeile("added", u"zip"_s, u"add"_s, {u"@/a.txt"_s, u"@/*.bmp"_s}, Grund::Ok, false, 3);
        // One path yields nothing. The call as a whole keeps Grund::Ok, but ursache() reports the
        // problem and one file is still added.
        zeile("one path yields nothing", u"zip"_s, u"add"_s, {u"@/a.txt"_s, u"@/*.nix"_s}, Grund::KeineDateien,
              false, 1);
        // A folder that does not exist is a problem of that path, not of the whole call, so
        // ganzerAufruf is false.
        zeile("no such folder", u"zip"_s, u"add"_s, {u"@/nix/a.txt"_s}, Grund::QuelleFehlt, false, 0);
        // With UsePassword and no handler there is nobody to ask, and the whole call fails.
        zeile("no password", u"zip"_s, u"add+pw"_s, {u"@/a.txt"_s}, Grund::KeinPasswort, true, 0);
        // A text file in place of an archive fails the whole call with Grund::Vorspann.
        zeile("leading bytes the offsets count", u"text"_s, u"add"_s, {u"@/a.txt"_s}, Grund::Vorspann, true, 0);
    }
    void ergebnis()
    {
        QFETCH(QString, archiv);
        QFETCH(QString, aufruf);
        QFETCH(QStringList, angaben);
        QFETCH(Grund, grund);
        QFETCH(bool, ganzerAufruf);
        QFETCH(qint64, erledigt);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        baueQuelle(quelle);
        const QString zip = tmp.filePath(u"e.zip"_s);
        if (archiv == u"zip"_s)
            QVERIFY(baueArchiv(zip, {{"docs/a.txt", "a"}, {"b.txt", "b"}, {"c.bin", "c"}}));
        else if (archiv == u"text"_s)
            QVERIFY(testutil::writeFile(zip, "kein Archiv, nur Text"));
        // "@" in every angabe becomes the real source folder.
        for (QString &a : angaben)
            a.replace(u"@"_s, quelle);
        ZipComponent z;
        ZipMitschnitt m(z);
        QList<EintragErgebnis> gemeldet;
        // One signal per problem. The test counts them against the result's list.
        connect(&z, &ZipComponent::EintragProblem, this, [&gemeldet](const EintragErgebnis &p) { gemeldet << p; });
        z.setZipFile(zip);
        z.setNoPaths(true);
        z.setUsePassword(aufruf == u"add+pw"_s);
        const bool ok = aufruf == u"delete"_s          ? z.DeleteFiles(angaben.first(), Angabe::Name)
                        : aufruf == u"delete muster"_s ? z.DeleteFiles(angaben.first(), Angabe::Muster)
                                                       : z.AddFiles(angaben);

        const kasto::engine::Ergebnis &e = z.ergebnis();
        QCOMPARE(ok, e.ok());
        QCOMPARE(e.ursache(), grund);
        // grund differs from Ok only when the whole call failed, not when single paths had
        // problems.
        QCOMPARE(e.grund != Grund::Ok, ganzerAufruf);
        QCOMPARE(e.erledigt, erledigt);
        QCOMPARE(e.text, m.status.last());
        QCOMPARE(gemeldet.size(), e.probleme.size());
        // fehlgeschlagen counts exactly the problems listed.
        QCOMPARE(e.fehlgeschlagen, qint64(e.probleme.size()));
        if (!e.probleme.isEmpty()) {
            // In every row with a problem, the failing path is the last angabe, after "@" has been
            // replaced.
            QCOMPARE(gemeldet.last().name, angaben.last());
            QCOMPARE(e.probleme.last().grund, grund);
        }
    }

    // An archive behind a stub keeps the stub through adding and removing.
    void sfxKeepsStub()
    {
        ENGINE_BRAUCHT(u"7zz"_s);
        QTemporaryDir tmp;
        const QString plain = tmp.filePath(u"p.zip"_s);
        // eins.txt gets 2000 bytes so that removing it shifts the entries after it by more than a
        // few bytes.
        QVERIFY(baueArchiv(plain, {{"eins.txt", QByteArray(2000, '1')}, {"zwei.txt", "2"}}));
        // 9000 random bytes serve as the stub in front of the archive.
        const QByteArray stub = testutil::randomBytes(9000, 4);
        const QString sfx = tmp.filePath(u"s.exe"_s);
        QVERIFY(testutil::writeFile(sfx, stub + testutil::readFile(plain)));
        const QString neu = tmp.filePath(u"drei.txt"_s);
        testutil::writeFile(neu, "drei");
        ZipComponent z;
        ZipMitschnitt m(z);
        z.setZipFile(sfx);
        z.setNoPaths(true);
        QVERIFY(z.AddFiles(neu));
        QVERIFY(z.DeleteFiles(u"eins.txt"_s, Angabe::Name));
        QCOMPARE(m.fortschritt.last(), u"deleting: eins.txt"_s);
        // The stub must still be the first 9000 bytes after both writes.
        QCOMPARE(testutil::readFile(sfx).left(stub.size()), stub);
        QCOMPARE(eintraege(sfx), (QStringList{u"drei.txt"_s, u"zwei.txt"_s}));
        // vorspannBytes must report the stub's length, 9000.
        QCOMPARE(kasto::engine::vorspannBytes(sfx), stub.size());
        const auto t = peer(u"7zz"_s, {u"t"_s, sfx});
        QVERIFY2(t.exitCode == 0, t.out.constData());
        // No temporary file may be left beside the three files the test created.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), (QStringList{u"drei.txt"_s, u"p.zip"_s, u"s.exe"_s}));
    }

    // On Windows "System" is the file attribute (and hidden the other one): such a file goes in
    // only with SystemFiles, whatever its name.
    void systemAttribut_data()
    {
        // Values of the Windows file attribute bits, named by the rows: 0x4 system, 0x2 hidden,
        // 0x1 read-only.
        QTest::addColumn<quint32>("attribut");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QStringList>("namen");
        const QStringList alle{u"a.txt"_s, u"s.txt"_s};
        QTest::newRow("system, left out") << quint32(0x4) << false << QStringList{u"a.txt"_s};
        QTest::newRow("system, asked for") << quint32(0x4) << true << alle;
        // A hidden file stays out without SystemFiles too, although its name has no leading dot.
        QTest::newRow("hidden, left out") << quint32(0x2) << false << QStringList{u"a.txt"_s};
        // Read-only alone does not count as a system file.
        QTest::newRow("read-only, taken") << quint32(0x1) << false << alle;
    }
    void systemAttribut()
    {
#ifndef Q_OS_WIN
        QSKIP("no file attributes on this system: hidden dot files are checked in auswahl");
#else
        QFETCH(quint32, attribut);
        QFETCH(bool, system);
        QFETCH(QStringList, namen);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        QVERIFY(testutil::writeFile(quelle + u"/a.txt"_s, "a"));
        QVERIFY(testutil::writeFile(quelle + u"/s.txt"_s, "s"));
        QVERIFY(testutil::setzeAttribute(quelle + u"/s.txt"_s, attribut));
        ZipComponent z;
        z.setZipFile(tmp.filePath(u"a.zip"_s));
        z.setNoPaths(true);
        z.setSystemFiles(system);
        QVERIFY(z.AddFiles(quelle + u"/*.*"_s));
        QCOMPARE(eintraege(tmp.filePath(u"a.zip"_s)), namen);
        // The attribute is reset so the temporary folder can be removed.
        testutil::setzeAttribute(quelle + u"/s.txt"_s, 0); // so that the folder can go
#endif
    }

    // Paths in the components' texts are written as the platform writes them.
    void pfadTexte_data()
    {
        QTest::addColumn<bool>("entpacken"); // else add
        QTest::newRow("skipped on extraction") << true;
        QTest::newRow("added") << false;
    }
    void pfadTexte()
    {
#ifndef Q_OS_WIN
        QSKIP("\"/\" is this system's own separator: nothing to turn");
#else
        QFETCH(bool, entpacken);
        QTemporaryDir tmp;
        // Qt paths use '/', so the texts below must turn them into '\' themselves.
        const QString zip = tmp.filePath(u"a.zip"_s); // Qt's form, with "/"
        QVERIFY(baueArchiv(zip, {{"x.txt", "neu"}}));
        const QString ziel = tmp.filePath(u"ziel"_s);
        QVERIFY(testutil::writeFile(ziel + u"/x.txt"_s, "alt"));
        QString text;
        if (entpacken) {
            UnzipComponent u;
            Mitschnitt m(u);
            // Every overwrite question is answered with no, so the existing x.txt is skipped and
            // the skip text is emitted.
            u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::Nein; };
            u.setZipFile(zip);
            u.setTargetFolder(ziel);
            u.ExtractAll();
            text = m.texte.filter(u"Übersprungen"_s).value(0);
            // The skipped path must appear in Windows form.
            QCOMPARE(text, u"Übersprungen: %1 existiert bereits."_s.arg(QDir::toNativeSeparators(ziel + u"/x.txt"_s)));
        } else {
            ZipComponent z;
            ZipMitschnitt m(z);
            z.setZipFile(zip);
            z.setNoPaths(true);
            // A file that is already in the archive is added again, and the status names the
            // archive.
            QVERIFY(z.AddFiles(ziel + u"/x.txt"_s));
            text = m.status.last();
            QVERIFY2(text.contains(QDir::toNativeSeparators(zip)), qPrintable(text));
        }
        // No '/' may remain anywhere in the text.
        QVERIFY2(!text.contains(u'/'), qPrintable(text));
#endif
    }
};

// Starts the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_EngineSchreiben)
#include "tst_engine_schreiben.moc"
