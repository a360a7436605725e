// Names and kinds of entries from strangers: reasons for refused names, control characters kept
// out of every text, folders by attribute, old Unix times, names that differ in case only, and
// symbolic links that must stay inside the target.
#include "tst_engine_hilfe.h"

#include "core/engine/statustexte.h"

#include <QDateTime>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::EintragErgebnis;
using kasto::engine::Grund;
using kasto::engine::Ueberschreiben;

namespace {

// Tests how the engine handles entry names and entry kinds read from an archive, through
// UnzipComponent, ZipComponent and the command-line tool. Each case builds a small archive in a
// temporary folder with baueArchiv, then lists, tests or extracts it, and compares three things:
// the texts shown, the EintragProblem signals and the tree left behind. The helpers at the top
// build link entries and little-endian extra fields, read a folder back into a Stand map without
// following links, and cut the reason out of a refusal text. That lets the _data slots state
// expected results as plain tables. Most extracting tests first run a testing pass on the same
// component, then switch setTestOnly off and set a target, so both modes see one archive.
constexpr zip_uint32_t linkModus = 0120777u << 16;

// Builds a Unix link entry whose data is the link text. linkModus is the symbolic-link file type
// with permissions 0777 (octal 0120777), shifted into the upper 16 bits of the external
// attributes, where zip keeps the Unix mode; links() matches attributes against it to count link
// entries.
Eintrag verweis(const QByteArray &name, const QByteArray &text)
{
    return {.name = name, .daten = text, .opsys = ZIP_OPSYS_UNIX, .attribute = linkModus};
}

QByteArray le32(quint32 v)
{
    // Writes v least significant byte first, as zip extra fields store numbers: 0x01020304 gives
    // the bytes 04 03 02 01. All four bytes are set, so the uninitialized buffer is never read as
    // is.
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// Control characters other than those a caller allows (line ends, tabs between fields).
bool steuerfrei(const QString &text, const QString &erlaubt = QString())
{
    // True when no character is both a control character by istSteuerzeichen and absent from
    // erlaubt; an empty text passes.
    return std::none_of(text.cbegin(), text.cend(),
                        [&](QChar c) { return kasto::istSteuerzeichen(c) && !erlaubt.contains(c); });
}

using Stand = QMap<QString, QByteArray>;

QByteArray linkText(const QString &pfad)
{
#ifdef Q_OS_WIN
    Q_UNUSED(pfad)
    return QByteArray(); // Kasto makes no links here
#else
    char b[8192];
    // readlink does not follow the link and writes no terminator, so the returned count is the
    // length; on failure it returns -1, which becomes an empty text rather than a negative size.
    const ssize_t n = readlink(QFile::encodeName(pfad).constData(), b, sizeof b);
    return QByteArray(b, n < 0 ? 0 : qsizetype(n));
#endif
}

// Everything below `root` as it is, links not followed: "ordner/" → "", file → bytes, link →
// "-> text".
Stand stand(const QString &root)
{
    Stand out;
    // System is included so that dangling links, as in the "dangling inside" row, are listed too;
    // without FollowSymlinks the iterator does not descend into a link to a folder.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Strips the root and its separator: root "/t/ziel" and p "/t/ziel/sub/x.txt" give
        // "sub/x.txt".
        const QString rel = p.mid(root.size() + 1);
        const QFileInfo fi(p);
        // The link check comes first because QFileInfo::isDir follows links, so a link to a folder
        // would otherwise be recorded as a folder.
        if (fi.isSymLink())
            out.insert(rel, "-> " + linkText(p));
        else if (fi.isDir())
            out.insert(rel + u'/', QByteArray());
        else
            out.insert(rel, testutil::readFile(p));
    }
    return out;
}

// The reason in a refusal text: "Abgelehnt: … (reason) – nicht entpackt." or "Fehler bei x:
// reason – nicht entpackt.".
QString grundAus(const QString &text)
{
    // Example: "Abgelehnt: unsicherer Name a/../../boese ("..\" im Pfad) – nicht entpackt." keeps
    // the part before the tail, takes what follows the last " (" and chops the closing bracket,
    // giving ".." im Pfad. "Fehler bei x: r – nicht entpackt." gives everything after the first ":
    // ", here r.
    const QString s = text.section(u" – nicht entpackt."_s, 0, 0);
    if (s.startsWith(u"Abgelehnt: "_s))
        return s.mid(s.lastIndexOf(u" ("_s) + 2).chopped(1);
    return s.section(u": "_s, 1);
}

} // namespace

class tst_EngineNamen : public QObject
{
    Q_OBJECT

private slots:
    // Each refused name has its own reason; nothing of it is written, the good entries are.
    void gruende_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("ordner"); // testing passes a folder entry: it has no data to check
        QTest::addColumn<QString>("text");
        // Builds the expected refusal text for a name n with reason g, so the rows below only
        // state name and reason.
        const auto unsicher = [](const QString &n, const QString &g) {
            return u"Abgelehnt: unsicherer Name %1 (%2) – nicht entpackt."_s.arg(n, g);
        };
        QTest::newRow("empty") << QByteArray() << false << u"Abgelehnt: Eintrag ohne Namen – nicht entpackt."_s;
        // The names made only of separators are passed as folder entries without data; the second
        // half of gruende() checks that testing accepts them.
        QTest::newRow("slash") << QByteArray("/") << true << unsicher(u"/"_s, u"nur Trennzeichen"_s);
        QTest::newRow("two slashes") << QByteArray("//") << true << unsicher(u"//"_s, u"nur Trennzeichen"_s);
        QTest::newRow("backslash") << QByteArray("\\") << true << unsicher(u"\\"_s, u"nur Trennzeichen"_s);
        QTest::newRow("dot") << QByteArray("./.") << false << unsicher(u"./."_s, u"nur \".\" und Trennzeichen"_s);
        QTest::newRow("tab") << QByteArray("a\tb.txt") << false
                             << unsicher(u"a\uFFFDb.txt"_s, u"Steuerzeichen im Namen"_s);
        QTest::newRow("line feed") << QByteArray("a\nb.txt") << false
                                   << unsicher(u"a\uFFFDb.txt"_s, u"Steuerzeichen im Namen"_s);
        QTest::newRow("carriage return") << QByteArray("sub/a\r.txt") << false
                                         << unsicher(u"sub/a\uFFFD.txt"_s, u"Steuerzeichen im Namen"_s);
        QTest::newRow("delete") << QByteArray("a\x7f.txt") << false
                                << unsicher(u"a\uFFFD.txt"_s, u"Steuerzeichen im Namen"_s);
        QTest::newRow("C1 CSI") << QByteArray("a\xc2\x9b"
                                              "31m.txt")
                                << false << unsicher(u"a\uFFFD31m.txt"_s, u"Steuerzeichen im Namen"_s);
        QTest::newRow("absolute") << QByteArray("/etc/boese") << false
                                  << unsicher(u"/etc/boese"_s, u"absoluter Pfad"_s);
        QTest::newRow("drive") << QByteArray("C:\\boese") << false << unsicher(u"C:\\boese"_s, u"Laufwerksangabe"_s);
        QTest::newRow("parent") << QByteArray("a/../../boese") << false
                                << unsicher(u"a/../../boese"_s, u"\"..\" im Pfad"_s);
    }
    void gruende()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, ordner);
        QFETCH(QString, text);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"n.zip"_s);
        // The refused entry sits between two good ones, which shows that extraction goes on after
        // a refusal.
        QVERIFY(baueArchiv(zip, {{"gut1.txt", "eins"}, {name, ordner ? QByteArray() : "BOESE"}, {"gut2.txt", "zwei"}}));
        UnzipComponent u;
        Mitschnitt m(u);
        QList<EintragErgebnis> probleme;
        connect(&u, &UnzipComponent::EintragProblem, this, [&](const EintragErgebnis &p) { probleme << p; });
        u.setZipFile(zip);
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        // ExtractAll reports failure as soon as any entry is refused, even though the good entries
        // are written.
        QVERIFY(!u.ExtractAll());
        QVERIFY2(m.texte.contains(text), qPrintable(m.texte.join(u'\n')));
        // The expected text must hold no double space, so a format piece left empty would show up
        // here.
        QVERIFY(!text.contains(u"  "_s));
        // Exactly one problem is signalled, carrying the reason UnsichererName and the very text
        // that was shown.
        QCOMPARE(probleme.size(), 1);
        QCOMPARE(probleme.first().grund, Grund::UnsichererName);
        QCOMPARE(probleme.first().text, text);
        // Only the two good files land; nothing of the refused name appears, not even a folder.
        QCOMPARE(stand(ziel), (Stand{{u"gut1.txt"_s, "eins"}, {u"gut2.txt"_s, "zwei"}}));
        for (const QString &t : std::as_const(m.texte))
            QVERIFY2(steuerfrei(t), qPrintable(t));

        m.texte.clear();
        // In testing mode, folder entries without data pass and show no refusal, so ExtractAll
        // returns true only for the rows marked ordner; every other row is still refused.
        u.setTestOnly(true);
        QCOMPARE(u.ExtractAll(), ordner);
        QCOMPARE(m.texte.contains(text), !ordner);
    }

    // A name with control characters is shown without them, in list rows and status texts, and
    // can still be picked and removed by what the list shows.
    void gezeigteNamen_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<bool>("abgelehnt");
        // Each row pairs a raw name with the text the list shows, where every control character
        // becomes U+FFFD.
        QTest::newRow("delete") << QByteArray("a\x7f.txt") << u"a\uFFFD.txt"_s << true;
        QTest::newRow("C1 window title") << QByteArray("\xc2\x9d"
                                                       "0;Titel\xc2\x9c.txt")
                                         << u"\uFFFD0;Titel\uFFFD.txt"_s << true;
        QTest::newRow("line feed in folder") << QByteArray("x\ny/a.txt") << u"x\uFFFDy/a.txt"_s << true;
        // libzip reads a name with ESC as CP 437, where 0x1B is an arrow: nothing to replace.
        QTest::newRow("escape") << QByteArray("e\x1b[31m.txt") << u"e\u2190[31m.txt"_s << false;
    }
    void gezeigteNamen()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, gezeigt);
        QFETCH(bool, abgelehnt);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"g.zip"_s);
        QVERIFY(baueArchiv(zip, {{name, "daten", 0}, {"b.txt", "b"}})); // name unchecked: ESC passes
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        // Both rows are listed, with the raw name replaced by its shown form.
        QCOMPARE(m.namen(), (QStringList{gezeigt, u"b.txt"_s}));
        u.setTestOnly(true);
        // ExtractFile picks the entry by the shown name; refused names fail with the same reason
        // that gruende() expects.
        QCOMPARE(u.ExtractFile(gezeigt), !abgelehnt);
        QCOMPARE(m.letzter(), abgelehnt ? kasto::engine::texte::unsichererName(gezeigt, u"Steuerzeichen im Namen"_s)
                                        : u"OK: "_s + gezeigt);
        for (const QString &t : std::as_const(m.texte))
            QVERIFY2(steuerfrei(t), qPrintable(t));

        ZipComponent z;
        z.setZipFile(zip);
        // Deleting by the shown name must find the raw entry; the listing repeated afterwards
        // holds only b.txt.
        QVERIFY(z.DeleteFiles(gezeigt, kasto::engine::Angabe::Name));
        m.zeilen.clear();
        QVERIFY(u.ListArchive());
        QCOMPARE(m.namen(), QStringList{u"b.txt"_s});
    }

    // kasto-cli prints what the engine shows: no control character of a name reaches the
    // terminal; the reasons of refused names and links are on stderr.
    void cli_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("teil"); // of stdout for list, else of stderr
        // The expected list row starts with the shown name and the size 5, which is the length of
        // "zeile".
        QTest::newRow("list") << u"list"_s << 0 << u"a\uFFFDb.txt\t5\t"_s;
        QTest::newRow("test")
            << u"test"_s << 1
            << u"Abgelehnt: unsicherer Name a\uFFFDb.txt (Steuerzeichen im Namen) – nicht entpackt."_s;
        QTest::newRow("extract") << u"extract"_s << 1
                                 << u"Abgelehnt: symbolischer Link raus → ../draussen (zeigt aus dem Zielordner "
                                    u"hinaus) – nicht entpackt."_s;
    }
    void cli()
    {
        QFETCH(QString, befehl);
        QFETCH(int, code);
        QFETCH(QString, teil);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"c.zip"_s);
        // One name with a line feed, one link leading out, one good file; test and extract
        // therefore exit with 1, while list only shows the rows and exits with 0.
        QVERIFY(baueArchiv(zip, {{"a\nb.txt", "zeile"}, verweis("raus", "../draussen"), {"gut.txt", "gut"}}));
        QStringList args{befehl, zip};
        if (befehl == u"extract"_s)
            args << tmp.filePath(u"ziel"_s);
        const testutil::ProcessResult r = testutil::run(QStringLiteral(KASTO_CLI), args);
        const QString out = QString::fromUtf8(r.out);
        const QString err = QString::fromUtf8(r.err);
        QCOMPARE(r.exitCode, code);
        const QString &text = befehl == u"list"_s ? out : err;
        QVERIFY2(text.contains(teil), qPrintable(text));
        // Standard output may hold tabs and line ends, since rows are tab-separated lines;
        // standard error may hold line ends only.
        QVERIFY2(steuerfrei(out, u"\t\n"_s), qPrintable(out));
        QVERIFY2(steuerfrei(err, u"\n"_s), qPrintable(err));
        // Four tabs per row means five fields in each listed line.
        if (befehl == u"list"_s)
            for (const QString &zeile : out.split(u'\n', Qt::SkipEmptyParts))
                QCOMPARE(zeile.count(u'\t'), 4);
        else if (befehl == u"extract"_s)
            QCOMPARE(stand(tmp.filePath(u"ziel"_s)), (Stand{{u"gut.txt"_s, "gut"}}));
    }

    // A folder marked only by its attribute (no trailing "/") is listed, tested and extracted as
    // a folder, and the files in it come out.
    void ordnerAttribut_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<quint32>("attribut");
        QTest::newRow("MS-DOS") << int(ZIP_OPSYS_DOS) << quint32(0x10);
        QTest::newRow("NTFS, read-only folder") << int(ZIP_OPSYS_WINDOWS_NTFS) << quint32(0x11);
        QTest::newRow("VFAT") << int(ZIP_OPSYS_VFAT) << quint32(0x30);
        QTest::newRow("Unix mode") << int(ZIP_OPSYS_UNIX) << quint32(040755u << 16);
    }
    void ordnerAttribut()
    {
        QFETCH(int, system);
        QFETCH(quint32, attribut);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"o.zip"_s);
        // "ordner" and "leer" have no trailing slash and carry only the folder attribute of their
        // system. The file carries 0x20, the DOS archive bit without the folder bit, so it stays a
        // file.
        QVERIFY(baueArchiv(zip, {{.name = "ordner", .opsys = system, .attribute = attribut},
                                 {.name = "ordner/datei.txt", .daten = "inhalt", .opsys = system, .attribute = 0x20},
                                 {.name = "leer", .opsys = system, .attribute = attribut}}));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        // Folder entries are listed with a slash added, and "leer" stays an empty folder.
        QCOMPARE(m.namen(), (QStringList{u"ordner/"_s, u"ordner/datei.txt"_s, u"leer/"_s}));
        u.setTestOnly(true);
        QVERIFY2(u.ExtractAll(), qPrintable(m.letzter()));
        u.setTestOnly(false);
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY2(u.ExtractAll(), qPrintable(m.texte.join(u'\n')));
        QCOMPARE(stand(ziel), (Stand{{u"ordner/"_s, {}}, {u"ordner/datei.txt"_s, "inhalt"}, {u"leer/"_s, {}}}));
        // The window extracts a ticked row by what it shows.
        const QString einzeln = tmp.filePath(u"einzeln"_s);
        u.setTargetFolder(einzeln);
        // The shown name with its slash selects the entry, and it comes out as a folder.
        QVERIFY(u.ExtractFile(u"leer/"_s));
        QVERIFY(QFileInfo(einzeln + u"/leer"_s).isDir());
    }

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
        // The DOS time differs from both field times, so a match proves that an extra field was
        // used.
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
        // The listing gives a two-digit year: 99 becomes 1999 and 1 becomes 2001.
        const int jahr = z.year >= 80 ? 1900 + z.year : 2000 + z.year;
        QCOMPARE(QDateTime(QDate(jahr, z.month, z.day), QTime(z.hour, z.minute)),
                 erwartet.addSecs(-erwartet.time().second()));
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY(u.ExtractAll());
        // DOS times hold only even seconds, so the odd 07 or 59 can only come from an extra field.
        QCOMPARE(QFileInfo(ziel + u"/a.txt"_s).lastModified(), erwartet); // to the odd second
    }

    // Two entries for one file of the target: the second never replaces the first silently,
    // not even after "Ja, alle". Names that differ in case only collide where the folder ignores
    // case (forced here through the seam; Linux folders usually tell case apart).
    void gleicheNamen_data()
    {
        QTest::addColumn<QByteArray>("zweiter");
        QTest::addColumn<int>("ohneGrossKlein"); // 1 / 0: the seam says so; -1: the probe decides
        QTest::addColumn<bool>("einzeln");       // ExtractFile per entry in one action, as the window does
        QTest::addColumn<QString>("grund");      // "" = both are written
        // The reason expected when the second name collides with A.txt by case alone.
        const QString gk = u"gleicher Name wie A.txt (der Zielordner unterscheidet Groß- und Kleinschreibung nicht)"_s;
        QTest::newRow("case, folder ignores case") << QByteArray("a.txt") << 1 << false << gk;
        QTest::newRow("case, ticked rows") << QByteArray("a.txt") << 1 << true << gk;
        QTest::newRow("case, folder tells case apart") << QByteArray("a.txt") << 0 << false << QString();
#ifdef Q_OS_WIN
        QTest::newRow("case, probed here") << QByteArray("a.txt") << -1 << false << gk;
#else
        QTest::newRow("case, probed here") << QByteArray("a.txt") << -1 << false << QString();
#endif
        // An exact duplicate is refused for its own reason, whatever the seam says.
        QTest::newRow("same name twice") << QByteArray("A.txt") << 0 << false << u"Name kommt im Archiv mehrfach vor"_s;
    }
    void gleicheNamen()
    {
        QFETCH(QByteArray, zweiter);
        QFETCH(int, ohneGrossKlein);
        QFETCH(bool, einzeln);
        QFETCH(QString, grund);
#ifdef Q_OS_WIN
        if (ohneGrossKlein == 0)
            QSKIP("a Windows folder ignores case, whatever the seam says");
#endif
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"g.zip"_s);
        // libzip refuses a name twice: the second is renamed in the bytes.
        QVERIFY(baueArchiv(zip, {{"A.txt", "eins"}, {"Q.txt", "zwei"}, {"c.txt", "drei"}}));
        QByteArray bytes = testutil::readFile(zip);
        // The replacement has the same length, 5 bytes, so offsets stay valid. It changes every
        // occurrence, in the local header and in the central directory alike.
        bytes.replace("Q.txt", zweiter);
        QVERIFY(testutil::writeFile(zip, bytes));

        UnzipComponent u;
        Mitschnitt m(u);
        QList<Grund> gruende;
        connect(&u, &UnzipComponent::EintragProblem, this, [&](const EintragErgebnis &p) { gruende << p.grund; });
        QStringList gefragt;
        // Records each question and answers "yes to all", so a silent replacement cannot hide
        // behind a refused question.
        u.ueberschreibenFrage = [&](const QString &p) {
            gefragt << p;
            return Ueberschreiben::JaAlle;
        };
        QStringList geprobt;
        // With -1 no seam is installed and the component's own probe decides.
        if (ohneGrossKlein >= 0)
            u.ohneGrossKlein = [&](const QString &ordner) {
                geprobt << ordner;
                return ohneGrossKlein == 1;
            };
        u.setZipFile(zip);
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        bool ok = true;
        if (einzeln) {
            u.beginneAktion();
            for (const QString &n : {u"A.txt"_s, QString::fromUtf8(zweiter), u"c.txt"_s})
                ok = u.ExtractFile(n) && ok;
            u.beendeAktion();
        } else {
            ok = u.ExtractAll();
        }
        QCOMPARE(ok, grund.isEmpty());
        QVERIFY(gefragt.isEmpty()); // the target was empty: nothing was there before
        Stand erwartet{{u"A.txt"_s, "eins"}, {u"c.txt"_s, "drei"}};
        if (grund.isEmpty()) {
            erwartet.insert(QString::fromUtf8(zweiter), "zwei");
        } else {
            const QString text = u"Fehler bei %1: %2 – nicht entpackt."_s.arg(QString::fromUtf8(zweiter), grund);
            QVERIFY2(m.texte.contains(text), qPrintable(m.texte.join(u'\n')));
            QCOMPARE(gruende, QList<Grund>{Grund::Namensgleich});
        }
        QCOMPARE(stand(ziel), erwartet); // the probe file is gone again
        // The probe is expected to be asked once, for the target folder, when the names differ in
        // case.
        if (ohneGrossKlein >= 0 && zweiter != "A.txt")
            QCOMPARE(geprobt, QStringList{ziel});

        // A later action may replace them: then they were there before, and the question decides.
        gefragt.clear();
        // c.txt now exists from the earlier action, so exactly one question is asked.
        QVERIFY(u.ExtractFile(u"c.txt"_s));
        QCOMPARE(gefragt.size(), 1);
    }

    // Symbolic links are made only where the link and where it leads stay inside the target, as
    // the system resolves it (through links made before, ".." in the text); nothing is ever
    // written through one. Testing reads them like any entry.
    void links_data()
    {
        QTest::addColumn<QList<Eintrag>>("eintraege");
        QTest::addColumn<QStringList>("vorher"); // in the target before: "name>text" a link, "name=bytes" a file
        QTest::addColumn<Stand>("danach");
        QTest::addColumn<QStringList>("abgelehnt"); // "entry: reason"
        using M = Stand;
        // "../sub/./x.txt" seen from sub/zurueck resolves to sub/x.txt, which is inside.
        QTest::newRow("inside") << QList<Eintrag>{{"sub/x.txt", "x"},
                                                  verweis("l", "sub/x.txt"),
                                                  verweis("sub/zurueck", "../sub/./x.txt")}
                                << QStringList{}
                                << M{{u"sub/"_s, {}},
                                     {u"sub/x.txt"_s, "x"},
                                     {u"l"_s, "-> sub/x.txt"},
                                     {u"sub/zurueck"_s, "-> ../sub/./x.txt"}}
                                << QStringList{};
        QTest::newRow("dangling inside") << QList<Eintrag>{verweis("l", "gibt/es/noch/nicht")} << QStringList{}
                                         << M{{u"l"_s, "-> gibt/es/noch/nicht"}} << QStringList{};
        QTest::newRow("parent") << QList<Eintrag>{verweis("l", "../draussen/datei.txt")} << QStringList{} << M{}
                                << QStringList{u"l: zeigt aus dem Zielordner hinaus"_s};
        QTest::newRow("deep parent") << QList<Eintrag>{verweis("a/b/l", "../../../draussen")} << QStringList{}
                                     << M{{u"a/"_s, {}}, {u"a/b/"_s, {}}}
                                     << QStringList{u"a/b/l: zeigt aus dem Zielordner hinaus"_s};
        QTest::newRow("absolute") << QList<Eintrag>{verweis("l", "/etc/passwd")} << QStringList{} << M{}
                                  << QStringList{u"l: absolutes Linkziel"_s};
        // Read as text, "hier/../draussen" would be draussen inside the target. The system instead
        // resolves hier to the target itself, and ".." then leads to the temporary folder, which
        // is outside.
        QTest::newRow("through a link made before")
            << QList<Eintrag>{verweis("hier", "."), verweis("l", "hier/../draussen")} << QStringList{}
            << M{{u"hier"_s, "-> ."}} << QStringList{u"l: zeigt aus dem Zielordner hinaus"_s};
        QTest::newRow("chain") << QList<Eintrag>{{"sub/", {}}, verweis("s", "sub"), verweis("l", "s/../../draussen")}
                               << QStringList{} << M{{u"sub/"_s, {}}, {u"s"_s, "-> sub"}}
                               << QStringList{u"l: zeigt aus dem Zielordner hinaus"_s};
        // When l is handled, spaeter does not exist yet, so the ".." behind it cannot be resolved
        // and l is refused; spaeter is made afterwards.
        QTest::newRow("parent behind a missing folder")
            << QList<Eintrag>{verweis("l", "spaeter/../x"), verweis("spaeter", ".")} << QStringList{}
            << M{{u"spaeter"_s, "-> ."}} << QStringList{u"l: \"..\" hinter einem Ordner, den es noch nicht gibt"_s};
        // The link itself stays inside and is made, yet a file written through it is refused.
        QTest::newRow("link, then a file through it")
            << QList<Eintrag>{{"sub/", {}}, verweis("l", "sub"), {"l/x.txt", "X"}} << QStringList{}
            << M{{u"sub/"_s, {}}, {u"l"_s, "-> sub"}}
            << QStringList{u"l/x.txt: Ziel liegt hinter einem symbolischen Link"_s};
        // The outward link is refused, so l/datei.txt creates a real folder l and the file in it.
        QTest::newRow("outward link, then a file through it")
            << QList<Eintrag>{verweis("l", "../draussen"), {"l/datei.txt", "X"}} << QStringList{}
            << M{{u"l/"_s, {}}, {u"l/datei.txt"_s, "X"}} << QStringList{u"l: zeigt aus dem Zielordner hinaus"_s};
        QTest::newRow("link below a link")
            << QList<Eintrag>{verweis("l", "."), verweis("l/m", "..")} << QStringList{} << M{{u"l"_s, "-> ."}}
            << QStringList{u"l/m: Ziel liegt hinter einem symbolischen Link"_s};
        // "@" becomes the temporary folder's path, so raus is an absolute link; resolving l
        // through raus meets an absolute target.
        QTest::newRow("through an outward link already there")
            << QList<Eintrag>{verweis("l", "raus/datei.txt")} << QStringList{u"raus>@/draussen"_s}
            << M{{u"raus"_s, "-> @/draussen"}} << QStringList{u"l: absolutes Linkziel"_s};
        // a and b point at each other, so resolving a/x never ends.
        QTest::newRow("loop already there")
            << QList<Eintrag>{verweis("l", "a/x")} << QStringList{u"a>b"_s, u"b>a"_s}
            << M{{u"a"_s, "-> b"}, {u"b"_s, "-> a"}} << QStringList{u"l: zu viele Links hintereinander"_s};
        // An identical link already there is accepted without a problem; a file there is replaced;
        // a different link is refused.
        QTest::newRow("same link again") << QList<Eintrag>{verweis("l", "x")} << QStringList{u"l>x"_s}
                                         << M{{u"l"_s, "-> x"}} << QStringList{};
        QTest::newRow("in place of a file")
            << QList<Eintrag>{verweis("l", "x")} << QStringList{u"l=alt"_s} << M{{u"l"_s, "-> x"}} << QStringList{};
        QTest::newRow("another link there")
            << QList<Eintrag>{verweis("l", "y")} << QStringList{u"l>x"_s} << M{{u"l"_s, "-> x"}}
            << QStringList{u"l: an seiner Stelle steht schon ein anderer Link"_s};
        QTest::newRow("control character") << QList<Eintrag>{verweis("l", "a\x1b]0;x")} << QStringList{} << M{}
                                           << QStringList{u"l: leeres, zu langes oder ungültiges Linkziel"_s};
        QTest::newRow("empty") << QList<Eintrag>{verweis("l", "")} << QStringList{} << M{}
                               << QStringList{u"l: leeres, zu langes oder ungültiges Linkziel"_s};
        // 5000 bytes is a target too long to be made.
        QTest::newRow("too long") << QList<Eintrag>{verweis("l", QByteArray(5000, 'a'))} << QStringList{} << M{}
                                  << QStringList{u"l: leeres, zu langes oder ungültiges Linkziel"_s};
    }
    void links()
    {
        QFETCH(QList<Eintrag>, eintraege);
        QFETCH(QStringList, vorher);
        QFETCH(Stand, danach);
        QFETCH(QStringList, abgelehnt);
#ifdef Q_OS_WIN
        // A link entry becomes a file there: what a link made or found would change is not checked.
        const bool mitLink = std::any_of(danach.cbegin(), danach.cend(),
                                         [](const QByteArray &v) { return v.startsWith("-> "); });
        const auto links = std::count_if(eintraege.cbegin(), eintraege.cend(),
                                         [](const Eintrag &e) { return e.attribute == linkModus; });
        // A single link entry with no link expected afterwards still runs, because no link has to
        // exist on disk.
        if (!vorher.isEmpty() || mitLink || links > 1)
            QSKIP("Kasto makes no symbolic links on Windows (a link entry becomes a file holding its text)");
#endif
        QTemporaryDir tmp;
        const QString draussen = tmp.filePath(u"draussen"_s);
        QVERIFY(testutil::writeFile(draussen + u"/datei.txt"_s, "bleibt"));
        const QString ziel = tmp.filePath(u"ziel"_s);
        QVERIFY(QDir().mkpath(ziel));
        // "name=bytes" writes a file and "name>text" makes a link with that text; "@" is replaced
        // by the temporary folder first.
        for (QString v : vorher) {
            v.replace(u'@', tmp.path());
            if (v.contains(u'='))
                QVERIFY(testutil::writeFile(ziel + u'/' + v.section(u'=', 0, 0), v.section(u'=', 1).toUtf8()));
            else
                QVERIFY(QFile::link(v.section(u'>', 1), ziel + u'/' + v.section(u'>', 0, 0)));
        }
        const QString zip = tmp.filePath(u"l.zip"_s);
        // A good entry at the end shows that extraction continues past every refusal.
        eintraege.append(Eintrag{"ende.txt", "ende"});
        QVERIFY(baueArchiv(zip, eintraege));

        UnzipComponent u;
        Mitschnitt m(u);
        QList<EintragErgebnis> probleme;
        connect(&u, &UnzipComponent::EintragProblem, this, [&](const EintragErgebnis &p) { probleme << p; });
        u.setZipFile(zip);
        u.setTestOnly(true);
        // Testing accepts every entry, including links that extraction refuses, and signals no
        // problem.
        QVERIFY2(u.ExtractAll(), qPrintable(m.texte.join(u'\n')));
        QVERIFY(probleme.isEmpty());

        u.setTestOnly(false);
        u.setTargetFolder(ziel);
        u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::JaAlle; };
        QCOMPARE(u.ExtractAll(), abgelehnt.isEmpty());
        QStringList gemeldet;
        for (const EintragErgebnis &p : std::as_const(probleme)) {
            // Builds "entry: reason" strings for comparison with the abgelehnt column.
            gemeldet << p.name + u": "_s + grundAus(p.text);
            QVERIFY(steuerfrei(p.text));
        }
        QCOMPARE(gemeldet, abgelehnt);
        // Expected link texts with "@" get the real temporary path, as the links were made in
        // vorher.
        for (QByteArray &v : danach)
            v.replace("@", QFile::encodeName(tmp.path()));
        danach.insert(u"ende.txt"_s, "ende");
        QCOMPARE(stand(ziel), danach);
        // Nothing outside the target changed or appeared.
        QCOMPARE(stand(draussen), (Stand{{u"datei.txt"_s, "bleibt"}}));
        // Only the three entries made by the test may exist at the top of the temporary folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{u"draussen"_s, u"l.zip"_s, u"ziel"_s}));
    }

    // Links as Info-ZIP's zip stores them (-y): the one inside is made, the one leading out is
    // refused, and so is the file an archive put behind it.
    void linksVonZip()
    {
        ENGINE_BRAUCHT(u"zip"_s);
        QTemporaryDir tmp;
        const QString q = tmp.filePath(u"q"_s);
        QVERIFY(testutil::writeFile(q + u"/daten/a.txt"_s, "a"));
        QVERIFY(QFile::link(u"daten/a.txt"_s, q + u"/drin"_s));
        QVERIFY(QFile::link(u"../../etc"_s, q + u"/raus"_s));
        // -q keeps zip quiet, -r adds folders with their contents, and -y stores links as links
        // instead of following them.
        QCOMPARE(peer(u"zip"_s, {u"-qry"_s, u"../z.zip"_s, u"daten"_s, u"drin"_s, u"raus"_s}, q).exitCode, 0);
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(tmp.filePath(u"z.zip"_s));
        u.setTestOnly(true);
        QVERIFY2(u.ExtractAll(), qPrintable(m.texte.join(u'\n')));
        // The testing pass accepts the outward link raus.
        QVERIFY(m.texte.contains(u"OK: raus"_s));
        u.setTestOnly(false);
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY(!u.ExtractAll());
        QVERIFY(m.texte.contains(
            u"Abgelehnt: symbolischer Link raus → ../../etc (zeigt aus dem Zielordner hinaus) – nicht entpackt."_s));
        QCOMPARE(stand(ziel), (Stand{{u"daten/"_s, {}}, {u"daten/a.txt"_s, "a"}, {u"drin"_s, "-> daten/a.txt"}}));
        // Reading through the link drin reaches the content of daten/a.txt.
        QCOMPARE(testutil::readFile(ziel + u"/drin"_s), QByteArray("a"));
    }
};

QTEST_GUILESS_MAIN(tst_EngineNamen)
#include "tst_engine_namen.moc"
