#pragma once
// What the Deflate64 decoder saw of the codes that plain Deflate does not have. Tests use it to
// prove that their archives really exercise those codes.

#include "core/engine/dekoder.h"

#include <cstdint>

namespace kasto::engine {

struct Deflate64Zaehler {
    uint64_t laenge285 = 0;      // length code 285 (3 + 16 extra bits)
    uint64_t distanz30 = 0;      // distance code 30 (32769 + 14 extra bits)
    uint64_t distanz31 = 0;      // distance code 31 (49153 + 14 extra bits)
    uint64_t laengeUeber258 = 0; // matches longer than plain Deflate allows
};

// The counts of a decoder made by deflate64Dekoder, null for any other decoder.
const Deflate64Zaehler *deflate64Zaehler(const Dekoder &dekoder);

} // namespace kasto::engine
