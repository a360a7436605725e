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

    bool istOrdner() const { return !name.empty() && name.back() == '/'; }
    bool istLink() const
    {
        return (erstelltMit >> 8) == 3 && ((externeAttribute >> 16) & 0170000) == 0120000;
    }
    unsigned unixModus() const { return (erstelltMit >> 8) == 3 ? (externeAttribute >> 16) & 07777 : 0; }
    uint16_t datenMethode() const { return methode == kMethodeAes ? aesMethode : methode; }
};

struct Archiv {
    FILE *datei = nullptr;
    uint64_t groesse = 0;
    uint64_t vorspann = 0; // bytes in front of the ZIP data whose offsets were not adjusted
    std::vector<Eintrag> eintraege;
};

// Finds the End of Central Directory record and reads the central directory.
bool archivLesen(Archiv &a, std::string &fehler);

enum class Ergebnis { Ok, FalschesPasswort, Fehler };

// Receives the uncompressed bytes; false stops the reading (write error).
using Senke = bool (*)(void *kontext, const uint8_t *daten, size_t laenge);

// Reads one entry into the sink; on Fehler `fehler` names the fault.
Ergebnis eintragLesen(const Archiv &a, const Eintrag &e, const std::string &passwort, Senke senke,
                      void *kontext, std::string &fehler);

} // namespace sfx
