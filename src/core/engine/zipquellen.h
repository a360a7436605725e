#pragma once
// libzip sources of our own for changing an archive. libzip's file source writes the new archive
// under a temporary name beside the old one, which a killed process leaves behind, and reads a
// file being added only up to the size it had when it was added: one that shrinks meanwhile is
// stored short, one that grows is cut. These sources do neither.

#include <QString>

#include <sys/stat.h>
#include <zip.h>

namespace kasto::engine {

// The first problem one of the sources of a change ran into while libzip read a file to add.
struct QuellProblem {
    QString pfad;         // the file concerned; "" while nothing went wrong
    int systemFehler = 0; // errno of a failed open or read
    // A file that changed while it was being added: its size when it was chosen and now (equal
    // when only its time or identity changed); -1 when it did not change.
    qint64 erwartet = -1;
    qint64 jetzt = -1;

    bool gibtEs() const { return !pfad.isEmpty(); }
    bool geaendert() const { return erwartet >= 0; }
};

// The archive `pfad` as libzip reads and rewrites it; a missing file is a new archive. Its ZIP
// data begin at `vorspann` (the leading bytes of an SFX), and the new archive keeps those bytes
// in front. The new archive is written as an unnamed file beside the old one (O_TMPFILE) and
// takes the old one's name and rights only when it is complete, so neither a failure nor a
// crash leaves anything behind. Its errors carry errno as the system error. Null on failure,
// with `fehler` set.
zip_source_t *archivQuelle(const QString &pfad, qint64 vorspann, zip_error_t *fehler);

// The file `pfad` to be added, as `sb` (stat, following links) found it when it was chosen.
// Reading it in zip_close fails, and with it the close, when it is gone, unreadable, or not of
// that size, time and identity any more before, while or after it is read; `problem` (shared by
// the sources of one change) then says which file and why.
zip_source_t *dateiQuelle(zip_t *za, const QString &pfad, const struct stat &sb, QuellProblem *problem);

} // namespace kasto::engine
