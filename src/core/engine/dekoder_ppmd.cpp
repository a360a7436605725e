// PPMd variant I revision 1 (method 98), as 7-Zip writes it into ZIP: two header bytes (model
// order - 1, memory in MiB - 1, what to do when the memory is full), then the range-coded
// symbols. Decoding means running the same model as the encoder, so every detail of the model
// below (where the sub-allocator puts a block, when it glues free blocks, how frequencies are
// halved) has to match it exactly, or the very next symbol comes out wrong.
//
// The model lives in one arena of the size the header asks for. Its records refer to each other
// by offsets into the arena; every access is checked against the arena's end, so a model that
// hostile data drove into an inconsistent state reads garbage at worst, is noticed, and the entry
// is reported damaged.

#include "core/engine/dekoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kasto::engine {

namespace {

constexpr uint32_t kEinheit = 12;     // bytes of one allocation unit: a context, two states, a free block
constexpr uint32_t kZustand = 6;      // bytes of one state: symbol, frequency, successor
constexpr unsigned kIndizes = 38;     // block sizes the allocator keeps lists for
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kHoechsteOrdnung = 16;
constexpr uint32_t kFrei = 0xFFFFFFFF; // the first word of a free block
constexpr uint32_t kReserve = 2048;    // zeros behind the arena: room for the largest state list
constexpr uintptr_t kSeite = uintptr_t(2) << 20; // a huge page, where the arena starts
constexpr uint32_t kOben = 1u << 24;   // range coder: a byte is settled below this
constexpr uint32_t kUnten = 1u << 15;  // range coder: the smallest range worth keeping

// Units per block size: 1 to 4 in steps of 1, then steps of 2, 3 and from 12 units on 4, up to 128.
struct Tabellen {
    std::array<uint8_t, kIndizes> einheiten{};
    std::array<uint8_t, 128> index{};
    std::array<uint8_t, 256> binNachbar{};  // the binary contexts' column by the suffix's symbol count
    std::array<uint8_t, 260> anzahlKlasse{}; // symbol counts (and frequencies) in classes

    constexpr Tabellen()
    {
        unsigned k = 0;
        for (unsigned i = 0; i < kIndizes; ++i) {
            for (unsigned schritt = i >= 12 ? 4 : i / 4 + 1; schritt > 0; --schritt)
                index[k++] = uint8_t(i);
            einheiten[i] = uint8_t(k);
        }
        binNachbar[0] = 0;
        binNachbar[1] = 2;
        for (unsigned i = 2; i < 256; ++i)
            binNachbar[i] = i < 11 ? 4 : 6;
        unsigned i = 0;
        for (; i < 5; ++i)
            anzahlKlasse[i] = uint8_t(i);
        // From 5 on, class m covers m - 4 counts.
        for (unsigned m = 5, rest = 1; i < 260; ++i) {
            anzahlKlasse[i] = uint8_t(m);
            if (--rest == 0)
                rest = ++m - 4;
        }
    }
};
constexpr Tabellen kTab;

constexpr std::array<uint8_t, 16> kFluchtStart{25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
constexpr std::array<uint16_t, 8> kBinStart{0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

constexpr uint32_t I2U(unsigned index) { return kTab.einheiten[index]; }
constexpr unsigned U2I(uint32_t einheiten) { return kTab.index[(einheiten - 1) & 127]; }
// Bit 3 of a context's flags: one of its symbols is 0x40 or above; bit 4: the symbol that led
// into it was; bit 2: it has been rescaled.
constexpr uint8_t hoch3(unsigned symbol) { return symbol >= 0x40 ? 0x08 : 0; }
constexpr uint8_t hoch4(unsigned symbol) { return symbol >= 0x40 ? 0x10 : 0; }

// Secondary escape estimation: an adaptive guess of the escape frequency of a context whose
// symbols were partly excluded.
struct See {
    uint16_t summe = 0;
    uint8_t shift = 0;
    uint8_t zaehler = 0;

    void lerne()
    {
        if (shift < 7 && --zaehler == 0) {
            summe = uint16_t(summe << 1);
            zaehler = uint8_t(3 << shift++);
        }
    }
};

class PpmdDekoder final : public Dekoder
{
public:
    PpmdDekoder(const Eintragsangaben &angaben, RohLeser leser)
        : m_leser(std::move(leser))
        , m_rest(angaben.groesse)
    {
    }

protected:
    int64_t liesWeiter(char *aus, size_t laenge) override
    {
        if (!m_begonnen) {
            m_begonnen = true;
            // An empty entry may come without any data at all.
            if (m_rest == 0 && !datenUebrig())
                return m_lesefehler ? scheitern(Fehler::Lesefehler) : endet();
            if (!beginne())
                return -1;
        }
        if (m_rest == 0)
            return endPruefung();
        size_t n = 0;
        while (n < laenge && m_rest > 0) {
            const int symbol = dekodiere();
            // Bytes past the end of the raw data were made up as zeros; using one means the
            // stream was cut short.
            if (m_lesefehler)
                return scheitern(Fehler::Lesefehler);
            if (symbol < 0 || m_kaputt || m_ueberEnde)
                return scheitern(Fehler::Beschaedigt);
            aus[n++] = char(symbol);
            --m_rest;
        }
        return int64_t(n);
    }

    int64_t endet()
    {
        m_ende = true;
        return 0;
    }

    // After the declared size: 7-Zip ends its streams with an end mark that leaves the range
    // decoder at 0, which also vouches for the last bytes. A stream that simply ends there is
    // fine too; anything else is damage.
    int64_t endPruefung()
    {
        if (!datenUebrig())
            return m_lesefehler ? scheitern(Fehler::Lesefehler) : endet();
        const int symbol = dekodiere();
        if (m_lesefehler)
            return scheitern(Fehler::Lesefehler);
        if (symbol != -1 || m_kaputt || m_ueberEnde || m_code != 0)
            return scheitern(Fehler::Beschaedigt);
        return endet();
    }

private:
    int64_t scheitern(Fehler f)
    {
        m_fehler = f;
        return -1;
    }

    bool versagt(Fehler f)
    {
        m_fehler = f;
        return false;
    }

    // ------------------------------------------------------------------ input and range decoder

    // Whether raw data are left unread (false also when reading failed).
    bool datenUebrig()
    {
        if (m_einPos < m_einEnde)
            return true;
        if (m_rohEnde || m_lesefehler)
            return false;
        const int64_t n = m_leser(reinterpret_cast<char *>(m_ein.data()), m_ein.size());
        if (n < 0 || uint64_t(n) > m_ein.size()) {
            m_lesefehler = true;
            return false;
        }
        m_rohEnde = n == 0;
        m_einPos = 0;
        m_einEnde = size_t(n);
        return n > 0;
    }

    uint8_t byte()
    {
        if (!datenUebrig()) {
            m_ueberEnde = true;
            return 0;
        }
        return m_ein[m_einPos++];
    }

    // The start of the entry: header, arena, the range decoder's first four bytes, the model.
    bool beginne()
    {
        const unsigned kopf = byte() | (unsigned(byte()) << 8);
        if (m_lesefehler)
            return versagt(Fehler::Lesefehler);
        const unsigned ordnung = (kopf & 0x0F) + 1;
        const uint32_t mib = ((kopf >> 4) & 0xFF) + 1;
        const unsigned wiederherstellung = kopf >> 12;
        // Order 1 does not exist; method 2 ("freeze") 7-Zip neither writes nor reads.
        if (m_ueberEnde || ordnung < 2 || wiederherstellung > 1)
            return versagt(Fehler::Beschaedigt);
        m_groesse = mib << 20;
        m_arena.reset(new (std::nothrow) uint8_t[size_t(m_groesse) + kReserve + kSeite]);
        if (!m_arena)
            return versagt(Fehler::ZuWenigSpeicher);
        const auto roh = reinterpret_cast<uintptr_t>(m_arena.get());
        m_b = m_arena.get() + (((roh + kSeite - 1) & ~(kSeite - 1)) - roh);
#if defined(MADV_HUGEPAGE)
        // The model jumps all over its memory: with huge pages that costs far fewer TLB misses
        // (7-Zip asks for them too). Only a hint; without it all works the same.
        madvise(m_b, m_groesse, MADV_HUGEPAGE);
#endif
        std::memset(m_b + m_groesse, 0, kReserve);
        m_grenze = m_groesse + kReserve - 8;
        m_hoechsteOrdnung = ordnung;
        m_abschneiden = wiederherstellung == 1;
        for (int i = 0; i < 4; ++i)
            m_code = (m_code << 8) | byte();
        if (m_lesefehler)
            return versagt(Fehler::Lesefehler);
        if (m_ueberEnde || m_code == 0xFFFFFFFF)
            return versagt(Fehler::Beschaedigt);
        neuStart();
        return true;
    }

    void normalisiere()
    {
        // Each round moves one byte; a valid stream never needs more than a few in a row.
        for (int runde = 0;; ++runde) {
            if ((m_tief ^ (m_tief + m_weite)) >= kOben) {
                if (m_weite >= kUnten)
                    return;
                m_weite = (0 - m_tief) & (kUnten - 1);
            }
            if (runde == 8) {
                m_kaputt = true;
                m_weite = kUnten;
                return;
            }
            m_code = (m_code << 8) | byte();
            m_weite <<= 8;
            m_tief <<= 8;
        }
    }

    // The count below which the next symbol lies, in units of `summe`.
    uint32_t schwelle(uint32_t summe)
    {
        m_weite /= summe;
        return m_code / m_weite;
    }

    void nimm(uint32_t start, uint32_t groesse)
    {
        start *= m_weite;
        m_tief += start;
        m_code -= start;
        m_weite *= groesse;
        if (m_weite == 0) {
            m_kaputt = true;
            m_weite = kUnten;
        }
        normalisiere();
    }

    // ------------------------------------------------------------------ the arena

    uint32_t pruef(uint32_t off)
    {
        if (off > m_grenze) {
            m_kaputt = true;
            return 0;
        }
        return off;
    }
    uint8_t u8(uint32_t off) { return m_b[pruef(off)]; }
    void u8(uint32_t off, unsigned v) { m_b[pruef(off)] = uint8_t(v); }
    uint16_t u16(uint32_t off)
    {
        uint16_t v;
        std::memcpy(&v, m_b + pruef(off), 2);
        return v;
    }
    void u16(uint32_t off, unsigned v)
    {
        const auto w = uint16_t(v);
        std::memcpy(m_b + pruef(off), &w, 2);
    }
    uint32_t u32(uint32_t off)
    {
        uint32_t v;
        std::memcpy(&v, m_b + pruef(off), 4);
        return v;
    }
    void u32(uint32_t off, uint32_t v) { std::memcpy(m_b + pruef(off), &v, 4); }

    // A context: symbol count - 1, flags, the frequency sum (or, with one symbol, that state in
    // place), the state list, the suffix (the context one order lower).
    uint8_t anzahl(uint32_t k) { return u8(k); }
    void anzahl(uint32_t k, unsigned v) { u8(k, v); }
    uint8_t flags(uint32_t k) { return u8(k + 1); }
    void flags(uint32_t k, unsigned v) { u8(k + 1, v); }
    uint16_t summe(uint32_t k) { return u16(k + 2); }
    void summe(uint32_t k, unsigned v) { u16(k + 2, v); }
    uint32_t liste(uint32_t k) { return u32(k + 4); }
    void liste(uint32_t k, uint32_t v) { u32(k + 4, v); }
    uint32_t suffix(uint32_t k) { return u32(k + 8); }
    void suffix(uint32_t k, uint32_t v) { u32(k + 8, v); }
    static uint32_t einzel(uint32_t k) { return k + 2; }

    // A state: symbol, frequency, successor (a context, or a position in the text while the
    // context has not been built yet, or 0).
    uint8_t sym(uint32_t z) { return u8(z); }
    void sym(uint32_t z, unsigned v) { u8(z, v); }
    uint8_t freq(uint32_t z) { return u8(z + 1); }
    void freq(uint32_t z, unsigned v) { u8(z + 1, v); }
    uint32_t nach(uint32_t z) { return u32(z + 2); }
    void nach(uint32_t z, uint32_t v) { u32(z + 2, v); }

    void kopiereZustand(uint32_t ziel, uint32_t quelle)
    {
        std::memmove(m_b + pruef(ziel), m_b + pruef(quelle), kZustand);
    }
    void tausche(uint32_t a, uint32_t b)
    {
        std::array<uint8_t, kZustand> t{};
        std::memcpy(t.data(), m_b + pruef(a), kZustand);
        std::memmove(m_b + pruef(a), m_b + pruef(b), kZustand);
        std::memcpy(m_b + pruef(b), t.data(), kZustand);
    }
    void kopiereEinheiten(uint32_t ziel, uint32_t quelle, uint32_t einheiten)
    {
        const uint32_t n = einheiten * kEinheit;
        if (quelle > m_groesse || ziel > m_groesse || n > m_groesse - std::max(quelle, ziel)) {
            m_kaputt = true;
            return;
        }
        std::memmove(m_b + ziel, m_b + quelle, n);
    }

    // The state with `symbol` in the list of context `k`, from its first state on; a model
    // without it is broken.
    uint32_t suche(uint32_t k, unsigned symbol)
    {
        const unsigned n = anzahl(k) + 1u;
        const uint32_t anfang = liste(k);
        const uint8_t *z = zustaende(anfang, n);
        for (unsigned i = 0; i < n; ++i, z += kZustand) {
            if (z[0] == symbol)
                return anfang + i * kZustand;
        }
        m_kaputt = true;
        return anfang;
    }

    // The `n` states from `anfang` on for reading in a loop, checked once; a list reaching out
    // of the arena gives the (harmless) start of the arena instead.
    const uint8_t *zustaende(uint32_t anfang, unsigned n)
    {
        if (anfang > m_grenze - n * kZustand) {
            m_kaputt = true;
            return m_b;
        }
        return m_b + anfang;
    }

    // ------------------------------------------------------------------ the sub-allocator

    // A free block: the mark kFrei, the next free block of its list, its size in units.
    void einfuegen(uint32_t block, unsigned index)
    {
        u32(block, kFrei);
        u32(block + 4, m_frei[index]);
        u32(block + 8, I2U(index));
        m_frei[index] = block;
        ++m_zaehler[index];
    }

    uint32_t entnehmen(unsigned index)
    {
        const uint32_t block = m_frei[index];
        m_frei[index] = u32(block + 4);
        --m_zaehler[index];
        return block;
    }

    // Puts the part of a block of size `alt` beyond its first `neu` units into the free lists.
    void teile(uint32_t block, unsigned alt, unsigned neu)
    {
        const uint32_t rest = I2U(alt) - I2U(neu);
        block += I2U(neu) * kEinheit;
        verteile(block, rest);
    }

    // A piece of up to 128 units into one or two free lists.
    void verteile(uint32_t block, uint32_t einheiten)
    {
        unsigned i = U2I(einheiten);
        if (I2U(i) != einheiten) {
            const uint32_t k = I2U(--i);
            einfuegen(block + k * kEinheit, einheiten - k - 1);
        }
        einfuegen(block, i);
    }

    // Joins neighbouring free blocks and sorts them into the lists anew.
    void verklebe()
    {
        m_klebeZaehler = 1 << 13;
        m_zaehler.fill(0);
        // A mark at the unused middle stops the joining there; the root context, always in the
        // last unit, stops it at the end.
        if (m_unten != m_oben)
            u32(m_unten, 0);
        // All free blocks in one chain, each joined with the free blocks right behind it.
        uint32_t kopf = 0;
        uint32_t vorherBlock = 0; // the block whose link comes next, 0 for kopf
        const uint32_t grenze = m_groesse / kEinheit + 1;
        uint32_t schritte = 0;
        const auto verbinde = [&](uint32_t wert) {
            if (vorherBlock == 0)
                kopf = wert;
            else
                u32(vorherBlock + 4, wert);
        };
        for (unsigned i = 0; i < kIndizes; ++i) {
            uint32_t naechster = m_frei[i];
            m_frei[i] = 0;
            while (naechster != 0) {
                if (++schritte > grenze) {
                    m_kaputt = true;
                    return;
                }
                const uint32_t block = naechster;
                uint32_t einheiten = u32(block + 8);
                verbinde(block);
                naechster = u32(block + 4);
                if (einheiten == 0)
                    continue;
                vorherBlock = block;
                for (uint32_t nachbar = block + einheiten * kEinheit; u32(nachbar) == kFrei;
                     nachbar = block + einheiten * kEinheit) {
                    einheiten += u32(nachbar + 8);
                    u32(nachbar + 8, 0);
                    u32(block + 8, einheiten);
                    if (einheiten > grenze) {
                        m_kaputt = true;
                        return;
                    }
                }
            }
        }
        verbinde(0);
        while (kopf != 0) {
            if (++schritte > 2 * grenze) {
                m_kaputt = true;
                return;
            }
            uint32_t block = kopf;
            uint32_t einheiten = u32(block + 8);
            kopf = u32(block + 4);
            if (einheiten == 0)
                continue;
            for (; einheiten > 128; einheiten -= 128, block += 128 * kEinheit)
                einfuegen(block, kIndizes - 1);
            verteile(block, einheiten);
        }
    }

    uint32_t belegeSelten(unsigned index)
    {
        if (m_klebeZaehler == 0) {
            verklebe();
            if (m_frei[index] != 0)
                return entnehmen(index);
        }
        unsigned i = index;
        do {
            if (++i == kIndizes) {
                // Nothing larger is free: take the units from the top of the text area.
                const uint32_t bytes = I2U(index) * kEinheit;
                --m_klebeZaehler;
                if (m_einheitenAnfang - m_text > bytes)
                    return m_einheitenAnfang -= bytes;
                return 0;
            }
        } while (m_frei[i] == 0);
        const uint32_t block = entnehmen(i);
        teile(block, i, index);
        return block;
    }

    uint32_t belege(unsigned index)
    {
        if (m_frei[index] != 0)
            return entnehmen(index);
        const uint32_t bytes = I2U(index) * kEinheit;
        if (m_oben - m_unten >= bytes) {
            const uint32_t block = m_unten;
            m_unten += bytes;
            return block;
        }
        return belegeSelten(index);
    }

    uint32_t belegeKontext()
    {
        if (m_oben != m_unten)
            return m_oben -= kEinheit;
        if (m_frei[0] != 0)
            return entnehmen(0);
        return belegeSelten(0);
    }

    uint32_t schrumpfe(uint32_t block, uint32_t alt, uint32_t neu)
    {
        const unsigned i0 = U2I(alt);
        const unsigned i1 = U2I(neu);
        if (i0 == i1)
            return block;
        if (m_frei[i1] != 0) {
            const uint32_t ziel = entnehmen(i1);
            kopiereEinheiten(ziel, block, neu);
            einfuegen(block, i0);
            return ziel;
        }
        teile(block, i0, i1);
        return block;
    }

    void gibFrei(uint32_t block, uint32_t einheiten) { einfuegen(block, U2I(einheiten)); }

    // A unit at the bottom of the units area goes back to the text area instead.
    void gibEinheitFrei(uint32_t block)
    {
        if (block != m_einheitenAnfang)
            einfuegen(block, 0);
        else
            m_einheitenAnfang += kEinheit;
    }

    // Hands free blocks at the bottom of the units area back to the text area.
    void textErweitern()
    {
        std::array<uint32_t, kIndizes> anzahlFrei{};
        if (m_unten != m_oben)
            u32(m_unten, 0);
        uint32_t block = m_einheitenAnfang;
        while (u32(block) == kFrei && !m_kaputt) {
            const uint32_t einheiten = u32(block + 8);
            if (einheiten == 0 || einheiten > 128) {
                m_kaputt = true;
                return;
            }
            u32(block, 0);
            ++anzahlFrei[U2I(einheiten)];
            block += einheiten * kEinheit;
        }
        m_einheitenAnfang = block;
        for (unsigned i = 0; i < kIndizes; ++i) {
            uint32_t anzahl = anzahlFrei[i];
            if (anzahl == 0)
                continue;
            m_zaehler[i] -= anzahl;
            // Unlinks the blocks just marked 0 from the list.
            uint32_t vorherBlock = 0; // 0: the list head
            uint32_t b = m_frei[i];
            for (uint32_t schritte = 0; b != 0; ++schritte) {
                if (schritte > m_groesse / kEinheit) {
                    m_kaputt = true;
                    return;
                }
                const uint32_t weiter = u32(b + 4);
                if (u32(b) != 0) {
                    vorherBlock = b;
                    b = weiter;
                    continue;
                }
                if (vorherBlock == 0)
                    m_frei[i] = weiter;
                else
                    u32(vorherBlock + 4, weiter);
                if (--anzahl == 0)
                    break;
                b = weiter;
            }
            if (anzahl != 0) {
                m_kaputt = true;
                return;
            }
        }
    }

    uint32_t belegterSpeicher()
    {
        uint32_t frei = 0;
        for (unsigned i = 0; i < kIndizes; ++i)
            frei += m_zaehler[i] * I2U(i);
        return m_groesse - (m_oben - m_unten) - (m_einheitenAnfang - m_text) - frei * kEinheit;
    }

    // ------------------------------------------------------------------ the model

    void neuStart()
    {
        m_frei.fill(0);
        m_zaehler.fill(0);
        m_text = 0;
        m_oben = m_text + m_groesse;
        m_unten = m_einheitenAnfang = m_oben - m_groesse / 8 / kEinheit * 7 * kEinheit;
        m_klebeZaehler = 0;
        m_ordnungsFall = m_hoechsteOrdnung;
        m_lauf = m_startLauf = -int32_t(std::min(m_hoechsteOrdnung, 12u)) - 1;
        m_treffer = 0;

        // Order 0: all 256 symbols once.
        const uint32_t k = m_oben -= kEinheit;
        const uint32_t zustaende = m_unten;
        m_unten += 128 * kEinheit;
        m_max = m_min = k;
        m_gefunden = zustaende;
        flags(k, 0);
        anzahl(k, 255);
        summe(k, 257);
        liste(k, zustaende);
        suffix(k, 0);
        for (unsigned i = 0; i < 256; ++i) {
            const uint32_t z = zustaende + i * kZustand;
            sym(z, i);
            freq(z, 1);
            nach(z, 0);
        }

        for (unsigned i = 0, m = 0; m < 25; ++m) {
            while (kTab.anzahlKlasse[i] == m)
                ++i;
            for (unsigned k2 = 0; k2 < 8; ++k2) {
                const auto wert = uint16_t((1u << 14) - kBinStart[k2] / (i + 1));
                for (unsigned r = 0; r < 64; r += 8)
                    m_bin[m][k2 + r] = wert;
            }
        }
        for (unsigned i = 0, m = 0; m < 24; ++m) {
            while (kTab.anzahlKlasse[i + 3] == m + 3)
                ++i;
            for (See &s : m_see[m])
                s = See{uint16_t((2 * i + 5) << 3), 3, 7};
        }
        m_seeLeer = See{0, 7, 64};
    }

    // Halves (scale 1) or keeps the frequencies of a context that lost symbols, and puts its
    // list into a block that fits.
    void auffrischen(uint32_t k, uint32_t alteEinheiten, unsigned skala)
    {
        unsigned i = anzahl(k);
        uint32_t z = schrumpfe(liste(k), alteEinheiten, (i + 2) >> 1);
        liste(k, z);
        skala |= summe(k) >= (1u << 15) ? 1 : 0;
        uint8_t hoch = hoch3(sym(z));
        uint32_t flucht = summe(k) - freq(z);
        uint32_t f = (freq(z) + skala) >> skala;
        uint32_t summeNeu = f;
        freq(z, f);
        do {
            z += kZustand;
            f = freq(z);
            flucht -= f;
            f = (f + skala) >> skala;
            summeNeu += f;
            freq(z, f);
            hoch |= hoch3(sym(z));
        } while (--i);
        summe(k, summeNeu + ((flucht + skala) >> skala));
        flags(k, (flags(k) & (0x10 + 0x04 * skala)) + hoch);
    }

    // Context `k` keeps only the state `z` of its list, in place; the list's block is the
    // caller's to free.
    void wirdEinzeln(uint32_t k, uint32_t z)
    {
        const unsigned s = sym(z);
        const unsigned f = freq(z);
        const uint32_t w = nach(z);
        flags(k, (flags(k) & 0x10) + hoch3(s));
        sym(einzel(k), s);
        freq(einzel(k), (f + 11) >> 3);
        nach(einzel(k), w);
    }

    // Cut-off after the memory ran full: drops the states whose context was never built, and
    // every context that is left without any, from order `ordnung` up. Gives the context back,
    // or 0 when it went.
    uint32_t beschneide(uint32_t k, unsigned ordnung)
    {
        int n = anzahl(k);
        if (n == 0) {
            const uint32_t z = einzel(k);
            uint32_t weiter = nach(z);
            if (weiter >= m_einheitenAnfang) {
                weiter = ordnung < m_hoechsteOrdnung ? beschneide(weiter, ordnung + 1) : 0;
                nach(z, weiter);
                if (weiter != 0 || ordnung <= 9)
                    return k;
            }
            gibEinheitFrei(k);
            return 0;
        }
        const uint32_t einheiten = (uint32_t(n) + 2) >> 1;
        uint32_t zustaende = liste(k);
        {
            // A list near the bottom of the units area moves up into a free block, so that
            // the bottom can go to the text area.
            const unsigned index = U2I(einheiten);
            if (zustaende - m_einheitenAnfang <= (1u << 14) && zustaende <= m_frei[index]) {
                const uint32_t ziel = entnehmen(index);
                liste(k, ziel);
                kopiereEinheiten(ziel, zustaende, einheiten);
                if (zustaende != m_einheitenAnfang)
                    einfuegen(zustaende, index);
                else
                    m_einheitenAnfang += I2U(index) * kEinheit;
                zustaende = ziel;
            }
        }
        for (int i = n; i >= 0 && !m_kaputt; --i) {
            const uint32_t z = zustaende + uint32_t(i) * kZustand;
            const uint32_t weiter = nach(z);
            if (weiter < m_einheitenAnfang) {
                const uint32_t letzter = zustaende + uint32_t(n--) * kZustand;
                if (ordnung != 0) {
                    if (z != letzter)
                        kopiereZustand(z, letzter);
                } else {
                    tausche(z, letzter);
                    nach(letzter, 0);
                }
            } else {
                nach(z, ordnung < m_hoechsteOrdnung ? beschneide(weiter, ordnung + 1) : 0);
            }
        }
        if (n != anzahl(k) && ordnung != 0) {
            if (n < 0) {
                gibFrei(zustaende, einheiten);
                gibEinheitFrei(k);
                return 0;
            }
            anzahl(k, unsigned(n));
            if (n == 0) {
                wirdEinzeln(k, zustaende);
                gibFrei(zustaende, einheiten);
            } else {
                auffrischen(k, einheiten, summe(k) > 16 * unsigned(n) ? 1 : 0);
            }
        }
        return k;
    }

    // The memory is full (or a context could not be allocated at `fehlerKontext`): undoes the
    // half-done update, then starts afresh or cuts the model down.
    void wiederherstellen(uint32_t fehlerKontext)
    {
        m_text = 0;
        uint32_t k = m_max;
        unsigned schritte = 0;
        // The contexts above the failing one got the new symbol already: it goes again.
        for (; k != fehlerKontext; k = suffix(k)) {
            if (k == 0 || ++schritte > kHoechsteOrdnung + 2) {
                m_kaputt = true;
                return;
            }
            const unsigned n = anzahl(k) - 1u;
            anzahl(k, n);
            if (n == 0) {
                const uint32_t z = liste(k);
                wirdEinzeln(k, z);
                gibEinheitFrei(z);
            } else {
                auffrischen(k, (n + 3) >> 1, 0);
            }
        }
        for (; k != m_min; k = suffix(k)) {
            if (k == 0 || ++schritte > 2 * kHoechsteOrdnung + 4) {
                m_kaputt = true;
                return;
            }
            const unsigned n = anzahl(k);
            if (n == 0) {
                freq(einzel(k), (freq(einzel(k)) + 1u) >> 1);
            } else {
                const auto s = uint16_t(summe(k) + 4);
                summe(k, s);
                if (s > 128 + 4 * n)
                    auffrischen(k, (n + 2) >> 1, 1);
            }
        }
        if (!m_abschneiden || belegterSpeicher() < (m_groesse >> 1)) {
            neuStart();
        } else {
            zurWurzel();
            do {
                beschneide(m_max, 0);
                textErweitern();
            } while (belegterSpeicher() > 3 * (m_groesse >> 2) && !m_kaputt);
            m_klebeZaehler = 0;
            m_ordnungsFall = m_hoechsteOrdnung;
        }
        m_min = m_max;
    }

    void zurWurzel()
    {
        for (unsigned i = 0; suffix(m_max) != 0; ++i) {
            if (i > kHoechsteOrdnung + 1) {
                m_kaputt = true;
                return;
            }
            m_max = suffix(m_max);
        }
    }

    // The found symbol's state in context `k` (of several states), its frequency raised by
    // `plus` while below the cap.
    uint32_t hebeGefundenen(uint32_t k, unsigned plus)
    {
        const uint32_t z = suche(k, sym(m_gefunden));
        if (freq(z) < kMaxFreq - 9) {
            freq(z, freq(z) + plus);
            summe(k, summe(k) + plus);
        }
        return z;
    }

    // Builds the contexts of the found symbol that exist only as a text position so far, from
    // context `k` down to the first that exists. `ueberspringen`: the found state needs no new
    // successor; `s1`: the state already found in the suffix. 0 when the memory is full.
    uint32_t nachfolgerAnlegen(bool ueberspringen, uint32_t s1, uint32_t k)
    {
        uint32_t oben = nach(m_gefunden);
        std::array<uint32_t, kHoechsteOrdnung + 1> zustaende{};
        unsigned n = 0;
        if (!ueberspringen)
            zustaende[n++] = m_gefunden;
        while (suffix(k) != 0) {
            k = suffix(k);
            uint32_t z;
            if (s1 != 0) {
                z = s1;
                s1 = 0;
            } else if (anzahl(k) != 0) {
                z = hebeGefundenen(k, 1);
            } else {
                z = einzel(k);
                const bool plus = anzahl(suffix(k)) == 0 && freq(z) < 24;
                freq(z, freq(z) + (plus ? 1u : 0u));
            }
            const uint32_t weiter = nach(z);
            if (weiter != oben) {
                k = weiter;
                if (n == 0)
                    return k;
                break;
            }
            if (n == zustaende.size() || m_kaputt) {
                m_kaputt = true;
                return 0;
            }
            zustaende[n++] = z;
        }
        const unsigned neuSym = u8(oben);
        ++oben;
        const uint8_t neuFlags = hoch4(sym(m_gefunden)) + hoch3(neuSym);
        unsigned neuFreq;
        if (anzahl(k) == 0) {
            neuFreq = freq(einzel(k));
        } else {
            const uint32_t z = suche(k, neuSym);
            const uint32_t cf = freq(z) - 1u;
            const uint32_t s0 = uint32_t(summe(k)) - anzahl(k) - cf;
            if (s0 == 0 || s0 > 0xFFFF) {
                m_kaputt = true;
                return 0;
            }
            neuFreq = 1 + ((2 * cf <= s0) ? (5 * cf > s0 ? 1 : 0) : ((cf + 2 * s0 - 3) / s0));
        }
        do {
            const uint32_t k1 = belegeKontext();
            if (k1 == 0)
                return 0;
            flags(k1, neuFlags);
            anzahl(k1, 0);
            sym(einzel(k1), neuSym);
            freq(einzel(k1), neuFreq);
            nach(einzel(k1), oben);
            suffix(k1, k);
            nach(zustaende[--n], k1);
            k = k1;
        } while (n != 0);
        return k;
    }

    // The found state had no successor at all: points it and the suffixes' states of the same
    // symbol at the text and returns the first context down that has a successor.
    uint32_t ordnungSenken(uint32_t s1, uint32_t k)
    {
        uint32_t z = 0;
        const uint32_t anfang = k;
        const uint32_t oben = m_text;
        nach(m_gefunden, oben);
        ++m_ordnungsFall;
        for (unsigned schritte = 0;; ++schritte) {
            if (schritte > kHoechsteOrdnung + 1 || m_kaputt) {
                m_kaputt = true;
                return 0;
            }
            if (s1 != 0) {
                k = suffix(k);
                z = s1;
                s1 = 0;
            } else {
                if (suffix(k) == 0)
                    return k;
                k = suffix(k);
                if (anzahl(k) != 0) {
                    z = hebeGefundenen(k, 2);
                } else {
                    z = einzel(k);
                    freq(z, freq(z) + (freq(z) < 32 ? 1u : 0u));
                }
            }
            if (nach(z) != 0)
                break;
            nach(z, oben);
            ++m_ordnungsFall;
        }
        if (nach(z) <= oben) {
            const uint32_t gefunden = m_gefunden;
            m_gefunden = z;
            nach(z, nachfolgerAnlegen(false, 0, k));
            m_gefunden = gefunden;
        }
        const uint32_t weiter = nach(z);
        if (m_ordnungsFall == 1 && anfang == m_max) {
            nach(m_gefunden, weiter);
            --m_text;
        }
        return weiter;
    }

    // A rare symbol gains in the suffix of the context it was found in too: its state there, or
    // 0 when the symbol was frequent enough.
    uint32_t suffixAnheben(unsigned fSym, unsigned fFreq)
    {
        if (fFreq >= kMaxFreq / 4 || suffix(m_min) == 0)
            return 0;
        const uint32_t k = suffix(m_min);
        if (anzahl(k) == 0) {
            const uint32_t z = einzel(k);
            if (freq(z) < 32)
                freq(z, freq(z) + 1u);
            return z;
        }
        uint32_t z = suche(k, fSym);
        if (z != liste(k) && freq(z) >= freq(z - kZustand)) {
            tausche(z, z - kZustand);
            z -= kZustand;
        }
        if (freq(z) < kMaxFreq - 9) {
            freq(z, freq(z) + 2u);
            summe(k, summe(k) + 2u);
        }
        return z;
    }

    // After a symbol was found: adds it to the contexts above the one it was found in, and
    // moves on to the context that follows it.
    void modellAktualisieren()
    {
        uint32_t minNach = nach(m_gefunden);
        const unsigned fFreq = freq(m_gefunden);
        const unsigned fSym = sym(m_gefunden);
        const uint32_t z = suffixAnheben(fSym, fFreq);
        uint32_t k = m_max;
        if (m_ordnungsFall == 0 && minNach != 0) {
            const uint32_t neu = nachfolgerAnlegen(true, z, m_min);
            if (neu == 0) {
                nach(m_gefunden, 0);
                wiederherstellen(k);
                return;
            }
            nach(m_gefunden, neu);
            m_min = m_max = neu;
            return;
        }
        u8(m_text, fSym);
        ++m_text;
        if (m_text >= m_einheitenAnfang) {
            wiederherstellen(k);
            return;
        }
        uint32_t maxNach = m_text;
        if (minNach == 0) {
            const uint32_t neu = ordnungSenken(z, m_min);
            if (neu == 0) {
                wiederherstellen(k);
                return;
            }
            minNach = neu;
        } else if (minNach < m_einheitenAnfang) {
            const uint32_t neu = nachfolgerAnlegen(false, z, m_min);
            if (neu == 0) {
                wiederherstellen(k);
                return;
            }
            minNach = neu;
        }
        if (--m_ordnungsFall == 0) {
            maxNach = minNach;
            m_text -= m_max != m_min ? 1 : 0;
        }

        const unsigned ns = anzahl(m_min);
        const uint32_t s0 = uint32_t(summe(m_min)) - ns - fFreq;
        for (unsigned schritte = 0; k != m_min; k = suffix(k)) {
            if (k == 0 || ++schritte > kHoechsteOrdnung + 1 || m_kaputt) {
                m_kaputt = true;
                return;
            }
            if (!symbolHinzufuegen(k, fSym, fFreq, maxNach, ns, s0)) {
                wiederherstellen(k);
                return;
            }
        }
        m_max = m_min = minNach;
    }

    // The found symbol into context `k`, which lacked it: its first frequency estimated from how
    // probable it was in the context it was found in (`ns` symbols - 1, the others' sum `s0`).
    // False when the memory is full.
    bool symbolHinzufuegen(uint32_t k, unsigned fSym, unsigned fFreq, uint32_t maxNach, unsigned ns, uint32_t s0)
    {
        const unsigned ns1 = anzahl(k);
        uint32_t sum;
        if (ns1 != 0) {
            if ((ns1 & 1) != 0) {
                // An odd count fills its block: the list grows by a unit.
                const uint32_t alt = (ns1 + 1) >> 1;
                const unsigned i = U2I(alt);
                if (i != U2I(alt + 1)) {
                    const uint32_t block = belege(i + 1);
                    if (block == 0)
                        return false;
                    const uint32_t alteListe = liste(k);
                    kopiereEinheiten(block, alteListe, alt);
                    einfuegen(alteListe, i);
                    liste(k, block);
                }
            }
            sum = summe(k) + (3 * ns1 + 1 < ns ? 1u : 0u);
        } else {
            const uint32_t neu = belege(0);
            if (neu == 0)
                return false;
            unsigned f = freq(einzel(k));
            kopiereZustand(neu, einzel(k));
            liste(k, neu);
            f = f < kMaxFreq / 4 - 1 ? f * 2 : kMaxFreq - 4;
            freq(neu, f);
            sum = f + m_startFlucht + (ns > 2 ? 1u : 0u);
        }
        const uint32_t neuZ = liste(k) + (ns1 + 1) * kZustand;
        uint32_t cf = 2 * (sum + 6) * fFreq;
        const uint32_t sf = s0 + sum;
        sym(neuZ, fSym);
        anzahl(k, ns1 + 1);
        nach(neuZ, maxNach);
        flags(k, flags(k) | hoch3(fSym));
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
            sum += 4;
        } else {
            cf = 4 + (cf > 9 * sf ? 1 : 0) + (cf > 12 * sf ? 1 : 0) + (cf > 15 * sf ? 1 : 0);
            sum += cf;
        }
        summe(k, sum);
        freq(neuZ, cf);
        return true;
    }

    // A frequency passed the limit: halves all of the context's, keeps the list sorted and
    // drops symbols that fell to zero.
    void umskalieren()
    {
        const uint32_t k = m_min;
        const uint32_t liste0 = liste(k);
        uint32_t z = m_gefunden;
        // The found state first.
        if (z != liste0) {
            std::array<uint8_t, kZustand> t{};
            std::memcpy(t.data(), m_b + pruef(z), kZustand);
            for (; z != liste0 && !m_kaputt; z -= kZustand)
                kopiereZustand(z, z - kZustand);
            std::memcpy(m_b + pruef(z), t.data(), kZustand);
        }
        uint32_t summeNeu = freq(z);
        uint32_t flucht = summe(k) - summeNeu;
        const unsigned plus = m_ordnungsFall != 0 ? 1 : 0;
        summeNeu = (summeNeu + 4 + plus) >> 1;
        freq(z, summeNeu);
        unsigned i = anzahl(k);
        do {
            z += kZustand;
            uint32_t f = freq(z);
            flucht -= f;
            f = (f + plus) >> 1;
            summeNeu += f;
            freq(z, f);
            if (f > freq(z - kZustand)) {
                std::array<uint8_t, kZustand> t{};
                std::memcpy(t.data(), m_b + pruef(z), kZustand);
                uint32_t z1 = z;
                do {
                    kopiereZustand(z1, z1 - kZustand);
                    z1 -= kZustand;
                } while (z1 != liste0 && f > freq(z1 - kZustand));
                std::memcpy(m_b + pruef(z1), t.data(), kZustand);
            }
        } while (--i);

        if (freq(z) == 0) {
            unsigned weg = 0;
            do {
                ++weg;
                z -= kZustand;
            } while (freq(z) == 0 && z != liste0);
            flucht += weg;
            const unsigned alt = anzahl(k);
            const unsigned neu = alt - weg;
            anzahl(k, neu);
            const uint32_t e0 = (alt + 2) >> 1;
            if (neu == 0) {
                uint32_t f = (2 * uint32_t(freq(liste0)) + flucht - 1) / flucht;
                f = std::min<uint32_t>(f, kMaxFreq / 3);
                flags(k, (flags(k) & 0x10) + hoch3(sym(liste0)));
                kopiereZustand(einzel(k), liste0);
                freq(einzel(k), f);
                m_gefunden = einzel(k);
                einfuegen(liste0, U2I(e0));
                return;
            }
            const uint32_t e1 = (neu + 2) >> 1;
            if (e0 != e1)
                liste(k, schrumpfe(liste0, e0, e1));
        }
        summe(k, summeNeu + flucht - (flucht >> 1));
        flags(k, flags(k) | 0x04);
        m_gefunden = liste(k);
    }

    // The escape frequency of the current context after `maskiert` symbols were excluded.
    See &fluchtSchaetzung(unsigned maskiert, uint32_t &flucht)
    {
        const uint32_t k = m_min;
        const unsigned n = anzahl(k);
        if (n == 255) {
            flucht = 1;
            return m_seeLeer;
        }
        const unsigned zeile = kTab.anzahlKlasse[n + 2] - 3u;
        const unsigned spalte = (summe(k) > 11 * (n + 1) ? 1u : 0u) +
                                (2 * n < unsigned(anzahl(suffix(k))) + maskiert ? 2u : 0u) + flags(k);
        See &see = m_see[std::min(zeile, 23u)][spalte & 31];
        const unsigned r = see.summe >> see.shift;
        see.summe = uint16_t(see.summe - r);
        flucht = r + (r == 0 ? 1 : 0);
        return see;
    }

    void weiterZumNachfolger()
    {
        const uint32_t k = nach(m_gefunden);
        if (m_ordnungsFall == 0 && k >= m_einheitenAnfang)
            m_min = m_max = k;
        else
            modellAktualisieren();
    }

    using Maske = std::array<uint8_t, 256>; // per symbol 0xFF while it is still possible, else 0
    static constexpr int kFlucht = -3;     // the symbol is not in the context tried

    // One symbol: 0..255, -1 for the end mark, -2 for data the model cannot have produced.
    int dekodiere()
    {
        Maske maske;
        const int s = anzahl(m_min) != 0 ? imKontext(maske) : binaer(maske);
        return s == kFlucht ? nachFlucht(maske) : s;
    }

    // The symbol in the current context of several symbols, or kFlucht with `maske` set.
    int imKontext(Maske &maske)
    {
        const uint32_t k = m_min;
        uint32_t z = liste(k);
        const uint32_t gesamt = std::min<uint32_t>(summe(k), m_weite);
        if (gesamt == 0)
            return -2;
        const uint32_t zahl = schwelle(gesamt);
        uint32_t hoch = freq(z);
        if (zahl < hoch) {
            nimm(0, hoch);
            m_gefunden = z;
            const int s = sym(z);
            // The most probable symbol again.
            m_treffer = 2 * hoch >= summe(k) ? 1 : 0;
            m_lauf += int32_t(m_treffer);
            summe(k, summe(k) + 4u);
            freq(z, hoch + 4);
            if (hoch + 4 > kMaxFreq)
                umskalieren();
            weiterZumNachfolger();
            return s;
        }
        m_treffer = 0;
        const unsigned n = anzahl(k) + 1u;
        const uint8_t *liste0 = zustaende(z, n);
        for (unsigned i = 1; i < n; ++i) {
            const unsigned f = liste0[size_t(i) * kZustand + 1];
            hoch += f;
            if (hoch > zahl) {
                nimm(hoch - f, f);
                z += i * kZustand;
                const int s = sym(z);
                gefundenWeiter(z, k);
                return s;
            }
        }
        if (zahl >= gesamt)
            return -2;
        nimm(hoch, gesamt - hoch);
        maske.fill(0xFF);
        for (unsigned i = 0; i < n; ++i)
            maske[liste0[size_t(i) * kZustand]] = 0;
        return kFlucht;
    }

    // The current context has one symbol: a binary decision with an adaptive probability.
    int binaer(Maske &maske)
    {
        const uint32_t k = m_min;
        const uint32_t z = einzel(k);
        const unsigned zeile = std::min<unsigned>(kTab.anzahlKlasse[(freq(z) - 1u) & 0xFF], 24);
        const unsigned spalte =
            m_treffer + ((uint32_t(m_lauf >> 26)) & 0x20) + kTab.binNachbar[anzahl(suffix(k))] + flags(k);
        uint16_t &p = m_bin[zeile][spalte & 63];
        const uint32_t teil = (m_weite >> 14) * p;
        const unsigned weniger = p - ((p + 32u) >> 7);
        if (m_code < teil) {
            p = uint16_t(weniger + 128);
            m_weite = teil;
            normalisiere();
            const int s = sym(z);
            const unsigned f = freq(z);
            m_gefunden = z;
            m_treffer = 1;
            ++m_lauf;
            freq(z, f + (f < 196 ? 1 : 0));
            weiterZumNachfolger();
            return s;
        }
        p = uint16_t(weniger);
        m_startFlucht = kFluchtStart[weniger >> 10];
        m_tief += teil;
        m_code -= teil;
        m_weite = (m_weite & ~((1u << 14) - 1)) - teil;
        normalisiere();
        maske.fill(0xFF);
        maske[sym(z)] = 0;
        m_treffer = 0;
        return kFlucht;
    }

    // After an escape: the suffixes with more symbols than the contexts tried, their symbols
    // not yet excluded, the escape frequency from SEE.
    int nachFlucht(Maske &maske)
    {
        for (;;) {
            const unsigned maskiert = anzahl(m_min);
            uint32_t k = m_min;
            for (unsigned schritte = 0;; ++schritte) {
                ++m_ordnungsFall;
                if (suffix(k) == 0)
                    return -1;
                k = suffix(k);
                if (anzahl(k) != maskiert)
                    break;
                if (schritte > kHoechsteOrdnung || m_kaputt)
                    return -2;
            }
            m_min = k;
            const uint32_t anfang = liste(k);
            const unsigned n = anzahl(k) + 1u;
            const uint32_t ende = anfang + n * kZustand;
            const uint8_t *liste0 = zustaende(anfang, n);
            uint32_t hoch = 0;
            for (unsigned i = 0; i < n; ++i)
                hoch += liste0[size_t(i) * kZustand + 1] & maske[liste0[size_t(i) * kZustand]];
            uint32_t flucht = 0;
            See &see = fluchtSchaetzung(maskiert, flucht);
            const uint32_t summeAlle = flucht + hoch;
            const uint32_t gesamt = std::min(summeAlle, m_weite);
            if (gesamt == 0)
                return -2;
            const uint32_t zahl = schwelle(gesamt);
            if (zahl < hoch) {
                uint32_t bis = 0;
                uint32_t z = anfang;
                for (; z != ende; z += kZustand) {
                    bis += freq(z) & maske[sym(z)];
                    if (bis > zahl)
                        break;
                }
                if (z == ende)
                    return -2;
                const unsigned f = freq(z);
                nimm(bis - f, f);
                see.lerne();
                m_gefunden = z;
                const int s = sym(z);
                m_lauf = m_startLauf;
                summe(m_min, summe(m_min) + 4u);
                freq(z, f + 4);
                if (f + 4 > kMaxFreq)
                    umskalieren();
                modellAktualisieren();
                return s;
            }
            if (zahl >= gesamt)
                return -2;
            nimm(hoch, gesamt - hoch);
            see.summe = uint16_t(see.summe + summeAlle);
            for (unsigned i = 0; i < n; ++i)
                maske[liste0[size_t(i) * kZustand]] = 0;
        }
    }

    // A state other than the first was found in the first context tried.
    void gefundenWeiter(uint32_t z, uint32_t k)
    {
        const unsigned f = freq(z) + 4u;
        freq(z, f);
        summe(k, summe(k) + 4u);
        m_gefunden = z;
        if (f > freq(z - kZustand)) {
            tausche(z, z - kZustand);
            m_gefunden = z - kZustand;
            if (f > kMaxFreq)
                umskalieren();
        }
        weiterZumNachfolger();
    }

    RohLeser m_leser;
    uint64_t m_rest;
    bool m_begonnen = false;

    std::array<uint8_t, 65536> m_ein{};
    size_t m_einPos = 0;
    size_t m_einEnde = 0;
    bool m_rohEnde = false;
    bool m_ueberEnde = false;
    bool m_lesefehler = false;

    uint32_t m_tief = 0;
    uint32_t m_weite = 0xFFFFFFFF;
    uint32_t m_code = 0;

    std::unique_ptr<uint8_t[]> m_arena;
    uint8_t *m_b = nullptr;
    uint32_t m_groesse = 0;
    uint32_t m_grenze = 0;
    bool m_kaputt = false;

    uint32_t m_text = 0;             // where the next symbol of the text goes
    uint32_t m_einheitenAnfang = 0;  // below: the text; from here on: units
    uint32_t m_unten = 0;            // the untouched middle of the units area
    uint32_t m_oben = 0;
    std::array<uint32_t, kIndizes> m_frei{};
    std::array<uint32_t, kIndizes> m_zaehler{};
    uint32_t m_klebeZaehler = 0;

    uint32_t m_min = 0;       // the context the next symbol is decoded in
    uint32_t m_max = 0;       // the longest context of the current position
    uint32_t m_gefunden = 0;  // the state of the last symbol
    unsigned m_hoechsteOrdnung = 2;
    bool m_abschneiden = false;
    unsigned m_ordnungsFall = 0;
    unsigned m_startFlucht = 0;
    unsigned m_treffer = 0;
    int32_t m_lauf = 0;
    int32_t m_startLauf = 0;

    std::array<std::array<See, 32>, 24> m_see{};
    See m_seeLeer;
    std::array<std::array<uint16_t, 64>, 25> m_bin{};
};

} // namespace

std::unique_ptr<Dekoder> ppmdDekoder(const Eintragsangaben &angaben, RohLeser leser)
{
    return std::make_unique<PpmdDekoder>(angaben, std::move(leser));
}

} // namespace kasto::engine
