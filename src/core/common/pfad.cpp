/*
 * Splits paths as text alone: each function finds the last separator by scanning from the end, and
 * DateiName, DateiStamm and ohne_pfad_ext start from that position.
 */
#include "core/common/pfad.h"

#include <QDir>

namespace kasto {

bool istTrenner(QChar c)
{
    return c == u'\\' || c == u'/';
}

static qsizetype letzterTrenner(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (istTrenner(path.at(i)))
            return i;
    }
    return -1;
}

QString DateiName(const QString &path)
{
    // With no separator, letzterTrenner gives -1, so mid(0) returns the whole path.
    return path.mid(letzterTrenner(path) + 1);
}

QString DateiStamm(const QString &path)
{
    const QString name = DateiName(path);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString ohne_pfad_ext(const QString &path)
{
    const qsizetype s = letzterTrenner(path);
    const qsizetype d = path.lastIndexOf(u'.');
    // For "x/f.tar.gz", s is 1 and d is 7, giving "f.tar". For "a.b/c", the dot at 1 lies before
    // the separator at 3, so the path comes back whole.
    if (d > s)
        return path.mid(s + 1, d - s - 1);
    return path;
}

QString mitTrenner(const QString &folder)
{
    if (!folder.isEmpty() && istTrenner(folder.back()))
        return folder;
    // A folder in Qt's form ("C:/Daten") keeps it: a path of mixed separators reads badly.
    if (folder.contains(u'/') && !folder.contains(u'\\'))
        return folder + u'/';
    return folder + QDir::separator();
}

} // namespace kasto
