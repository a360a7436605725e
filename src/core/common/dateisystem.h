#pragma once
// The few calls on files by name or descriptor that the writers and readers make below Qt, in
// one place for both systems. Linux takes its POSIX calls as they are; Windows gets the same
// from its wide-character API, so a name with umlauts works whatever the ANSI code page is.
// A failure sets errno on both.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef Q_OS_WIN
#include <io.h>
// The POSIX kind of a symbolic link, as archives from Unix record it; no file here is one.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif
#else
#include <unistd.h>
#endif

namespace kasto::sys {

// The name the calls below (and libzip's zip_open) take for `pfad`: the file name encoding on
// Linux, UTF-8 on Windows (where libzip and these calls convert it to UTF-16 themselves).
QByteArray name(const QString &pfad);
QString pfad(const QByteArray &name);

// open(2) with close-on-exec (Windows: binary and not inherited).
int oeffne(const QByteArray &name, int flags, int modus = 0666);
// stat(2), following links.
int status(const QByteArray &name, struct stat *sb);
// pread(2): reads at `ab` without relying on the descriptor's position.
qint64 liesAb(int fd, void *daten, size_t laenge, qint64 ab);
// fsync(2): the file's data on the disk.
int sichere(int fd);
// rename(2): `nach` replaced if it is there (on Windows too, written through).
int ersetze(const QByteArray &von, const QByteArray &nach);
// Gives the complete file `von` the name `nach`, which must be free (EEXIST otherwise).
int verschiebeNeu(const QByteArray &von, const QByteArray &nach);
// unlink(2).
int loesche(const QByteArray &name);
// True when the existing file `name` may be written (access(2) W_OK; Windows: not read-only).
bool darfSchreiben(const QByteArray &name);
// A new file of a free name `vorlage` + six characters, opened for reading and writing; `vorlage`
// then holds that name. -1 on failure.
int temporaer(QByteArray *vorlage);
// Sets the modification time of `name`, a link itself and not what it points to.
void setzeAenderungszeit(const QByteArray &name, time_t zeit);
// Size, time (to the nanosecond where the system keeps it) and identity alike: the same file,
// unchanged.
bool gleicheDatei(const struct stat &a, const struct stat &b);

#ifdef Q_OS_WIN
// Whether the file has the attribute "System" or "Versteckt"; such files are left out of lists
// and additions unless asked for (Qt's filters know only the hidden one).
bool istSystemDatei(const QString &pfad);
// Clears read-only, hidden and system, so that the file can be deleted.
void attributeLoeschen(const QString &pfad);
#endif

#ifndef Q_OS_WIN

inline QByteArray name(const QString &pfad)
{
    return QFile::encodeName(pfad);
}

inline QString pfad(const QByteArray &name)
{
    return QFile::decodeName(name);
}

inline int oeffne(const QByteArray &name, int flags, int modus)
{
    return ::open(name.constData(), flags | O_CLOEXEC, modus);
}

inline int status(const QByteArray &name, struct stat *sb)
{
    return ::stat(name.constData(), sb);
}

inline qint64 liesAb(int fd, void *daten, size_t laenge, qint64 ab)
{
    return ::pread(fd, daten, laenge, off_t(ab));
}

inline int sichere(int fd)
{
    return ::fsync(fd);
}

inline int ersetze(const QByteArray &von, const QByteArray &nach)
{
    return ::rename(von.constData(), nach.constData());
}

inline int verschiebeNeu(const QByteArray &von, const QByteArray &nach)
{
    if (::link(von.constData(), nach.constData()) != 0)
        return -1;
    return ::unlink(von.constData());
}

inline int loesche(const QByteArray &name)
{
    return ::unlink(name.constData());
}

inline bool darfSchreiben(const QByteArray &name)
{
    return ::access(name.constData(), W_OK) == 0;
}

inline int temporaer(QByteArray *vorlage)
{
    *vorlage += "XXXXXX";
    return ::mkostemp(vorlage->data(), O_CLOEXEC);
}

inline void setzeAenderungszeit(const QByteArray &name, time_t zeit)
{
    const struct timespec ts[2] = {{0, UTIME_OMIT}, {zeit, 0}};
    ::utimensat(AT_FDCWD, name.constData(), ts, AT_SYMLINK_NOFOLLOW);
}

inline bool gleicheDatei(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

#endif

} // namespace kasto::sys
