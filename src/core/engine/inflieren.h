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
