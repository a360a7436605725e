// kasto-sfx: the self-extractor that Kasto puts in front of a ZIP archive. It reads the ZIP data
// appended to its own file and extracts, tests or lists it. Plain C++ and zlib; the ZIP records
// are read by kasto_zipformat, and everything the operating system has to do is in plattform.h.
#include "plattform.h"
#include "zipformat/zipformat.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sfx::Art;
namespace zf = kasto::zipformat;

// ---------------------------------------------------------------- output

void meldung(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void fehlerMeldung(const char *format, ...)
{
    std::fflush(stdout);
    std::fputs("Fehler: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void frage(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- archive structure

constexpr uint16_t kVerschluesselt = 0x0001;
constexpr uint16_t kDatenDeskriptor = 0x0008;
constexpr uint16_t kUtf8 = 0x0800;
constexpr uint16_t kMethodeAes = 99;

// An entry: the numbers of its central directory header and its name in UTF-8.
struct Eintrag : zf::ZentralDaten {
    std::string name; // UTF-8, "/" as separator

    bool istOrdner() const { return !name.empty() && name.back() == '/'; }
    bool istLink() const
    {
        return (erstelltMit >> 8) == 3 && ((externeAttribute >> 16) & 0170000) == 0120000;
    }
    unsigned unixModus() const { return (erstelltMit >> 8) == 3 ? (externeAttribute >> 16) & 07777 : 0; }
    uint16_t datenMethode() const { return methode == kMethodeAes ? aesMethode : methode; }
};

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

bool istUtf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = uint8_t(s[i]);
        size_t folge;
        if (c < 0x80)
            folge = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            folge = 1;
        else if ((c >> 4) == 0xE)
            folge = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            folge = 3;
        else
            return false;
        if (i + folge >= s.size() && folge > 0)
            return false;
        for (size_t k = 1; k <= folge; ++k) {
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += folge + 1;
    }
    return true;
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

struct Archiv {
    FILE *datei = nullptr;
    uint64_t groesse = 0;
    uint64_t vorspann = 0; // bytes in front of the ZIP data whose offsets were not adjusted
    std::vector<Eintrag> eintraege;
};

bool lesenAn(FILE *f, uint64_t pos, std::vector<uint8_t> &ziel)
{
    return lesenAn(f, pos, ziel.data(), ziel.size());
}

// Finds the End of Central Directory record and reads the central directory.
bool archivLesen(Archiv &a, std::string &fehler)
{
    const int64_t groesse = sfx::groesse(a.datei);
    if (groesse < 0) {
        fehler = "Die Programmdatei kann nicht gelesen werden.";
        return false;
    }
    a.groesse = uint64_t(groesse);
    std::vector<uint8_t> ende(zf::endeBereich(a.groesse));
    const zf::EndeErgebnis fund = lesenAn(a.datei, a.groesse - ende.size(), ende)
                                      ? zf::endeFinden(ende, a.groesse)
                                      : zf::EndeErgebnis{};
    if (fund.fehler == zf::Fehler::Beschaedigt) {
        fehler = "Das angehängte ZIP-Archiv ist beschädigt.";
        return false;
    }
    if (fund.fehler != zf::Fehler::Keiner) {
        fehler = "Es wurden keine ZIP-Daten gefunden.";
        return false;
    }
    a.vorspann = fund.ende.vorspann;

    std::vector<uint8_t> cd(static_cast<size_t>(fund.ende.cdGroesse));
    if (!cd.empty() && !lesenAn(a.datei, a.vorspann + fund.ende.cdOffset, cd)) {
        fehler = "Das Inhaltsverzeichnis des Archivs kann nicht gelesen werden.";
        return false;
    }
    zf::Bytes rest(cd);
    for (uint64_t i = 0; i < fund.ende.anzahl; ++i) {
        const zf::Zentral z = zf::zentralLesen(rest);
        if (z.fehler != zf::Fehler::Keiner) {
            fehler = "Das Inhaltsverzeichnis des Archivs ist beschädigt.";
            return false;
        }
        Eintrag en{z.daten, nameLesen(z.name.data(), z.name.size(), z.daten.flags & kUtf8)};
        for (auto &c : en.name) {
            if (c == '\\')
                c = '/';
        }
        a.eintraege.push_back(std::move(en));
        rest = rest.subspan(z.laenge);
    }
    return true;
}

// ---------------------------------------------------------------- reading an entry

enum class Ergebnis { Ok, FalschesPasswort, Fehler };

// Receives the uncompressed bytes; false stops the reading (write error).
using Senke = bool (*)(void *kontext, const uint8_t *daten, size_t laenge);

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
    CrcFalsch,
};

std::string ausgangText(Ausgang a, const Eintrag &e)
{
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
    case Ausgang::GroesseFalsch: return "Größe stimmt nicht";
    case Ausgang::CrcFalsch: return "CRC-Fehler: Daten beschädigt";
    case Ausgang::Ok:
    case Ausgang::FalschesPasswort: break;
    }
    return {};
}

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

    // Every byte for the sink passes here, so size and CRC count all of them.
    bool ausgeben(const uint8_t *p, size_t n)
    {
        crc = uint32_t(crc32(crc, p, uInt(n)));
        geschrieben += n;
        return n == 0 || senke(kontext, p, n);
    }
};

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
    l.pos = a.vorspann + e.lokalOffset + kopf.datenAbstand();
    l.laenge = e.kompGroesse;
    if (l.pos + l.laenge > a.groesse)
        return Ausgang::UeberDateiende;
    const uint16_t methode = e.datenMethode();
    return methode == 0 || methode == 8 ? Ausgang::Ok : Ausgang::MethodeUnbekannt;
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
            if (!l.ausgeben(m_aus.data(), m_aus.size() - m_z.avail_out))
                return Ausgang::Schreibfehler;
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
            if (!l.ausgeben(m_aus.data(), n))
                return Ausgang::Schreibfehler;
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
        else if (r == Ausgang::Ok && !l.ausgeben(ein.data(), n))
            r = Ausgang::Schreibfehler;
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
    if (r == Ausgang::FalschesPasswort)
        return Ergebnis::FalschesPasswort;
    fehler = ausgangText(r, e);
    return Ergebnis::Fehler;
}

// ---------------------------------------------------------------- extraction

struct Optionen {
    bool liste = false;
    bool test = false;
    bool alleErsetzen = false;
    std::string ziel;
    bool zielGegeben = false;
    std::string passwort;
    bool passwortGegeben = false;
};

struct Lauf {
    Archiv archiv;
    Optionen opt;
    std::string passwort;
    bool passwortBekannt = false;
    bool keineErsetzen = false;
    unsigned ok = 0;
    unsigned fehler = 0;
};

// Why a name must not be written: absolute, drive letter, ".." or an empty part in the middle.
const char *unsichererName(const std::string &name, std::vector<std::string> &teile)
{
    teile.clear();
    if (name.empty())
        return "leerer Name";
    if (name[0] == '/')
        return "absoluter Pfad";
    if (name.size() >= 2 && name[1] == ':')
        return "Laufwerksangabe";
    std::string teil;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (teil == "..")
                return "\"..\" im Pfad";
            if (!teil.empty() && teil != ".")
                teile.push_back(teil);
            teil.clear();
        } else {
#ifdef _WIN32
            if (name[i] == ':')
                return "\":\" im Namen";
#endif
            teil.push_back(name[i]);
        }
    }
    if (teile.empty())
        return "leerer Name";
    return nullptr;
}

bool passwortHolen(Lauf &l, const Eintrag &e, bool nochmal)
{
    if (l.opt.passwortGegeben) {
        if (nochmal)
            return false;
        l.passwort = l.opt.passwort;
        return true;
    }
    if (l.passwortBekannt && !nochmal)
        return true;
    if (nochmal)
        frage("Falsches Passwort. ");
    std::string text = "Passwort für " + e.name + " (leer = überspringen): ";
    frage(text.c_str());
    std::string zeile;
    if (!sfx::zeileLesen(zeile, true) || zeile.empty())
        return false;
    l.passwort = zeile;
    l.passwortBekannt = true;
    return true;
}

// Reads the entry, asking for the password as long as the user gives one.
Ergebnis lesenMitPasswort(Lauf &l, const Eintrag &e, Senke senke, void *kontext, bool (*neuStart)(void *),
                          std::string &fehler)
{
    const bool verschluesselt = (e.flags & kVerschluesselt) || e.methode == kMethodeAes;
    if (verschluesselt && !passwortHolen(l, e, false)) {
        fehler = "kein Passwort";
        return Ergebnis::Fehler;
    }
    for (;;) {
        const Ergebnis r = eintragLesen(l.archiv, e, verschluesselt ? l.passwort : std::string(), senke,
                                        kontext, fehler);
        if (r != Ergebnis::FalschesPasswort)
            return r;
        if (!passwortHolen(l, e, true)) {
            fehler = "falsches Passwort";
            return Ergebnis::Fehler;
        }
        if (!neuStart(kontext)) {
            fehler = "Schreibfehler";
            return Ergebnis::Fehler;
        }
    }
}

struct Ausgabe {
    FILE *datei = nullptr;
    std::string pfad;
};

bool schreiben(void *k, const uint8_t *p, size_t n)
{
    auto *a = static_cast<Ausgabe *>(k);
    return std::fwrite(p, 1, n, a->datei) == n;
}

bool vonVorn(void *k)
{
    auto *a = static_cast<Ausgabe *>(k);
    return sfx::leeren(a->datei);
}

bool verwerfen(void *, const uint8_t *, size_t)
{
    return true;
}

bool nichts(void *)
{
    return true;
}

std::string verbinden(const std::string &ordner, const std::string &name)
{
    if (ordner.empty())
        return name;
    const char letzt = ordner.back();
    if (letzt == '/' || letzt == '\\')
        return ordner + name;
    return ordner + "/" + name;
}

// Creates the folders of `teile[0 .. bis)` below the target; none of them may be a link.
bool ordnerKette(const std::string &ziel, const std::vector<std::string> &teile, size_t bis, std::string &pfad,
                 std::string &fehler)
{
    pfad = ziel;
    for (size_t i = 0; i < bis; ++i) {
        pfad = verbinden(pfad, teile[i]);
        switch (sfx::art(pfad)) {
        case Art::Ordner: break;
        case Art::Fehlt:
            if (!sfx::ordnerAnlegen(pfad)) {
                fehler = "Ordner kann nicht angelegt werden";
                return false;
            }
            break;
        case Art::Link: fehler = "symbolischer Link im Pfad (" + pfad + ")"; return false;
        default: fehler = "im Weg liegt eine Datei (" + pfad + ")"; return false;
        }
    }
    return true;
}

// True: write it. Asks unless -y or an earlier "alle"/"keine" answer decides.
bool ersetzenErlaubt(Lauf &l, const std::string &name)
{
    if (l.opt.alleErsetzen)
        return true;
    if (l.keineErsetzen)
        return false;
    for (;;) {
        const std::string text = "Die Datei " + name + " existiert bereits. Ersetzen? [j]a, [n]ein, [a]lle, [k]eine: ";
        frage(text.c_str());
        std::string zeile;
        if (!sfx::zeileLesen(zeile, false)) {
            std::fputc('\n', stdout);
            return false;
        }
        if (zeile == "j" || zeile == "J")
            return true;
        if (zeile == "n" || zeile == "N")
            return false;
        if (zeile == "a" || zeile == "A") {
            l.opt.alleErsetzen = true;
            return true;
        }
        if (zeile == "k" || zeile == "K") {
            l.keineErsetzen = true;
            return false;
        }
    }
}

void zeitUebernehmen(const std::string &pfad, const Eintrag &e)
{
    sfx::zeitSetzen(pfad, 1980 + (e.dosDatum >> 9), (e.dosDatum >> 5) & 15, e.dosDatum & 31, e.dosZeit >> 11,
                    (e.dosZeit >> 5) & 63, (e.dosZeit & 31) * 2);
}

void entpacken(Lauf &l, const Eintrag &e)
{
    std::vector<std::string> teile;
    if (const char *grund = unsichererName(e.name, teile)) {
        fehlerMeldung("%s: unsicherer Name (%s), nicht entpackt.", e.name.c_str(), grund);
        ++l.fehler;
        return;
    }
    if (e.istLink()) {
        fehlerMeldung("%s: symbolische Links werden nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    }
    std::string fehler, pfad;
    if (e.istOrdner()) {
        if (!ordnerKette(l.opt.ziel, teile, teile.size(), pfad, fehler)) {
            fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
            ++l.fehler;
        }
        return;
    }
    std::string ordner;
    if (!ordnerKette(l.opt.ziel, teile, teile.size() - 1, ordner, fehler)) {
        fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
        ++l.fehler;
        return;
    }
    pfad = verbinden(ordner, teile.back());
    switch (sfx::art(pfad)) {
    case Art::Fehlt: break;
    case Art::Datei:
        if (!ersetzenErlaubt(l, e.name)) {
            meldung("übersprungen: %s", e.name.c_str());
            return;
        }
        break;
    case Art::Link:
        fehlerMeldung("%s: am Ziel liegt ein symbolischer Link, nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    default:
        fehlerMeldung("%s: am Ziel liegt ein Ordner, nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    }

    // Written under a temporary name; only intact data replaces the target.
    Ausgabe aus;
    for (unsigned n = 0; !aus.datei && n < 1000; ++n) {
        aus.pfad = verbinden(ordner, ".kasto-sfx-" + std::to_string(n) + ".tmp");
        aus.datei = sfx::neuAnlegen(aus.pfad);
    }
    if (!aus.datei) {
        fehlerMeldung("%s: Datei kann nicht angelegt werden.", e.name.c_str());
        ++l.fehler;
        return;
    }
    meldung("entpacke: %s", e.name.c_str());
    const Ergebnis r = lesenMitPasswort(l, e, schreiben, &aus, vonVorn, fehler);
    const bool geschlossen = std::fclose(aus.datei) == 0;
    if (r != Ergebnis::Ok || !geschlossen) {
        sfx::loeschen(aus.pfad);
        fehlerMeldung("%s: %s.", e.name.c_str(), r == Ergebnis::Ok ? "Schreibfehler" : fehler.c_str());
        ++l.fehler;
        return;
    }
    if (const unsigned m = e.unixModus())
        sfx::rechteSetzen(aus.pfad, m);
    zeitUebernehmen(aus.pfad, e);
    if (!sfx::ersetzen(aus.pfad, pfad)) {
        sfx::loeschen(aus.pfad);
        fehlerMeldung("%s: Datei kann nicht ersetzt werden.", e.name.c_str());
        ++l.fehler;
        return;
    }
    ++l.ok;
}

void pruefen(Lauf &l, const Eintrag &e)
{
    if (e.istOrdner())
        return;
    std::string fehler;
    const Ergebnis r = lesenMitPasswort(l, e, verwerfen, nullptr, nichts, fehler);
    if (r == Ergebnis::Ok) {
        meldung("ok: %s", e.name.c_str());
        ++l.ok;
    } else {
        fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
        ++l.fehler;
    }
}

std::string zahl(uint64_t n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ".");
    return s;
}

void liste(Lauf &l)
{
    uint64_t summe = 0;
    unsigned dateien = 0;
    for (const Eintrag &e : l.archiv.eintraege) {
        char datum[32];
        std::snprintf(datum, sizeof datum, "%02u.%02u.%04u %02u:%02u", unsigned(e.dosDatum & 31),
                      unsigned((e.dosDatum >> 5) & 15), unsigned(1980 + (e.dosDatum >> 9)),
                      unsigned(e.dosZeit >> 11), unsigned((e.dosZeit >> 5) & 63));
        const bool geheim = (e.flags & kVerschluesselt) || e.methode == kMethodeAes;
        meldung("%12s  %s  %s%s", zahl(e.groesse).c_str(), datum, e.name.c_str(), geheim ? "  *" : "");
        if (!e.istOrdner()) {
            summe += e.groesse;
            ++dateien;
        }
    }
    meldung("%u Dateien, %s Bytes.", dateien, zahl(summe).c_str());
}

// The target folder the user named, with any missing parent folders.
bool ordnerMitEltern(const std::string &pfad)
{
    for (size_t i = 1; i < pfad.size(); ++i) {
        if ((pfad[i] == '/' || pfad[i] == '\\') && pfad[i - 1] != ':' && sfx::art(pfad.substr(0, i)) == Art::Fehlt)
            sfx::ordnerAnlegen(pfad.substr(0, i));
    }
    return sfx::ordnerAnlegen(pfad) && sfx::art(pfad) == Art::Ordner;
}

void hilfe()
{
    meldung("Kasto SFX-Archiv: entpackt die angehängten Dateien.\n"
            "Aufruf: kasto-sfx [-l | -t] [-d ORDNER] [-p PASSWORT] [-y]\n"
            "  -l           Inhalt auflisten\n"
            "  -t           Archiv testen\n"
            "  -d ORDNER    in ORDNER entpacken (ohne Angabe wird gefragt)\n"
            "  -p PASSWORT  Passwort für verschlüsselte Dateien\n"
            "  -y           vorhandene Dateien ohne Rückfrage ersetzen");
}

} // namespace

int main(int argc, char **argv)
{
    sfx::konsoleEinrichten();
    Lauf l;
    const std::vector<std::string> args = sfx::argumente(argc, argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-l") {
            l.opt.liste = true;
        } else if (a == "-t") {
            l.opt.test = true;
        } else if (a == "-y") {
            l.opt.alleErsetzen = true;
        } else if ((a == "-d" || a == "-p") && i + 1 < args.size()) {
            if (a == "-d") {
                l.opt.ziel = args[++i];
                l.opt.zielGegeben = true;
            } else {
                l.opt.passwort = args[++i];
                l.opt.passwortGegeben = true;
            }
        } else if (a == "-h" || a == "--help" || a == "/?") {
            hilfe();
            return 0;
        } else {
            fehlerMeldung("unbekannte Angabe \"%s\".", a.c_str());
            hilfe();
            return 1;
        }
    }

    const std::string selbst = sfx::eigenerPfad();
    l.archiv.datei = selbst.empty() ? nullptr : sfx::lesenOeffnen(selbst);
    if (!l.archiv.datei) {
        fehlerMeldung("Die Programmdatei kann nicht geöffnet werden.");
        return 1;
    }
    std::string fehler;
    if (!archivLesen(l.archiv, fehler)) {
        fehlerMeldung("%s", fehler.c_str());
        return 1;
    }

    if (l.opt.liste) {
        liste(l);
        return 0;
    }

    uint64_t summe = 0;
    unsigned dateien = 0;
    for (const Eintrag &e : l.archiv.eintraege) {
        if (!e.istOrdner()) {
            summe += e.groesse;
            ++dateien;
        }
    }
    if (l.opt.test) {
        meldung("Teste %u Dateien (%s Bytes).", dateien, zahl(summe).c_str());
        for (const Eintrag &e : l.archiv.eintraege)
            pruefen(l, e);
        meldung("%u Dateien geprüft, %u fehlerhaft.", l.ok, l.fehler);
        return l.fehler == 0 ? 0 : 1;
    }

    meldung("Dieses SFX-Archiv enthält %u Dateien (%s Bytes).", dateien, zahl(summe).c_str());
    if (!l.opt.zielGegeben) {
        const std::string hier = sfx::aktuellerOrdner();
        const std::string text = "Zielordner (Eingabetaste = " + hier + "): ";
        frage(text.c_str());
        std::string zeile;
        if (!sfx::zeileLesen(zeile, false))
            std::fputc('\n', stdout);
        l.opt.ziel = zeile.empty() ? hier : zeile;
    }
    if (l.opt.ziel.empty())
        l.opt.ziel = ".";
    switch (sfx::art(l.opt.ziel)) {
    case Art::Ordner:
    case Art::Link: break; // a link the user names himself is his choice
    case Art::Fehlt:
        if (ordnerMitEltern(l.opt.ziel))
            break;
        [[fallthrough]];
    default:
        fehlerMeldung("Der Zielordner \"%s\" kann nicht angelegt werden.", l.opt.ziel.c_str());
        return 1;
    }
    meldung("Entpacke nach %s", l.opt.ziel.c_str());
    for (const Eintrag &e : l.archiv.eintraege)
        entpacken(l, e);
    meldung("%u Dateien entpackt, %u Fehler.", l.ok, l.fehler);
    return l.fehler == 0 ? 0 : 1;
}
