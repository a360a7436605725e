#pragma once
// Bits of an entry's raw data, lowest bit of each byte first (the order of Shrink and Implode), read
// through a buffer of fixed size.

#include "core/engine/dekoder.h"

#include <array>
#include <cstdint>
#include <utility>

namespace kasto::engine {

class BitLeser
{
public:
    explicit BitLeser(RohLeser leser)
        : m_leser(std::move(leser))
    {
    }

    enum class Stand { Da, Ende, Lesefehler };

    // Makes `anzahl` (at most 32) bits ready for sieh() and weg(); Ende when the raw data end first.
    Stand bereit(int anzahl)
    {
        while (m_anzahl < anzahl) {
            if (m_pos == m_fuelle) {
                if (m_fehler)
                    return Stand::Lesefehler;
                if (m_ende)
                    return Stand::Ende;
                const int64_t n = m_leser(m_puffer.data(), m_puffer.size());
                if (n < 0) {
                    m_fehler = true;
                    return Stand::Lesefehler;
                }
                // A reader that claims more than it was given is not believed beyond the buffer.
                m_fuelle = n > int64_t(m_puffer.size()) ? m_puffer.size() : size_t(n);
                m_pos = 0;
                if (n == 0) {
                    m_ende = true;
                    return Stand::Ende;
                }
            }
            m_bits |= uint64_t(uint8_t(m_puffer[m_pos++])) << m_anzahl;
            m_anzahl += 8;
        }
        return Stand::Da;
    }

    uint32_t sieh(int anzahl) const { return uint32_t(m_bits & ((uint64_t(1) << anzahl) - 1)); }

    void weg(int anzahl)
    {
        m_bits >>= anzahl;
        m_anzahl -= anzahl;
    }

    // Reads `anzahl` bits into `wert`; on Ende or Lesefehler `wert` stays as it was.
    Stand hole(int anzahl, uint32_t &wert)
    {
        const Stand s = bereit(anzahl);
        if (s == Stand::Da) {
            wert = sieh(anzahl);
            weg(anzahl);
        }
        return s;
    }

    // The bits at hand: after Ende fewer than bereit() asked for.
    int verfuegbar() const { return m_anzahl; }

private:
    RohLeser m_leser;
    std::array<char, 16384> m_puffer{};
    size_t m_pos = 0;
    size_t m_fuelle = 0;
    uint64_t m_bits = 0;
    int m_anzahl = 0;
    bool m_ende = false;
    bool m_fehler = false;
};

// What a decoder reports when bits it needs are missing.
inline Dekoder::Fehler fehlerFuer(BitLeser::Stand s)
{
    return s == BitLeser::Stand::Lesefehler ? Dekoder::Fehler::Lesefehler : Dekoder::Fehler::Beschaedigt;
}

} // namespace kasto::engine
