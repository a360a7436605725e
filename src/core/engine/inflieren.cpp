#include "core/engine/inflieren.h"

#include <libdeflate.h>

#include <new>

namespace kasto::engine {

GanzInflater::GanzInflater()
    : m_d(libdeflate_alloc_decompressor())
{
    if (!m_d)
        throw std::bad_alloc();
}

GanzInflater::~GanzInflater()
{
    libdeflate_free_decompressor(m_d);
}

bool GanzInflater::inflate(std::span<const char> ein, std::span<char> aus)
{
    // Without a place for the actual length libdeflate insists on exactly aus.size() bytes.
    return libdeflate_deflate_decompress(m_d, ein.data(), ein.size(), aus.data(), aus.size(), nullptr)
           == LIBDEFLATE_SUCCESS;
}

uint32_t crc32Weiter(uint32_t crc, const char *daten, size_t laenge)
{
    return libdeflate_crc32(crc, daten, laenge);
}

} // namespace kasto::engine
