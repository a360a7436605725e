#include "core/engine/packwerk.h"

#include "core/common/dateisystem.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <libdeflate.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

namespace kasto::engine {

namespace {

// libdeflate level 5: on a tree of 15 000 files from /usr 3 % smaller than zip -6 and 0.7 % larger
// than its own level 6, at 4/5 of that one's time.
constexpr int stufe = 5;
constexpr size_t fensterEinheiten = 512; // and so many units at most (many small files)

struct Datei {
    QString pfad;
    QByteArray lokal;
    struct stat sb {};
    QuellProblem *problem = nullptr;
    qint64 index = -1;
    size_t erste = 0;  // its first unit
    size_t anzahl = 0; // and how many
};

enum class Zustand { Offen, Laeuft, Fertig, Verbraucht };

// A whole small file or one block of a large one.
struct Einheit {
    Datei *datei = nullptr;
    qint64 von = 0;
    qint64 laenge = 0;
    Zustand zustand = Zustand::Offen;
    std::vector<unsigned char> daten; // deflate data
    uLong crc = 0;                    // of the block's input
    // What went wrong: libzip's code, errno, or the file's size now when it changed (-1: not).
    int zipCode = 0;
    int systemFehler = 0;
    qint64 jetzt = -1;
};

// One thread's compressors, made on first use.
class Kompressor
{
public:
    Kompressor() = default;
    ~Kompressor()
    {
        if (m_ld)
            libdeflate_free_compressor(m_ld);
    }
    Kompressor(const Kompressor &) = delete;
    Kompressor &operator=(const Kompressor &) = delete;

    void berechne(Einheit &e);

private:
    bool lies(Einheit &e);
    void ganz(Einheit &e);
    bool offenHalten(Einheit &e);
    void fehler(Einheit &e, int zipCode, int systemFehler)
    {
        e.zipCode = zipCode;
        e.systemFehler = systemFehler;
    }
    void geaendert(Einheit &e, qint64 jetzt)
    {
        e.zipCode = ZIP_ER_INCONS;
        e.jetzt = jetzt;
    }

    libdeflate_compressor *m_ld = nullptr;
    std::vector<unsigned char> m_eingabe;
    std::vector<unsigned char> m_ausgabe;
    int m_fd = -1;
};

void Kompressor::berechne(Einheit &e)
{
    m_fd = sys::oeffne(e.datei->lokal, O_RDONLY);
    if (m_fd < 0)
        return fehler(e, ZIP_ER_OPEN, errno);
    const bool gelesen = lies(e);
    ::close(m_fd);
    m_fd = -1;
    if (!gelesen)
        return;
    e.crc = libdeflate_crc32(0, m_eingabe.data(), size_t(e.laenge));
    ganz(e);
    const bool letzte = e.von + e.laenge == qint64(e.datei->sb.st_size);
    if (e.zipCode == 0 && !letzte && !offenHalten(e))
        fehler(e, ZIP_ER_INTERNAL, 0);
}

// The unit's bytes, from the file as it was chosen: the same size,
// time and identity before and (for the last block) after the reading, and no byte more.
bool Kompressor::lies(Einheit &e)
{
    const struct stat &soll = e.datei->sb;
    struct stat sb {};
    if (::fstat(m_fd, &sb) != 0)
        return fehler(e, ZIP_ER_READ, errno), false;
    if (!sys::gleicheDatei(sb, soll))
        return geaendert(e, qint64(sb.st_size)), false;
    m_eingabe.resize(size_t(e.laenge));
    for (qint64 da = 0; da < e.laenge;) {
        const qint64 n = sys::liesAb(m_fd, m_eingabe.data() + da, size_t(e.laenge - da), e.von + da);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fehler(e, ZIP_ER_READ, errno), false;
        if (n == 0) // shorter than it was
            return geaendert(e, ::fstat(m_fd, &sb) == 0 ? qint64(sb.st_size) : e.von + da), false;
        da += n;
    }
    if (e.von + e.laenge < qint64(soll.st_size))
        return true;
    char mehr = 0;
    qint64 n = -1;
    do {
        n = sys::liesAb(m_fd, &mehr, 1, qint64(soll.st_size));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return fehler(e, ZIP_ER_READ, errno), false;
    if (::fstat(m_fd, &sb) != 0)
        return fehler(e, ZIP_ER_READ, errno), false;
    if (n > 0 || !sys::gleicheDatei(sb, soll))
        return geaendert(e, qint64(sb.st_size)), false;
    return true;
}

// The unit in one call of libdeflate: a stream of its own, which offenHalten makes a part of the
// file's stream where more follows.
void Kompressor::ganz(Einheit &e)
{
    if (!m_ld && !(m_ld = libdeflate_alloc_compressor(stufe)))
        return fehler(e, ZIP_ER_MEMORY, 0);
    e.daten.resize(libdeflate_deflate_compress_bound(m_ld, size_t(e.laenge)));
    const size_t n = libdeflate_deflate_compress(m_ld, m_eingabe.data(), size_t(e.laenge), e.daten.data(),
                                                 e.daten.size());
    if (n == 0)
        return fehler(e, ZIP_ER_INTERNAL, 0);
    e.daten.resize(n);
    if (qint64(n) < e.laenge || e.datei->anzahl > 1)
        return;
    // A few bytes that libdeflate does not shrink (it starts with a costlier block) zlib still
    // may, as the sample that chose deflate did.
    std::vector<unsigned char> z(compressBound(uLong(e.laenge)));
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    zs.next_in = m_eingabe.data();
    zs.avail_in = uInt(e.laenge);
    zs.next_out = z.data();
    zs.avail_out = uInt(z.size());
    if (deflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_out < n) {
        z.resize(zs.total_out);
        e.daten.swap(z);
    }
    deflateEnd(&zs);
}

// libdeflate ends every stream with a final block; a block followed by more must not. Inflate
// stops at each block boundary (Z_BLOCK) and tells the bit where the next header begins: the
// last such place is the final block's header, whose first bit is cleared. (The bits inflate
// holds unused there may be more than a byte's worth.) An empty stored
// block then ends the data on a byte boundary, where the next block's data begin.
bool Kompressor::offenHalten(Einheit &e)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    m_ausgabe.resize(size_t(64) * 1024);
    zs.next_in = e.daten.data();
    zs.avail_in = uInt(e.daten.size());
    size_t kopf = 0; // bit position of the last block header seen
    int frei = 8;    // unused bits of the last byte, seen at the end of the final block
    int r = Z_OK;
    while (r == Z_OK) {
        zs.next_out = m_ausgabe.data();
        zs.avail_out = uInt(m_ausgabe.size());
        r = inflate(&zs, Z_BLOCK);
        if (r != Z_OK || !(zs.data_type & 128))
            continue;
        if (zs.data_type & 64)
            frei = zs.data_type & 63;
        else
            kopf = (e.daten.size() - zs.avail_in) * 8 - size_t(zs.data_type & 63);
    }
    const bool ok = r == Z_STREAM_END && zs.avail_in == 0 && frei < 8 && zs.total_out == uLong(e.laenge);
    inflateEnd(&zs);
    if (!ok)
        return false;
    e.daten[kopf / 8] &= static_cast<unsigned char>(~(1u << (kopf % 8)));
    e.daten.back() &= static_cast<unsigned char>(0xFFu >> frei); // the padding: zero bits
    if (frei < 3)
        e.daten.push_back(0); // the stored block's header bits that do not fit
    for (const unsigned char b : {0x00, 0x00, 0xFF, 0xFF})
        e.daten.push_back(b);
    return true;
}

} // namespace

class Packwerk::Werk
{
public:
    ~Werk() { halte(); }

    void arbeite();
    void rechne(Einheit &e, Kompressor &k, std::unique_lock<std::mutex> &lock);
    Einheit &hole(size_t u);
    void verbraucht(size_t u);
    void halte();

    std::mutex mx;
    std::condition_variable arbeit; // for the workers: a unit may start
    std::condition_variable fertig; // for the writer: a unit is done
    std::vector<std::unique_ptr<Datei>> dateien;
    Datei *zuletzt = nullptr;
    std::vector<Einheit> einheiten;
    size_t cursor = 0; // no unit before it is still open
    size_t basis = 0;  // the first unit not yet written
    qint64 imFlug = 0; // input bytes of units started and not yet written
    qint64 geliefert = 0; // input bytes of units written
    bool stop = false;
    int arbeiter = 1;
    std::vector<std::thread> threads;
    Kompressor eigener; // the writer's own, for a unit no worker took yet
};

void Packwerk::Werk::arbeite()
{
    Kompressor k;
    std::unique_lock lock(mx);
    while (!stop) {
        while (cursor < einheiten.size() && einheiten[cursor].zustand != Zustand::Offen)
            ++cursor;
        if (cursor >= einheiten.size())
            return;
        Einheit &e = einheiten[cursor];
        const bool frei = cursor == basis
                          || (cursor < basis + fensterEinheiten && imFlug + e.laenge <= fensterBytes);
        if (!frei) {
            arbeit.wait(lock);
            continue;
        }
        rechne(e, k, lock);
        fertig.notify_all();
    }
}

// An open unit, done outside the lock.
void Packwerk::Werk::rechne(Einheit &e, Kompressor &k, std::unique_lock<std::mutex> &lock)
{
    e.zustand = Zustand::Laeuft;
    imFlug += e.laenge;
    lock.unlock();
    k.berechne(e);
    lock.lock();
    e.zustand = Zustand::Fertig;
}

// The unit, done: by a worker, or here when none has taken it yet.
Einheit &Packwerk::Werk::hole(size_t u)
{
    std::unique_lock lock(mx);
    Einheit &e = einheiten[u];
    while (e.zustand == Zustand::Laeuft)
        fertig.wait(lock);
    if (e.zustand == Zustand::Offen)
        rechne(e, eigener, lock);
    return e;
}

void Packwerk::Werk::verbraucht(size_t u)
{
    std::lock_guard lock(mx);
    Einheit &e = einheiten[u];
    std::vector<unsigned char>().swap(e.daten);
    e.zustand = Zustand::Verbraucht;
    imFlug -= e.laenge;
    geliefert += e.laenge;
    while (basis < einheiten.size() && einheiten[basis].zustand == Zustand::Verbraucht)
        ++basis;
    arbeit.notify_all();
}

void Packwerk::Werk::halte()
{
    {
        std::lock_guard lock(mx);
        stop = true;
        arbeit.notify_all();
    }
    for (std::thread &t : threads)
        t.join();
    threads.clear();
}

namespace {

// The source libzip reads: the file's deflate data, unit by unit as the workers finish them.
class Quelle
{
public:
    Quelle(std::shared_ptr<Packwerk::Werk> werk, Datei *datei)
        : m_werk(std::move(werk))
        , m_datei(datei)
    {
        zip_error_init(&m_fehler);
    }
    ~Quelle() { zip_error_fini(&m_fehler); }
    Quelle(const Quelle &) = delete;
    Quelle &operator=(const Quelle &) = delete;

    static zip_int64_t rufe(void *ud, void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
    {
        return static_cast<Quelle *>(ud)->befehl(daten, laenge, cmd);
    }

private:
    zip_int64_t befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd);
    zip_int64_t stat(void *daten, zip_uint64_t laenge);
    zip_int64_t lies(void *daten, zip_uint64_t laenge);
    zip_int64_t scheitert(const Einheit &e);

    std::shared_ptr<Packwerk::Werk> m_werk;
    Datei *m_datei;
    size_t m_teil = 0; // the unit being read, counted within the file
    size_t m_pos = 0;  // in its data
    uLong m_crc = 0;
    bool m_ende = false;
    bool m_geoeffnet = false;
    zip_error_t m_fehler;
};

zip_int64_t Quelle::befehl(void *daten, zip_uint64_t laenge, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_STAT: return stat(daten, laenge);
    case ZIP_SOURCE_OPEN:
        // Written units are gone: the data can be read once.
        if (m_geoeffnet || m_datei->anzahl == 0) {
            zip_error_set(&m_fehler, ZIP_ER_INTERNAL, 0);
            return -1;
        }
        m_geoeffnet = true;
        return 0;
    case ZIP_SOURCE_READ: return lies(daten, laenge);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_fehler, daten, laenge);
    case ZIP_SOURCE_FREE: delete this; return 0;
    default: zip_error_set(&m_fehler, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

// Deflate data of the file's size; the CRC once all of it was read.
zip_int64_t Quelle::stat(void *daten, zip_uint64_t laenge)
{
    auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, daten, laenge, &m_fehler);
    if (!st)
        return -1;
    zip_stat_init(st);
    st->size = zip_uint64_t(m_datei->sb.st_size);
    st->mtime = m_datei->sb.st_mtime;
    st->comp_method = ZIP_CM_DEFLATE;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
    if (m_ende) {
        st->crc = zip_uint32_t(m_crc);
        st->valid |= ZIP_STAT_CRC;
    }
    return sizeof(zip_stat_t);
}

zip_int64_t Quelle::lies(void *daten, zip_uint64_t laenge)
{
    while (m_teil < m_datei->anzahl) {
        const size_t u = m_datei->erste + m_teil;
        const Einheit &e = m_werk->hole(u);
        if (e.zipCode != 0)
            return scheitert(e);
        if (m_pos < e.daten.size()) {
            const size_t n = std::min<size_t>(size_t(laenge), e.daten.size() - m_pos);
            std::copy_n(e.daten.data() + m_pos, n, static_cast<unsigned char *>(daten));
            m_pos += n;
            return zip_int64_t(n);
        }
        m_crc = m_teil == 0 ? e.crc : crc32_combine(m_crc, e.crc, z_off_t(e.laenge));
        m_werk->verbraucht(u);
        ++m_teil;
        m_pos = 0;
    }
    m_ende = true;
    return 0;
}

zip_int64_t Quelle::scheitert(const Einheit &e)
{
    QuellProblem *p = m_datei->problem;
    if (!p->gibtEs()) {
        p->pfad = m_datei->pfad;
        if (e.jetzt >= 0) {
            p->erwartet = qint64(m_datei->sb.st_size);
            p->jetzt = e.jetzt;
        } else {
            p->systemFehler = e.systemFehler;
        }
    }
    zip_error_set(&m_fehler, e.zipCode, e.jetzt >= 0 ? 0 : e.systemFehler);
    return -1;
}

} // namespace

Packwerk::Packwerk(int arbeiter)
    : m_werk(std::make_shared<Werk>())
{
    m_werk->arbeiter = arbeiter > 0 ? arbeiter : std::max(1, QThread::idealThreadCount());
}

Packwerk::~Packwerk()
{
    m_werk->halte();
}

zip_source_t *Packwerk::quelle(zip_t *za, const QString &pfad, const struct stat &sb, QuellProblem *problem)
{
    auto d = std::make_unique<Datei>();
    d->pfad = pfad;
    d->lokal = sys::name(pfad);
    d->sb = sb;
    d->problem = problem;
    auto *q = new Quelle(m_werk, d.get());
    zip_source_t *src = zip_source_function(za, &Quelle::rufe, q);
    if (!src) {
        delete q;
        return nullptr;
    }
    m_werk->zuletzt = d.get();
    m_werk->dateien.push_back(std::move(d));
    return src;
}

void Packwerk::eingetragen(zip_uint64_t index)
{
    if (m_werk->zuletzt)
        m_werk->zuletzt->index = qint64(index);
    m_werk->zuletzt = nullptr;
}

qint64 Packwerk::geliefert() const
{
    std::lock_guard lock(m_werk->mx);
    return m_werk->geliefert;
}

void Packwerk::starte()
{
    Werk &w = *m_werk;
    // By entry; of two sources for one entry (a name added twice) libzip keeps the later one.
    std::map<qint64, Datei *> reihe;
    for (const auto &d : w.dateien) {
        if (d->index >= 0)
            reihe[d->index] = d.get();
    }
    for (const auto &[index, d] : reihe) {
        d->erste = w.einheiten.size();
        const qint64 groesse = qint64(d->sb.st_size);
        for (qint64 von = 0; von < groesse; von += blockGroesse) {
            Einheit e;
            e.datei = d;
            e.von = von;
            e.laenge = std::min(blockGroesse, groesse - von);
            w.einheiten.push_back(std::move(e));
        }
        d->anzahl = w.einheiten.size() - d->erste;
    }
    for (int i = 0; i < w.arbeiter && !w.einheiten.empty(); ++i)
        w.threads.emplace_back([&w] { w.arbeite(); });
}

void aufAllenKernen(qsizetype von, qsizetype bis, const std::function<void(qsizetype)> &arbeit)
{
    std::atomic<qsizetype> naechster{von};
    const auto abarbeiten = [&] {
        for (qsizetype i = naechster++; i < bis; i = naechster++)
            arbeit(i);
    };
    std::vector<std::thread> helfer;
    const int kerne = std::max(1, QThread::idealThreadCount());
    for (int k = 1; k < kerne && k < bis - von; ++k)
        helfer.emplace_back(abarbeiten);
    abarbeiten();
    for (std::thread &t : helfer)
        t.join();
}

} // namespace kasto::engine
