#pragma once
// ZIP archives built byte by byte, for the archives no honest tool writes: sizes that lie,
// entries that share their data, names and attributes of any kind.

#include <QByteArray>
#include <QList>
#include <optional>

namespace rohzip {

struct Eintrag {
    QByteArray name;
    QByteArray daten;     // as stored (already compressed for methode 8)
    quint16 methode = 0;  // 0 stored, 8 deflate
    quint32 crc = 0;
    quint64 groesse = 0;  // declared uncompressed size
    quint16 erstelltMit = 0x031E; // Unix, 3.0
    quint32 externeAttribute = 0100644u << 16;
    quint16 flags = 0x0800; // UTF-8 names
    QByteArray extraZentral;
    QByteArray extraLokal;
    // The central header's offset of the local header; default: where this entry's was written.
    std::optional<quint64> lokalOffset;
    // False: no local header and data are written for it (it points at another's).
    bool lokalSchreiben = true;
    // The compressed size the headers declare; default: the size of `daten`.
    std::optional<quint64> kompGroesse;
};

// A stored entry of `inhalt`, CRC and size right.
Eintrag gespeichert(const QByteArray &name, const QByteArray &inhalt);
// A deflated entry (raw deflate, level 9), CRC and size right.
Eintrag deflated(const QByteArray &name, const QByteArray &inhalt);
// Raw deflate of `inhalt`.
QByteArray deflate(const QByteArray &inhalt);
quint32 crc32(const QByteArray &inhalt);

// The local header rohzip writes for `e`.
QByteArray lokalerKopf(const Eintrag &e);

// Local headers and data in order, then the central directory and its end record. The local
// offset of each entry is written into `offsets` when given.
QByteArray archiv(const QList<Eintrag> &eintraege, const QByteArray &kommentar = {}, QList<quint64> *offsets = nullptr);

// Little-endian bytes of `v`.
QByteArray le(quint64 v, int n);

} // namespace rohzip
