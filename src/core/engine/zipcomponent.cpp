#include "core/engine/zipcomponent.h"

#include "core/common/dateisystem.h"
#include "core/common/systemfehler.h"
#include "core/engine/packwerk.h"
#include "core/engine/statustexte.h"
#include "core/engine/zipquellen.h"
#include "core/engine/zipzugriff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>
#include <sys/stat.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace kasto::engine;
using kasto::engine::Zwischenhalt;

namespace {

bool istTrennerZeichen(QChar c) { return c == u'/' || c == u'\\'; }

struct Quelle {
    QString pfad;
    bool ordner = false; // an empty folder, stored as "name/"
    QString name;        // stored under this name; "" when the path decides
};

// What to collect from a folder: files matching `muster` (all when null), with the subfolders when
// `rekursiv`. With `ordnerEintraege` a subfolder that yields no file and has no subfolders of its
// own is listed as a folder, so that unpacking brings back the whole tree; folders that hold
// something come back through the names of what they hold, and the listing stays free of rows
// that say nothing.
struct Sammeln {
    const Muster *muster = nullptr;
    bool rekursiv = false;
    bool system = false;
    bool ordnerEintraege = false;
    bool namen = false; // fill in Quelle::name: `praefix` and the path below the folder
    QString ausser; // the archive itself
    Zwischenhalt *halt = nullptr;
};

// Stops early when the user asks to; asked once per folder, after its files. `praefix` is the
// stored name of `ordner` with a trailing "/", or "".
void sammle(const Sammeln &s, const QString &ordner, QList<Quelle> *out, const QString &praefix, int tiefe = 0)
{
    const QDir d(ordner);
    const qsizetype vorher = out->size();
    const QDir::Filters versteckt = s.system ? QDir::Hidden : QDir::Filters();
    for (const QFileInfo &f : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | versteckt, QDir::Name)) {
        if (!f.isFile() || f.canonicalFilePath() == s.ausser)
            continue;
#ifdef Q_OS_WIN
        if (!s.system && kasto::sys::istSystemDatei(f.filePath()))
            continue;
#endif
        if (!s.muster || s.muster->passt(f.fileName()))
            out->append({f.absoluteFilePath(), false, s.namen ? praefix + f.fileName() : QString()});
    }
    if (!s.halt->jetzt() || !s.rekursiv)
        return;
    // Linked folders are not followed: they could lead in circles or out of the tree.
    const QFileInfoList unter = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | versteckt,
                                                QDir::Name);
    if (s.ordnerEintraege && tiefe > 0 && unter.isEmpty() && out->size() == vorher)
        out->append({d.absolutePath(), true, s.namen ? praefix.chopped(1) : QString()});
    for (const QFileInfo &sub : unter)
        sammle(s, sub.absoluteFilePath(), out, praefix + sub.fileName() + u'/', tiefe + 1);
}

// The last part of a given path, without trailing separators. "." and ".." name no folder of
// their own (7-Zip, too, stores what they hold without a folder in front), nor does the root.
QString letzterTeil(const QString &angabe)
{
    qsizetype ende = angabe.size();
    while (ende > 0 && istTrennerZeichen(angabe.at(ende - 1)))
        --ende;
    qsizetype anfang = ende;
    while (anfang > 0 && !istTrennerZeichen(angabe.at(anfang - 1)))
        --anfang;
    const QString teil = angabe.mid(anfang, ende - anfang);
    return teil == u"."_s || teil == u".."_s ? QString() : teil;
}

// A file that begins like a ZIP archive (a local header or an empty archive's end record).
bool beginntWieZip(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray kopf = f.read(4);
    return kopf == QByteArrayView("PK\3\4") || kopf == QByteArrayView("PK\5\6");
}

#ifdef Q_OS_WIN
// mingw runs the destructors of thread_local objects after the thread's own storage is gone
// (a worker crashed when it ended), so there the fast compressors are lent from a pool.
class GeliehenerKompressor
{
public:
    GeliehenerKompressor()
    {
        const std::lock_guard lock(s_mutex);
        if (s_frei.empty()) {
            m_c = libdeflate_alloc_compressor(1);
        } else {
            m_c = s_frei.back();
            s_frei.pop_back();
        }
    }
    ~GeliehenerKompressor()
    {
        if (!m_c)
            return;
        const std::lock_guard lock(s_mutex);
        s_frei.push_back(m_c);
    }
    GeliehenerKompressor(const GeliehenerKompressor &) = delete;
    GeliehenerKompressor &operator=(const GeliehenerKompressor &) = delete;
    libdeflate_compressor *get() const { return m_c; }
    explicit operator bool() const { return m_c != nullptr; }

private:
    libdeflate_compressor *m_c = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<libdeflate_compressor *> s_frei; // kept for the program's life
};
#endif

// Whether deflate is worth it. Samples of the file (all of a small one; else 16 KiB each from its
// start, middle and end) are deflated at the fastest level, and one that shrinks decides for
// deflate. Trying the file at level 6 would cost as much as packing it again; what level 1 cannot
// shrink, level 6 shrinks by next to nothing. libdeflate's level 1 answers most files at a
// fraction of zlib's cost; what it cannot shrink zlib's level 1 still may (a few repeated words),
// and is asked then. Called on several threads at once.
bool lohntKompression(const QString &datei)
{
    constexpr qint64 probe = qint64(16) * 1024;
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return true; // the error shows up when the file is read for the archive
    const qint64 size = f.size();
    if (size <= 0)
        return false;
    const QList<qint64> stellen = size <= 3 * probe ? QList<qint64>{0}
                                                    : QList<qint64>{0, (size - probe) / 2, size - probe};
    const qint64 laenge = size <= 3 * probe ? size : probe;
#ifdef Q_OS_WIN
    const GeliehenerKompressor schnell;
#else
    thread_local const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor *)> schnell(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
#endif
    QByteArray ziel(qsizetype(compressBound(uLong(laenge))), Qt::Uninitialized);
    z_stream zs{};
    bool zlibBereit = false;
    bool lohnt = false;
    for (const qint64 stelle : stellen) {
        if (!f.seek(stelle))
            break;
        const QByteArray stueck = f.read(laenge);
        if (stueck.isEmpty())
            break;
        // Room for less than the sample only: what does not fit did not shrink.
        if (schnell
            && libdeflate_deflate_compress(schnell.get(), stueck.constData(), size_t(stueck.size()), ziel.data(),
                                           size_t(stueck.size() - 1))
                   > 0) {
            lohnt = true;
            break;
        }
        if (!zlibBereit && deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return true;
        zlibBereit = true;
        deflateReset(&zs);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stueck.constData()));
        zs.avail_in = uInt(stueck.size());
        zs.next_out = reinterpret_cast<Bytef *>(ziel.data());
        zs.avail_out = uInt(ziel.size());
        if (deflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_out < uLong(stueck.size())) {
            lohnt = true;
            break;
        }
    }
    if (zlibBereit)
        deflateEnd(&zs);
    return lohnt;
}

// Attributes and times of a new entry from the file or folder on disk. The DOS time libzip
// writes knows only local time in 2-second steps; Info-ZIP's extended timestamp (0x5455, "UT")
// adds the exact second in UTC, in the local header and the central directory as zip does.
// Extra fields of an entry being replaced described the old file and go.
void setzeMetadaten(zip_t *za, zip_uint64_t i, const struct stat &sb, bool ordner)
{
    zip_file_extra_field_delete(za, i, ZIP_EXTRA_FIELD_ALL, ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
    zip_uint32_t attr = zip_uint32_t(sb.st_mode & 0xFFFF) << 16;
    if (ordner) {
        attr |= 0x10; // MS-DOS directory bit, for tools that look only at that
        zip_file_set_mtime(za, i, sb.st_mtime, 0); // a buffer source would say "now"
    }
    zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, attr);
    // The field holds a signed 32-bit count of seconds; outside of it the DOS time must do.
    if (sb.st_mtime < std::numeric_limits<qint32>::min() || sb.st_mtime > std::numeric_limits<qint32>::max())
        return;
    const auto t = quint32(qint32(sb.st_mtime));
    const zip_uint8_t ut[5] = {0x01, zip_uint8_t(t), zip_uint8_t(t >> 8), zip_uint8_t(t >> 16), zip_uint8_t(t >> 24)};
    zip_file_extra_field_set(za, i, 0x5455, ZIP_EXTRA_FIELD_NEW, ut, sizeof ut, ZIP_FL_LOCAL);
    zip_file_extra_field_set(za, i, 0x5455, ZIP_EXTRA_FIELD_NEW, ut, sizeof ut, ZIP_FL_CENTRAL);
}

struct Fortschritt {
    ZipComponent *self = nullptr;
    QStringList namen;     // surviving entries in write order
    QList<bool> neu;       // entry is one of ours (announced)
    QList<qint64> groessen; // bytes each entry costs: a new file's size, an old entry's packed size
    QList<qint64> davor;    // bytes of the entries before each one, and at the end of all
    qint64 gepackt = 0;     // bytes of the entries deflated ahead, not in groessen
    std::function<qint64()> geliefert; // how many of those libzip has taken
    qsizetype gemeldet = 0;
    std::function<void(const QString &)> melde;
    std::function<void(qint64, qint64, const QString &)> stand;
    std::function<void()> idle;

    void summiere()
    {
        davor = {0};
        for (const qint64 g : std::as_const(groessen))
            davor.append(davor.constLast() + g);
    }
    qint64 gesamt() const { return davor.constLast() + gepackt; }

    void bis(qsizetype n)
    {
        for (; gemeldet < qMin(n, namen.size()); ++gemeldet) {
            if (neu.at(gemeldet))
                melde(namen.at(gemeldet));
        }
    }
};

void fortschrittCallback(zip_t *, double anteil, void *ud)
{
    auto *f = static_cast<Fortschritt *>(ud);
    // libzip splits the progress equally per entry, in index order.
    f->bis(qsizetype(anteil * double(f->namen.size())));
    // In bytes: within the entry libzip is at, as far as its share says.
    const qsizetype n = f->namen.size();
    if (f->stand && f->davor.size() == n + 1) {
        const double stelle = std::clamp(anteil, 0.0, 1.0) * double(n);
        const qsizetype k = std::min(qsizetype(stelle), n);
        qint64 fertig = f->davor.at(k) + (f->geliefert ? f->geliefert() : 0);
        if (k < n)
            fertig += qint64((stelle - double(k)) * double(f->groessen.at(k)));
        f->stand(std::min(fertig, f->gesamt()), f->gesamt(), k < n ? f->namen.at(k) : QString());
    }
    if (f->idle)
        f->idle();
}

// libzip (1.7.3) asks between entries and within one: every 8 KiB it copies unchanged, every
// few megabytes it compresses; the progress callback has just let events run. Non-zero stops
// zip_close, which then removes its temporary file. Its very last question, after the last
// entry, is not heeded: the archive is then complete.
int abbruchCallback(zip_t *, void *ud)
{
    return static_cast<Zwischenhalt *>(ud)->weiter() ? 0 : 1;
}

} // namespace

// One AddFiles call: the files of each path given, then each of them into the archive.
class ZipComponent::Hinzufuegen
{
public:
    explicit Hinzufuegen(ZipComponent &z) : m_z(z), m_archivEcht(QFileInfo(z.m_zipFile).canonicalFilePath()) {}
    QList<Quelle> quellen(const QStringList &angaben);
    // With names from the given paths two files can meet under one name: that is refused before
    // anything is written, or the first would be lost. The same file given twice goes in once.
    bool namenEindeutig(QList<Quelle> *dateien);
    // Asks for the password of the new entries; false when none was given.
    bool fragePasswort();
    // Which of the files `von` … `bis`-1 are worth deflating, looked at on all cores.
    void pruefeKompression(const QList<Quelle> &dateien, qsizetype von, qsizetype bis);
    // `nummer`: its place in the list given to pruefeKompression.
    bool fuegeEin(zip_t *za, const Quelle &q, qsizetype nummer);
    // Every file is in: their compression starts.
    void packe() { m_packwerk.starte(); }
    void neueEintraege(zip_t *za, QStringList *namen, QList<bool> *neu, QList<qint64> *groessen,
                       qint64 *gepackt) const;
    qint64 geliefert() const { return m_packwerk.geliefert(); }
    // What went wrong reading the files while the archive was written.
    const QuellProblem *problem() const { return &m_problem; }

private:
    bool sammleAngabe(const QString &angabe, QList<Quelle> *out) const;
    QString eintragsName(const Quelle &q) const
    {
        return (q.name.isEmpty() ? speicherName(q.pfad, m_z.m_noPaths) : q.name) + (q.ordner ? u"/"_s : QString());
    }
    void problem(const QString &angabe, Grund grund, const QString &text);

    ZipComponent &m_z;
    const QString m_archivEcht; // never added to itself
    QHash<zip_uint64_t, qint64> m_unsere; // new entries and their files' sizes
    QSet<zip_uint64_t> m_gepackt;         // those of them the workers deflate
    zip_uint16_t m_verfahren = ZIP_EM_NONE;
    QByteArray m_passwort;
    QuellProblem m_problem;
    std::vector<char> m_lohnt;
    Packwerk m_packwerk; // after m_problem: its sources report there until the workers stop
};

// What to add, path by path. A path that yields nothing is reported; the others are still added.
// After a stop the list is incomplete, and m_halt says so.
QList<Quelle> ZipComponent::Hinzufuegen::quellen(const QStringList &angaben)
{
    QList<Quelle> dateien;
    for (const QString &angabe : angaben) {
        if (m_z.m_halt.abgebrochen())
            break;
        const qsizetype vorher = dateien.size();
        if (!sammleAngabe(angabe, &dateien))
            problem(angabe, Grund::QuelleFehlt, texte::quelleFehlt(angabe));
        else if (dateien.size() == vorher && !m_z.m_halt.abgebrochen())
            problem(angabe, Grund::KeineDateien, texte::keineDateien(angabe));
    }
    return dateien;
}

// A file, a folder, or a folder + separator + pattern. False when the path is none of these.
bool ZipComponent::Hinzufuegen::sammleAngabe(const QString &angabe, QList<Quelle> *out) const
{
    const QFileInfo info(angabe);
    const bool namen = m_z.m_namenAbAngabe && !m_z.m_noPaths;
    if (info.isFile()) {
        out->append({info.absoluteFilePath(), false, namen ? info.fileName() : QString()});
        return true;
    }
    QString ordner = angabe, muster = u"*.*"_s;
    if (!info.isDir()) {
        qsizetype cut = angabe.size() - 1;
        while (cut >= 0 && !istTrennerZeichen(angabe.at(cut)))
            --cut;
        ordner = cut < 0 ? u"."_s : cut == 0 ? angabe.left(1) : angabe.left(cut);
        muster = angabe.mid(cut + 1);
        if (!QFileInfo(ordner).isDir() || muster.isEmpty())
            return false;
    }
    const Muster m(muster, Qt::CaseInsensitive);
    Sammeln s;
    s.muster = muster == u"*.*"_s ? nullptr : &m;
    s.rekursiv = m_z.m_subfolders;
    s.system = m_z.m_systemFiles;
    s.ordnerEintraege = !m_z.m_noPaths; // without paths there is no tree to keep
    s.namen = namen;
    s.ausser = m_archivEcht;
    s.halt = &m_z.m_halt;
    // A folder given by name keeps that name in front; a pattern's files go in below their folder.
    const QString eigener = namen && info.isDir() ? letzterTeil(angabe) : QString();
    sammle(s, ordner, out, eigener.isEmpty() ? QString() : eigener + u'/');
    return true;
}

bool ZipComponent::Hinzufuegen::namenEindeutig(QList<Quelle> *dateien)
{
    if (!m_z.m_namenAbAngabe)
        return true;
    QHash<QString, QString> pfade; // stored name -> file
    QList<Quelle> einmal;
    einmal.reserve(dateien->size());
    for (Quelle &q : *dateien) {
        const QString name = eintragsName(q);
        const auto da = pfade.constFind(name);
        if (da == pfade.cend()) {
            pfade.insert(name, q.pfad);
            einmal.append(std::move(q));
        } else if (*da != q.pfad && QFileInfo(*da).canonicalFilePath() != QFileInfo(q.pfad).canonicalFilePath()) {
            return m_z.scheitern(Grund::Namensgleich, texte::gleicherName(*da, q.pfad, name));
        }
    }
    *dateien = std::move(einmal);
    return true;
}

void ZipComponent::Hinzufuegen::problem(const QString &angabe, Grund grund, const QString &text)
{
    const EintragErgebnis p{angabe, grund, text};
    m_z.m_ergebnis.zaehle(p);
    m_z.m_ergebnis.text = text;
    emit m_z.StatusText(text);
    emit m_z.EintragProblem(p);
}

bool ZipComponent::Hinzufuegen::fragePasswort()
{
    SchreibPasswortAntwort pw;
    if (m_z.passwortFrage)
        pw = m_z.passwortFrage({m_z.m_zipFile});
    m_verfahren = pw.verfahren == Verschluesselung::ZipCrypto ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
    m_passwort = pw.passwort.toUtf8();
    return !pw.abbruch && !pw.passwort.isEmpty();
}

void ZipComponent::Hinzufuegen::pruefeKompression(const QList<Quelle> &dateien, qsizetype von, qsizetype bis)
{
    m_lohnt.resize(size_t(dateien.size()), 0);
    aufAllenKernen(von, bis, [&](qsizetype i) {
        m_lohnt[size_t(i)] = (!dateien.at(i).ordner && lohntKompression(dateien.at(i).pfad)) ? 1 : 0;
    });
}

// One file or empty folder as a new entry (or in place of one of the same name). A file worth
// deflating is deflated by the workers, and libzip writes their data as they are.
bool ZipComponent::Hinzufuegen::fuegeEin(zip_t *za, const Quelle &q, qsizetype nummer)
{
    const QString name = eintragsName(q);
    // The file as it is now: it must still be so when it is read in zip_close.
    struct stat sb {};
    if (kasto::sys::status(kasto::sys::name(q.pfad), &sb) != 0) {
        m_problem.pfad = q.pfad; // gone since it was chosen: as if it went while being read
        m_problem.systemFehler = errno;
        return m_z.quellFehler(m_problem, ZIP_ER_OPEN);
    }
    const bool deflate = m_lohnt.at(size_t(nummer)) != 0;
    zip_source_t *src = q.ordner ? zip_source_buffer(za, nullptr, 0, 0)
                        : deflate ? m_packwerk.quelle(za, q.pfad, sb, &m_problem)
                                  : dateiQuelle(za, q.pfad, sb, &m_problem);
    const zip_int64_t idx = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                : -1;
    if (idx < 0) {
        if (src)
            zip_source_free(src);
        return m_z.fehler(Grund::QuelleFehlt, texte::quelleFehlt(q.pfad));
    }
    const auto i = zip_uint64_t(idx);
    m_unsere.insert(i, q.ordner ? 0 : qint64(sb.st_size));
    if (deflate) {
        m_packwerk.eingetragen(i);
        m_gepackt.insert(i);
        // The source's data are deflated already: told so, libzip copies them.
        zip_set_file_compression(za, i, ZIP_CM_DEFAULT, 0);
    } else {
        zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
    }
    setzeMetadaten(za, i, sb, q.ordner);
    // A folder entry has nothing to hide (zip -e leaves them plain too).
    if (!m_z.m_usePassword || q.ordner)
        return true;
    return zip_file_set_encryption(za, i, m_verfahren, m_passwort.constData()) == 0 || m_z.zipFehler(zip_get_error(za));
}

// The entries in write order, and which of them are ours (announced as they are written).
void ZipComponent::Hinzufuegen::neueEintraege(zip_t *za, QStringList *namen, QList<bool> *neu,
                                              QList<qint64> *groessen, qint64 *gepackt) const
{
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = eintragName(za, zip_uint64_t(i));
        if (name.isNull())
            continue; // deleted
        namen->append(name);
        const auto unser = m_unsere.constFind(zip_uint64_t(i));
        neu->append(unser != m_unsere.cend());
        if (unser != m_unsere.cend() && m_gepackt.contains(unser.key())) {
            // libzip's share within such an entry is that of the packed bytes: the workers tell.
            groessen->append(0);
            *gepackt += *unser;
        } else if (unser != m_unsere.cend()) {
            groessen->append(*unser);
        } else {
            // An old entry is copied as it is stored.
            zip_stat_t st;
            const bool bekannt = zip_stat_index(za, zip_uint64_t(i), ZIP_FL_UNCHANGED, &st) == 0
                                 && (st.valid & ZIP_STAT_COMP_SIZE) != 0;
            groessen->append(bekannt ? qint64(st.comp_size) : 0);
        }
    }
}

ZipComponent::ZipComponent(QObject *parent) : QObject(parent) {}
ZipComponent::~ZipComponent() = default;

bool ZipComponent::scheitern(Grund grund, const QString &text, int zipFehler)
{
    emit StatusText(text);
    return m_ergebnis.scheitert(grund, text, zipFehler);
}

// Errors go out on both channels: a window that shows only progress texts must not keep an
// earlier "deleting" text after a removal that failed.
bool ZipComponent::fehler(Grund grund, const QString &text, int zipFehler)
{
    scheitern(grund, text, zipFehler);
    emit ProgressText(text);
    return false;
}

namespace {
// libzip's reason, or the system's where libzip passes one on (a full disk, a read-only one).
QString ursache(const zip_error_t *err)
{
    const int system = zip_error_system_type(err) == ZIP_ET_SYS ? zip_error_code_system(err) : 0;
    return system != 0 ? kasto::systemFehlerText(system) : grund(zip_error_code_zip(err));
}
} // namespace

// libzip refused to write the archive.
bool ZipComponent::zipFehler(const zip_error_t *err)
{
    const int code = zip_error_code_zip(err);
    return fehler(grundVonZip(code), texte::schreibFehler(m_zipFile, ursache(err)), code);
}

// A file being added could not be read, or changed while it was; the archive was not written.
bool ZipComponent::quellFehler(const QuellProblem &p, int code)
{
    if (p.geaendert())
        return fehler(Grund::QuelleGeaendert,
                      texte::schreibFehler(m_zipFile, texte::grundQuelleGeaendert(p.pfad, p.jetzt, p.erwartet)), code);
    return fehler(Grund::QuelleFehlt,
                  texte::schreibFehler(m_zipFile, texte::grundQuelle(p.pfad, kasto::systemFehlerText(p.systemFehler))),
                  code);
}

// libzip cannot open the archive for changing; nothing was touched.
bool ZipComponent::oeffnenFehler(const zip_error_t *err)
{
    const int code = zip_error_code_zip(err);
    // One that begins like a ZIP but has no end record was cut short.
    if (code == ZIP_ER_NOZIP && beginntWieZip(m_zipFile))
        return fehler(Grund::Beschaedigt, texte::nichtGeaendert(m_zipFile, texte::grundBeschaedigt()), code);
    return fehler(grundVonZip(code), texte::nichtGeaendert(m_zipFile, ursache(err)), code);
}

// Leading bytes that the offsets already count (an adjusted SFX) would be lost by a change.
bool ZipComponent::vorspannPasst(qint64 vorspann)
{
    const QFileInfo info(m_zipFile);
    if (vorspann > 0 || !info.isReadable() || info.size() == 0 || beginntWieZip(m_zipFile))
        return true;
    return fehler(Grund::Vorspann, texte::schreibFehler(m_zipFile, texte::grundVorspann()));
}

// zip_close with progress and cancel. False (reported): the archive is as it was, and the handle
// is still open for discarding.
bool ZipComponent::schliesse(zip_t *za, const Aenderung &a)
{
    Fortschritt fs;
    fs.melde = [this](const QString &n) { emit ProgressText(texte::hinzufuegen(n)); };
    fs.stand = [this](qint64 fertig, qint64 gesamt, const QString &n) { emit Progress(fertig, gesamt, n); };
    fs.idle = idle;
    if (a.neueEintraege) {
        a.neueEintraege(za, &fs.namen, &fs.neu, &fs.groessen, &fs.gepackt);
        fs.geliefert = a.geliefert;
        fs.summiere();
        emit Progress(0, fs.gesamt(), QString());
    }
    zip_register_progress_callback_with_state(za, 0.001, fortschrittCallback, nullptr, &fs);
    zip_register_cancel_callback_with_state(za, abbruchCallback, nullptr, &m_halt);
    if (zip_close(za) == 0) {
        fs.bis(fs.namen.size());
        if (a.neueEintraege)
            emit Progress(fs.gesamt(), fs.gesamt(), QString());
        return true;
    }
    const int code = zip_error_code_zip(zip_get_error(za));
    if (code == ZIP_ER_CANCELLED || m_halt.abgebrochen())
        return fehler(Grund::Abgebrochen, a.abbruchText, ZIP_ER_CANCELLED);
    if (a.quellProblem && a.quellProblem->gibtEs())
        return quellFehler(*a.quellProblem, code);
    return zipFehler(zip_get_error(za));
}

// Opens the archive for changing, lets `aendern` work on it and closes it. The new archive
// replaces the old one only when it is complete (see archivQuelle); an archive with leading bytes
// keeps them. A failure or a stop at any point leaves the archive as it was (a new one
// uncreated), and nothing else behind.
bool ZipComponent::schreibe(const Aenderung &a, bool *geleert)
{
    *geleert = false;
    const QString pfad = m_zipFile;
    const bool vorhanden = QFileInfo::exists(pfad);
    const qint64 vorspann = vorhanden ? vorspannBytes(pfad) : 0;
    if (vorhanden && !vorspannPasst(vorspann))
        return false;

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = archivQuelle(pfad, vorspann, &err);
    ZipHandle za(src ? zip_open_from_source(src, ZIP_CREATE, &err) : nullptr);
    if (!za) {
        if (src)
            zip_source_free(src);
        oeffnenFehler(&err);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    if (!a.aendern(za.get())) {
        // A step that returned false has reported its error, but not a stop.
        if (m_halt.abgebrochen())
            fehler(Grund::Abgebrochen, a.abbruchText);
        return false;
    }
    // After a failed zip_close the handle discards the archive; after a good one it is freed.
    if (!schliesse(za.get(), a))
        return false;
    static_cast<void>(za.release());
    *geleert = vorhanden && !QFileInfo::exists(pfad);
    return true;
}

bool ZipComponent::AddFiles(const QString &angabe)
{
    return AddFiles(QStringList{angabe});
}

bool ZipComponent::AddFiles(const QStringList &angaben)
{
    m_ergebnis = {};
    m_halt.neu();
    if (m_zipFile.isEmpty())
        return scheitern(Grund::KeinArchivName, texte::keinArchivName());
    const QString abbruchText = QFileInfo::exists(m_zipFile) ? texte::hinzufuegenAbgebrochen(m_zipFile)
                                                             : texte::anlegenAbgebrochen(m_zipFile);
    Hinzufuegen h(*this);
    QList<Quelle> dateien = h.quellen(angaben);
    if (m_halt.abgebrochen())
        return fehler(Grund::Abgebrochen, abbruchText);
    if (!h.namenEindeutig(&dateien))
        return false;
    if (dateien.isEmpty()) {
        if (m_ergebnis.probleme.isEmpty())
            m_ergebnis.grund = Grund::KeineDateien; // no path was given
        return false;
    }
    if (m_usePassword && !h.fragePasswort())
        return scheitern(Grund::KeinPasswort, texte::keinPasswortGesetzt());
    Aenderung a;
    a.aendern = [&](zip_t *za) {
        // Each file is sampled for compressibility: worth a look at the window now and then.
        constexpr qsizetype schub = 64;
        for (qsizetype i = 0; i < dateien.size(); i += schub) {
            if (!m_halt.jetzt())
                return false;
            const qsizetype bis = std::min(dateien.size(), i + schub);
            h.pruefeKompression(dateien, i, bis);
            for (qsizetype j = i; j < bis; ++j) {
                if (!h.fuegeEin(za, dateien.at(j), j))
                    return false;
            }
        }
        h.packe();
        return true;
    };
    a.neueEintraege = [&h](zip_t *za, QStringList *namen, QList<bool> *neu, QList<qint64> *groessen,
                           qint64 *gepackt) { h.neueEintraege(za, namen, neu, groessen, gepackt); };
    a.geliefert = [&h] { return h.geliefert(); };
    a.abbruchText = abbruchText;
    a.quellProblem = h.problem();
    bool geleert = false;
    if (!schreibe(a, &geleert))
        return false;
    const auto leere = std::count_if(dateien.cbegin(), dateien.cend(), [](const Quelle &q) { return q.ordner; });
    m_ergebnis.erledigt = dateien.size();
    m_ergebnis.text = texte::hinzugefuegt(dateien.size() - leere, leere, m_zipFile);
    emit StatusText(m_ergebnis.text);
    return m_ergebnis.ok();
}

bool ZipComponent::DeleteFiles(const QString &angabe, Angabe art)
{
    m_ergebnis = {};
    m_halt.neu();
    if (m_zipFile.isEmpty())
        return scheitern(Grund::KeinArchivName, texte::keinArchivName());
    if (!QFileInfo::exists(m_zipFile))
        return fehler(Grund::NichtGefunden, texte::archivFehler(m_zipFile, texte::grundNichtGefunden()));
    const bool alle = art == Angabe::Muster && angabe == u"*.*"_s;
    const Muster muster(angabe, Qt::CaseInsensitive);
    // A name as stored or as listed (the removal window passes what the list shows).
    const auto trifft = [&](zip_t *za, zip_uint64_t i, const QString &name) {
        return art == Angabe::Name ? meintEintrag(za, i, angabe) : alle || muster.passt(name);
    };
    QStringList weg;
    Aenderung a;
    a.aendern = [&](zip_t *za) {
        if (!m_halt.jetzt())
            return false;
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const QString name = eintragName(za, zip_uint64_t(i));
            if (trifft(za, zip_uint64_t(i), name) && zip_delete(za, zip_uint64_t(i)) == 0)
                weg << name;
        }
        return !weg.isEmpty()
               || fehler(Grund::NichtsGeloescht,
                         art == Angabe::Name ? texte::eintragFehltZumLoeschen(angabe) : texte::nichtsGeloescht(angabe));
    };
    a.abbruchText = texte::entfernenAbgebrochen(m_zipFile);
    bool geleert = false;
    if (!schreibe(a, &geleert))
        return false;
    meldeGeloescht(weg, geleert);
    return true;
}

// "deleting" per entry removed, and "empty" when the archive went with the last one.
void ZipComponent::meldeGeloescht(const QStringList &weg, bool geleert)
{
    for (const QString &n : weg)
        emit ProgressText(texte::loesche(n));
    m_ergebnis.erledigt = weg.size();
    m_ergebnis.archivGeloescht = geleert;
    if (geleert) {
        m_ergebnis.text = texte::archivLeer(m_zipFile);
        emit ProgressText(m_ergebnis.text);
    } else {
        m_ergebnis.text = texte::loesche(weg.constLast());
    }
    emit StatusText(m_ergebnis.text);
}
