#include "core/sfx/sfxkonvert.h"

#include "core/common/systemfehler.h"
#include "core/common/zieldatei.h"
#include "core/engine/verzeichnis.h"
#include "core/engine/zipzugriff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kasto {

namespace stubdaten {
QByteArray linuxStub();
QByteArray windowsStub();
} // namespace stubdaten

namespace {

constexpr qint64 kBlock = 10000;

SfxErgebnis fehler(const QString &text)
{
    return {false, text};
}

// Nothing was written: a new target does not exist, an existing one is as it was.
SfxErgebnis abgebrochen(const QString &target, bool zielGabEs)
{
    QString text = u"Abgebrochen. \"%1\" wurde nicht erstellt."_s.arg(QDir::toNativeSeparators(target));
    if (zielGabEs)
        text += u" Die vorhandene Datei ist unverändert."_s;
    return {false, text, true};
}

// Checks that apply to both directions before anything is written.
bool pruefen(const QString &source, const QString &target, SfxErgebnis &e)
{
    const QFileInfo quelle(source);
    if (!quelle.isFile()) {
        e = fehler(u"Die Datei \"%1\" wurde nicht gefunden."_s.arg(QDir::toNativeSeparators(source)));
        return false;
    }
    const QFileInfo ziel(target);
    if (ziel.exists() && ziel.canonicalFilePath() == quelle.canonicalFilePath()) {
        e = fehler(u"Quelle und Ziel sind dieselbe Datei (\"%1\"). Bitte eine andere Zieldatei wählen."_s.arg(
            target));
        return false;
    }
    return true;
}

SfxErgebnis schreibFehler(const QString &target, const ZielDatei &ziel)
{
    return fehler(u"Die Datei \"%1\" kann nicht geschrieben werden (%2)."_s.arg(QDir::toNativeSeparators(target),
                                                                                ziel.errorString()));
}

// Where the ZIP archive in `pfad` lies, as the engine (and the stub) read it.
struct Archivlage {
    QString grund;     // why it cannot be read; "" when it can
    qint64 anfang = 0; // leading bytes in front of the ZIP data
    qint64 ende = 0;   // behind its end record and comment; bytes after it are not the archive's
};

Archivlage archivLage(const QString &pfad)
{
    Archivlage lage;
    int code = 0;
    const engine::ZipHandle za = engine::oeffneLesend(pfad, &lage.anfang, &code);
    if (!za) {
        // libzip seeking or reading beyond the end of a file that opens is the archive's fault
        // (a directory whose numbers wrap around), not the disk's.
        if ((code == ZIP_ER_SEEK || code == ZIP_ER_READ) && QFile(pfad).open(QIODevice::ReadOnly))
            code = ZIP_ER_INCONS;
        lage.grund = engine::grund(code);
        return lage;
    }
    lage.grund = engine::verzeichnisPruefen(pfad, lage.anfang, za.get());
    // The leading bytes as the stub sees them: libzip reads an empty archive from the start of
    // the file, the end record search behind the leading bytes.
    QFile f(pfad);
    const zipformat::EndeErgebnis fund = f.open(QIODevice::ReadOnly) ? engine::endeInDatei(f)
                                                                     : zipformat::EndeErgebnis{};
    if (lage.grund.isEmpty() && fund.fehler != zipformat::Fehler::Keiner)
        lage.grund = engine::grund(ZIP_ER_NOZIP);
    lage.anfang = qint64(fund.ende.vorspann);
    const uint64_t ende = fund.ende.position + zipformat::kEndeLaenge + fund.ende.kommentarLaenge;
    lage.ende = qint64(ende);
    return lage;
}

} // namespace

QList<SfxStub> sfxStubs()
{
    return {{u"Linux"_s, stubdaten::linuxStub()}, {u"Windows"_s, stubdaten::windowsStub()}};
}

SfxStub sfxStubFuer(const QString &ziel)
{
    const QList<SfxStub> stubs = sfxStubs();
#ifdef Q_OS_WIN
    QString gesucht = u"Windows"_s;
#else
    QString gesucht = u"Linux"_s;
#endif
    for (const SfxStub &s : stubs) {
        if (ziel.endsWith(sfxEndung(s.plattform), Qt::CaseInsensitive))
            gesucht = s.plattform;
    }
    for (const SfxStub &s : stubs) {
        if (s.plattform == gesucht)
            return s;
    }
    return stubs.constFirst();
}

QString sfxEndung(const QString &plattform)
{
    if (plattform == u"Windows"_s)
        return u".exe"_s;
    if (plattform == u"Linux"_s)
        return u".run"_s;
    return QString();
}

QString sfxZielName(const QString &gewaehlt, const QString &plattform)
{
    const QString endung = sfxEndung(plattform);
    if (endung.isEmpty())
        return gewaehlt;
    for (const SfxStub &s : sfxStubs()) {
        if (gewaehlt.endsWith(sfxEndung(s.plattform), Qt::CaseInsensitive))
            return gewaehlt;
    }
    return gewaehlt + endung;
}

qint64 sfxStubLaenge(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<SfxStub> stubs = sfxStubs();
    qint64 laengster = 0;
    for (const SfxStub &s : stubs)
        laengster = qMax(laengster, qint64(s.daten.size()));
    const QByteArray anfang = f.read(laengster);
    for (const SfxStub &s : stubs) {
        if (anfang.startsWith(s.daten))
            return s.daten.size();
    }
    return -1;
}

QString prozentFormat(float prozent)
{
    const long gerundet = std::lround(prozent);
    return gerundet == 0 ? QString() : QString::number(gerundet);
}

namespace {

struct Auftrag {
    qint64 start = 0; // first byte of `source` copied
    qint64 ende = -1; // behind the last one; -1: the end of `source`
    QByteArray kopf;  // written before
    QString praefix;  // of the progress text
    const SfxFortschritt *fortschritt = nullptr;
    const engine::AbbruchHandler *abbruch = nullptr;
};

// Writes `kopf`, then `source` from byte `start` on, to `target`, in 10000-byte blocks with the
// progress after each full block. An existing target stays intact until the copy is complete.
SfxErgebnis kopieren(const QString &source, const QString &target, const Auftrag &a)
{
    QFile quelle(source);
    int fehlernummer = 0; // 0 with a read error: the file ended early
    auto lesefehler = [&] {
        const QString grund = fehlernummer != 0 ? systemFehlerText(fehlernummer) : u"die Datei ist kürzer geworden"_s;
        return fehler(
            u"Die Datei \"%1\" kann nicht gelesen werden (%2)."_s.arg(QDir::toNativeSeparators(source), grund));
    };
    const auto weiter = [&a] { return !a.abbruch || !*a.abbruch || !(*a.abbruch)(); };
    if (!weiter())
        return abgebrochen(target, QFileInfo::exists(target));
    if (!oeffneZumLesen(quelle, &fehlernummer) || !quelle.seek(a.start))
        return lesefehler();
    ZielDatei ziel(target); // dropped unless committed
    if (!ziel.open() || !ziel.write(a.kopf.constData(), a.kopf.size()))
        return schreibFehler(target, ziel);

    KopierAuftrag auftrag;
    auftrag.anzahl = std::max<qint64>(0, (a.ende < 0 ? quelle.size() : a.ende) - a.start);
    auftrag.block = kBlock;
    // Each full block adds its share; the last, partial one is covered by the closing "100 %".
    const qint64 volleBloecke = auftrag.anzahl / kBlock;
    const float schritt = 100.0f / float(volleBloecke + 1);
    float prozent = 0;
    // The text changes about a hundred times however many blocks there are: built only then.
    long gerundet = -1;
    QString text;
    auftrag.nachBlock = [&](qint64 block, qint64) {
        if (block == kBlock && prozent < 100) {
            prozent += schritt;
            if (a.fortschritt && *a.fortschritt) {
                if (std::lround(prozent) != gerundet) {
                    gerundet = std::lround(prozent);
                    text = a.praefix + prozentFormat(prozent) + u" %"_s;
                }
                (*a.fortschritt)(text);
            }
        }
        return weiter();
    };
    const KopierErgebnis k = kasto::kopieren(quelle, ziel, auftrag);
    switch (k.status) {
    case KopierStatus::Ok: break;
    case KopierStatus::LeseFehler: fehlernummer = k.systemFehler != 0 ? k.systemFehler : EIO; return lesefehler();
    case KopierStatus::ZuKurz: return lesefehler();
    case KopierStatus::SchreibFehler: return schreibFehler(target, ziel);
    case KopierStatus::Abgebrochen: return abgebrochen(target, ziel.ersetzt());
    }
    if (!ziel.commit())
        return schreibFehler(target, ziel);
    return {true, QString()};
}

} // namespace

SfxErgebnis ZipNachSfx(const QString &source, const QString &target, const SfxFortschritt &fortschritt,
                       const engine::AbbruchHandler &abbruch)
{
    SfxErgebnis e;
    if (!pruefen(source, target, e))
        return e;
    // Only what the stub can read is worth wrapping.
    const Archivlage lage = archivLage(source);
    if (!lage.grund.isEmpty())
        return fehler(u"Die Datei \"%1\" kann nicht als ZIP-Archiv gelesen werden (%2)."_s.arg(
            QDir::toNativeSeparators(source), lage.grund));
    const QString praefix = u"SFX-Archiv erstellen: "_s;
    e = kopieren(source, target, {0, -1, sfxStubFuer(target).daten, praefix, &fortschritt, &abbruch});
    if (!e.ok)
        return e;
#ifndef Q_OS_WIN
    // A self-extractor is a program: whoever may read it may run it.
    QFile::Permissions rechte = QFile::permissions(target);
    if (rechte & QFile::ReadOwner)
        rechte |= QFile::ExeOwner | QFile::ExeUser;
    if (rechte & QFile::ReadGroup)
        rechte |= QFile::ExeGroup;
    if (rechte & QFile::ReadOther)
        rechte |= QFile::ExeOther;
    QFile::setPermissions(target, rechte);
#endif
    if (fortschritt)
        fortschritt(praefix + u"100 %"_s);
    return e;
}

SfxErgebnis SfxNachZip(const QString &source, const QString &target, const SfxFortschritt &fortschritt,
                       const engine::AbbruchHandler &abbruch)
{
    SfxErgebnis e;
    if (!pruefen(source, target, e))
        return e;
    // Only the length of a stub we recognise may be dropped: cutting an arbitrary file would give
    // a corrupt archive and report success.
    const qint64 laenge = sfxStubLaenge(source);
    if (laenge < 0)
        return fehler(u"%1 ist kein mit diesem Programm erzeugtes SFX-Archiv."_s.arg(QDir::toNativeSeparators(source)));
    // The archive behind the stub is read as the stub reads it; what follows its end is dropped.
    const Archivlage lage = archivLage(source);
    if (!lage.grund.isEmpty())
        return fehler(u"Hinter dem Stub von \"%1\" steht kein lesbares ZIP-Archiv (%2)."_s.arg(
            QDir::toNativeSeparators(source), lage.grund));
    // Offsets counted from the start of the file (zip -A) would be wrong without the stub.
    if (lage.anfang < laenge)
        return fehler(u"\"%1\" lässt sich nicht zurückwandeln: die Einträge zählen ihre Positionen vom Anfang der "
                      u"Datei an, ohne den Stub wäre das Archiv beschädigt."_s.arg(QDir::toNativeSeparators(source)));
    const QString praefix = u"Zip-Archiv erstellen: "_s;
    e = kopieren(source, target, {laenge, lage.ende, QByteArray(), praefix, &fortschritt, &abbruch});
    if (e.ok && fortschritt)
        fortschritt(praefix + u"100 %"_s);
    return e;
}

} // namespace kasto
