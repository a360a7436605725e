#pragma once
// Small helpers shared by the tests: files with known bytes, running peer programs.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testutil {

// Writes `data` to `path`, creating missing folders. Returns false on failure.
bool writeFile(const QString &path, const QByteArray &data);
// Whole file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);
// Deterministic pseudo-random bytes (the same `seed` gives the same bytes).
QByteArray randomBytes(qsizetype size, quint32 seed = 1);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool started = false;
};
// Runs a program to its end (stdin closed); `workDir` "" keeps the current folder.
ProcessResult run(const QString &program, const QStringList &args, const QString &workDir = QString(),
                  int timeoutMs = 120000);
// True when `program` is on PATH.
bool haveProgram(const QString &program);
// Sets the Windows file attributes of `path` to `attribute` (FILE_ATTRIBUTE_*; 0 clears them).
// False where there are none (Linux) or on failure.
bool setzeAttribute(const QString &path, quint32 attribute);

// The files process `pid` holds open: the targets of /proc/PID/fd (Linux). An unnamed file that
// is being written (O_TMPFILE) shows as "FOLDER/#INODE (deleted)". Empty when they cannot be read.
QStringList offeneDateien(qint64 pid);
// True when process `pid` writes an unnamed file in `ordner` (absolute, no trailing "/").
bool schreibtUnbenannt(qint64 pid, const QString &ordner);

} // namespace testutil
