#pragma once
// Decoders for the compression methods libzip cannot read itself. libzip hands over an entry's
// raw data (already decrypted) through `zip_fopen_index(…, ZIP_FL_COMPRESSED)`; a decoder turns it
// into the entry's bytes piece by piece, with bounded memory. CRC-32 and the declared size are
// checked by the caller, the same way as for Deflate.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kasto::engine {

// Reads up to `max` raw bytes of the entry into `puffer`: the count, 0 at the end of the raw data,
// below 0 when reading failed.
using RohLeser = std::function<int64_t(char *puffer, size_t max)>;

// What a decoder may need to know about its entry (from the central directory).
struct Eintragsangaben {
    uint16_t methode = 0;
    uint16_t flags = 0;    // general purpose bits: Implode's window and tree count, LZMA's end marker
    uint64_t groesse = 0;  // declared uncompressed size: the end for methods without an end mark
    uint64_t gepackt = 0;  // declared compressed size
};

class Dekoder
{
public:
    enum class Fehler { Keiner, Beschaedigt, Lesefehler, ZuWenigSpeicher };

    virtual ~Dekoder() = default;
    // Up to `laenge` decoded bytes into `aus`: the count, 0 once the stream has ended (and
    // every later call), -1 on damaged data or a failed read (then fehler() says which, and
    // every later call fails too).
    int64_t lies(char *aus, size_t laenge)
    {
        if (m_ende)
            return 0;
        if (m_fehler != Fehler::Keiner)
            return -1;
        return liesWeiter(aus, laenge);
    }
    Fehler fehler() const { return m_fehler; }

protected:
    // The decoder's own step of lies(), called only while it has neither ended nor failed.
    virtual int64_t liesWeiter(char *aus, size_t laenge) = 0;

    Fehler m_fehler = Fehler::Keiner;
    bool m_ende = false; // set by a decoder that knows its stream is over
};

// The method numbers of ZIP (APPNOTE 4.4.5) that matter here.
namespace methode {
inline constexpr uint16_t Shrink = 1;
inline constexpr uint16_t Implode = 6;
inline constexpr uint16_t Deflate64 = 9;
inline constexpr uint16_t Lzma = 14;
inline constexpr uint16_t Zstd = 93;
inline constexpr uint16_t Xz = 95;
inline constexpr uint16_t Ppmd = 98;
} // namespace methode

// One decoder per method, each in its own file.
std::unique_ptr<Dekoder> deflate64Dekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> shrinkDekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> implodeDekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> lzmaDekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> xzDekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> zstdDekoder(const Eintragsangaben &angaben, RohLeser leser);
std::unique_ptr<Dekoder> ppmdDekoder(const Eintragsangaben &angaben, RohLeser leser);

// The decoder for the entry's method, or null when the method is not one of the above.
std::unique_ptr<Dekoder> dekoderFuer(const Eintragsangaben &angaben, RohLeser leser);

} // namespace kasto::engine
