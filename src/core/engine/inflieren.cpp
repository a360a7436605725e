/*
 * Inflates raw deflate data and computes ZIP's CRC-32: in one piece through libdeflate, or piece
 * by piece through ISA-L igzip when KASTO_MIT_ISAL is defined, else through zlib. The stream state
 * sits behind the opaque Zustand, so the header names neither library. A caller gives input with
 * eingabe, calls inflate until brauchtEingabe is true, then gives the next input. crc covers every
 * byte written so far: ISA-L keeps it itself, while the zlib build folds each output piece in by
 * hand.
 */
#include "core/engine/inflieren.h"

#include <libdeflate.h>
#ifdef KASTO_MIT_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

#include <new>

namespace kasto::engine {

GanzInflater::GanzInflater()
    : m_d(libdeflate_alloc_decompressor())
{
    // Throwing here means an existing GanzInflater always holds a decompressor, so inflate does
    // not check m_d.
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
    // Start with 0; passing one piece's result as crc for the next gives the CRC of the pieces
    // joined.
    return libdeflate_crc32(crc, daten, laenge);
}

#ifdef KASTO_MIT_ISAL

// Deriving from inflate_state lets m_s go straight to the isal_* calls while the header only
// declares the name.
struct StromInflater::Zustand : inflate_state {};

StromInflater::StromInflater()
    : m_s(new Zustand)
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
    // *geschrieben is already set, so a Fehler still reports the bytes that came out before it.
    if (r != ISAL_DECOMP_OK)
        return Stand::Fehler;
    // ISAL_BLOCK_FINISH: the block with the final bit has been fully decoded.
    return m_s->block_state == ISAL_BLOCK_FINISH ? Stand::Ende : Stand::Weiter;
}

uint32_t StromInflater::crc() const
{
    return m_s->crc;
}

#else

// zlib has no running CRC of the output, so it is kept here; ende remembers Z_STREAM_END across
// calls.
struct StromInflater::Zustand {
    z_stream z{};
    uint32_t crc = 0;
    bool ende = false;
};

StromInflater::StromInflater()
    : m_s(new Zustand)
{
    // Negative window bits mean no zlib header. The Zustand is freed here because a throwing
    // constructor runs no destructor.
    if (inflateInit2(&m_s->z, -MAX_WBITS) != Z_OK) { // raw deflate
        delete m_s;
        throw std::bad_alloc();
    }
}

StromInflater::~StromInflater()
{
    inflateEnd(&m_s->z);
    delete m_s;
}

void StromInflater::eingabe(const char *daten, size_t laenge)
{
    m_s->z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(daten));
    m_s->z.avail_in = uInt(laenge);
}

bool StromInflater::brauchtEingabe() const
{
    return m_s->z.avail_in == 0;
}

StromInflater::Stand StromInflater::inflate(char *aus, size_t laenge, size_t *geschrieben)
{
    *geschrieben = 0;
    // After the end, calls write nothing and repeat Ende instead of inflating past the stream.
    if (m_s->ende)
        return Stand::Ende;
    m_s->z.next_out = reinterpret_cast<Bytef *>(aus);
    m_s->z.avail_out = uInt(laenge);
    const int r = ::inflate(&m_s->z, Z_NO_FLUSH);
    *geschrieben = laenge - m_s->z.avail_out;
    // The CRC is folded over each piece as it comes out, also when an error follows.
    m_s->crc = uint32_t(crc32_z(m_s->crc, reinterpret_cast<const Bytef *>(aus), *geschrieben));
    // Z_BUF_ERROR: no progress possible now (input or room used up), not damage.
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
        return Stand::Fehler;
    m_s->ende = r == Z_STREAM_END;
    return m_s->ende ? Stand::Ende : Stand::Weiter;
}

uint32_t StromInflater::crc() const
{
    return m_s->crc;
}

#endif

} // namespace kasto::engine
