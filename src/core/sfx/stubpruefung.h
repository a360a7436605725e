#pragma once
// Whether the self-extractor can unpack an archive: the stub reads stored and deflated entries
// only, so an archive with others (LZMA, Zstandard, …) is converted only after a warning.

#include <QList>
#include <QString>

namespace kasto {

struct StubFremderEintrag {
    QString name;      // as the listing shows it
    QString verfahren; // the compression method's name
};

// The entries of the archive `zip` whose method the stub does not read, in archive order.
// Empty when there are none or the archive cannot be read (the conversion reports that).
QList<StubFremderEintrag> stubNichtEntpackbar(const QString &zip);

// The German warning that names them (the first few; how many more there are).
QString stubWarnung(const QList<StubFremderEintrag> &eintraege);

} // namespace kasto
