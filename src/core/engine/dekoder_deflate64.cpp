// Deflate64 (ZIP method 9): Deflate with a 64 KiB window, length code 285 standing for 3 plus 16
// extra bits, and distance codes 30 and 31. Decoded in rounds into one buffer that holds the last
// 64 KiB as history; the caller takes each round's bytes before the next one starts.

#include "core/engine/dekoder.h"
#include "core/engine/dekoder_deflate64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace kasto::engine {

namespace {

constexpr size_t kFenster = size_t(1) << 16;
constexpr size_t kRunde = size_t(1) << 18; // decoded per round
constexpr size_t kLaengeMax = 3 + 65535;
constexpr size_t kUeberhang = 16; // match copies write 8 bytes at a time, past their end
constexpr size_t kPuffer = kFenster + kRunde + kLaengeMax + kUeberhang;
constexpr size_t kEingabe = size_t(1) << 16;

// A table entry: value << 16 | extra bits << 8 | kind << 5 | bits the code takes.
// Entries of a sub-table's pointer hold the sub-table's start and index width instead.
enum Art : uint32_t { Literal = 0, Wert = 1, Blockende = 2, Untertabelle = 3, Ungueltig = 4 };

constexpr uint32_t eintrag(uint32_t wert, uint32_t extra, Art art)
{
    return wert << 16 | extra << 8 | uint32_t(art) << 5;
}
constexpr uint32_t bitsVon(uint32_t e)
{
    return e & 31;
}
constexpr uint32_t artVon(uint32_t e)
{
    return (e >> 5) & 7;
}
constexpr uint32_t extraVon(uint32_t e)
{
    return (e >> 8) & 31;
}
constexpr uint32_t wertVon(uint32_t e)
{
    return e >> 16;
}

// Index widths of the first lookup; longer codes continue in sub-tables. The sizes cover the worst
// case: a complete sub-tree of depth d has at least d + 1 leaves.
constexpr unsigned kLitWurzel = 10;
constexpr size_t kLitPlatz = (size_t(1) << kLitWurzel) + size_t(288 / 6) * 32;
constexpr unsigned kDistWurzel = 8;
constexpr size_t kDistPlatz = (size_t(1) << kDistWurzel) + size_t(32 / 8) * 128;
constexpr unsigned kCodeWurzel = 7;
constexpr size_t kCodePlatz = size_t(1) << kCodeWurzel;

uint32_t literalLaenge(unsigned sym)
{
    static constexpr std::array<uint16_t, 29> basis = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
    static constexpr std::array<uint8_t, 29> extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
    if (sym < 256)
        return eintrag(sym, 0, Literal);
    if (sym == 256)
        return eintrag(0, 0, Blockende);
    if (sym <= 285)
        return eintrag(basis[sym - 257], extra[sym - 257], Wert);
    return eintrag(0, 0, Ungueltig); // 286 and 287 take part in the code but mean nothing
}

uint32_t distanz(unsigned sym)
{
    if (sym < 4)
        return eintrag(sym + 1, 0, Wert);
    const unsigned extra = sym / 2 - 1;
    return eintrag(((2u + (sym & 1u)) << extra) + 1, extra, Wert);
}

uint32_t codelaenge(unsigned sym)
{
    return eintrag(sym, 0, Literal);
}

unsigned umgedreht(unsigned code, unsigned bits)
{
    unsigned r = 0;
    for (unsigned i = 0; i < bits; ++i, code >>= 1)
        r = (r << 1) | (code & 1u);
    return r;
}

// Fills `tab` for the canonical Huffman code with these code lengths (each 0..15). False when the
// lengths are no prefix code, or an incomplete one where `unvollstaendig` does not allow it; then a
// single code of length 1 is accepted (what encoders write for a lone distance) and so is no code at
// all (the block then must not use it); the unused half is marked invalid.
bool baue(const uint8_t *laengen, unsigned anzahl, unsigned wurzel, uint32_t *tab, size_t platz, bool unvollstaendig,
          uint32_t (*bedeutung)(unsigned))
{
    std::array<unsigned, 16> zahl{};
    for (unsigned i = 0; i < anzahl; ++i)
        ++zahl[laengen[i]];
    zahl[0] = 0;
    int frei = 1;
    unsigned laengste = 0;
    for (unsigned l = 1; l < 16; ++l) {
        frei = frei * 2 - int(zahl[l]);
        if (frei < 0)
            return false;
        if (zahl[l] != 0)
            laengste = l;
    }
    const size_t erste = size_t(1) << wurzel;
    std::fill(tab, tab + erste, eintrag(0, 0, Ungueltig));
    if (laengste == 0)
        return unvollstaendig;
    if (frei > 0 && !(unvollstaendig && laengste == 1))
        return false;

    std::array<unsigned, 16> naechster{};
    unsigned code = 0;
    for (unsigned l = 1; l < 16; ++l) {
        code = (code + zahl[l - 1]) << 1;
        naechster[l] = code;
    }

    // Sub-tables: each first-level slot gets one as wide as its longest code needs.
    std::array<uint8_t, size_t(1) << kLitWurzel> breite{};
    std::array<unsigned, 16> zaehler = naechster;
    for (unsigned s = 0; s < anzahl; ++s) {
        const unsigned l = laengen[s];
        if (l > wurzel) {
            const unsigned r = umgedreht(zaehler[l]++, l);
            uint8_t &b = breite[r & (erste - 1)];
            b = std::max(b, uint8_t(l - wurzel));
        }
    }
    size_t frei2 = erste;
    for (size_t p = 0; p < erste; ++p) {
        if (breite[p] == 0)
            continue;
        const size_t groesse = size_t(1) << breite[p];
        if (frei2 + groesse > platz)
            return false;
        tab[p] = eintrag(uint32_t(frei2), 0, Untertabelle) | breite[p];
        std::fill(tab + frei2, tab + frei2 + groesse, eintrag(0, 0, Ungueltig));
        frei2 += groesse;
    }

    for (unsigned s = 0; s < anzahl; ++s) {
        const unsigned l = laengen[s];
        if (l == 0)
            continue;
        const unsigned r = umgedreht(naechster[l]++, l);
        const uint32_t e = bedeutung(s) | l;
        if (l <= wurzel) {
            for (size_t j = r; j < erste; j += size_t(1) << l)
                tab[j] = e;
        } else {
            const uint32_t zeiger = tab[r & (erste - 1)];
            uint32_t *unter = tab + wertVon(zeiger);
            for (size_t j = r >> wurzel; j < (size_t(1) << bitsVon(zeiger)); j += size_t(1) << (l - wurzel))
                unter[j] = e;
        }
    }
    return true;
}

// The entry for the code at the bottom of `bits`.
inline uint32_t suche(const uint32_t *tab, unsigned wurzel, uint64_t bits)
{
    const uint32_t e = tab[bits & ((uint64_t(1) << wurzel) - 1)];
    if (artVon(e) != Untertabelle)
        return e;
    return tab[wertVon(e) + ((bits >> wurzel) & ((uint64_t(1) << bitsVon(e)) - 1))];
}

inline uint64_t lade64(const uint8_t *p)
{
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

class Deflate64Dekoder final : public Dekoder
{
public:
    explicit Deflate64Dekoder(RohLeser leser)
        : m_leser(std::move(leser))
        , m_puf(new (std::nothrow) uint8_t[kPuffer])
        , m_ein(new (std::nothrow) uint8_t[kEingabe])
        , m_lit(new (std::nothrow) uint32_t[kLitPlatz])
        , m_dist(new (std::nothrow) uint32_t[kDistPlatz])
    {
        if (!m_puf || !m_ein || !m_lit || !m_dist)
            m_fehler = Fehler::ZuWenigSpeicher;
        m_einPos = m_einEnde = m_ein.get();
    }

    const Deflate64Zaehler &zaehler() const { return m_zaehler; }

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        size_t n = 0;
        while (true) {
            if (m_fehler != Fehler::Keiner)
                return -1;
            if (n == laenge)
                break;
            if (m_abgeholt == m_pos) {
                if (m_zustand == Zustand::Ende)
                    break;
                runde();
                continue;
            }
            const size_t k = std::min(laenge - n, m_pos - m_abgeholt);
            std::memcpy(aus + n, m_puf.get() + m_abgeholt, k);
            m_abgeholt += k;
            n += k;
        }
        return int64_t(n);
    }

private:
    enum class Zustand { Kopf, Gespeichert, Huffman, Ende };

    bool kaputt()
    {
        if (m_fehler == Fehler::Keiner)
            m_fehler = Fehler::Beschaedigt;
        return false;
    }

    // More raw input behind what is left; false (with the reason set) when reading failed.
    bool nachladen()
    {
        const size_t rest = size_t(m_einEnde - m_einPos);
        std::memmove(m_ein.get(), m_einPos, rest);
        m_einPos = m_ein.get();
        m_einEnde = m_ein.get() + rest;
        while (!m_rohEnde && m_einEnde - m_einPos < 8) {
            const size_t frei = kEingabe - size_t(m_einEnde - m_ein.get());
            const int64_t n = m_leser(reinterpret_cast<char *>(m_einEnde), frei);
            if (n < 0 || uint64_t(n) > frei) {
                m_fehler = Fehler::Lesefehler;
                return false;
            }
            if (n == 0)
                m_rohEnde = true;
            m_einEnde += n;
        }
        return true;
    }

    // Bits that were invented past the end of the raw data have been used: the stream is cut short.
    bool abgeschnitten() const { return m_phantom != 0 && m_bitzahl < 8 * m_phantom; }

    // At least 56 bits in the buffer. Past the end of the raw data zero bytes stand in, counted,
    // so that a stream cut short is noticed as soon as one of them is used.
    bool fuellenLangsam()
    {
        if (abgeschnitten())
            return kaputt();
        if (m_einEnde - m_einPos < 8 && !m_rohEnde && !nachladen())
            return false;
        if (m_einEnde - m_einPos >= 8) {
            fuellenSchnell();
            return true;
        }
        while (m_bitzahl <= 56) {
            if (m_einPos < m_einEnde)
                m_bits |= uint64_t(*m_einPos++) << m_bitzahl;
            else if (++m_phantom > 8)
                return kaputt();
            m_bitzahl += 8;
        }
        return true;
    }

    // Needs 8 readable bytes. Bits above m_bitzahl are either zero or the next input's, so
    // loading a whole word and counting only the complete bytes stays correct.
    void fuellenSchnell()
    {
        m_bits |= lade64(m_einPos) << m_bitzahl;
        m_einPos += (63 - m_bitzahl) >> 3;
        m_bitzahl |= 56;
    }

    bool fuellen()
    {
        if (m_einEnde - m_einPos >= 8) {
            fuellenSchnell();
            return true;
        }
        return fuellenLangsam();
    }

    uint32_t nimm(unsigned n)
    {
        const auto v = uint32_t(m_bits & ((uint64_t(1) << n) - 1));
        m_bits >>= n;
        m_bitzahl -= n;
        return v;
    }

    void runde()
    {
        if (m_pos > kFenster) {
            std::memmove(m_puf.get(), m_puf.get() + m_pos - kFenster, kFenster);
            m_pos = m_abgeholt = kFenster;
        }
        const size_t grenze = m_pos + kRunde;
        while (m_pos < grenze && m_zustand != Zustand::Ende) {
            bool ok = true;
            switch (m_zustand) {
            case Zustand::Kopf: ok = kopf(); break;
            case Zustand::Gespeichert: ok = gespeichert(grenze); break;
            case Zustand::Huffman: ok = huffman(grenze); break;
            case Zustand::Ende: break;
            }
            if (!ok)
                return;
        }
    }

    bool kopf()
    {
        if (m_letzter) {
            if (abgeschnitten())
                return kaputt();
            m_zustand = Zustand::Ende;
            return true;
        }
        if (!fuellen())
            return false;
        m_letzter = nimm(1) != 0;
        switch (nimm(2)) {
        case 0: {
            nimm(m_bitzahl & 7);
            const uint32_t len = nimm(16);
            const uint32_t nlen = nimm(16);
            if (abgeschnitten() || len != (~nlen & 0xFFFFu))
                return kaputt();
            m_gespeichert = len;
            m_zustand = Zustand::Gespeichert;
            return true;
        }
        case 1:
            if (!m_fest) {
                std::array<uint8_t, 288 + 32> l{};
                std::fill(l.begin(), l.begin() + 144, 8);
                std::fill(l.begin() + 144, l.begin() + 256, 9);
                std::fill(l.begin() + 256, l.begin() + 280, 7);
                std::fill(l.begin() + 280, l.begin() + 288, 8);
                std::fill(l.begin() + 288, l.end(), 5);
                if (!baue(l.data(), 288, kLitWurzel, m_lit.get(), kLitPlatz, true, literalLaenge)
                    || !baue(l.data() + 288, 32, kDistWurzel, m_dist.get(), kDistPlatz, true, distanz))
                    return kaputt();
                m_fest = true;
            }
            m_zustand = Zustand::Huffman;
            return true;
        case 2:
            m_fest = false;
            if (!dynamisch())
                return false;
            m_zustand = Zustand::Huffman;
            return true;
        default: return kaputt();
        }
    }

    bool dynamisch()
    {
        static constexpr std::array<uint8_t, 19> reihe = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
        if (!fuellen())
            return false;
        const unsigned nLit = nimm(5) + 257;
        const unsigned nDist = nimm(5) + 1;
        const unsigned nCode = nimm(4) + 4;
        std::array<uint8_t, 19> cl{};
        for (unsigned i = 0; i < nCode; ++i) {
            if (!fuellen())
                return false;
            cl[reihe[i]] = uint8_t(nimm(3));
        }
        std::array<uint32_t, kCodePlatz> codeTab{};
        if (!baue(cl.data(), 19, kCodeWurzel, codeTab.data(), kCodePlatz, false, codelaenge))
            return kaputt();

        std::array<uint8_t, 288 + 32> l{};
        const unsigned gesamt = nLit + nDist;
        for (unsigned i = 0; i < gesamt;) {
            if (!fuellen())
                return false;
            const uint32_t e = codeTab[m_bits & (kCodePlatz - 1)];
            if (artVon(e) != Literal)
                return kaputt();
            nimm(bitsVon(e));
            const unsigned sym = wertVon(e);
            if (sym < 16) {
                l[i++] = uint8_t(sym);
                continue;
            }
            unsigned wiederholt = 0;
            uint8_t wert = 0;
            if (sym == 16) {
                if (i == 0)
                    return kaputt();
                wert = l[i - 1];
                wiederholt = 3 + nimm(2);
            } else if (sym == 17) {
                wiederholt = 3 + nimm(3);
            } else {
                wiederholt = 11 + nimm(7);
            }
            if (wiederholt > gesamt - i)
                return kaputt();
            std::fill_n(l.begin() + i, wiederholt, wert);
            i += wiederholt;
        }
        if (abgeschnitten() || l[256] == 0)
            return kaputt();
        if (!baue(l.data(), nLit, kLitWurzel, m_lit.get(), kLitPlatz, true, literalLaenge)
            || !baue(l.data() + nLit, nDist, kDistWurzel, m_dist.get(), kDistPlatz, true, distanz))
            return kaputt();
        return true;
    }

    bool gespeichert(size_t grenze)
    {
        uint8_t *puf = m_puf.get();
        while (m_gespeichert > 0 && m_pos < grenze) {
            if (m_bitzahl >= 8) {
                if (abgeschnitten() || m_bitzahl <= 8 * m_phantom)
                    return kaputt();
                puf[m_pos++] = uint8_t(nimm(8));
                --m_gespeichert;
                continue;
            }
            m_bits = 0; // what lies above the empty buffer is read directly now
            if (m_einPos == m_einEnde && (m_rohEnde || !nachladen()))
                return m_fehler == Fehler::Keiner ? kaputt() : false;
            if (m_einPos == m_einEnde)
                return kaputt();
            const size_t k = std::min({size_t(m_gespeichert), size_t(m_einEnde - m_einPos), grenze - m_pos});
            std::memcpy(puf + m_pos, m_einPos, k);
            m_einPos += k;
            m_pos += k;
            m_gespeichert -= uint32_t(k);
        }
        if (m_gespeichert == 0)
            m_zustand = Zustand::Kopf;
        return true;
    }

    // The hot loop: symbols of one Huffman block until it ends or the round is full. The bit
    // buffer lives in locals here: stores into the output may alias every member.
    bool huffman(size_t grenze)
    {
        uint8_t *const puf = m_puf.get();
        const uint32_t *const lit = m_lit.get();
        const uint32_t *const dist = m_dist.get();
        size_t pos = m_pos;
        uint64_t bits = m_bits;
        unsigned bitzahl = m_bitzahl;
        const uint8_t *ein = m_einPos;
        const uint8_t *einEnde = m_einEnde;
        Deflate64Zaehler z = m_zaehler;
        const auto fuellen = [&] {
            if (einEnde - ein >= 8) {
                bits |= lade64(ein) << bitzahl;
                ein += (63 - bitzahl) >> 3;
                bitzahl |= 56;
                return true;
            }
            m_bits = bits;
            m_bitzahl = bitzahl;
            m_einPos = ein;
            const bool ok = fuellenLangsam();
            bits = m_bits;
            bitzahl = m_bitzahl;
            ein = m_einPos;
            einEnde = m_einEnde;
            return ok;
        };
        const auto nimm = [&](unsigned n) {
            const auto v = uint32_t(bits & ((uint64_t(1) << n) - 1));
            bits >>= n;
            bitzahl -= n;
            return v;
        };
        bool ok = true;
        while (pos < grenze) {
            if (!fuellen()) {
                ok = false;
                break;
            }
            const uint32_t e = suche(lit, kLitWurzel, bits);
            nimm(bitsVon(e));
            const uint32_t art = artVon(e);
            if (art == Literal) {
                puf[pos++] = uint8_t(wertVon(e));
                continue;
            }
            if (art == Blockende) {
                m_zustand = Zustand::Kopf;
                break;
            }
            if (art != Wert) {
                ok = kaputt();
                break;
            }
            const uint32_t lExtra = extraVon(e);
            const size_t laenge = wertVon(e) + nimm(lExtra);
            z.laenge285 += lExtra == 16 ? 1 : 0;
            z.laengeUeber258 += laenge > 258 ? 1 : 0;

            if (!fuellen()) {
                ok = false;
                break;
            }
            const uint32_t d = suche(dist, kDistWurzel, bits);
            if (artVon(d) != Wert) {
                ok = kaputt();
                break;
            }
            nimm(bitsVon(d));
            const uint32_t dBasis = wertVon(d);
            const size_t abstand = dBasis + nimm(extraVon(d));
            z.distanz30 += dBasis == 32769 ? 1 : 0;
            z.distanz31 += dBasis == 49153 ? 1 : 0;
            if (abstand > pos) {
                ok = kaputt();
                break;
            }
            kopiere(puf + pos, abstand, laenge);
            pos += laenge;
        }
        m_pos = pos;
        m_bits = bits;
        m_bitzahl = bitzahl;
        m_einPos = ein;
        m_zaehler = z;
        return ok;
    }

    // A match: `laenge` bytes from `abstand` back; may overlap what it writes.
    static void kopiere(uint8_t *ziel, size_t abstand, size_t laenge)
    {
        const uint8_t *quelle = ziel - abstand;
        uint8_t *const ende = ziel + laenge;
        if (abstand >= 8) {
            do {
                std::memcpy(ziel, quelle, 8);
                ziel += 8;
                quelle += 8;
            } while (ziel < ende);
        } else if (abstand == 1) {
            std::memset(ziel, *quelle, laenge);
        } else {
            while (ziel < ende)
                *ziel++ = *quelle++;
        }
    }

    RohLeser m_leser;
    std::unique_ptr<uint8_t[]> m_puf;
    std::unique_ptr<uint8_t[]> m_ein;
    std::unique_ptr<uint32_t[]> m_lit;
    std::unique_ptr<uint32_t[]> m_dist;
    const uint8_t *m_einPos = nullptr;
    uint8_t *m_einEnde = nullptr;
    bool m_rohEnde = false;
    uint64_t m_bits = 0;
    unsigned m_bitzahl = 0;
    unsigned m_phantom = 0;
    size_t m_pos = 0;      // end of the decoded bytes in m_puf
    size_t m_abgeholt = 0; // what the caller has taken of them
    Zustand m_zustand = Zustand::Kopf;
    bool m_letzter = false;
    bool m_fest = false; // the tables hold the fixed code
    uint32_t m_gespeichert = 0;
    Deflate64Zaehler m_zaehler;
};

} // namespace

std::unique_ptr<Dekoder> deflate64Dekoder(const Eintragsangaben &, RohLeser leser)
{
    return std::make_unique<Deflate64Dekoder>(std::move(leser));
}

const Deflate64Zaehler *deflate64Zaehler(const Dekoder &dekoder)
{
    const auto *d = dynamic_cast<const Deflate64Dekoder *>(&dekoder);
    return d ? &d->zaehler() : nullptr;
}

} // namespace kasto::engine
