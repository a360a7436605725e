// The Deflate64 decoder on arbitrary bytes: the first byte chooses the sizes of the pieces it is
// fed and asked for, the rest is the stream. Beyond staying in bounds (ASan): never more than was
// asked for, an end or an error that stays, and an error that has a reason.

#include "core/engine/dekoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

void pruefe(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

// A few bits of code can stand for 64 KiB of output: past this much, the input has shown enough.
constexpr uint64_t kGenug = uint64_t(4) << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *daten, size_t groesse)
{
    if (groesse == 0)
        return 0;
    const size_t ausStueck = size_t(1) << (daten[0] & 15);
    const size_t einStueck = 1 + size_t(daten[0] >> 4) * 997;
    const uint8_t *strom = daten + 1;
    const size_t laenge = groesse - 1;
    size_t gelesen = 0;
    auto d = kasto::engine::deflate64Dekoder({}, [&](char *p, size_t max) -> int64_t {
        const size_t k = std::min({max, einStueck, laenge - gelesen});
        std::memcpy(p, strom + gelesen, k);
        gelesen += k;
        return int64_t(k);
    });
    static std::array<char, size_t(1) << 15> aus;
    uint64_t gesamt = 0;
    int64_t n = 0;
    while ((n = d->lies(aus.data(), ausStueck)) > 0) {
        pruefe(uint64_t(n) <= ausStueck);
        gesamt += uint64_t(n);
        if (gesamt > kGenug)
            return 0;
    }
    pruefe(n == 0 || d->fehler() != kasto::engine::Dekoder::Fehler::Keiner);
    pruefe(d->lies(aus.data(), ausStueck) == n);
    return 0;
}
