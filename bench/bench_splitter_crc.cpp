// CRC-32 throughput in memory: the one-byte-a-step table loop against clsCRC32's sixteen-byte
// steps, on the same bytes. Prints MB/s; both must give the same value.

#include "core/splitter/clscrc32.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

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

int main(int argc, char **argv)
{
    const qsizetype mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    QByteArray d(mib << 20, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32 *>(d.data()), d.size() / 4);

    clsCRC32 crc;
    quint32 a = 0;
    quint32 b = 0;
    const double einzeln = mbs(d.size(), [&] { return byteweise(crc.table(), d); }, &a);
    const double breit = mbs(d.size(), [&] { return crc.CRC32(0, d, double(d.size() - 1)); }, &b);
    std::printf("CRC-32 over %lld MiB in memory (best of 3)\n", qlonglong(mib));
    std::printf("  byte a step   %8.0f MB/s  %08X\n", einzeln, a);
    std::printf("  16 bytes a step %6.0f MB/s  %08X\n", breit, b);
    std::printf("  ratio %.2f\n", breit / einzeln);
    return a == b ? 0 : 1;
}
