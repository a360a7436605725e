#include "core/splitter/splitter.h"

#include "core/common/pfad.h"
#include "core/common/systemfehler.h"
#include "core/common/zieldatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kasto::splitter {

QString Nurdatei(const QString &path)
{
    return DateiName(path);
}

QString NurName(const QString &path)
{
    return DateiStamm(path);
}

namespace {

// The locale for numbers and dates; German where the system has no real one (C/POSIX).
QLocale anzeigeLocale()
{
    const QLocale sys = QLocale::system();
    return sys.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : sys;
}

QString ordnerVon(const QString &pfad)
{
    return pfad.left(pfad.size() - DateiName(pfad).size());
}

bool dreiZiffern(const QString &name)
{
    if (name.size() < 3)
        return false;
    for (qsizetype i = name.size() - 3; i < name.size(); ++i) {
        if (!name.at(i).isDigit() || name.at(i).unicode() > 127)
            return false;
    }
    return true;
}

bool gefragt(const engine::AbbruchHandler &abbruch)
{
    return abbruch && abbruch();
}

// A failure's details: the file and the cause, as one sentence.
QString dateiGrund(const QString &pfad, const QString &ursache)
{
    return u"%1: %2."_s.arg(QDir::toNativeSeparators(pfad), ursache);
}

// A file that cannot be created for want of room is a full disk, not a refusal to write there.
bool platzFehlt(int fehlernummer)
{
    return fehlernummer == ENOSPC || fehlernummer == EDQUOT || fehlernummer == EFBIG;
}

// The questions asked between the blocks of one copy.
struct Zwischendurch {
    const engine::IdleHandler &pause;
    const engine::AbbruchHandler &abbruch;
};

// Copies `anzahl` bytes of `von` into `nach`, letting pending events run between blocks. Ok,
// Abgebrochen, or another status with `grund` saying why.
KopierStatus kopierenNach(QFile &von, ZielDatei &nach, qint64 anzahl, const Zwischendurch &z, QString *grund)
{
    KopierAuftrag auftrag;
    auftrag.anzahl = anzahl;
    auftrag.block = kopierPuffer;
    auftrag.nachBlock = [&](qint64, qint64 bisher) {
        if (bisher < anzahl && z.pause)
            z.pause();
        return !gefragt(z.abbruch);
    };
    const KopierErgebnis k = kopieren(von, nach, auftrag);
    switch (k.status) {
    case KopierStatus::Ok:
    case KopierStatus::Abgebrochen: break;
    case KopierStatus::ZuKurz:
        *grund = u"Die Datei %1 ist kürzer als erwartet."_s.arg(QDir::toNativeSeparators(von.fileName()));
        break;
    case KopierStatus::LeseFehler: *grund = dateiGrund(von.fileName(), systemFehlerText(k.systemFehler)); break;
    case KopierStatus::SchreibFehler: *grund = dateiGrund(nach.pfad(), nach.errorString()); break;
    }
    return k.status;
}

// One character in Windows-1252, or -1 when it has no place there.
int cp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    static const char16_t obere[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) {
        if (obere[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString zahl(qint64 n)
{
    if (n == 0)
        return QString();
    const QString sep = anzeigeLocale().groupSeparator();
    // Unsigned: the negation of the smallest qint64 does not fit.
    QString ziffern = QString::number(n < 0 ? 0 - quint64(n) : quint64(n));
    for (qsizetype i = ziffern.size() - 3; i > 0; i -= 3)
        ziffern.insert(i, sep);
    return n < 0 ? u"-"_s + ziffern : ziffern;
}

qint64 kByte(qint64 bytes)
{
    return bytes <= 0 ? 0 : bytes / 1024 + (bytes % 1024 != 0); // bytes + 1023 could overflow
}

QString groesse(qint64 bytes)
{
    return zahl(bytes) + u" = "_s + QString::number(kByte(bytes)) + u" KB"_s;
}

bool zahlLesen(const QString &text, double *wert)
{
    const QLocale loc = anzeigeLocale();
    const QString gruppe = loc.groupSeparator();
    const QString komma = loc.decimalPoint();
    const QString t = text.trimmed();
    QString c; // the number in C notation
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        c += t.at(i++);
    bool ziffern = false; // at least one digit
    bool bruch = false;   // after the decimal mark
    for (; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        const bool nachZiffer = i > 0 && t.at(i - 1).isDigit();
        if (ch >= u'0' && ch <= u'9') {
            c += ch;
            ziffern = true;
        } else if (!bruch && nachZiffer && (ch.isSpace() || gruppe == ch)) {
            continue;
        } else if (!bruch && ziffern && komma == ch) {
            c += u'.';
            bruch = true;
        } else {
            return false;
        }
    }
    if (!ziffern)
        return false;
    bool ok = false;
    *wert = QLocale::c().toDouble(c.endsWith(u'.') ? c.chopped(1) : c, &ok);
    return ok && std::isfinite(*wert);
}

QString fragmentPfad(const QString &quelle, int k)
{
    return quelle + u"._"_s + u"%1"_s.arg(k, 3, 10, QChar(u'0'));
}

QString batchName(const QString &quelle)
{
    return NurName(quelle) + u".bat"_s;
}

bool gehoertZu(const QString &name, const QString &pfad)
{
    return name.contains(u"._"_s) && name.size() >= 4 && name.at(name.size() - 4) == u'_'
           && NurName(name) == NurName(pfad);
}

bool istEigenesFragment(const QString &name, const QString &quelle)
{
    const QString basis = Nurdatei(quelle) + u"._"_s;
    return name.size() == basis.size() + 3 && name.startsWith(basis) && dreiZiffern(name);
}

QStringList ordnerListe(const QString &ordner)
{
    if (ordner.isEmpty())
        return {};
    return QDir(ordner).entryList({u"*._*"_s}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QStringList fragmenteVon(const QStringList &liste, const QString &pfad)
{
    QStringList r;
    for (const QString &name : liste) {
        if (gehoertZu(name, pfad))
            r << name;
    }
    return r;
}

qint64 summeGroessen(const QString &ordner, const QStringList &namen)
{
    qint64 summe = 0;
    for (const QString &name : namen) {
        if (name.size() < 4 || name.at(name.size() - 4) != u'_')
            continue;
        const QFileInfo fi(mitTrenner(ordner) + name);
        if (fi.isFile())
            summe += fi.size();
    }
    return summe;
}

namespace {

// clear_old, counting the fragments deleted; `ok` false when one could not be deleted.
int alteFragmenteLoeschen(const QString &ordner, const QString &quelle, bool *ok)
{
    int geloescht = 0;
    for (const QString &name : fragmenteVon(ordnerListe(ordner), quelle)) {
        if (!istEigenesFragment(name, quelle))
            continue;
        const QString pfad = mitTrenner(ordner) + name;
        if (!QFileInfo::exists(pfad))
            continue;
        if (QFile::remove(pfad))
            ++geloescht;
        else if (ok)
            *ok = false;
    }
    return geloescht;
}

} // namespace

bool clear_old(const QString &ordner, const QString &quelle)
{
    bool ok = true;
    alteFragmenteLoeschen(ordner, quelle, &ok);
    return ok;
}

int fragmentNummer(const QString &name)
{
    return dreiZiffern(name) ? name.right(3).toInt() : 0;
}

FragmentReihe fragmentReihe(const QStringList &liste, const QString &fragment)
{
    FragmentReihe r;
    const QString name = Nurdatei(fragment);
    if (name.size() < 6 || !name.chopped(3).endsWith(u"._"_s) || !dreiZiffern(name)) {
        r.istFragment = false;
        return r;
    }
    const QString basis = name.chopped(3); // "film.avi._"
    std::array<bool, maxFragmente + 1> da{};
    int hoechste = 0;
    for (const QString &n : liste) {
        if (n.size() != name.size() || !n.startsWith(basis) || !dreiZiffern(n))
            continue;
        const int k = n.right(3).toInt();
        da.at(size_t(k)) = true;
        hoechste = std::max(hoechste, k);
    }
    for (int k = 1; k <= hoechste; ++k) {
        const QString n = basis + u"%1"_s.arg(k, 3, 10, QChar(u'0'));
        if (!da.at(size_t(k))) {
            r.namen.clear();
            r.fehlt = n;
            return r;
        }
        r.namen << n;
    }
    return r;
}

namespace texte {
QString keineQuelle()
{
    return u"Es wurde noch keine Datei ausgewählt ! Bitte die zu splittende Datei auswählen."_s;
}
QString groesseUngueltig()
{
    return u"Ungültige Dateifragmentgröße !"_s;
}
QString zuVieleFragmente(qint64 anzahl)
{
    return u"Die Anzahl der entstehenden Dateifragmente ist zu gross (%1). Die Anzahl der entstehenden "
           u"Dateifragmente darf 999 nicht überschreiten. Bitte die Dateifragmentgrösse erhöhen."_s.arg(anzahl);
}
QString zuWenigSpeicher()
{
    return u"Zu wenig Speicher. Fragmentgrösse zu gross gewählt!"_s;
}
QString nichtSchreibbar()
{
    return u"Die Dateifragmente können nicht auf den Datenträger geschrieben werden. Bitte die zu "
           u"splittende Datei vor der Splittung auf einen beschreibbaren Datenträger kopieren!"_s;
}
QString splitFehler(const QString &grund)
{
    return u"Fehler beim Splitten: %1 Die Dateifragmente sind unvollständig."_s.arg(grund);
}
QString batchErzeugt(const QString &name)
{
    return u"Batchdatei %1 wurde erzeugt !"_s.arg(name);
}
QString leereListe()
{
    return u"Keine Dateifragmente in Dateifragmentliste ! Bitte erst das erste Dateifragment auswählen. "_s;
}
QString fragmentFehlt(const QString &pfad)
{
    return u"Fragmentdatei %1 wurde nicht gefunden ! Zusammenfügen wurde abgebrochen. Dateifragmentliste "
           u"und Dateiverzeichnis überprüfen !"_s.arg(pfad);
}
QString zielIstFragment(const QString &pfad)
{
    return u"Die Zieldatei %1 ist eines der Dateifragmente ! Zusammenfügen wurde abgebrochen. Bitte einen "
           u"anderen Dateinamen wählen."_s.arg(pfad);
}
QString joinFehler(const QString &grund)
{
    return u"Fehler beim Zusammenfügen: %1 Zusammenfügen wurde abgebrochen."_s.arg(grund);
}
QString keinFragment(const QString &pfad)
{
    return u"Die Datei %1 ist kein Dateifragment (der Name endet nicht auf ._ und drei Ziffern)."_s.arg(pfad);
}
QString fragmentLuecke(const QString &pfad)
{
    return u"Fragmentdatei %1 fehlt ! Die Dateifragmente sind nicht lückenlos nummeriert; es wurde nichts "
           u"zusammengefügt."_s.arg(pfad);
}
} // namespace texte

// --- Split ---------------------------------------------------------------------------------

namespace {

// Writes one whole file or nothing: a failure leaves no half-written file behind.
SplitStatus schreibeDatei(const QString &pfad, const QByteArray &daten, QString *grund)
{
    ZielDatei f(pfad);
    if (!f.open()) {
        *grund = dateiGrund(pfad, f.errorString());
        return platzFehlt(f.systemFehler()) ? SplitStatus::Fehler : SplitStatus::NichtSchreibbar;
    }
    if (!f.write(daten.constData(), daten.size()) || !f.commit()) {
        *grund = dateiGrund(pfad, f.errorString());
        return SplitStatus::Fehler;
    }
    return SplitStatus::Ok;
}

// The refusals, all before anything is deleted. Opens the source and fills in the counts.
bool vorpruefen(const SplitAuftrag &a, QFile &quelle, SplitErgebnis &e)
{
    if (a.quelle.isEmpty() || !QFileInfo(a.quelle).isFile()) {
        e.status = SplitStatus::KeineQuelle;
        return false;
    }
    if (a.fragmentKB <= 0) {
        e.status = a.fragmentKB == 0 ? SplitStatus::GroesseNull : SplitStatus::ZuWenigSpeicher;
        return false;
    }
    e.fragmentBytes = a.fragmentKB * 1024;
    int fehlernummer = 0;
    if (!oeffneZumLesen(quelle, &fehlernummer)) {
        e.status = SplitStatus::NichtSchreibbar;
        e.grund = dateiGrund(a.quelle, systemFehlerText(fehlernummer));
        return false;
    }
    e.laenge = quelle.size();
    const qint64 volle = e.laenge / e.fragmentBytes;
    const qint64 gesamt = volle + (e.laenge % e.fragmentBytes ? 1 : 0);
    if (gesamt > maxFragmente) {
        e.status = SplitStatus::ZuVieleFragmente;
        e.gesamt = int(std::min<qint64>(gesamt, std::numeric_limits<int>::max()));
        return false;
    }
    e.volle = int(volle);
    e.gesamt = int(gesamt);
    return true;
}

// What an earlier split of the source left goes first: its fragments, and its batch file when
// a new one is to be written in its place.
void altesLoeschen(const SplitAuftrag &a, const QString &ordner, SplitErgebnis &e)
{
    const QString batchPfad = mitTrenner(ordner) + batchName(a.quelle);
    if (a.batch && QFileInfo::exists(batchPfad) && QFile::remove(batchPfad))
        e.alteBatch = batchName(a.quelle);
    e.alteGeloescht = alteFragmenteLoeschen(ordner, a.quelle, nullptr);
}

// Fragment k, whole or not at all.
SplitStatus fragmentSchreiben(const SplitAuftrag &a, QFile &quelle, int k, SplitErgebnis &e)
{
    const QString pfad = fragmentPfad(a.quelle, k);
    const qint64 groesse = std::min(e.fragmentBytes, e.laenge - qint64(k - 1) * e.fragmentBytes);
    ZielDatei ziel(pfad);
    if (!ziel.open()) {
        e.grund = dateiGrund(pfad, ziel.errorString());
        return platzFehlt(ziel.systemFehler()) ? SplitStatus::Fehler : SplitStatus::NichtSchreibbar;
    }
    switch (kopierenNach(quelle, ziel, groesse, {a.pause, a.abbruch}, &e.grund)) {
    case KopierStatus::Ok: break;
    case KopierStatus::Abgebrochen: return SplitStatus::Abgebrochen;
    default: return SplitStatus::Fehler;
    }
    if (!ziel.commit()) {
        e.grund = dateiGrund(pfad, ziel.errorString());
        return SplitStatus::Fehler;
    }
    e.fragmente << Nurdatei(pfad);
    e.geschrieben = k;
    e.geschriebenBytes += QFileInfo(pfad).size();
    return SplitStatus::Ok;
}

SplitStatus fragmenteSchreiben(const SplitAuftrag &a, QFile &quelle, SplitErgebnis &e)
{
    for (int k = 1; k <= e.gesamt; ++k) {
        if (k <= e.volle && a.vorFragment)
            a.vorFragment(k, e.gesamt);
        if (gefragt(a.abbruch))
            return SplitStatus::Abgebrochen;
        const SplitStatus s = fragmentSchreiben(a, quelle, k, e);
        if (s != SplitStatus::Ok)
            return s;
    }
    return SplitStatus::Ok;
}

SplitStatus batchSchreiben(const SplitAuftrag &a, const QString &ordner, SplitErgebnis &e)
{
    BatchDaten d;
    d.quellName = Nurdatei(a.quelle);
    d.laenge = QFileInfo(a.quelle).size();
    d.zeit = zeitText(a.zeit.isValid() ? a.zeit : QDateTime::currentDateTime());
    for (const QString &f : std::as_const(e.fragmente))
        d.eintraege << f.toLower();
    d.letztesFragment = e.fragmente.constLast();
    const SplitStatus s = schreibeDatei(mitTrenner(ordner) + batchName(a.quelle), batchText(d), &e.grund);
    if (s == SplitStatus::Ok)
        e.batch = batchName(a.quelle);
    return s;
}

// A cancel takes back the fragments of this run; one that cannot be deleted stays listed.
void laufZuruecknehmen(const QString &ordner, SplitErgebnis &e)
{
    QStringList rest;
    for (const QString &name : std::as_const(e.fragmente)) {
        if (!QFile::remove(mitTrenner(ordner) + name))
            rest << name;
    }
    e.fragmente = rest;
}

QString splitAbbruchText(const SplitErgebnis &e)
{
    QString t = u"Abgebrochen: Die Datei %1 wurde nicht gesplittet, die Quelldatei ist unverändert."_s.arg(e.quelle);
    if (e.fragmente.isEmpty())
        t += u" Kein Dateifragment dieses Laufs ist zurückgeblieben."_s;
    else
        t += u" Nicht wieder gelöscht werden konnten: %1."_s.arg(e.fragmente.join(u", "_s));
    QStringList vorher;
    if (e.alteGeloescht == 1)
        vorher << u"ein früheres Dateifragment dieser Datei"_s;
    else if (e.alteGeloescht > 1)
        vorher << u"%1 frühere Dateifragmente dieser Datei"_s.arg(e.alteGeloescht);
    if (!e.alteBatch.isEmpty())
        vorher << u"die frühere Batchdatei %1"_s.arg(e.alteBatch);
    if (!vorher.isEmpty())
        t += u" Vorher gelöscht wurden schon: %1."_s.arg(vorher.join(u" und "_s));
    return t;
}

} // namespace

SplitErgebnis splitten(const SplitAuftrag &a)
{
    SplitErgebnis e;
    e.quelle = Nurdatei(a.quelle);
    QFile quelle(a.quelle);
    if (!vorpruefen(a, quelle, e))
        return e;
    if (a.gestartet)
        a.gestartet(e.laenge, e.gesamt);
    if (gefragt(a.abbruch)) {
        e.status = SplitStatus::Abgebrochen; // nothing touched yet
        return e;
    }
    const QString ordner = ordnerVon(a.quelle);
    altesLoeschen(a, ordner, e);
    e.status = fragmenteSchreiben(a, quelle, e);
    quelle.close();
    // An empty source has no fragments to join, so it gets no batch file either.
    if (e.status == SplitStatus::Ok && a.batch && !e.fragmente.isEmpty())
        e.status = gefragt(a.abbruch) ? SplitStatus::Abgebrochen : batchSchreiben(a, ordner, e);
    if (e.status == SplitStatus::Abgebrochen)
        laufZuruecknehmen(ordner, e);
    return e;
}

QString meldung(const SplitErgebnis &e)
{
    switch (e.status) {
    case SplitStatus::Ok: return QString();
    case SplitStatus::KeineQuelle: return texte::keineQuelle();
    case SplitStatus::GroesseNull: return texte::groesseUngueltig();
    case SplitStatus::ZuVieleFragmente: return texte::zuVieleFragmente(e.gesamt);
    case SplitStatus::ZuWenigSpeicher: return texte::zuWenigSpeicher();
    case SplitStatus::NichtSchreibbar: return texte::nichtSchreibbar();
    case SplitStatus::Fehler: return texte::splitFehler(e.grund);
    case SplitStatus::Abgebrochen: return splitAbbruchText(e);
    }
    return QString();
}

QString zeitText(const QDateTime &zeit)
{
    const QLocale loc = anzeigeLocale();
    QString datum = loc.dateFormat(QLocale::ShortFormat);
    if (!datum.contains(u"yyyy"_s))
        datum.replace(u"yy"_s, u"yyyy"_s);
    QString uhr = loc.timeFormat(QLocale::ShortFormat);
    if (!uhr.contains(u"ss"_s))
        uhr.replace(u"mm"_s, u"mm:ss"_s);
    return loc.toString(zeit.date(), datum) + u' ' + loc.toString(zeit.time(), uhr);
}

QByteArray batchText(const BatchDaten &d)
{
    const QString Q = u"\""_s;
    const QString name = Q + d.quellName + Q;
    QStringList z;
    z << u"@echo off"_s << u"echo."_s << u"echo *******************************************************"_s
      << u"echo *                                                     *"_s
      << u"echo *        Gesplittet mit Wexlon's Dateisplitter.       *"_s
      << u"echo *                                                     *"_s
      << u"echo *******************************************************"_s << u"echo."_s
      << u"echo Die Originaldatei %1 [%2 Byte]"_s.arg(name, zahl(d.laenge))
      << u"echo wurde am: %1 gesplittet."_s.arg(d.zeit) << u"echo."_s
      << u"@if NOT exist %1%2%1 goto Fehler"_s.arg(Q, d.eintraege.value(0))
      << u"@if NOT exist %1%2%1 goto Fehler"_s.arg(Q, d.letztesFragment)
      << u"echo Zusammengefuegt werden folgende Fragmente:   "_s << u"echo."_s;

    QString J;
    for (qsizetype i = 0; i < d.eintraege.size(); ++i)
        J += Q + d.eintraege.at(i) + Q + (i + 1 < d.eintraege.size() ? u"+"_s : u" "_s);
    if (J.size() < 512) {
        z << u"copy /b "_s + J + u' ' + name;
    } else {
        const QString erstes = Q + d.eintraege.value(0) + Q;
        z << u"echo."_s << u"echo "_s + name << u"echo "_s + erstes << u"copy /b %1 %2"_s.arg(erstes, name);
        for (qsizetype i = 1; i < d.eintraege.size(); ++i)
            z << u"copy /b %1+%2%3%2 %1"_s.arg(name, Q, d.eintraege.at(i));
    }
    z << u"echo."_s << u"echo."_s << u"GoTo OK"_s << u":Fehler"_s
      << u"echo Abbruch: Eine oder mehrere Fragmentdateien fehlen oder befinden sich"_s
      << u"echo          in einem anderen Ordner !"_s << u"goto end"_s << u"echo."_s << u":OK"_s
      << u"echo Zusammenfuegen von %1 beendet."_s.arg(name) << u":End"_s;

    const QString text = z.join(u"\r\n"_s) + u"\r\n"_s;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int b = cp1252(c.unicode());
        if (b < 0)
            return text.toUtf8(); // a name outside the 8-bit code page
        bytes.append(char(b));
    }
    return bytes;
}

// --- Join ----------------------------------------------------------------------------------

namespace {

// Every fragment is checked before the target is touched; the target must not be one of them.
bool fragmentePruefen(const JoinAuftrag &a, QStringList &pfade, JoinErgebnis &e)
{
    for (const QString &eintrag : a.eintraege) {
        const QString pfad = mitTrenner(a.ordner) + eintrag;
        if (!QFileInfo(pfad).isFile()) {
            e.status = JoinStatus::FragmentFehlt;
            e.pfad = pfad;
            return false;
        }
        pfade << pfad;
    }
    const QFileInfo zielInfo(a.ziel);
    if (!zielInfo.exists())
        return true;
    const QString zielEcht = zielInfo.canonicalFilePath();
    for (const QString &pfad : std::as_const(pfade)) {
        if (QFileInfo(pfad).canonicalFilePath() == zielEcht) {
            e.status = JoinStatus::ZielIstFragment;
            e.pfad = pfad;
            return false;
        }
    }
    return true;
}

JoinStatus anhaengen(const JoinAuftrag &a, const QStringList &pfade, ZielDatei &ziel, JoinErgebnis &e)
{
    for (int i = 0; i < pfade.size(); ++i) {
        if (a.vorFragment)
            a.vorFragment(i);
        if (gefragt(a.abbruch))
            return JoinStatus::Abgebrochen;
        QFile fragment(pfade.at(i));
        int fehlernummer = 0;
        if (!oeffneZumLesen(fragment, &fehlernummer)) {
            e.grund = dateiGrund(pfade.at(i), systemFehlerText(fehlernummer));
            return JoinStatus::Fehler;
        }
        switch (kopierenNach(fragment, ziel, fragment.size(), {a.pause, a.abbruch}, &e.grund)) {
        case KopierStatus::Ok: break;
        case KopierStatus::Abgebrochen: return JoinStatus::Abgebrochen;
        default: return JoinStatus::Fehler;
        }
    }
    if (!ziel.commit()) {
        e.grund = dateiGrund(ziel.pfad(), ziel.errorString());
        return JoinStatus::Fehler;
    }
    return JoinStatus::Ok;
}

} // namespace

JoinErgebnis verbinden(const JoinAuftrag &a)
{
    JoinErgebnis e;
    if (a.eintraege.isEmpty()) {
        e.status = JoinStatus::LeereListe;
        return e;
    }
    QStringList pfade;
    if (!fragmentePruefen(a, pfade, e))
        return e;
    e.zielWarDa = QFileInfo::exists(a.ziel);
    // The "User" flags say what we may do; setting them would set the owner's flags too.
    const QFile::Permissions rechte = QFile::permissions(a.ziel)
                                      & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // A write-protected target is replaced all the same.
    if (e.zielWarDa)
        QFile::setPermissions(a.ziel, rechte | QFile::WriteOwner);
    ZielDatei ziel(a.ziel);
    if (!ziel.open()) {
        e.grund = dateiGrund(a.ziel, ziel.errorString());
        e.status = JoinStatus::Fehler;
    } else {
        e.status = anhaengen(a, pfade, ziel, e);
    }
    if (e.status != JoinStatus::Ok) {
        ziel.cancel();
        if (e.zielWarDa)
            QFile::setPermissions(a.ziel, rechte); // the old target as it was, its rights too
        if (e.status == JoinStatus::Abgebrochen)
            e.pfad = a.ziel;
        return e;
    }
    e.laenge = QFileInfo(a.ziel).size();
    return e;
}

QString meldung(const JoinErgebnis &e)
{
    switch (e.status) {
    case JoinStatus::Ok: return QString();
    case JoinStatus::LeereListe: return texte::leereListe();
    case JoinStatus::FragmentFehlt: return texte::fragmentFehlt(e.pfad);
    case JoinStatus::ZielIstFragment: return texte::zielIstFragment(e.pfad);
    case JoinStatus::Fehler: return texte::joinFehler(e.grund);
    case JoinStatus::Abgebrochen:
        return e.zielWarDa ? u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die vorhandene Datei "
                             u"%1 ist unverändert."_s.arg(e.pfad)
                           : u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die Zieldatei %1 "
                             u"wurde nicht angelegt."_s.arg(e.pfad);
    }
    return QString();
}

} // namespace kasto::splitter
