// Zstandard (method 93) through libzstd: the entry's data are one or more zstd frames.

#include "core/engine/dekoder.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <vector>

namespace kasto::engine {

namespace {

// Windows up to 2 GiB, the most zstd itself writes on 64-bit systems; larger ones come only
// from hostile headers.
constexpr int groessterFensterLog = 31;

class ZstdDekoder : public Dekoder
{
public:
    explicit ZstdDekoder(RohLeser leser)
        : m_leser(std::move(leser))
        , m_ctx(ZSTD_createDCtx())
    {
        if (!m_ctx || ZSTD_isError(ZSTD_DCtx_setParameter(m_ctx, ZSTD_d_windowLogMax, groessterFensterLog)))
            m_fehler = Fehler::ZuWenigSpeicher;
    }
    ~ZstdDekoder() override { ZSTD_freeDCtx(m_ctx); }
    ZstdDekoder(const ZstdDekoder &) = delete;
    ZstdDekoder &operator=(const ZstdDekoder &) = delete;

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        ZSTD_outBuffer out{aus, laenge, 0};
        while (out.pos < out.size) {
            if (m_in.pos == m_in.size && !m_eingabeEnde) {
                if (m_ein.empty())
                    m_ein.resize(ZSTD_DStreamInSize());
                const int64_t n = m_leser(m_ein.data(), m_ein.size());
                if (n < 0) {
                    m_fehler = Fehler::Lesefehler;
                    return -1;
                }
                m_eingabeEnde = n == 0;
                m_in = {m_ein.data(), size_t(n), 0};
            }
            // 0 from the last call: a frame is complete and all its bytes are out. The data may
            // end there, and only there.
            if (m_in.pos == m_in.size && m_eingabeEnde && m_rest == 0) {
                m_ende = true;
                break;
            }
            const size_t vorher = out.pos;
            const size_t r = ZSTD_decompressStream(m_ctx, &out, &m_in);
            if (ZSTD_isError(r)) {
                const ZSTD_ErrorCode c = ZSTD_getErrorCode(r);
                m_fehler = c == ZSTD_error_memory_allocation || c == ZSTD_error_frameParameter_windowTooLarge
                               ? Fehler::ZuWenigSpeicher
                               : Fehler::Beschaedigt;
                return -1;
            }
            m_rest = r;
            // Without input libzstd can only hand out what it holds: nothing more means the
            // frame was cut short.
            if (m_in.pos == m_in.size && m_eingabeEnde && out.pos == vorher && r != 0) {
                m_fehler = Fehler::Beschaedigt;
                return -1;
            }
        }
        return int64_t(out.pos);
    }

private:
    RohLeser m_leser;
    ZSTD_DCtx *m_ctx;
    std::vector<char> m_ein;
    ZSTD_inBuffer m_in{nullptr, 0, 0};
    size_t m_rest = 1; // libzstd's last answer; not 0 before the first frame
    bool m_eingabeEnde = false;
};

} // namespace

std::unique_ptr<Dekoder> zstdDekoder(const Eintragsangaben &, RohLeser leser)
{
    return std::make_unique<ZstdDekoder>(std::move(leser));
}

} // namespace kasto::engine
