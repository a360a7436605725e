#pragma once
// ZIP archives made byte by byte, for the faults no archiver writes: sizes that lie, entries
// sharing one local header, names and kinds of other systems, broken end records.

#include "rohzip.h"

#include <QByteArray>
#include <QList>

namespace testutil {

// Little-endian numbers and raw deflate come from the engine tests' builder.
using rohzip::le;
inline QByteArray rohDeflate(const QByteArray &daten) { return rohzip::deflate(daten); }

// One entry: a local header with its data and a central header.
struct RohEintrag {
    QByteArray name;
    QByteArray daten;  // as stored
    QByteArray inhalt; // what the data unpack to; its CRC is written
    quint16 methode = 0;
    quint64 groesse = 0;          // declared; from 0xFFFFFFFF on in a ZIP64 field
    qint64 kompGroesse = -1;      // declared; -1: the size of `daten`
    quint16 erstelltMit = 0x031E; // Unix, version 3.0
    quint32 attribute = 0100644u << 16;
    QByteArray extra;  // of the central header
    int lokalVon = -1; // >= 0: no local header of its own; that entry's is named
};

RohEintrag gespeichert(const QByteArray &name, const QByteArray &inhalt);
RohEintrag gepackt(const QByteArray &name, const QByteArray &inhalt);
// A symbolic link made on Unix; its data are the link text.
RohEintrag rohLink(const QByteArray &name, const QByteArray &ziel);

// The entries, their central directory and an end record with `kommentar`. The DOS time of
// every entry is 15.06.2010 12:00:00.
QByteArray rohesZip(const QList<RohEintrag> &eintraege, const QByteArray &kommentar = {});
// `zip` with a ZIP64 end record and locator in front of its end record, which then points to
// them; the ZIP64 record has these directory numbers (and one entry).
QByteArray mitZip64Ende(const QByteArray &zip, quint64 cdGroesse, quint64 cdOffset);
// A ZIP archive of exactly `groesse` bytes (at least 108): one stored entry of random bytes.
QByteArray zipMitGroesse(qsizetype groesse, quint32 seed = 1);

} // namespace testutil
