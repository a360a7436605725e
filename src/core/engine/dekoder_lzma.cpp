// LZMA (method 14) and XZ (method 95) through liblzma.

#include "core/engine/dekoder.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <vector>

namespace kasto::engine {

namespace {

// The most a dictionary may take: 7-Zip and xz write at most 1.5 GiB; more comes only from
// hostile headers.
constexpr uint64_t speicherGrenze = uint64_t(2) << 30;
constexpr size_t eingabeBlock = size_t(64) << 10;
// LZMA's properties: lc, lp and pb in one byte, then the dictionary size.
constexpr size_t eigenschaftenLaenge = 5;

// What both methods share: raw data in, liblzma's output out.
class LzmaStrom : public Dekoder
{
public:
    explicit LzmaStrom(RohLeser leser)
        : m_leser(std::move(leser))
    {}
    ~LzmaStrom() override { lzma_end(&m_strom); }
    LzmaStrom(const LzmaStrom &) = delete;
    LzmaStrom &operator=(const LzmaStrom &) = delete;

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        if (!m_begonnen) {
            m_begonnen = true;
            if (!beginne())
                return -1;
        }
        m_strom.next_out = reinterpret_cast<uint8_t *>(aus);
        m_strom.avail_out = laenge;
        while (m_strom.avail_out > 0) {
            if (m_strom.avail_in == 0 && !m_eingabeEnde && !nachfuellen())
                return -1;
            const lzma_ret r = lzma_code(&m_strom, m_eingabeEnde ? LZMA_FINISH : LZMA_RUN);
            if (r == LZMA_STREAM_END) {
                m_ende = true;
                break;
            }
            // With the input at its end liblzma answers LZMA_BUF_ERROR the second time it
            // cannot go on: a stream cut short ends here too.
            if (r != LZMA_OK)
                return scheitert(r);
        }
        return int64_t(laenge - m_strom.avail_out);
    }

    // Sets up the decoder; false when the stream cannot be decoded (m_fehler says why).
    virtual bool beginne() = 0;

    int64_t scheitert(lzma_ret r)
    {
        m_fehler = r == LZMA_MEM_ERROR || r == LZMA_MEMLIMIT_ERROR ? Fehler::ZuWenigSpeicher : Fehler::Beschaedigt;
        return -1;
    }

    // Exactly `n` raw bytes into `ziel` (taken from what was read already first); false when
    // the data end before or reading fails.
    bool liesGenau(uint8_t *ziel, size_t n)
    {
        while (n > 0) {
            if (m_strom.avail_in == 0 && (m_eingabeEnde || !nachfuellen() || m_eingabeEnde)) {
                if (m_fehler == Fehler::Keiner)
                    m_fehler = Fehler::Beschaedigt;
                return false;
            }
            const size_t k = std::min(n, m_strom.avail_in);
            std::copy_n(m_strom.next_in, k, ziel);
            m_strom.next_in += k;
            m_strom.avail_in -= k;
            ziel += k;
            n -= k;
        }
        return true;
    }

    lzma_stream m_strom = LZMA_STREAM_INIT;

private:
    bool nachfuellen()
    {
        if (m_ein.empty())
            m_ein.resize(eingabeBlock);
        const int64_t n = m_leser(reinterpret_cast<char *>(m_ein.data()), m_ein.size());
        if (n < 0) {
            m_fehler = Fehler::Lesefehler;
            return false;
        }
        m_eingabeEnde = n == 0;
        m_strom.next_in = m_ein.data();
        m_strom.avail_in = size_t(n);
        return true;
    }

    RohLeser m_leser;
    std::vector<uint8_t> m_ein;
    bool m_begonnen = false;
    bool m_eingabeEnde = false;
};

// ZIP's LZMA: two bytes of the encoder's version, two of the properties' length (5), the
// properties (lc, lp and pb in one byte, the dictionary size), then raw LZMA. Flag bit 1: the
// stream ends with an end marker; without it the declared size is its end.
class LzmaDekoder : public LzmaStrom
{
public:
    LzmaDekoder(const Eintragsangaben &angaben, RohLeser leser)
        : LzmaStrom(std::move(leser))
        , m_angaben(angaben)
    {}

protected:
    bool beginne() override
    {
        std::array<uint8_t, 4 + eigenschaftenLaenge> kopf{};
        if (!liesGenau(kopf.data(), 4))
            return false;
        if ((kopf[2] | (kopf[3] << 8)) != eigenschaftenLaenge || !liesGenau(kopf.data() + 4, eigenschaftenLaenge)) {
            m_fehler = m_fehler == Fehler::Keiner ? Fehler::Beschaedigt : m_fehler;
            return false;
        }
        unsigned lclppb = kopf[4];
        if (lclppb >= 9 * 5 * 5) {
            m_fehler = Fehler::Beschaedigt;
            return false;
        }
        m_optionen.lc = lclppb % 9;
        lclppb /= 9;
        m_optionen.lp = lclppb % 5;
        m_optionen.pb = lclppb / 5;
        uint64_t woerterbuch =
            kopf[5] | (uint32_t(kopf[6]) << 8) | (uint32_t(kopf[7]) << 16) | (uint32_t(kopf[8]) << 24);
        // No distance reaches back beyond the start of the entry (nor beyond one byte past its
        // declared size, where the caller stops reading): a larger dictionary is never used.
        const uint64_t groessteDistanz = m_angaben.groesse >= UINT64_MAX - 1 ? UINT64_MAX : m_angaben.groesse + 1;
        woerterbuch = std::max<uint64_t>(std::min(woerterbuch, groessteDistanz), LZMA_DICT_SIZE_MIN);
        if (woerterbuch > speicherGrenze) {
            m_fehler = Fehler::ZuWenigSpeicher;
            return false;
        }
        m_optionen.dict_size = uint32_t(woerterbuch);
        const bool endmarke = (m_angaben.flags & 0x0002) != 0;
        m_optionen.ext_flags = endmarke ? 0 : LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(m_optionen, endmarke ? UINT64_MAX : m_angaben.groesse);
        const std::array<lzma_filter, 2> filter{{{LZMA_FILTER_LZMA1EXT, &m_optionen},
                                                 {LZMA_VLI_UNKNOWN, nullptr}}};
        const lzma_ret r = lzma_raw_decoder(&m_strom, filter.data());
        if (r != LZMA_OK) {
            scheitert(r == LZMA_OPTIONS_ERROR ? LZMA_DATA_ERROR : r);
            return false;
        }
        return true;
    }

private:
    Eintragsangaben m_angaben;
    lzma_options_lzma m_optionen{};
};

// XZ: a whole .xz stream (or several, one after the other); liblzma checks its own checksums.
class XzDekoder : public LzmaStrom
{
public:
    using LzmaStrom::LzmaStrom;

protected:
    bool beginne() override
    {
        const lzma_ret r = lzma_stream_decoder(&m_strom, speicherGrenze, LZMA_CONCATENATED);
        if (r != LZMA_OK) {
            scheitert(r);
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Dekoder> lzmaDekoder(const Eintragsangaben &angaben, RohLeser leser)
{
    return std::make_unique<LzmaDekoder>(angaben, std::move(leser));
}

std::unique_ptr<Dekoder> xzDekoder(const Eintragsangaben &, RohLeser leser)
{
    return std::make_unique<XzDekoder>(std::move(leser));
}

} // namespace kasto::engine
