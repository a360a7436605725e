// Windows files and console (wide-character API), crypto from CNG (bcrypt).
#include "plattform.h"

#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>

#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace sfx {

namespace {

std::wstring breit(const std::string &s)
{
    if (s.empty())
        return {};
    // The first call only measures the UTF-16 length, the second converts into a string of that
    // size. Empty input is handled above, as a length of 0 would count as a failure.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    // Windows API paths take "\\"; the rest of the program uses "/".
    for (auto &c : w) {
        if (c == L'/')
            c = L'\\';
    }
    return w;
}

std::string utf8(const wchar_t *w, size_t laenge)
{
    if (laenge == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, int(laenge), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, int(laenge), s.data(), n, nullptr, nullptr);
    return s;
}

// A path from the system, with "/" as separator.
std::string schmal(const wchar_t *w, size_t laenge)
{
    std::string s = utf8(w, laenge);
    for (auto &c : s) {
        if (c == '\\')
            c = '/';
    }
    return s;
}

bool ok(NTSTATUS s)
{
    // NTSTATUS values for success and information are non-negative, warnings and errors negative.
    return s >= 0;
}

} // namespace

void konsoleEinrichten()
{
    // Both the output and the input code page are set, so typed text arrives as UTF-8 as well.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

void textAusgeben(FILE *f, const std::string &text)
{
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    DWORD modus = 0;
    // GetConsoleMode fails on a file or pipe; redirected output then gets the UTF-8 bytes
    // unchanged.
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &modus)) {
        std::fwrite(text.data(), 1, text.size(), f);
        return;
    }
    // Flushes what stdio still holds for `f`, so that earlier text comes out before this text
    // written directly to the console.
    std::fflush(f);
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring breit(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), breit.data(), n);
    DWORD geschrieben = 0;
    WriteConsoleW(h, breit.data(), DWORD(breit.size()), &geschrieben, nullptr);
}

bool eigeneKonsole()
{
    DWORD prozesse[2];
    // With room for two entries the call still returns the total number of processes, which is all
    // amEndeWarten needs to tell 1 from more.
    const DWORD n = GetConsoleProcessList(prozesse, 2);
    DWORD modus = 0;
    // Standard input counts as the console only when GetConsoleMode works on it.
    return amEndeWarten(n, GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &modus) != 0);
}

std::vector<std::string> argumente(int, char **)
{
    // The narrow arguments are in the ANSI code page; the wide ones keep every character.
    int n = 0;
    wchar_t **w = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> r;
    // w[0] is the program name and is skipped; when CommandLineToArgvW fails the list stays empty.
    for (int i = 1; w && i < n; ++i)
        r.push_back(utf8(w[i], std::wcslen(w[i])));
    if (w)
        LocalFree(w);
    return r;
}

std::string eigenerPfad()
{
    // 32768 characters is the longest path the wide API allows.
    std::vector<wchar_t> buf(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    // A result equal to the buffer size means the path was cut short, so it counts as unknown.
    if (n == 0 || n >= buf.size())
        return {};
    return schmal(buf.data(), n);
}

std::string aktuellerOrdner()
{
    std::vector<wchar_t> buf(32768);
    const DWORD n = GetCurrentDirectoryW(DWORD(buf.size()), buf.data());
    // When the buffer is too small the call returns the size it needs, which is at least the
    // buffer size; that case and failure both give ".".
    if (n == 0 || n >= buf.size())
        return ".";
    return schmal(buf.data(), n);
}

Art art(const std::string &pfad)
{
    const DWORD a = GetFileAttributesW(breit(pfad).c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return Art::Fehlt;
    if (a & FILE_ATTRIBUTE_REPARSE_POINT)
        return Art::Link; // symbolic links and junctions alike
    if (a & FILE_ATTRIBUTE_DIRECTORY)
        return Art::Ordner;
    // Anything that is not a directory or reparse point counts as a file; devices are not told
    // apart.
    return Art::Datei;
}

FILE *lesenOeffnen(const std::string &pfad)
{
    return _wfopen(breit(pfad).c_str(), L"rb");
}

bool suchen(FILE *f, uint64_t pos)
{
    return _fseeki64(f, int64_t(pos), SEEK_SET) == 0;
}

int64_t groesse(FILE *f)
{
    if (_fseeki64(f, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(f);
}

bool ordnerAnlegen(const std::string &pfad)
{
    return CreateDirectoryW(breit(pfad).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool loeschen(const std::string &pfad)
{
    return DeleteFileW(breit(pfad).c_str());
}

int64_t freierPlatz(const std::string &pfad)
{
    ULARGE_INTEGER frei;
    if (!GetDiskFreeSpaceExW(breit(pfad).c_str(), &frei, nullptr, nullptr))
        return -1;
    // The first value is the space open to the calling user, which can be less than the total free
    // space; it is capped to fit the signed result.
    return frei.QuadPart > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(frei.QuadPart);
}

bool lokaleZeit(int64_t sekunden, std::tm &t)
{
    const __time64_t s = sekunden;
    return _localtime64_s(&t, &s) == 0;
}

namespace {

bool dateizeit(const Zeit &z, FILETIME &utc)
{
    if (z.utc) {
        // 100 ns steps since 1601; times the 64 bits cannot hold are left alone
        constexpr int64_t k1601 = 11644473600LL;
        // k1601 is the number of seconds between 1601 and 1970. Example: sekunden 0 gives (0 +
        // 11644473600) × 10000000 = 116444736000000000 steps. The check rejects times before 1601
        // and any that would overflow the multiplication.
        if (z.sekunden < -k1601 || z.sekunden > INT64_MAX / 10000000LL - k1601)
            return false;
        const int64_t schritte = (z.sekunden + k1601) * 10000000LL;
        utc.dwLowDateTime = DWORD(uint64_t(schritte));
        utc.dwHighDateTime = DWORD(uint64_t(schritte) >> 32);
        return true;
    }
    SYSTEMTIME st{};
    st.wYear = WORD(z.jahr);
    st.wMonth = WORD(z.monat);
    st.wDay = WORD(z.tag);
    st.wHour = WORD(z.stunde);
    st.wMinute = WORD(z.minute);
    st.wSecond = WORD(z.sekunde);
    FILETIME lokal;
    // SystemTimeToFileTime rejects an invalid date; LocalFileTimeToFileTime then turns the local
    // time into UTC.
    return SystemTimeToFileTime(&st, &lokal) && LocalFileTimeToFileTime(&lokal, &utc);
}

} // namespace

void zeitSetzen(const std::string &pfad, const Zeit &zeit)
{
    FILETIME utc;
    if (!dateizeit(zeit, utc))
        return;
    // FILE_WRITE_ATTRIBUTES is enough to set the time; FILE_FLAG_BACKUP_SEMANTICS is needed to
    // open a folder, FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
    HANDLE h = CreateFileW(breit(pfad).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // Only the last-write time is set; creation and access times stay as they are.
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
}

bool linkLesen(const std::string &, std::string &)
{
    return false;
}

bool linkAnlegen(const std::string &, const std::string &, const std::string &, bool)
{
    return false;
}

// Windows has no file without a name: the data go to a temporary name beside the target.
bool NeueDatei::anlegen(const std::string &ordner)
{
    verwerfen();
    m_ordner = ordner;
    for (unsigned n = 0; !m_datei && n < 1000; ++n) {
        m_pfad = verbinden(ordner, ".kasto-sfx-" + std::to_string(n) + ".tmp");
        // CREATE_NEW fails on a taken name, and a share mode of 0 keeps others out of the file
        // while it is being written. Any failure moves on to the next number, up to 1000 tries.
        HANDLE h = CreateFileW(breit(m_pfad).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        // _open_osfhandle hands the handle to the descriptor, and _fdopen hands the descriptor to
        // the stream. So after a failure only the handle, or only the descriptor, is closed, never
        // both.
        const int fd = _open_osfhandle(intptr_t(h), _O_BINARY | _O_WRONLY);
        if (fd < 0) {
            CloseHandle(h);
        } else if (!(m_datei = _fdopen(fd, "wb"))) {
            _close(fd);
        }
        if (!m_datei)
            loeschen(m_pfad);
    }
    if (!m_datei)
        m_pfad.clear();
    return m_datei != nullptr;
}

bool NeueDatei::leeren()
{
    // _chsize_s cuts the file back to 0 bytes after the flush and the seek to the start.
    return m_datei && std::fflush(m_datei) == 0 && _fseeki64(m_datei, 0, SEEK_SET) == 0
           && _chsize_s(_fileno(m_datei), 0) == 0;
}

// The Unix mode has no meaning here and is ignored.
bool NeueDatei::einsetzen(const std::string &ziel, bool ersetzen, unsigned, const Zeit &zeit)
{
    // The file is closed first: it was opened with no sharing, so zeitSetzen and MoveFileExW could
    // not open it while it was still open.
    const bool geschlossen = abschliessen() && std::fclose(m_datei) == 0;
    m_datei = nullptr;
    bool ok = false;
    if (geschlossen) {
        zeitSetzen(m_pfad, zeit);
        // Without MOVEFILE_REPLACE_EXISTING the move fails when `ziel` exists; after a failure
        // verwerfen deletes the temporary file.
        ok = MoveFileExW(breit(m_pfad).c_str(), breit(ziel).c_str(), ersetzen ? MOVEFILE_REPLACE_EXISTING : 0);
    }
    if (ok)
        m_pfad.clear();
    verwerfen();
    return ok;
}

bool zeileLesen(std::string &zeile, bool verdeckt)
{
    zeile.clear();
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD modus = 0;
    if (GetConsoleMode(in, &modus)) {
        if (verdeckt)
            SetConsoleMode(in, modus & ~DWORD(ENABLE_ECHO_INPUT));
        std::wstring w;
        wchar_t c;
        DWORD n = 0;
        bool gelesen = false;
        // Reads one wide character at a time, so characters outside the ANSI code page survive. A
        // CR is dropped and a LF ends the line, so CR LF ends it too.
        while (ReadConsoleW(in, &c, 1, &n, nullptr) && n == 1) {
            gelesen = true;
            if (c == L'\n')
                break;
            if (c != L'\r')
                w.push_back(c);
        }
        if (verdeckt) {
            SetConsoleMode(in, modus);
            std::fputc('\n', stdout);
        }
        zeile = utf8(w.data(), w.size());
        return gelesen;
    }
    // Redirected input is not a console and is read as bytes by zeileAusStdin.
    return zeileAusStdin(zeile);
}

bool pbkdf2Sha1(const std::string &passwort, const uint8_t *salt, size_t saltLaenge, unsigned runden,
                uint8_t *ziel, size_t zielLaenge)
{
    BCRYPT_ALG_HANDLE alg = nullptr;
    // The HMAC flag is required for a SHA-1 provider used by BCryptDeriveKeyPBKDF2.
    if (!ok(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    const bool r = ok(BCryptDeriveKeyPBKDF2(alg, PUCHAR(passwort.data()), ULONG(passwort.size()),
                                            PUCHAR(salt), ULONG(saltLaenge), runden, ziel,
                                            ULONG(zielLaenge), 0));
    BCryptCloseAlgorithmProvider(alg, 0);
    return r;
}

struct Aes::Impl {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
};

Aes::Aes(const uint8_t *schluessel, size_t laenge)
    : d(new Impl)
{
    if (!ok(BCryptOpenAlgorithmProvider(&d->alg, BCRYPT_AES_ALGORITHM, nullptr, 0))) {
        d->alg = nullptr;
        return;
    }
    const wchar_t *ecb = BCRYPT_CHAIN_MODE_ECB;
    // The chaining mode is set on the provider before the key is made, so the key encrypts each
    // block on its own. The length of the mode name includes its terminating zero.
    if (!ok(BCryptSetProperty(d->alg, BCRYPT_CHAINING_MODE, PUCHAR(ecb),
                              ULONG((std::wcslen(ecb) + 1) * sizeof(wchar_t)), 0))
        || !ok(BCryptGenerateSymmetricKey(d->alg, &d->key, nullptr, 0, PUCHAR(schluessel), ULONG(laenge),
                                          0)))
        d->key = nullptr;
}

Aes::~Aes()
{
    // The key is destroyed before the provider that made it is closed.
    if (d->key)
        BCryptDestroyKey(d->key);
    if (d->alg)
        BCryptCloseAlgorithmProvider(d->alg, 0);
}

bool Aes::gueltig() const
{
    return d->key != nullptr;
}

bool Aes::verschluesseln(const uint8_t *ein, uint8_t *aus, size_t laenge)
{
    ULONG n = 0;
    // No IV is given and no padding flag, so `laenge` must be a multiple of 16 and the output is
    // exactly as long as the input.
    return ok(BCryptEncrypt(d->key, PUCHAR(ein), ULONG(laenge), nullptr, nullptr, 0, aus, ULONG(laenge), &n,
                            0));
}

struct HmacSha1::Impl {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

HmacSha1::HmacSha1(const uint8_t *schluessel, size_t laenge)
    : d(new Impl)
{
    if (!ok(BCryptOpenAlgorithmProvider(&d->alg, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
        d->alg = nullptr;
        return;
    }
    // Passing the key to BCryptCreateHash on an HMAC provider makes this an HMAC rather than a
    // plain SHA-1.
    if (!ok(BCryptCreateHash(d->alg, &d->hash, nullptr, 0, PUCHAR(schluessel), ULONG(laenge), 0)))
        d->hash = nullptr;
}

HmacSha1::~HmacSha1()
{
    if (d->hash)
        BCryptDestroyHash(d->hash);
    if (d->alg)
        BCryptCloseAlgorithmProvider(d->alg, 0);
}

bool HmacSha1::gueltig() const
{
    return d->hash != nullptr;
}

void HmacSha1::hinzu(const uint8_t *daten, size_t laenge)
{
    BCryptHashData(d->hash, PUCHAR(daten), ULONG(laenge), 0);
}

void HmacSha1::ergebnis(uint8_t ziel[20])
{
    // Writes the 20-byte SHA-1 sized result.
    BCryptFinishHash(d->hash, ziel, 20, 0);
}

} // namespace sfx
