#pragma once
// Driving the engine's decoders by hand: raw data from an archive, fed in pieces, and the
// output read to its end while the decoder keeps its side of the contract.

#include "core/engine/dekoder.h"

#include <QByteArray>
#include <QString>

#include <limits>

namespace testutil {

// An entry's data as stored in `zip` (libzip's raw access, as the engine reads them), its CRC-32
// and method; empty when the entry cannot be read.
QByteArray rohVon(const QString &zip, const QString &name, quint32 *crc, int *methode);

// A reader handing out `roh` in pieces of at most `stueck` bytes; `roh` must outlive it.
kasto::engine::RohLeser leserUeber(const QByteArray &roh, qsizetype stueck);

// Reads `d` to its end or its error in pieces of `ausStueck` bytes into `daten`, stopping once
// more than `grenze` bytes came; gives the decoder's verdict. Aborts the test program when the
// decoder writes more than it was asked for, fails without a reason, or answers differently
// when asked again after its end.
kasto::engine::Dekoder::Fehler liesAus(kasto::engine::Dekoder &d, QByteArray &daten, qsizetype ausStueck,
                                       quint64 grenze = std::numeric_limits<quint64>::max());

} // namespace testutil
