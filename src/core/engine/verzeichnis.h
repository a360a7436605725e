#pragma once
// What the engine checks in an archive's central directory before it reads a single entry: the
// tricks of zip bombs (entries whose data overlap, one local header used by many entries, data
// that reach into the directory) and offsets that lead nowhere. libzip does not check these.

#include <QString>

struct zip;
typedef struct zip zip_t;

namespace kasto::engine {

// "" when the directory that libzip read for `za` (opened from `path` behind `vorspann` leading
// bytes) is sound; else the German reason why the archive counts as damaged.
QString verzeichnisPruefen(const QString &path, qint64 vorspann, zip_t *za);

} // namespace kasto::engine
