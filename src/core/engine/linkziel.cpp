#include "core/engine/linkziel.h"

#include "core/common/dateisystem.h"

#include <QList>

#include <climits>
#include <optional>

namespace kasto::engine {

namespace {

constexpr int maxLinks = 40; // what Linux follows before ELOOP

// The way so far, as real folders below the root (links on it already replaced by their ends).
struct Weg {
    const QByteArray &root;
    QList<QByteArray> teile;
    bool offen = false; // a part on the way does not exist, or is no folder
    int links = 0;
};

std::optional<QByteArray> linkText(const QByteArray &pfad)
{
#ifdef Q_OS_WIN
    Q_UNUSED(pfad)
    return std::nullopt; // no file here is a link
#else
    char puffer[PATH_MAX];
    const ssize_t n = readlink(pfad.constData(), puffer, sizeof puffer);
    if (n < 0 || size_t(n) >= sizeof puffer)
        return std::nullopt;
    return QByteArray(puffer, qsizetype(n));
#endif
}

LinkUrteil gehe(Weg &w, const QByteArray &text)
{
    if (text.startsWith('/'))
        return LinkUrteil::Absolut;
    for (const QByteArray &t : text.split('/')) {
        if (t.isEmpty() || t == ".")
            continue;
        if (t == "..") {
            // What is missing now may be made a link later in the run, and ".." then goes
            // from wherever that link leads.
            if (w.offen)
                return LinkUrteil::Unklar;
            if (w.teile.isEmpty())
                return LinkUrteil::Draussen;
            w.teile.removeLast();
            continue;
        }
        w.teile.append(t);
        if (w.offen)
            continue;
        const QByteArray pfad = w.root + '/' + w.teile.join('/');
        // Missing, or a file: nothing below it exists now.
        struct stat sb;
#ifdef Q_OS_WIN
        const bool da = sys::status(pfad, &sb) == 0;
#else
        const bool da = lstat(pfad.constData(), &sb) == 0;
#endif
        if (!da || !(S_ISLNK(sb.st_mode) || S_ISDIR(sb.st_mode))) {
            w.offen = true;
            continue;
        }
        if (S_ISDIR(sb.st_mode))
            continue;
        if (++w.links > maxLinks)
            return LinkUrteil::Schleife;
        const std::optional<QByteArray> weiter = linkText(pfad);
        if (!weiter) {
            w.offen = true;
            continue;
        }
        w.teile.removeLast();
        const LinkUrteil u = gehe(w, *weiter);
        if (u != LinkUrteil::Innen)
            return u;
    }
    return LinkUrteil::Innen;
}

} // namespace

LinkUrteil linkZiel(const QByteArray &root, const QByteArray &rel, const QByteArray &text)
{
    Weg w{root, rel.split('/'), false, 0};
    w.teile.removeLast(); // the link itself
    w.teile.removeAll(QByteArray());
    return gehe(w, text);
}

} // namespace kasto::engine
