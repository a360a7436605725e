// kasto-sfx: the self-extractor that Kasto puts in front of a ZIP archive. It reads the ZIP data
// appended to its own file and extracts, tests or lists it. Plain C++; the archive is read by
// archiv.h, and everything the operating system has to do is in plattform.h.
#include "archiv.h"
#include "plattform.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sfx::Archiv;
using sfx::Art;
using sfx::Eintrag;
using sfx::Ergebnis;
using sfx::kMethodeAes;
using sfx::kVerschluesselt;
using sfx::Senke;

// ---------------------------------------------------------------- output

void meldung(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void fehlerMeldung(const char *format, ...)
{
    std::fflush(stdout);
    std::fputs("Fehler: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void frage(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- extraction

struct Optionen {
    bool liste = false;
    bool test = false;
    bool alleErsetzen = false;
    std::string ziel;
    bool zielGegeben = false;
    std::string passwort;
    bool passwortGegeben = false;
};

struct Lauf {
    Archiv archiv;
    Optionen opt;
    std::string passwort;
    bool passwortBekannt = false;
    bool keineErsetzen = false;
    unsigned ok = 0;
    unsigned fehler = 0;
};

// Why a name must not be written: absolute, drive letter, ".." or an empty part in the middle.
const char *unsichererName(const std::string &name, std::vector<std::string> &teile)
{
    teile.clear();
    if (name.empty())
        return "leerer Name";
    if (name[0] == '/')
        return "absoluter Pfad";
    if (name.size() >= 2 && name[1] == ':')
        return "Laufwerksangabe";
    std::string teil;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (teil == "..")
                return "\"..\" im Pfad";
            if (!teil.empty() && teil != ".")
                teile.push_back(teil);
            teil.clear();
        } else {
#ifdef _WIN32
            if (name[i] == ':')
                return "\":\" im Namen";
#endif
            teil.push_back(name[i]);
        }
    }
    if (teile.empty())
        return "leerer Name";
    return nullptr;
}

bool passwortHolen(Lauf &l, const Eintrag &e, bool nochmal)
{
    if (l.opt.passwortGegeben) {
        if (nochmal)
            return false;
        l.passwort = l.opt.passwort;
        return true;
    }
    if (l.passwortBekannt && !nochmal)
        return true;
    if (nochmal)
        frage("Falsches Passwort. ");
    std::string text = "Passwort für " + e.name + " (leer = überspringen): ";
    frage(text.c_str());
    std::string zeile;
    if (!sfx::zeileLesen(zeile, true) || zeile.empty())
        return false;
    l.passwort = zeile;
    l.passwortBekannt = true;
    return true;
}

// Reads the entry, asking for the password as long as the user gives one.
Ergebnis lesenMitPasswort(Lauf &l, const Eintrag &e, Senke senke, void *kontext, bool (*neuStart)(void *),
                          std::string &fehler)
{
    const bool verschluesselt = (e.flags & kVerschluesselt) || e.methode == kMethodeAes;
    if (verschluesselt && !passwortHolen(l, e, false)) {
        fehler = "kein Passwort";
        return Ergebnis::Fehler;
    }
    for (;;) {
        const Ergebnis r = sfx::eintragLesen(l.archiv, e, verschluesselt ? l.passwort : std::string(), senke,
                                        kontext, fehler);
        if (r != Ergebnis::FalschesPasswort)
            return r;
        if (!passwortHolen(l, e, true)) {
            fehler = "falsches Passwort";
            return Ergebnis::Fehler;
        }
        if (!neuStart(kontext)) {
            fehler = "Schreibfehler";
            return Ergebnis::Fehler;
        }
    }
}

struct Ausgabe {
    FILE *datei = nullptr;
    std::string pfad;
};

bool schreiben(void *k, const uint8_t *p, size_t n)
{
    auto *a = static_cast<Ausgabe *>(k);
    return std::fwrite(p, 1, n, a->datei) == n;
}

bool vonVorn(void *k)
{
    auto *a = static_cast<Ausgabe *>(k);
    return sfx::leeren(a->datei);
}

bool verwerfen(void *, const uint8_t *, size_t)
{
    return true;
}

bool nichts(void *)
{
    return true;
}

std::string verbinden(const std::string &ordner, const std::string &name)
{
    if (ordner.empty())
        return name;
    const char letzt = ordner.back();
    if (letzt == '/' || letzt == '\\')
        return ordner + name;
    return ordner + "/" + name;
}

// Creates the folders of `teile[0 .. bis)` below the target; none of them may be a link.
bool ordnerKette(const std::string &ziel, const std::vector<std::string> &teile, size_t bis, std::string &pfad,
                 std::string &fehler)
{
    pfad = ziel;
    for (size_t i = 0; i < bis; ++i) {
        pfad = verbinden(pfad, teile[i]);
        switch (sfx::art(pfad)) {
        case Art::Ordner: break;
        case Art::Fehlt:
            if (!sfx::ordnerAnlegen(pfad)) {
                fehler = "Ordner kann nicht angelegt werden";
                return false;
            }
            break;
        case Art::Link: fehler = "symbolischer Link im Pfad (" + pfad + ")"; return false;
        default: fehler = "im Weg liegt eine Datei (" + pfad + ")"; return false;
        }
    }
    return true;
}

// True: write it. Asks unless -y or an earlier "alle"/"keine" answer decides.
bool ersetzenErlaubt(Lauf &l, const std::string &name)
{
    if (l.opt.alleErsetzen)
        return true;
    if (l.keineErsetzen)
        return false;
    for (;;) {
        const std::string text = "Die Datei " + name + " existiert bereits. Ersetzen? [j]a, [n]ein, [a]lle, [k]eine: ";
        frage(text.c_str());
        std::string zeile;
        if (!sfx::zeileLesen(zeile, false)) {
            std::fputc('\n', stdout);
            return false;
        }
        if (zeile == "j" || zeile == "J")
            return true;
        if (zeile == "n" || zeile == "N")
            return false;
        if (zeile == "a" || zeile == "A") {
            l.opt.alleErsetzen = true;
            return true;
        }
        if (zeile == "k" || zeile == "K") {
            l.keineErsetzen = true;
            return false;
        }
    }
}

void zeitUebernehmen(const std::string &pfad, const Eintrag &e)
{
    sfx::zeitSetzen(pfad, 1980 + (e.dosDatum >> 9), (e.dosDatum >> 5) & 15, e.dosDatum & 31, e.dosZeit >> 11,
                    (e.dosZeit >> 5) & 63, (e.dosZeit & 31) * 2);
}

void entpacken(Lauf &l, const Eintrag &e)
{
    std::vector<std::string> teile;
    if (const char *grund = unsichererName(e.name, teile)) {
        fehlerMeldung("%s: unsicherer Name (%s), nicht entpackt.", e.name.c_str(), grund);
        ++l.fehler;
        return;
    }
    if (e.istLink()) {
        fehlerMeldung("%s: symbolische Links werden nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    }
    std::string fehler, pfad;
    if (e.istOrdner()) {
        if (!ordnerKette(l.opt.ziel, teile, teile.size(), pfad, fehler)) {
            fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
            ++l.fehler;
        }
        return;
    }
    std::string ordner;
    if (!ordnerKette(l.opt.ziel, teile, teile.size() - 1, ordner, fehler)) {
        fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
        ++l.fehler;
        return;
    }
    pfad = verbinden(ordner, teile.back());
    switch (sfx::art(pfad)) {
    case Art::Fehlt: break;
    case Art::Datei:
        if (!ersetzenErlaubt(l, e.name)) {
            meldung("übersprungen: %s", e.name.c_str());
            return;
        }
        break;
    case Art::Link:
        fehlerMeldung("%s: am Ziel liegt ein symbolischer Link, nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    default:
        fehlerMeldung("%s: am Ziel liegt ein Ordner, nicht entpackt.", e.name.c_str());
        ++l.fehler;
        return;
    }

    // Written under a temporary name; only intact data replaces the target.
    Ausgabe aus;
    for (unsigned n = 0; !aus.datei && n < 1000; ++n) {
        aus.pfad = verbinden(ordner, ".kasto-sfx-" + std::to_string(n) + ".tmp");
        aus.datei = sfx::neuAnlegen(aus.pfad);
    }
    if (!aus.datei) {
        fehlerMeldung("%s: Datei kann nicht angelegt werden.", e.name.c_str());
        ++l.fehler;
        return;
    }
    meldung("entpacke: %s", e.name.c_str());
    const Ergebnis r = lesenMitPasswort(l, e, schreiben, &aus, vonVorn, fehler);
    const bool geschlossen = std::fclose(aus.datei) == 0;
    if (r != Ergebnis::Ok || !geschlossen) {
        sfx::loeschen(aus.pfad);
        fehlerMeldung("%s: %s.", e.name.c_str(), r == Ergebnis::Ok ? "Schreibfehler" : fehler.c_str());
        ++l.fehler;
        return;
    }
    if (const unsigned m = e.unixModus())
        sfx::rechteSetzen(aus.pfad, m);
    zeitUebernehmen(aus.pfad, e);
    if (!sfx::ersetzen(aus.pfad, pfad)) {
        sfx::loeschen(aus.pfad);
        fehlerMeldung("%s: Datei kann nicht ersetzt werden.", e.name.c_str());
        ++l.fehler;
        return;
    }
    ++l.ok;
}

void pruefen(Lauf &l, const Eintrag &e)
{
    if (e.istOrdner())
        return;
    std::string fehler;
    const Ergebnis r = lesenMitPasswort(l, e, verwerfen, nullptr, nichts, fehler);
    if (r == Ergebnis::Ok) {
        meldung("ok: %s", e.name.c_str());
        ++l.ok;
    } else {
        fehlerMeldung("%s: %s.", e.name.c_str(), fehler.c_str());
        ++l.fehler;
    }
}

std::string zahl(uint64_t n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ".");
    return s;
}

void liste(Lauf &l)
{
    uint64_t summe = 0;
    unsigned dateien = 0;
    for (const Eintrag &e : l.archiv.eintraege) {
        char datum[32];
        std::snprintf(datum, sizeof datum, "%02u.%02u.%04u %02u:%02u", unsigned(e.dosDatum & 31),
                      unsigned((e.dosDatum >> 5) & 15), unsigned(1980 + (e.dosDatum >> 9)),
                      unsigned(e.dosZeit >> 11), unsigned((e.dosZeit >> 5) & 63));
        const bool geheim = (e.flags & kVerschluesselt) || e.methode == kMethodeAes;
        meldung("%12s  %s  %s%s", zahl(e.groesse).c_str(), datum, e.name.c_str(), geheim ? "  *" : "");
        if (!e.istOrdner()) {
            summe += e.groesse;
            ++dateien;
        }
    }
    meldung("%u Dateien, %s Bytes.", dateien, zahl(summe).c_str());
}

// The target folder the user named, with any missing parent folders.
bool ordnerMitEltern(const std::string &pfad)
{
    for (size_t i = 1; i < pfad.size(); ++i) {
        if ((pfad[i] == '/' || pfad[i] == '\\') && pfad[i - 1] != ':' && sfx::art(pfad.substr(0, i)) == Art::Fehlt)
            sfx::ordnerAnlegen(pfad.substr(0, i));
    }
    return sfx::ordnerAnlegen(pfad) && sfx::art(pfad) == Art::Ordner;
}

void hilfe()
{
    meldung("Kasto SFX-Archiv: entpackt die angehängten Dateien.\n"
            "Aufruf: kasto-sfx [-l | -t] [-d ORDNER] [-p PASSWORT] [-y]\n"
            "  -l           Inhalt auflisten\n"
            "  -t           Archiv testen\n"
            "  -d ORDNER    in ORDNER entpacken (ohne Angabe wird gefragt)\n"
            "  -p PASSWORT  Passwort für verschlüsselte Dateien\n"
            "  -y           vorhandene Dateien ohne Rückfrage ersetzen");
}

} // namespace

int main(int argc, char **argv)
{
    sfx::konsoleEinrichten();
    Lauf l;
    const std::vector<std::string> args = sfx::argumente(argc, argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-l") {
            l.opt.liste = true;
        } else if (a == "-t") {
            l.opt.test = true;
        } else if (a == "-y") {
            l.opt.alleErsetzen = true;
        } else if ((a == "-d" || a == "-p") && i + 1 < args.size()) {
            if (a == "-d") {
                l.opt.ziel = args[++i];
                l.opt.zielGegeben = true;
            } else {
                l.opt.passwort = args[++i];
                l.opt.passwortGegeben = true;
            }
        } else if (a == "-h" || a == "--help" || a == "/?") {
            hilfe();
            return 0;
        } else {
            fehlerMeldung("unbekannte Angabe \"%s\".", a.c_str());
            hilfe();
            return 1;
        }
    }

    const std::string selbst = sfx::eigenerPfad();
    l.archiv.datei = selbst.empty() ? nullptr : sfx::lesenOeffnen(selbst);
    if (!l.archiv.datei) {
        fehlerMeldung("Die Programmdatei kann nicht geöffnet werden.");
        return 1;
    }
    std::string fehler;
    if (!sfx::archivLesen(l.archiv, fehler)) {
        fehlerMeldung("%s", fehler.c_str());
        return 1;
    }

    if (l.opt.liste) {
        liste(l);
        return 0;
    }

    uint64_t summe = 0;
    unsigned dateien = 0;
    for (const Eintrag &e : l.archiv.eintraege) {
        if (!e.istOrdner()) {
            summe += e.groesse;
            ++dateien;
        }
    }
    if (l.opt.test) {
        meldung("Teste %u Dateien (%s Bytes).", dateien, zahl(summe).c_str());
        for (const Eintrag &e : l.archiv.eintraege)
            pruefen(l, e);
        meldung("%u Dateien geprüft, %u fehlerhaft.", l.ok, l.fehler);
        return l.fehler == 0 ? 0 : 1;
    }

    meldung("Dieses SFX-Archiv enthält %u Dateien (%s Bytes).", dateien, zahl(summe).c_str());
    if (!l.opt.zielGegeben) {
        const std::string hier = sfx::aktuellerOrdner();
        const std::string text = "Zielordner (Eingabetaste = " + hier + "): ";
        frage(text.c_str());
        std::string zeile;
        if (!sfx::zeileLesen(zeile, false))
            std::fputc('\n', stdout);
        l.opt.ziel = zeile.empty() ? hier : zeile;
    }
    if (l.opt.ziel.empty())
        l.opt.ziel = ".";
    switch (sfx::art(l.opt.ziel)) {
    case Art::Ordner:
    case Art::Link: break; // a link the user names himself is his choice
    case Art::Fehlt:
        if (ordnerMitEltern(l.opt.ziel))
            break;
        [[fallthrough]];
    default:
        fehlerMeldung("Der Zielordner \"%s\" kann nicht angelegt werden.", l.opt.ziel.c_str());
        return 1;
    }
    meldung("Entpacke nach %s", l.opt.ziel.c_str());
    for (const Eintrag &e : l.archiv.eintraege)
        entpacken(l, e);
    meldung("%u Dateien entpackt, %u Fehler.", l.ok, l.fehler);
    return l.fehler == 0 ? 0 : 1;
}
