#pragma once
// Inflating an entry's raw deflate data in one piece (libdeflate, about twice as fast as zlib's
// streaming inflate) and a CRC-32 that folds with carry-less multiplication where the CPU can.

#include <cstddef>
#include <cstdint>
#include <span>

struct libdeflate_decompressor;

namespace kasto::engine {

class GanzInflater
{
public:
    GanzInflater();
    ~GanzInflater();
    GanzInflater(const GanzInflater &) = delete;
    GanzInflater &operator=(const GanzInflater &) = delete;

    // True only when `ein` begins with a complete raw deflate stream that gives exactly
    // `aus.size()` bytes; anything else (damaged data, more or fewer bytes) is false.
    bool inflate(std::span<const char> ein, std::span<char> aus);

private:
    libdeflate_decompressor *m_d;
};

// The CRC-32 of ZIP (as zlib's crc32) continued over `laenge` bytes.
uint32_t crc32Weiter(uint32_t crc, const char *daten, size_t laenge);

} // namespace kasto::engine

namespace kasto::engine {

// Inflates a raw deflate stream of any length piece by piece (ISA-L igzip; zlib where ISA-L is
// not there) and keeps the CRC-32 of what came out.
class StromInflater
{
public:
    StromInflater();
    ~StromInflater();
    StromInflater(const StromInflater &) = delete;
    StromInflater &operator=(const StromInflater &) = delete;

    enum class Stand { Weiter, Ende, Fehler };
    // Takes the next input; its bytes must stay valid until they are used up (brauchtEingabe).
    void eingabe(const char *daten, size_t laenge);
    bool brauchtEingabe() const;
    // Fills `aus` as far as the input goes: the bytes written in `*geschrieben`. Ende once the
    // stream's last block is out, Fehler for damaged data.
    Stand inflate(char *aus, size_t laenge, size_t *geschrieben);
    uint32_t crc() const;

private:
    struct Zustand;
    Zustand *m_s;
};

} // namespace kasto::engine
