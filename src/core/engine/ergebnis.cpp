/*
 * Maps reasons to German message tails, maps libzip error codes onto reasons, and keeps an
 * Ergebnis's tallies. grundVonZip merges several libzip codes into one reason, so open, read and
 * seek errors all become NichtLesbar. Any code it does not know becomes Libzip, and grundText then
 * builds that reason's text from libzip's own message for the code. zaehle sorts each entry's
 * outcome into the counts and keeps every non-Ok one in probleme, which ursache later searches
 * from the end.
 */
#include "core/engine/ergebnis.h"

#include "core/engine/statustexte.h"

#include <zip.h>

namespace kasto::engine {

QString grundText(Grund grund, int zipFehler)
{
    switch (grund) {
    case Grund::NichtGefunden: return texte::grundNichtGefunden();
    case Grund::NichtLesbar: return texte::grundNichtLesbar();
    case Grund::KeinZip: return texte::grundKeinZip();
    case Grund::Beschaedigt: return texte::grundBeschaedigt();
    case Grund::Crc: return texte::grundCrc();
    case Grund::Daten: return texte::grundDaten();
    case Grund::FalschesPasswort: return texte::grundFalschesPasswort();
    case Grund::KeinPasswort: return texte::grundKeinPasswort();
    case Grund::Verfahren: return texte::grundVerfahren();
    case Grund::Verschluesselung: return texte::grundVerschluesselung();
    case Grund::Symlink: return texte::grundSymlink();
    case Grund::Ordner: return texte::grundOrdner();
    case Grund::Schreiben: return texte::grundSchreiben();
    case Grund::Schreibgeschuetzt: return texte::grundSchreibgeschuetzt();
    case Grund::Vorspann: return texte::grundVorspann();
    case Grund::Speicher: return texte::grundSpeicher();
    case Grund::Abgebrochen: return texte::grundAbgebrochen();
    // zip_error_strerror needs a zip_error_t, so one is built from the bare code. Its text becomes
    // a QString before zip_error_fini releases the struct.
    case Grund::Libzip: {
        zip_error_t e;
        zip_error_init_with_code(&e, zipFehler);
        const QString text = texte::grundLibzip(zipFehler, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return text;
    }
    // Every reason without a case here gets an empty tail, for example Ok, Groesse, UnsichererName
    // or the call reasons.
    default: return {};
    }
}

Grund grundVonZip(int zipFehler)
{
    switch (zipFehler) {
    case ZIP_ER_OK: return Grund::Ok;
    case ZIP_ER_NOZIP: return Grund::KeinZip;
    case ZIP_ER_NOENT: return Grund::NichtGefunden;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return Grund::NichtLesbar;
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return Grund::Beschaedigt;
    case ZIP_ER_CRC: return Grund::Crc;
    case ZIP_ER_ZLIB: return Grund::Daten;
    case ZIP_ER_WRONGPASSWD: return Grund::FalschesPasswort;
    case ZIP_ER_NOPASSWD: return Grund::KeinPasswort;
    case ZIP_ER_COMPNOTSUPP: return Grund::Verfahren;
    case ZIP_ER_ENCRNOTSUPP: return Grund::Verschluesselung;
    case ZIP_ER_MEMORY: return Grund::Speicher;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME: return Grund::Schreiben;
    case ZIP_ER_RDONLY: return Grund::Schreibgeschuetzt;
    case ZIP_ER_CANCELLED: return Grund::Abgebrochen;
    // For example ZIP_ER_INTERNAL lands here, and grundText(Grund::Libzip, code) can still name
    // it.
    default: return Grund::Libzip;
    }
}

Grund Ergebnis::ursache() const
{
    if (grund != Grund::Ok)
        return grund;
    // Going backwards makes the latest failure win. Skipped entries are passed over, so a run
    // whose only problems are skips yields Ok.
    for (auto it = probleme.crbegin(); it != probleme.crend(); ++it) {
        if (it->grund != Grund::Uebersprungen)
            return it->grund;
    }
    return Grund::Ok;
}

void Ergebnis::zaehle(const EintragErgebnis &eintrag)
{
    if (eintrag.grund == Grund::Ok) {
        ++erledigt;
        return;
    }
    if (eintrag.grund == Grund::Uebersprungen)
        ++uebersprungen;
    else
        ++fehlgeschlagen;
    // Failed and skipped entries both land here, in the order they were counted.
    probleme.append(eintrag);
}

bool Ergebnis::scheitert(Grund g, const QString &t, int zipCode)
{
    grund = g;
    text = t;
    zipFehler = zipCode;
    // Overwrites any reason, text and code set before.
    return false;
}

} // namespace kasto::engine
