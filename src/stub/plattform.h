#pragma once
// What the self-extractor needs from the operating system: files, the console and the crypto
// primitives. One implementation per platform (POSIX + nettle, Windows + CNG). Paths are UTF-8
// with "/" as separator; the Windows side converts.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace sfx {

// Prepares the console for UTF-8 text.
void konsoleEinrichten();
// Writes the UTF-8 `text` to `f` (stdout or stderr): on a Windows console as its own characters
// (some consoles garble UTF-8 bytes), elsewhere as the bytes they are.
void textAusgeben(FILE *f, const std::string &text);

// Whether the program waits for the Enter key before it ends. A console that only this program
// is attached to was opened for it (a double-click) and closes with it, taking the last messages
// along; from a shell, or with the input redirected, nobody is waiting to read them.
inline bool amEndeWarten(unsigned long prozesseAnKonsole, bool eingabeIstKonsole)
{
    return prozesseAnKonsole == 1 && eingabeIstKonsole;
}
// amEndeWarten for this process; always false where a program never owns a console (POSIX).
bool eigeneKonsole();
// The program's arguments in UTF-8, without the program name.
std::vector<std::string> argumente(int argc, char **argv);
// Full path of the running program, "" when unknown.
std::string eigenerPfad();
std::string aktuellerOrdner();

enum class Art { Fehlt, Datei, Ordner, Link, Anderes };
// What is at `pfad`, without following a symbolic link.
Art art(const std::string &pfad);

// A path as the user reads it on this system: with "\\" on Windows.
inline std::string anzeigePfad(std::string pfad)
{
#ifdef _WIN32
    for (char &c : pfad)
        if (c == '/')
            c = '\\';
#endif
    return pfad;
}

// `name` in the folder `ordner`.
inline std::string verbinden(const std::string &ordner, const std::string &name)
{
    if (ordner.empty())
        return name;
    const char letzt = ordner.back();
    if (letzt == '/' || letzt == '\\')
        return ordner + name;
    return ordner + "/" + name;
}

FILE *lesenOeffnen(const std::string &pfad);
// 64-bit positions in an open file.
bool suchen(FILE *f, uint64_t pos);
int64_t groesse(FILE *f); // -1 on failure
bool ordnerAnlegen(const std::string &pfad);
bool loeschen(const std::string &pfad);
// Bytes that may still be written in the existing folder `pfad`; -1 when unknown.
int64_t freierPlatz(const std::string &pfad);

// A modification time: seconds since 1970 (UTC) when `utc`, else a local date and time.
struct Zeit {
    bool utc = false;
    int64_t sekunden = 0;
    int jahr = 1980, monat = 1, tag = 1, stunde = 0, minute = 0, sekunde = 0;
};
// The local date and time of `sekunden`; false when the system cannot say.
bool lokaleZeit(int64_t sekunden, std::tm &t);
inline bool ortszeit(int64_t sekunden, Zeit &z)
{
    std::tm t{};
    if (!lokaleZeit(sekunden, t))
        return false;
    z.jahr = t.tm_year + 1900;
    z.monat = t.tm_mon + 1;
    z.tag = t.tm_mday;
    z.stunde = t.tm_hour;
    z.minute = t.tm_min;
    z.sekunde = t.tm_sec;
    return true;
}
// On the file, folder or link itself (links are not followed); failures are ignored.
void zeitSetzen(const std::string &pfad, const Zeit &zeit);

// Symbolic links (none on Windows: there both fail). The text of the link at `pfad`:
bool linkLesen(const std::string &pfad, std::string &text);
// A new link `pfad` in `ordner` with the text `text`; an existing file there is replaced only
// when `ersetzen`.
bool linkAnlegen(const std::string &text, const std::string &ordner, const std::string &pfad, bool ersetzen);

// The German reason for a failed write from its errno value, e.g. a full disk.
inline std::string schreibGrund(int fehler)
{
    switch (fehler) {
    case ENOSPC: return "Kein Platz mehr auf dem Datenträger";
#ifdef EDQUOT
    case EDQUOT: return "Speicherkontingent erschöpft";
#endif
    case EFBIG: return "Datei zu groß";
    case EROFS: return "Datenträger ist schreibgeschützt";
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case EIO: return "Ein-/Ausgabefehler";
    default: return "Schreibfehler";
    }
}

// A file being written: until einsetzen puts it in place nobody sees it under its name, and a
// program that dies before leaves nothing behind where the system allows (Linux: a file without
// a name; elsewhere a temporary name beside the target that verwerfen removes).
class NeueDatei
{
public:
    NeueDatei() = default;
    NeueDatei(const NeueDatei &) = delete;
    NeueDatei &operator=(const NeueDatei &) = delete;
    ~NeueDatei() { verwerfen(); }

    bool anlegen(const std::string &ordner);
    FILE *datei() const { return m_datei; }
    // Back to nothing, for a new start.
    bool leeren();
    // Writes out what is buffered; false on a write error.
    bool abschliessen() { return m_datei && std::fflush(m_datei) == 0 && !std::ferror(m_datei); }
    // Puts the file in place as `ziel` in its folder, with the Unix mode (0: as created) and
    // time; an existing file there is replaced only when `ersetzen`. Closes the file.
    bool einsetzen(const std::string &ziel, bool ersetzen, unsigned modus, const Zeit &zeit);
    // Drops what was written.
    void verwerfen()
    {
        if (m_datei)
            std::fclose(m_datei);
        m_datei = nullptr;
        if (!m_pfad.empty())
            loeschen(m_pfad);
        m_pfad.clear();
    }

private:
    FILE *m_datei = nullptr;
    std::string m_ordner;
    std::string m_pfad; // the temporary name, "" for a file without a name
};

// One line of standard input without its line end (LF or CR LF); false at the end of input.
inline bool zeileAusStdin(std::string &zeile)
{
    zeile.clear();
    bool gelesen = false;
    for (int c; (c = std::getchar()) != EOF;) {
        gelesen = true;
        if (c == '\n')
            break;
        zeile.push_back(char(c));
    }
    if (!zeile.empty() && zeile.back() == '\r')
        zeile.pop_back();
    return gelesen;
}

// One line from the console without its line end; false at the end of input.
// `verdeckt` hides the typed characters (passwords).
bool zeileLesen(std::string &zeile, bool verdeckt);

// PBKDF2 with HMAC-SHA1.
bool pbkdf2Sha1(const std::string &passwort, const uint8_t *salt, size_t saltLaenge,
                unsigned runden, uint8_t *ziel, size_t zielLaenge);

// AES in single-block (ECB) use; the caller builds the counter mode around it.
class Aes
{
public:
    Aes(const uint8_t *schluessel, size_t laenge); // 16, 24 or 32 bytes
    ~Aes();
    bool gueltig() const;
    // Encrypts `laenge` bytes (a multiple of 16) block by block.
    bool verschluesseln(const uint8_t *ein, uint8_t *aus, size_t laenge);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class HmacSha1
{
public:
    HmacSha1(const uint8_t *schluessel, size_t laenge);
    ~HmacSha1();
    bool gueltig() const;
    void hinzu(const uint8_t *daten, size_t laenge);
    void ergebnis(uint8_t ziel[20]);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace sfx
