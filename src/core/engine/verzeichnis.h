#pragma once
// What the engine checks in an archive's central directory before it reads a single entry: the
// tricks of zip bombs (entries whose data overlap, one local header used by many entries, data
// that reach into the directory) and offsets that lead nowhere. libzip does not check these.

#include <QString>

#include <cstdint>
#include <vector>

struct zip;
typedef struct zip zip_t;

namespace kasto::engine {

// "" when the directory that libzip read for `za` (opened from `path` behind `vorspann` leading
// bytes) is sound; else the German reason why the archive counts as damaged. `flags`, when
// given, receives the general purpose flags of every entry by index (libzip keeps them to itself).
QString verzeichnisPruefen(const QString &path, qint64 vorspann, zip_t *za, std::vector<uint16_t> *flags = nullptr);

} // namespace kasto::engine
