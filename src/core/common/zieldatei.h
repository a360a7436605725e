#pragma once
// The one way Kasto writes a file, and the one copy loop that fills it.
//
// A file appears whole or not at all. One that replaces an existing file is written under a
// temporary name beside it, flushed to disk and renamed over the old one only when complete, so
// the old file survives any failure and a crash. A new file is written in place (it must not
// exist when writing starts, so nothing that appears meanwhile is overwritten) and removed again
// on any failure; that spares the flush, which matters when many small files are written.

#include <QString>

#include <functional>
#include <memory>
#include <span>

class QFileDevice;
class QIODevice;

namespace kasto {

class ZielDatei
{
public:
    explicit ZielDatei(const QString &pfad);
    ~ZielDatei(); // a target neither committed nor cancelled is cancelled
    ZielDatei(const ZielDatei &) = delete;
    ZielDatei &operator=(const ZielDatei &) = delete;

    // Starts writing; false (and errorString) when the file cannot be created.
    bool open();
    bool write(const char *daten, qint64 laenge);
    // Finishes the file. False: the target is as it was before, nothing of ours is left.
    bool commit();
    // Drops what was written: the target is as it was before.
    void cancel();

    // True when an existing file is being replaced.
    bool ersetzt() const { return m_ersetzt; }
    QString pfad() const { return m_pfad; }
    QString errorString() const;

private:
    QString m_pfad;
    bool m_ersetzt = false;
    bool m_offen = false;
    std::unique_ptr<QFileDevice> m_dev;
    QString m_fehler;
};

// --- copying -------------------------------------------------------------------------------

// Reads up to `laenge` bytes into `ziel`: the count read, 0 at the end, -1 on an error.
using Lesen = std::function<qint64(char *ziel, qint64 laenge)>;
// Takes `laenge` bytes; false on an error.
using Schreiben = std::function<bool(const char *daten, qint64 laenge)>;
// Called after each block with the bytes of that block and of all blocks so far. False stops
// the copy (a cancel); it is the place to let pending window events run.
using NachBlock = std::function<bool(qint64 block, qint64 bisher)>;

struct KopierAuftrag {
    qint64 anzahl = -1;          // bytes to copy; -1: until the source ends
    qint64 block = 1 << 20;      // largest block read at once
    NachBlock nachBlock;         // may be empty
    std::span<char> puffer;      // a buffer of the caller's to use; empty: one of the block size
};

enum class KopierStatus {
    Ok,
    LeseFehler,    // the source reported an error
    ZuKurz,        // the source ended before `anzahl` bytes
    SchreibFehler, // the target refused bytes
    Abgebrochen    // nachBlock said stop
};

struct KopierErgebnis {
    KopierStatus status = KopierStatus::Ok;
    qint64 kopiert = 0;
    bool ok() const { return status == KopierStatus::Ok; }
};

KopierErgebnis kopieren(const Lesen &lesen, const Schreiben &schreiben, const KopierAuftrag &auftrag);

// The usual ends of a copy.
Lesen leserVon(QIODevice &quelle);
Schreiben schreiberIn(ZielDatei &ziel);

} // namespace kasto
