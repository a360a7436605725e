// The decoders of our own on a real archive, as extraction drives them but without writing files:
// libzip's raw access to each entry, the decoder in 1 MiB pieces and the CRC-32 of what comes out.
// Prints per run the time and MB/s of uncompressed data; `7zz t ARCHIVE` is the peer to set
// against it. Exits 1 when an entry's CRC or size is wrong or it cannot be decoded.

#include "core/engine/dekoder.h"
#include "core/engine/inflieren.h"

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kasto::engine;

namespace {

std::unique_ptr<Dekoder> dekoder(const Eintragsangaben &a, RohLeser leser)
{
    if (a.methode == methode::Deflate64)
        return deflate64Dekoder(a, std::move(leser));
    if (a.methode == methode::Ppmd)
        return ppmdDekoder(a, std::move(leser));
    return nullptr;
}

// Decodes every entry whose method has a decoder here: the bytes, or -1 on a wrong one.
int64_t allesDekodieren(zip_t *za, std::vector<char> &puffer, int64_t *ohneDekoder)
{
    int64_t gesamt = 0;
    *ohneDekoder = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            return -1;
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        if (!f)
            return -1;
        Eintragsangaben a;
        a.methode = st.comp_method;
        a.groesse = st.size;
        a.gepackt = st.comp_size;
        auto d = dekoder(a, [f](char *p, size_t max) { return int64_t(zip_fread(f, p, max)); });
        if (!d) {
            ++*ohneDekoder;
            zip_fclose(f);
            continue;
        }
        uint32_t crc = 0;
        uint64_t groesse = 0;
        int64_t k = 0;
        while ((k = d->lies(puffer.data(), puffer.size())) > 0) {
            crc = crc32Weiter(crc, puffer.data(), size_t(k));
            groesse += uint64_t(k);
        }
        zip_fclose(f);
        if (k < 0 || crc != st.crc || groesse != st.size) {
            std::fprintf(stderr, "bench_dekoder: %s: %s\n", st.name,
                         k < 0 ? "nicht zu entpacken" : "CRC oder Größe falsch");
            return -1;
        }
        gesamt += int64_t(groesse);
    }
    return gesamt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dekoder ARCHIVE [RUNS]\n");
        return 2;
    }
    const int laeufe = argc > 2 ? std::atoi(argv[2]) : 3;
    int err = 0;
    zip_t *za = zip_open(argv[1], ZIP_RDONLY, &err);
    if (!za) {
        std::fprintf(stderr, "bench_dekoder: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<char> puffer(size_t(1) << 20);
    for (int l = 0; l < laeufe; ++l) {
        const auto start = std::chrono::steady_clock::now();
        int64_t ohne = 0;
        const int64_t bytes = allesDekodieren(za, puffer, &ohne);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (bytes < 0) {
            zip_discard(za);
            return 1;
        }
        std::printf("run %d: %.3f s, %.1f MB/s, %lld bytes%s\n", l + 1, s, double(bytes) / s / 1e6,
                    static_cast<long long>(bytes), ohne ? " (entries without a decoder here skipped)" : "");
    }
    zip_discard(za);
    return 0;
}
