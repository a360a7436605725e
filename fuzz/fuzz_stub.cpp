// libFuzzer target: the self-extractor's reader and extractor (src/stub) over arbitrary bytes.
// Each input is written to a file (half of them behind leading bytes, as behind the stub) and run
// the way the stub runs its own file: listed, tested and extracted with -y into a fresh folder
// below a temporary folder, which is emptied afterwards.
// Beyond the sanitizers it checks what the stub promises: nothing appears beside the target
// folder, and no link in it leads outside.
//
// Build from the source root (clang 14, nettle and zlib from Debian):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//     -DKASTO_SFX_OHNE_MAIN -Isrc fuzz/fuzz_stub.cpp src/stub/kasto_sfx.cpp src/stub/archiv.cpp \
//     src/stub/plattform_posix.cpp src/zipformat/zipformat.cpp -lnettle -lz -o fuzz_stub
// Run (the stub prints a line per entry; -close_fd_mask=3 keeps that off the terminal):
//   chrt --idle 0 ./fuzz_stub -close_fd_mask=3 -max_len=65536 CORPUS_FOLDER
// Temporary files go to $TMPDIR (default /dev/shm, else /tmp).
#include "stub/lauf.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_ordner; // the temporary folder of this process
std::string g_echt;   // its target folder, resolved, without a trailing "/"

int entfernen(const char *pfad, const struct stat *, int, struct FTW *)
{
    std::remove(pfad);
    return 0;
}

void leeren(const std::string &pfad)
{
    nftw(pfad.c_str(), entfernen, 16, FTW_DEPTH | FTW_PHYS);
}

void alleWeg()
{
    leeren(g_ordner);
}

// A link below the target whose target exists must resolve inside it.
int linkPruefen(const char *pfad, const struct stat *, int art, struct FTW *)
{
    if (art != FTW_SL)
        return 0;
    char echt[PATH_MAX];
    const size_t n = g_echt.size();
    if (realpath(pfad, echt) && (std::strncmp(echt, g_echt.c_str(), n) != 0 || (echt[n] != '/' && echt[n] != 0))) {
        std::fprintf(stderr, "fuzz_stub: Link %s führt nach %s, aus dem Ziel hinaus\n", pfad, echt);
        std::abort();
    }
    return 0;
}

// Only the archive and the target folder may be in the temporary folder.
void nebenanPruefen()
{
    nftw(
        g_ordner.c_str(),
        [](const char *pfad, const struct stat *, int, struct FTW *ftw) {
            if (ftw->level == 1 && std::strcmp(pfad + ftw->base, "archiv.sfx") != 0
                && std::strcmp(pfad + ftw->base, "ziel") != 0) {
                std::fprintf(stderr, "fuzz_stub: %s liegt außerhalb des Ziels\n", pfad);
                std::abort();
            }
            return 0;
        },
        16, FTW_PHYS);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string vorlage = (tmp && *tmp) ? tmp : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    vorlage += "/kasto-fuzz-stub-XXXXXX";
    if (!mkdtemp(vorlage.data()))
        std::abort();
    g_ordner = vorlage;
    std::atexit(alleWeg);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *daten, size_t groesse)
{
    const std::string archiv = g_ordner + "/archiv.sfx";
    const std::string ziel = g_ordner + "/ziel";
    // Inputs of odd length stand behind leading bytes longer than the end record search reads,
    // as an archive behind the real stub does.
    static const std::string vorspann(70000, '\0');
    FILE *f = std::fopen(archiv.c_str(), "wb");
    if (!f || (groesse % 2 == 1 && std::fwrite(vorspann.data(), 1, vorspann.size(), f) != vorspann.size())
        || std::fwrite(daten, 1, groesse, f) != groesse || std::fclose(f) != 0)
        std::abort();
    sfxLauf({"-l"}, archiv);
    sfxLauf({"-t", "-p", "passwort"}, archiv);
    if (mkdir(ziel.c_str(), 0700) != 0)
        std::abort();
    char echt[PATH_MAX];
    g_echt = realpath(ziel.c_str(), echt) ? std::string(echt) : ziel;
    sfxLauf({"-y", "-p", "passwort", "-d", ziel}, archiv);
    nftw(ziel.c_str(), linkPruefen, 16, FTW_PHYS);
    nebenanPruefen();
    leeren(ziel);
    return 0;
}
