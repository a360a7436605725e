// The calls of dateisystem.h on Windows: wide-character names, Windows' own handles where the C
// runtime has no equivalent, errno from the system's error codes.
#include "core/common/dateisystem.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <share.h>
#include <windows.h>

namespace kasto::sys {

namespace {

std::wstring breit(const QByteArray &name)
{
    return QString::fromUtf8(name).toStdWString();
}

// The errno closest to what Windows reported; the German texts go by errno.
int errnoVon(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return ENXIO;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_HANDLE_EOF: return 0;
    default: return EIO;
    }
}

int scheitert()
{
    errno = errnoVon(GetLastError());
    return -1;
}

} // namespace

QByteArray name(const QString &pfad)
{
    return pfad.toUtf8();
}

QString pfad(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

int oeffne(const QByteArray &name, int flags, int modus)
{
    // Others may delete or rename the file meanwhile, as on Linux.
    int fd = -1;
    const int rechte = (modus & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    const errno_t e = _wsopen_s(&fd, breit(name).c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, rechte);
    if (e != 0) {
        // Linux opens a folder and says EISDIR only for writing or on a look at it; the reader's
        // message is the same either way.
        const DWORD a = GetFileAttributesW(breit(name).c_str());
        errno = (e == EACCES && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? EISDIR : e;
        return -1;
    }
    return fd;
}

int status(const QByteArray &name, struct stat *sb)
{
    return ::_wstat64(breit(name).c_str(), sb);
}

qint64 liesAb(int fd, void *daten, size_t laenge, qint64 ab)
{
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED ort{};
    ort.Offset = DWORD(quint64(ab));
    ort.OffsetHigh = DWORD(quint64(ab) >> 32);
    DWORD gelesen = 0;
    const DWORD wunsch = DWORD(std::min<size_t>(laenge, 1u << 30));
    if (!ReadFile(h, daten, wunsch, &gelesen, &ort)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        return scheitert();
    }
    return qint64(gelesen);
}

int sichere(int fd)
{
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    return FlushFileBuffers(h) ? 0 : scheitert();
}

int ersetze(const QByteArray &von, const QByteArray &nach)
{
    return MoveFileExW(breit(von).c_str(), breit(nach).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : scheitert();
}

int verschiebeNeu(const QByteArray &von, const QByteArray &nach)
{
    return MoveFileExW(breit(von).c_str(), breit(nach).c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : scheitert();
}

int loesche(const QByteArray &name)
{
    return DeleteFileW(breit(name).c_str()) ? 0 : scheitert();
}

bool darfSchreiben(const QByteArray &name)
{
    const DWORD a = GetFileAttributesW(breit(name).c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return scheitert() == 0;
    if (a & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return false;
    }
    return true;
}

int temporaer(QByteArray *vorlage)
{
    static constexpr char zeichen[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray basis = *vorlage;
    for (int versuch = 0; versuch < 100; ++versuch) {
        QByteArray n = basis;
        for (int i = 0; i < 6; ++i)
            n += zeichen[QRandomGenerator::global()->bounded(int(sizeof zeichen) - 1)];
        const int fd = oeffne(n, _O_RDWR | _O_CREAT | _O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) {
            *vorlage = n;
            return fd;
        }
    }
    return -1;
}

void setzeAenderungszeit(const QByteArray &name, time_t zeit)
{
    const HANDLE h = CreateFileW(breit(name).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // FILETIME counts 100 ns steps since 1601.
    const quint64 t = quint64(qint64(zeit) * 10000000 + 116444736000000000LL);
    FILETIME ft;
    ft.dwLowDateTime = DWORD(t);
    ft.dwHighDateTime = DWORD(t >> 32);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

bool istSystemDatei(const QString &pfad)
{
    const DWORD a = GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(pfad).utf16()));
    return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN)) != 0;
}

void attributeLoeschen(const QString &pfad)
{
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(pfad).utf16()),
                       FILE_ATTRIBUTE_NORMAL);
}

bool gleicheDatei(const struct stat &a, const struct stat &b)
{
    // The C runtime gives no inode and only seconds; its fstat puts the descriptor in st_dev.
    return a.st_size == b.st_size && a.st_mtime == b.st_mtime;
}

} // namespace kasto::sys

#endif
