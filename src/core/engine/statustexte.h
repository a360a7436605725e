#pragma once
// Every status and progress text of the ZIP components. The windows read a few of them:
// a listing that ends well leaves a text beginning with "Lade"; an archive with leading bytes
// leaves one containing "extra bytes" whose characters 42 to 92 are shown on their own; removing
// reports "deleting: " per entry and a text containing "empty" when the archive was emptied.
// A call stopped by the user leaves a text beginning with "Abgebrochen" that says how far it got.
// Names from archives and folders go into the texts without their control characters.

#include "core/common/zeilentext.h"

#include <QDir>
#include <QString>
#include <string_view>

namespace kasto::engine::texte {

using namespace Qt::StringLiterals;

// A name as a text may show it.
inline QString sichtbar(const QString &name) { return kasto::ohneSteuerzeichen(name); }
// A path of the file system as the platform writes it ("\" on Windows).
inline QString nativ(const QString &pfad) { return QDir::toNativeSeparators(pfad); }

// Fixed-length lead-in: the window shows only what follows it (from character 42 on).
inline constexpr std::u16string_view sfxVorspannPrefix = u"Archiv gelesen; es hat extra bytes vorn: ";
static_assert(sfxVorspannPrefix.size() == 41);

// --- listing -------------------------------------------------------------------------------
inline QString ladeStart(const QString &archiv) { return u"Lade %1 ..."_s.arg(nativ(archiv)); }
inline QString ladeFertig(const QString &archiv, qint64 eintraege)
{
    return u"Lade %1: %2 Einträge"_s.arg(nativ(archiv)).arg(eintraege);
}
inline QString listeAbgebrochen(qint64 gelistet, qint64 eintraege)
{
    return u"Abgebrochen: %1 von %2 Einträgen aufgelistet."_s.arg(gelistet).arg(eintraege);
}
// The part from character 42 on, as the main window shows it.
inline QString sfxVorspannPhrase(qint64 bytes) { return u"Vorspann von %1 Bytes"_s.arg(bytes); }
inline QString sfxGeladen(qint64 bytes)
{
    return QString::fromUtf16(sfxVorspannPrefix.data(), qsizetype(sfxVorspannPrefix.size()))
           + sfxVorspannPhrase(bytes);
}

// --- opening -------------------------------------------------------------------------------
inline QString keinArchivName() { return u"Fehler: Kein Archiv angegeben."_s; }
inline QString archivFehler(const QString &archiv, const QString &grund)
{
    return u"Fehler: %1 kann nicht als ZIP-Archiv gelesen werden: %2."_s.arg(nativ(archiv), grund);
}

// --- extracting and testing ----------------------------------------------------------------
inline QString entpacke(const QString &eintrag) { return u"Entpacke %1 ..."_s.arg(sichtbar(eintrag)); }
inline QString teste(const QString &eintrag) { return u"Teste %1 ..."_s.arg(sichtbar(eintrag)); }
inline QString entpacktOk(const QString &eintrag) { return u"Entpackt: %1"_s.arg(sichtbar(eintrag)); }
inline QString getestetOk(const QString &eintrag) { return u"OK: %1"_s.arg(sichtbar(eintrag)); }
inline QString eintragFehler(const QString &eintrag, const QString &grund)
{
    return u"Fehler bei %1: %2 – nicht entpackt."_s.arg(sichtbar(eintrag), sichtbar(grund));
}
inline QString testFehler(const QString &eintrag, const QString &grund)
{
    return u"Fehler bei %1: %2."_s.arg(sichtbar(eintrag), sichtbar(grund));
}
inline QString eintragNichtGefunden(const QString &eintrag)
{
    return u"Fehler: Eintrag %1 ist nicht im Archiv."_s.arg(sichtbar(eintrag));
}
inline QString unsichererName(const QString &eintrag, const QString &grund)
{
    return u"Abgelehnt: unsicherer Name %1 (%2) – nicht entpackt."_s.arg(sichtbar(eintrag), grund);
}
inline QString ohneNamen() { return u"Abgelehnt: Eintrag ohne Namen – nicht entpackt."_s; }
// `linkziel` "": the text is not worth showing (empty, too long, garbled).
inline QString linkAbgelehnt(const QString &eintrag, const QString &linkziel, const QString &grund)
{
    if (linkziel.isEmpty())
        return u"Abgelehnt: symbolischer Link %1 (%2) – nicht entpackt."_s.arg(sichtbar(eintrag), grund);
    return u"Abgelehnt: symbolischer Link %1 → %2 (%3) – nicht entpackt."_s.arg(sichtbar(eintrag), sichtbar(linkziel),
                                                                                 grund);
}
inline QString uebersprungen(const QString &datei)
{
    return u"Übersprungen: %1 existiert bereits."_s.arg(sichtbar(nativ(datei)));
}
inline QString keinZielordner() { return u"Fehler: Kein Zielordner angegeben."_s; }
inline QString zielFehler(const QString &datei, const QString &grund)
{
    return u"Fehler: %1 kann nicht geschrieben werden: %2."_s.arg(sichtbar(nativ(datei)), grund);
}
inline QString teilsEntpackt(qint64 n, qint64 uebersprungen, const QString &ordner)
{
    return u"Fertig: %1 Einträge nach %2 entpackt, %3 vorhandene Datei(en) übersprungen."_s.arg(n)
        .arg(nativ(ordner))
        .arg(uebersprungen);
}
inline QString alleEntpackt(qint64 n, const QString &ordner)
{
    return u"Fertig: %1 Einträge nach %2 entpackt."_s.arg(n).arg(nativ(ordner));
}
inline QString alleGetestet(qint64 n) { return u"Test fertig: %1 Einträge fehlerfrei."_s.arg(n); }
inline QString mitFehlern(qint64 fehler, qint64 n, const QString &letzter)
{
    return u"Fertig mit Fehlern: %1 von %2 Einträgen nicht in Ordnung. Zuletzt: %3"_s.arg(fehler).arg(n).arg(letzter);
}
// Stopped by the user: files finished so far stay, the one begun is gone.
inline QString entpackenAbgebrochen(qint64 fertig, qint64 n)
{
    return u"Abgebrochen: %1 von %2 Einträgen entpackt."_s.arg(fertig).arg(n);
}
inline QString testAbgebrochen(qint64 fertig, qint64 n)
{
    return u"Abgebrochen: %1 von %2 Einträgen getestet."_s.arg(fertig).arg(n);
}
inline QString eintragAbgebrochen(const QString &eintrag, bool test)
{
    return test ? u"Abgebrochen: %1 wurde nicht getestet."_s.arg(sichtbar(eintrag))
                : u"Abgebrochen: %1 wurde nicht entpackt."_s.arg(sichtbar(eintrag));
}

// Reasons (the tail of an error text).
inline QString grundFalschesPasswort() { return u"falsches Passwort"_s; }
inline QString grundKeinPasswort() { return u"kein Passwort angegeben"_s; }
inline QString grundCrc() { return u"CRC-Fehler, Daten beschädigt"_s; }
inline QString grundDaten() { return u"Daten beschädigt"_s; }
inline QString grundKeinZip() { return u"kein ZIP-Archiv"_s; }
inline QString grundNichtGefunden() { return u"Datei nicht gefunden"_s; }
inline QString grundNichtLesbar() { return u"Datei nicht lesbar"_s; }
inline QString grundBeschaedigt() { return u"Archiv beschädigt oder abgeschnitten"_s; }
inline QString grundUeberlappung(const QString &a, const QString &b)
{
    return u"Archiv beschädigt: die Daten von „%1“ und „%2“ überlappen sich (mögliche ZIP-Bombe)"_s.arg(sichtbar(a), sichtbar(b));
}
inline QString grundReichtInsVerzeichnis(const QString &eintrag)
{
    return u"Archiv beschädigt: die Daten von „%1“ reichen ins Inhaltsverzeichnis (mögliche ZIP-Bombe)"_s.arg(sichtbar(eintrag));
}
inline QString grundZuLang(qint64 angegeben)
{
    return u"Größe stimmt nicht: mehr Daten als die angegebenen %1 Bytes"_s.arg(angegeben);
}
inline QString grundZuKurz(qint64 gelesen, qint64 angegeben)
{
    return u"Größe stimmt nicht: %1 statt %2 Bytes"_s.arg(gelesen).arg(angegeben);
}
inline QString grundVerhaeltnis(qint64 gepackt, qint64 groesse)
{
    return u"würde aus %1 gepackten Bytes %2 Bytes machen (mehr als 1000:1, mögliche ZIP-Bombe)"_s.arg(gepackt).arg(groesse);
}
inline QString keinPlatz(const QString &ordner, qint64 noetig, qint64 frei)
{
    return u"Fehler: Nicht genug Platz in %1: die Einträge brauchen %2 Bytes, frei sind %3 Bytes."_s.arg(nativ(ordner))
        .arg(noetig)
        .arg(frei);
}
inline QString grundVerzeichnisUneindeutig() { return u"Archiv beschädigt: Inhaltsverzeichnis nicht eindeutig"_s; }
inline QString grundKeinLokalerKopf()
{
    return u"Archiv beschädigt: die Einträge stehen nicht dort, wo das Inhaltsverzeichnis sie nennt"_s;
}
inline QString grundVerfahren() { return u"Kompressionsverfahren nicht unterstützt"_s; }
inline QString grundVerschluesselung() { return u"Verschlüsselung nicht unterstützt"_s; }
inline QString grundSymlink() { return u"Ziel liegt hinter einem symbolischen Link"_s; }
// Why a name is refused.
inline QString grundAbsolut() { return u"absoluter Pfad"_s; }
inline QString grundLaufwerk() { return u"Laufwerksangabe"_s; }
inline QString grundElternordner() { return u"\"..\" im Pfad"_s; }
inline QString grundNurTrenner() { return u"nur Trennzeichen"_s; }
inline QString grundNurPunkte() { return u"nur \".\" und Trennzeichen"_s; }
inline QString grundSteuerzeichen() { return u"Steuerzeichen im Namen"_s; }
// Why a name is not written although it is safe: an entry of this run is there already.
inline QString grundMehrfach() { return u"Name kommt im Archiv mehrfach vor"_s; }
inline QString grundGrossKlein(const QString &frueher)
{
    return u"gleicher Name wie %1 (der Zielordner unterscheidet Groß- und Kleinschreibung nicht)"_s.arg(
        sichtbar(frueher));
}
// Why a symbolic link is not made.
inline QString grundLinkDraussen() { return u"zeigt aus dem Zielordner hinaus"_s; }
inline QString grundLinkAbsolut() { return u"absolutes Linkziel"_s; }
inline QString grundLinkUnklar() { return u"\"..\" hinter einem Ordner, den es noch nicht gibt"_s; }
inline QString grundLinkSchleife() { return u"zu viele Links hintereinander"_s; }
inline QString grundLinkUngueltig() { return u"leeres, zu langes oder ungültiges Linkziel"_s; }
inline QString grundLinkBesetzt() { return u"an seiner Stelle steht schon ein anderer Link"_s; }
inline QString grundOrdner() { return u"Ordner kann nicht angelegt werden"_s; }
inline QString grundVorspann() { return u"Archiv mit Vorspann kann nicht geändert werden"_s; }
inline QString grundSpeicher() { return u"zu wenig Speicher"_s; }
inline QString grundSchreiben() { return u"Schreibfehler"_s; }
inline QString grundSchreibgeschuetzt() { return u"Archiv ist schreibgeschützt"_s; }
inline QString grundAbgebrochen() { return u"abgebrochen"_s; }
inline QString grundImWeg(bool ordner)
{
    return ordner ? u"an seiner Stelle liegt ein Ordner"_s : u"an seiner Stelle liegt keine gewöhnliche Datei"_s;
}
inline QString grundLibzip(int code, const QString &text) { return u"libzip-Fehler %1 (%2)"_s.arg(code).arg(text); }

// --- adding and removing -------------------------------------------------------------------
inline QString hinzufuegen(const QString &eintrag) { return u"Füge hinzu: %1"_s.arg(sichtbar(eintrag)); }
inline QString hinzugefuegt(qint64 n, qint64 leereOrdner, const QString &archiv)
{
    if (leereOrdner == 0)
        return u"Fertig: %1 Datei(en) zu %2 hinzugefügt."_s.arg(n).arg(nativ(archiv));
    return u"Fertig: %1 Datei(en) und %2 leere(r) Ordner zu %3 hinzugefügt."_s.arg(n)
        .arg(leereOrdner)
        .arg(nativ(archiv));
}
inline QString keineDateien(const QString &angabe) { return u"Keine passenden Dateien: %1"_s.arg(angabe); }
inline QString quelleFehlt(const QString &datei)
{
    return u"Fehler: %1 kann nicht gelesen werden."_s.arg(sichtbar(nativ(datei)));
}
inline QString gleicherName(const QString &datei, const QString &andere, const QString &eintrag)
{
    return u"Fehler: %1 und %2 hätten im Archiv denselben Namen %3 – nichts hinzugefügt."_s.arg(
        sichtbar(nativ(datei)), sichtbar(nativ(andere)), sichtbar(eintrag));
}
inline QString keinPasswortGesetzt() { return u"Abgebrochen: kein Passwort angegeben – nichts hinzugefügt."_s; }
inline QString schreibFehler(const QString &archiv, const QString &grund)
{
    return u"Fehler: %1 konnte nicht geschrieben werden (%2). Das Archiv ist unverändert."_s.arg(nativ(archiv), grund);
}
// Reasons of schreibFehler when a file being added failed: why it could not be read, or how it
// changed while it was read.
inline QString grundQuelle(const QString &datei, const QString &ursache)
{
    return u"%1: %2"_s.arg(nativ(datei), ursache);
}
inline QString grundQuelleGeaendert(const QString &datei, qint64 jetzt, qint64 vorher)
{
    if (jetzt == vorher)
        return u"%1 wurde während des Hinzufügens verändert"_s.arg(nativ(datei));
    return u"%1 wurde während des Hinzufügens verändert: %2 statt %3 Bytes"_s.arg(nativ(datei)).arg(jetzt).arg(vorher);
}
inline QString hinzufuegenAbgebrochen(const QString &archiv)
{
    return u"Abgebrochen: nichts hinzugefügt, %1 ist unverändert."_s.arg(nativ(archiv));
}
inline QString anlegenAbgebrochen(const QString &archiv)
{
    return u"Abgebrochen: nichts hinzugefügt, %1 wurde nicht angelegt."_s.arg(nativ(archiv));
}
inline QString entfernenAbgebrochen(const QString &archiv)
{
    return u"Abgebrochen: nichts entfernt, %1 ist unverändert."_s.arg(nativ(archiv));
}
// An archive that cannot be read is not changed, whatever was asked.
inline QString nichtGeaendert(const QString &archiv, const QString &grund)
{
    return u"Fehler: %1 kann nicht als ZIP-Archiv gelesen werden (%2). Es wurde nichts geändert."_s.arg(nativ(archiv),
                                                                                                        grund);
}
inline QString loesche(const QString &eintrag) { return u"deleting: %1"_s.arg(sichtbar(eintrag)); }
inline QString archivLeer(const QString &archiv)
{
    return u"Archiv %1 ist leer (empty) und wurde entfernt."_s.arg(nativ(archiv));
}
inline QString nichtsGeloescht(const QString &muster) { return u"Kein Eintrag passt zu %1."_s.arg(sichtbar(muster)); }
inline QString eintragFehltZumLoeschen(const QString &name)
{
    return u"Kein Eintrag heißt %1."_s.arg(sichtbar(name));
}

} // namespace kasto::engine::texte
