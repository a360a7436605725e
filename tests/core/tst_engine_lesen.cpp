// Reading side of the engine: listing, testing and extracting archives of other tools,
// and staying safe with hostile ones.
#include "tst_engine_hilfe.h"

#include "core/engine/statustexte.h"
#include "core/engine/zipzugriff.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Ergebnis;
using kasto::engine::EintragErgebnis;
using kasto::engine::Grund;
using kasto::engine::Ueberschreiben;

namespace {

// A stored entry whose data has one byte flipped: only the CRC can tell.
bool mitCrcFehler(const QString &zip, const QList<Eintrag> &davor, const QByteArray &name)
{
    // Random bytes do not shrink, and the entry is stored anyway, so its data sit in the file byte
    // for byte and can be found again by their first 64 bytes.
    const QByteArray daten = testutil::randomBytes(5000, 11);
    QList<Eintrag> alle = davor;
    // Stored, the flipped byte is a pure data change: no inflate error can catch it, only the CRC
    // check.
    alle.append(Eintrag{name, daten, ZIP_FL_ENC_UTF_8, 0, ZIP_CM_STORE});
    // A plain entry after the broken one lets callers see that a run goes on past the failure.
    alle.append(Eintrag{"b.txt", "b"});
    if (!baueArchiv(zip, alle))
        return false;
    QByteArray bytes = testutil::readFile(zip);
    // Finds where the entry's data begin in the written file; if the 64-byte prefix is not found,
    // the archive cannot be damaged as planned and the helper reports false.
    const qsizetype at = bytes.indexOf(daten.left(64));
    if (at < 0)
        return false;
    // Offset 2500 is the middle of the 5000 data bytes, away from any header, so only the stored
    // CRC disagrees with the data.
    bytes[at + 2500] = char(bytes[at + 2500] ^ 0x01);
    // The damaged bytes replace the archive; the write's result is the helper's result.
    return testutil::writeFile(zip, bytes);
}

// A tree with nested folders, an empty file, umlaut names and data of both kinds.
void baueQuelle(const QString &root)
{
    // 3000 equal bytes deflate well while the random file below does not, so both kinds of data
    // pass through the peers and the engine.
    testutil::writeFile(root + u"/a.txt"_s, QByteArray(3000, 'x'));
    testutil::writeFile(root + u"/leer.txt"_s, QByteArray());
    // Umlauts in both the folder and the file name; peerArchive looks for this exact name in the
    // listing.
    testutil::writeFile(root + u"/Grüße/Äpfel öl.txt"_s, "süß\n");
    testutil::writeFile(root + u"/tief/er/zufall.bin"_s, testutil::randomBytes(200000, 7));
    // An empty folder holds no file, so only its own entry brings it back; baum lists it as
    // "leerer Ordner/" and the tree comparison needs it.
    QDir().mkpath(root + u"/leerer Ordner"_s);
}

} // namespace

// Each slot builds its archive in a QTemporaryDir, drives an UnzipComponent and checks its
// signals, its result value and the files left on disk.
class tst_EngineLesen : public QObject
{
    Q_OBJECT

private slots:
    // Each row maps a stored name to the relative path the engine would write, or to an empty
    // string when the name is refused.
    void sichererPfad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("erwartet"); // "" = refused
        QTest::newRow("plain") << u"a/b.txt"_s << u"a/b.txt"_s;
        // Single "." parts are dropped, not refused.
        QTest::newRow("dot parts dropped") << u"./a/./b.txt"_s << u"a/b.txt"_s;
        QTest::newRow("parent") << u"../b.txt"_s << QString();
        QTest::newRow("parent inside") << u"a/../../b.txt"_s << QString();
        // Any ".." part is refused even when the path stays inside: "a/../b.txt" would resolve to
        // "b.txt".
        QTest::newRow("parent even when harmless") << u"a/../b.txt"_s << QString();
        // A backslash counts as a separator too, so Windows-style names go through the same
        // checks.
        QTest::newRow("backslash parent") << u"..\\b.txt"_s << QString();
        QTest::newRow("absolute") << u"/etc/passwd"_s << QString();
        QTest::newRow("absolute backslash") << u"\\etc\\passwd"_s << QString();
        QTest::newRow("drive") << u"C:\\b.txt"_s << QString();
        // A drive letter without a slash is refused as well.
        QTest::newRow("drive relative") << u"c:b.txt"_s << QString();
        // The drive check has to apply after dot parts are dropped, not only to the first
        // characters of the raw name.
        QTest::newRow("drive behind a dot part") << u"./C:/Windows/win.ini"_s << QString();
        QTest::newRow("drive relative behind a dot part") << u".\\\\c:b.txt"_s << QString();
        // Only a whole part equal to ".." is refused; dots inside a part are kept.
        QTest::newRow("dots in a name are fine") << u"a/..b/c..txt"_s << u"a/..b/c..txt"_s;
        // A name that is empty once its dot parts are dropped is refused.
        QTest::newRow("nothing left") << u"./"_s << QString();
    }
    void sichererPfad()
    {
        QFETCH(QString, name);
        QFETCH(QString, erwartet);
        // For refused rows sichererPfad must return an empty QString.
        QCOMPARE(kasto::engine::sichererPfad(name), erwartet);
    }

    // Preamble sizes: one digit, a usual stub size, and the largest qint64, whose 19 digits are
    // the widest number the text has to hold.
    void sfxText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("small stub") << qint64(1);
        QTest::newRow("typical stub") << qint64(71680);
        QTest::newRow("huge") << qint64(9223372036854775807LL);
    }
    // The window shows characters 42 to 92 on their own: they must be the whole phrase.
    void sfxText()
    {
        QFETCH(qint64, bytes);
        const QString t = kasto::engine::texte::sfxGeladen(bytes);
        QVERIFY(t.contains(u"extra bytes"_s));
        // The text must not start like the plain load text, so the two cases can be told apart.
        QVERIFY(!t.startsWith(u"Lade"_s));
        QVERIFY(t.size() <= 92);
        QCOMPARE(t.mid(41, 51), kasto::engine::texte::sfxVorspannPhrase(bytes));
        QVERIFY(t.mid(41, 51).contains(QString::number(bytes)));
    }

    // Rows in archive order, path + name = stored name, folders as "sub/" under "docs/",
    // local time, ratio rules, CP437 names of old tools.
    void listing()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"l.zip"_s);
        // A fixed local date and time; the rows must give it back field by field.
        const QDateTime zeit(QDate(2004, 3, 5), QTime(14, 7, 30));
        const time_t t = time_t(zeit.toSecsSinceEpoch());
        // Folder entries end in "/" and every entry gets the same mtime; the last name is a CP437
        // byte stored without the UTF-8 flag, and the listing must show it as "ärger.txt".
        QVERIFY(baueArchiv(zip, {{"docs/", {}, ZIP_FL_ENC_UTF_8, t},
                                 {"docs/sub/", {}, ZIP_FL_ENC_UTF_8, t},
                                 {"docs/sub/x.txt", QByteArray(4000, 'x'), ZIP_FL_ENC_UTF_8, t},
                                 {"leer.txt", {}, ZIP_FL_ENC_UTF_8, t},
                                 {"zufall.bin", testutil::randomBytes(5000), ZIP_FL_ENC_UTF_8, t},
                                 {"\x84rger.txt", "a", ZIP_FL_ENC_CP437, t}}));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        // Rows come in archive order, and path plus name rebuilds each stored name, as namen()
        // joins them.
        QCOMPARE(m.namen(), (QStringList{u"docs/"_s, u"docs/sub/"_s, u"docs/sub/x.txt"_s, u"leer.txt"_s,
                                         u"zufall.bin"_s, u"ärger.txt"_s}));
        // A folder inside a folder is reported as its last part with the slash, under its parent's
        // path.
        QCOMPARE(m.zeilen[1].name, u"sub/"_s);
        QCOMPARE(m.zeilen[1].path, u"docs/"_s);
        QCOMPARE(m.zeilen[2].name, u"x.txt"_s);
        QCOMPARE(m.zeilen[2].path, u"docs/sub/"_s);
        // A top-level entry has an empty path.
        QCOMPARE(m.zeilen[0].path, QString());
        for (const Zeile &z : m.zeilen) {
            // The year is reported as 4 for 2004, not as the full year.
            QCOMPARE(z.year, 4);
            QCOMPARE(z.month, 3);
            QCOMPARE(z.day, 5);
            QCOMPARE(z.hour, 14);
            QCOMPARE(z.minute, 7);
            // No row has a negative ratio, the random entry and the empty ones included.
            QVERIFY(z.ratio >= 0);
        }
        const Zeile &x = m.zeilen[2];
        QCOMPARE(x.size, 4000);
        // 4000 equal bytes deflate to well under 100 bytes.
        QVERIFY(x.packed < 100);
        // The ratio is the saved share in percent, rounded: with 30 packed bytes it is round(100 ×
        // 3970 / 4000) = round(99.25) = 99.
        QCOMPARE(x.ratio, qRound(100.0 * double(x.size - x.packed) / double(x.size)));
        // A size of zero gives a ratio of 0 instead of a division by zero.
        QCOMPARE(m.zeilen[3].ratio, 0); // empty
        // After a listing without preamble the last status text starts with "Lade".
        QVERIFY(m.letzter().startsWith(u"Lade"_s));
    }

    // Archives of other tools: listed, tested and extracted byte for byte.
    void peerArchive_data()
    {
        QTest::addColumn<QString>("programm");
        // Peers run inside the source folder and write the archive next to it, so the archive
        // never becomes part of the tree it packs.
        QTest::addColumn<QStringList>("args"); // run in the source folder; archive "../x.zip"
        QTest::addColumn<QString>("passwort");
        // Random bytes put before the archive, as a self-extracting program carries them; the
        // engine has to find the archive behind them.
        QTest::addColumn<int>("stub");         // bytes put before the archive with cat
        QTest::newRow("zip") << u"zip"_s << QStringList{u"-qr"_s, u"../x.zip"_s, u"."_s} << QString() << 0;
        // -fz makes Info-ZIP's zip write Zip64 records.
        QTest::newRow("zip64 zip -fz") << u"zip"_s << QStringList{u"-qr"_s, u"-fz"_s, u"../x.zip"_s, u"."_s}
                                       << QString() << 0;
        // -P makes zip encrypt with ZipCrypto.
        QTest::newRow("zip zipcrypto") << u"zip"_s
                                       << QStringList{u"-qr"_s, u"-P"_s, u"geheim"_s, u"../x.zip"_s, u"."_s}
                                       << u"geheim"_s << 0;
        QTest::newRow("7zz") << u"7zz"_s << QStringList{u"a"_s, u"-tzip"_s, u"../x.zip"_s, u"."_s} << QString() << 0;
        // -mem=AES256 makes 7-Zip encrypt the zip entries with AES-256.
        QTest::newRow("7zz aes256") << u"7zz"_s
                                    << QStringList{u"a"_s, u"-tzip"_s, u"-pgeheim"_s, u"-mem=AES256"_s,
                                                   u"../x.zip"_s, u"."_s}
                                    << u"geheim"_s << 0;
        QTest::newRow("sfx stub") << u"zip"_s << QStringList{u"-qr"_s, u"../x.zip"_s, u"."_s} << QString() << 12345;
        // Preamble and Zip64 records together.
        QTest::newRow("sfx stub zip64") << u"zip"_s << QStringList{u"-qr"_s, u"-fz"_s, u"../x.zip"_s, u"."_s}
                                        << QString() << 4096;
    }
    void peerArchive()
    {
        QFETCH(QString, programm);
        QFETCH(QStringList, args);
        QFETCH(QString, passwort);
        QFETCH(int, stub);
        // Rows whose peer is not installed are skipped, not failed.
        ENGINE_BRAUCHT(programm);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"quelle"_s);
        baueQuelle(quelle);
        const auto r = peer(programm, args, quelle);
        QCOMPARE(r.exitCode, 0);
        QString zip = tmp.filePath(u"x.zip"_s);
        if (stub > 0) {
            const QString sfx = tmp.filePath(u"x.exe"_s);
            // The stub's random bytes followed by the whole archive the peer wrote; the result
            // replaces the archive under test.
            QVERIFY(testutil::writeFile(sfx, testutil::randomBytes(stub, 3) + testutil::readFile(zip)));
            zip = sfx;
        }

        UnzipComponent u;
        Mitschnitt m(u);
        int gefragt = 0;
        // Counts the questions and always answers with the row's password, which is empty for rows
        // without encryption.
        u.passwortFrage = [&](const kasto::engine::LesePasswortFrage &) {
            ++gefragt;
            return kasto::engine::LesePasswortAntwort{false, passwort};
        };
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        QVERIFY(m.namen().contains(u"Grüße/Äpfel öl.txt"_s));
        QVERIFY(m.namen().contains(u"tief/er/zufall.bin"_s));
        // With a stub the last listing text reports the preamble, with its byte count, in
        // characters 42 to 92.
        if (stub > 0) {
            QVERIFY(m.letzter().contains(u"extra bytes"_s));
            QVERIFY(!m.letzter().startsWith(u"Lade"_s));
            QCOMPARE(m.letzter().mid(41, 51), u"Vorspann von %1 Bytes"_s.arg(stub));
        } else {
            QVERIFY2(m.letzter().startsWith(u"Lade"_s), qPrintable(m.letzter()));
        }

        // One component first tests, then extracts the same archive.
        u.setTestOnly(true);
        QVERIFY2(u.ExtractAll(), qPrintable(m.texte.join(u'\n')));
        u.setTestOnly(false);
        u.setTargetFolder(tmp.filePath(u"aus"_s));
        QVERIFY2(u.ExtractAll(), qPrintable(m.texte.join(u'\n')));
        // Every file and every empty folder comes out with the source's relative path and bytes.
        QCOMPARE(baum(tmp.filePath(u"aus"_s)), baum(quelle));
        // Listing, testing and extracting together ask once at most: a password that worked stays
        // for the later calls.
        QCOMPARE(gefragt, passwort.isEmpty() ? 0 : 1); // the password that worked is kept
    }

    // Whatever the names say, nothing lands outside the target; the good entries still come out.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("boese");
        QTest::newRow("parent") << QByteArray("../boese.txt");
        QTest::newRow("parent deep") << QByteArray("a/../../boese.txt");
        QTest::newRow("parent backslash") << QByteArray("..\\boese.txt");
        // @ABS@ becomes the temporary folder's path, so an absolute name points inside tmp where
        // baum would see a written file.
        QTest::newRow("absolute") << QByteArray("@ABS@/boese.txt");
        QTest::newRow("drive") << QByteArray("C:\\boese.txt");
        QTest::newRow("drive slash") << QByteArray("C:/boese.txt");
    }
    void hostileNames()
    {
        QFETCH(QByteArray, boese);
        QTemporaryDir tmp;
        boese.replace("@ABS@", QFile::encodeName(tmp.path()));
        const QString zip = tmp.filePath(u"h.zip"_s);
        // Good entries on both sides of the hostile one show that refusing it does not end the
        // run.
        QVERIFY(baueArchiv(zip, {{"gut1.txt", "eins"}, {boese, "BOESE"}, {"gut2.txt", "zwei"}}));
        // The target is two levels down, so names climbing one or two levels would land in
        // tmp/ziel or tmp, both inside the tree checked below.
        const QString ziel = tmp.filePath(u"ziel/innen"_s);
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        // The refused entry makes ExtractAll fail although the good entries are written.
        QVERIFY(!u.ExtractAll());
        // The whole temporary folder holds only the archive and the two good files: nothing was
        // created for the hostile name.
        QCOMPARE(baum(tmp.path()).keys(),
                 (QStringList{u"h.zip"_s, u"ziel/innen/gut1.txt"_s, u"ziel/innen/gut2.txt"_s}));
        const QString name = QString::fromUtf8(boese);
        // The refusal is reported with a text that starts with "Abgelehnt" and names the entry as
        // stored.
        QVERIFY(std::any_of(m.texte.cbegin(), m.texte.cend(),
                            [&](const QString &t) { return t.startsWith(u"Abgelehnt"_s) && t.contains(name); }));
        // ExtractFile refuses it the same way.
        QVERIFY(!u.ExtractFile(name));
        // A second refusal by ExtractFile adds no file either.
        QCOMPARE(baum(tmp.path()).size(), 3);
    }

    // Broken archives: clear texts naming the file or entry, no file left behind, an existing
    // file of the same name untouched even when overwriting was allowed.
    void damaged_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("listbar");
        // The part the error text must hold: the entry's name while the archive still lists, else
        // the archive's file name or what is wrong with it.
        QTest::addColumn<QString>("textTeil");
        // One byte a third of the way in, inside the only entry's deflated data; the central
        // directory stays whole, so listing works.
        QTest::newRow("flipped byte") << u"flip"_s << true << u"x.txt"_s;
        // Cutting off the second half loses the central directory, so the archive cannot even be
        // listed.
        QTest::newRow("truncated") << u"cut"_s << false << u"d.zip"_s;
        QTest::newRow("not a zip") << u"text"_s << false << u"kein ZIP-Archiv"_s;
        QTest::newRow("missing") << u"missing"_s << false << u"nicht gefunden"_s;
        // Flagged with strong encryption, which libzip cannot read (and, asked to, leaks memory:
        // the sanitizer build fails on that).
        QTest::newRow("unknown encryption") << u"strong"_s << true << u"x.txt"_s;
    }
    void damaged()
    {
        QFETCH(QString, art);
        QFETCH(bool, listbar);
        QFETCH(QString, textTeil);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"d.zip"_s);
        // Hex text of random bytes compresses, so the entry is deflated.
        const QByteArray inhalt = testutil::randomBytes(20000, 5).toHex(); // compressible
        QVERIFY(baueArchiv(zip, {{"x.txt", inhalt}}));
        QByteArray bytes = testutil::readFile(zip);
        if (art == u"flip"_s)
            bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x10);
        else if (art == u"cut"_s)
            bytes.truncate(bytes.size() / 2);
        else if (art == u"text"_s)
            bytes = "Dies ist kein Archiv, nur Text.\n";
        else if (art == u"strong"_s) {
            // Encrypted (bit 0) and strong encryption (bit 6), in the local and the central header.
            for (const QByteArray &sig : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
                // The first local header and the first central header, both of the one entry.
                const qsizetype at = bytes.indexOf(sig);
                QVERIFY(at >= 0);
                // The general purpose flags sit at offset 6 of a local header and at offset 8 of a
                // central header; or-ing 0x41 sets bits 0 and 6. Only the local signature has 3 at
                // index 2.
                bytes[at + (sig[2] == 3 ? 6 : 8)] = char(bytes[at + (sig[2] == 3 ? 6 : 8)] | 0x41);
            }
        }
        QVERIFY(testutil::writeFile(zip, bytes));
        // Removed after writing, so the archive's path is known but no file exists there.
        if (art == u"missing"_s)
            QFile::remove(zip);
        const QString ziel = tmp.filePath(u"ziel"_s);
        // A file of the entry's name exists already; it must still hold "alt" at the end, although
        // the overwrite question answers Ja.
        QVERIFY(testutil::writeFile(ziel + u"/x.txt"_s, "alt"));

        UnzipComponent u;
        Mitschnitt m(u);
        // Both handlers give an answer, so neither a refused overwrite nor a missing password can
        // explain the failures.
        u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::Ja; };
        u.passwortFrage = [](const kasto::engine::LesePasswortFrage &) {
            return kasto::engine::LesePasswortAntwort{false, u"geheim"_s};
        };
        u.setZipFile(zip);
        // Only the flipped byte and the strong encryption still list.
        QCOMPARE(u.ListArchive(), listbar);
        if (!listbar)
            QVERIFY2(m.letzter().startsWith(u"Fehler"_s) && m.letzter().contains(textTeil), qPrintable(m.letzter()));
        u.setTestOnly(true);
        // Testing fails for every kind of damage, and its last text names the file or the entry.
        QVERIFY(!u.ExtractAll());
        QVERIFY2(m.letzter().contains(textTeil), qPrintable(m.letzter()));
        u.setTestOnly(false);
        u.setTargetFolder(ziel);
        QVERIFY(!u.ExtractAll());
        // Only the old file is there, unchanged: a failed entry neither leaves a partial file nor
        // replaces the existing one.
        QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{{u"x.txt"_s, "alt"}}));
    }

    // Passwords: asked once, a wrong or missing one reported per entry and nothing written.
    void passwords_data()
    {
        QTest::addColumn<int>("verfahren");
        // Empty installs no handler, "-" cancels the question, any other text is the password
        // given.
        QTest::addColumn<QString>("antwort"); // "" = no handler, "-" = cancel
        // The reason each entry's error text must carry; empty means extraction succeeds.
        QTest::addColumn<QString>("grund");
        QTest::newRow("aes wrong") << int(ZIP_EM_AES_256) << u"falsch"_s << u"falsches Passwort"_s;
        QTest::newRow("zipcrypto wrong") << int(ZIP_EM_TRAD_PKWARE) << u"falsch"_s << u"falsches Passwort"_s;
        QTest::newRow("cancelled") << int(ZIP_EM_AES_256) << u"-"_s << u"kein Passwort angegeben"_s;
        QTest::newRow("no handler") << int(ZIP_EM_TRAD_PKWARE) << QString() << u"kein Passwort angegeben"_s;
        QTest::newRow("aes right") << int(ZIP_EM_AES_256) << u"richtig"_s << QString();
        QTest::newRow("zipcrypto right") << int(ZIP_EM_TRAD_PKWARE) << u"richtig"_s << QString();
    }
    void passwords()
    {
        QFETCH(int, verfahren);
        QFETCH(QString, antwort);
        QFETCH(QString, grund);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"p.zip"_s);
        // Two entries, so the report per entry can be checked for both.
        QVERIFY(baueArchiv(zip, {{"a.txt", QByteArray(5000, 'a')}, {"b.txt", testutil::randomBytes(3000)}}));
        {
            int err = 0;
            zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, &err);
            QVERIFY(za);
            // Both entries are encrypted with the row's method and the password "richtig".
            for (zip_uint64_t i = 0; i < 2; ++i)
                QCOMPARE(zip_file_set_encryption(za, i, zip_uint16_t(verfahren), "richtig"), 0);
            QCOMPARE(zip_close(za), 0);
        }
        const QString ziel = tmp.filePath(u"ziel"_s);
        // a.txt exists already; JaAlle would allow replacing it, so it keeps "alt" only when the
        // password fails.
        QVERIFY(testutil::writeFile(ziel + u"/a.txt"_s, "alt"));
        UnzipComponent u;
        Mitschnitt m(u);
        int gefragt = 0;
        if (!antwort.isEmpty())
            u.passwortFrage = [&](const kasto::engine::LesePasswortFrage &f) {
                ++gefragt;
                // QCOMPARE returns from the enclosing function when it fails, which needs a void
                // function; the inner lambda gives it one inside a handler that returns an answer.
                [&] { QCOMPARE(f.archiv, zip); }();
                // The first field is true only for "-", which stands for a cancelled question.
                return kasto::engine::LesePasswortAntwort{antwort == u"-"_s, antwort};
            };
        u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::JaAlle; };
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        const bool ok = u.ExtractAll();
        // One question for the whole ExtractAll, not one per entry.
        QCOMPARE(gefragt, antwort.isEmpty() ? 0 : 1);
        if (grund.isEmpty()) {
            QVERIFY(ok);
            QCOMPARE(testutil::readFile(ziel + u"/a.txt"_s), QByteArray(5000, 'a'));
            QCOMPARE(testutil::readFile(ziel + u"/b.txt"_s), testutil::randomBytes(3000));
            // Row by row, as the window extracts ticked entries: a password that worked is kept.
            u.setTestOnly(true);
            QVERIFY(u.ExtractFile(u"a.txt"_s));
            QVERIFY(u.ExtractFile(u"b.txt"_s));
            // Still one question after the two further calls.
            QCOMPARE(gefragt, 1);
            return;
        }
        // A wrong password is not kept: the next call asks again.
        QVERIFY(!u.ExtractFile(u"a.txt"_s));
        // After a failed password the next call asks again, so a handler is asked twice; without
        // one the count stays 0.
        QCOMPARE(gefragt, antwort.isEmpty() ? 0 : 2);
        QVERIFY(!ok);
        // Each entry gets its own message "Fehler bei <name>: <reason> – nicht entpackt.".
        for (const QString &e : {u"a.txt"_s, u"b.txt"_s})
            QVERIFY2(m.texte.contains(u"Fehler bei %1: %2 – nicht entpackt."_s.arg(e, grund)),
                     qPrintable(m.texte.join(u'\n')));
        // b.txt was never written and a.txt still holds "alt".
        QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{{u"a.txt"_s, "alt"}}));
    }

    // A wrong ZipCrypto password that passes the one-byte header check still reads as a wrong
    // password, not as damaged data, whether the garbage fails to inflate or its CRC is wrong.
    void zipCryptoFalschTrotzKopf_data()
    {
        QTest::addColumn<int>("methode");
        QTest::newRow("stored") << int(ZIP_CM_STORE);
        QTest::newRow("deflated") << int(ZIP_CM_DEFLATE);
    }
    void zipCryptoFalschTrotzKopf()
    {
        QFETCH(int, methode);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"p.zip"_s);
        // From 5000 equal bytes garbage decrypted with a wrong key, when deflated, tends to fail
        // inflating; when stored, only the CRC can tell.
        QVERIFY(baueArchiv(zip, {{"a.txt", QByteArray(5000, 'a'), ZIP_FL_ENC_UTF_8, 0, methode}}));
        QByteArray falsch;
        {
            int err = 0;
            zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, &err);
            QVERIFY(za);
            QCOMPARE(zip_file_set_encryption(za, 0, ZIP_EM_TRAD_PKWARE, "richtig"), 0);
            QCOMPARE(zip_close(za), 0);
            // Opened again read-only for the search, after zip_close has written the encrypted
            // entry.
            za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
            QVERIFY(za);
            // A wrong password that libzip's header check lets through.
            for (int i = 0; falsch.isEmpty() && i < 100000; ++i) {
                const QByteArray kandidat = "falsch" + QByteArray::number(i);
                if (zip_file_t *zf = zip_fopen_index_encrypted(za, 0, 0, kandidat.constData())) {
                    zip_fclose(zf);
                    falsch = kandidat;
                }
            }
            // zip_discard closes the archive without writing anything.
            zip_discard(za);
        }
        // Without such a password the case cannot be built.
        QVERIFY(!falsch.isEmpty());
        UnzipComponent u;
        u.passwortFrage = [&](const kasto::engine::LesePasswortFrage &) {
            return kasto::engine::LesePasswortAntwort{false, QString::fromLatin1(falsch)};
        };
        u.setZipFile(zip);
        u.setTestOnly(true);
        QVERIFY(!u.ExtractAll());
        // The reason must be FalschesPasswort, not one about damaged data or the CRC.
        QCOMPARE(u.ergebnis().ursache(), kasto::engine::Grund::FalschesPasswort);
    }

    // The question seam decides over existing files; without a handler nothing is replaced.
    void overwrite_data()
    {
        // Each question gets the next value in the list.
        QTest::addColumn<QList<int>>("antworten"); // Ueberschreiben values, in order; empty = no handler
        QTest::addColumn<int>("fragen");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("skipped"); // the summary counts the files kept
        const QByteArray neu = "neu", alt = "alt";
        // No handler: neither existing file is replaced, two are kept, and c.txt, having no old
        // copy, is written without a question.
        QTest::newRow("no handler") << QList<int>{} << 0 << alt << alt << 2;
        // Answers go in question order: a.txt first, then sub/b.txt.
        QTest::newRow("Ja, Nein") << QList<int>{int(Ueberschreiben::Ja), int(Ueberschreiben::Nein)} << 2 << neu << alt << 1;
        QTest::newRow("Nein, Ja") << QList<int>{int(Ueberschreiben::Nein), int(Ueberschreiben::Ja)} << 2 << alt << neu << 1;
        // JaAlle answers the rest as well: one question, both files replaced.
        QTest::newRow("Ja, alle") << QList<int>{int(Ueberschreiben::JaAlle)} << 1 << neu << neu << 0;
        QTest::newRow("Nein, keine") << QList<int>{int(Ueberschreiben::NeinKeine)} << 1 << alt << alt << 2;
    }
    void overwrite()
    {
        QFETCH(QList<int>, antworten);
        QFETCH(int, fragen);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, skipped);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"o.zip"_s);
        QVERIFY(baueArchiv(zip, {{"a.txt", "neu"}, {"sub/b.txt", "neu"}, {"c.txt", "neu"}}));
        const QString ziel = tmp.filePath(u"ziel"_s);
        testutil::writeFile(ziel + u"/a.txt"_s, "alt");
        testutil::writeFile(ziel + u"/sub/b.txt"_s, "alt");
        UnzipComponent u;
        QStringList gefragt;
        if (!antworten.isEmpty())
            u.ueberschreibenFrage = [&](const QString &pfad) {
                gefragt << pfad;
                // Questions beyond the end of the list are answered Nein.
                return Ueberschreiben(antworten.value(gefragt.size() - 1, int(Ueberschreiben::Nein)));
            };
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        QString letzter;
        // Only the last status text is kept, which is the summary.
        QObject::connect(&u, &UnzipComponent::StatusText, [&letzter](const QString &t) { letzter = t; });
        QVERIFY(u.ExtractAll());
        // With files kept the summary is the partial one: for "Ja, Nein" 2 extracted and 1 kept.
        QCOMPARE(letzter, skipped ? kasto::engine::texte::teilsEntpackt(3 - skipped, skipped, ziel)
                                  : kasto::engine::texte::alleEntpackt(3, ziel));
        QCOMPARE(gefragt.size(), fragen);
        // Compared as canonical paths, so two spellings of the same file still match.
        if (fragen > 0)
            QCOMPARE(QFileInfo(gefragt.first()).canonicalFilePath(), QFileInfo(ziel + u"/a.txt"_s).canonicalFilePath());
        // c.txt has no old copy and is written in every row.
        QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{{u"a.txt"_s, a}, {u"sub/b.txt"_s, b}, {u"c.txt"_s, "neu"}}));
    }

    // The window extracts ticked rows one ExtractFile call at a time: inside one action "Ja, alle"
    // and "Nein, keine" hold for all of them; outside, each call asks anew, and so does the first
    // call after the action.
    void aktion_data()
    {
        QTest::addColumn<Ueberschreiben>("antwort");
        QTest::addColumn<bool>("inAktion");
        QTest::addColumn<int>("fragen");
        QTest::addColumn<QByteArray>("inhalt"); // of the three files afterwards
        QTest::newRow("Ja, alle in an action") << Ueberschreiben::JaAlle << true << 1 << QByteArray("neu");
        QTest::newRow("Nein, keine in an action") << Ueberschreiben::NeinKeine << true << 1 << QByteArray("alt");
        QTest::newRow("Ja, alle, calls of their own") << Ueberschreiben::JaAlle << false << 3 << QByteArray("neu");
        QTest::newRow("Nein, keine, calls of their own")
            << Ueberschreiben::NeinKeine << false << 3 << QByteArray("alt");
    }
    void aktion()
    {
        QFETCH(Ueberschreiben, antwort);
        QFETCH(bool, inAktion);
        QFETCH(int, fragen);
        QFETCH(QByteArray, inhalt);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"a.zip"_s);
        // Three names, one in a subfolder, each extracted by a call of its own.
        const QStringList namen{u"a.txt"_s, u"sub/b.txt"_s, u"c.txt"_s};
        QVERIFY(baueArchiv(zip, {{"a.txt", "neu"}, {"sub/b.txt", "neu"}, {"c.txt", "neu"}}));
        const QString ziel = tmp.filePath(u"ziel"_s);
        for (const QString &n : namen)
            QVERIFY(testutil::writeFile(ziel + u'/' + n, "alt"));
        UnzipComponent u;
        int gefragt = 0;
        u.ueberschreibenFrage = [&](const QString &) {
            ++gefragt;
            return antwort;
        };
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        // The calls between beginneAktion and beendeAktion form one action.
        if (inAktion)
            u.beginneAktion();
        for (const QString &n : namen)
            QVERIFY(u.ExtractFile(n));
        if (inAktion)
            u.beendeAktion();
        // In an action the first answer covers the rest: one question; outside, each of the three
        // calls asks.
        QCOMPARE(gefragt, fragen);
        for (const QString &n : namen)
            QCOMPARE(testutil::readFile(ziel + u'/' + n), inhalt);
        // A call after the action asks again: the action's answer does not carry over.
        QVERIFY(u.ExtractFile(namen.first()));
        QCOMPARE(gefragt, fragen + 1);
    }

    // A declined password question holds for the action too; outside, each call asks again.
    void aktionPasswortAbgelehnt_data()
    {
        QTest::addColumn<bool>("inAktion");
        QTest::addColumn<int>("fragen");
        QTest::newRow("in an action") << true << 1;
        QTest::newRow("calls of their own") << false << 2;
    }
    void aktionPasswortAbgelehnt()
    {
        QFETCH(bool, inAktion);
        QFETCH(int, fragen);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"p.zip"_s);
        QVERIFY(baueArchiv(zip, {{"a.txt", "a"}, {"b.txt", "b"}}));
        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, &err);
        QVERIFY(za);
        // Both entries get AES-256 with a password the handler never gives.
        for (zip_uint64_t i = 0; i < 2; ++i)
            QCOMPARE(zip_file_set_encryption(za, i, ZIP_EM_AES_256, "geheim"), 0);
        QCOMPARE(zip_close(za), 0);
        UnzipComponent u;
        int gefragt = 0;
        u.passwortFrage = [&](const kasto::engine::LesePasswortFrage &) {
            ++gefragt;
            // True marks the question as cancelled, with no password.
            return kasto::engine::LesePasswortAntwort{true, QString()};
        };
        u.setZipFile(zip);
        u.setTestOnly(true);
        if (inAktion)
            u.beginneAktion();
        for (const QString &n : {u"a.txt"_s, u"b.txt"_s}) {
            QVERIFY(!u.ExtractFile(n));
            // Every refused call reports KeinPasswort.
            QCOMPARE(u.ergebnis().ursache(), Grund::KeinPasswort);
        }
        // beendeAktion is called in both rows, also when no action was begun.
        u.beendeAktion();
        // In an action one refusal holds for b.txt as well; outside, each call asks.
        QCOMPARE(gefragt, fragen);
    }

    // A symlink inside the target never carries a write out of it.
    void symlinkInTarget()
    {
        QTemporaryDir tmp;
        const QString draussen = tmp.filePath(u"draussen"_s);
        QVERIFY(testutil::writeFile(draussen + u"/datei.txt"_s, "bleibt"));
        const QString ziel = tmp.filePath(u"ziel"_s);
        QDir().mkpath(ziel);
        // "ordner" links to a folder outside the target and "link.txt" to a file there.
        QVERIFY(QFile::link(draussen, ziel + u"/ordner"_s));
        QVERIFY(QFile::link(draussen + u"/datei.txt"_s, ziel + u"/link.txt"_s));
        const QString zip = tmp.filePath(u"s.zip"_s);
        // Writes through the folder link, into the linked file by both paths, and one plain entry.
        QVERIFY(baueArchiv(zip, {{"ordner/neu.txt", "X"}, {"ordner/datei.txt", "X"}, {"link.txt", "X"}, {"ok.txt", "ok"}}));
        UnzipComponent u;
        Mitschnitt m(u);
        // JaAlle allows replacing existing names; the links must still never be followed out.
        u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::JaAlle; };
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        // The entries that would go through links fail, so the run fails as a whole.
        QVERIFY(!u.ExtractAll());
        // The outside folder holds its one file with its old bytes: nothing was added or
        // overwritten there.
        QCOMPARE(baum(draussen), (QMap<QString, QByteArray>{{u"datei.txt"_s, "bleibt"}}));
        // The plain entry comes out despite the failures.
        QCOMPARE(testutil::readFile(ziel + u"/ok.txt"_s), QByteArray("ok"));
    }

    // Modification time (to the second, odd ones too) and the executable bit come back; single
    // entries and folders by name.
    void attributesAndSingleEntries()
    {
        ENGINE_BRAUCHT(u"zip"_s);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        QVERIFY(testutil::writeFile(quelle + u"/bin/skript.sh"_s, "#!/bin/sh\necho hi\n"));
        QVERIFY(testutil::writeFile(quelle + u"/bin/daten.txt"_s, "daten"));
        // Only the script gets the executable bit, for owner, group and others.
        QFile::setPermissions(quelle + u"/bin/skript.sh"_s, QFile::permissions(quelle + u"/bin/skript.sh"_s)
                                                                | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        // 7 seconds is odd: DOS times hold even seconds only, so this second can only come back
        // from a finer time stored in the archive.
        const QDateTime zeit(QDate(2001, 2, 3), QTime(4, 5, 7));
        for (const QString &f : {u"/bin/skript.sh"_s, u"/bin/daten.txt"_s}) {
            QFile file(quelle + f);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(zeit, QFileDevice::FileModificationTime));
        }
        // "../a.zip" puts the archive in tmp, outside the tree zip packs.
        QCOMPARE(peer(u"zip"_s, {u"-qr"_s, u"../a.zip"_s, u"."_s}, quelle).exitCode, 0);
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(tmp.filePath(u"a.zip"_s));
        const QString ziel = tmp.filePath(u"z"_s);
        u.setTargetFolder(ziel);
        // A single file by its stored name; its folder is created as well.
        QVERIFY(u.ExtractFile(u"bin/skript.sh"_s));
        // The folder entry by its name with the slash extracts the folder, not the files in it.
        QVERIFY(u.ExtractFile(u"bin/"_s));
        // A name that is not in the archive fails, and the last text names it.
        QVERIFY(!u.ExtractFile(u"gibt/es/nicht.txt"_s));
        QVERIFY(m.letzter().contains(u"gibt/es/nicht.txt"_s));
        // Only the script: "bin/" brought no files along, and a non-empty folder gets no key of
        // its own in baum.
        QCOMPARE(baum(ziel).keys(), QStringList{u"bin/skript.sh"_s});
        const QFileInfo fi(ziel + u"/bin/skript.sh"_s);
        QVERIFY(fi.isExecutable());
        // The time comes back exactly, the odd second included.
        QCOMPARE(fi.lastModified(), zeit);
        QVERIFY(u.ExtractFile(u"bin/daten.txt"_s));
        // Only entries carrying the bit become executable.
        QVERIFY(!QFileInfo(ziel + u"/bin/daten.txt"_s).isExecutable());
    }

    // Every call leaves its reason as a value, with the text it showed last. A call that fails as
    // a whole has a reason of its own; failed entries carry theirs.
    void ergebnisGrund_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("test");
        // Empty runs ExtractAll; otherwise ExtractFile with this name.
        QTest::addColumn<QString>("eintrag"); // ExtractFile with it; "" = ExtractAll
        QTest::addColumn<Grund>("grund");
        // True when the call fails as a whole, with its own reason and no problems per entry.
        QTest::addColumn<bool>("ganzerAufruf");
        // Nothing is written, so the archive's path leads to no file.
        QTest::newRow("missing archive") << u"fehlt"_s << true << QString() << Grund::NichtGefunden << true;
        QTest::newRow("not a zip") << u"text"_s << true << QString() << Grund::KeinZip << true;
        // The archive name is left empty.
        QTest::newRow("no archive name") << u"ohneName"_s << true << QString() << Grund::KeinArchivName << true;
        // Extracting, which needs a target, with none set.
        QTest::newRow("no target folder") << u"ohneZiel"_s << false << QString() << Grund::KeinZielordner << true;
        // An intact archive without the entry asked for; that fails the whole call, not an entry.
        QTest::newRow("entry not in archive") << u"gut"_s << true << u"nix.txt"_s << Grund::EintragFehlt << true;
        QTest::newRow("crc error") << u"crc"_s << true << QString() << Grund::Crc << false;
        QTest::newRow("crc error, extracting") << u"crc"_s << false << u"x.bin"_s << Grund::Crc << false;
        QTest::newRow("wrong password") << u"falsch"_s << false << QString() << Grund::FalschesPasswort << false;
        QTest::newRow("no password") << u"ohnePasswort"_s << true << QString() << Grund::KeinPasswort << false;
        QTest::newRow("unsafe name") << u"boese"_s << false << QString() << Grund::UnsichererName << false;
        QTest::newRow("unsafe name by itself") << u"boese"_s << false << u"../boese.txt"_s << Grund::UnsichererName
                                               << false;
    }
    void ergebnisGrund()
    {
        QFETCH(QString, fall);
        QFETCH(bool, test);
        QFETCH(QString, eintrag);
        QFETCH(Grund, grund);
        QFETCH(bool, ganzerAufruf);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"e.zip"_s);
        if (fall == u"crc"_s) {
            QVERIFY(mitCrcFehler(zip, {{"a.txt", "a"}}, "x.bin"));
        } else if (fall == u"boese"_s) {
            QVERIFY(baueArchiv(zip, {{"gut.txt", "g"}, {"../boese.txt", "b"}}));
        } else if (fall == u"text"_s) {
            QVERIFY(testutil::writeFile(zip, "kein Archiv"));
        } else if (fall != u"fehlt"_s) {
            QVERIFY(baueArchiv(zip, {{"a.txt", QByteArray(5000, 'a')}}));
            int err = 0;
            zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, &err);
            QVERIFY(za);
            QCOMPARE(zip_file_set_encryption(za, 0, ZIP_EM_AES_256, "richtig"), 0);
            QCOMPARE(zip_close(za), 0);
        }
        UnzipComponent u;
        Mitschnitt m(u);
        QList<EintragErgebnis> gemeldet;
        // The problems reported one by one must match the result's list in number.
        connect(&u, &UnzipComponent::EintragProblem, this, [&gemeldet](const EintragErgebnis &p) { gemeldet << p; });
        if (fall == u"falsch"_s)
            u.passwortFrage = [](const auto &) { return kasto::engine::LesePasswortAntwort{false, u"falsch"_s}; };
        u.setZipFile(fall == u"ohneName"_s ? QString() : zip);
        u.setTestOnly(test);
        if (fall != u"ohneZiel"_s)
            u.setTargetFolder(tmp.filePath(u"ziel"_s));
        // Every row fails, whether it runs ExtractAll or one ExtractFile.
        QVERIFY(!(eintrag.isEmpty() ? u.ExtractAll() : u.ExtractFile(eintrag)));

        const Ergebnis &e = u.ergebnis();
        QVERIFY(!e.ok());
        // ursache() gives the call's own reason when it failed as a whole, else the reason of the
        // entry that failed.
        QCOMPARE(e.ursache(), grund);
        // e.grund stays Ok exactly when the failure comes from entries.
        QCOMPARE(e.grund != Grund::Ok, ganzerAufruf);
        // The result's text is the last status text shown.
        QCOMPARE(e.text, m.letzter());
        QCOMPARE(gemeldet.size(), e.probleme.size());
        if (ganzerAufruf) {
            QVERIFY(e.probleme.isEmpty());
            return;
        }
        const EintragErgebnis &p = e.probleme.last();
        QCOMPARE(p.grund, grund);
        QCOMPARE(gemeldet.last().name, p.name);
        QVERIFY(m.texte.contains(p.text));
        // The entry's text holds its name and the reason text, built with the libzip error code
        // where there is one.
        QVERIFY2(p.text.contains(p.name) && p.text.contains(kasto::engine::grundText(p.grund, p.zipFehler)),
                 qPrintable(p.text));
    }

    // A mixed run counts what was done, what failed and what was kept, entry by entry.
    void ergebnisZaehlung_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addColumn<qint64>("erledigt");
        QTest::addColumn<qint64>("uebersprungen");
        QTest::addColumn<QList<Grund>>("probleme");
        // Extracting: ordner/, ordner/a.txt and b.txt are done, alt.txt is kept since no overwrite
        // handler is set, and ../boese.txt and kaputt.bin fail; problems follow archive order.
        QTest::newRow("extract") << false << qint64(3) << qint64(1)
                                 << QList<Grund>{Grund::UnsichererName, Grund::Uebersprungen, Grund::Crc};
        // Testing: alt.txt counts as done too, nothing is kept, and only the two failures are
        // problems.
        QTest::newRow("test") << true << qint64(4) << qint64(0) << QList<Grund>{Grund::UnsichererName, Grund::Crc};
    }
    void ergebnisZaehlung()
    {
        QFETCH(bool, test);
        QFETCH(qint64, erledigt);
        QFETCH(qint64, uebersprungen);
        QFETCH(QList<Grund>, probleme);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"z.zip"_s);
        // Six entries: these four, then kaputt.bin and b.txt added by the helper.
        QVERIFY(mitCrcFehler(zip, {{"ordner/", {}}, {"ordner/a.txt", "a"}, {"../boese.txt", "b"}, {"alt.txt", "neu"}},
                             "kaputt.bin"));
        const QString ziel = tmp.filePath(u"ziel"_s);
        // An existing alt.txt, which without a handler is kept when extracting.
        QVERIFY(testutil::writeFile(ziel + u"/alt.txt"_s, "alt"));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        u.setTestOnly(test);
        u.setTargetFolder(ziel);
        QVERIFY(!u.ExtractAll());
        const Ergebnis &e = u.ergebnis();
        // The run itself went through; the failure comes only from entries.
        QCOMPARE(e.grund, Grund::Ok); // the run itself went through
        QCOMPARE(e.erledigt, erledigt);
        QCOMPARE(e.fehlgeschlagen, qint64(2));
        QCOMPARE(e.uebersprungen, uebersprungen);
        QList<Grund> gruende;
        for (const EintragErgebnis &p : e.probleme)
            gruende << p.grund;
        QCOMPARE(gruende, probleme);
        // kaputt.bin is the last problem, as it comes last among the failures in archive order.
        QCOMPARE(e.probleme.last().name, u"kaputt.bin"_s);
        QCOMPARE(e.ursache(), Grund::Crc);
        // The summary tells 2 failed of 6 entries and ends with the last problem's text.
        QCOMPARE(e.text, kasto::engine::texte::mitFehlern(2, 6, e.probleme.last().text));
        QCOMPARE(m.letzter(), e.text);
    }

    // Progress runs from 0 to the total of the work, and the idle hook gets its turn.
    void progress()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"g.zip"_s);
        // 700000 and 300000 random bytes: the total is 1000000, the sum of the uncompressed sizes.
        QVERIFY(baueArchiv(zip, {{"a.bin", testutil::randomBytes(700000)}, {"b.bin", testutil::randomBytes(300000, 2)}}));
        UnzipComponent u;
        QList<QPair<qint64, qint64>> schritte;
        connect(&u, &UnzipComponent::Progress, this, [&](qint64 c, qint64 t, const QString &) { schritte.append({c, t}); });
        int idle = 0;
        // The idle hook must run at least once while the megabyte is tested.
        u.idle = [&] { ++idle; };
        u.setZipFile(zip);
        u.setTestOnly(true);
        QVERIFY(u.ExtractAll());
        QVERIFY(idle > 0);
        QCOMPARE(schritte.first(), (QPair<qint64, qint64>(0, 1000000)));
        QCOMPARE(schritte.last(), (QPair<qint64, qint64>(1000000, 1000000)));
        // Each step is at least the one before and never above its total.
        for (qsizetype i = 1; i < schritte.size(); ++i)
            QVERIFY(schritte[i].first >= schritte[i - 1].first && schritte[i].first <= schritte[i].second);
    }
};

// The slots run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_EngineLesen)
#include "tst_engine_lesen.moc"
