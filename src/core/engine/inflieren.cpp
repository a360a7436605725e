#include "core/engine/inflieren.h"

#include <isa-l/igzip_lib.h>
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

StromInflater::StromInflater()
    : m_s(new inflate_state)
{
    isal_inflate_init(m_s);
    m_s->crc_flag = ISAL_GZIP_NO_HDR; // raw deflate; the gzip CRC is ZIP's
}

StromInflater::~StromInflater()
{
    delete m_s;
}

void StromInflater::eingabe(const char *daten, size_t laenge)
{
    m_s->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(daten));
    m_s->avail_in = uint32_t(laenge);
}

bool StromInflater::brauchtEingabe() const
{
    return m_s->avail_in == 0;
}

StromInflater::Stand StromInflater::inflate(char *aus, size_t laenge, size_t *geschrieben)
{
    m_s->next_out = reinterpret_cast<uint8_t *>(aus);
    m_s->avail_out = uint32_t(laenge);
    const int r = isal_inflate(m_s);
    *geschrieben = laenge - m_s->avail_out;
    if (r != ISAL_DECOMP_OK)
        return Stand::Fehler;
    return m_s->block_state == ISAL_BLOCK_FINISH ? Stand::Ende : Stand::Weiter;
}

uint32_t StromInflater::crc() const
{
    return m_s->crc;
}

} // namespace kasto::engine
