#pragma once
// Deflates the files of one change in worker threads, ahead of libzip, which then writes the
// finished data as they are (its raw path): every core at work instead of one in zip_close.
// libdeflate (level 5) packs a small file whole and a large one in blocks of `blockGroesse` that
// are joined into one deflate stream. A block cannot refer back into the one before it; at this
// size that costs about 0.1 %, and libdeflate packs tighter than zlib anyway. Only a window
// of blocks is in memory at a time.

#include "core/engine/zipquellen.h"

#include <QString>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace kasto::engine {

class Packwerk
{
public:
    // Larger files are split into blocks of this size.
    static constexpr qint64 blockGroesse = qint64(2) << 20;
    // Input of the units (blocks, small files) in flight at most: read, packed, not yet written.
    static constexpr qint64 fensterBytes = qint64(16) << 20;

    // `arbeiter` threads; 0 for one per core.
    explicit Packwerk(int arbeiter = 0);
    ~Packwerk(); // stops the workers; sources still held by libzip then fail when read
    Packwerk(const Packwerk &) = delete;
    Packwerk &operator=(const Packwerk &) = delete;

    // A source for the file `pfad` as `sb` (stat, following links) found it. Its data are deflate
    // data with their CRC: the entry's compression must be left to the source (ZIP_CM_DEFAULT).
    // Reading it fails, as dateiQuelle does, when the file is gone, unreadable or changed; `problem`
    // then says which and why.
    zip_source_t *quelle(zip_t *za, const QString &pfad, const struct stat &sb, QuellProblem *problem);
    // The last source made became the entry `index`. libzip writes in index order, and the workers
    // follow it; a source never given an index is not read.
    void eingetragen(zip_uint64_t index);
    // All sources are made: the workers start. Before zip_close.
    void starte();
    // Bytes of the files whose packed data libzip has taken so far: how far the writing is.
    qint64 geliefert() const;

    class Werk;

private:
    std::shared_ptr<Werk> m_werk;
};

// Calls `arbeit` for `von` … `bis`-1 on every core, this thread taking part.
void aufAllenKernen(qsizetype von, qsizetype bis, const std::function<void(qsizetype)> &arbeit);

} // namespace kasto::engine
