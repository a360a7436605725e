/*
 * Gives the engine read access to ZIP archives through libzip, plus helpers for entry names.
 * oeffneLesend opens an archive directly and, only when libzip finds no archive or a damaged one,
 * retries from behind leading bytes found by endeInDatei and vorspannBytes. Two AES helpers look
 * at encrypted entries whose CRC is zero and check their authentication code by hand. The rest
 * classifies entries, turns stored names into relative target paths and back, and matches names
 * against patterns with * and ?.
 */
#include "core/engine/zipzugriff.h"

#include "core/common/dateisystem.h"
#include "core/common/zeilentext.h"
#include "core/engine/ergebnis.h"
#include "zipformat/zipformat.h"

#include <QDir>
#include <QFile>

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <array>
#include <limits>
#include <cstring>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace kasto::engine {

namespace {

// For the end record search: whether a central directory header starts at that place.
bool zentralInDatei(void *kontext, uint64_t position)
{
    auto *f = static_cast<QFile *>(kontext);
    // Positions beyond the qint64 range are rejected, so seek never gets a wrapped negative
    // offset.
    return position <= uint64_t(std::numeric_limits<qint64>::max()) && f->seek(qint64(position))
           && f->read(4) == QByteArrayView("PK\1\2");
}

} // namespace

zipformat::EndeErgebnis endeInDatei(QFile &f)
{
    const quint64 size = quint64(f.size());
    // Only the tail that zipformat::endeBereich sizes for this file is read, and endeFinden may
    // look further into the file through zentralInDatei. A failed seek or a short read yields a
    // default EndeErgebnis.
    const qint64 tailLen = qint64(zipformat::endeBereich(size));
    if (!f.seek(qint64(size) - tailLen))
        return {};
    const QByteArray tail = f.read(tailLen);
    if (tail.size() != tailLen)
        return {};
    const zipformat::Bytes bytes(reinterpret_cast<const uint8_t *>(tail.constData()), size_t(tail.size()));
    return zipformat::endeFinden(bytes, size, zentralInDatei, &f);
}

qint64 vorspannBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const zipformat::EndeErgebnis ende = endeInDatei(f);
    // -1 for an unreadable file or one with no end record found, and 0 for an archive that starts
    // at the front.
    return ende.fehler == zipformat::Fehler::Keiner ? qint64(ende.ende.vorspann) : -1;
}

ZipHandle oeffneLesend(const QString &path, qint64 *vorspann, int *zipFehler)
{
    *vorspann = 0;
    if (!QFileInfo(path).isFile()) {
        *zipFehler = QFileInfo::exists(path) ? ZIP_ER_OPEN : ZIP_ER_NOENT;
        return {};
    }
    // libzip reads every archive whose offsets are right (also with bytes after it, or a gap in
    // front of its end record); only what it takes for no archive may have leading bytes.
    const QByteArray local = sys::name(path);
    ZipHandle direkt(zip_open(local.constData(), ZIP_RDONLY, zipFehler));
    if (!direkt && (*zipFehler == ZIP_ER_SEEK || *zipFehler == ZIP_ER_READ)) {
        // A file that reads fine but whose numbers lead libzip outside of it is damaged.
        QFile f(path);
        char c = 0;
        // A file that cannot yield even one byte keeps libzip's seek or read error.
        if (f.open(QIODevice::ReadOnly) && f.read(&c, 1) == 1)
            *zipFehler = ZIP_ER_INCONS;
    }
    // Success, or any error other than no-archive and damaged, ends here, because only those two
    // may mean an archive behind leading bytes.
    if (direkt || (*zipFehler != ZIP_ER_NOZIP && *zipFehler != ZIP_ER_INCONS))
        return direkt;
    const qint64 leading = vorspannBytes(path);
    // With 0 leading bytes, libzip has already refused the whole file, so *zipFehler keeps its
    // error.
    if (leading <= 0)
        return {};
    zip_error_t error;
    zip_error_init(&error);
    // The file source starts at offset leading with length -1, meaning the rest of the file, so
    // libzip sees the ZIP data as if the leading bytes were absent.
    zip_source_t *src = zip_source_file_create(local.constData(), zip_uint64_t(leading), -1, &error);
    if (!src) {
        *zipFehler = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return {};
    }
    ZipHandle za(zip_open_from_source(src, ZIP_RDONLY, &error));
    if (!za) {
        // zip_open_from_source leaves the source with the caller on failure, so it is freed here.
        zip_source_free(src);
        *zipFehler = zip_error_code_zip(&error);
    } else {
        *vorspann = leading;
    }
    zip_error_fini(&error);
    return za;
}

QString grund(int zipError)
{
    // Code 0 where an error was expected still names libzip.
    const Grund g = grundVonZip(zipError);
    return grundText(g == Grund::Ok ? Grund::Libzip : g, zipError);
}

QString grund(zip_error_t *err) { return grund(zip_error_code_zip(err)); }

QString eintragName(zip_t *za, zip_uint64_t index)
{
    // The name is decoded by libzip's guess of its encoding and then read as UTF-8, and null gives
    // an empty string.
    const char *n = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    return n ? QString::fromUtf8(n) : QString();
}

// libzip keeps the AES extra field to itself; the stat tells the strength, and a CRC of 0
// (AE-2) is what it then wrongly compares with.
bool aesOhneCrc(zip_t *za, zip_uint64_t index)
{
    zip_stat_t st;
    const zip_uint64_t noetig = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    // All three stat fields must be valid, and only AES entries qualify.
    return zip_stat_index(za, index, 0, &st) == 0 && (st.valid & noetig) == noetig && st.crc == 0
           && st.size >= 20
           && (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192
               || st.encryption_method == ZIP_EM_AES_256);
}

bool aesEchtheitOk(zip_t *za, zip_uint64_t index, const QByteArray &passwort)
{
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        return false;
    // The key length follows the method, 16, 24 or 32 bytes, and the salt is half that. Any other
    // method is treated as 32.
    const int staerke = st.encryption_method == ZIP_EM_AES_128 ? 1 : st.encryption_method == ZIP_EM_AES_192 ? 2 : 3;
    const int keyLen = 8 + 8 * staerke;
    const int saltLen = keyLen / 2;
    // The stored data is salt, a 2-byte check value, the ciphertext and a 10-byte code. AES-256
    // with comp_size 1000 leaves 1000 - 16 - 2 - 10 = 972 bytes of ciphertext.
    const qint64 textLen = qint64(st.comp_size) - saltLen - 2 - 10;
    if (textLen < 0)
        return false;
    // ZIP_FL_ENCRYPTED gives the stored bytes undecrypted, so the HMAC runs over the ciphertext.
    zip_file_t *zf = zip_fopen_index(za, index, ZIP_FL_ENCRYPTED);
    if (!zf)
        return false;
    auto lies = [zf](qint64 n) {
        QByteArray b(n, Qt::Uninitialized);
        // A short read gives an empty array, which fails the checks that follow.
        return zip_fread(zf, b.data(), zip_uint64_t(n)) == n ? b : QByteArray();
    };
    const QByteArray kopf = lies(saltLen + 2);
    // PBKDF2-HMAC-SHA1, 1000 rounds: AES key, HMAC key, password check value.
    std::array<uint8_t, 2 * 32 + 2> schluessel{};
    const auto *salz = reinterpret_cast<const uint8_t *>(kopf.constData());
    pbkdf2_hmac_sha1(size_t(passwort.size()), reinterpret_cast<const uint8_t *>(passwort.constData()), 1000,
                     size_t(saltLen), salz, 2 * size_t(keyLen) + 2, schluessel.data());
    // The last two derived bytes must equal the stored check value, and a mismatch stops before
    // any ciphertext is read.
    bool ok = kopf.size() == saltLen + 2 && std::memcmp(schluessel.data() + 2 * size_t(keyLen), salz + saltLen, 2) == 0;
    hmac_sha1_ctx mac;
    hmac_sha1_set_key(&mac, size_t(keyLen), schluessel.data() + keyLen);
    // The ciphertext is fed to the HMAC in 1 MiB blocks, and an empty block ends the loop as a
    // failure.
    for (qint64 rest = textLen; ok && rest > 0;) {
        const QByteArray block = lies(qMin<qint64>(rest, 1 << 20));
        ok = !block.isEmpty();
        hmac_sha1_update(&mac, size_t(block.size()), reinterpret_cast<const uint8_t *>(block.constData()));
        rest -= block.size();
    }
    std::array<uint8_t, SHA1_DIGEST_SIZE> pruef{};
    hmac_sha1_digest(&mac, pruef.size(), pruef.data());
    // Only the first 10 bytes of the SHA-1 HMAC are stored, and only those are compared.
    ok = ok && lies(10) == QByteArrayView(pruef.data(), 10);
    zip_fclose(zf);
    return ok;
}

namespace {

constexpr zip_uint32_t dosOrdnerBit = 0x10;

bool mitLaufwerk(const QString &pfad)
{
    // Only a letter followed by a colon counts, so "1:x" is no drive.
    return pfad.size() >= 2 && pfad.at(1) == u':' && pfad.at(0).isLetter();
}

// The kind, for a caller that has the stored name already.
Art artMitName(zip_t *za, zip_uint64_t index, const QString &name)
{
    // A trailing slash or backslash marks a folder whatever the attributes say, and an entry whose
    // attributes cannot be read counts as a file.
    if (name.endsWith(u'/') || name.endsWith(u'\\'))
        return Art::Ordner;
    zip_uint8_t system = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attr) != 0)
        return Art::Datei;
    switch (system) {
    case ZIP_OPSYS_DOS:
    case ZIP_OPSYS_OS_2:
    case ZIP_OPSYS_WINDOWS_NTFS:
    case ZIP_OPSYS_VFAT: return (attr & dosOrdnerBit) ? Art::Ordner : Art::Datei;
    case ZIP_OPSYS_UNIX: {
        // Unix keeps st_mode in the upper 16 bits of the external attributes.
        const mode_t mode = mode_t(attr >> 16);
        return S_ISDIR(mode) ? Art::Ordner : S_ISLNK(mode) ? Art::Link : Art::Datei;
    }
    default: return Art::Datei;
    }
}

} // namespace

Art eintragArt(zip_t *za, zip_uint64_t index)
{
    return artMitName(za, index, eintragName(za, index));
}

QString gelisteterName(zip_t *za, zip_uint64_t index)
{
    const QString name = eintragName(za, index);
    const bool ohneTrenner = !name.endsWith(u'/') && !name.endsWith(u'\\');
    const QString sichtbar = ohneSteuerzeichen(name);
    // A folder known only from its attributes gets a slash in its listed name, so it lists like
    // one stored with a trailing slash.
    return ohneTrenner && artMitName(za, index, name) == Art::Ordner ? sichtbar + u'/' : sichtbar;
}

bool meintEintrag(zip_t *za, zip_uint64_t index, const QString &angabe)
{
    // An entry matches by its raw stored name or by its listed form, so "docs/" finds a folder
    // stored as "docs".
    return eintragName(za, index) == angabe || gelisteterName(za, index) == angabe;
}

Zielpfad zielpfad(const QString &entryName)
{
    if (entryName.isEmpty())
        return {{}, NamensMangel::Leer};
    if (hatSteuerzeichen(entryName))
        return {{}, NamensMangel::Steuerzeichen};
    QString n = entryName;
    // Backslashes count as separators, and empty or "." pieces are dropped. For example, "a\\.\\b"
    // gives "a/b", "/etc/x" is Absolut and "a/../b" is Elternordner.
    n.replace(u'\\', u'/');
    const QStringList alle = n.split(u'/', Qt::SkipEmptyParts);
    if (alle.isEmpty())
        return {{}, NamensMangel::NurTrenner};
    // This runs before the Absolut check, so "/./" is reported as NurPunkte.
    if (std::all_of(alle.cbegin(), alle.cend(), [](const QString &t) { return t == u"."_s; }))
        return {{}, NamensMangel::NurPunkte};
    if (n.startsWith(u'/'))
        return {{}, NamensMangel::Absolut};
    if (mitLaufwerk(n))
        return {{}, NamensMangel::Laufwerk};
    QStringList teile;
    for (const QString &t : alle) {
        if (t == u".."_s)
            return {{}, NamensMangel::Elternordner};
        if (t != u"."_s)
            teile << t;
    }
    // "./C:/x" starts with a drive once its "." is gone.
    const QString pfad = teile.join(u'/');
    if (mitLaufwerk(pfad))
        return {{}, NamensMangel::Laufwerk};
    return {pfad, NamensMangel::Keiner};
}

QString sichererPfad(const QString &entryName)
{
    return zielpfad(entryName).rel;
}

QString speicherName(const QString &filePath, bool noPaths)
{
    QString p = filePath;
    p.replace(u'\\', u'/');
    // With noPaths only the last piece stays, and a name ending in a separator gives an empty
    // string.
    if (noPaths)
        return p.mid(p.lastIndexOf(u'/') + 1);
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter())
        p = p.mid(2);
    QStringList teile;
    // ".." removes the previous piece but never climbs above the root. "C:\\a\\..\\..\\b" loses
    // its drive and becomes "b".
    for (const QString &t : p.split(u'/', Qt::SkipEmptyParts)) {
        if (t == u".."_s) {
            if (!teile.isEmpty())
                teile.removeLast();
        } else if (t != u"."_s) {
            teile << t;
        }
    }
    return teile.join(u'/');
}

namespace {

constexpr uint kStern = '*';
constexpr uint kFrage = '?';

// The text as code points, folded where case does not count.
QList<uint> zeichen(const QString &text, Qt::CaseSensitivity cs)
{
    // toUcs4 joins surrogate pairs first, so case folding works on whole code points.
    QList<uint> z = text.toUcs4();
    if (cs == Qt::CaseInsensitive) {
        for (uint &c : z)
            c = QChar::toCaseFolded(char32_t(c));
    }
    return z;
}

} // namespace

// The pattern is folded once here, with the same rule that passt applies to each text.
Muster::Muster(const QString &muster, Qt::CaseSensitivity cs)
    : m_zeichen(zeichen(muster, cs))
    , m_cs(cs)
{}

// Greedy, going back only to the last "*": at most length of text times length of pattern steps,
// where a backtracking regular expression gives up (and then reports no match) on "*a*a*a…".
bool Muster::passt(const QString &text) const
{
    const QList<uint> t = zeichen(text, m_cs);
    const QList<uint> &m = m_zeichen;
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype stern = -1; // the last "*" passed, and the text position it took over from
    qsizetype ab = 0;
    // On a mismatch, the last "*" absorbs one more text character and matching resumes after it.
    // Tracing "a*c" on "abcd": the "*" first absorbs nothing, then "b", then c matches, d fails,
    // the "*" absorbs up to the end, and c is left unmatched, so the result is false.
    while (i < t.size()) {
        if (j < m.size() && m[j] == kStern) {
            stern = j++;
            ab = i;
        } else if (j < m.size() && (m[j] == kFrage || m[j] == t[i])) {
            ++i;
            ++j;
        } else if (stern >= 0) {
            j = stern + 1;
            i = ++ab;
        } else {
            return false;
        }
    }
    // Trailing stars match empty text, so "ab*" matches "ab".
    while (j < m.size() && m[j] == kStern)
        ++j;
    return j == m.size();
}

bool passtMuster(const QString &text, const QString &muster, Qt::CaseSensitivity cs)
{
    // The pattern is built and folded on every call, and a Muster kept by the caller avoids this
    // for repeated texts.
    return Muster(muster, cs).passt(text);
}

} // namespace kasto::engine
