#pragma once
// The one way Kasto writes a file, and the one copy loop that fills it.
//
// A file appears whole or not at all. It is written as an unnamed file in the target's folder
// (O_TMPFILE) and gets its name only when complete, so neither a failure nor a crash leaves a
// part of it anywhere. One that replaces an existing file is flushed to disk first and renamed
// over the old one, so the old file survives a power cut too; a new file spares the flush, which
// matters when many small files are written, and is never linked over a file that appeared
// meanwhile. Where the file system has no unnamed files, a replacement is written under a
// temporary name beside the target and a new file in place (it must not exist when writing
// starts); either is removed again on any failure. Windows has none: a new file too is written
// under a temporary name there and moved to its name only where that is still free.
//
// Errors are German texts naming the system's cause ("Kein Platz mehr auf dem Datenträger").

#include <QString>

#include <QByteArray>

#include <functional>
#include <span>

class QFile;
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
    // Lets the kernel append up to `laenge` bytes of the open file `quelle` from `*position` on,
    // without passing them through our memory (copy_file_range), and moves `*position`. The
    // count appended, 0 where the source ends; -1 with errno where the kernel does not copy
    // between the two files. Records no failure: the caller then writes the bytes itself.
    qint64 kernelKopie(int quelle, qint64 *position, qint64 laenge);
    // Finishes the file. False: the target is as it was before, nothing of ours is left.
    bool commit();
    // Drops what was written: the target is as it was before.
    void cancel();

    // True when an existing file is being replaced.
    bool ersetzt() const { return m_ersetzt; }
    QString pfad() const { return m_pfad; }
    // Why the last step failed, in German; "" when nothing failed.
    QString errorString() const { return m_fehler; }
    // The system's error number behind it (ENOSPC, EROFS, ...); 0 when none.
    int systemFehler() const { return m_systemFehler; }

private:
    enum class Art {
        Unbenannt, // O_TMPFILE, linked under its name by commit
        Temporaer, // under a temporary name beside the target, renamed by commit
        Direkt     // a new file in place
    };
    bool scheitert(int fehlernummer);

    QString m_pfad;
    QByteArray m_ziel; // the file finally written: m_pfad, or where its symbolic links lead
    QByteArray m_temp; // Art::Temporaer: the temporary name
    int m_fd = -1;
    Art m_art = Art::Direkt;
    bool m_ersetzt = false;
    bool m_offen = false;
    int m_systemFehler = 0;
    QString m_fehler;
};

// --- unnamed files -------------------------------------------------------------------------
// What ZielDatei is built on, for writers that need the file descriptor itself (libzip).

// An unnamed file in `ordner` (O_TMPFILE; `flags` adds O_WRONLY or O_RDWR). -1 when there is
// none, with the cause in `fehlernummer`; 0 there means the file system or the system has no
// unnamed files, and the caller writes under a name of its own.
int unbenannteDatei(const QByteArray &ordner, int flags, int *fehlernummer);
// Gives the unnamed file `fd` the name `ziel`. A new file only where there is none (EEXIST
// otherwise); with `ersetzen` over the file there, through a free temporary name and a rename.
// False with the cause in `fehlernummer`.
bool benenne(int fd, const QByteArray &ziel, bool ersetzen, int *fehlernummer);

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
    qint64 vomKernel = 0; // of them copied by the kernel without passing through a buffer
    int systemFehler = 0; // errno behind LeseFehler or SchreibFehler; 0 when unknown
    bool ok() const { return status == KopierStatus::Ok; }
};

KopierErgebnis kopieren(const Lesen &lesen, const Schreiben &schreiben, const KopierAuftrag &auftrag);

// Copies from the current position of `quelle` into `ziel` and leaves `quelle` behind what was
// copied. The kernel copies between the files where it can; where it refuses (another file
// system, no support), the bytes go through a small buffer (the caller's, when it has one). nachBlock
// sees the same blocks as with the copy above either way, only several of them at once.
KopierErgebnis kopieren(QFile &quelle, ZielDatei &ziel, const KopierAuftrag &auftrag);
// False while the environment variable KASTO_OHNE_KERNELKOPIE is set: every copy then goes
// through the buffer (to check that way too).
bool kernelKopieErlaubt();

// The usual ends of a copy.
Lesen leserVon(QIODevice &quelle);
Schreiben schreiberIn(ZielDatei &ziel);

} // namespace kasto
