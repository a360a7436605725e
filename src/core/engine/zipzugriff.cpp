#include "core/engine/zipzugriff.h"

#include "core/engine/ergebnis.h"
#include "zipformat/zipformat.h"

#include <QDir>
#include <QFile>

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kasto::engine {

qint64 vorspannBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = f.size();
    const qint64 tailLen = qint64(zipformat::endeBereich(quint64(size)));
    if (!f.seek(size - tailLen))
        return -1;
    const QByteArray tail = f.read(tailLen);
    if (tail.size() != tailLen)
        return -1;
    const zipformat::Bytes bytes(reinterpret_cast<const uint8_t *>(tail.constData()), size_t(tail.size()));
    const zipformat::EndeErgebnis ende = zipformat::endeFinden(bytes, quint64(size));
    return ende.fehler == zipformat::Fehler::Keiner ? qint64(ende.ende.vorspann) : -1;
}

ZipHandle oeffneLesend(const QString &path, qint64 *vorspann, int *zipFehler)
{
    *vorspann = 0;
    if (!QFileInfo(path).isFile()) {
        *zipFehler = QFileInfo::exists(path) ? ZIP_ER_OPEN : ZIP_ER_NOENT;
        return {};
    }
    const QByteArray local = QFile::encodeName(path);
    const qint64 leading = vorspannBytes(path);
    if (leading <= 0)
        return ZipHandle(zip_open(local.constData(), ZIP_RDONLY, zipFehler));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_file_create(local.constData(), zip_uint64_t(leading), -1, &error);
    if (!src) {
        *zipFehler = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return {};
    }
    ZipHandle za(zip_open_from_source(src, ZIP_RDONLY, &error));
    if (!za) {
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
    const char *n = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    return n ? QString::fromUtf8(n) : QString();
}

// libzip keeps the AES extra field to itself; the stat tells the strength, and a CRC of 0
// (AE-2) is what it then wrongly compares with.
bool aesOhneCrc(zip_t *za, zip_uint64_t index)
{
    zip_stat_t st;
    const zip_uint64_t noetig = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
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
    const int staerke = st.encryption_method == ZIP_EM_AES_128 ? 1 : st.encryption_method == ZIP_EM_AES_192 ? 2 : 3;
    const int keyLen = 8 + 8 * staerke;
    const int saltLen = keyLen / 2;
    const qint64 textLen = qint64(st.comp_size) - saltLen - 2 - 10;
    if (textLen < 0)
        return false;
    zip_file_t *zf = zip_fopen_index(za, index, ZIP_FL_ENCRYPTED);
    if (!zf)
        return false;
    auto lies = [zf](qint64 n) {
        QByteArray b(n, Qt::Uninitialized);
        return zip_fread(zf, b.data(), zip_uint64_t(n)) == n ? b : QByteArray();
    };
    const QByteArray kopf = lies(saltLen + 2);
    // PBKDF2-HMAC-SHA1, 1000 rounds: AES key, HMAC key, password check value.
    std::array<uint8_t, 2 * 32 + 2> schluessel{};
    const auto *salz = reinterpret_cast<const uint8_t *>(kopf.constData());
    pbkdf2_hmac_sha1(size_t(passwort.size()), reinterpret_cast<const uint8_t *>(passwort.constData()), 1000,
                     size_t(saltLen), salz, 2 * size_t(keyLen) + 2, schluessel.data());
    bool ok = kopf.size() == saltLen + 2 && std::memcmp(schluessel.data() + 2 * size_t(keyLen), salz + saltLen, 2) == 0;
    hmac_sha1_ctx mac;
    hmac_sha1_set_key(&mac, size_t(keyLen), schluessel.data() + keyLen);
    for (qint64 rest = textLen; ok && rest > 0;) {
        const QByteArray block = lies(qMin<qint64>(rest, 1 << 20));
        ok = !block.isEmpty();
        hmac_sha1_update(&mac, size_t(block.size()), reinterpret_cast<const uint8_t *>(block.constData()));
        rest -= block.size();
    }
    std::array<uint8_t, SHA1_DIGEST_SIZE> pruef{};
    hmac_sha1_digest(&mac, pruef.size(), pruef.data());
    ok = ok && lies(10) == QByteArrayView(pruef.data(), 10);
    zip_fclose(zf);
    return ok;
}

namespace {

bool mitLaufwerk(const QString &pfad)
{
    return pfad.size() >= 2 && pfad.at(1) == u':' && pfad.at(0).isLetter();
}

} // namespace

QString sichererPfad(const QString &entryName)
{
    QString n = entryName;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/') || mitLaufwerk(n))
        return {};
    QStringList teile;
    for (const QString &t : n.split(u'/', Qt::SkipEmptyParts)) {
        if (t == u".."_s || t.contains(QChar(0)))
            return {};
        if (t != u"."_s)
            teile << t;
    }
    // "./C:/x" starts with a drive once its "." is gone.
    const QString pfad = teile.join(u'/');
    return mitLaufwerk(pfad) ? QString() : pfad;
}

QString speicherName(const QString &filePath, bool noPaths)
{
    QString p = filePath;
    p.replace(u'\\', u'/');
    if (noPaths)
        return p.mid(p.lastIndexOf(u'/') + 1);
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter())
        p = p.mid(2);
    QStringList teile;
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
    QList<uint> z = text.toUcs4();
    if (cs == Qt::CaseInsensitive) {
        for (uint &c : z)
            c = QChar::toCaseFolded(char32_t(c));
    }
    return z;
}

} // namespace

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
    while (j < m.size() && m[j] == kStern)
        ++j;
    return j == m.size();
}

bool passtMuster(const QString &text, const QString &muster, Qt::CaseSensitivity cs)
{
    return Muster(muster, cs).passt(text);
}

} // namespace kasto::engine
