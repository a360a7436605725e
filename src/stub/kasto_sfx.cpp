// kasto-sfx: the self-extractor that Kasto puts in front of a ZIP archive. It reads the ZIP data
// appended to its own file and extracts, tests or lists it. Plain C++ and zlib; the archive is
// read by archiv.h, and everything the operating system has to do is in plattform.h.
#include "archiv.h"
#include "plattform.h"

#include "lauf.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using sfx::anzeigeName;
using sfx::Archiv;
using sfx::Art;
using sfx::Eintrag;
using sfx::Ergebnis;
using sfx::Senke;
using sfx::verbinden;
using sfx::zahl;

// ---------------------------------------------------------------- output

// The formatted text, for sfx::textAusgeben.
std::string formatiert(const char *format, va_list args)
{
    va_list kopie;
    va_copy(kopie, args);
    const int n = std::vsnprintf(nullptr, 0, format, kopie);
    va_end(kopie);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void meldung(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    sfx::textAusgeben(stdout, formatiert(format, args) + '\n');
    va_end(args);
    std::fflush(stdout);
}

void fehlerAusgeben(const char *format, va_list args)
{
    std::fflush(stdout);
    sfx::textAusgeben(stderr, "Fehler: " + formatiert(format, args) + '\n');
    std::fflush(stderr);
}

void fehlerMeldung(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fehlerAusgeben(format, args);
    va_end(args);
}

void frage(const char *text)
{
    sfx::textAusgeben(stdout, text);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- extraction

// Entries above this size that would grow more than kVerhaeltnis times their packed size are
// refused unless --no-ratio-limit allows them (deflate itself reaches about 1030:1 on zeros).
constexpr uint64_t kVerhaeltnisAb = uint64_t(16) << 20;
constexpr uint64_t kVerhaeltnis = 1000;
// Longer link texts than the system takes are refused without being read.
constexpr uint64_t kLinkLaengster = 4095;

struct Optionen {
    bool liste = false;
    bool test = false;
    bool alleErsetzen = false;
    bool ohneVerhaeltnis = false;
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
    // The links made in this run (path below the target -> text), and every path below the
    // target that resolving them went through: a new link there can change where they lead.
    std::map<std::string, std::string> links;
    std::set<std::string> besucht;
};

// An entry that failed: reported and counted.
void fehlschlag(Lauf &l, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fehlerAusgeben(format, args);
    va_end(args);
    ++l.fehler;
}

// Why an entry cannot be extracted under its name, "" when it can; `teile` gets its parts below
// the target ("." parts left out). Names are taken as they are: ".." and roots are refused, not
// mended.
std::string namensFehler(const std::string &name, std::vector<std::string> &teile)
{
    teile.clear();
    if (name.empty())
        return "leerer Name";
    if (sfx::hatSteuerzeichen(name))
        return "Steuerzeichen im Namen";
    if (name.find_first_not_of('/') == std::string::npos)
        return "Name nur aus Trennzeichen";
    if (name[0] == '/')
        return "unsicherer Name (absoluter Pfad)";
    if (name.size() >= 2 && name[1] == ':')
        return "unsicherer Name (Laufwerksangabe)";
    std::string teil;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (teil == "..")
                return "unsicherer Name (\"..\" im Pfad)";
            if (!teil.empty() && teil != ".")
                teile.push_back(teil);
            teil.clear();
        } else {
#ifdef _WIN32
            if (name[i] == ':')
                return "unsicherer Name (\":\" im Namen)";
#endif
            teil.push_back(name[i]);
        }
    }
    return {};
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
    std::string text = "Passwort für " + anzeigeName(e.name) + " (leer = überspringen): ";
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
    const bool verschluesselt = e.verschluesselt();
    if (verschluesselt && !passwortHolen(l, e, false)) {
        fehler = "kein Passwort";
        return Ergebnis::Fehler;
    }
    for (;;) {
        const Ergebnis r = sfx::eintragLesen(l.archiv, e, verschluesselt ? l.passwort : std::string(), senke, kontext,
                                             fehler);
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

// A file being written, and the errno of its first failed write.
struct Ausgabe {
    sfx::NeueDatei datei;
    int fehler = 0;
};

bool schreiben(void *k, const uint8_t *p, size_t n)
{
    auto *a = static_cast<Ausgabe *>(k);
    errno = 0;
    if (std::fwrite(p, 1, n, a->datei.datei()) == n)
        return true;
    a->fehler = errno;
    return false;
}

bool vonVorn(void *k)
{
    return static_cast<Ausgabe *>(k)->datei.leeren();
}

bool verwerfen(void *, const uint8_t *, size_t)
{
    return true;
}

bool nichts(void *)
{
    return true;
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
        case Art::Link: fehler = "symbolischer Link im Pfad (" + anzeigeName(pfad) + ")"; return false;
        default: fehler = "im Weg liegt eine Datei (" + anzeigeName(pfad) + ")"; return false;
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

sfx::Zeit zeitVon(const Eintrag &e)
{
    sfx::Zeit z;
    if (e.hatUnixZeit) {
        z.utc = true;
        z.sekunden = e.unixZeit;
        return z;
    }
    z.jahr = 1980 + (e.dosDatum >> 9);
    z.monat = (e.dosDatum >> 5) & 15;
    z.tag = e.dosDatum & 31;
    z.stunde = e.dosZeit >> 11;
    z.minute = (e.dosZeit >> 5) & 63;
    z.sekunde = (e.dosZeit & 31) * 2;
    return z;
}

// What is at the place of a file or link to be written. True: write it there (`ersetzen`: over
// the file that is there); false: reported or skipped.
bool platzFrei(Lauf &l, const std::string &pfad, const std::string &name, bool &ersetzen)
{
    ersetzen = false;
    switch (sfx::art(pfad)) {
    case Art::Fehlt: return true;
    case Art::Datei:
        if (!ersetzenErlaubt(l, name)) {
            meldung("übersprungen: %s", name.c_str());
            return false;
        }
        ersetzen = true;
        return true;
    case Art::Link:
        fehlschlag(l, "%s: am Ziel liegt ein symbolischer Link, nicht entpackt.", name.c_str());
        return false;
    default: fehlschlag(l, "%s: am Ziel liegt ein Ordner, nicht entpackt.", name.c_str()); return false;
    }
}

// The folders of a file or link and what is at its place: false when reported or skipped,
// else `ordner` and `pfad` say where it goes and `ersetzen` whether over an existing file.
bool zielVorbereiten(Lauf &l, const std::vector<std::string> &teile, const std::string &name, std::string &ordner,
                     std::string &pfad, bool &ersetzen)
{
    std::string fehler;
    if (!ordnerKette(l.opt.ziel, teile, teile.size() - 1, ordner, fehler)) {
        fehlschlag(l, "%s: %s.", name.c_str(), fehler.c_str());
        return false;
    }
    pfad = verbinden(ordner, teile.back());
    return platzFrei(l, pfad, name, ersetzen);
}

#ifndef _WIN32
// ---------------------------------------------------------------- symbolic links

bool merken(void *k, const uint8_t *p, size_t n)
{
    static_cast<std::string *>(k)->append(reinterpret_cast<const char *>(p), n);
    return true;
}

bool vergessen(void *k)
{
    static_cast<std::string *>(k)->clear();
    return true;
}

std::string pfadVon(const std::vector<std::string> &teile, size_t bis)
{
    std::string p;
    for (size_t i = 0; i < bis; ++i)
        p += (i ? "/" : "") + teile[i];
    return p;
}

std::vector<std::string> teileVon(const std::string &pfad)
{
    std::vector<std::string> teile;
    for (size_t i = 0, j; i <= pfad.size(); i = j + 1) {
        j = pfad.find('/', i);
        if (j == std::string::npos)
            j = pfad.size();
        teile.push_back(pfad.substr(i, j - i));
    }
    return teile;
}

// The text of the link at `rel` below the target: one made in this run, or one found on disk.
bool linkUnter(const Lauf &l, const std::string &rel, std::string &text)
{
    const auto it = l.links.find(rel);
    if (it != l.links.end()) {
        text = it->second;
        return true;
    }
    const std::string pfad = verbinden(l.opt.ziel, rel);
    return sfx::art(pfad) == Art::Link && sfx::linkLesen(pfad, text);
}

enum class Weg { Innen, Hinaus, Schleife };

// Follows `text` from the folder `stapel` (its parts below the target) the way the system
// resolves a link: links met on the way are followed, and ".." goes up from where they led.
Weg wegVon(Lauf &l, std::vector<std::string> &stapel, const std::string &text, unsigned &spruenge)
{
    if (text.empty() || text[0] == '/')
        return Weg::Hinaus;
    for (const std::string &teil : teileVon(text)) {
        if (teil.empty() || teil == ".")
            continue;
        if (teil == "..") {
            if (stapel.empty())
                return Weg::Hinaus;
            stapel.pop_back();
            continue;
        }
        stapel.push_back(teil);
        const std::string rel = pfadVon(stapel, stapel.size());
        l.besucht.insert(rel);
        std::string weiter;
        if (linkUnter(l, rel, weiter)) {
            // As many links in a row as Linux follows
            if (++spruenge > 40)
                return Weg::Schleife;
            stapel.pop_back();
            if (const Weg w = wegVon(l, stapel, weiter, spruenge); w != Weg::Innen)
                return w;
        }
    }
    return Weg::Innen;
}

// Where the link `rel` (already in l.links) leads and, where it stands on the way of others,
// whether every link of this run still leads to a place inside the target.
Weg linksInnen(Lauf &l, const std::string &rel)
{
    const bool alle = l.besucht.count(rel) > 0;
    for (const auto &[pfad, text] : l.links) {
        if (!alle && pfad != rel)
            continue;
        std::vector<std::string> stapel = teileVon(pfad);
        stapel.pop_back();
        unsigned spruenge = 0;
        if (const Weg w = wegVon(l, stapel, text, spruenge); w != Weg::Innen)
            return w;
    }
    return Weg::Innen;
}

// A symbolic link is made only when it and every link before it lead to a place inside the
// target; a later entry never writes through it (ordnerKette and platzFrei refuse links).
void linkEntpacken(Lauf &l, const Eintrag &e, const std::vector<std::string> &teile, const std::string &name)
{
    std::string ordner, fehler, text;
    if (e.groesse > kLinkLaengster) {
        fehlschlag(l, "%s: Linkziel ist zu lang, nicht entpackt.", name.c_str());
        return;
    }
    if (lesenMitPasswort(l, e, merken, &text, vergessen, fehler) != Ergebnis::Ok) {
        fehlschlag(l, "%s: %s.", name.c_str(), fehler.c_str());
        return;
    }
    if (text.empty() || text.find('\0') != std::string::npos) {
        fehlschlag(l, "%s: ungültiges Linkziel, nicht entpackt.", name.c_str());
        return;
    }
    std::string pfad;
    bool ersetzen = false;
    if (!zielVorbereiten(l, teile, name, ordner, pfad, ersetzen))
        return;
    const std::string rel = pfadVon(teile, teile.size());
    l.links[rel] = text;
    if (const Weg w = linksInnen(l, rel); w != Weg::Innen) {
        l.links.erase(rel);
        fehlschlag(l, "%s: symbolischer Link auf %s %s, nicht entpackt.", name.c_str(), anzeigeName(text).c_str(),
                   w == Weg::Schleife ? "endet in einer Schleife von Links" : "führt aus dem Zielordner hinaus");
        return;
    }
    meldung("entpacke: %s -> %s", name.c_str(), anzeigeName(text).c_str());
    if (!sfx::linkAnlegen(text, ordner, pfad, ersetzen)) {
        l.links.erase(rel);
        fehlschlag(l, "%s: Link kann nicht angelegt werden.", name.c_str());
        return;
    }
    sfx::zeitSetzen(pfad, zeitVon(e));
    ++l.ok;
}
#endif

// ---------------------------------------------------------------- the entries

// An entry far above the ratio deflate reaches on real data is a bomb until the user says not.
bool zuStarkGepackt(const Eintrag &e)
{
    return e.groesse > kVerhaeltnisAb && e.kompGroesse <= e.groesse / kVerhaeltnis;
}

void dateiEntpacken(Lauf &l, const Eintrag &e, const std::vector<std::string> &teile, const std::string &name)
{
    std::string ordner, pfad, fehler;
    bool ersetzen = false;
    if (!zielVorbereiten(l, teile, name, ordner, pfad, ersetzen))
        return;
    // Written where nobody sees it; only intact data take the target's place.
    Ausgabe aus;
    if (!aus.datei.anlegen(ordner)) {
        fehlschlag(l, "%s: Datei kann nicht angelegt werden.", name.c_str());
        return;
    }
    meldung("entpacke: %s", name.c_str());
    const Ergebnis r = lesenMitPasswort(l, e, schreiben, &aus, vonVorn, fehler);
    if (r == Ergebnis::Ok && !aus.datei.abschliessen())
        aus.fehler = errno;
    if (r != Ergebnis::Ok || aus.fehler != 0) {
        aus.datei.verwerfen();
        fehlschlag(l, "%s: %s.", name.c_str(),
                   aus.fehler != 0 ? sfx::schreibGrund(aus.fehler).c_str() : fehler.c_str());
        return;
    }
    if (!aus.datei.einsetzen(pfad, ersetzen, e.unixModus(), zeitVon(e))) {
        fehlschlag(l, "%s: Datei kann nicht ersetzt werden.", name.c_str());
        return;
    }
    ++l.ok;
}

void entpacken(Lauf &l, const Eintrag &e)
{
    const std::string name = anzeigeName(e.name);
    std::vector<std::string> teile;
    if (const std::string grund = namensFehler(e.name, teile); !grund.empty()) {
        fehlschlag(l, "%s: %s, nicht entpackt.", name.c_str(), grund.c_str());
        return;
    }
    std::string pfad, fehler;
    if (e.istOrdner()) {
        if (!ordnerKette(l.opt.ziel, teile, teile.size(), pfad, fehler))
            fehlschlag(l, "%s: %s.", name.c_str(), fehler.c_str());
        return;
    }
    if (teile.empty()) {
        fehlschlag(l, "%s: Name ohne Dateinamen, nicht entpackt.", name.c_str());
        return;
    }
    if (zuStarkGepackt(e) && !l.opt.ohneVerhaeltnis) {
        fehlschlag(l,
                   "%s: würde aus %s gepackten Bytes %s Bytes machen (mehr als %s:1, mögliche ZIP-Bombe), nicht "
                   "entpackt. Mit --no-ratio-limit wird es trotzdem entpackt.",
                   name.c_str(), zahl(e.kompGroesse).c_str(), zahl(e.groesse).c_str(), zahl(kVerhaeltnis).c_str());
        return;
    }
    if (e.istLink()) {
#ifdef _WIN32
        fehlschlag(l, "%s: symbolische Links werden nicht entpackt.", name.c_str());
#else
        linkEntpacken(l, e, teile, name);
#endif
        return;
    }
    dateiEntpacken(l, e, teile, name);
}

void pruefen(Lauf &l, const Eintrag &e)
{
    const std::string name = anzeigeName(e.name);
    std::vector<std::string> teile;
    if (const std::string grund = namensFehler(e.name, teile); !grund.empty()) {
        fehlschlag(l, "%s: %s.", name.c_str(), grund.c_str());
        return;
    }
    if (e.istOrdner())
        return;
    std::string fehler;
    const Ergebnis r = lesenMitPasswort(l, e, verwerfen, nullptr, nichts, fehler);
    if (r == Ergebnis::Ok) {
        meldung("ok: %s", name.c_str());
        ++l.ok;
    } else {
        fehlschlag(l, "%s: %s.", name.c_str(), fehler.c_str());
    }
}

void liste(Lauf &l)
{
    uint64_t summe = 0;
    unsigned dateien = 0;
    for (const Eintrag &e : l.archiv.eintraege) {
        sfx::Zeit z = zeitVon(e);
        if (z.utc && !sfx::ortszeit(z.sekunden, z))
            z = zeitVon(Eintrag{});
        char datum[64];
        std::snprintf(datum, sizeof datum, "%02u.%02u.%04u %02u:%02u", unsigned(z.tag), unsigned(z.monat),
                      unsigned(z.jahr), unsigned(z.stunde), unsigned(z.minute));
        meldung("%12s  %s  %s%s", zahl(e.groesse).c_str(), datum, anzeigeName(e.name).c_str(),
                e.verschluesselt() ? "  *" : "");
        if (!e.istOrdner()) {
            summe = summe + e.groesse < summe ? UINT64_MAX : summe + e.groesse;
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

// The folder itself or, while it does not exist yet, the nearest folder above it that does.
std::string vorhandenerOrdner(std::string pfad)
{
    while (sfx::art(pfad) == Art::Fehlt) {
        const size_t schnitt = pfad.find_last_of("/\\");
        if (schnitt == std::string::npos)
            return ".";
        pfad.resize(schnitt == 0 ? 1 : schnitt);
    }
    return pfad;
}

void hilfe()
{
    meldung("Kasto SFX-Archiv: entpackt die angehängten Dateien.\n"
            "Aufruf: kasto-sfx [-l | -t] [-d ORDNER] [-p PASSWORT] [-y] [--no-ratio-limit]\n"
            "  -l           Inhalt auflisten\n"
            "  -t           Archiv testen\n"
            "  -d ORDNER    in ORDNER entpacken (ohne Angabe wird gefragt)\n"
            "  -p PASSWORT  Passwort für verschlüsselte Dateien\n"
            "  -y           vorhandene Dateien ohne Rückfrage ersetzen\n"
            "  --no-ratio-limit  auch Dateien über 16 MiB entpacken, die mehr als 1000-mal so groß\n"
            "                    wie ihre gepackten Daten werden (sonst als mögliche ZIP-Bombe abgelehnt)");
}

// 0: go on; 1 or 2 (help shown): the exit code.
int optionenLesen(const std::vector<std::string> &args, Optionen &opt)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-l") {
            opt.liste = true;
        } else if (a == "-t") {
            opt.test = true;
        } else if (a == "-y") {
            opt.alleErsetzen = true;
        } else if (a == "--no-ratio-limit") {
            opt.ohneVerhaeltnis = true;
        } else if ((a == "-d" || a == "-p") && i + 1 < args.size()) {
            if (a == "-d") {
                opt.ziel = args[++i];
                opt.zielGegeben = true;
            } else {
                opt.passwort = args[++i];
                opt.passwortGegeben = true;
            }
        } else if (a == "-h" || a == "--help" || a == "/?") {
            hilfe();
            return 2;
        } else {
            fehlerMeldung("unbekannte Angabe \"%s\".", a.c_str());
            hilfe();
            return 1;
        }
    }
    return 0;
}

int testen(Lauf &l, unsigned dateien, uint64_t summe)
{
    meldung("Teste %u Dateien (%s Bytes).", dateien, zahl(summe).c_str());
    for (const Eintrag &e : l.archiv.eintraege)
        pruefen(l, e);
    meldung("%u Dateien geprüft, %u fehlerhaft.", l.ok, l.fehler);
    return l.fehler == 0 ? 0 : 1;
}

int allesEntpacken(Lauf &l, unsigned dateien, uint64_t summe)
{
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
    // Sizes a stranger declared that cannot fit are refused before anything is written.
    const int64_t frei = sfx::freierPlatz(vorhandenerOrdner(l.opt.ziel));
    if (frei >= 0 && summe > uint64_t(frei)) {
        fehlerMeldung("Nicht genug Platz in %s: die Dateien brauchen %s Bytes, frei sind %s Bytes.",
                      sfx::anzeigePfad(l.opt.ziel).c_str(), zahl(summe).c_str(), zahl(uint64_t(frei)).c_str());
        return 1;
    }
    switch (sfx::art(l.opt.ziel)) {
    case Art::Ordner:
    case Art::Link: break; // a link the user names himself is his choice
    case Art::Fehlt:
        if (ordnerMitEltern(l.opt.ziel))
            break;
        [[fallthrough]];
    default:
        fehlerMeldung("Der Zielordner \"%s\" kann nicht angelegt werden.", sfx::anzeigePfad(l.opt.ziel).c_str());
        return 1;
    }
    meldung("Entpacke nach %s", sfx::anzeigePfad(l.opt.ziel).c_str());
    for (const Eintrag &e : l.archiv.eintraege)
        entpacken(l, e);
    meldung("%u Dateien entpackt, %u Fehler.", l.ok, l.fehler);
    return l.fehler == 0 ? 0 : 1;
}

int laufen(const std::vector<std::string> &args, const std::string &archiv)
{
    Lauf l;
    if (const int r = optionenLesen(args, l.opt))
        return r == 2 ? 0 : r;
    l.archiv.datei = archiv.empty() ? nullptr : sfx::lesenOeffnen(archiv);
    if (!l.archiv.datei) {
        fehlerMeldung("Die Programmdatei kann nicht geöffnet werden.");
        return 1;
    }
    struct Schliessen {
        FILE *f;
        ~Schliessen() { std::fclose(f); }
    } schliessen{l.archiv.datei};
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
            summe = summe + e.groesse < summe ? UINT64_MAX : summe + e.groesse;
            ++dateien;
        }
    }
    return l.opt.test ? testen(l, dateien, summe) : allesEntpacken(l, dateien, summe);
}

} // namespace

int sfxLauf(const std::vector<std::string> &args, const std::string &archiv)
{
    try {
        return laufen(args, archiv);
    } catch (const std::bad_alloc &) {
        fehlerMeldung("Zu wenig Speicher.");
        return 1;
    }
}

#ifndef KASTO_SFX_OHNE_MAIN
int main(int argc, char **argv)
{
    sfx::konsoleEinrichten();
    // Asked before the run: the answer must not depend on what the run started.
    const bool warten = sfx::eigeneKonsole();
    const int r = sfxLauf(sfx::argumente(argc, argv), sfx::eigenerPfad());
    if (warten) {
        frage("Weiter mit der Eingabetaste …");
        std::string zeile;
        sfx::zeileLesen(zeile, false);
    }
    return r;
}
#endif
