#include "core/splitter/splitter.h"

#include "core/splitter/clscrc32.h"

#include "core/common/pfad.h"
#include "core/common/systemfehler.h"
#include "core/common/zieldatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cctype>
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

QLocale anzeigeLocale()
{
    const QLocale sys = QLocale::system();
    return sys.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : sys;
}

namespace {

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
#ifdef EDQUOT
    if (fehlernummer == EDQUOT)
        return true;
#endif
    return fehlernummer == ENOSPC || fehlernummer == EFBIG;
}

// The questions asked between the blocks of one copy.
struct Zwischendurch {
    const engine::IdleHandler &pause;
    const engine::AbbruchHandler &abbruch;
};

// A CRC-32 taken over the bytes as they pass.
struct CrcLauf {
    clsCRC32 rechner;
    quint32 wert = 0;
};

// Where the checksum needs the bytes in our memory, they go in pieces small enough to stay in the
// CPU's cache.
constexpr qint64 kCrcStueck = qint64(128) << 10;

// Copies `anzahl` bytes of `von` into `nach`, letting pending events run between blocks. Ok,
// Abgebrochen, or another status with `grund` saying why. With `crc`, the bytes pass through our
// memory and are added to it (no second pass over the file); the questions come as often as
// without.
KopierStatus kopierenNach(QFile &von, ZielDatei &nach, qint64 anzahl, const Zwischendurch &z, QString *grund,
                          CrcLauf *crc = nullptr)
{
    KopierAuftrag auftrag;
    auftrag.anzahl = anzahl;
    auftrag.block = kopierPuffer;
    auftrag.nachBlock = [&](qint64, qint64 bisher) {
        if (bisher < anzahl && z.pause)
            z.pause();
        return !gefragt(z.abbruch);
    };
    KopierErgebnis k;
    if (!crc) {
        k = kopieren(von, nach, auftrag);
    } else {
        KopierAuftrag stueckweise = auftrag;
        stueckweise.block = kCrcStueck;
        qint64 gemeldet = 0;
        stueckweise.nachBlock = [&](qint64, qint64 bisher) {
            if (bisher - gemeldet < kopierPuffer && bisher < anzahl)
                return true;
            const qint64 block = bisher - gemeldet;
            gemeldet = bisher;
            return auftrag.nachBlock(block, bisher);
        };
        const Lesen lesen = [&](char *ziel, qint64 laenge) {
            const qint64 n = von.read(ziel, laenge);
            if (n > 0)
                crc->wert = crc->rechner.CRC32(crc->wert, ziel, n);
            return n;
        };
        k = kopieren(lesen, schreiberIn(nach), stueckweise);
    }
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

// The upper half of code page 850, the OEM code page of German Windows consoles.
constexpr std::array<char16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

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

QString skriptName(const QString &quelle)
{
    return NurName(quelle) + u".sh"_s;
}

QString crcName(const QString &quelle)
{
    return Nurdatei(quelle) + u".crc"_s;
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

QStringList vorhandeneReihe(const QStringList &liste, const QString &fragment)
{
    const QString name = Nurdatei(fragment);
    if (name.size() < 6 || !name.chopped(3).endsWith(u"._"_s) || !dreiZiffern(name))
        return {};
    const QString basis = name.chopped(3);
    QStringList r;
    for (const QString &n : liste) {
        if (n.size() == name.size() && n.startsWith(basis) && dreiZiffern(n) && fragmentNummer(n) > 0)
            r << n;
    }
    std::sort(r.begin(), r.end());
    return r;
}

namespace {

// "film.avi" for "film.avi._001"; "" for a name not ending in "._" and three digits.
QString reihenName(const QString &eintrag)
{
    if (eintrag.size() < 6 || !eintrag.chopped(3).endsWith(u"._"_s) || !dreiZiffern(eintrag))
        return QString();
    return eintrag.chopped(5);
}

} // namespace

QString luecke(const QStringList &eintraege)
{
    const QString basis = reihenName(eintraege.value(0));
    if (basis.isEmpty())
        return QString();
    std::array<bool, 1000> da{};
    int kleinste = 1000;
    int groesste = 0;
    for (const QString &e : eintraege) {
        if (reihenName(e) != basis)
            continue;
        const int k = fragmentNummer(e);
        da.at(size_t(k)) = true;
        kleinste = std::min(kleinste, k);
        groesste = std::max(groesste, k);
    }
    for (int k = kleinste + 1; k < groesste; ++k) {
        if (!da.at(size_t(k)))
            return basis + u"._"_s + u"%1"_s.arg(k, 3, 10, QChar(u'0'));
    }
    return QString();
}

QByteArray crcZeile(quint32 crc, const QString &name)
{
    return u"%1"_s.arg(crc, 8, 16, QChar(u'0')).toUpper().toLatin1() + "  " + QFile::encodeName(name) + '\n';
}

std::optional<quint32> crcLesen(const QString &pfad, const QString &name)
{
    QFile f(pfad);
    // A checksum file is one short line; anything larger is not ours.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 8 + 2 + 4096 + 2)
        return std::nullopt;
    QByteArray zeile = f.readAll();
    if (zeile.endsWith('\n'))
        zeile.chop(1);
    if (zeile.endsWith('\r'))
        zeile.chop(1);
    // "XXXXXXXX  name"; a "*" before the name marks binary mode in the tools that write one.
    const QByteArray erwartet = QFile::encodeName(name);
    if (zeile.size() < 10 || zeile.at(8) != ' '
        || (zeile.mid(9) != ' ' + erwartet && zeile.mid(9) != '*' + erwartet))
        return std::nullopt;
    const QByteArray hex = zeile.left(8);
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)) != 0; }))
        return std::nullopt;
    return quint32(hex.toUInt(nullptr, 16));
}

QString crcDateiFuer(const QString &ordner, const QStringList &eintraege)
{
    const QString basis = reihenName(eintraege.value(0));
    return basis.isEmpty() ? QString() : mitTrenner(ordner) + basis + u".crc"_s;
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
           u"und Dateiverzeichnis überprüfen !"_s.arg(QDir::toNativeSeparators(pfad));
}
QString zielIstFragment(const QString &pfad)
{
    return u"Die Zieldatei %1 ist eines der Dateifragmente ! Zusammenfügen wurde abgebrochen. Bitte einen "
           u"anderen Dateinamen wählen."_s.arg(QDir::toNativeSeparators(pfad));
}
QString joinFehler(const QString &grund)
{
    return u"Fehler beim Zusammenfügen: %1 Zusammenfügen wurde abgebrochen."_s.arg(grund);
}
QString keinFragment(const QString &pfad)
{
    return u"Die Datei %1 ist kein Dateifragment (der Name endet nicht auf ._ und drei Ziffern)."_s.arg(
        QDir::toNativeSeparators(pfad));
}
QString lueckeFrage(const QString &name)
{
    return u"Die Dateifragmente sind nicht lückenlos nummeriert: %1 fehlt. Trotzdem zusammenfügen ?"_s.arg(name);
}
QString pruefsummeFalsch(const QString &ziel, const QString &ist, const QString &soll, const QString &crcDatei)
{
    return u"Die Prüfsumme der zusammengefügten Datei %1 stimmt nicht: CRC32 %2 statt %3 (laut %4). Ein "
           u"Dateifragment ist beschädigt, fehlt oder gehört nicht dazu. Die Datei wurde behalten."_s.arg(
               QDir::toNativeSeparators(ziel), ist, soll, QDir::toNativeSeparators(crcDatei));
}
QString fragmentLuecke(const QString &pfad)
{
    return u"Fragmentdatei %1 fehlt ! Die Dateifragmente sind nicht lückenlos nummeriert; es wurde nichts "
           u"zusammengefügt."_s.arg(QDir::toNativeSeparators(pfad));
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

// The first bytes of every shell script the split writes: a file of that name without them is
// someone else's and stays.
constexpr QByteArrayView kSkriptKopf = "#!/bin/sh\n# Kasto: ";

bool istUnserSkript(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) && f.read(kSkriptKopf.size()) == kSkriptKopf;
}

// What an earlier split of the source left goes first: its fragments and their checksum file,
// and its batch file and script when new ones are to be written in their place.
// A source named like its own batch file ("start.bat") must not be replaced by it: it gets none.
bool batchErlaubt(const SplitAuftrag &a)
{
    return a.batch && batchName(a.quelle).compare(Nurdatei(a.quelle), Qt::CaseInsensitive) != 0;
}

void altesLoeschen(const SplitAuftrag &a, const QString &ordner, SplitErgebnis &e)
{
    const QString batchPfad = mitTrenner(ordner) + batchName(a.quelle);
    if (batchErlaubt(a) && QFileInfo::exists(batchPfad) && QFile::remove(batchPfad))
        e.alteBatch = batchName(a.quelle);
    const QString skriptPfad = mitTrenner(ordner) + skriptName(a.quelle);
    if (mitSkript && a.batch && istUnserSkript(skriptPfad) && QFile::remove(skriptPfad))
        e.alteSkript = skriptName(a.quelle);
    const QString crcPfad = mitTrenner(ordner) + crcName(a.quelle);
    if (crcLesen(crcPfad, Nurdatei(a.quelle)))
        QFile::remove(crcPfad);
    e.alteGeloescht = alteFragmenteLoeschen(ordner, a.quelle, nullptr);
}

// Fragment k, whole or not at all.
SplitStatus fragmentSchreiben(const SplitAuftrag &a, QFile &quelle, int k, SplitErgebnis &e, CrcLauf &crc)
{
    const QString pfad = fragmentPfad(a.quelle, k);
    const qint64 groesse = std::min(e.fragmentBytes, e.laenge - qint64(k - 1) * e.fragmentBytes);
    ZielDatei ziel(pfad);
    if (!ziel.open()) {
        e.grund = dateiGrund(pfad, ziel.errorString());
        return platzFehlt(ziel.systemFehler()) ? SplitStatus::Fehler : SplitStatus::NichtSchreibbar;
    }
    switch (kopierenNach(quelle, ziel, groesse, {a.pause, a.abbruch}, &e.grund, &crc)) {
    case KopierStatus::Ok: break;
    case KopierStatus::Abgebrochen: return SplitStatus::Abgebrochen;
    default: return SplitStatus::Fehler;
    }
    if (!ziel.commit()) {
        e.grund = dateiGrund(pfad, ziel.errorString());
        return SplitStatus::Fehler;
    }
    e.crc = crc.wert;
    e.fragmente << Nurdatei(pfad);
    e.geschrieben = k;
    e.geschriebenBytes += QFileInfo(pfad).size();
    return SplitStatus::Ok;
}

SplitStatus fragmenteSchreiben(const SplitAuftrag &a, QFile &quelle, SplitErgebnis &e)
{
    CrcLauf crc;
    for (int k = 1; k <= e.gesamt; ++k) {
        if (k <= e.volle && a.vorFragment)
            a.vorFragment(k, e.gesamt);
        if (gefragt(a.abbruch))
            return SplitStatus::Abgebrochen;
        const SplitStatus s = fragmentSchreiben(a, quelle, k, e, crc);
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

// The script for a shell, beside the batch file; a file of that name that is not one of ours
// stays and gets no script.
SplitStatus skriptSchreiben(const SplitAuftrag &a, const QString &ordner, SplitErgebnis &e)
{
    const QString pfad = mitTrenner(ordner) + skriptName(a.quelle);
    if (QFileInfo::exists(pfad) && !istUnserSkript(pfad))
        return SplitStatus::Ok;
    const SplitStatus s = schreibeDatei(pfad, skriptText(Nurdatei(a.quelle), e.laenge, e.fragmente), &e.grund);
    if (s != SplitStatus::Ok)
        return s;
    // Runnable as ./name.sh too, for whoever may read it.
    QFile::Permissions rechte = QFile::permissions(pfad);
    if (rechte & QFile::ReadOwner)
        rechte |= QFile::ExeOwner;
    if (rechte & QFile::ReadGroup)
        rechte |= QFile::ExeGroup;
    if (rechte & QFile::ReadOther)
        rechte |= QFile::ExeOther;
    QFile::setPermissions(pfad, rechte);
    e.skript = skriptName(a.quelle);
    return SplitStatus::Ok;
}

// The source's checksum beside the fragments, for the join to check against. A file of that name
// that is not a checksum of the source stays.
SplitStatus crcSchreiben(const SplitAuftrag &a, const QString &ordner, SplitErgebnis &e)
{
    const QString pfad = mitTrenner(ordner) + crcName(a.quelle);
    if (QFileInfo::exists(pfad) && !crcLesen(pfad, Nurdatei(a.quelle)))
        return SplitStatus::Ok;
    const SplitStatus s = schreibeDatei(pfad, crcZeile(e.crc, Nurdatei(a.quelle)), &e.grund);
    if (s == SplitStatus::Ok)
        e.crcDatei = crcName(a.quelle);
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
    if (!e.alteSkript.isEmpty())
        vorher << u"das frühere Skript %1"_s.arg(e.alteSkript);
    if (!vorher.isEmpty())
        t += u" Vorher gelöscht wurden schon: %1."_s.arg(
            vorher.size() == 1 ? vorher.constFirst() : vorher.mid(0, vorher.size() - 1).join(u", "_s) + u" und "_s
                                                           + vorher.constLast());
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
    if (e.status == SplitStatus::Ok && batchErlaubt(a) && !e.fragmente.isEmpty())
        e.status = gefragt(a.abbruch) ? SplitStatus::Abgebrochen : batchSchreiben(a, ordner, e);
    if (e.status == SplitStatus::Ok && mitSkript && a.batch && !e.fragmente.isEmpty())
        e.status = skriptSchreiben(a, ordner, e);
    if (e.status == SplitStatus::Ok && !e.fragmente.isEmpty())
        e.status = crcSchreiben(a, ordner, e);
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

std::optional<QByteArray> cp850(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
            continue;
        }
        const auto *stelle = std::find(kCp850.begin(), kCp850.end(), c.unicode());
        if (stelle == kCp850.end())
            return std::nullopt;
        bytes.append(char(0x80 + (stelle - kCp850.begin())));
    }
    return bytes;
}

QByteArray batchText(const BatchDaten &d)
{
    const QString Q = u"\""_s;
    // cmd.exe reads "%" as the start of a variable, also between quotes; "%%" is one "%".
    const auto n = [](QString name) { return name.replace(u'%', u"%%"_s); };
    const QString name = Q + n(d.quellName) + Q;
    QStringList z;
    z << u"@echo off"_s << u"echo."_s << u"echo *******************************************************"_s
      << u"echo *                                                     *"_s
      << u"echo *        Gesplittet mit Wexlon's Dateisplitter.       *"_s
      << u"echo *                                                     *"_s
      << u"echo *******************************************************"_s << u"echo."_s
      << u"echo Die Originaldatei %1 [%2 Byte]"_s.arg(name, zahl(d.laenge))
      << u"echo wurde am: %1 gesplittet."_s.arg(d.zeit) << u"echo."_s
      << u"@if NOT exist %1%2%1 goto Fehler"_s.arg(Q, n(d.eintraege.value(0)))
      << u"@if NOT exist %1%2%1 goto Fehler"_s.arg(Q, n(d.letztesFragment))
      << u"echo Zusammengefuegt werden folgende Fragmente:   "_s << u"echo."_s;

    QString J;
    for (qsizetype i = 0; i < d.eintraege.size(); ++i)
        J += Q + n(d.eintraege.at(i)) + Q + (i + 1 < d.eintraege.size() ? u"+"_s : u" "_s);
    if (J.size() < 512) {
        z << u"copy /b "_s + J + u' ' + name;
    } else {
        const QString erstes = Q + n(d.eintraege.value(0)) + Q;
        z << u"echo."_s << u"echo "_s + name << u"echo "_s + erstes << u"copy /b %1 %2"_s.arg(erstes, name);
        for (qsizetype i = 1; i < d.eintraege.size(); ++i)
            z << u"copy /b %1+%2%3%2 %1"_s.arg(name, Q, n(d.eintraege.at(i)));
    }
    z << u"echo."_s << u"echo."_s << u"GoTo OK"_s << u":Fehler"_s
      << u"echo Abbruch: Eine oder mehrere Fragmentdateien fehlen oder befinden sich"_s
      << u"echo          in einem anderen Ordner !"_s << u"goto end"_s << u"echo."_s << u":OK"_s
      << u"echo Zusammenfuegen von %1 beendet."_s.arg(name) << u":End"_s;

    const QString zeilenende = u"\r\n"_s;
    if (const std::optional<QByteArray> oem = cp850(z.join(zeilenende) + zeilenende))
        return *oem;
    // A name outside code page 850: the console switches to UTF-8 before any name is read.
    z.insert(1, u"chcp 65001 >nul"_s);
    return (z.join(zeilenende) + zeilenende).toUtf8();
}

namespace {

// A name between single quotes for the shell, where nothing but the quote itself is special.
QByteArray shellWort(const QString &name)
{
    return '\'' + QFile::encodeName(name).replace('\'', "'\\''") + '\'';
}

} // namespace

QByteArray skriptText(const QString &quellName, qint64 laenge, const QStringList &fragmente)
{
    const QByteArray ziel = shellWort(quellName);
    QByteArray liste;
    for (const QString &f : fragmente)
        liste += " \\\n  " + shellWort(f);
    QByteArray t = kSkriptKopf.toByteArray();
    t += "Dateifragmente zu " + ziel + " zusammenfuegen\n"
         "# Aufruf: sh " + QFile::encodeName(skriptName(quellName)) + "  (die Fragmente liegen neben dem Skript)\n"
         "cd \"$(dirname -- \"$0\")\" || exit 1\n"
         "ziel=" + ziel + "\n"
         "laenge=" + QByteArray::number(laenge) + "\n"
         "set --" + liste + "\n"
         "for f in \"$@\"; do\n"
         "  if [ ! -f \"$f\" ]; then\n"
         "    printf 'Abbruch: Fragmentdatei %s fehlt oder befindet sich in einem anderen Ordner !\\n' \"$f\" >&2\n"
         "    exit 1\n"
         "  fi\n"
         "done\n"
         "# Erst unter eigenem Namen, dann umbenannt: eine vorhandene Datei wird nie halb ersetzt.\n"
         "teil=\".$ziel.$$.teil\"\n"
         "if [ -e \"$teil\" ]; then\n"
         "  printf 'Abbruch: %s ist schon vorhanden.\\n' \"$teil\" >&2\n"
         "  exit 1\n"
         "fi\n"
         "if ! cat -- \"$@\" > \"$teil\"; then\n"
         "  rm -f -- \"$teil\"\n"
         "  printf 'Abbruch: Die Dateifragmente konnten nicht zusammengefuegt werden.\\n' >&2\n"
         "  exit 1\n"
         "fi\n"
         "if [ \"$(wc -c < \"$teil\" | tr -d ' ')\" != \"$laenge\" ]; then\n"
         "  rm -f -- \"$teil\"\n"
         "  printf 'Abbruch: Die Fragmente ergeben nicht %s Byte; eines ist unvollstaendig.\\n' \"$laenge\" >&2\n"
         "  exit 1\n"
         "fi\n"
         "if ! mv -f -- \"$teil\" \"$ziel\"; then\n"
         "  rm -f -- \"$teil\"\n"
         "  exit 1\n"
         "fi\n"
         "printf 'Zusammenfuegen von %s beendet.\\n' \"$ziel\"\n";
    return t;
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

JoinStatus anhaengen(const JoinAuftrag &a, const QStringList &pfade, ZielDatei &ziel, JoinErgebnis &e, CrcLauf *crc)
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
        switch (kopierenNach(fragment, ziel, fragment.size(), {a.pause, a.abbruch}, &e.grund, crc)) {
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
    // With a checksum of the file that was split, the joined bytes are checked as they pass.
    const QString crcDatei = a.pruefen ? crcDateiFuer(a.ordner, a.eintraege) : QString();
    const std::optional<quint32> gelesen =
        crcDatei.isEmpty() ? std::nullopt : crcLesen(crcDatei, Nurdatei(crcDatei).chopped(4));
    const bool pruefen = gelesen.has_value();
    const quint32 soll = gelesen.value_or(0);
    CrcLauf crc;
    ZielDatei ziel(a.ziel);
    if (!ziel.open()) {
        e.grund = dateiGrund(a.ziel, ziel.errorString());
        e.status = JoinStatus::Fehler;
    } else {
        e.status = anhaengen(a, pfade, ziel, e, pruefen ? &crc : nullptr);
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
    if (pruefen) {
        const auto hex = [](quint32 wert) { return u"%1"_s.arg(wert, 8, 16, QChar(u'0')).toUpper(); };
        e.pruefung = crc.wert == soll ? JoinErgebnis::Pruefung::Stimmt : JoinErgebnis::Pruefung::Falsch;
        e.crcIst = hex(crc.wert);
        e.crcSoll = hex(soll);
        e.crcDatei = crcDatei;
        e.pfad = a.ziel;
    }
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
                             u"%1 ist unverändert."_s.arg(QDir::toNativeSeparators(e.pfad))
                           : u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die Zieldatei %1 "
                             u"wurde nicht angelegt."_s.arg(QDir::toNativeSeparators(e.pfad));
    }
    return QString();
}

} // namespace kasto::splitter
