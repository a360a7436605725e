// The ZIP structure reader over byte spans: the end of the archive (ZIP64 and leading bytes too),
// the entry headers, and the refusals for bytes that do not add up.
#include "testutil.h"
#include "zipformat/zipformat.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace Qt::StringLiterals;
namespace zf = kasto::zipformat;
using zf::Fehler;

namespace kasto::zipformat {
// Readable failures in QCOMPARE.
char *toString(Fehler f)
{
    // The array is indexed by the enum's value, so its order must follow the order of Fehler's
    // enumerators; qstrdup is used because QTest frees the returned string with delete[].
    static const char *const namen[] = {"Keiner", "KeinEnde", "Beschaedigt", "Abgeschnitten", "Signatur",
                                        "BereichFalsch"};
    return qstrdup(namen[int(f)]);
}
} // namespace kasto::zipformat

// This lets Fehler serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(kasto::zipformat::Fehler)

namespace {

// An all-ones 32-bit field tells a ZIP reader to take the value from the ZIP64 record or extra
// field instead.
constexpr quint64 kVoll = 0xFFFFFFFF;

zf::Bytes bytesVon(const QByteArray &b)
{
    // The span is built from the array's own data pointer, so the array must stay alive and
    // unchanged while the span is in use.
    return {reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())};
}

QByteArray text(zf::Bytes b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// Writes the low n bytes of v, least significant first; for example, le(0x0102, 2) gives
// "\x02\x01". Higher bytes are dropped.
QByteArray le(quint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char(v >> (8 * i));
    return b;
}

QByteArray ende(quint64 anzahl, quint64 cdGroesse, quint64 cdOffset, const QByteArray &kommentar = {})
{
    // This makes a 22-byte fixed part: signature, two zero disk numbers, the entry count twice,
    // directory size, directory offset and comment length. The comment follows.
    return "PK\5\6" + le(0, 4) + le(anzahl, 2) + le(anzahl, 2) + le(cdGroesse, 4) + le(cdOffset, 4)
         + le(quint64(kommentar.size()), 2) + kommentar;
}

// The ZIP64 end record (at `position` in the file) and its locator.
QByteArray ende64(quint64 anzahl, quint64 cdGroesse, quint64 cdOffset, quint64 position)
{
    // The ZIP64 record is 56 bytes long, and its size field holds the 44 bytes that follow the
    // first 12. The 20-byte locator after it stores `position`, which is absolute in the file.
    return "PK\6\6" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 8) + le(anzahl, 8) + le(anzahl, 8)
         + le(cdGroesse, 8) + le(cdOffset, 8) + "PK\6\7" + le(0, 4) + le(position, 8) + le(1, 4);
}

// The check endeFinden asks for positions in front of its span, over the whole file in memory.
bool zentralImSpeicher(void *kontext, uint64_t position)
{
    const auto *datei = static_cast<const QByteArray *>(kontext);
    // The position is an absolute offset into the whole file. Past the end, mid() returns fewer
    // than four bytes, so the check fails.
    return datei->mid(qsizetype(position), 4) == QByteArrayView("PK\1\2");
}

QByteArray extraFeld(quint16 id, const QByteArray &daten)
{
    // The layout is a 2-byte id, a 2-byte data length and then the data. A test that needs a false
    // length builds the field by hand instead.
    return le(id, 2) + le(quint64(daten.size()), 2) + daten;
}

QByteArray zentral(const QByteArray &name, const QByteArray &extra, const QByteArray &kommentar, quint64 kompGroesse,
                   quint64 groesse, quint64 lokalOffset)
{
    // The fixed part is 46 bytes, followed by name, extra and comment. Their lengths come from the
    // arrays themselves. The fixed values are checked again in zentralLesen().
    return "PK\1\2" + le(0x031E, 2) + le(20, 2) + le(0, 2) + le(8, 2) + le(0x7A21, 2) + le(0x5863, 2)
         + le(0x12345678, 4) + le(kompGroesse, 4) + le(groesse, 4) + le(quint64(name.size()), 2)
         + le(quint64(extra.size()), 2) + le(quint64(kommentar.size()), 2) + le(0, 4) + le(0x81A40000, 4)
         + le(lokalOffset, 4) + name + extra + kommentar;
}

// An archive of libzip: a deflated text, 200000 stored random bytes (so the file is longer than
// the end scan's reach), a folder, and with `aes` an AES-256 entry.
QByteArray libzipArchiv(const QString &pfad, const QByteArray &kommentar, bool aes)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    // zip_source_buffer is called with freep 0, so the buffers must live until zip_close; static
    // storage makes sure of that.
    static const QByteArray text = QByteArray("Zeile mit Text\n").repeated(400);
    // Seed 4 is the same as in archivVon, so every maker packs identical random bytes.
    static const QByteArray zufall = testutil::randomBytes(200000, 4);
    bool ok = zip_dir_add(z, "ordner/", ZIP_FL_ENC_UTF_8) >= 0;
    const zip_int64_t t =
        zip_file_add(z, "ordner/text.txt", zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0), 0);
    const zip_int64_t r = zip_file_add(z, "zufall.bin", zip_source_buffer(z, zufall.constData(), 200000, 0), 0);
    // The random file is stored uncompressed, so the archive keeps its 200000 bytes.
    ok = ok && t >= 0 && r >= 0 && zip_set_file_compression(z, zip_uint64_t(r), ZIP_CM_STORE, 0) == 0;
    if (ok && aes) {
        // The AES entry holds the first 500 bytes of the text.
        const zip_int64_t g = zip_file_add(z, "geheim.txt", zip_source_buffer(z, text.constData(), 500, 0), 0);
        ok = g >= 0 && zip_file_set_encryption(z, zip_uint64_t(g), ZIP_EM_AES_256, "geheim") == 0;
    }
    if (ok && !kommentar.isEmpty())
        ok = zip_set_archive_comment(z, kommentar.constData(), zip_uint16_t(kommentar.size())) == 0;
    // The archive is written only at zip_close. On any failure the handle is discarded and an
    // empty array is returned.
    if (!ok || zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    return testutil::readFile(pfad);
}

// An archive made by `macher` ("libzip", "libzip AES", "libzip Kommentar", "zip -fz", "7zz AES")
// as x.zip in `dir`; "" when the program fails.
QByteArray archivVon(const QString &macher, const QTemporaryDir &dir)
{
    // Every maker writes x.zip at this path, and zentralVerzeichnisWieLibzip reopens it there for
    // libzip.
    const QString zip = dir.filePath(u"x.zip"_s);
    if (macher.startsWith(u"libzip"_s))
        return libzipArchiv(zip, macher.contains(u"Kommentar"_s) ? "Ein Kommentar am Ende" : QByteArray(),
                            macher.contains(u"AES"_s));
    const QString quelle = dir.filePath(u"quelle"_s);
    testutil::writeFile(quelle + u"/ordner/text.txt"_s, QByteArray("Zeile mit Text\n").repeated(400));
    testutil::writeFile(quelle + u"/zufall.bin"_s, testutil::randomBytes(200000, 4));
    // "zip -fz" should produce ZIP64 records, as its row in endeFinden_data expects. The other
    // list makes 7zz add to a zip archive with password "geheim" and AES-256.
    const QStringList args = macher == u"zip -fz"_s
        ? QStringList{u"-qr"_s, u"-fz"_s, zip, u"."_s}
        : QStringList{u"a"_s, u"-tzip"_s, u"-pgeheim"_s, u"-mem=AES256"_s, zip, u"."_s};
    // The program is the maker's first word. It runs inside `quelle`, so paths in the archive are
    // relative to it.
    const testutil::ProcessResult r = testutil::run(macher.section(u' ', 0, 0), args, quelle);
    // A failed program yields an empty array, which callers reject with QVERIFY(!datei.isEmpty()).
    return r.exitCode == 0 ? testutil::readFile(zip) : QByteArray();
}

} // namespace

class tst_ZipFormat : public QObject
{
    Q_OBJECT

private slots:
    void littleEndian()
    {
        const uint8_t b[] = {0x01, 0x02, 0x03, 0x84, 0xFF, 0xFE, 0x07, 0x88};
        // le16(b + 2) reads 0x03 and then 0x84, which gives 0x8403. Bytes with the high bit set
        // show that no sign extension happens.
        QCOMPARE(zf::le16(b + 2), uint16_t(0x8403));
        QCOMPARE(zf::le32(b), uint32_t(0x84030201));
        QCOMPARE(zf::le64(b), uint64_t(0x8807FEFF84030201));
    }

    // The end record over the tail that one read of endeBereich() bytes gives.
    void endeFinden_data()
    {
        QTest::addColumn<QString>("macher"); // "": the bytes of `datei`
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<int>("stub"); // random bytes put in front
        QTest::addColumn<Fehler>("fehler");
        QTest::addColumn<qint64>("vorspann");
        QTest::addColumn<qint64>("anzahl");
        QTest::addColumn<bool>("zip64");
        const QByteArray keiner;
        // Without AES, libzip's archive holds three entries: the folder, the text and the random
        // file.
        QTest::newRow("libzip") << u"libzip"_s << keiner << 0 << Fehler::Keiner << 0LL << 3LL << false;
        // Offsets inside an archive count from its own start, so `vorspann` equals the number of
        // random bytes put in front.
        QTest::newRow("libzip, comment, leading bytes")
            << u"libzip Kommentar"_s << keiner << 5000 << Fehler::Keiner << 5000LL << 3LL << false;
        QTest::newRow("zip -fz, leading bytes")
            << u"zip -fz"_s << keiner << 4096 << Fehler::Keiner << 4096LL << 3LL << true;
        QTest::newRow("empty archive") << QString() << ende(0, 0, 0) << 0 << Fehler::Keiner << 0LL << 0LL << false;

        // The longest comment: the tail starts exactly at the ZIP64 end record.
        const QByteArray vor = testutil::randomBytes(7, 2) + QByteArray(10, 'd') + "PK\1\2" + QByteArray(88, 'c');
        // `vor` is 7 random bytes plus 102 archive bytes. The directory starts at archive offset
        // 10, which is file offset 17, and its 92 bytes end at 109, where the ZIP64 record begins.
        // The count 0xFFFF and the kVoll values send the reader to that record.
        QTest::newRow("ZIP64 by hand, longest comment")
            << QString()
            << vor + ende64(2, 92, 10, quint64(vor.size())) + ende(0xFFFF, kVoll, kVoll, QByteArray(0xFFFF, 'k')) << 0
            << Fehler::Keiner << 7LL << 2LL << true;
        // The directory of size 122 covers the header (46), the filler (56) and the locator (20).
        // The locator points to position 0, where no ZIP64 record lies, so the plain record is
        // used with vorspann 100.
        const QByteArray ohne64 = testutil::randomBytes(100, 3) + "PK\1\2" + QByteArray(42, 'c') + QByteArray(56, 'z')
                                + "PK\6\7" + QByteArray(16, '\0');
        QTest::newRow("locator without ZIP64 end record")
            << QString() << ohne64 + ende(1, 122, 0) << 0 << Fehler::Keiner << 100LL << 1LL << false;

        QTest::newRow("no record") << QString() << testutil::randomBytes(1000, 9) << 0 << Fehler::KeinEnde << 0LL
                                   << 0LL << false;
        // 21 bytes is one short of the fixed part of the record.
        QTest::newRow("shorter than a record")
            << QString() << ende(0, 0, 0).left(21) << 0 << Fehler::KeinEnde << 0LL << 0LL << false;
        // The comment length says 9 bytes, but only 8 follow, so the record is not accepted.
        QTest::newRow("comment cut short")
            << QString() << ende(0, 0, 0, "Kommentar").chopped(1) << 0 << Fehler::KeinEnde << 0LL << 0LL << false;
        QTest::newRow("bytes after the comment")
            << QString() << ende(0, 0, 0, "Kommentar") + 'x' << 0 << Fehler::Keiner << 0LL << 0LL << false;
        // A directory of 20 bytes from offset 0 would end at 20, beyond the record at offset 10.
        QTest::newRow("directory beyond the record")
            << QString() << QByteArray(10, 'c') + ende(1, 20, 0) << 0 << Fehler::Beschaedigt << 0LL << 0LL << false;
        // Offset 11 plus size 20 is 31, one past the record at offset 30.
        QTest::newRow("directory offset beyond the record")
            << QString() << QByteArray(30, 'c') + ende(1, 20, 11) << 0 << Fehler::Beschaedigt << 0LL << 0LL << false;
        // Offset ~0 plus size 2 wraps a 64-bit sum, so the check must catch the overflow rather
        // than compare the wrapped value.
        QTest::newRow("ZIP64 size + offset overflow")
            << QString() << QByteArray(100, 'c') + ende64(1, 2, ~0ULL, 100) + ende(1, kVoll, kVoll) << 0
            << Fehler::Beschaedigt << 0LL << 0LL << false;
        // A single 46-byte header cannot hold two entries, because two would need at least 92
        // bytes.
        QTest::newRow("more entries than the directory can hold")
            << QString() << QByteArray(100, 'c') + "PK\1\2" + QByteArray(42, 'c') + ende(2, 46, 100) << 0
            << Fehler::Beschaedigt << 0LL << 0LL << false;

        // What libzip, unzip and 7-Zip read, built from a real archive.
        const QString zip = u"libzip"_s;
        // For rows with a maker, `datei` describes a change to the made archive; endeFinden
        // applies it before reading.
        QTest::newRow("junk after the archive") << zip << QByteArray("Anhang nach dem Archiv") << 0
                                                << Fehler::Keiner << 0LL << 3LL << false;
        QTest::newRow("junk before and after") << zip << QByteArray("Anhang") << 3000 << Fehler::Keiner << 3000LL
                                               << 3LL << false;
        // The gap moves the end record away from the directory's end, so endeFinden skips the sum
        // check for this row.
        QTest::newRow("gap before the end record")
            << zip << QByteArray("gap:Lücke vor dem Endsatz") << 0 << Fehler::Keiner << 0LL << 3LL << false;
        // The inner record lies inside the real record's comment; as endeKandidaten shows, it is
        // not taken while the outer one holds.
        QTest::newRow("another archive in the comment")
            << zip << QByteArray("comment:") + ende(0, 0, 0) << 0 << Fehler::Keiner << 0LL << 3LL << false;
        QTest::newRow("another archive in the comment, leading bytes")
            << zip << QByteArray("comment:PK\1\2") + QByteArray(42, 'c') + ende(1, 46, 0) << 500 << Fehler::Keiner
            << 500LL << 3LL << false;
        // An appended record claiming one 46-byte entry at offset 0 must lose to the archive's
        // real end record with its three entries.
        QTest::newRow("false record in the data, real one behind")
            << zip << QByteArray("Anhang") + ende(1, 46, 0) << 0 << Fehler::Keiner << 0LL << 3LL << false;
    }

    void endeFinden()
    {
        QFETCH(QString, macher);
        QFETCH(QByteArray, datei);
        QFETCH(int, stub);
        QFETCH(Fehler, fehler);
        QFETCH(qint64, vorspann);
        QFETCH(qint64, anzahl);
        QFETCH(bool, zip64);
        QTemporaryDir dir;
        // Only zip needs a program here; the libzip makers run in-process.
        if (macher == u"zip -fz"_s && !testutil::haveProgram(u"zip"_s))
            QSKIP("Vergleichsprogramm zip fehlt");
        // With a maker, `datei` says what is done to its archive: bytes appended after it, a gap
        // put in front of its end record ("gap:"), or bytes appended to its comment ("comment:").
        QByteArray zusatz;
        if (!macher.isEmpty()) {
            zusatz = datei;
            datei = archivVon(macher, dir);
        }
        QVERIFY(!datei.isEmpty());
        if (zusatz.startsWith("gap:")) {
            const qsizetype e = datei.lastIndexOf("PK\5\6");
            datei.insert(e, zusatz.mid(4));
        } else if (zusatz.startsWith("comment:")) {
            const QByteArray anhang = zusatz.mid(8);
            const qsizetype e = datei.lastIndexOf("PK\5\6");
            // The comment length sits at offset 20 of the record (4+4+2+2+4+4). Raising it by the
            // appended size makes those bytes part of the comment.
            const quint64 alt = quint64(uchar(datei[e + 20])) | (quint64(uchar(datei[e + 21])) << 8);
            datei.replace(e + 20, 2, le(alt + quint64(anhang.size()), 2));
            datei += anhang;
        } else {
            datei += zusatz;
        }
        // The bytes are put in front after every change, so all absolute positions shift by `stub`
        // while the offsets inside the archive stay the same.
        datei.prepend(testutil::randomBytes(stub, 6));

        // Only the tail that one read of endeBereich() bytes would give is passed, as a reader of
        // the file would get it. The callback reaches the rest through &datei.
        const QByteArray tail = datei.right(qsizetype(zf::endeBereich(quint64(datei.size()))));
        const zf::EndeErgebnis r = zf::endeFinden(bytesVon(tail), quint64(datei.size()), zentralImSpeicher, &datei);
        QCOMPARE(r.fehler, fehler);
        if (fehler != Fehler::Keiner)
            return;
        const zf::Ende &e = r.ende;
        QCOMPARE(qint64(e.vorspann), vorspann);
        QCOMPARE(qint64(e.anzahl), anzahl);
        QCOMPARE(e.zip64, zip64);
        QCOMPARE(datei.mid(qsizetype(e.position), 4), QByteArray("PK\5\6"));
        // `endePosition` is where the directory ends: at the ZIP64 record when one is used,
        // otherwise at the plain record.
        QCOMPARE(datei.mid(qsizetype(e.endePosition), 4), zip64 ? QByteArray("PK\6\6") : QByteArray("PK\5\6"));
        if (!zusatz.startsWith("gap:"))
            QCOMPARE(e.vorspann + e.cdOffset + e.cdGroesse, e.endePosition);
        if (!macher.isEmpty()) {
            // Archives from a maker start with a local header exactly where the leading bytes
            // stop.
            QCOMPARE(datei.mid(qsizetype(e.vorspann), 4), QByteArray("PK\3\4"));
            QCOMPARE(datei.mid(qsizetype(e.vorspann + e.cdOffset), 4), QByteArray("PK\1\2"));
        }
    }

    // Every record whose comment fits is a candidate, front to back. One inside the comment of
    // another is not taken; without the outer one it would be.
    void endeKandidaten()
    {
        // `innen` is 23 bytes, so the file is 46 + 22 + 23 = 91 bytes long. The outer record sits
        // at 46 and the inner one at 68, which is the start of the outer comment.
        const QByteArray innen = ende(0, 0, 0, "x");
        const QByteArray datei = QByteArray(46, 'c') + ende(1, 46, 0, innen);
        const zf::Bytes b = bytesVon(datei);
        const std::optional<size_t> erster = zf::endeKandidat(b, 0);
        QVERIFY(erster);
        QCOMPARE(*erster, size_t(46));
        const std::optional<size_t> zweiter = zf::endeKandidat(b, *erster + 1);
        QVERIFY(zweiter);
        QCOMPARE(*zweiter, size_t(datei.size() - innen.size()));
        QVERIFY(!zf::endeKandidat(b, *zweiter + 1));

        // The outer directory is not a directory: then the inner record is the end.
        QCOMPARE(zf::endeFinden(b, b.size()).ende.position, quint64(*zweiter));
        QByteArray mitVerzeichnis = datei;
        // With a header signature at offset 0, the outer directory check passes, so the outer
        // record wins with its one entry. No callback is needed because the span is the whole
        // file.
        mitVerzeichnis.replace(0, 4, "PK\1\2");
        const zf::EndeErgebnis aussen = zf::endeFinden(bytesVon(mitVerzeichnis), b.size());
        QCOMPARE(aussen.fehler, Fehler::Keiner);
        QCOMPARE(aussen.ende.position, quint64(*erster));
        QCOMPARE(aussen.ende.anzahl, quint64(1));
    }

    // A span that does not fit its file is refused rather than read as something else.
    void spanPasstNicht()
    {
        const QByteArray vor = QByteArray(100, 'c');
        // The 100-byte directory from offset 0 ends where the 56-byte ZIP64 record begins; the
        // 20-byte locator and the 22-byte record follow it.
        const QByteArray datei = vor + ende64(1, 100, 0, 100) + ende(1, kVoll, kVoll);
        const zf::Bytes b = bytesVon(datei);
        QCOMPARE(zf::endeFinden(b, b.size()).ende.zip64, true);
        // Only the last record given: its ZIP64 numbers lie outside the span.
        QCOMPARE(zf::endeFinden(b.last(zf::kEndeLaenge), b.size()).fehler, Fehler::BereichFalsch);
        // A file size one byte smaller than the span cannot hold it, so the span is refused.
        QCOMPARE(zf::endeFinden(b, b.size() - 1).fehler, Fehler::BereichFalsch);
        // Offset 0 holds 'c' bytes, not a record signature.
        QCOMPARE(zf::endeLesen(b, b.size(), 0).fehler, Fehler::Signatur);
        // From this position a full record would run one byte past the end of the span.
        QCOMPARE(zf::endeLesen(b, b.size(), b.size() - zf::kEndeLaenge + 1).fehler, Fehler::BereichFalsch);
    }

    void zentralLesen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Fehler>("fehler");
        QTest::addColumn<QByteArrayList>("texte"); // name, comment
        QTest::addColumn<quint64>("groesse");
        QTest::addColumn<quint64>("kompGroesse");
        QTest::addColumn<quint64>("lokalOffset");
        QTest::addColumn<QList<int>>("aes"); // version, strength, method
        QTest::addColumn<int>("laenge");
        const QList<int> ohneAes{0, 0, 0};

        const QByteArray plain = zentral("a/b.txt", extraFeld(0x5455, "\1abcd"), "Notiz", 10, 20, 30);
        QTest::newRow("plain, next header behind")
            << plain + zentral("c", {}, {}, 1, 1, 1) << Fehler::Keiner << QByteArrayList{"a/b.txt", "Notiz"} << 20ULL
            << 10ULL << 30ULL << ohneAes << 46 + 7 + 9 + 5;
        // The values appear in the order size, compressed size, local offset, which gives groesse
        // 5e9, kompGroesse 4e9 and lokalOffset 6e9.
        const QByteArray alle64 = extraFeld(0x0001, le(5000000000, 8) + le(4000000000, 8) + le(6000000000, 8));
        QTest::newRow("ZIP64 extra for all three")
            << zentral("gross", alle64, {}, kVoll, kVoll, kVoll) << Fehler::Keiner << QByteArrayList{"gross", ""}
            << 5000000000ULL << 4000000000ULL << 6000000000ULL << ohneAes << 46 + 5 + 28;
        // Only the offset is set to kVoll, so the ZIP64 field holds a single 8-byte value, read as
        // the offset; both sizes come from the fixed part.
        QTest::newRow("ZIP64 extra for the offset only, after another field")
            << zentral("weit", extraFeld(0x5455, "\1abcd") + extraFeld(0x0001, le(7000000000, 8)), "k", 10, 20, kVoll)
            << Fehler::Keiner << QByteArrayList{"weit", "k"} << 20ULL << 10ULL << 7000000000ULL << ohneAes
            << 46 + 4 + 9 + 12 + 1;
        QTest::newRow("AES")
            << zentral("geheim", extraFeld(0x9901, le(2, 2) + "AE" + '\3' + le(8, 2)), {}, 40, 12, 0)
            << Fehler::Keiner << QByteArrayList{"geheim", ""} << 12ULL << 40ULL << 0ULL << QList<int>{2, 3, 8}
            << 46 + 6 + 11;
        QTest::newRow("extra field claiming more than there is")
            << zentral("x", le(0x9901, 2) + le(7, 2) + QByteArray("\2\0AE\3", 5), {}, 1, 2, 3) << Fehler::Keiner
            << QByteArrayList{"x", ""} << 2ULL << 1ULL << 3ULL << ohneAes << 46 + 1 + 9;
        // 45 bytes is one short of the 46-byte fixed part.
        QTest::newRow("cut in the fixed part")
            << plain.left(45) << Fehler::Abgeschnitten << QByteArrayList() << 0ULL << 0ULL << 0ULL << ohneAes << 0;
        QTest::newRow("comment cut short")
            << plain.chopped(1) << Fehler::Abgeschnitten << QByteArrayList() << 0ULL << 0ULL << 0ULL << ohneAes << 0;
        QTest::newRow("local header instead")
            << "PK\3\4" + plain.mid(4) << Fehler::Signatur << QByteArrayList() << 0ULL << 0ULL << 0ULL << ohneAes
            << 0;
    }

    void zentralLesen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Fehler, fehler);
        QFETCH(QByteArrayList, texte);
        QFETCH(quint64, groesse);
        QFETCH(quint64, kompGroesse);
        QFETCH(quint64, lokalOffset);
        QFETCH(QList<int>, aes);
        QFETCH(int, laenge);
        const zf::Zentral z = zf::zentralLesen(bytesVon(bytes));
        QCOMPARE(z.fehler, fehler);
        if (fehler != Fehler::Keiner)
            return;
        const zf::ZentralDaten &d = z.daten;
        // The name and the comment are spans into `bytes`; text() copies them for the comparison.
        QCOMPARE((QByteArrayList{text(z.name), text(z.kommentar)}), texte);
        QCOMPARE(d.groesse, groesse);
        QCOMPARE(d.kompGroesse, kompGroesse);
        QCOMPARE(d.lokalOffset, lokalOffset);
        QCOMPARE((QList<int>{d.aesVersion, d.aesStaerke, d.aesMethode}), aes);
        // `laenge` is what a caller steps by to reach the next header, as
        // zentralVerzeichnisWieLibzip does.
        QCOMPARE(int(z.laenge), laenge);
        QCOMPARE(d.erstelltMit, uint16_t(0x031E));
        QCOMPARE(d.methode, uint16_t(8));
        QCOMPARE(d.dosZeit, uint16_t(0x7A21));
        QCOMPARE(d.dosDatum, uint16_t(0x5863));
        QCOMPARE(d.crc, 0x12345678u);
        QCOMPARE(d.externeAttribute, 0x81A40000u);
    }

    void lokalLesen()
    {
        // The fixed part is 30 bytes, with flags 8, CRC 0xCAFE, compressed size 7, size 9, name
        // length 5 and extra length 11. Only the name follows, yet the read must succeed.
        const QByteArray kopf = "PK\3\4" + le(20, 2) + le(8, 2) + le(0, 2) + le(0, 4) + le(0xCAFE, 4) + le(7, 4)
                              + le(9, 4) + le(5, 2) + le(11, 2) + "a.txt";
        const zf::Lokal l = zf::lokalLesen(bytesVon(kopf));
        QCOMPARE(l.fehler, Fehler::Keiner);
        QCOMPARE(l.flags, uint16_t(8));
        QCOMPARE(l.crc, 0xCAFEu);
        // The data starts after the 30 fixed bytes, the 5-byte name and the 11 extra bytes: 46 in
        // all.
        QCOMPARE(l.datenAbstand(), quint64(30 + 5 + 11));
        // 29 bytes is one short of the fixed part.
        QCOMPARE(zf::lokalLesen(bytesVon(kopf.left(29))).fehler, Fehler::Abgeschnitten);
        QCOMPARE(zf::lokalLesen(bytesVon("PK\1\2" + kopf.mid(4))).fehler, Fehler::Signatur);
    }

    // The whole central directory of other makers' archives, walked header by header, says what
    // libzip says; every local header is where it points.
    void zentralVerzeichnisWieLibzip_data()
    {
        QTest::addColumn<QString>("macher");
        QTest::newRow("libzip AES") << u"libzip AES"_s;
        QTest::newRow("zip -fz") << u"zip -fz"_s;
        QTest::newRow("7zz AES") << u"7zz AES"_s;
    }

    void zentralVerzeichnisWieLibzip()
    {
        QFETCH(QString, macher);
        const QString programm = macher.section(u' ', 0, 0);
        if (programm != u"libzip"_s && !testutil::haveProgram(programm))
            QSKIP("Vergleichsprogramm fehlt");
        QTemporaryDir dir;
        const QByteArray datei = archivVon(macher, dir);
        QVERIFY(!datei.isEmpty());
        const zf::Bytes b = bytesVon(datei);
        // The end is read from the tail alone, without a callback, as a reader of the file would.
        const zf::EndeErgebnis ende = zf::endeFinden(b.last(zf::endeBereich(b.size())), b.size());
        QCOMPARE(ende.fehler, Fehler::Keiner);

        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(dir.filePath(u"x.zip"_s)).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        // The guard discards the handle on every exit, including a failed QCOMPARE.
        const auto schliessen = qScopeGuard([za] { zip_discard(za); });
        QCOMPARE(ende.ende.anzahl, quint64(zip_get_num_entries(za, 0)));
        // Because the span ends with the directory, a header that runs past it is cut off rather
        // than read from the bytes behind.
        zf::Bytes cd = b.subspan(ende.ende.vorspann + ende.ende.cdOffset, ende.ende.cdGroesse);
        for (zip_uint64_t i = 0; i < ende.ende.anzahl; ++i) {
            const zf::Zentral z = zf::zentralLesen(cd);
            QCOMPARE(z.fehler, Fehler::Keiner);
            // The span steps by each header's full length, so after the last entry nothing may
            // remain; the check after the loop confirms this.
            cd = cd.subspan(z.laenge);
            zip_stat_t st;
            // ZIP_FL_ENC_RAW gives the name as stored bytes, the same form zentralLesen returns.
            QCOMPARE(zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st), 0);
            const QByteArray name = text(z.name);
            QCOMPARE(name, QByteArray(st.name));
            QCOMPARE(z.daten.groesse, quint64(st.size));
            QCOMPARE(z.daten.kompGroesse, quint64(st.comp_size));
            QCOMPARE(z.daten.crc, st.crc);
            const bool aes = st.encryption_method == ZIP_EM_AES_256;
            QCOMPARE(z.daten.aesStaerke, uint8_t(aes ? 3 : 0));
            // The test expects method 99 exactly for AES entries; the compression method that
            // libzip reports is then the one held in aesMethode.
            QCOMPARE(z.daten.methode == 99, aes);
            QCOMPARE(aes ? z.daten.aesMethode : z.daten.methode, uint16_t(st.comp_method));

            // lokalOffset is used as an absolute offset without adding vorspann, since these
            // archives have nothing in front.
            const zf::Lokal l = zf::lokalLesen(b.subspan(z.daten.lokalOffset));
            QCOMPARE(l.fehler, Fehler::Keiner);
            // The name must follow the local header's fixed part right at the offset the directory
            // gives.
            QCOMPARE(datei.mid(qsizetype(z.daten.lokalOffset + zf::kLokalLaenge), l.nameLaenge), name);
        }
        QVERIFY(cd.empty());
    }
};

QTEST_GUILESS_MAIN(tst_ZipFormat)
#include "tst_zipformat.moc"
