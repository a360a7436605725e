// CRC-32 throughput in memory on the same bytes: the one-byte-a-step table loop, clsCRC32's
// sixteen-byte table loop, zlib, libdeflate and ISA-L, and what clsCRC32 picks on this CPU.
// Prints MB/s; all must give the same value.

#include "core/splitter/clscrc32.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <isa-l/crc.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <functional>

namespace {

quint32 byteweise(const std::array<quint32, 256> &t, const QByteArray &d)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : d)
        c = (c >> 8) ^ t[(c ^ quint8(ch)) & 0xFF];
    return ~c;
}

template<typename F>
double mbs(qsizetype bytes, F f, quint32 *wert)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        *wert = f();
        const double s = double(t.nsecsElapsed()) / 1e9;
        best = std::max(best, double(bytes) / 1e6 / s);
    }
    return best;
}

} // namespace

// Over `d` in 1 MiB pieces, as the file checksum reads it.
template<typename F>
quint32 stueckweise(const QByteArray &d, F f)
{
    quint32 c = 0;
    for (qsizetype pos = 0; pos < d.size(); pos += 1 << 20)
        c = f(c, d.constData() + pos, std::min<qsizetype>(1 << 20, d.size() - pos));
    return c;
}

int main(int argc, char **argv)
{
    const qsizetype mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    QByteArray d(mib << 20, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32 *>(d.data()), d.size() / 4);

    clsCRC32 crc;
    struct Weg {
        const char *name;
        std::function<quint32(quint32, const char *, qsizetype)> f;
    };
    const Weg wege[] = {
        {"table, 16 bytes a step", [&](quint32 c, const char *p, qsizetype n) { return crc.tabellenCRC32(c, p, n); }},
        {"zlib crc32", [](quint32 c, const char *p, qsizetype n) {
             return quint32(::crc32(c, reinterpret_cast<const Bytef *>(p), uInt(n)));
         }},
        {"libdeflate_crc32", [](quint32 c, const char *p, qsizetype n) { return libdeflate_crc32(c, p, size_t(n)); }},
        {"ISA-L crc32_gzip_refl", [](quint32 c, const char *p, qsizetype n) {
             return crc32_gzip_refl(c, reinterpret_cast<const unsigned char *>(p), quint64(n));
         }},
        {"clsCRC32::CRC32", [&](quint32 c, const char *p, qsizetype n) { return crc.CRC32(c, p, n); }},
    };
    quint32 a = 0;
    const double einzeln = mbs(d.size(), [&] { return byteweise(crc.table(), d); }, &a);
    std::printf("CRC-32 over %lld MiB in memory, 1 MiB pieces (best of 3); folding: %s\n", qlonglong(mib),
                clsCRC32::faltet() ? "yes" : "no");
    std::printf("  %-24s %8.0f MB/s  %08X\n", "table, byte a step", einzeln, a);
    bool gleich = true;
    for (const Weg &w : wege) {
        quint32 b = 0;
        const double mb = mbs(d.size(), [&] { return stueckweise(d, w.f); }, &b);
        std::printf("  %-24s %8.0f MB/s  %08X  (%.1f x the byte loop)\n", w.name, mb, b, mb / einzeln);
        gleich = gleich && a == b;
    }
    return gleich ? 0 : 1;
}
