// Implode (method 6) of PKZIP 1.x: an LZ77 window of 4 or 8 KiB whose literals, lengths and
// distances are coded with two or three Shannon–Fano trees sent at the start of the data.

#include "core/engine/dekoder.h"
#include "core/engine/dekoder_bitleser.h"

#include <algorithm>
#include <array>

namespace kasto::engine {

namespace {

constexpr int kLaengsterCode = 16;

// A Shannon–Fano tree. PKWARE hands out the codes from the longest downwards, counting up; the
// complement of every code is then the canonical code of Deflate (shortest first, equal lengths in
// symbol order), so the tree is decoded as that with each bit inverted.
struct Baum {
    std::array<uint16_t, kLaengsterCode + 1> anzahl{}; // codes per length
    std::array<uint16_t, 256> symbole{};              // by length, then by value
};

class ImplodeDekoder final : public Dekoder
{
public:
    ImplodeDekoder(const Eintragsangaben &angaben, RohLeser leser)
        : m_bits(std::move(leser))
        , m_rest(angaben.groesse)
        , m_achtK((angaben.flags & 0x02) != 0)
        , m_literalBaum((angaben.flags & 0x04) != 0)
    {
    }

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        if (!m_baeumeDa) {
            if (m_rest == 0)
                return 0; // an empty entry needs no trees
            if (!baeumeLesen())
                return -1;
            m_baeumeDa = true;
        }
        size_t n = 0;
        while (n < laenge && m_rest > 0) {
            if (m_kopieren > 0) {
                // A distance reaching before the first byte reads the zeros the window starts with,
                // as PKZIP's own decoder does.
                const size_t stueck = std::min<uint64_t>({m_kopieren, laenge - n, m_rest});
                for (size_t i = 0; i < stueck; ++i) {
                    const uint8_t b = m_fenster[(m_pos - m_abstand) & kMaske];
                    m_fenster[m_pos++ & kMaske] = b;
                    aus[n++] = char(b);
                }
                m_kopieren -= uint32_t(stueck);
                m_rest -= stueck;
                continue;
            }
            int literal = -1;
            if (!naechstesStueck(literal))
                return -1;
            if (literal >= 0) {
                m_fenster[m_pos++ & kMaske] = uint8_t(literal);
                aus[n++] = char(literal);
                --m_rest;
            }
        }
        return int64_t(n);
    }

private:
    static constexpr uint32_t kFenster = 8192; // the larger window serves the smaller one too
    static constexpr uint32_t kMaske = kFenster - 1;

    bool scheitern(Fehler f)
    {
        m_fehler = f;
        return false;
    }

    bool scheitern(BitLeser::Stand s) { return scheitern(fehlerFuer(s)); }

    bool baeumeLesen()
    {
        if (m_literalBaum && !baumLesen(m_literale, 256))
            return false;
        return baumLesen(m_laengen, 64) && baumLesen(m_abstaende, 64);
    }

    // A tree is sent as the count of the bytes that follow, less one; each byte is a run of
    // (high nibble + 1) symbols of (low nibble + 1) bits, for exactly `groesse` symbols.
    bool baumLesen(Baum &baum, int groesse)
    {
        uint32_t bytes = 0;
        if (const auto s = m_bits.hole(8, bytes); s != BitLeser::Stand::Da)
            return scheitern(s);
        std::array<uint8_t, 256> laengen{};
        int belegt = 0;
        for (uint32_t i = 0; i <= bytes; ++i) {
            uint32_t lauf = 0;
            if (const auto s = m_bits.hole(8, lauf); s != BitLeser::Stand::Da)
                return scheitern(s);
            const int wie = int(lauf >> 4) + 1;
            if (belegt + wie > groesse)
                return scheitern(Fehler::Beschaedigt);
            std::fill_n(laengen.begin() + belegt, wie, uint8_t((lauf & 0x0F) + 1));
            belegt += wie;
        }
        if (belegt != groesse)
            return scheitern(Fehler::Beschaedigt);

        baum = Baum{};
        for (int i = 0; i < groesse; ++i)
            ++baum.anzahl[laengen[size_t(i)]];
        // Only a complete prefix code is a tree: nothing left over and nothing claimed twice.
        int32_t frei = 1;
        for (int l = 1; l <= kLaengsterCode; ++l) {
            frei = frei * 2 - baum.anzahl[size_t(l)];
            if (frei < 0)
                return scheitern(Fehler::Beschaedigt);
        }
        if (frei != 0)
            return scheitern(Fehler::Beschaedigt);
        std::array<uint16_t, kLaengsterCode + 2> ab{};
        for (int l = 1; l <= kLaengsterCode; ++l)
            ab[size_t(l) + 1] = uint16_t(ab[size_t(l)] + baum.anzahl[size_t(l)]);
        for (int i = 0; i < groesse; ++i)
            baum.symbole[ab[laengen[size_t(i)]]++] = uint16_t(i);
        return true;
    }

    // The next symbol of `baum`, or -1 (m_fehler set).
    int symbol(const Baum &baum)
    {
        const auto s = m_bits.bereit(kLaengsterCode);
        if (s == BitLeser::Stand::Lesefehler) {
            scheitern(s);
            return -1;
        }
        // Near the end of the data fewer bits than the longest code may be left.
        const int da = std::min(m_bits.verfuegbar(), kLaengsterCode);
        const uint32_t bits = ~m_bits.sieh(da);
        int code = 0;
        int erster = 0;
        int index = 0;
        for (int l = 1; l <= da; ++l) {
            code |= int((bits >> (l - 1)) & 1);
            const int n = baum.anzahl[size_t(l)];
            if (code - erster < n) {
                m_bits.weg(l);
                return baum.symbole[size_t(index + code - erster)];
            }
            index += n;
            erster = (erster + n) << 1;
            code <<= 1;
        }
        scheitern(Fehler::Beschaedigt); // the data end inside a code
        return -1;
    }

    bool bits(int anzahl, uint32_t &wert)
    {
        const auto s = m_bits.hole(anzahl, wert);
        return s == BitLeser::Stand::Da || scheitern(s);
    }

    // One literal (into `literal`) or one match (into m_kopieren and m_abstand).
    bool naechstesStueck(int &literal)
    {
        uint32_t art = 0;
        if (!bits(1, art))
            return false;
        if (art != 0) {
            uint32_t wert = 0;
            if (m_literalBaum) {
                const int s = symbol(m_literale);
                if (s < 0)
                    return false;
                wert = uint32_t(s);
            } else if (!bits(8, wert)) {
                return false;
            }
            literal = int(wert);
            return true;
        }
        const int unten = m_achtK ? 7 : 6;
        uint32_t abstandUnten = 0;
        if (!bits(unten, abstandUnten))
            return false;
        const int abstandOben = symbol(m_abstaende);
        if (abstandOben < 0)
            return false;
        const int l = symbol(m_laengen);
        if (l < 0)
            return false;
        uint32_t laenge = uint32_t(l) + (m_literalBaum ? 3 : 2);
        if (l == 63) {
            uint32_t mehr = 0;
            if (!bits(8, mehr))
                return false;
            laenge += mehr;
        }
        // The data end with the declared size; a match beyond it means they disagree.
        if (laenge > m_rest)
            return scheitern(Fehler::Beschaedigt);
        m_abstand = ((uint32_t(abstandOben) << unten) | abstandUnten) + 1;
        m_kopieren = laenge;
        return true;
    }

    BitLeser m_bits;
    uint64_t m_rest;
    const bool m_achtK;
    const bool m_literalBaum;
    bool m_baeumeDa = false;
    Baum m_literale;
    Baum m_laengen;
    Baum m_abstaende;
    std::array<uint8_t, kFenster> m_fenster{}; // zeros: what lies before the first byte
    uint32_t m_pos = 0;
    uint32_t m_kopieren = 0;
    uint32_t m_abstand = 0;
};

} // namespace

std::unique_ptr<Dekoder> implodeDekoder(const Eintragsangaben &angaben, RohLeser leser)
{
    return std::make_unique<ImplodeDekoder>(angaben, std::move(leser));
}

} // namespace kasto::engine
