// Shrink (method 1) of PKZIP 1.x: LZW with codes of 9 to 13 bits. The compressor, not the table,
// decides when codes grow (256 then 1) and when the table drops its leaves (256 then 2); freed
// codes are reused from the lowest up.

#include "core/engine/dekoder.h"
#include "core/engine/dekoder_bitleser.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace kasto::engine {

namespace {

constexpr int kCodes = 8192;
constexpr int kSteuer = 256;  // the escape before a grow or clear
constexpr int kErster = 257;  // the first code of the table
constexpr uint16_t kFrei = 0xFFFF;

class ShrinkDekoder final : public Dekoder
{
public:
    ShrinkDekoder(const Eintragsangaben &angaben, RohLeser leser)
        : m_bits(std::move(leser))
        , m_rest(angaben.groesse)
    {
        std::fill(m_eltern.begin() + kErster, m_eltern.end(), kFrei);
    }

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        size_t n = 0;
        while (n < laenge && m_rest > 0) {
            if (m_ausPos == m_puffer.size()) {
                if (!naechsterCode())
                    return -1;
                continue;
            }
            const size_t stueck = std::min<uint64_t>({m_puffer.size() - m_ausPos, laenge - n, m_rest});
            std::copy_n(m_puffer.begin() + std::ptrdiff_t(m_ausPos), stueck, aus + n);
            m_ausPos += stueck;
            n += stueck;
            m_rest -= stueck;
        }
        return int64_t(n);
    }

private:
    bool scheitern(Fehler f)
    {
        m_fehler = f;
        return false;
    }

    bool frei(int code) const { return code >= kErster && m_eltern[size_t(code)] == kFrei; }

    // Reads codes until one stands for a string, which then waits at the end of m_puffer.
    bool naechsterCode()
    {
        uint32_t code = 0;
        for (;;) {
            if (const auto s = m_bits.hole(m_breite, code); s != BitLeser::Stand::Da)
                return scheitern(fehlerFuer(s));
            if (code != kSteuer || m_vorher < 0)
                break;
            uint32_t was = 0;
            if (const auto s = m_bits.hole(m_breite, was); s != BitLeser::Stand::Da)
                return scheitern(fehlerFuer(s));
            if (was == 1 && m_breite < 13)
                ++m_breite;
            else if (was == 2)
                blaetterFreigeben();
            else
                return scheitern(Fehler::Beschaedigt);
        }
        if (m_vorher < 0) {
            // The first code is a byte: there is nothing yet to build on.
            if (code >= kSteuer)
                return scheitern(Fehler::Beschaedigt);
            m_ausPos = m_puffer.size() - 1;
            m_puffer[m_ausPos] = char(code);
        } else if (!ausschreiben(int(code))) {
            return scheitern(Fehler::Beschaedigt);
        }
        // The codes end with the declared size; a string beyond it means they disagree.
        if (m_puffer.size() - m_ausPos > m_rest)
            return scheitern(Fehler::Beschaedigt);
        const auto erstes = uint8_t(m_puffer[m_ausPos]);
        // The string of the previous code with this one's first byte joins the table, even when a
        // clear just freed that previous code: its number then names whatever takes it next.
        if (m_vorher >= 0 && m_naechster < kCodes) {
            m_eltern[size_t(m_naechster)] = uint16_t(m_vorher);
            m_wert[size_t(m_naechster)] = erstes;
            naechsterFreier(m_naechster + 1);
        }
        m_vorher = int(code);
        m_erstes = erstes;
        return true;
    }

    // The string of `code` into the end of m_puffer, backwards from its last byte; false for a
    // code that names nothing.
    bool ausschreiben(int code)
    {
        size_t anfang = m_puffer.size();
        int c = code;
        bool vorgegriffen = false;
        while (c >= kErster) {
            if (anfang == 0)
                return false; // longer than any string: the codes form a loop
            if (frei(c)) {
                // Only the code that is added next may be used already: it is the previous string
                // followed by that string's first byte.
                if (c != m_naechster || vorgegriffen)
                    return false;
                vorgegriffen = true;
                m_puffer[--anfang] = char(m_erstes);
                c = m_vorher;
                continue;
            }
            m_puffer[--anfang] = char(m_wert[size_t(c)]);
            c = m_eltern[size_t(c)];
        }
        if (anfang == 0)
            return false;
        m_puffer[--anfang] = char(c);
        m_ausPos = anfang;
        return true;
    }

    // Frees every code that no other code in use builds on.
    void blaetterFreigeben()
    {
        std::bitset<kCodes> hatKind;
        for (int c = kErster; c < kCodes; ++c) {
            if (!frei(c))
                hatKind.set(m_eltern[size_t(c)]);
        }
        for (int c = kErster; c < kCodes; ++c) {
            if (!hatKind.test(size_t(c)))
                m_eltern[size_t(c)] = kFrei;
        }
        naechsterFreier(kErster);
    }

    void naechsterFreier(int ab)
    {
        m_naechster = ab;
        while (m_naechster < kCodes && !frei(m_naechster))
            ++m_naechster;
    }

    BitLeser m_bits;
    uint64_t m_rest;
    std::array<uint16_t, kCodes> m_eltern{}; // the code a string extends, kFrei for an unused code
    std::array<uint8_t, kCodes> m_wert{};    // the byte it appends
    std::array<char, kCodes + 1> m_puffer{}; // room for the longest string
    size_t m_ausPos = m_puffer.size();       // the part of the last string not yet handed out
    int m_breite = 9;
    int m_naechster = kErster;
    int m_vorher = -1;                       // the last code, -1 before the first
    uint8_t m_erstes = 0;                    // the first byte of its string
};

} // namespace

std::unique_ptr<Dekoder> shrinkDekoder(const Eintragsangaben &angaben, RohLeser leser)
{
    return std::make_unique<ShrinkDekoder>(angaben, std::move(leser));
}

} // namespace kasto::engine
