#include "core/common/zieldatei.h"

#include "core/common/dateisystem.h"
#include "core/common/systemfehler.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <vector>

namespace kasto {

namespace {

// Where `pfad` leads when its symbolic links are followed, also to a target that does not exist
// yet: a replacement goes to the file the link names, and the link stays.
QString aufgeloest(const QString &pfad)
{
    QString p = pfad;
    for (int i = 0; i < 40 && QFileInfo(p).isSymLink(); ++i)
        p = QFileInfo(p).symLinkTarget();
    return p;
}

#ifndef Q_OS_WIN
QByteArray procPfad(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// An unnamed file gets its name through /proc, or straight from its descriptor (AT_EMPTY_PATH),
// which needs CAP_DAC_READ_SEARCH but spares the walk through /proc: worth it when thousands of
// small files are extracted. Each is found out once.
std::atomic<int> s_procDa{-1};
std::atomic<bool> s_leererPfad{true};

// Links the unnamed file `fd` as `name`; false with errno set.
bool verlinke(int fd, const QByteArray &name)
{
    if (s_leererPfad && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    // Without the capability the kernel says ENOENT, as it does for a folder that is gone.
    if (s_leererPfad && errno != ENOENT)
        return false;
    if (::linkat(AT_FDCWD, procPfad(fd).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    s_leererPfad = false;
    return true;
}
#endif

} // namespace

#ifdef Q_OS_WIN
// Windows has no unnamed files: a replacement is written under a temporary name, flushed and
// moved over the old file, a new file in place.
int unbenannteDatei(const QByteArray &, int, int *fehlernummer)
{
    *fehlernummer = 0;
    return -1;
}

bool benenne(int, const QByteArray &, bool, int *fehlernummer)
{
    *fehlernummer = ENOSYS;
    return false;
}
#else
int unbenannteDatei(const QByteArray &ordner, int flags, int *fehlernummer)
{
    *fehlernummer = 0;
    // Without /proc it could never get a name (AT_EMPTY_PATH is not granted to everyone).
    if (s_procDa < 0)
        s_procDa = ::access("/proc/self/fd", F_OK) == 0 ? 1 : 0;
    if (s_procDa == 0)
        return -1;
    const int fd = ::open(ordner.constData(), O_TMPFILE | O_CLOEXEC | flags, 0666);
    if (fd < 0) {
        // EISDIR: a kernel that does not know O_TMPFILE; EOPNOTSUPP: a file system without it.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            *fehlernummer = errno;
        return -1;
    }
    return fd;
}

bool benenne(int fd, const QByteArray &ziel, bool ersetzen, int *fehlernummer)
{
    *fehlernummer = 0;
    if (!ersetzen) {
        if (verlinke(fd, ziel))
            return true;
        *fehlernummer = errno;
        return false;
    }
    // A crash between link and rename leaves this name: the only moment one can be left.
    for (int versuch = 0; versuch < 100; ++versuch) {
        const QByteArray temp = ziel + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (!verlinke(fd, temp)) {
            if (errno == EEXIST)
                continue;
            *fehlernummer = errno;
            return false;
        }
        if (::rename(temp.constData(), ziel.constData()) == 0)
            return true;
        *fehlernummer = errno;
        ::unlink(temp.constData());
        return false;
    }
    *fehlernummer = EEXIST;
    return false;
}
#endif

ZielDatei::ZielDatei(const QString &pfad)
    : m_pfad(pfad)
{
}

ZielDatei::~ZielDatei()
{
    cancel();
}

bool ZielDatei::scheitert(int fehlernummer)
{
    m_systemFehler = fehlernummer;
    m_fehler = systemFehlerText(fehlernummer);
    return false;
}

bool ZielDatei::open()
{
    cancel();
    m_fehler.clear();
    m_systemFehler = 0;
    const QFileInfo info(m_pfad);
    m_ersetzt = info.exists() || info.isSymLink();
    const QString ziel = m_ersetzt ? aufgeloest(m_pfad) : m_pfad;
    m_ziel = sys::name(ziel);
    bool alterModus = false;
    struct stat sb {};
    if (m_ersetzt && sys::status(m_ziel, &sb) == 0) {
        if (S_ISDIR(sb.st_mode))
            return scheitert(EISDIR);
        // The old file must be one we may write: its replacement would otherwise bypass that.
        if (!sys::darfSchreiben(m_ziel))
            return scheitert(errno);
        alterModus = true;
    }
    int fehlernummer = 0;
    m_fd = unbenannteDatei(sys::name(QFileInfo(ziel).absolutePath()), O_WRONLY, &fehlernummer);
    m_art = Art::Unbenannt;
    if (m_fd < 0) {
        if (fehlernummer != 0)
            return scheitert(fehlernummer);
        // Windows moves a complete file to a name that is free, so a new file too waits
        // under a temporary name there.
#ifdef Q_OS_WIN
        constexpr bool neuTemporaer = true;
#else
        constexpr bool neuTemporaer = false;
#endif
        if (m_ersetzt || neuTemporaer) {
            m_temp = m_ziel + '.';
            m_fd = sys::temporaer(&m_temp);
            m_art = Art::Temporaer;
        } else {
            m_fd = sys::oeffne(m_ziel, O_WRONLY | O_CREAT | O_EXCL);
            m_art = Art::Direkt;
        }
        if (m_fd < 0)
            return scheitert(errno);
    }
    // A replacement keeps the old file's rights (an SFX its executable bits).
#ifndef Q_OS_WIN
    if (alterModus)
        static_cast<void>(::fchmod(m_fd, sb.st_mode & 07777));
#else
    Q_UNUSED(alterModus)
#endif
    m_offen = true;
    return true;
}

bool ZielDatei::write(const char *daten, qint64 laenge)
{
    if (!m_offen)
        return false;
    while (laenge > 0) {
        const ssize_t n = ::write(m_fd, daten, size_t(laenge));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return scheitert(n < 0 ? errno : EIO);
        daten += n;
        laenge -= n;
    }
    return true;
}

qint64 ZielDatei::kernelKopie(int quelle, qint64 *position, qint64 laenge)
{
    if (!m_offen) {
        errno = EBADF;
        return -1;
    }
#ifdef Q_OS_WIN
    // No copy between files in the kernel: the caller copies through its buffer.
    Q_UNUSED(quelle)
    Q_UNUSED(position)
    Q_UNUSED(laenge)
    errno = EXDEV;
    return -1;
#else
    for (;;) {
        loff_t von = *position;
        const ssize_t n = ::copy_file_range(quelle, &von, m_fd, nullptr, size_t(laenge), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            *position = von;
        return n;
    }
#endif
}

bool ZielDatei::commit()
{
    if (!m_offen)
        return false;
    m_offen = false;
    const int fd = m_fd;
    m_fd = -1;
    // A replacement is on the disk before the old file goes; a close can report what a delayed
    // write could not store.
    bool ok = !m_ersetzt || sys::sichere(fd) == 0 || scheitert(errno);
    int fehlernummer = 0;
    if (ok && m_art == Art::Unbenannt && !benenne(fd, m_ziel, m_ersetzt, &fehlernummer))
        ok = scheitert(fehlernummer);
    if (::close(fd) != 0 && ok)
        ok = scheitert(errno);
    if (m_art == Art::Temporaer) {
        if (ok && (m_ersetzt ? sys::ersetze(m_temp, m_ziel) : sys::verschiebeNeu(m_temp, m_ziel)) != 0)
            ok = scheitert(errno);
        if (!ok)
            sys::loesche(m_temp);
    } else if (m_art == Art::Direkt && !ok) {
        sys::loesche(m_ziel);
    }
    return ok;
}

void ZielDatei::cancel()
{
    if (!m_offen)
        return;
    m_offen = false;
    ::close(m_fd);
    m_fd = -1;
    if (m_art == Art::Temporaer)
        sys::loesche(m_temp);
    else if (m_art == Art::Direkt)
        sys::loesche(m_ziel);
}

KopierErgebnis kopieren(const Lesen &lesen, const Schreiben &schreiben, const KopierAuftrag &a)
{
    KopierErgebnis e;
    const qint64 block = a.anzahl >= 0 ? std::min(a.block, std::max<qint64>(a.anzahl, 1)) : a.block;
    std::vector<char> eigener;
    std::span<char> puffer = a.puffer;
    if (qint64(puffer.size()) < block) {
        eigener.resize(size_t(block));
        puffer = eigener;
    }
    const qint64 stueck = std::min<qint64>(qint64(puffer.size()), a.block);
    while (a.anzahl < 0 || e.kopiert < a.anzahl) {
        const qint64 wunsch = a.anzahl < 0 ? stueck : std::min(stueck, a.anzahl - e.kopiert);
        errno = 0;
        const qint64 n = lesen(puffer.data(), wunsch);
        if (n < 0) {
            e.status = KopierStatus::LeseFehler;
            e.systemFehler = errno;
            return e;
        }
        if (n == 0) {
            if (a.anzahl >= 0)
                e.status = KopierStatus::ZuKurz;
            return e;
        }
        errno = 0;
        if (schreiben && !schreiben(puffer.data(), n)) {
            e.status = KopierStatus::SchreibFehler;
            e.systemFehler = errno;
            return e;
        }
        e.kopiert += n;
        if (a.nachBlock && !a.nachBlock(n, e.kopiert)) {
            e.status = KopierStatus::Abgebrochen;
            return e;
        }
    }
    return e;
}

namespace {

// What the kernel copies or the buffer takes at once: a call costs next to nothing against it,
// and a cancel or the window's events wait only milliseconds.
constexpr qint64 kSchritt = qint64(8) << 20;
// Where the bytes pass through our memory: a buffer that stays in the CPU's cache copies faster
// than a large one (measured with dd: 128 KiB blocks cost half the system time of 8 MiB ones).
constexpr qint64 kPufferStueck = qint64(128) << 10;

} // namespace

bool kernelKopieErlaubt()
{
    return !qEnvironmentVariableIsSet("KASTO_OHNE_KERNELKOPIE");
}

KopierErgebnis kopieren(QFile &quelle, ZielDatei &ziel, const KopierAuftrag &a)
{
    KopierErgebnis e;
    const int fd = quelle.handle();
    qint64 position = quelle.pos();
    bool quelleDort = true; // quelle's own position is `position`
    const qint64 block = std::max<qint64>(a.block, 1);
    const qint64 schritt = std::max(block, kSchritt / block * block);
    // The blocks the byte-wise copy would have reported; with `ende` the short last one too.
    qint64 gemeldet = 0;
    const auto melden = [&](bool ende) {
        while (e.kopiert - gemeldet >= block || (ende && e.kopiert > gemeldet)) {
            const qint64 n = std::min(block, e.kopiert - gemeldet);
            gemeldet += n;
            if (a.nachBlock && !a.nachBlock(n, gemeldet))
                return false;
        }
        return true;
    };
    const auto beenden = [&](KopierStatus status, int fehlernummer = 0) {
        if (!quelleDort)
            quelle.seek(position);
        e.status = status;
        e.systemFehler = fehlernummer;
        return e;
    };
#ifndef Q_OS_WIN
    if (fd >= 0)
        static_cast<void>(::posix_fadvise(fd, position, std::max<qint64>(a.anzahl, 0), POSIX_FADV_SEQUENTIAL));
#endif
    bool kernel = fd >= 0 && kernelKopieErlaubt();
    std::vector<char> eigener;
    std::span<char> puffer;
    while (a.anzahl < 0 || e.kopiert < a.anzahl) {
        const qint64 wunsch = a.anzahl < 0 ? schritt : std::min(schritt, a.anzahl - e.kopiert);
        qint64 n = 0;
        if (kernel) {
            n = ziel.kernelKopie(fd, &position, wunsch);
            if (n <= 0) {
                // The end, or a pair of files the kernel does not copy between: the buffer
                // finds out which, and the cause of any error.
                kernel = false;
                continue;
            }
            quelleDort = false;
            e.vomKernel += n;
        } else {
            if (!quelleDort && !quelle.seek(position))
                return beenden(KopierStatus::LeseFehler, EIO);
            quelleDort = true;
            if (puffer.empty()) {
                const qint64 groesse = a.anzahl < 0 ? kPufferStueck : std::min(kPufferStueck, a.anzahl - e.kopiert);
                if (qint64(a.puffer.size()) >= groesse) {
                    puffer = a.puffer.first(size_t(groesse));
                } else {
                    eigener.resize(size_t(groesse));
                    puffer = eigener;
                }
            }
            errno = 0;
            n = quelle.read(puffer.data(), std::min(wunsch, qint64(puffer.size())));
            if (n < 0)
                return beenden(KopierStatus::LeseFehler, errno);
            if (n == 0) {
                if (!melden(true))
                    return beenden(KopierStatus::Abgebrochen);
                return beenden(a.anzahl >= 0 ? KopierStatus::ZuKurz : KopierStatus::Ok);
            }
            if (!ziel.write(puffer.data(), n))
                return beenden(KopierStatus::SchreibFehler, ziel.systemFehler());
            position += n;
        }
        e.kopiert += n;
        if (!melden(false))
            return beenden(KopierStatus::Abgebrochen);
    }
    if (!melden(true))
        return beenden(KopierStatus::Abgebrochen);
    return beenden(KopierStatus::Ok);
}

Lesen leserVon(QIODevice &quelle)
{
    return [&quelle](char *ziel, qint64 laenge) { return quelle.read(ziel, laenge); };
}

Schreiben schreiberIn(ZielDatei &ziel)
{
    return [&ziel](const char *daten, qint64 laenge) {
        if (ziel.write(daten, laenge))
            return true;
        errno = ziel.systemFehler(); // for the copy's result
        return false;
    };
}

} // namespace kasto
