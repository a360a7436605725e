#include "archiv.h"

#include "plattform.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace sfx {

namespace {

constexpr uint16_t kDatenDeskriptor = 0x0008;
constexpr uint16_t kUtf8 = 0x0800;

const uint16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The character at `i` of `s`: its code point and length; false where the bytes there are no
// UTF-8 (also overlong forms and surrogates).
bool utf8Zeichen(const std::string &s, size_t i, uint32_t &zeichen, size_t &laenge)
{
    const auto c = uint8_t(s[i]);
    uint32_t kleinster;
    if (c < 0x80) {
        zeichen = c;
        laenge = 1;
        return true;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        laenge = 2;
        zeichen = c & 0x1F;
        kleinster = 0x80;
    } else if ((c >> 4) == 0xE) {
        laenge = 3;
        zeichen = c & 0x0F;
        kleinster = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        zeichen = c & 0x07;
        kleinster = 0x10000;
    } else {
        return false;
    }
    if (laenge > s.size() - i)
        return false;
    for (size_t k = 1; k < laenge; ++k) {
        const auto f = uint8_t(s[i + k]);
        if ((f & 0xC0) != 0x80)
            return false;
        zeichen = (zeichen << 6) | (f & 0x3F);
    }
    return zeichen >= kleinster && zeichen <= 0x10FFFF && (zeichen < 0xD800 || zeichen > 0xDFFF);
}

bool istUtf8(const std::string &s)
{
    uint32_t zeichen;
    for (size_t i = 0, n = 0; i < s.size(); i += n) {
        if (!utf8Zeichen(s, i, zeichen, n))
            return false;
    }
    return true;
}

bool istSteuerzeichen(uint32_t z)
{
    return z < 0x20 || (z >= 0x7F && z <= 0x9F);
}

// Marks that turn the direction of the text around it: "abc<RLO>txt.exe" shows as "abcexe.txt".
bool istRichtungszeichen(uint32_t z)
{
    return z == 0x200E || z == 0x200F || (z >= 0x202A && z <= 0x202E) || (z >= 0x2066 && z <= 0x2069);
}

// Names without the UTF-8 flag: UTF-8 when they are valid UTF-8 (as Info-ZIP writes them on Linux),
// otherwise the DOS code page of old tools.
std::string nameLesen(const uint8_t *p, size_t n, bool utf8Flag)
{
    std::string roh(reinterpret_cast<const char *>(p), n);
    if (utf8Flag || istUtf8(roh))
        return roh;
    std::string s;
    for (unsigned char c : roh) {
        if (c < 0x80) {
            s.push_back(char(c));
            continue;
        }
        const uint16_t u = kCp437[c - 0x80];
        if (u < 0x800) {
            s.push_back(char(0xC0 | (u >> 6)));
            s.push_back(char(0x80 | (u & 0x3F)));
        } else {
            s.push_back(char(0xE0 | (u >> 12)));
            s.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            s.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return s;
}

bool lesenAn(FILE *f, uint64_t pos, void *ziel, size_t n)
{
    if (!sfx::suchen(f, pos))
        return false;
    return std::fread(ziel, 1, n, f) == n;
}

// Whether a central directory header starts at `position` of the archive file (for endeFinden,
// which sees only the last bytes).
bool zentralDa(void *kontext, uint64_t position)
{
    uint8_t sig[4];
    return lesenAn(static_cast<FILE *>(kontext), position, sig, sizeof sig) && zf::le32(sig) == zf::kSigZentral;
}

// The central directory, header by header, through a buffer of its own size: no allocation
// follows a size the archive states.
class Verzeichnis
{
public:
    Verzeichnis(FILE *f, uint64_t anfang, uint64_t laenge)
        : m_datei(f)
        , m_pos(anfang)
        , m_rest(laenge)
    {}

    // The next header; Abgeschnitten where the directory ends inside it, Signatur where another
    // record stands.
    zf::Zentral naechster(bool &lesefehler)
    {
        lesefehler = false;
        if (m_puffer.size() - m_anfang < kLaengster && m_rest > 0 && !nachladen()) {
            lesefehler = true;
            return {};
        }
        const zf::Zentral z = zf::zentralLesen(zf::Bytes(m_puffer).subspan(m_anfang));
        if (z.fehler == zf::Fehler::Keiner)
            m_anfang += z.laenge;
        return z;
    }

private:
    static constexpr size_t kLaengster = zf::kZentralLaenge + size_t(3) * 0xFFFF;
    static constexpr size_t kBlock = size_t(256) * 1024;

    bool nachladen()
    {
        m_puffer.erase(m_puffer.begin(), m_puffer.begin() + std::ptrdiff_t(m_anfang));
        m_anfang = 0;
        const size_t alt = m_puffer.size();
        const size_t n = size_t(m_rest < kBlock - alt ? m_rest : kBlock - alt);
        m_puffer.resize(alt + n);
        if (!lesenAn(m_datei, m_pos, m_puffer.data() + alt, n))
            return false;
        m_pos += n;
        m_rest -= n;
        return true;
    }

    FILE *m_datei;
    uint64_t m_pos;  // next byte of the file to read
    uint64_t m_rest; // bytes of the directory not read yet
    std::vector<uint8_t> m_puffer;
    size_t m_anfang = 0; // of the next header in m_puffer
};

// The modification time of the extra fields: Info-ZIP's extended timestamp (0x5455), else its
// older Unix field (0x5855), else the NTFS times (0x000a); without them the DOS time counts.
void zeitLesen(Eintrag &e, zf::Bytes extra)
{
    bool alt = false, ntfs = false;
    int64_t altZeit = 0, ntfsZeit = 0;
    for (size_t k = 0; k + 4 <= extra.size();) {
        const uint16_t id = zf::le16(extra.data() + k);
        const size_t laenge = zf::le16(extra.data() + k + 2);
        if (laenge > extra.size() - k - 4)
            break;
        const uint8_t *d = extra.data() + k + 4;
        if (id == 0x5455 && laenge >= 5 && (d[0] & 1)) {
            e.hatUnixZeit = true;
            e.unixZeit = int32_t(zf::le32(d + 1));
            return;
        }
        if (id == 0x5855 && laenge >= 8 && !alt) {
            alt = true;
            altZeit = int32_t(zf::le32(d + 4));
        }
        // 100 ns steps since 1601 in the first attribute, when that is the times
        constexpr uint64_t k1970 = 116444736000000000ULL;
        if (id == 0x000a && laenge >= 32 && zf::le16(d + 4) == 1 && zf::le16(d + 6) >= 24 && !ntfs
            && zf::le64(d + 8) > k1970) {
            ntfs = true;
            ntfsZeit = int64_t((zf::le64(d + 8) - k1970) / 10000000ULL);
        }
        k += 4 + laenge;
    }
    if (alt || ntfs) {
        e.hatUnixZeit = true;
        e.unixZeit = alt ? altZeit : ntfsZeit;
    }
}

// A zip bomb's tricks refuse the whole archive before anything is written: entries whose data
// overlap (one local header used twice, data quoted in another's) or reach into the directory.
bool bereicheFrei(const Archiv &a, uint64_t cdOffset, std::string &fehler)
{
    std::vector<zf::Bereich> bereiche;
    bereiche.reserve(a.eintraege.size());
    for (size_t i = 0; i < a.eintraege.size(); ++i) {
        const zf::Bereich b = zf::datenBereich(a.eintraege[i], i);
        if (b.ende > cdOffset) {
            fehler = "Das angehängte ZIP-Archiv ist beschädigt: die Daten von „" + anzeigeName(a.eintraege[i].name)
                     + "“ reichen ins Inhaltsverzeichnis (mögliche ZIP-Bombe).";
            return false;
        }
        bereiche.push_back(b);
    }
    if (const auto u = zf::ueberlappungFinden(bereiche)) {
        fehler = "Das angehängte ZIP-Archiv ist beschädigt: die Daten von „" + anzeigeName(a.eintraege[u->erster].name)
                 + "“ und „" + anzeigeName(a.eintraege[u->zweiter].name) + "“ überlappen sich (mögliche ZIP-Bombe).";
        return false;
    }
    return true;
}

} // namespace

std::string zahl(uint64_t n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ".");
    return s;
}

std::string anzeigeName(const std::string &name)
{
    if (name.empty())
        return "\"\"";
    std::string s;
    uint32_t zeichen;
    for (size_t i = 0, n = 0; i < name.size(); i += n) {
        if (!utf8Zeichen(name, i, zeichen, n)) {
            s.push_back('?');
            n = 1;
        } else if (istSteuerzeichen(zeichen) || istRichtungszeichen(zeichen)) {
            s.push_back('?');
        } else {
            s.append(name, i, n);
        }
    }
    return s;
}

bool hatSteuerzeichen(const std::string &name)
{
    uint32_t zeichen;
    for (size_t i = 0, n = 0; i < name.size(); i += n) {
        if (!utf8Zeichen(name, i, zeichen, n))
            n = 1;
        else if (istSteuerzeichen(zeichen))
            return true;
    }
    return false;
}

bool archivLesen(Archiv &a, std::string &fehler)
{
    const int64_t groesse = sfx::groesse(a.datei);
    if (groesse < 0) {
        fehler = "Die Programmdatei kann nicht gelesen werden.";
        return false;
    }
    a.groesse = uint64_t(groesse);
    std::vector<uint8_t> ende(zf::endeBereich(a.groesse));
    const zf::EndeErgebnis fund = lesenAn(a.datei, a.groesse - ende.size(), ende.data(), ende.size())
                                      ? zf::endeFinden(ende, a.groesse, zentralDa, a.datei)
                                      : zf::EndeErgebnis{};
    if (fund.fehler == zf::Fehler::Beschaedigt) {
        fehler = "Das angehängte ZIP-Archiv ist beschädigt.";
        return false;
    }
    if (fund.fehler != zf::Fehler::Keiner) {
        fehler = "Es wurden keine ZIP-Daten gefunden.";
        return false;
    }
    // endeFinden has checked that the directory lies in front of its end record.
    a.vorspann = fund.ende.vorspann;
    Verzeichnis cd(a.datei, a.vorspann + fund.ende.cdOffset, fund.ende.cdGroesse);
    for (uint64_t i = 0; i < fund.ende.anzahl; ++i) {
        bool lesefehler = false;
        const zf::Zentral z = cd.naechster(lesefehler);
        if (lesefehler) {
            fehler = "Das Inhaltsverzeichnis des Archivs kann nicht gelesen werden.";
            return false;
        }
        if (z.fehler != zf::Fehler::Keiner) {
            fehler = "Das Inhaltsverzeichnis des Archivs ist beschädigt.";
            return false;
        }
        Eintrag en{z.daten, nameLesen(z.name.data(), z.name.size(), z.daten.flags & kUtf8)};
        for (auto &c : en.name) {
            if (c == '\\')
                c = '/';
        }
        zeitLesen(en, z.extra);
        a.eintraege.push_back(std::move(en));
    }
    return bereicheFrei(a, fund.ende.cdOffset, fehler);
}

namespace {

// ---------------------------------------------------------------- reading an entry


class ZipCrypto
{
public:
    explicit ZipCrypto(const std::string &passwort)
    {
        for (unsigned char c : passwort)
            schritt(c);
    }
    void entschluesseln(uint8_t *p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t t = (m_k[2] | 2) & 0xFFFF;
            p[i] = uint8_t(p[i] ^ uint8_t((t * (t ^ 1)) >> 8));
            schritt(p[i]);
        }
    }

private:
    void schritt(uint8_t c)
    {
        m_k[0] = crcByte(m_k[0], c);
        m_k[1] = (m_k[1] + (m_k[0] & 0xFF)) * 134775813u + 1;
        m_k[2] = crcByte(m_k[2], uint8_t(m_k[1] >> 24));
    }
    static uint32_t crcByte(uint32_t crc, uint8_t c)
    {
        // zlib's CRC works on the final (inverted) value; the cipher keeps the raw register.
        return ~uint32_t(crc32(~crc & 0xFFFFFFFFu, &c, 1)) & 0xFFFFFFFFu;
    }
    uint32_t m_k[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// WinZip AES: counter mode with a little-endian block counter starting at 1.
class AesCtr
{
public:
    AesCtr(sfx::Aes &aes)
        : m_aes(aes)
    {
    }
    bool anwenden(uint8_t *p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (m_rest == 16) {
                ++m_zaehler;
                uint8_t block[16] = {};
                for (int b = 0; b < 8; ++b)
                    block[b] = uint8_t(m_zaehler >> (8 * b));
                if (!m_aes.verschluesseln(block, m_strom, 16))
                    return false;
                m_rest = 0;
            }
            p[i] ^= m_strom[m_rest++];
        }
        return true;
    }

private:
    sfx::Aes &m_aes;
    uint64_t m_zaehler = 0;
    uint8_t m_strom[16] = {};
    size_t m_rest = 16;
};

// What reading an entry comes to: an answer (Ok, FalschesPasswort) or a fault, which
// ausgangText names.
enum class Ausgang {
    Ok,
    FalschesPasswort,
    KopfFehlt,
    UeberDateiende,
    MethodeUnbekannt,
    AesLaengeUnbekannt,
    ZuKurz,
    Lesefehler,
    AbleitungFehlgeschlagen,
    AesFehlt,
    ZlibFehler,
    AesFehler,
    Schreibfehler,
    DatenBeschaedigt,
    DatenUnvollstaendig,
    HmacFalsch,
    GroesseFalsch,
    ZuLang,
    CrcFalsch,
};

// One entry on its way to the sink: where its stored bytes are, the ciphers, and what came out.
struct Lesung {
    Lesung(const Archiv &a, const Eintrag &e, const std::string &p, Senke s, void *k)
        : archiv(a), eintrag(e), passwort(p), senke(s), kontext(k)
    {
    }

    const Archiv &archiv;
    const Eintrag &eintrag;
    const std::string &passwort;
    Senke senke;
    void *kontext;
    uint64_t pos = 0;    // of the data: behind the local header, then behind the cipher's header
    uint64_t laenge = 0; // of the data, without the cipher's header and authentication code
    std::unique_ptr<ZipCrypto> zc;
    std::unique_ptr<sfx::Aes> aes;
    std::unique_ptr<AesCtr> ctr;
    std::unique_ptr<sfx::HmacSha1> hmac;
    uint32_t crc = uint32_t(crc32(0, nullptr, 0));
    uint64_t geschrieben = 0;

    // Every byte for the sink passes here, so size and CRC count all of them; bytes beyond the
    // declared size are never passed on.
    Ausgang ausgeben(const uint8_t *p, size_t n)
    {
        if (n > eintrag.groesse - geschrieben)
            return Ausgang::ZuLang;
        crc = uint32_t(crc32(crc, p, uInt(n)));
        geschrieben += n;
        return n == 0 || senke(kontext, p, n) ? Ausgang::Ok : Ausgang::Schreibfehler;
    }
};

std::string ausgangText(Ausgang a, const Lesung &l)
{
    const Eintrag &e = l.eintrag;
    switch (a) {
    case Ausgang::KopfFehlt: return "lokaler Eintragskopf nicht gefunden";
    case Ausgang::UeberDateiende: return "Daten reichen über das Dateiende hinaus";
    case Ausgang::MethodeUnbekannt:
        return "Kompressionsmethode " + std::to_string(e.datenMethode()) + " wird nicht unterstützt";
    case Ausgang::AesLaengeUnbekannt: return "unbekannte AES-Schlüssellänge";
    case Ausgang::ZuKurz: return "verschlüsselte Daten zu kurz";
    case Ausgang::Lesefehler: return "Lesefehler";
    case Ausgang::AbleitungFehlgeschlagen: return "Schlüsselableitung fehlgeschlagen";
    case Ausgang::AesFehlt: return "AES nicht verfügbar";
    case Ausgang::ZlibFehler: return "zlib-Fehler";
    case Ausgang::AesFehler: return "AES-Fehler";
    case Ausgang::Schreibfehler: return "Schreibfehler";
    case Ausgang::DatenBeschaedigt: return "Daten beschädigt";
    case Ausgang::DatenUnvollstaendig: return "Daten unvollständig";
    case Ausgang::HmacFalsch: return "Prüfsumme (HMAC) falsch: Daten beschädigt";
    case Ausgang::GroesseFalsch:
        return "Größe stimmt nicht: " + zahl(l.geschrieben) + " statt " + zahl(e.groesse) + " Bytes";
    case Ausgang::ZuLang: return "Größe stimmt nicht: mehr Daten als die angegebenen " + zahl(e.groesse) + " Bytes";
    case Ausgang::CrcFalsch: return "CRC-Fehler: Daten beschädigt";
    case Ausgang::Ok:
    case Ausgang::FalschesPasswort: break;
    }
    return {};
}

// The local header tells where the data start; they must end inside the file.
Ausgang datenFinden(Lesung &l)
{
    const Archiv &a = l.archiv;
    const Eintrag &e = l.eintrag;
    uint8_t roh[zf::kLokalLaenge];
    const zf::Lokal kopf =
        lesenAn(a.datei, a.vorspann + e.lokalOffset, roh, sizeof roh) ? zf::lokalLesen(roh) : zf::Lokal{};
    if (kopf.fehler != zf::Fehler::Keiner)
        return Ausgang::KopfFehlt;
    // archivLesen has checked that local header and data lie in front of the directory, so
    // these sums stay far below any overflow; the local header's name and extra field may still
    // lead beyond the file.
    l.pos = a.vorspann + e.lokalOffset + kopf.datenAbstand();
    l.laenge = e.kompGroesse;
    if (l.pos > a.groesse || l.laenge > a.groesse - l.pos)
        return Ausgang::UeberDateiende;
    const uint16_t methode = e.datenMethode();
    return zf::stubEntpackt(methode) ? Ausgang::Ok : Ausgang::MethodeUnbekannt;
}

// WinZip AES: salt and password check value in front of the data, the authentication code behind.
Ausgang aesVorbereiten(Lesung &l)
{
    const Eintrag &e = l.eintrag;
    if (e.aesStaerke < 1 || e.aesStaerke > 3)
        return Ausgang::AesLaengeUnbekannt;
    const size_t kl = size_t(8 + 8 * e.aesStaerke); // 16, 24, 32
    const size_t saltLaenge = kl / 2;
    if (l.laenge < saltLaenge + 2 + 10)
        return Ausgang::ZuKurz;
    uint8_t kopf[18];
    if (!lesenAn(l.archiv.datei, l.pos, kopf, saltLaenge + 2))
        return Ausgang::Lesefehler;
    std::vector<uint8_t> schluessel(2 * kl + 2);
    if (!sfx::pbkdf2Sha1(l.passwort, kopf, saltLaenge, 1000, schluessel.data(), schluessel.size()))
        return Ausgang::AbleitungFehlgeschlagen;
    if (std::memcmp(schluessel.data() + 2 * kl, kopf + saltLaenge, 2) != 0)
        return Ausgang::FalschesPasswort;
    l.aes = std::make_unique<sfx::Aes>(schluessel.data(), kl);
    l.hmac = std::make_unique<sfx::HmacSha1>(schluessel.data() + kl, kl);
    if (!l.aes->gueltig() || !l.hmac->gueltig())
        return Ausgang::AesFehlt;
    l.ctr = std::make_unique<AesCtr>(*l.aes);
    l.pos += saltLaenge + 2;
    l.laenge -= saltLaenge + 2 + 10;
    return Ausgang::Ok;
}

// ZipCrypto: a 12-byte header whose last byte checks the password.
Ausgang zipCryptoVorbereiten(Lesung &l)
{
    const Eintrag &e = l.eintrag;
    if (l.laenge < 12)
        return Ausgang::ZuKurz;
    uint8_t kopf[12];
    if (!lesenAn(l.archiv.datei, l.pos, kopf, 12))
        return Ausgang::Lesefehler;
    l.zc = std::make_unique<ZipCrypto>(l.passwort);
    l.zc->entschluesseln(kopf, 12);
    const uint8_t pruef = (e.flags & kDatenDeskriptor) ? uint8_t(e.dosZeit >> 8) : uint8_t(e.crc >> 24);
    if (kopf[11] != pruef)
        return Ausgang::FalschesPasswort;
    l.pos += 12;
    l.laenge -= 12;
    return Ausgang::Ok;
}

Ausgang entschluesselungVorbereiten(Lesung &l)
{
    if (l.eintrag.methode == kMethodeAes)
        return aesVorbereiten(l);
    if (l.eintrag.flags & kVerschluesselt)
        return zipCryptoVorbereiten(l);
    return Ausgang::Ok;
}

// The next block of data, decrypted; the authentication code covers the encrypted bytes.
Ausgang blockLesen(Lesung &l, uint8_t *p, size_t n)
{
    if (std::fread(p, 1, n, l.archiv.datei) != n)
        return Ausgang::Lesefehler;
    if (l.hmac)
        l.hmac->hinzu(p, n);
    if (l.ctr && !l.ctr->anwenden(p, n))
        return Ausgang::AesFehler;
    if (l.zc)
        l.zc->entschluesseln(p, n);
    return Ausgang::Ok;
}

// Raw deflate into the sink. Data behind the end of the stream are still read (the
// authentication code covers them) but no longer inflated.
class Inflater
{
public:
    ~Inflater()
    {
        if (m_bereit)
            inflateEnd(&m_z);
    }
    bool starten()
    {
        m_bereit = inflateInit2(&m_z, -MAX_WBITS) == Z_OK;
        return m_bereit;
    }

    Ausgang hinein(Lesung &l, uint8_t *p, size_t n)
    {
        m_z.next_in = p;
        m_z.avail_in = uInt(n);
        while (m_z.avail_in > 0 && !m_ende) {
            m_z.next_out = m_aus.data();
            m_z.avail_out = uInt(m_aus.size());
            const int r = inflate(&m_z, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
                return Ausgang::DatenBeschaedigt;
            if (const Ausgang a = l.ausgeben(m_aus.data(), m_aus.size() - m_z.avail_out); a != Ausgang::Ok)
                return a;
            if (r == Z_STREAM_END)
                m_ende = true;
            else if (r == Z_BUF_ERROR)
                break;
        }
        return Ausgang::Ok;
    }

    // Output still held back by inflate.
    Ausgang abschliessen(Lesung &l)
    {
        while (!m_ende) {
            m_z.next_in = nullptr;
            m_z.avail_in = 0;
            m_z.next_out = m_aus.data();
            m_z.avail_out = uInt(m_aus.size());
            const int r = inflate(&m_z, Z_FINISH);
            const size_t n = m_aus.size() - m_z.avail_out;
            if (const Ausgang a = l.ausgeben(m_aus.data(), n); a != Ausgang::Ok)
                return a;
            if (r == Z_STREAM_END)
                m_ende = true;
            else if (n == 0)
                return Ausgang::DatenUnvollstaendig;
        }
        return Ausgang::Ok;
    }

private:
    z_stream m_z{};
    bool m_bereit = false;
    bool m_ende = false;
    std::vector<uint8_t> m_aus = std::vector<uint8_t>(65536);
};

// Read, decrypt, inflate, into the sink: block by block.
Ausgang datenStrom(Lesung &l)
{
    if (!sfx::suchen(l.archiv.datei, l.pos))
        return Ausgang::Lesefehler;
    const bool gepackt = l.eintrag.datenMethode() == 8;
    Inflater inflater;
    if (gepackt && !inflater.starten())
        return Ausgang::ZlibFehler;
    std::vector<uint8_t> ein(65536);
    for (uint64_t rest = l.laenge; rest > 0;) {
        const size_t n = size_t(rest < ein.size() ? rest : ein.size());
        Ausgang r = blockLesen(l, ein.data(), n);
        if (r == Ausgang::Ok && gepackt)
            r = inflater.hinein(l, ein.data(), n);
        else if (r == Ausgang::Ok)
            r = l.ausgeben(ein.data(), n);
        if (r != Ausgang::Ok)
            return r;
        rest -= n;
    }
    return gepackt ? inflater.abschliessen(l) : Ausgang::Ok;
}

// After the data: the authentication code, the size and the CRC.
Ausgang abschlussPruefen(Lesung &l)
{
    const Eintrag &e = l.eintrag;
    if (l.hmac) {
        uint8_t gelesen[10], berechnet[20];
        if (!lesenAn(l.archiv.datei, l.pos + l.laenge, gelesen, 10))
            return Ausgang::Lesefehler;
        l.hmac->ergebnis(berechnet);
        if (std::memcmp(gelesen, berechnet, 10) != 0)
            return Ausgang::HmacFalsch;
    }
    if (l.geschrieben != e.groesse)
        return Ausgang::GroesseFalsch;
    // AE-2 stores no CRC; the HMAC above vouches for the data.
    if (!(e.methode == kMethodeAes && e.aesVersion == 2) && l.crc != e.crc) {
        // A wrong ZipCrypto password passes the one-byte check now and then.
        return l.zc ? Ausgang::FalschesPasswort : Ausgang::CrcFalsch;
    }
    return Ausgang::Ok;
}

} // namespace

Ergebnis eintragLesen(const Archiv &a, const Eintrag &e, const std::string &passwort, Senke senke,
                      void *kontext, std::string &fehler)
{
    Lesung l(a, e, passwort, senke, kontext);
    Ausgang r = Ausgang::Ok;
    for (Ausgang (*schritt)(Lesung &) : {datenFinden, entschluesselungVorbereiten, datenStrom, abschlussPruefen}) {
        r = schritt(l);
        if (r != Ausgang::Ok)
            break;
    }
    if (r == Ausgang::Ok)
        return Ergebnis::Ok;
    // A wrong ZipCrypto password passes the one-byte check now and then; what it decrypts is noise.
    if (l.zc && (r == Ausgang::DatenBeschaedigt || r == Ausgang::ZuLang || r == Ausgang::GroesseFalsch))
        r = Ausgang::FalschesPasswort;
    if (r == Ausgang::FalschesPasswort)
        return Ergebnis::FalschesPasswort;
    fehler = ausgangText(r, l);
    return Ergebnis::Fehler;
}

} // namespace sfx
