/*
 * Implements two libzip function sources: Archiv serves an archive's ZIP data from behind a fixed
 * count of leading bytes and writes its replacement into a new file, and Datei serves a file to
 * add while checking that it keeps the stat it was chosen with. libzip drives both through the
 * static rufe trampoline, which forwards each command to befehl, and ZIP_SOURCE_FREE deletes the
 * object. libzip's offsets count from the end of the leading bytes, so each read, seek and tell
 * shifts them by vorspann. A write runs BEGIN_WRITE, then WRITE and SEEK_WRITE, then COMMIT_WRITE
 * or ROLLBACK_WRITE, and commit flushes and syncs before the new file takes the old name.
 */
#include "core/engine/zipquellen.h"

#include "core/common/dateisystem.h"
#include "core/common/zieldatei.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kasto::engine {

namespace {

// Sets the error and returns -1, the way a source callback fails.
zip_int64_t scheitert(zip_error_t *fehler, int zipCode, int systemFehler)
{
    zip_error_set(fehler, zipCode, systemFehler);
    return -1;
}

// Fills the zip_stat_t that libzip passes for ZIP_SOURCE_STAT and marks only size and mtime valid.
// ZIP_SOURCE_GET_ARGS returns null with the error set when laenge is too small for the struct, and
// the returned size tells libzip how many bytes were filled.
zip_int64_t statNach(void *daten, zip_uint64_t laenge, zip_error_t *fehler, zip_uint64_t groesse, time_t mtime)
{
    auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, daten, laenge, fehler);
    if (!st)
        return -1;
    zip_stat_init(st);
    st->size = groesse;
    st->mtime = mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
}

// Writes all of `daten`; false with errno set.
bool schreibeGanz(int fd, const char *daten, size_t laenge)
{
    while (laenge > 0) {
        const ssize_t n = ::write(fd, daten, laenge);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write advances the pointer and loops, and EINTR retries without progress. A zero
        // return counts as failure with EIO, so the loop cannot spin without progress.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        daten += n;
        laenge -= size_t(n);
    }
    return true;
}

// --- the archive ---------------------------------------------------------------------------

class Archiv
{
public:
    Archiv(const QString &pfad, qint64 vorspann)
        : m_pfad(sys::name(pfad))
        , m_vorspann(vorspann)
    {
        // m_fehler holds the last error for ZIP_SOURCE_ERROR, so it must be initialized before any
        // command and finished in the destructor.
        zip_error_init(&m_fehler);
    }
    // If libzip frees the source in the middle of an operation, this closes a read descriptor that
    // is still open and drops an unfinished write, including a named temporary.
    ~Archiv()
    {
        schliesseLesen();
        verwerfen();
        zip_error_fini(&m_fehler);
    }
    Archiv(const Archiv &) = delete;
    Archiv &operator=(const Archiv &) = delete;

    // Looks at the file once: a missing one is a new archive.
    bool pruefe(zip_error_t *fehler)
    {
        struct stat sb {};
        if (sys::status(m_pfad, &sb) != 0) {
            if (errno == ENOENT)
                return true;
            zip_error_set(fehler, ZIP_ER_OPEN, errno);
            return false;
        }
        // A path that is not a regular file, or a file shorter than vorspann, cannot hold that
        // many leading bytes. A directory reports EISDIR and anything else EINVAL, so a 100-byte
        // file with vorspann 200 fails.
        if (!S_ISREG(sb.st_mode) || sb.st_size < m_vorspann) {
            zip_error_set(fehler, ZIP_ER_OPEN, S_ISDIR(sb.st_mode) ? EISDIR : EINVAL);
            return false;
        }
        m_vorhanden = true;
        // The permission bits are kept for the replacement in beginneSchreiben. m_laenge covers
        // the ZIP part only: a 5000-byte file with vorspann 1200 gives 3800.
        m_modus = sb.st_mode & 07777;
        m_mtime = sb.st_mtime;
        m_laenge = zip_uint64_t(sb.st_size - m_vorspann);
        return true;
    }

    // This is registered with zip_source_function_create, and ud is the Archiv created in
    // archivQuelle.
    static zip_int64_t rufe(void *ud, void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
    {
        return static_cast<Archiv *>(ud)->befehl(daten, laenge, cmd);
    }

private:
    zip_int64_t befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd);
    zip_int64_t oeffne();
    zip_int64_t lies(void *daten, zip_uint64_t laenge);
    zip_int64_t schreibe(const void *daten, zip_uint64_t laenge);
    bool leere();
    zip_int64_t beginneSchreiben();
    zip_int64_t seekSchreiben(void *daten, zip_uint64_t laenge);
    zip_int64_t abschliessen();
    zip_int64_t entfernen();
    bool kopiereVorspann();
    void schliesseLesen();
    void verwerfen();

    const QByteArray m_pfad;
    const qint64 m_vorspann;
    bool m_vorhanden = false;
    mode_t m_modus = 0;
    time_t m_mtime = 0;
    zip_uint64_t m_laenge = 0; // of the ZIP data behind the leading bytes
    // The read descriptor, -1 while closed; OPEN opens it, and CLOSE or the destructor closes it.
    int m_lesen = -1;
    // The read position in the ZIP data, not counting vorspann.
    zip_uint64_t m_position = 0;
    // libzip reads and writes a header at a time and copies in 8 KiB steps; these buffers make
    // that a system call per megabyte instead of several per entry.
    std::vector<char> m_lesePuffer;
    zip_uint64_t m_lesePufferVon = 0; // where in the ZIP data it begins
    std::vector<char> m_schreibPuffer;
    off_t m_schreibPos = 0; // in the new file, the buffered bytes counted
    // The descriptor of the new archive, -1 while no write is in progress.
    int m_schreiben = -1;
    QByteArray m_temp; // where the system has no unnamed files: the new archive's temporary name
    zip_error_t m_fehler;
};

zip_int64_t Archiv::befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        // ZIP_SOURCE_SUPPORTS_WRITABLE covers the read, seek, write and remove commands handled
        // below, and the extra bit makes libzip ask ACCEPT_EMPTY.
        return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
    case ZIP_SOURCE_ACCEPT_EMPTY: return 0; // an archive left without entries is removed
    case ZIP_SOURCE_STAT:
        // libzip takes a missing file for a new archive by exactly this error.
        if (!m_vorhanden)
            return scheitert(&m_fehler, ZIP_ER_READ, ENOENT);
        return statNach(daten, laenge, &m_fehler, m_laenge, m_mtime);
    case ZIP_SOURCE_OPEN: return oeffne();
    case ZIP_SOURCE_READ: return lies(daten, laenge);
    case ZIP_SOURCE_SEEK: {
        // zip_source_seek_compute_offset applies whence against m_position and m_laenge and sets
        // m_fehler on an invalid target. The position stays relative to the ZIP data, so vorspann
        // is not added here.
        const zip_int64_t neu = zip_source_seek_compute_offset(m_position, m_laenge, daten, laenge, &m_fehler);
        if (neu < 0)
            return -1;
        m_position = zip_uint64_t(neu);
        return 0;
    }
    case ZIP_SOURCE_TELL: return zip_int64_t(m_position);
    case ZIP_SOURCE_CLOSE: schliesseLesen(); return 0;
    case ZIP_SOURCE_BEGIN_WRITE: return beginneSchreiben();
    case ZIP_SOURCE_WRITE: return schreibe(daten, laenge);
    case ZIP_SOURCE_SEEK_WRITE: return seekSchreiben(daten, laenge);
    // m_schreibPos counts the whole new file, buffered bytes included, so the leading bytes are
    // subtracted. With vorspann 1200 and 300 bytes written, libzip sees 300.
    case ZIP_SOURCE_TELL_WRITE: return zip_int64_t(m_schreibPos) - m_vorspann;
    case ZIP_SOURCE_COMMIT_WRITE: return abschliessen();
    case ZIP_SOURCE_ROLLBACK_WRITE: verwerfen(); return 0;
    case ZIP_SOURCE_REMOVE: return entfernen();
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_fehler, daten, laenge);
    // Once the source exists, this is where an Archiv from archivQuelle is deleted.
    case ZIP_SOURCE_FREE: delete this; return 0;
    default: return scheitert(&m_fehler, ZIP_ER_OPNOTSUPP, 0);
    }
}

zip_int64_t Archiv::oeffne()
{
    // Each OPEN starts from scratch: it drops an earlier descriptor, the position and the read
    // window, so the window never holds bytes read through a previous descriptor.
    schliesseLesen();
    m_lesen = sys::oeffne(m_pfad, O_RDONLY);
    if (m_lesen < 0)
        return scheitert(&m_fehler, ZIP_ER_OPEN, errno);
    m_position = 0;
    m_lesePuffer.clear();
    return 0;
}

// From the buffer where it holds the place; a large read goes past it.
zip_int64_t Archiv::lies(void *daten, zip_uint64_t laenge)
{
    constexpr size_t kapazitaet = size_t(256) * 1024;
    // n is the request clamped to what is left of the ZIP data. At position 3700 of 3800, a
    // 500-byte request becomes 100, and at or past the end it is 0.
    const zip_uint64_t n = std::min(laenge, m_laenge - std::min(m_position, m_laenge));
    const bool imPuffer = m_position >= m_lesePufferVon && m_position < m_lesePufferVon + m_lesePuffer.size();
    // Only a miss smaller than half the window refills it. The window starts at m_position, is cut
    // at the end of the data, and shrinks to what liesAb actually returned.
    if (!imPuffer && n > 0 && n < kapazitaet / 2) {
        m_lesePuffer.resize(size_t(std::min<zip_uint64_t>(kapazitaet, m_laenge - m_position)));
        qint64 r = -1;
        do {
            r = sys::liesAb(m_lesen, m_lesePuffer.data(), m_lesePuffer.size(), m_vorspann + qint64(m_position));
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
            m_lesePuffer.clear();
            return scheitert(&m_fehler, ZIP_ER_READ, errno);
        }
        m_lesePuffer.resize(size_t(r));
        m_lesePufferVon = m_position;
    }
    // This serves from the window, but only up to the window's end, so a request that crosses the
    // end gets a short count.
    if (n > 0 && m_position >= m_lesePufferVon && m_position < m_lesePufferVon + m_lesePuffer.size()) {
        const size_t ab = size_t(m_position - m_lesePufferVon);
        const size_t k = std::min<size_t>(size_t(n), m_lesePuffer.size() - ab);
        std::copy_n(m_lesePuffer.data() + ab, k, static_cast<char *>(daten));
        m_position += k;
        return zip_int64_t(k);
    }
    // A large request, or a miss the window could not cover, is read straight into the caller's
    // buffer at vorspann plus m_position.
    for (;;) {
        const qint64 r = sys::liesAb(m_lesen, daten, size_t(n), m_vorspann + qint64(m_position));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return scheitert(&m_fehler, ZIP_ER_READ, errno);
        m_position += zip_uint64_t(r);
        return r;
    }
}

zip_int64_t Archiv::schreibe(const void *daten, zip_uint64_t laenge)
{
    constexpr size_t kapazitaet = 1 << 20;
    // The buffer is flushed first when the new bytes would push it past 1 MiB. For example,
    // 1,000,000 buffered plus 100,000 new flushes the million, and then the 100,000 are buffered.
    if (m_schreibPuffer.size() + laenge > kapazitaet && !leere())
        return -1;
    const auto *bytes = static_cast<const char *>(daten);
    // A chunk of 1 MiB or more bypasses the buffer. The buffer was emptied just above, so the file
    // order is kept.
    if (laenge >= kapazitaet) {
        if (!schreibeGanz(m_schreiben, bytes, size_t(laenge)))
            return scheitert(&m_fehler, ZIP_ER_WRITE, errno);
    } else {
        m_schreibPuffer.insert(m_schreibPuffer.end(), bytes, bytes + laenge);
    }
    // m_schreibPos also advances for bytes that are only buffered, so TELL_WRITE is right before
    // they reach the disk.
    m_schreibPos += off_t(laenge);
    return zip_int64_t(laenge);
}

// Writes out what is buffered; false with the error set.
bool Archiv::leere()
{
    if (m_schreibPuffer.empty())
        return true;
    if (!schreibeGanz(m_schreiben, m_schreibPuffer.data(), m_schreibPuffer.size()))
        return scheitert(&m_fehler, ZIP_ER_WRITE, errno) == 0;
    m_schreibPuffer.clear();
    return true;
}

zip_int64_t Archiv::beginneSchreiben()
{
    // An earlier unfinished write is dropped first, so its descriptor and temporary do not leak.
    verwerfen();
    int fehlernummer = 0;
    // A negative descriptor with fehlernummer left at 0 means no unnamed file is available, which
    // falls back to a named temporary below. A set fehlernummer fails at once.
    m_schreiben = unbenannteDatei(sys::name(QFileInfo(sys::pfad(m_pfad)).absolutePath()), O_RDWR, &fehlernummer);
    if (m_schreiben < 0 && fehlernummer != 0)
        return scheitert(&m_fehler, ZIP_ER_TMPOPEN, fehlernummer);
    if (m_schreiben < 0) {
        // The name starts with the archive path and a dot. m_temp goes to sys::temporaer by
        // address, and it is what verwerfen deletes and abschliessen moves.
        m_temp = m_pfad + '.';
        m_schreiben = sys::temporaer(&m_temp);
        if (m_schreiben < 0) {
            m_temp.clear();
            return scheitert(&m_fehler, ZIP_ER_TMPOPEN, errno);
        }
    }
#ifndef Q_OS_WIN
    // The old archive's rights; a new one gets what a new file gets (mkostemp makes 0600).
    mode_t modus = m_modus;
    if (!m_vorhanden) {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With umask
        // 022, a new archive gets 0644.
        const mode_t maske = ::umask(0);
        ::umask(maske);
        modus = 0666 & ~maske;
    }
    // A failed chmod is ignored, and the archive is written anyway.
    static_cast<void>(::fchmod(m_schreiben, modus));
#endif
    if (!kopiereVorspann()) {
        verwerfen();
        return -1;
    }
    m_schreibPuffer.clear();
    m_schreibPuffer.reserve(1 << 20);
    // Writing continues after the copied leading bytes, so libzip's offset 0 is file offset
    // vorspann.
    m_schreibPos = off_t(std::max<qint64>(m_vorspann, 0));
    return 0;
}

// The leading bytes go first, unchanged; libzip's offsets then count from behind them.
bool Archiv::kopiereVorspann()
{
    if (m_vorspann <= 0)
        return true;
    const int fd = sys::oeffne(m_pfad, O_RDONLY);
    if (fd < 0)
        return scheitert(&m_fehler, ZIP_ER_READ, errno) == 0;
    QByteArray puffer(1 << 16, Qt::Uninitialized);
    bool ok = true;
    // Copies in 64 KiB pieces from offset 0 of the old file, so vorspann 100000 goes as 65536 then
    // 34464. A read of 0 bytes before the end means the file shrank, and it fails with EIO.
    for (qint64 kopiert = 0; ok && kopiert < m_vorspann;) {
        const qint64 n = sys::liesAb(fd, puffer.data(), size_t(std::min<qint64>(puffer.size(), m_vorspann - kopiert)),
                                     kopiert);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = scheitert(&m_fehler, ZIP_ER_READ, n < 0 ? errno : EIO) == 0;
        else if (!schreibeGanz(m_schreiben, puffer.constData(), size_t(n)))
            ok = scheitert(&m_fehler, ZIP_ER_WRITE, errno) == 0;
        else
            kopiert += n;
    }
    ::close(fd);
    return ok;
}

zip_int64_t Archiv::seekSchreiben(void *daten, zip_uint64_t laenge)
{
    const auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, daten, laenge, &m_fehler);
    if (!args)
        return -1;
    // Buffered bytes go out before the descriptor moves, so they land where they were written.
    if (!leere())
        return -1;
    off_t ziel = off_t(args->offset);
    // Only a SEEK_SET offset is relative to the ZIP data; SEEK_CUR and SEEK_END already act on
    // file offsets.
    if (args->whence == SEEK_SET)
        ziel += off_t(m_vorspann);
    // The old position is kept so it can be restored when the target would land in the leading
    // bytes.
    const off_t jetzt = ::lseek(m_schreiben, 0, SEEK_CUR);
    const off_t neu = ::lseek(m_schreiben, ziel, args->whence);
    if (neu < 0)
        return scheitert(&m_fehler, ZIP_ER_SEEK, errno);
    if (neu < m_vorspann) { // never into the leading bytes
        ::lseek(m_schreiben, jetzt, SEEK_SET);
        return scheitert(&m_fehler, ZIP_ER_INVAL, 0);
    }
    m_schreibPos = neu;
    return 0;
}

// The new archive is complete: on the disk first, then under the old name.
zip_int64_t Archiv::abschliessen()
{
    // A flush can fail, for example on a full disk, and the partial file is then dropped.
    if (!leere()) {
        verwerfen();
        return -1;
    }
    int fehlernummer = 0;
    bool ok = sys::sichere(m_schreiben) == 0;
    if (!ok)
        fehlernummer = errno;
    if (ok && m_temp.isEmpty())
        ok = benenne(m_schreiben, m_pfad, m_vorhanden, &fehlernummer);
    if (ok && !m_temp.isEmpty()) {
        // Closed first: Windows moves no file that is open.
        ::close(m_schreiben);
        m_schreiben = -1;
        if (sys::ersetze(m_temp, m_pfad) != 0) {
            ok = false;
            fehlernummer = errno;
        }
    }
    if (!ok) {
        verwerfen();
        return scheitert(&m_fehler, ZIP_ER_WRITE, fehlernummer);
    }
    // Only the unnamed-file path still has the descriptor open here, because the temporary path
    // closed it before ersetze.
    if (m_schreiben >= 0)
        ::close(m_schreiben);
    m_schreiben = -1;
    m_temp.clear();
    return 0;
}

zip_int64_t Archiv::entfernen()
{
    // A file that is already gone counts as removed.
    if (sys::loesche(m_pfad) != 0 && errno != ENOENT)
        return scheitert(&m_fehler, ZIP_ER_REMOVE, errno);
    return 0;
}

void Archiv::schliesseLesen()
{
    if (m_lesen >= 0)
        ::close(m_lesen);
    m_lesen = -1;
}

// Drops what was written; an unnamed file goes with its descriptor.
void Archiv::verwerfen()
{
    if (m_schreiben >= 0)
        ::close(m_schreiben);
    m_schreiben = -1;
    m_schreibPuffer.clear();
    // Only a named temporary needs deleting, since m_temp stays empty for an unnamed file.
    if (!m_temp.isEmpty())
        sys::loesche(m_temp);
    m_temp.clear();
}

// --- a file to add -------------------------------------------------------------------------

class Datei
{
public:
    // m_pfad keeps the path for the problem report, m_lokal the form used for system calls, and
    // m_sb the stat from when the file was chosen.
    Datei(const QString &pfad, const struct stat &sb, QuellProblem *problem)
        : m_pfad(pfad)
        , m_lokal(sys::name(pfad))
        , m_sb(sb)
        , m_problem(problem)
    {
        zip_error_init(&m_fehler);
    }
    ~Datei()
    {
        schliesse();
        zip_error_fini(&m_fehler);
    }
    Datei(const Datei &) = delete;
    Datei &operator=(const Datei &) = delete;

    static zip_int64_t rufe(void *ud, void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
    {
        return static_cast<Datei *>(ud)->befehl(daten, laenge, cmd);
    }

private:
    zip_int64_t befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd);
    zip_int64_t oeffne();
    zip_int64_t lies(void *daten, zip_uint64_t laenge);
    bool unveraendert();
    zip_int64_t systemFehler(int zipCode, int fehlernummer);
    zip_int64_t veraendert(qint64 jetzt);
    void schliesse();

    const QString m_pfad;
    const QByteArray m_lokal;
    const struct stat m_sb;
    QuellProblem *const m_problem;
    int m_fd = -1;
    // The bytes read since the last OPEN, checked against m_sb.st_size.
    qint64 m_gelesen = 0;
    zip_error_t m_fehler;
};

zip_int64_t Datei::befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
{
    switch (cmd) {
    // Only readable, so libzip gets no seek or tell for this source.
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
    // The size and time reported are those from when the file was chosen, not its current state.
    case ZIP_SOURCE_STAT: return statNach(daten, laenge, &m_fehler, zip_uint64_t(m_sb.st_size), m_sb.st_mtime);
    case ZIP_SOURCE_OPEN: return oeffne();
    case ZIP_SOURCE_READ: return lies(daten, laenge);
    case ZIP_SOURCE_CLOSE: schliesse(); return 0;
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_fehler, daten, laenge);
    case ZIP_SOURCE_FREE: delete this; return 0;
    default: return scheitert(&m_fehler, ZIP_ER_OPNOTSUPP, 0);
    }
}

zip_int64_t Datei::oeffne()
{
    schliesse();
    m_fd = sys::oeffne(m_lokal, O_RDONLY);
    if (m_fd < 0)
        return systemFehler(ZIP_ER_OPEN, errno);
    m_gelesen = 0;
    // The check right after opening catches a file that changed between being chosen and being
    // read.
    return unveraendert() ? 0 : -1;
}

zip_int64_t Datei::lies(void *daten, zip_uint64_t laenge)
{
    ssize_t n = -1;
    do {
        n = ::read(m_fd, daten, size_t(laenge));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return systemFehler(ZIP_ER_READ, errno);
    m_gelesen += n;
    // Reading more than was chosen means the file grew. For example, a file chosen at 1000 bytes
    // whose reads reach 1200 fails, with jetzt taken from fstat.
    if (m_gelesen > qint64(m_sb.st_size))
        return veraendert(-1);
    // The end: all bytes there, and the file still the one chosen (a rewrite of the same length
    // shows in its time).
    if (n == 0 && m_gelesen < qint64(m_sb.st_size))
        return veraendert(-1);
    // At the end of the data the stat is compared once more, so a change made during the read is
    // caught.
    if (n == 0 && !unveraendert())
        return -1;
    return n;
}

// True when the open file is still of the size, time and identity it had when it was chosen;
// otherwise the problem is noted.
bool Datei::unveraendert()
{
    struct stat jetzt {};
    if (::fstat(m_fd, &jetzt) != 0)
        return systemFehler(ZIP_ER_READ, errno) == 0;
    if (sys::gleicheDatei(jetzt, m_sb))
        return true;
    return veraendert(qint64(jetzt.st_size)) == 0;
}

zip_int64_t Datei::systemFehler(int zipCode, int fehlernummer)
{
    // Only the first problem among the sources that share m_problem is recorded, but later ones
    // still fail their own read.
    if (!m_problem->gibtEs()) {
        m_problem->pfad = m_pfad;
        m_problem->systemFehler = fehlernummer;
    }
    return scheitert(&m_fehler, zipCode, fehlernummer);
}

// `jetzt` -1: the size as the open file has it now.
zip_int64_t Datei::veraendert(qint64 jetzt)
{
    if (jetzt < 0) {
        struct stat sb {};
        // When fstat fails, jetzt falls back to the bytes read so far.
        jetzt = ::fstat(m_fd, &sb) == 0 ? qint64(sb.st_size) : m_gelesen;
    }
    if (!m_problem->gibtEs()) {
        m_problem->pfad = m_pfad;
        m_problem->erwartet = qint64(m_sb.st_size);
        m_problem->jetzt = jetzt;
    }
    return scheitert(&m_fehler, ZIP_ER_INCONS, 0);
}

void Datei::schliesse()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace

zip_source_t *archivQuelle(const QString &pfad, qint64 vorspann, zip_error_t *fehler)
{
    // A negative vorspann is taken as 0. If pruefe or the source creation fails, the Archiv is
    // deleted here and fehler carries the reason.
    auto *a = new Archiv(pfad, std::max<qint64>(vorspann, 0));
    zip_source_t *src = a->pruefe(fehler) ? zip_source_function_create(&Archiv::rufe, a, fehler) : nullptr;
    if (!src)
        delete a;
    return src;
}

zip_source_t *dateiQuelle(zip_t *za, const QString &pfad, const struct stat &sb, QuellProblem *problem)
{
    auto *d = new Datei(pfad, sb, problem);
    // zip_source_function reports its errors on za. On failure the Datei is deleted, because no
    // FREE command will come for it.
    zip_source_t *src = zip_source_function(za, &Datei::rufe, d);
    if (!src)
        delete d;
    return src;
}

} // namespace kasto::engine
