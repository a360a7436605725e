#include "core/engine/dekoder.h"

namespace kasto::engine {

std::unique_ptr<Dekoder> dekoderFuer(const Eintragsangaben &angaben, RohLeser leser)
{
    switch (angaben.methode) {
    case methode::Lzma: return lzmaDekoder(angaben, std::move(leser));
    case methode::Xz: return xzDekoder(angaben, std::move(leser));
    case methode::Zstd: return zstdDekoder(angaben, std::move(leser));
    default: return nullptr;
    }
}

} // namespace kasto::engine
