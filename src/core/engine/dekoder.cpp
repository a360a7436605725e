#include "core/engine/dekoder.h"

namespace kasto::engine {

std::unique_ptr<Dekoder> dekoderFuer(const Eintragsangaben &angaben, RohLeser leser)
{
    switch (angaben.methode) {
    case methode::Shrink: return shrinkDekoder(angaben, std::move(leser));
    case methode::Implode: return implodeDekoder(angaben, std::move(leser));
    case methode::Deflate64: return deflate64Dekoder(angaben, std::move(leser));
    case methode::Lzma: return lzmaDekoder(angaben, std::move(leser));
    case methode::Xz: return xzDekoder(angaben, std::move(leser));
    case methode::Zstd: return zstdDekoder(angaben, std::move(leser));
    case methode::Ppmd: return ppmdDekoder(angaben, std::move(leser));
    default: return nullptr;
    }
}

} // namespace kasto::engine
