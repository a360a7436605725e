/*
 * Exercises the splitter library through Qt Test: the number formatting and parsing helpers, the
 * rules for which file names count as fragments of a source, the split itself with its fragment
 * sizes, fragment limit, refusals and cancellation, and the batch file, shell script and checksum
 * file a split leaves behind. Each test writes its input into a fresh QTemporaryDir, hands a
 * SplitAuftrag or BatchDaten to the library, and checks the returned SplitErgebnis or text against
 * the folder's contents, read back through the testutil helpers. Data-driven slots pair a _data
 * function that adds columns and rows with a slot that fetches them by the same names, so column
 * names and types in each pair must match. The helpers in the anonymous namespace reach fragments
 * only by number through fragmentPfad, so they assume a series numbered from 1 without a hole.
 */
#include "core/splitter/clscrc32.h"
#include "core/splitter/splitter.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace kasto::splitter;

namespace {

// Sizes of fragments 1 to anzahl, in order, for comparison with an expected list; QFileInfo gives
// 0 for a fragment that does not exist, so a missing one shows up as a wrong size, not an error
// here.
QList<qint64> groessen(const QString &quelle, int anzahl)
{
    QList<qint64> r;
    for (int k = 1; k <= anzahl; ++k)
        r << QFileInfo(fragmentPfad(quelle, k)).size();
    return r;
}

// Concatenates fragments 1 to anzahl in number order; comparing the result with the source bytes
// proves that the split neither lost nor reordered any data.
QByteArray zusammen(const QString &quelle, int anzahl)
{
    QByteArray r;
    for (int k = 1; k <= anzahl; ++k)
        r += testutil::readFile(fragmentPfad(quelle, k));
    return r;
}

// Every file in `dir`, so that no stray temporary file goes unnoticed.
QStringList dateien(const QString &dir)
{
    // Hidden files are included and the list is sorted by name, so expected lists compared with it
    // must be in the same name order.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A folder after an earlier split of film.avi into four fragments with a batch file, beside a
// fragment of another film and the source, which is now two 9-MiB fragments and a bit long
// (fragments larger than the copy buffer take two blocks each).
struct AbbruchOrdner {
    // Members are initialised in declaration order, so dir must stay above quelle, whose
    // initialiser takes its path from dir.
    QTemporaryDir dir;
    QString quelle = dir.filePath(u"film.avi"_s);
    // Seed 9 makes the bytes repeatable; with 9<<10 KB fragments (9 MiB) this length gives two
    // full fragments and one of 100 bytes, three in all, while the earlier split left four, so
    // ._004 is a stale one.
    QByteArray daten = testutil::randomBytes(2 * (9 << 20) + 100, 9);

    bool anlegen() const
    {
        // && stops at the first failed write, so anlegen reports false as soon as any file of the
        // scene could not be laid down.
        bool ok = testutil::writeFile(quelle, daten) && testutil::writeFile(dir.filePath(u"film.bat"_s), "meins")
                  && testutil::writeFile(dir.filePath(u"film.mpg._001"_s), "anderer Film");
        for (int k = 1; k <= 4; ++k)
            ok = ok && testutil::writeFile(fragmentPfad(quelle, k), "alt");
        return ok;
    }
    // Splits with the batch option and hands over abbruch, the question the splitter asks while it
    // runs; no time is set here, unlike in split below.
    SplitErgebnis splitten(const std::function<bool()> &abbruch) const
    {
        SplitAuftrag a;
        a.quelle = quelle;
        a.fragmentKB = 9 << 10;
        a.batch = true;
        a.abbruch = abbruch;
        return kasto::splitter::splitten(a);
    }
};

// The fixed time makes the batch file's date line repeatable, so batchKlein can compare the whole
// file byte for byte; batch is off unless asked for.
SplitErgebnis split(const QString &quelle, qint64 kb, bool batch = false)
{
    SplitAuftrag a;
    a.quelle = quelle;
    a.fragmentKB = kb;
    a.batch = batch;
    a.zeit = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7));
    return splitten(a);
}

} // namespace

// Each private slot is one test; a slot named X_data feeds the slot X row by row.
class tst_SplitterSplit : public QObject
{
    Q_OBJECT

private slots:
    void zahlen_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kb");
        // Expected texts are built from the display locale's group separator, so the rows hold in
        // any locale.
        const QString t = anzeigeLocale().groupSeparator();
        // Zero yields an empty number text but still a size text of 0 KB.
        QTest::newRow("zero shows nothing") << qint64(0) << QString() << u" = 0 KB"_s;
        QTest::newRow("one byte") << qint64(1) << u"1"_s << u"1 = 1 KB"_s;
        // 999 bytes show as 1 KB: any partial kilobyte rounds up.
        QTest::newRow("below a thousand") << qint64(999) << u"999"_s << u"999 = 1 KB"_s;
        QTest::newRow("exact kB") << qint64(1024) << (u"1"_s + t + u"024"_s) << (u"1"_s + t + u"024 = 1 KB"_s);
        // 1025 / 1024 is just over 1, so the size rounds up to 2 KB, while 1024 stays at exactly 1
        // KB.
        QTest::newRow("kB plus one") << qint64(1025) << (u"1"_s + t + u"025"_s) << (u"1"_s + t + u"025 = 2 KB"_s);
        // 3 000 000 / 1024 = 2929.69, shown as 2930 KB.
        QTest::newRow("three million") << qint64(3000000) << (u"3"_s + t + u"000"_s + t + u"000"_s)
                                       << (u"3"_s + t + u"000"_s + t + u"000 = 2930 KB"_s);
        // Past 4 GiB: 5 000 000 000 / 1024 = 4 882 812.5, shown as 4 882 813 KB, so 64-bit sizes
        // are not cut to 32 bits.
        QTest::newRow("past 4 GiB") << qint64(5000000000) << (u"5"_s + t + u"000"_s + t + u"000"_s + t + u"000"_s)
                                    << (u"5"_s + t + u"000"_s + t + u"000"_s + t + u"000 = 4882813 KB"_s);
        // The largest qint64 divided by 1024 is just under 9 007 199 254 740 992, so the ceiling
        // must come out without overflow, which adding 1023 first would cause.
        const QString groesste = QStringList{u"9"_s, u"223"_s, u"372"_s, u"036"_s, u"854"_s, u"775"_s, u"807"_s}.join(
            t);
        const QString kleinste = QStringList{u"-9"_s, u"223"_s, u"372"_s, u"036"_s, u"854"_s, u"775"_s, u"808"_s}.join(
            t);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << groesste
                                 << groesste + u" = 9007199254740992 KB"_s;
        // A negative size is shown in full as a number but as 0 KB.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << kleinste << kleinste + u" = 0 KB"_s;
    }

    void zahlen()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QFETCH(QString, kb);
        QCOMPARE(zahl(n), text);
        QCOMPARE(groesse(n), kb);
    }

    void namen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<bool>("gehoert");
        QTest::addColumn<bool>("eigenes");
        // gehoertZu compares only the part before the first dot and needs a dot-underscore suffix
        // of three characters; istEigenesFragment also needs the full source name and digits, as
        // the rows show.
        QTest::newRow("own fragment") << u"film.avi._001"_s << u"/d/film.avi"_s << true << true;
        QTest::newRow("same stem, other file") << u"film.mpg._001"_s << u"/d/film.avi"_s << true << false;
        // Case is significant: Film and film are different stems.
        QTest::newRow("case counts") << u"Film.avi._001"_s << u"/d/film.avi"_s << false << false;
        QTest::newRow("two digits") << u"film.avi._01"_s << u"/d/film.avi"_s << false << false;
        QTest::newRow("four digits") << u"film.avi._0012"_s << u"/d/film.avi"_s << false << false;
        QTest::newRow("no dot underscore") << u"film.avi_001"_s << u"/d/film.avi"_s << false << false;
        QTest::newRow("letters") << u"film.avi._abc"_s << u"/d/film.avi"_s << true << false;
        // The path here is itself a fragment path with a backslash folder; the stem before the
        // first dot is still film.
        QTest::newRow("several dots") << u"film.tar.gz._002"_s << u"C:\\d\\film.tar.gz._001"_s << true << false;
        QTest::newRow("no dot in source") << u"film._003"_s << u"/d/film"_s << true << true;
        QTest::newRow("other stem") << u"filme.avi._001"_s << u"/d/film.avi"_s << false << false;
    }

    void namen()
    {
        QFETCH(QString, name);
        QFETCH(QString, pfad);
        QFETCH(bool, gehoert);
        QFETCH(bool, eigenes);
        QCOMPARE(gehoertZu(name, pfad), gehoert);
        QCOMPARE(istEigenesFragment(name, pfad), eigenes);
    }

    // Numbers as the size lines write them: group separators anywhere between digits, the
    // decimal mark, a separator or mark at the end as typed so far.
    void zahlLesen_data()
    {
        QTest::addColumn<QString>("text"); // German notation; mapped to the locale's marks
        QTest::addColumn<bool>("zahl");
        QTest::addColumn<double>("wert");
        // Rows are written in German notation, "." for the group separator and "," for the decimal
        // mark; zahlLesen maps them to the locale's marks before parsing.
        QTest::newRow("plain") << u"1420"_s << true << 1420.0;
        QTest::newRow("grouped") << u"1.420"_s << true << 1420.0;
        QTest::newRow("grouped twice") << u"3.221.225.472"_s << true << 3221225472.0;
        QTest::newRow("grouped with a blank") << u"1 420"_s << true << 1420.0;
        // Group separators are not checked for three-digit groups: 14.20 reads as 1420.
        QTest::newRow("separator anywhere") << u"14.20"_s << true << 1420.0;
        QTest::newRow("decimal mark") << u"2,5"_s << true << 2.5;
        QTest::newRow("blanks around, sign") << u" -36 "_s << true << -36.0;
        // A trailing separator or mark is accepted, because the field may hold a number that is
        // still being typed.
        QTest::newRow("separator at the end") << u"1."_s << true << 1.0;
        QTest::newRow("mark at the end") << u"2,"_s << true << 2.0;
        QTest::newRow("letters") << u"12a"_s << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("only a sign") << u"-"_s << false << 0.0;
        QTest::newRow("two separators") << u"1..420"_s << false << 0.0;
        // A separator or mark may not come first, even before digits.
        QTest::newRow("separator first") << u".5"_s << false << 0.0;
        QTest::newRow("mark first") << u",5"_s << false << 0.0;
        QTest::newRow("two marks") << u"1,2,3"_s << false << 0.0;
        QTest::newRow("separator after the mark") << u"1,2.3"_s << false << 0.0;
        QTest::newRow("exponent") << u"1e5"_s << false << 0.0;
    }

    void zahlLesen()
    {
        QFETCH(QString, text);
        QFETCH(bool, zahl);
        QFETCH(double, wert);
        const QLocale loc = anzeigeLocale();
        // Each character is mapped at most once thanks to the else-if, so locales where the two
        // marks are swapped against German map correctly.
        for (QChar &c : text) {
            if (c == u'.')
                c = loc.groupSeparator().at(0);
            else if (c == u',')
                c = loc.decimalPoint().at(0);
        }
        // Starts at -1 so that a parse that reports success without writing the value is caught;
        // the value is compared only for rows where parsing must succeed.
        double gelesen = -1;
        QCOMPARE(kasto::splitter::zahlLesen(text, &gelesen), zahl);
        if (zahl)
            QCOMPARE(gelesen, wert);
    }

    // The fragments of one file, from ._001 on without a hole; other files' fragments left out.
    void fragmentReihe_data()
    {
        QTest::addColumn<QStringList>("ordner");
        QTest::addColumn<QString>("erstes");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QString>("fehlt");
        // Names that must never join film.avi's series: another extension, letters, another case,
        // four digits, number 000, the source itself and a longer stem.
        const QStringList fremde{u"film.mpg._001"_s, u"film.avi._abc"_s, u"Film.avi._003"_s, u"film.avi._0003"_s,
                                 u"film.avi._000"_s, u"film.avi"_s,      u"xfilm.avi._003"_s};
        // The folder list is unsorted; the result must still come back in ascending number order.
        QTest::newRow("others left out") << (fremde + QStringList{u"film.avi._002"_s, u"film.avi._001"_s})
                                         << u"/d/film.avi._001"_s << QStringList{u"film.avi._001"_s, u"film.avi._002"_s}
                                         << QString();
        // Starting from a later fragment still yields the whole series from ._001.
        QTest::newRow("a later one names the same file")
            << QStringList{u"film.avi._001"_s, u"film.avi._002"_s} << u"film.avi._002"_s
            << QStringList{u"film.avi._001"_s, u"film.avi._002"_s} << QString();
        // On a hole the list is empty and fehlt names the first missing fragment, here ._002.
        QTest::newRow("hole") << QStringList{u"film.avi._001"_s, u"film.avi._003"_s, u"film.avi._004"_s}
                              << u"film.avi._001"_s << QStringList() << u"film.avi._002"_s;
        // Without ._001 the series cannot start, so ._001 is reported missing even though ._002 is
        // present.
        QTest::newRow("first missing") << QStringList{u"film.avi._002"_s} << u"film.avi._002"_s << QStringList()
                                       << u"film.avi._001"_s;
        // a.tar._002 has the same stem but belongs to a.tar, so it is left out.
        QTest::newRow("several dots") << QStringList{u"a.tar.gz._001"_s, u"a.tar._002"_s, u"a.tar.gz._002"_s}
                                      << u"a.tar.gz._001"_s << QStringList{u"a.tar.gz._001"_s, u"a.tar.gz._002"_s}
                                      << QString();
    }

    void fragmentReihe()
    {
        QFETCH(QStringList, ordner);
        QFETCH(QString, erstes);
        QFETCH(QStringList, namen);
        QFETCH(QString, fehlt);
        const FragmentReihe r = kasto::splitter::fragmentReihe(ordner, erstes);
        QVERIFY(r.istFragment);
        QCOMPARE(r.namen, namen);
        QCOMPARE(r.fehlt, fehlt);
        // Each of these names is no fragment at all, whatever the folder holds, so istFragment
        // must be false.
        for (const QString &kein : {u"film.avi"_s, u"film.avi._ab1"_s, u"film.avi_001"_s, u"._001"_s})
            QVERIFY2(!kasto::splitter::fragmentReihe(ordner, kein).istFragment, qPrintable(kein));
    }

    void helfer()
    {
        // NurName drops the folder, with either separator, and everything from the first dot on.
        QCOMPARE(NurName(u"D:\\Daten\\film.avi._001"_s), u"film"_s);
        QCOMPARE(NurName(u"/daten/film.tar.gz._001"_s), u"film"_s);
        QCOMPARE(NurName(u"/daten/film"_s), u"film"_s);
        QCOMPARE(Nurdatei(u"D:\\Daten\\film.avi"_s), u"film.avi"_s);
        QCOMPARE(Nurdatei(u"film.avi"_s), u"film.avi"_s);
        QCOMPARE(Nurdatei(QString()), QString());
        // A %1 in the source name must pass through unchanged; the number is padded to three
        // digits.
        QCOMPARE(fragmentPfad(u"/d/a%1b.avi"_s, 7), u"/d/a%1b.avi._007"_s);
        QCOMPARE(fragmentPfad(u"/d/film.avi"_s, 999), u"/d/film.avi._999"_s);
        // The batch name is the stem up to the first dot; a name without a dot is kept whole.
        QCOMPARE(batchName(u"/d/film.tar.gz"_s), u"film.bat"_s);
        QCOMPARE(batchName(u"/d/README"_s), u"README.bat"_s);
        QCOMPARE(fragmentNummer(u"film.avi._007"_s), 7);
        // A suffix that is not a number gives 0, which no real fragment has.
        QCOMPARE(fragmentNummer(u"film.avi._abc"_s), 0);
    }

    void splitGroessen_data()
    {
        QTest::addColumn<qint64>("laenge");
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<QList<qint64>>("erwartet");
        QTest::addColumn<int>("volle");
        // S is one kilobyte in bytes, so a kb of 1 means fragments of S bytes.
        const qint64 S = 1024;
        // volle counts full fragments only: S-1 bytes give one partial fragment and no full one.
        QTest::newRow("S-1") << S - 1 << qint64(1) << QList<qint64>{S - 1} << 0;
        QTest::newRow("exactly S") << S << qint64(1) << QList<qint64>{S} << 1;
        QTest::newRow("3S") << 3 * S << qint64(1) << QList<qint64>{S, S, S} << 3;
        QTest::newRow("3S+1") << 3 * S + 1 << qint64(1) << QList<qint64>{S, S, S, 1} << 3;
        // 1420 KB is 1 454 080 bytes; two of them take 2 908 160 bytes of 3 000 000, leaving 91
        // 840 for the third.
        QTest::newRow("1420 kB of 3 000 000") << qint64(3000000) << qint64(1420)
                                              << QList<qint64>{1454080, 1454080, 91840} << 2;
        // Fragments larger than the copy buffer stream through it.
        QTest::newRow("fragment over 8 MiB") << qint64(9 << 20) + 5 << qint64(9 << 10)
                                             << QList<qint64>{qint64(9 << 20), 5} << 1;
    }

    void splitGroessen()
    {
        QFETCH(qint64, laenge);
        QFETCH(qint64, kb);
        QFETCH(QList<qint64>, erwartet);
        QFETCH(int, volle);
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"film.avi"_s);
        // Random bytes with a fixed seed, so a fragment placed in the wrong order or cut short
        // changes the joined result.
        const QByteArray daten = testutil::randomBytes(laenge, 3);
        QVERIFY(testutil::writeFile(quelle, daten));

        // Collects the numbers passed to vorFragment, to check when progress is reported.
        QList<int> fortschritt;
        qint64 gemeldet = -1;
        SplitAuftrag a;
        a.quelle = quelle;
        a.fragmentKB = kb;
        // gestartet reports the source length once before writing; it is kept to be compared with
        // laenge.
        a.gestartet = [&](qint64 l, int) { gemeldet = l; };
        // gesamt must always be the final count of fragments, the partial one included, from the
        // very first call.
        a.vorFragment = [&](int k, int gesamt) {
            QCOMPARE(gesamt, erwartet.size());
            fortschritt << k;
        };
        const SplitErgebnis e = splitten(a);
        QCOMPARE(e.status, SplitStatus::Ok);
        QCOMPARE(gemeldet, laenge);
        QCOMPARE(e.laenge, laenge);
        QCOMPARE(e.volle, volle);
        QCOMPARE(e.gesamt, int(erwartet.size()));
        QCOMPARE(e.geschrieben, int(erwartet.size()));
        // geschriebenBytes equals the source length: all bytes went into fragments, none twice.
        QCOMPARE(e.geschriebenBytes, laenge);
        QCOMPARE(groessen(quelle, int(erwartet.size())), erwartet);
        // No fragment beyond the last expected one exists.
        QVERIFY(!QFileInfo::exists(fragmentPfad(quelle, int(erwartet.size()) + 1)));
        QVERIFY(zusammen(quelle, int(erwartet.size())) == daten);
        // Progress is reported before every full fragment only.
        QList<int> voll;
        for (int k = 1; k <= volle; ++k)
            voll << k;
        QCOMPARE(fortschritt, voll);
        // fragmente holds bare names without the folder.
        QCOMPARE(e.fragmente.constFirst(), u"film.avi._001"_s);
        // No batch file unless asked for.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"film.bat"_s)));
    }

    void fragmentGrenze_data()
    {
        QTest::addColumn<qint64>("laenge");
        QTest::addColumn<SplitStatus>("status");
        QTest::addColumn<int>("gesamt");
        // With 1 KB fragments, 999 × 1024 bytes fill exactly 999 fragments; one byte more needs a
        // 1000th, which the three-digit suffix cannot name.
        QTest::newRow("999 fragments") << qint64(999 * 1024) << SplitStatus::Ok << 999;
        QTest::newRow("1000 fragments") << qint64(999 * 1024 + 1) << SplitStatus::ZuVieleFragmente << 1000;
    }

    void fragmentGrenze()
    {
        QFETCH(qint64, laenge);
        QFETCH(SplitStatus, status);
        QFETCH(int, gesamt);
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"gross.dat"_s);
        QVERIFY(testutil::writeFile(quelle, QByteArray(laenge, 'x')));
        const SplitErgebnis e = split(quelle, 1);
        QCOMPARE(e.status, status);
        QCOMPARE(e.gesamt, gesamt);
        // On refusal neither the first nor the 999th fragment exists, so the limit is checked
        // before anything is written, and gesamt still reports the 1000 that were needed.
        QCOMPARE(QFileInfo::exists(fragmentPfad(quelle, 1)), status == SplitStatus::Ok);
        QCOMPARE(QFileInfo::exists(fragmentPfad(quelle, 999)), status == SplitStatus::Ok);
        if (status != SplitStatus::Ok)
            QVERIFY(meldung(e).contains(u"zu gross (1000)."_s));
    }

    // Refusals write nothing and delete nothing: old fragments and the old batch file stay.
    void verweigert_data()
    {
        QTest::addColumn<QString>("quellName");
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<SplitStatus>("status");
        QTest::addColumn<QString>("text");
        // A size of 0 KB is refused as invalid, while a negative size gets the memory message, as
        // the next row shows.
        QTest::newRow("size 0") << u"film.avi"_s << qint64(0) << SplitStatus::GroesseNull
                                << u"Ungültige Dateifragmentgröße !"_s;
        QTest::newRow("negative size") << u"film.avi"_s << qint64(-5) << SplitStatus::ZuWenigSpeicher
                                       << u"Zu wenig Speicher. Fragmentgrösse zu gross gewählt!"_s;
        QTest::newRow("no source") << u"fehlt.avi"_s << qint64(1) << SplitStatus::KeineQuelle
                                   << u"Es wurde noch keine Datei ausgewählt ! Bitte die zu splittende Datei "
                                      u"auswählen."_s;
        // An empty path is refused as having no source; its message is not compared.
        QTest::newRow("empty path") << QString() << qint64(1) << SplitStatus::KeineQuelle << QString();
    }

    void verweigert()
    {
        QFETCH(QString, quellName);
        QFETCH(qint64, kb);
        QFETCH(SplitStatus, status);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // A 5000-byte source, a fragment ._007 and a batch file film.bat of an earlier run, all of
        // which must survive a refusal.
        QVERIFY(testutil::writeFile(dir.filePath(u"film.avi"_s), QByteArray(5000, 'q')));
        QVERIFY(testutil::writeFile(dir.filePath(u"film.avi._007"_s), "alt"));
        QVERIFY(testutil::writeFile(dir.filePath(u"film.bat"_s), "meins"));
        // An empty name passes an empty path, not the folder's path.
        const SplitErgebnis e = split(quellName.isEmpty() ? QString() : dir.filePath(quellName), kb, true);
        QCOMPARE(e.status, status);
        if (!text.isEmpty())
            QCOMPARE(meldung(e), text);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"film.avi._001"_s)));
        QCOMPARE(testutil::readFile(dir.filePath(u"film.avi._007"_s)), QByteArray("alt"));
        QCOMPARE(testutil::readFile(dir.filePath(u"film.bat"_s)), QByteArray("meins"));
    }

    // A cancel at any question: this run's fragments and batch file are gone, the source is as
    // it was, another film's fragment stays. Before anything was deleted, the old split stays too.
    void abbruch_data()
    {
        QTest::addColumn<int>("vomEnde");  // the question that says stop, counted from the last (0)
        QTest::addColumn<bool>("vonVorn"); // counted from the first (0) instead
        // Rows counted from the front give halt directly; rows counted from the end are turned
        // into a position once a full run has counted the questions.
        QTest::newRow("first question") << 0 << true;
        QTest::newRow("after the old split was deleted") << 1 << true;
        QTest::newRow("in the middle of the first fragment") << 2 << true;
        QTest::newRow("between fragments") << 4 << true;
        QTest::newRow("in the middle of the last full fragment") << 4 << false;
        QTest::newRow("last fragment written") << 1 << false;
        QTest::newRow("before the batch file") << 0 << false;
    }

    void abbruch()
    {
        QFETCH(int, vomEnde);
        QFETCH(bool, vonVorn);
        // A run to its end counts the questions.
        AbbruchOrdner ganz;
        QVERIFY(ganz.anlegen());
        int fragen = 0;
        // ++fragen < 0 is never true, so this run is never cancelled and fragen ends as the number
        // of questions a full split asks.
        QCOMPARE(ganz.splitten([&] { return ++fragen < 0; }).status, SplitStatus::Ok);
        // At least eight questions, so that positions up to four from either end lie inside the
        // run.
        QVERIFY(fragen >= 8);
        // With ten questions, vomEnde 1 counted from the end gives halt = 10 - 1 - 1 = 8, the
        // second-to-last question.
        const int halt = vonVorn ? vomEnde : fragen - 1 - vomEnde;

        AbbruchOrdner o;
        QVERIFY(o.anlegen());
        int gefragt = 0;
        // Returns true exactly on the question with index halt (0-based); gefragt counts every
        // question asked.
        const SplitErgebnis e = o.splitten([&] { return gefragt++ == halt; });
        QCOMPARE(e.status, SplitStatus::Abgebrochen);
        // After the cancel is answered the splitter asks nothing more.
        QCOMPARE(gefragt, halt + 1);
        QVERIFY(e.fragmente.isEmpty());
        QVERIFY(e.batch.isEmpty());
        // The source bytes are still the same after any cancel.
        QVERIFY(testutil::readFile(o.quelle) == o.daten);
        QCOMPARE(testutil::readFile(o.dir.filePath(u"film.mpg._001"_s)), QByteArray("anderer Film"));
        const QString text = meldung(e);
        QVERIFY2(text.startsWith(u"Abgebrochen: Die Datei film.avi wurde nicht gesplittet, die Quelldatei ist "
                                 u"unverändert. Kein Dateifragment dieses Laufs ist zurückgeblieben."_s),
                 qPrintable(text));
        // At the first question nothing has been deleted yet, so the four old fragments with their
        // "alt" content and film.bat are all still there.
        if (halt == 0) {
            // Nothing touched: the earlier split is still complete.
            QCOMPARE(dateien(o.dir.path()),
                     (QStringList{u"film.avi"_s, u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._003"_s,
                                  u"film.avi._004"_s, u"film.bat"_s, u"film.mpg._001"_s}));
            QCOMPARE(testutil::readFile(fragmentPfad(o.quelle, 1)), QByteArray("alt"));
            QVERIFY(!text.contains(u"Vorher"_s));
        } else {
            // Any later cancel comes after the old split was deleted: only the source and the
            // other film's fragment remain, and the message lists what was already deleted.
            QCOMPARE(dateien(o.dir.path()), (QStringList{u"film.avi"_s, u"film.mpg._001"_s}));
            QVERIFY2(text.endsWith(u" Vorher gelöscht wurden schon: 4 frühere Dateifragmente dieser Datei und "
                                   u"die frühere Batchdatei film.bat."_s),
                     qPrintable(text));
        }
    }

    void leereQuelle()
    {
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"leer.txt"_s);
        // An empty source splits to nothing: status Ok, zero fragments and no batch file, even
        // though one was asked for.
        QVERIFY(testutil::writeFile(quelle, QByteArray()));
        const SplitErgebnis e = split(quelle, 1, true);
        QCOMPARE(e.status, SplitStatus::Ok);
        QCOMPARE(e.gesamt, 0);
        QVERIFY(e.fragmente.isEmpty());
        QVERIFY(!QFileInfo::exists(fragmentPfad(quelle, 1)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"leer.bat"_s)));
        // A length of 0 is shown as 0 KB.
        QCOMPARE(groesse(e.laenge), u" = 0 KB"_s);
    }

    // Seven fragments, then five: the stale ._006 and ._007 go, another file's fragments stay.
    void alteFragmente()
    {
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"film.avi"_s);
        // 7 × 1024 bytes in 1 KB fragments give seven fragments.
        QVERIFY(testutil::writeFile(quelle, testutil::randomBytes(7 * 1024, 1)));
        QCOMPARE(split(quelle, 1).gesamt, 7);
        QVERIFY(testutil::writeFile(dir.filePath(u"film.mpg._001"_s), "anderer Film"));
        QVERIFY(testutil::writeFile(dir.filePath(u"film.avi._abc"_s), "keine Nummer"));
        QVERIFY(testutil::writeFile(dir.filePath(u"film.bat"_s), "eigene Batchdatei"));
        // 5 × 1024 - 10 bytes give five fragments, the last of 1014 bytes, so ._006 and ._007
        // become stale.
        const QByteArray neu = testutil::randomBytes(5 * 1024 - 10, 2);
        QVERIFY(testutil::writeFile(quelle, neu));

        // Without the batch option, the film.bat that exists is left untouched.
        const SplitErgebnis e = split(quelle, 1);
        QCOMPARE(e.status, SplitStatus::Ok);
        QCOMPARE(e.gesamt, 5);
        QVERIFY(!QFileInfo::exists(fragmentPfad(quelle, 6)));
        QVERIFY(!QFileInfo::exists(fragmentPfad(quelle, 7)));
        QCOMPARE(testutil::readFile(dir.filePath(u"film.mpg._001"_s)), QByteArray("anderer Film"));
        QCOMPARE(testutil::readFile(dir.filePath(u"film.avi._abc"_s)), QByteArray("keine Nummer"));
        QCOMPARE(testutil::readFile(dir.filePath(u"film.bat"_s)), QByteArray("eigene Batchdatei"));
        QVERIFY(zusammen(quelle, 5) == neu);
        // The join side lists what the match rule finds, in ascending order.
        QCOMPARE(fragmenteVon(ordnerListe(dir.path()), quelle),
                 (QStringList{u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._003"_s, u"film.avi._004"_s,
                              u"film.avi._005"_s, u"film.avi._abc"_s, u"film.mpg._001"_s}));

        // With the batch option the old film.bat is replaced.
        QCOMPARE(split(quelle, 1, true).batch, u"film.bat"_s);
        // With the batch option the file is rewritten and begins with the generated text in CR LF
        // lines.
        QVERIFY(testutil::readFile(dir.filePath(u"film.bat"_s)).startsWith("@echo off\r\n"));
    }

    // A fragment that cannot be created (here a folder of that name) gives the write message.
    void nichtSchreibbar()
    {
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"film.avi"_s);
        QVERIFY(testutil::writeFile(quelle, QByteArray(3000, 'r')));
        // A folder named like fragment 2 keeps that fragment from being created.
        QVERIFY(QDir(dir.path()).mkdir(u"film.avi._002"_s));
        const SplitErgebnis e = split(quelle, 1);
        QCOMPARE(e.status, SplitStatus::NichtSchreibbar);
        QCOMPARE(meldung(e), texte::nichtSchreibbar());
        // The fragment written before the failure is still reported in fragmente.
        QCOMPARE(e.fragmente, QStringList{u"film.avi._001"_s});
    }

    void batchKlein()
    {
        QTemporaryDir dir;
        // A capital letter in the source name shows which lines keep the source's case and which
        // use the lower-case fragment names.
        const QString quelle = dir.filePath(u"Film.avi"_s);
        QVERIFY(testutil::writeFile(quelle, QByteArray(2500, 'b')));
        // 2500 bytes in 1 KB fragments give three fragments.
        const SplitErgebnis e = split(quelle, 1, true);
        QCOMPARE(e.status, SplitStatus::Ok);
        QCOMPARE(e.batch, u"Film.bat"_s);
        // Same fixed time as the split helper, so the date line of the file can be predicted.
        const QString zeit = zeitText(QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7)));
        const QString t = anzeigeLocale().groupSeparator();
        // The first existence check and the copy line use the fragment names in lower case, while
        // the check for the last fragment and the target name keep the source's case, as eintraege
        // and letztesFragment are filled in batchKodierung.
        const QByteArray erwartet =
            "@echo off\r\n"
            "echo.\r\n"
            "echo *******************************************************\r\n"
            "echo *                                                     *\r\n"
            "echo *        Gesplittet mit Wexlon's Dateisplitter.       *\r\n"
            "echo *                                                     *\r\n"
            "echo *******************************************************\r\n"
            "echo.\r\n"
            "echo Die Originaldatei \"Film.avi\" [2" + t.toLatin1() + "500 Byte]\r\n"
            "echo wurde am: " + zeit.toLatin1() + " gesplittet.\r\n"
            "echo.\r\n"
            "@if NOT exist \"film.avi._001\" goto Fehler\r\n"
            "@if NOT exist \"Film.avi._003\" goto Fehler\r\n"
            "echo Zusammengefuegt werden folgende Fragmente:   \r\n"
            "echo.\r\n"
            "copy /b \"film.avi._001\"+\"film.avi._002\"+\"film.avi._003\"  \"Film.avi\"\r\n"
            "echo.\r\n"
            "echo.\r\n"
            "GoTo OK\r\n"
            ":Fehler\r\n"
            "echo Abbruch: Eine oder mehrere Fragmentdateien fehlen oder befinden sich\r\n"
            "echo          in einem anderen Ordner !\r\n"
            "goto end\r\n"
            "echo.\r\n"
            ":OK\r\n"
            "echo Zusammenfuegen von \"Film.avi\" beendet.\r\n"
            ":End\r\n";
        QCOMPARE(testutil::readFile(dir.filePath(u"Film.bat"_s)), erwartet);
        // The exact date form is checked only under the C locale; any other system language can
        // format the time differently, so the check then passes.
        QVERIFY(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.2026 09:05:07$"_s).match(zeit).hasMatch()
                || QLocale::system().language() != QLocale::C);
    }

    // J below 512 characters: one copy line; from 512 on: one line per fragment.
    void batchKopierform_data()
    {
        QTest::addColumn<int>("letzteLaenge");
        QTest::addColumn<bool>("einzeilig");
        QTest::newRow("J of 511") << 60 << true;
        QTest::newRow("J of 512") << 61 << false;
    }

    void batchKopierform()
    {
        QFETCH(int, letzteLaenge);
        QFETCH(bool, einzeilig);
        // BatchDaten is filled by hand, so batchText is tested without a split or file.
        BatchDaten d;
        d.quellName = u"q.bin"_s;
        d.laenge = 0;
        d.zeit = u"Z"_s;
        // Seven names of 61 characters (64 in J each) and one of the row's length.
        for (int i = 1; i <= 7; ++i)
            d.eintraege << QString(56, u'n') + u"._00"_s + QString::number(i);
        // The last entry is letzteLaenge characters long, letzteLaenge - 4 n's plus "._08"; J is
        // 451 + letzteLaenge characters, so 60 gives 511 and 61 gives 512.
        d.eintraege << QString(letzteLaenge - 4, u'n') + u"._08"_s;
        d.letztesFragment = d.eintraege.constLast();
        // Splitting at LF leaves the CR on each line, which the expected lines include.
        const QList<QByteArray> zeilen = batchText(d).split('\n');
        // Looks for an "echo." line at or after index 13 only to be sure the copy part is followed
        // by one.
        const qsizetype copy = zeilen.indexOf("echo.\r", 13);
        QVERIFY(copy > 0);
        // One-line form: all fragments in one copy command at index 15, followed directly by
        // "echo.".
        if (einzeilig) {
            const QByteArray j = '"' + d.eintraege.join(u"\"+\""_s).toLatin1() + "\" ";
            QCOMPARE(j.size(), 511);
            QCOMPARE(zeilen.at(15), "copy /b " + j + " \"q.bin\"\r");
            QCOMPARE(zeilen.at(16), "echo.\r");
        } else {
            // Multi-line form: the first fragment is copied to the target, and each further
            // fragment is appended to the target one line at a time.
            const QByteArray e1 = '"' + d.eintraege.at(0).toLatin1() + '"';
            QCOMPARE(zeilen.at(15), "echo.\r");
            QCOMPARE(zeilen.at(16), "echo \"q.bin\"\r");
            QCOMPARE(zeilen.at(17), "echo " + e1 + "\r");
            QCOMPARE(zeilen.at(18), "copy /b " + e1 + " \"q.bin\"\r");
            for (int i = 1; i < 8; ++i)
                QCOMPARE(zeilen.at(18 + i), "copy /b \"q.bin\"+\"" + d.eintraege.at(i).toLatin1() + "\" \"q.bin\"\r");
            QCOMPARE(zeilen.at(26), "echo.\r");
        }
        // Splitting at the final LF leaves an empty last element, proving the file ends in CR LF.
        QCOMPARE(zeilen.constLast(), QByteArray()); // the last line ends in CR LF too
        QCOMPARE(zeilen.at(zeilen.size() - 2), ":End\r");
        // The five banner lines are each 60 characters plus the CR.
        for (const QByteArray &z : zeilen.mid(2, 5))
            QCOMPARE(z.size(), 61); // 60 characters and the CR
    }

    // cmd.exe reads a batch file in the console's OEM code page (850 in Germany) and takes "%" for
    // a variable: names in 850 where the whole text fits, else UTF-8 after "chcp 65001"; "%%".
    void batchKodierung_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // the name as cmd.exe must read it
        QTest::addColumn<QByteArray>("klein"); // the same in lower case, as the fragment list has it
        QTest::addColumn<bool>("utf8");
        QTest::newRow("umlaut in 850") << u"Müll.dat"_s << QByteArray("M\x81ll.dat") << QByteArray("m\x81ll.dat")
                                       << false;
        QTest::newRow("percent doubled") << u"100%.dat"_s << QByteArray("100%%.dat") << QByteArray("100%%.dat")
                                         << false;
        QTest::newRow("both") << u"Größe 5%.dat"_s << QByteArray("Gr\x94\xE1" "e 5%%.dat")
                              << QByteArray("gr\x94\xE1" "e 5%%.dat") << false;
        // A name not representable in the single-byte code page switches the whole text to UTF-8.
        QTest::newRow("euro: 1252 has it, 850 not") << u"5€.dat"_s << u"5€.dat"_s.toUtf8() << u"5€.dat"_s.toUtf8()
                                                     << true;
        QTest::newRow("outside 850: UTF-8") << u"Łódź %1.dat"_s << u"Łódź %%1.dat"_s.toUtf8()
                                            << u"łódź %%1.dat"_s.toUtf8() << true;
    }

    void batchKodierung()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, klein);
        QFETCH(bool, utf8);
        BatchDaten d;
        d.quellName = name;
        // A length of 1 gives the "[1 Byte]" text without a group separator.
        d.laenge = 1;
        d.zeit = u"Z"_s;
        // eintraege holds the names in lower case and letztesFragment in the source's case, as a
        // split fills them.
        d.eintraege << name.toLower() + u"._001"_s;
        d.letztesFragment = name + u"._001"_s;
        const QList<QByteArray> zeilen = batchText(d).split('\n');
        QCOMPARE(zeilen.at(0), "@echo off\r");
        // In UTF-8 mode the chcp line is second, so every later line sits one index further down.
        const int v = utf8 ? 1 : 0; // the chcp line moves the rest down by one
        QCOMPARE(zeilen.at(1), utf8 ? QByteArray("chcp 65001 >nul\r") : QByteArray("echo.\r"));
        QCOMPARE(zeilen.at(8 + v), "echo Die Originaldatei \"" + bytes + "\" [1 Byte]\r");
        // The check for the first fragment uses the lower-case entry, the one for the last
        // fragment the source's case.
        QCOMPARE(zeilen.at(11 + v), "@if NOT exist \"" + klein + "._001\" goto Fehler\r");
        QCOMPARE(zeilen.at(12 + v), "@if NOT exist \"" + bytes + "._001\" goto Fehler\r");
        QCOMPARE(zeilen.at(15 + v), "copy /b \"" + klein + "._001\"  \"" + bytes + "\"\r");
        // Counted from the end: the last two elements are ":End" and the empty rest after the
        // final LF.
        QCOMPARE(zeilen.at(zeilen.size() - 3), "echo Zusammenfuegen von \"" + bytes + "\" beendet.\r");
    }

    // The code page table against the system's converter, byte for byte.
    void cp850Tabelle()
    {
        // Without iconv there is no reference converter, so the test is skipped.
        if (!testutil::haveProgram(u"iconv"_s))
            QSKIP("iconv is not installed: the code page 850 table is not compared");
        QTemporaryDir dir;
        QByteArray alle;
        // All 128 byte values from 0x80 on, the range where the code page differs from ASCII.
        for (int b = 0x80; b <= 0xFF; ++b)
            alle.append(char(b));
        QVERIFY(testutil::writeFile(dir.filePath(u"cp850"_s), alle));
        const auto r = testutil::run(u"iconv"_s, {u"-f"_s, u"CP850"_s, u"-t"_s, u"UTF-8"_s, u"cp850"_s}, dir.path());
        QCOMPARE(r.exitCode, 0);
        const QString text = QString::fromUtf8(r.out);
        // Each of the 128 bytes must become exactly one character.
        QCOMPARE(text.size(), 128);
        // Converting iconv's text back must give exactly the original bytes.
        QCOMPARE(cp850(text), std::optional<QByteArray>(alle));
        // One character outside the code page makes the whole conversion fail with nullopt, not a
        // partial result.
        QCOMPARE(cp850(u"Aä€"_s), std::nullopt);
    }

    // Where wine is installed, the batch file itself joins Müll.dat and 100%.dat under cmd.exe.
    void batchUnterWine()
    {
        QString wine = QStandardPaths::findExecutable(u"wine"_s);
        // Falls back to wine64 in a fixed library folder when no wine is on PATH.
        if (wine.isEmpty())
            wine = QStandardPaths::findExecutable(u"wine64"_s, {u"/usr/lib/wine"_s});
        if (wine.isEmpty())
            QSKIP("wine is not installed: the batch file is checked by its bytes only (batchKodierung)");
        QTemporaryDir dir;
        for (const QString &name : {u"Müll.dat"_s, u"100%.dat"_s}) {
            const QString quelle = dir.filePath(name);
            // The same seed for both names; each source lies in the same folder under its own
            // name.
            const QByteArray daten = testutil::randomBytes(2500, 4);
            QVERIFY(testutil::writeFile(quelle, daten));
            const SplitErgebnis e = split(quelle, 1, true);
            QCOMPARE(e.status, SplitStatus::Ok);
            // The source is removed so that only the batch file can bring it back.
            QVERIFY(QFile::remove(quelle));
            // Runs in the split folder, so the batch file's bare fragment names resolve there.
            const auto r = testutil::run(wine, {u"cmd"_s, u"/c"_s, e.batch}, dir.path());
            // "Abbruch" is the batch file's message when a fragment is missing.
            QVERIFY2(!r.out.contains("Abbruch"), r.out.constData());
            QVERIFY2(testutil::readFile(quelle) == daten, qPrintable(name));
        }
    }

    // sh name.sh rebuilds the file beside it from any folder; a missing or short fragment stops it
    // before a good file of the target's name is touched, and no temporary file is left.
    void skript_data()
    {
        QTest::addColumn<QString>("stoerung"); // "", "fehlt", "kurz"
        QTest::addColumn<bool>("zielDa");      // a good file of the target's name lies there
        QTest::newRow("rebuilds") << QString() << false;
        QTest::newRow("rebuilds over an old file") << QString() << true;
        QTest::newRow("fragment missing") << u"fehlt"_s << true;
        QTest::newRow("fragment short") << u"kurz"_s << false;
    }

    void skript()
    {
        QFETCH(QString, stoerung);
        QFETCH(bool, zielDa);
        // Without script support nothing can be run; quelleBleibt covers that no script is
        // written.
        if (!mitSkript)
            QSKIP("no shell script on Windows (quelleBleibt checks that none is written)");
        if (!testutil::haveProgram(u"sh"_s))
            QSKIP("no sh on PATH");
        QTemporaryDir dir;
        // Quotes, blanks, "$", "%" and an umlaut: nothing in the name may reach the shell.
        const QString name = u"it's 100% Müll $HOME.dat"_s;
        const QString quelle = dir.filePath(name);
        // 3 × 1024 + 10 bytes in 1 KB fragments give four fragments; the short case cuts fragment
        // 2 to 1000 bytes.
        const QByteArray daten = testutil::randomBytes(3 * 1024 + 10, 6);
        QVERIFY(testutil::writeFile(quelle, daten));
        const SplitErgebnis e = split(quelle, 1, true);
        QCOMPARE(e.status, SplitStatus::Ok);
        // The script name is the full source name with its extension replaced by .sh.
        QCOMPARE(e.skript, u"it's 100% Müll $HOME.sh"_s);
        QVERIFY(testutil::readFile(dir.filePath(e.skript)).startsWith("#!/bin/sh\n"));
        QVERIFY(QFileInfo(dir.filePath(e.skript)).isExecutable());
        QVERIFY(QFile::remove(quelle));
        const QByteArray alt = "gute alte Datei";
        if (zielDa)
            QVERIFY(testutil::writeFile(quelle, alt));
        if (stoerung == u"fehlt"_s)
            QVERIFY(QFile::remove(fragmentPfad(quelle, 2)));
        if (stoerung == u"kurz"_s)
            QVERIFY(QFile::resize(fragmentPfad(quelle, 2), 1000));
        // Snapshot of the folder just before the script runs, to detect files it adds or leaves
        // behind.
        const QStringList vorher = dateien(dir.path());

        // Run from the root folder, so the script must find the fragments by its own location, not
        // the working directory.
        const auto r = testutil::run(u"sh"_s, {dir.filePath(e.skript)}, QDir::rootPath());
        if (stoerung.isEmpty()) {
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QVERIFY(testutil::readFile(quelle) == daten);
            // On success the folder gains only the rebuilt target, and only when it was not there
            // before.
            QStringList danach = vorher;
            if (!zielDa)
                danach << name;
            QStringList ist = dateien(dir.path());
            ist.sort();
            danach.sort();
            QCOMPARE(ist, danach);
            return;
        }
        // On failure the script exits non-zero and its error output begins with "Abbruch: ".
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.startsWith("Abbruch: "), r.err.constData());
        if (stoerung == u"fehlt"_s)
            QVERIFY2(r.err.contains(QFile::encodeName(name) + "._002 fehlt"), r.err.constData());
        // A failed run leaves the folder exactly as before: no temporary file, and an existing
        // target keeps its old content.
        QCOMPARE(dateien(dir.path()), vorher);
        if (zielDa)
            QCOMPARE(testutil::readFile(quelle), alt);
    }

    // A source named like its batch file or script is never replaced by it.
    void quelleBleibt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("skript");
        // A source named start.bat would be overwritten by its own batch file, so batch comes back
        // empty and the script is still written.
        QTest::newRow("batch file's name") << u"start.bat"_s << QString() << u"start.sh"_s;
        // The clash is found regardless of case: START.BAT still gets no batch file.
        QTest::newRow("batch file's name, other case") << u"START.BAT"_s << QString() << u"START.sh"_s;
        QTest::newRow("script's name") << u"run.sh"_s << u"run.bat"_s << QString();
    }

    void quelleBleibt()
    {
        QFETCH(QString, name);
        QFETCH(QString, batch);
        QFETCH(QString, skript);
        // On platforms without a script, skript must always come back empty.
        if (!mitSkript)
            skript.clear();
        QTemporaryDir dir;
        const QString quelle = dir.filePath(name);
        const QByteArray daten = testutil::randomBytes(1500, 5);
        QVERIFY(testutil::writeFile(quelle, daten));
        const SplitErgebnis e = split(quelle, 1, true);
        QCOMPARE(e.status, SplitStatus::Ok);
        QCOMPARE(e.batch, batch);
        QCOMPARE(e.skript, skript);
        // Where no script is written, no file of the script's name may appear, unless that name is
        // the source's own.
        if (!mitSkript && skriptName(quelle) != name)
            QVERIFY(!QFileInfo::exists(dir.filePath(skriptName(quelle))));
        QVERIFY(testutil::readFile(quelle) == daten);
        // 1500 bytes in 1 KB fragments give two, which together must still equal the untouched
        // source.
        QVERIFY(zusammen(quelle, 2) == daten);
    }

    // The split leaves the source's CRC-32 beside the fragments, in the line of the common checksum
    // files; a later split replaces it, a file of that name that is not ours stays.
    void pruefsummenDatei()
    {
        QTemporaryDir dir;
        const QString quelle = dir.filePath(u"film.avi"_s);
        // Two seeds give two different sources, so the second split must replace the checksum file
        // of the first.
        for (quint32 seed : {7u, 8u}) {
            // (9<<20) + 3 bytes in 4096 KB fragments give three fragments, two of them larger than
            // the copy buffer.
            QVERIFY(testutil::writeFile(quelle, testutil::randomBytes((9 << 20) + 3, seed)));
            const SplitErgebnis e = split(quelle, 4096);
            QCOMPARE(e.status, SplitStatus::Ok);
            QCOMPARE(e.crcDatei, u"film.avi.crc"_s);
            const QString crc = DateiCRC32(quelle);
            // e.crc as eight upper-case hex digits with leading zeros must equal the value
            // DateiCRC32 computes from the file.
            QCOMPARE(u"%1"_s.arg(e.crc, 8, 16, QChar(u'0')).toUpper(), crc);
            // The file holds one line: the hex value, two blanks, the source name and LF.
            QCOMPARE(testutil::readFile(dir.filePath(u"film.avi.crc"_s)), crc.toLatin1() + "  film.avi\n");
        }
        // Where 7zz is installed, its CRC-32 of the source must contain the same hex value.
        if (testutil::haveProgram(u"7zz"_s)) {
            const auto peer = testutil::run(u"7zz"_s, {u"h"_s, u"-scrcCRC32"_s, u"film.avi"_s}, dir.path());
            QVERIFY2(peer.out.contains(DateiCRC32(quelle).toLatin1()), peer.out.constData());
        }
        // A file of that name with other content is not ours: crcDatei comes back empty and the
        // content stays.
        QVERIFY(testutil::writeFile(dir.filePath(u"film.avi.crc"_s), "meine Notizen"));
        const SplitErgebnis e = split(quelle, 4096);
        QCOMPARE(e.status, SplitStatus::Ok);
        QVERIFY(e.crcDatei.isEmpty());
        QCOMPARE(testutil::readFile(dir.filePath(u"film.avi.crc"_s)), QByteArray("meine Notizen"));
    }
};

// Runs all private slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_SplitterSplit)
#include "tst_splitter_split.moc"
