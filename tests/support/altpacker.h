#pragma once
// Shrink (method 1) and Implode (method 6) of PKZIP 1.x, coded from PKWARE's description for test
// fixtures: no tool of today writes either method.

#include <QByteArray>

namespace altpacker {

// Bits the way both methods pack them: the lowest bit of each byte first.
class BitSchreiber
{
public:
    void bits(quint32 wert, int anzahl);
    QByteArray fertig() const { return m_n ? m_daten + char(m_akku) : m_daten; }

private:
    QByteArray m_daten;
    quint32 m_akku = 0;
    int m_n = 0;
};

// What a Shrink stream holds.
struct ShrinkBericht {
    int breite = 9;    // the widest code written
    int leerungen = 0; // partial clears
    int vorgriffe = 0; // codes used while the decoder defines them
    int waisen = 0;    // entries added to a prefix a clear had just freed
};

// LZW as PKZIP 1.x writes it, the table kept the way a decoder keeps it: codes grow when needed,
// a full table loses its leaves. `leerenNach` > 0: one partial clear after that many codes as well.
QByteArray shrink(const QByteArray &daten, int leerenNach = 0, ShrinkBericht *bericht = nullptr);

// What an Implode stream holds.
struct ImplodeBericht {
    int laengsterTreffer = 0;
    int weitesterAbstand = 0;
    int kuerzesterCode = 16;
    int laengsterCode = 0;
};

// LZ77 in a 4 or 8 KiB window, coded with Shannon–Fano trees; `flags` 0x02 (8 KiB window) and
// 0x04 (literal tree) as in the entry's header. `nullenVorn` > 0: `daten` begins with that many
// zero bytes, coded as one match reaching before the first byte.
QByteArray implode(const QByteArray &daten, quint16 flags, int nullenVorn = 0, ImplodeBericht *bericht = nullptr);

} // namespace altpacker
