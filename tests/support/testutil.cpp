#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testutil {

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed ? seed : 1;
    for (qsizetype i = 0; i < size; ++i) {
        // xorshift32: cheap and reproducible
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}

ProcessResult run(const QString &program, const QStringList &args, const QString &workDir, int timeoutMs)
{
    ProcessResult r;
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    r.started = p.waitForStarted(timeoutMs);
    if (!r.started) {
        r.err = "(not started: " + p.errorString().toUtf8() + ')';
        return r;
    }
    const bool fertig = p.waitForFinished(timeoutMs);
    if (!fertig) {
        p.kill();
        p.waitForFinished();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = fertig && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (!fertig)
        r.err += "\n(still running after " + QByteArray::number(timeoutMs) + " ms: killed)";
    else if (p.exitStatus() != QProcess::NormalExit)
        r.err += "\n(crashed: " + p.errorString().toUtf8() + ')';
    return r;
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool setzeAttribute(const QString &path, quint32 attribute)
{
#ifdef Q_OS_WIN
    const QString nativ = QDir::toNativeSeparators(path);
    return SetFileAttributesW(reinterpret_cast<const wchar_t *>(nativ.utf16()),
                              attribute == 0 ? FILE_ATTRIBUTE_NORMAL : DWORD(attribute))
           != 0;
#else
    Q_UNUSED(path)
    Q_UNUSED(attribute)
    return false;
#endif
}

QStringList offeneDateien(qint64 pid)
{
    QStringList out;
#ifdef Q_OS_WIN
    Q_UNUSED(pid) // no /proc: nothing to read
#else
    const QString ordner = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString &fd : QDir(ordner).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Read raw: Qt would make " (deleted)" part of a path of its own.
        char ziel[4096];
        const ssize_t n = ::readlink(QFile::encodeName(ordner + fd).constData(), ziel, sizeof ziel);
        if (n > 0)
            out << QFile::decodeName(QByteArray(ziel, n));
    }
#endif
    return out;
}

bool schreibtUnbenannt(qint64 pid, const QString &ordner)
{
    const QString anfang = ordner + QStringLiteral("/#");
    const QStringList offen = offeneDateien(pid);
    return std::any_of(offen.cbegin(), offen.cend(), [&](const QString &d) {
        return d.startsWith(anfang) && d.endsWith(QStringLiteral(" (deleted)"));
    });
}

} // namespace testutil
