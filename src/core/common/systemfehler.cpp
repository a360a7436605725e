/*
 * Turns system error numbers into German phrases and opens files for reading in a way that yields
 * such a number on failure. systemFehlerText maps the common errno values, with several values
 * that look the same to the user sharing one phrase. oeffneZumLesen first opens with the system's
 * own call to learn the cause, then hands the file to QFile.
 */
#include "core/common/systemfehler.h"

#include "core/common/dateisystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kasto {

QString systemFehlerText(int fehlernummer)
{
    switch (fehlernummer) {
    case 0: return u"Schreib- oder Lesefehler"_s;
    case ENOSPC: return u"Kein Platz mehr auf dem Datenträger"_s;
#ifdef EDQUOT
    case EDQUOT: return u"Speicherkontingent (Quota) auf dem Datenträger ausgeschöpft"_s;
#endif
    case EFBIG: return u"Datei zu groß für den Datenträger oder die erlaubte Dateigröße"_s;
    case EROFS: return u"Datenträger ist schreibgeschützt"_s;
    case EACCES:
    case EPERM: return u"Keine Berechtigung"_s;
    case EIO: return u"Ein-/Ausgabefehler des Datenträgers"_s;
    case ENOENT: return u"Datei oder Ordner nicht gefunden"_s;
    case EEXIST: return u"Datei existiert bereits"_s;
    case EISDIR: return u"Ist ein Ordner"_s;
    case ENOTDIR: return u"Ein Teil des Pfads ist kein Ordner"_s;
    case ENAMETOOLONG: return u"Name zu lang"_s;
    case ELOOP: return u"Zu viele symbolische Links im Pfad"_s;
    case EMFILE:
    case ENFILE: return u"Zu viele offene Dateien"_s;
    case ENOMEM: return u"Zu wenig Speicher"_s;
    case ETXTBSY:
    case EBUSY: return u"Datei ist in Benutzung"_s;
    case ENXIO:
    case ENODEV:
#ifdef ESTALE
    case ESTALE:
#endif
        return u"Datenträger ist nicht mehr erreichbar"_s;
    case EXDEV: return u"Ziel liegt auf einem anderen Datenträger"_s;
    default: break;
    }
    // Rare causes keep the system's own words behind their number.
    return u"Systemfehler %1 (%2)"_s.arg(fehlernummer).arg(QString::fromLocal8Bit(std::strerror(fehlernummer)));
}

bool oeffneZumLesen(QFile &datei, int *fehlernummer)
{
    // The system's own open tells the cause; QFile then opens by name, which it keeps (opened
    // from a descriptor it would forget it).
    const int fd = sys::oeffne(sys::name(datei.fileName()), O_RDONLY);
    // errno is read at once, before close or any other call can change it.
    if (fd < 0) {
        *fehlernummer = errno;
        return false;
    }
    // A folder opens with O_RDONLY without error, so fstat checks the type and reports EISDIR
    // instead.
    struct stat sb {};
    const bool ordner = ::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode);
    ::close(fd);
    if (ordner) {
        *fehlernummer = EISDIR;
        return false;
    }
    // errno is cleared so that a value left over from earlier calls is not blamed. When QFile
    // fails without setting errno, EIO is reported.
    errno = 0;
    if (datei.open(QIODevice::ReadOnly))
        return true;
    *fehlernummer = errno != 0 ? errno : EIO;
    return false;
}

} // namespace kasto
