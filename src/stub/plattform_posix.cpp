// POSIX files and console, crypto from nettle.
#include "plattform.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

namespace sfx {

// Nothing to set up: a POSIX terminal takes the program's UTF-8 bytes as they are.
void konsoleEinrichten() {}

void textAusgeben(FILE *f, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), f);
}

bool eigeneKonsole()
{
    // A terminal belongs to the shell or file manager that started us and stays open.
    return false;
}

std::vector<std::string> argumente(int argc, char **argv)
{
    // Skips argv[0], the program name; with argc 0 the range is empty and so is the result.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string eigenerPfad()
{
    char buf[PATH_MAX + 1];
    // The kernel's link for the running program gives its full path; readlink writes no
    // terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return {};
    return std::string(buf, size_t(n));
}

std::string aktuellerOrdner()
{
    char buf[PATH_MAX + 1];
    // On failure the relative "." stands for the current folder.
    if (!getcwd(buf, sizeof buf))
        return ".";
    return buf;
}

Art art(const std::string &pfad)
{
    struct stat st;
    // lstat rather than stat, so a symbolic link is reported as Link and not as what it points to.
    if (lstat(pfad.c_str(), &st) != 0)
        return Art::Fehlt;
    if (S_ISLNK(st.st_mode))
        return Art::Link;
    if (S_ISDIR(st.st_mode))
        return Art::Ordner;
    if (S_ISREG(st.st_mode))
        return Art::Datei;
    return Art::Anderes;
}

FILE *lesenOeffnen(const std::string &pfad)
{
    return std::fopen(pfad.c_str(), "rb");
}

bool suchen(FILE *f, uint64_t pos)
{
    // fseeko with off_t keeps positions beyond 2 GiB where plain fseek would take a long.
    return fseeko(f, off_t(pos), SEEK_SET) == 0;
}

int64_t groesse(FILE *f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    return int64_t(ftello(f));
}

bool ordnerAnlegen(const std::string &pfad)
{
    // EEXIST counts as success, so creating a folder that is already there succeeds.
    return mkdir(pfad.c_str(), 0755) == 0 || errno == EEXIST;
}

bool loeschen(const std::string &pfad)
{
    return unlink(pfad.c_str()) == 0;
}

int64_t freierPlatz(const std::string &pfad)
{
    struct statvfs st;
    if (statvfs(pfad.c_str(), &st) != 0)
        return -1;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; for example
    // 1000 blocks of 4096 bytes give 4096000. The product is capped at INT64_MAX to fit the signed
    // result.
    const uint64_t frei = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    return frei > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(frei);
}

namespace {

bool zeitspec(const Zeit &z, timespec &ts)
{
    ts.tv_nsec = 0;
    // A UTC time is already a count of seconds since 1970 and needs no conversion.
    if (z.utc) {
        ts.tv_sec = time_t(z.sekunden);
        return true;
    }
    std::tm t{};
    t.tm_year = z.jahr - 1900;
    t.tm_mon = z.monat - 1;
    t.tm_mday = z.tag;
    t.tm_hour = z.stunde;
    t.tm_min = z.minute;
    t.tm_sec = z.sekunde;
    // -1 lets mktime work out from the date itself whether daylight saving time applies.
    t.tm_isdst = -1;
    ts.tv_sec = mktime(&t);
    return ts.tv_sec != time_t(-1);
}

// A free temporary name in `ordner` that `anlegen` takes (it fails with EEXIST when taken).
template<class Anlegen>
bool temporaerAnlegen(const std::string &ordner, std::string &pfad, Anlegen anlegen)
{
    // Tries ".kasto-sfx-0.tmp" up to ".kasto-sfx-999.tmp"; only a name that is taken (EEXIST)
    // moves on to the next number, any other error ends the search at once.
    for (unsigned n = 0; n < 1000; ++n) {
        pfad = verbinden(ordner, ".kasto-sfx-" + std::to_string(n) + ".tmp");
        if (anlegen(pfad.c_str()))
            return true;
        if (errno != EEXIST)
            break;
    }
    pfad.clear();
    return false;
}

// Puts `von` (a temporary name in `ordner`, made by `anlegen`) in place of `nach`.
template<class Anlegen>
bool ueberTemporaer(const std::string &ordner, const std::string &nach, Anlegen anlegen)
{
    std::string tmp;
    if (!temporaerAnlegen(ordner, tmp, anlegen))
        return false;
    // rename replaces an existing `nach` in one step, which is how a target is replaced by
    // something that cannot be created over it directly.
    if (std::rename(tmp.c_str(), nach.c_str()) == 0)
        return true;
    // errno is saved around unlink so the caller still sees why rename failed.
    const int fehler = errno;
    unlink(tmp.c_str());
    errno = fehler;
    return false;
}

} // namespace

bool lokaleZeit(int64_t sekunden, std::tm &t)
{
    const time_t s = time_t(sekunden);
    return localtime_r(&s, &t) != nullptr;
}

void zeitSetzen(const std::string &pfad, const Zeit &zeit)
{
    timespec ts[2];
    if (zeitspec(zeit, ts[1])) {
        ts[0] = ts[1];
        // The access time is set to the same value as the modification time; AT_SYMLINK_NOFOLLOW
        // changes a link itself.
        utimensat(AT_FDCWD, pfad.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
}

bool linkLesen(const std::string &pfad, std::string &text)
{
    char buf[PATH_MAX];
    const ssize_t n = readlink(pfad.c_str(), buf, sizeof buf);
    // A result that fills the whole buffer may be cut short and is treated as a failure.
    if (n < 0 || size_t(n) >= sizeof buf)
        return false;
    text.assign(buf, size_t(n));
    return true;
}

bool linkAnlegen(const std::string &text, const std::string &ordner, const std::string &pfad, bool ersetzen)
{
    if (symlink(text.c_str(), pfad.c_str()) == 0)
        return true;
    // symlink cannot replace an existing name, so a replacement is made under a temporary name and
    // renamed over the target.
    if (errno != EEXIST || !ersetzen)
        return false;
    return ueberTemporaer(ordner, pfad, [&text](const char *tmp) { return symlink(text.c_str(), tmp) == 0; });
}

bool NeueDatei::anlegen(const std::string &ordner)
{
    // Drops any file from an earlier call first, so a NeueDatei can be reused.
    verwerfen();
    m_ordner = ordner;
    // Without a name the file dies with the program; linkat needs /proc to give it one.
    int fd = access("/proc/self/fd", X_OK) == 0 ? open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644) : -1;
    if (fd < 0) {
        const auto neu = [&fd](const char *p) {
            // O_EXCL makes the open fail with EEXIST on a taken name, which temporaerAnlegen needs
            // to move on; O_NOFOLLOW refuses a link there.
            fd = open(p, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            return fd >= 0;
        };
        if (!temporaerAnlegen(ordner, m_pfad, neu))
            return false;
    }
    // On success the stream owns fd; on failure the descriptor and any temporary name are released
    // here.
    m_datei = fdopen(fd, "wb");
    if (!m_datei) {
        close(fd);
        if (!m_pfad.empty())
            unlink(m_pfad.c_str());
        m_pfad.clear();
    }
    return m_datei != nullptr;
}

bool NeueDatei::leeren()
{
    // Flushes first so buffered bytes are not written after the truncation.
    return m_datei && std::fflush(m_datei) == 0 && fseeko(m_datei, 0, SEEK_SET) == 0
           && ftruncate(fileno(m_datei), 0) == 0;
}

bool NeueDatei::einsetzen(const std::string &ziel, bool ersetzen, unsigned modus, const Zeit &zeit)
{
    // Flushes before the mode and time are set, so no later buffered write changes the
    // modification time again.
    if (!abschliessen())
        return false;
    const int fd = fileno(m_datei);
    if (modus != 0)
        fchmod(fd, modus & 0777);
    timespec ts[2];
    if (zeitspec(zeit, ts[1])) {
        ts[0] = ts[1];
        futimens(fd, ts);
    }
    bool ok;
    if (m_pfad.empty()) {
        // With a file without a name, linkat on its /proc entry (for descriptor 5 that is
        // "/proc/self/fd/5") gives the open file a name; AT_SYMLINK_FOLLOW makes it link the file
        // rather than the /proc link.
        const std::string quelle = "/proc/self/fd/" + std::to_string(fd);
        const auto verlinken = [&quelle](const char *p) {
            return linkat(AT_FDCWD, quelle.c_str(), AT_FDCWD, p, AT_SYMLINK_FOLLOW) == 0;
        };
        ok = verlinken(ziel.c_str()) || (errno == EEXIST && ersetzen && ueberTemporaer(m_ordner, ziel, verlinken));
    } else {
        ok = std::rename(m_pfad.c_str(), ziel.c_str()) == 0;
        if (ok)
            m_pfad.clear();
    }
    // Closes the stream and, after a failure, removes what was written.
    verwerfen();
    return ok;
}

bool zeileLesen(std::string &zeile, bool verdeckt)
{
    termios alt{};
    // Echo is turned off only for a hidden entry on a real terminal; redirected input is read as
    // it is.
    const bool terminal = verdeckt && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &alt) == 0;
    if (terminal) {
        termios neu = alt;
        neu.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops input typed before the change, so only new keystrokes are read.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &neu);
    }
    const bool gelesen = zeileAusStdin(zeile);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &alt);
        // The Enter key was not echoed, so the line end is written here to leave the cursor on a
        // new line.
        std::fputc('\n', stdout);
    }
    return gelesen;
}

bool pbkdf2Sha1(const std::string &passwort, const uint8_t *salt, size_t saltLaenge, unsigned runden,
                uint8_t *ziel, size_t zielLaenge)
{
    // nettle's function returns nothing, so this always reports success.
    pbkdf2_hmac_sha1(passwort.size(), reinterpret_cast<const uint8_t *>(passwort.data()), runden,
                     saltLaenge, salt, zielLaenge, ziel);
    return true;
}

// All three key schedules are held; `laenge` chooses which one is keyed and used, 0 marking an
// unsupported key length.
struct Aes::Impl {
    size_t laenge = 0;
    aes128_ctx a128;
    aes192_ctx a192;
    aes256_ctx a256;
};

Aes::Aes(const uint8_t *schluessel, size_t laenge)
    : d(new Impl)
{
    d->laenge = laenge;
    switch (laenge) {
    case 16: aes128_set_encrypt_key(&d->a128, schluessel); break;
    case 24: aes192_set_encrypt_key(&d->a192, schluessel); break;
    case 32: aes256_set_encrypt_key(&d->a256, schluessel); break;
    default: d->laenge = 0;
    }
}

Aes::~Aes() = default;

bool Aes::gueltig() const
{
    return d->laenge != 0;
}

bool Aes::verschluesseln(const uint8_t *ein, uint8_t *aus, size_t laenge)
{
    switch (d->laenge) {
    // nettle encrypts the whole buffer block by block with no chaining, so `laenge` must be a
    // multiple of 16.
    case 16: aes128_encrypt(&d->a128, laenge, aus, ein); return true;
    case 24: aes192_encrypt(&d->a192, laenge, aus, ein); return true;
    case 32: aes256_encrypt(&d->a256, laenge, aus, ein); return true;
    }
    return false;
}

struct HmacSha1::Impl {
    hmac_sha1_ctx ctx;
};

HmacSha1::HmacSha1(const uint8_t *schluessel, size_t laenge)
    : d(new Impl)
{
    hmac_sha1_set_key(&d->ctx, laenge, schluessel);
}

HmacSha1::~HmacSha1() = default;

bool HmacSha1::gueltig() const
{
    // nettle's key setup reports no failure, so the object always counts as usable.
    return true;
}

void HmacSha1::hinzu(const uint8_t *daten, size_t laenge)
{
    hmac_sha1_update(&d->ctx, laenge, daten);
}

void HmacSha1::ergebnis(uint8_t ziel[20])
{
    hmac_sha1_digest(&d->ctx, SHA1_DIGEST_SIZE, ziel);
}

} // namespace sfx
