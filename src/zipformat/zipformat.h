#pragma once
// The ZIP structure records, read from byte spans. No files, no Qt, no exceptions and no memory
// of its own: whatever the bytes say, a read stays inside the span it was given, and what is
// wrong comes back as a value. The engine and the self-extractor both read archives with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kasto::zipformat {

using Bytes = std::span<const uint8_t>;

// Little-endian numbers at `p`; the caller has made sure the bytes are there.
constexpr uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

constexpr uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint64_t le64(const uint8_t *p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

inline constexpr uint32_t kSigLokal = 0x04034b50;
inline constexpr uint32_t kSigZentral = 0x02014b50;
inline constexpr uint32_t kSigEnde = 0x06054b50;
inline constexpr uint32_t kSigEnde64 = 0x06064b50;
inline constexpr uint32_t kSigLocator64 = 0x07064b50;

// Fixed parts of the records.
inline constexpr size_t kLokalLaenge = 30;
inline constexpr size_t kZentralLaenge = 46;
inline constexpr size_t kEndeLaenge = 22;
inline constexpr size_t kLocator64Laenge = 20;
inline constexpr size_t kEnde64Laenge = 56;
inline constexpr size_t kKommentarMax = 0xFFFF;

enum class Fehler : uint8_t {
    Keiner,
    KeinEnde,      // no End of Central Directory record whose comment fits into the file
    Beschaedigt,   // the central directory would lie outside the bytes before its end record, or is not where the record says
    Abgeschnitten, // the bytes end inside the record
    Signatur,      // another record, or none, stands at that place
    BereichFalsch, // the span does not fit the file: longer than it, or too short to read ZIP64
};

// ---------------------------------------------------------------- compression methods

// The methods the self-extractor unpacks (behind any encryption): stored and deflated data.
// Converting an archive with entries of other methods warns first.
constexpr bool stubEntpackt(uint16_t methode)
{
    return methode == 0 || methode == 8;
}

// ---------------------------------------------------------------- End of Central Directory

// How many bytes from the end of a file endeFinden needs: the record with the longest comment,
// and the ZIP64 end record and locator in front of it. One read of that much serves.
constexpr uint64_t endeBereich(uint64_t dateiGroesse)
{
    constexpr uint64_t bereich = kEnde64Laenge + kLocator64Laenge + kEndeLaenge + kKommentarMax;
    return dateiGroesse < bereich ? dateiGroesse : bereich;
}

struct Ende {
    uint64_t position = 0;     // of the End of Central Directory record in the file
    uint64_t endePosition = 0; // of the record the numbers come from: the ZIP64 end record where there is one
    bool zip64 = false;
    uint64_t anzahl = 0;       // entries
    uint64_t cdGroesse = 0;
    uint64_t cdOffset = 0;     // as stored: counted from the start of the ZIP data
    uint64_t vorspann = 0;     // bytes in front of the ZIP data whose offsets were not adjusted
    uint16_t kommentarLaenge = 0;
};

struct EndeErgebnis {
    Fehler fehler = Fehler::KeinEnde;
    Ende ende; // valid when fehler == Keiner
};

// In all of these `ende` holds the last bytes of a file of `dateiGroesse` bytes.

// The next record, from the index `ab` on, that may end an archive: the signature and a comment
// that fits into the file. Bytes after the comment are allowed (junk appended to an archive).
std::optional<size_t> endeKandidat(Bytes ende, size_t ab);

// The numbers of the record at `index` in `ende`, taken from the ZIP64 end record when its locator
// and that record stand right in front of it. `vorspann` assumes the central directory ends where
// the end record (or the ZIP64 one) begins.
EndeErgebnis endeLesen(Bytes ende, uint64_t dateiGroesse, size_t index);

// Whether a central directory file header starts at `position` of the file. The reader asks only
// for positions in front of the span it was given; the caller reads its file.
using ZentralDa = bool (*)(void *kontext, uint64_t position);

// The archive's end, as libzip and unzip find it: of the candidates whose central directory is
// where the record says (at its offset, or directly in front of the record behind leading bytes),
// the last one that does not lie inside the comment of an earlier one. Without `zentralDa` only
// positions inside the span can be checked; others are taken on trust.
EndeErgebnis endeFinden(Bytes ende, uint64_t dateiGroesse, ZentralDa zentralDa = nullptr, void *kontext = nullptr);

// ---------------------------------------------------------------- entry headers

// A central directory file header's numbers, the ZIP64 (0x0001) and WinZip AES (0x9901) extra
// fields applied.
struct ZentralDaten {
    uint16_t erstelltMit = 0;
    uint16_t flags = 0;
    uint16_t methode = 0;
    uint16_t dosZeit = 0;
    uint16_t dosDatum = 0;
    uint32_t crc = 0;
    uint64_t kompGroesse = 0;
    uint64_t groesse = 0;
    uint64_t lokalOffset = 0;
    uint32_t externeAttribute = 0;
    uint16_t aesVersion = 0; // 1 = AE-1, 2 = AE-2; 0 without an AES field
    uint8_t aesStaerke = 0;  // 1, 2, 3 = 128, 192, 256 bits
    uint16_t aesMethode = 0; // the compression behind the encryption
};

struct Zentral {
    Fehler fehler = Fehler::Abgeschnitten;
    ZentralDaten daten;
    Bytes name;       // raw, as stored
    Bytes extra;
    Bytes kommentar;
    size_t laenge = 0; // of the whole header: the next one starts there
};

// The central directory file header at the start of `bytes`.
Zentral zentralLesen(Bytes bytes);

// The fixed part of a local file header.
struct Lokal {
    Fehler fehler = Fehler::Abgeschnitten;
    uint16_t flags = 0;
    uint16_t methode = 0;
    uint16_t dosZeit = 0;
    uint16_t dosDatum = 0;
    uint32_t crc = 0;
    uint32_t kompGroesse = 0;
    uint32_t groesse = 0;
    uint16_t nameLaenge = 0;
    uint16_t extraLaenge = 0;

    // From the start of the header to the entry's data.
    uint64_t datenAbstand() const { return kLokalLaenge + nameLaenge + extraLaenge; }
};

// The local file header at the start of `bytes` (its first kLokalLaenge bytes are enough).
Lokal lokalLesen(Bytes bytes);

// ---------------------------------------------------------------- overlapping entries

// The bytes of the file an entry takes at least, in the offsets of its archive: its local header's
// fixed part and its compressed data. Name and extra field of the local header may make it longer,
// so two honest entries never overlap in these ranges.
struct Bereich {
    uint64_t anfang = 0;
    uint64_t ende = 0; // exclusive; UINT64_MAX when the numbers overflow
    size_t eintrag = 0;
};
Bereich datenBereich(const ZentralDaten &z, size_t eintrag);

struct Ueberlappung {
    size_t erster = 0; // the entries, as given in Bereich::eintrag
    size_t zweiter = 0;
};

// Two entries whose ranges overlap (a zip bomb's trick: one local header used twice, or data
// quoted in another's), or none. Sorts `bereiche` by their start.
std::optional<Ueberlappung> ueberlappungFinden(std::span<Bereich> bereiche);

} // namespace kasto::zipformat
