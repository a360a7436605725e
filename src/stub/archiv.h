#pragma once
// The reader of the self-extractor: the entries of the ZIP data appended to a file, and the
// bytes of one entry, decrypted and inflated, into a sink. The records are read by
// kasto_zipformat; the crypto primitives come from plattform.h.
#include "zipformat/zipformat.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sfx {

namespace zf = kasto::zipformat;

inline constexpr uint16_t kVerschluesselt = 0x0001;
inline constexpr uint16_t kMethodeAes = 99;

// An entry: the numbers of its central directory header and its name in UTF-8.
struct Eintrag : zf::ZentralDaten {
    std::string name; // UTF-8, "/" as separator
    bool hatUnixZeit = false;
    int64_t unixZeit = 0; // modification time from an extra field, seconds since 1970 (UTC)

    bool vonUnix() const { return (erstelltMit >> 8) == 3; }
    // The kind in the Unix mode, 0 where there is none.
    unsigned unixArt() const { return vonUnix() ? (externeAttribute >> 16) & 0170000 : 0; }
    // A trailing "/"; else the Unix mode where it names a kind, else the MS-DOS folder attribute.
    bool istOrdner() const
    {
        if (!name.empty() && name.back() == '/')
            return true;
        return unixArt() != 0 ? unixArt() == 0040000 : (externeAttribute & 0x10) != 0;
    }
    bool istLink() const { return unixArt() == 0120000; }
    unsigned unixModus() const { return vonUnix() ? (externeAttribute >> 16) & 07777 : 0; }
    uint16_t datenMethode() const { return methode == kMethodeAes ? aesMethode : methode; }
    bool verschluesselt() const { return (flags & kVerschluesselt) || methode == kMethodeAes; }
};

// A name as it may be printed: control characters (they could steer the terminal) and bytes
// that are no UTF-8 become "?"; an empty name shows as "".
std::string anzeigeName(const std::string &name);
// 1234567 as "1.234.567".
std::string zahl(uint64_t n);
// Whether a name holds control characters (C0, DEL, C1).
bool hatSteuerzeichen(const std::string &name);

struct Archiv {
    FILE *datei = nullptr;
    uint64_t groesse = 0;
    uint64_t vorspann = 0; // bytes in front of the ZIP data whose offsets were not adjusted
    std::vector<Eintrag> eintraege;
};

// Finds the End of Central Directory record and reads the central directory.
bool archivLesen(Archiv &a, std::string &fehler);

enum class Ergebnis { Ok, FalschesPasswort, Fehler };

// Receives the uncompressed bytes; false stops the reading (write error). The sink never gets
// more bytes than the entry declares.
using Senke = bool (*)(void *kontext, const uint8_t *daten, size_t laenge);

// Reads one entry into the sink; on Fehler `fehler` names the fault.
Ergebnis eintragLesen(const Archiv &a, const Eintrag &e, const std::string &passwort, Senke senke,
                      void *kontext, std::string &fehler);

} // namespace sfx
