// The decoders of the methods libzip cannot read, on arbitrary bytes. The first byte chooses the
// method and the size of the pieces the raw data come in, the next two are the general purpose
// flags, the next three the declared size (up to 16 MiB, so that each input stays quick); the
// rest are the raw data. Beyond not crashing: a decoder never gives more than it was asked for,
// says why it failed, and stays ended.

#include "core/engine/dekoder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

namespace m = kasto::engine::methode;
constexpr std::array<uint16_t, 7> methoden{m::Shrink, m::Implode, m::Deflate64, m::Lzma, m::Zstd, m::Xz, m::Ppmd};
// What the engine reads at most of an entry is its declared size and one byte more; here a
// bound keeps each input fast.
constexpr size_t ausgabeGrenze = size_t(4) << 20;

[[noreturn]] void fehler(const char *was)
{
    std::fprintf(stderr, "fuzz_dekoder: %s\n", was);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *daten, size_t groesse)
{
    using kasto::engine::Dekoder;
    if (groesse < 6)
        return 0;
    kasto::engine::Eintragsangaben angaben;
    angaben.methode = methoden[daten[0] % methoden.size()];
    const size_t stueck = 1 + size_t(daten[0] / methoden.size()) * 113;
    angaben.flags = uint16_t(daten[1] | (daten[2] << 8));
    angaben.groesse = uint64_t(daten[3]) | (uint64_t(daten[4]) << 8) | (uint64_t(daten[5]) << 16);
    const uint8_t *roh = daten + 6;
    const size_t rohLaenge = groesse - 6;
    angaben.gepackt = rohLaenge;
    size_t gelesen = 0;
    auto dekoder = kasto::engine::dekoderFuer(angaben, [&](char *puffer, size_t max) -> int64_t {
        const size_t n = std::min({max, stueck, rohLaenge - gelesen});
        std::memcpy(puffer, roh + gelesen, n);
        gelesen += n;
        return int64_t(n);
    });
    if (!dekoder)
        return 0; // a method whose decoder is not built in
    // Requests of several sizes, as the engine's blocks and its one byte past the end.
    constexpr std::array<size_t, 4> wuensche{65536, 1, 4093, 262144};
    std::vector<char> aus(wuensche.back());
    size_t gesamt = 0;
    for (size_t i = 0; gesamt < ausgabeGrenze; ++i) {
        const size_t wunsch = wuensche[i % wuensche.size()];
        const int64_t n = dekoder->lies(aus.data(), wunsch);
        if (n > int64_t(wunsch))
            fehler("more bytes than asked for");
        if (n < 0) {
            if (dekoder->fehler() == Dekoder::Fehler::Keiner)
                fehler("failed without a reason");
            break;
        }
        if (n == 0) {
            if (dekoder->lies(aus.data(), wunsch) != 0)
                fehler("went on after its end");
            break;
        }
        gesamt += size_t(n);
    }
    return 0;
}
