#pragma once
// Shared plumbing of the two components: opening archives (also with leading bytes), libzip
// errors as German reasons, entry-name safety and name matching.

#include <QList>
#include <QString>
#include <memory>
#include <zip.h>

namespace kasto::engine {

struct ZipDiscard {
    void operator()(zip_t *za) const
    {
        if (za)
            zip_discard(za);
    }
};
// An open archive. zip_close is called by hand (its result matters); the deleter only discards.
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// Bytes before the ZIP data (an SFX stub), from the End of Central Directory record (ZIP64 too).
// -1 when no such record was found.
qint64 vorspannBytes(const QString &path);

// Opens an archive for reading, through a window behind the leading bytes where there are any.
// On failure the handle is empty and `zipFehler` holds libzip's code (ZIP_ER_NOENT for a missing
// file, ZIP_ER_OPEN for a path that is no file).
ZipHandle oeffneLesend(const QString &path, qint64 *vorspann, int *zipFehler);

// German reason for a libzip error code.
QString grund(int zipError);
QString grund(zip_error_t *err);

// Full entry name as stored (UTF-8 when flagged, otherwise guessed).
QString eintragName(zip_t *za, zip_uint64_t index);

// WinZip AES entries of version AE-2 carry no CRC, but libzip 1.7 checks one for entries of 20
// bytes and more and then reports ZIP_ER_CRC. For these the authentication code is the check.
bool aesOhneCrc(zip_t *za, zip_uint64_t index);
// True when the stored authentication code of an AES entry matches the password and data.
bool aesEchtheitOk(zip_t *za, zip_uint64_t index, const QByteArray &passwort);

// Relative path below the target for an entry name, or "" when the name is refused (absolute,
// drive letter, ".." part, or nothing left). Backslashes count as separators.
QString sichererPfad(const QString &entryName);

// Name under which a file is stored: its bare name, or its path without root.
QString speicherName(const QString &filePath, bool noPaths);

// Wildcard pattern over a whole text: "*" any run of characters, "?" one character (a code
// point), "/" included; everything else stands for itself. Built once, tested against many names.
class Muster
{
public:
    Muster(const QString &muster, Qt::CaseSensitivity cs);
    bool passt(const QString &text) const;

private:
    QList<uint> m_zeichen;
    Qt::CaseSensitivity m_cs;
};
bool passtMuster(const QString &text, const QString &muster, Qt::CaseSensitivity cs);

} // namespace kasto::engine
