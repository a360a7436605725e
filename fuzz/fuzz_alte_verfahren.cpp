// The Shrink and Implode decoders on arbitrary raw data. The first byte chooses the method (bit 0)
// and Implode's flags (bits 1 and 2), the next two the declared size (in units of 16 bytes); the
// rest is the entry's data, handed over in pieces of varying size. Beyond not crashing: never
// more bytes than asked for or declared, and once a decoder has ended or failed it stays so.

#include "core/engine/dekoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ke = kasto::engine;

namespace {

void pruefe(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *daten, size_t groesse)
{
    if (groesse < 3)
        return 0;
    ke::Eintragsangaben a;
    a.methode = (daten[0] & 1) ? ke::methode::Implode : ke::methode::Shrink;
    a.flags = uint16_t(daten[0] & 0x06);
    a.groesse = (uint64_t(daten[1]) | uint64_t(daten[2]) << 8) * 16;
    const uint8_t *roh = daten + 3;
    const size_t rohGroesse = groesse - 3;
    a.gepackt = rohGroesse;

    size_t pos = 0;
    ke::RohLeser leser = [&](char *puffer, size_t max) -> int64_t {
        // Pieces of 1 to 64 bytes, as the data themselves say.
        const size_t stueck = pos < rohGroesse ? size_t(roh[pos] % 64) + 1 : 0;
        const size_t n = std::min({max, stueck, rohGroesse - pos});
        std::copy_n(roh + pos, n, puffer);
        pos += n;
        return int64_t(n);
    };
    const auto d = a.methode == ke::methode::Shrink ? ke::shrinkDekoder(a, leser) : ke::implodeDekoder(a, leser);

    std::vector<char> aus(4099);
    uint64_t gesamt = 0;
    size_t wunsch = 1;
    for (;;) {
        const int64_t n = d->lies(aus.data(), wunsch);
        if (n <= 0) {
            pruefe((n < 0) == (d->fehler() != ke::Dekoder::Fehler::Keiner));
            pruefe(d->lies(aus.data(), aus.size()) == n);
            break;
        }
        pruefe(size_t(n) <= wunsch);
        gesamt += uint64_t(n);
        pruefe(gesamt <= a.groesse);
        wunsch = wunsch * 3 % aus.size() + 1;
    }
    return 0;
}
