#pragma once
// Shared plumbing of the two components: opening archives (also with leading bytes), libzip
// errors as German reasons, entry-name safety and name matching.

#include "zipformat/zipformat.h"

#include <QFile>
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

// The end of the archive in an open file (see zipformat::endeFinden).
zipformat::EndeErgebnis endeInDatei(QFile &f);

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

// What an entry is: a folder by its trailing separator or, as 7-Zip reads it, by the folder
// attribute of the system that made it (MS-DOS and its kin: 0x10; Unix: the mode); a symbolic
// link by its Unix mode.
enum class Art { Datei, Ordner, Link };
Art eintragArt(zip_t *za, zip_uint64_t index);
// The name as lists and texts show it: control characters replaced, a folder with a trailing "/".
QString gelisteterName(zip_t *za, zip_uint64_t index);
// True when `angabe` is the entry's stored or its listed name.
bool meintEintrag(zip_t *za, zip_uint64_t index, const QString &angabe);

// Why an entry name is refused.
enum class NamensMangel { Keiner, Leer, Steuerzeichen, NurTrenner, NurPunkte, Absolut, Laufwerk, Elternordner };
struct Zielpfad {
    QString rel; // below the target; "" when refused
    NamensMangel mangel = NamensMangel::Keiner;
};
// The path below the target for an entry name; backslashes count as separators, "." parts go.
Zielpfad zielpfad(const QString &entryName);
// zielpfad(entryName).rel.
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
