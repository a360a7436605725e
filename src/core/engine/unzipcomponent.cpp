#include "core/engine/unzipcomponent.h"

#include "core/common/dateisystem.h"
#include "core/common/systemfehler.h"
#include "core/common/zieldatei.h"
#include "core/common/zwischenhalt.h"
#include "core/engine/dekoder.h"
#include "core/engine/inflieren.h"
#include "core/engine/linkziel.h"
#include "core/engine/statustexte.h"
#include "core/engine/verzeichnis.h"
#include "core/engine/zipzugriff.h"
#include "zipformat/zipformat.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <span>
#include <vector>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace kasto::engine;
using kasto::ZielDatei;
using kasto::engine::Zwischenhalt;
namespace zipformat = kasto::zipformat;
namespace sys = kasto::sys;

namespace {

constexpr qint64 blockSize = qint64(256) * 1024;
// Deflated entries up to this size (packed and unpacked) are read and inflated in one piece;
// larger ones stream through libzip in blocks, so memory stays the same for any size.
constexpr qint64 ganzGrenze = qint64(8) << 20;

// Modification time: from the extended timestamp or the older Unix field (Info-ZIP) or the NTFS
// times (7-Zip) of the central directory when there is one, else the DOS time (2-second steps,
// local time).
time_t aenderungsZeit(zip_t *za, zip_uint64_t index, const zip_stat_t &st)
{
    zip_uint16_t len = 0;
    const zip_uint8_t *d = zip_file_extra_field_get_by_id(za, index, 0x5455, 0, &len, ZIP_FL_CENTRAL);
    if (d && len >= 5 && (d[0] & 1))
        return time_t(qint32(zipformat::le32(d + 1)));
    // 0x5855: access time, then modification time.
    d = zip_file_extra_field_get_by_id(za, index, 0x5855, 0, &len, ZIP_FL_CENTRAL);
    if (d && len >= 8)
        return time_t(qint32(zipformat::le32(d + 4)));
    d = zip_file_extra_field_get_by_id(za, index, 0x000a, 0, &len, ZIP_FL_CENTRAL);
    if (d && len >= 32 && zipformat::le16(d + 4) == 1 && zipformat::le16(d + 6) >= 24) {
        // 100 ns steps since 1601
        const quint64 ft = zipformat::le64(d + 8);
        if (ft > 116444736000000000ULL)
            return time_t((ft - 116444736000000000ULL) / 10000000ULL);
    }
    return (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
}

// True when a part of `rel` below `root` is a symbolic link (writing there could leave the target).
bool durchSymlink(const QString &root, const QString &rel)
{
    QString p = root;
    for (const QString &t : rel.split(u'/')) {
        p += u'/' + t;
        if (QFileInfo(p).isSymLink())
            return true;
    }
    return false;
}

// The folders on the way to `ordner` below `root` that do not exist yet, outermost first.
QStringList fehlendeOrdner(const QString &root, const QString &ordner)
{
    QStringList fehlen;
    for (QString p = ordner; p.size() > root.size() && !QFileInfo::exists(p); p = QFileInfo(p).path())
        fehlen.prepend(p);
    return fehlen;
}

// Opens an archive for reading; on failure the handle is empty and `fehler` says why. `flags`:
// see verzeichnisPruefen.
ZipHandle oeffne(const QString &zipFile, qint64 *vorspann, Ergebnis *fehler, std::vector<uint16_t> *flags = nullptr)
{
    if (zipFile.isEmpty()) {
        fehler->scheitert(Grund::KeinArchivName, texte::keinArchivName());
        return {};
    }
    int code = ZIP_ER_OK;
    ZipHandle za = oeffneLesend(zipFile, vorspann, &code);
    if (!za) {
        fehler->scheitert(grundVonZip(code), texte::archivFehler(zipFile, grund(code)), code);
        return za;
    }
    const QString befund = verzeichnisPruefen(zipFile, *vorspann, za.get(), flags);
    if (!befund.isEmpty()) {
        fehler->scheitert(Grund::Beschaedigt, texte::archivFehler(zipFile, befund));
        return {};
    }
    return za;
}

// A method libzip cannot read but a decoder of ours can.
bool eigenerDekoder(const zip_stat_t &st)
{
    if (!(st.valid & ZIP_STAT_COMP_METHOD) || zip_compression_method_supported(st.comp_method, 0))
        return false;
    Eintragsangaben angaben;
    angaben.methode = st.comp_method;
    return dekoderFuer(angaben, [](char *, size_t) -> int64_t { return -1; }) != nullptr;
}

// The chosen entries in archive order, and their bytes together.
struct Auswahl {
    QList<zip_uint64_t> indizes;
    qint64 bytes = 0;
};

// Sizes from an archive are numbers of a stranger's: added without overflow, stopping at the largest.
constexpr qint64 kGroessteZahl = std::numeric_limits<qint64>::max();
qint64 begrenzt(zip_uint64_t n)
{
    return n > zip_uint64_t(kGroessteZahl) ? kGroessteZahl : qint64(n);
}
qint64 summe(qint64 a, zip_uint64_t b)
{
    const qint64 n = begrenzt(b);
    return n > kGroessteZahl - a ? kGroessteZahl : a + n;
}

// Each entry under its stored and its listed name (see meintEintrag).
QHash<QString, QList<quint64>> namensIndex(zip_t *za)
{
    QHash<QString, QList<quint64>> index;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    index.reserve(n);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString gespeichert = eintragName(za, zip_uint64_t(i));
        const QString gelistet = gelisteterName(za, zip_uint64_t(i));
        index[gespeichert] << quint64(i);
        if (gelistet != gespeichert)
            index[gelistet] << quint64(i);
    }
    return index;
}

// All entries, or those `names` mean (looked up in `index`, which is built when empty).
Auswahl waehle(zip_t *za, const QStringList *names, QHash<QString, QList<quint64>> &index)
{
    Auswahl a;
    if (names) {
        if (index.isEmpty())
            index = namensIndex(za);
        for (const QString &name : *names) {
            for (const quint64 i : index.value(name))
                a.indizes << zip_uint64_t(i);
        }
        std::sort(a.indizes.begin(), a.indizes.end());
        a.indizes.erase(std::unique(a.indizes.begin(), a.indizes.end()), a.indizes.end());
    } else {
        const zip_int64_t n = zip_get_num_entries(za, 0);
        a.indizes.reserve(n);
        for (zip_int64_t i = 0; i < n; ++i)
            a.indizes << zip_uint64_t(i);
    }
    for (const zip_uint64_t i : a.indizes) {
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            a.bytes = summe(a.bytes, st.size);
    }
    return a;
}

// What one step knows about its entry.
struct Eintrag {
    zip_uint64_t index = 0;
    zip_stat_t st{};
    QString name;
    QString rel;  // path below the target; "" when the name is refused
    QString ziel; // file or folder written; "" when testing
    qint64 size = 0;    // declared
    qint64 gepackt = 0; // declared
    quint16 flags = 0;  // general purpose bits
    bool verschluesselt = false;
    Art art = Art::Datei;
    bool ordner = false;
    NamensMangel mangel = NamensMangel::Keiner;
};

// The text that refuses an entry by its name.
QString ablehnung(const Eintrag &e)
{
    QString grund;
    switch (e.mangel) {
    case NamensMangel::Leer: return texte::ohneNamen();
    case NamensMangel::Steuerzeichen: grund = texte::grundSteuerzeichen(); break;
    case NamensMangel::NurTrenner: grund = texte::grundNurTrenner(); break;
    case NamensMangel::NurPunkte: grund = texte::grundNurPunkte(); break;
    case NamensMangel::Absolut: grund = texte::grundAbsolut(); break;
    case NamensMangel::Laufwerk: grund = texte::grundLaufwerk(); break;
    case NamensMangel::Elternordner:
    case NamensMangel::Keiner: grund = texte::grundElternordner(); break;
    }
    return texte::unsichererName(e.name, grund);
}

// Whether `pfad` is there, as itself (a link is not followed).
std::optional<struct stat> vorhanden(const QString &pfad)
{
    struct stat sb;
#ifdef Q_OS_WIN
    if (sys::status(sys::name(pfad), &sb) != 0)
#else
    if (lstat(QFile::encodeName(pfad).constData(), &sb) != 0)
#endif
        return std::nullopt;
    return sb;
}

// True when `ordner` does not tell "a" from "A": a probe file is found under its upper-case name.
bool probeOhneGrossKlein(const QString &ordner)
{
    QTemporaryFile probe(ordner + u"/.kasto-gross-klein-XXXXXX"_s);
    if (!probe.open())
        return false;
    const QFileInfo klein(probe.fileName());
    const auto a = vorhanden(klein.filePath());
    const auto b = vorhanden(klein.path() + u'/' + klein.fileName().toUpper());
    return a && b && a->st_ino == b->st_ino && a->st_dev == b->st_dev;
}

// The longest link text taken from an archive: what a path may be on Linux.
constexpr qsizetype linkMax = 4095;

// A link text the system would read differently, or that a listing would show with control
// characters, is not made.
bool linkTextGueltig(const QByteArray &text)
{
    return !text.isEmpty() && text.size() <= linkMax && !text.contains('\0')
           && !kasto::hatSteuerzeichen(sys::pfad(text));
}

QString linkUrteilText(LinkUrteil u)
{
    switch (u) {
    case LinkUrteil::Draussen: return texte::grundLinkDraussen();
    case LinkUrteil::Absolut: return texte::grundLinkAbsolut();
    case LinkUrteil::Unklar: return texte::grundLinkUnklar();
    case LinkUrteil::Schleife: return texte::grundLinkSchleife();
    case LinkUrteil::Innen: break;
    }
    return {};
}

// Modification time and the executable bit of the entry, on the file written.
void setzeAttribute(zip_t *za, const Eintrag &e)
{
    const QByteArray local = sys::name(e.ziel);
    const time_t mtime = aenderungsZeit(za, e.index, e.st);
    if (mtime != 0)
        sys::setzeAenderungszeit(local, mtime);
#ifndef Q_OS_WIN // Windows keeps no executable bit
    if (e.art == Art::Link)
        return; // chmod would change what the link points to
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, e.index, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX
        && ((attr >> 16) & 0111)) {
        struct stat sb;
        if (stat(local.constData(), &sb) == 0)
            chmod(local.constData(), (sb.st_mode & 07777) | (((attr >> 16) & 0111) & ((sb.st_mode & 0444) >> 2)));
    }
#endif
}

// One thread that does the jobs given to it in their order; job n is done when erledigt() > n.
class Helfer
{
public:
    Helfer()
        : m_faden([this] { arbeite(); })
    {}
    ~Helfer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ende = true;
            m_neu.notify_one();
        }
        m_faden.join();
    }
    Helfer(const Helfer &) = delete;
    Helfer &operator=(const Helfer &) = delete;

    // The number of the job. Each side wakes the other only when it sleeps: with thousands of
    // small entries the wake-ups would otherwise cost more than the work.
    quint64 gib(std::function<void()> arbeit)
    {
        const std::lock_guard lock(m_mutex);
        m_warteschlange.push_back(std::move(arbeit));
        if (m_helferSchlaeft)
            m_neu.notify_one();
        return m_gegeben++;
    }
    void warteAuf(quint64 nummer)
    {
        std::unique_lock lock(m_mutex);
        m_wartender = true;
        m_fertig.wait(lock, [&] { return m_erledigt > nummer; });
        m_wartender = false;
    }

private:
    void arbeite()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_helferSchlaeft = true;
            m_neu.wait(lock, [this] { return m_ende || !m_warteschlange.empty(); });
            m_helferSchlaeft = false;
            if (m_warteschlange.empty())
                return;
            std::function<void()> arbeit = std::move(m_warteschlange.front());
            m_warteschlange.pop_front();
            lock.unlock();
            arbeit();
            lock.lock();
            ++m_erledigt;
            if (m_wartender)
                m_fertig.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_neu;
    std::condition_variable m_fertig;
    std::deque<std::function<void()>> m_warteschlange;
    quint64 m_gegeben = 0;
    quint64 m_erledigt = 0;
    bool m_ende = false;
    bool m_helferSchlaeft = false;
    bool m_wartender = false;
    std::thread m_faden; // last: starts once the rest is built
};

} // namespace

// One extraction or test over the chosen entries: the step per entry, the questions asked once
// per run, and the counters and texts of the outcomes.
class UnzipComponent::Lauf
{
public:
    Lauf(UnzipComponent &u, zip_t *za, const std::vector<uint16_t> &flags, const QString &root, qint64 total,
         bool parallel);
    ~Lauf();
    // One entry. False when the user stopped the run, before the entry or inside it. Entries
    // that need no question may still be at work when it returns: abschliessen() waits.
    bool eintrag(zip_uint64_t index);
    bool abschliessen();
    bool ende(bool alle, qint64 anzahl);
    // After a stop: `einzeln` names the one entry of an ExtractFile call, "" for ExtractAll.
    bool abgebrochen(const QString &einzeln, qint64 anzahl);

private:
    // An entry whose data the helper thread inflates and writes while this thread goes on with
    // the next ones. Its signals go out, in archive order, when it is taken back.
    struct Auftrag {
        Eintrag e;
        quint64 nummer = 0;                 // at the helper
        std::optional<EintragErgebnis> vorab; // outcome known without data (a folder, a refusal)
        QStringList neueOrdner;             // made for it; removed again after a stop
        std::vector<char> gepackt;
        std::unique_ptr<ZielDatei> out;     // written, not yet committed
        bool imHelfer = false;
        bool ok = false;                    // inflated, CRC right, written: else read again here
    };
    bool nebenher(const Eintrag &e);
    void gibAb(const Eintrag &e);
    void bearbeite(Auftrag &a);
    bool nimmZurueck();
    bool leeren();
    void verwirf();
    bool rohLesen(const Eintrag &e, std::vector<char> &ziel);

    Eintrag beschreibe(zip_uint64_t index) const;
    EintragErgebnis schritt(const Eintrag &e);
    std::optional<EintragErgebnis> bereiteZielVor(const Eintrag &e);
    std::optional<EintragErgebnis> namensgleich(const Eintrag &e);
    bool durchLink(const QString &rel);
    bool ohneGrossKlein(const QString &ordner);
    void merke(const Eintrag &e);
    bool passwortDa(const Eintrag &e);
    bool verhaeltnisErlaubt(const Eintrag &e) const;
    EintragErgebnis verlinke(const Eintrag &e);
    EintragErgebnis machLink(const Eintrag &e, const QByteArray &text);
    EintragErgebnis lies(const Eintrag &e);
    bool ganzGelesen(const Eintrag &e);
    kasto::KopierErgebnis gibGanzAus(const Eintrag &e, ZielDatei *out);
    enum class Strom { Gut, Abgebrochen, Anders };
    bool stromFaehig(const Eintrag &e) const;
    Strom strome(const Eintrag &e, ZielDatei *out);
    int dekodiere(const Eintrag &e, ZielDatei *out, kasto::KopierErgebnis *k);
    kasto::KopierAuftrag auftrag(const Eintrag &e);
    int kopiere(const Eintrag &e, zip_file_t *zf, ZielDatei *out, kasto::KopierErgebnis *k);
    int pruefeCode(const Eintrag &e, int code, qint64 gelesen);

    // The named outcomes of a step.
    EintragErgebnis fertig(const Eintrag &e) const;
    EintragErgebnis fehler(const Eintrag &e, Grund g, const QString &text, int zipFehler = 0) const;
    EintragErgebnis lesefehler(const Eintrag &e, Grund g, const QString &grundText, int zipFehler = 0) const;
    EintragErgebnis uebersprungen(const Eintrag &e) const;
    void melde(const EintragErgebnis &r);
    void merkePasswort();

    UnzipComponent &m_u;
    zip_t *m_za;
    const std::vector<uint16_t> &m_flags; // of each entry, by index
    const QString m_root;
    const bool m_test;
    const qint64 m_total;
    qint64 m_done = 0;
    Ergebnis &m_ergebnis;
    Aktion &m_aktion;
    Zwischenhalt m_halt;
    QByteArray m_puffer;
    QStringList m_neueOrdner; // made for the file being written; removed again after a stop
    QHash<QString, bool> m_grossKlein; // folders asked whether they ignore case
    // Folders on the way to targets found to be no symbolic link; forgotten when a link is made.
    QSet<QString> m_keinLink;
    QSet<QString> m_ordnerDa; // folders made or found by this run
    // The password is asked once per run; one that worked for this archive is used again, since
    // the window extracts ticked rows one ExtractFile call at a time.
    bool m_passwortGefragt = false;
    bool m_hatPasswort = false;
    QByteArray m_passwort;
    bool m_passwortFalsch = false;
    bool m_passwortGut = false;
    bool m_zuLang = false; // the entry's data ran on past its declared size
    kasto::engine::GanzInflater m_inflater;
    std::vector<char> m_gepackt;   // an entry's deflate data, read in one piece
    std::vector<char> m_entpackt;  // and what they inflated to
    std::vector<char> m_stromEin;  // raw data of a large entry, piece by piece
    qint64 m_schonGezeigt = -1;    // progress shown for an entry that is read again
    // Entries at work in the helper thread, in archive order; their targets, case-folded.
    const bool m_parallel;
    std::unique_ptr<Helfer> m_helfer;
    quint64 m_letzteNummer = 0;
    std::deque<std::unique_ptr<Auftrag>> m_laufend;
    QSet<QString> m_laufendeZiele;
    qint64 m_laufendBytes = 0;
    kasto::engine::GanzInflater m_helferInflater; // the helper thread's own
    std::vector<char> m_helferPuffer;
};

UnzipComponent::Lauf::Lauf(UnzipComponent &u, zip_t *za, const std::vector<uint16_t> &flags, const QString &root,
                           qint64 total, bool parallel)
    : m_u(u)
    , m_za(za)
    , m_flags(flags)
    , m_root(root)
    , m_test(u.m_testOnly)
    , m_total(total)
    , m_ergebnis(u.m_ergebnis)
    , m_aktion(u.m_aktion)
    , m_halt(u.idle, u.abbruch)
    , m_puffer(blockSize, Qt::Uninitialized)
    , m_parallel(parallel)
{
    const bool gemerkt = u.m_passwortArchiv == u.m_zipFile && !u.m_passwort.isNull();
    m_passwortGefragt = gemerkt || m_aktion.passwortAbgelehnt;
    m_hatPasswort = gemerkt;
    m_passwort = gemerkt ? u.m_passwort : QByteArray();
    emit u.Progress(0, total, QString());
}

UnzipComponent::Lauf::~Lauf()
{
    verwirf();
}

bool UnzipComponent::Lauf::eintrag(zip_uint64_t index)
{
    const Eintrag e = beschreibe(index);
    if (m_parallel && nebenher(e)) {
        gibAb(e);
        // Memory stays bounded: at most this much data waits.
        while (m_laufend.size() > 64 || m_laufendBytes > (qint64(32) << 20)) {
            if (!nimmZurueck())
                return false;
        }
        return true;
    }
    // An entry that may ask, or whose outcome later entries depend on: the ones before first.
    if (!leeren())
        return false;
    if (!m_halt.weiter())
        return false;
    m_neueOrdner.clear();
    const EintragErgebnis r = schritt(e);
    if (r.grund == Grund::Abgebrochen) {
        // The file itself is gone already (ZielDatei); the folders made only for it go too.
        for (auto it = m_neueOrdner.crbegin(); it != m_neueOrdner.crend(); ++it)
            QDir().rmdir(*it);
        return false;
    }
    melde(r);
    m_done = summe(m_done, zip_uint64_t(e.size));
    return true;
}

bool UnzipComponent::Lauf::abschliessen()
{
    return leeren();
}

// Entries below the size read in one piece never reach the ratio question.
static_assert(ganzGrenze <= UnzipComponent::verhaeltnisAb);

// True when the entry can be prepared now and its data left to the helper thread: no question
// can come (no password, nothing in the way), it is no link, and neither its target nor a
// folder on the way to it is the target of an entry still at work.
bool UnzipComponent::Lauf::nebenher(const Eintrag &e)
{
    if (e.verschluesselt || e.art == Art::Link || e.rel.isEmpty())
        return false;
    if (!e.ordner) {
        const zip_uint64_t noetig = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        const bool gespeichert = e.st.comp_method == ZIP_CM_STORE && e.gepackt == e.size;
        if ((e.st.valid & noetig) != noetig || !(gespeichert || e.st.comp_method == ZIP_CM_DEFLATE)
            || e.size > ganzGrenze || e.gepackt > ganzGrenze)
            return false;
    }
    if (m_test)
        return true;
    const QString schluessel = e.ziel.toCaseFolded();
    if (m_laufendeZiele.contains(schluessel) || m_aktion.geschrieben.contains(schluessel))
        return false;
    if (!m_laufendeZiele.isEmpty()) {
        for (qsizetype i = schluessel.indexOf(u'/', m_root.size() + 1); i > 0; i = schluessel.indexOf(u'/', i + 1)) {
            if (m_laufendeZiele.contains(schluessel.left(i)))
                return false;
        }
    }
    return e.ordner || !vorhanden(e.ziel);
}

// Prepares the entry as the step would (its folders made), reads its raw data and hands them to
// the helper thread.
void UnzipComponent::Lauf::gibAb(const Eintrag &e)
{
    auto a = std::make_unique<Auftrag>();
    a->e = e;
    if (!m_test) {
        m_neueOrdner.clear();
        if (e.ordner)
            a->neueOrdner = fehlendeOrdner(m_root, e.ziel);
        a->vorab = bereiteZielVor(e);
        if (!e.ordner)
            a->neueOrdner = m_neueOrdner;
        m_laufendeZiele.insert(e.ziel.toCaseFolded());
    } else if (e.ordner) {
        a->vorab = fertig(e);
    }
    if (!a->vorab && rohLesen(e, a->gepackt)) {
        if (!m_helfer)
            m_helfer = std::make_unique<Helfer>();
        a->nummer = m_helfer->gib([this, p = a.get()] { bearbeite(*p); });
        m_letzteNummer = a->nummer;
        a->imHelfer = true;
        m_laufendBytes += e.size + qint64(a->gepackt.size());
    }
    m_laufend.push_back(std::move(a));
}

// In the helper thread: inflates, checks size and CRC, writes the file (not yet committed).
void UnzipComponent::Lauf::bearbeite(Auftrag &a)
{
    const Eintrag &e = a.e;
    std::span<const char> daten;
    if (e.st.comp_method == ZIP_CM_STORE) {
        daten = a.gepackt;
    } else {
        m_helferPuffer.resize(size_t(e.size));
        if (!m_helferInflater.inflate(a.gepackt, m_helferPuffer))
            return;
        daten = m_helferPuffer;
    }
    if (qint64(daten.size()) != e.size || crc32Weiter(0, daten.data(), daten.size()) != e.st.crc)
        return;
    if (!m_test) {
        auto out = std::make_unique<ZielDatei>(e.ziel);
        if (!out->open() || !out->write(daten.data(), qint64(daten.size())))
            return;
        a.out = std::move(out);
    }
    a.ok = true;
}

// Takes back the oldest entry at work and reports it as the step would have. Anything amiss
// in its data: read again here, by the usual path, for the usual verdict. False after a stop.
bool UnzipComponent::Lauf::nimmZurueck()
{
    Auftrag &a = *m_laufend.front();
    if (a.imHelfer)
        m_helfer->warteAuf(a.nummer);
    const Eintrag &e = a.e;
    if (!m_halt.weiter())
        return false;
    emit m_u.StatusText(m_test ? texte::teste(e.name) : texte::entpacke(e.name));
    EintragErgebnis r;
    if (a.vorab) {
        r = *a.vorab;
    } else if (!a.ok) {
        a.out.reset();
        r = lies(e);
        if (!m_test && r.grund == Grund::Ok)
            merke(e);
    } else {
        bool weiter = true;
        for (qint64 bisher = 0; weiter && bisher < e.size;) {
            bisher += qMin(blockSize, e.size - bisher);
            emit m_u.Progress(qMin(m_done + bisher, m_total), m_total, e.name);
            weiter = m_halt.jetzt();
        }
        if (!weiter) {
            r = fehler(e, Grund::Abgebrochen, QString());
        } else if (m_test) {
            r = fertig(e);
        } else if (!a.out->commit()) {
            r = fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, a.out->errorString()));
        } else {
            setzeAttribute(m_za, e);
            r = fertig(e);
            merke(e);
        }
    }
    if (r.grund == Grund::Abgebrochen)
        return false; // verwirf() removes what was begun
    melde(r);
    m_done = summe(m_done, zip_uint64_t(e.size));
    if (a.imHelfer)
        m_laufendBytes -= e.size + qint64(a.gepackt.size());
    if (!m_test)
        m_laufendeZiele.remove(e.ziel.toCaseFolded());
    m_laufend.pop_front();
    return true;
}

bool UnzipComponent::Lauf::leeren()
{
    while (!m_laufend.empty()) {
        if (!nimmZurueck())
            return false;
    }
    return true;
}

// After a stop: the files at work are dropped, the folders made for them removed, newest first.
void UnzipComponent::Lauf::verwirf()
{
    if (m_helfer && !m_laufend.empty())
        m_helfer->warteAuf(m_letzteNummer);
    while (!m_laufend.empty()) {
        Auftrag &a = *m_laufend.back();
        a.out.reset();
        for (auto it = a.neueOrdner.crbegin(); it != a.neueOrdner.crend(); ++it)
            QDir().rmdir(*it);
        m_laufend.pop_back();
    }
    m_laufendeZiele.clear();
    m_laufendBytes = 0;
}

// The entry's data as stored (decrypted, if need be), whole; false when libzip finds fault.
bool UnzipComponent::Lauf::rohLesen(const Eintrag &e, std::vector<char> &ziel)
{
    zip_file_t *zf = e.verschluesselt
                         ? zip_fopen_index_encrypted(m_za, e.index, ZIP_FL_COMPRESSED, m_passwort.constData())
                         : zip_fopen_index(m_za, e.index, ZIP_FL_COMPRESSED);
    if (!zf)
        return false;
    ziel.resize(size_t(e.gepackt) + 1);
    size_t n = 0;
    bool ende = false;
    while (n < ziel.size()) {
        const zip_int64_t r = zip_fread(zf, ziel.data() + n, ziel.size() - n);
        if (r <= 0) {
            ende = r == 0;
            break;
        }
        n += size_t(r);
    }
    ziel.resize(n);
    // zip_fclose reports what the decryption found at the end (AES's authentication code).
    return zip_fclose(zf) == 0 && ende;
}

Eintrag UnzipComponent::Lauf::beschreibe(zip_uint64_t index) const
{
    Eintrag e;
    e.index = index;
    e.name = eintragName(m_za, index);
    zip_stat_index(m_za, index, 0, &e.st);
    e.size = (e.st.valid & ZIP_STAT_SIZE) ? begrenzt(e.st.size) : 0;
    e.gepackt = (e.st.valid & ZIP_STAT_COMP_SIZE) ? begrenzt(e.st.comp_size) : 0;
    e.flags = index < m_flags.size() ? m_flags[index] : 0;
    e.verschluesselt = (e.st.valid & ZIP_STAT_ENCRYPTION_METHOD) && e.st.encryption_method != ZIP_EM_NONE;
    e.art = eintragArt(m_za, index);
    e.ordner = e.art == Art::Ordner;
    const Zielpfad z = zielpfad(e.name);
    e.rel = z.rel;
    e.mangel = z.mangel;
    if (!m_test && !e.rel.isEmpty())
        e.ziel = m_root + u'/' + e.rel;
    return e;
}

// One entry: refused by its name, a folder, kept, or read (a link on extraction: made).
EintragErgebnis UnzipComponent::Lauf::schritt(const Eintrag &e)
{
    if (e.rel.isEmpty() && !(e.ordner && m_test))
        return fehler(e, Grund::UnsichererName, ablehnung(e));
    emit m_u.StatusText(m_test ? texte::teste(e.name) : texte::entpacke(e.name));
    if (m_test && e.ordner)
        return fertig(e);
    if (!m_test) {
        if (!verhaeltnisErlaubt(e))
            return fehler(e, Grund::Verhaeltnis, texte::eintragFehler(e.name, texte::grundVerhaeltnis(e.gepackt, e.size)));
        if (auto r = bereiteZielVor(e))
            return *r;
    }
    if (!passwortDa(e))
        return lesefehler(e, Grund::KeinPasswort, texte::grundKeinPasswort());
    const EintragErgebnis r = m_test || e.art != Art::Link ? lies(e) : verlinke(e);
    if (!m_test && r.grund == Grund::Ok)
        merke(e);
    return r;
}

// Where the entry goes: never through a symbolic link; a folder is made at once; an existing
// file only with the user's yes, and never one this action wrote. Empty when the file (or the
// link) can be written.
std::optional<EintragErgebnis> UnzipComponent::Lauf::bereiteZielVor(const Eintrag &e)
{
    // A link entry may take the place of a link (see verlinke), but nothing goes through one.
    const bool link = e.art == Art::Link;
    if (link ? durchSymlink(m_root, QFileInfo(e.rel).path()) : durchLink(e.rel))
        return fehler(e, Grund::Symlink, texte::eintragFehler(e.name, texte::grundSymlink()));
    if (e.ordner) {
        if (!QDir().mkpath(e.ziel))
            return fehler(e, Grund::Ordner, texte::zielFehler(e.ziel, texte::grundOrdner()));
        return fertig(e);
    }
    if (auto r = namensgleich(e))
        return r;
    if (const auto da = vorhanden(e.ziel)) {
        // A folder (or a device, a pipe) where the file belongs cannot be overwritten, whatever
        // the answer would be: a failure, not a choice. A link entry may replace a link.
        if (!S_ISREG(da->st_mode) && !(link && S_ISLNK(da->st_mode)))
            return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, texte::grundImWeg(S_ISDIR(da->st_mode))));
        const Ueberschreiben a = m_aktion.alleJa           ? Ueberschreiben::Ja
                                 : m_aktion.alleNein       ? Ueberschreiben::Nein
                                 : m_u.ueberschreibenFrage ? m_u.ueberschreibenFrage(e.ziel)
                                                           : Ueberschreiben::Nein;
        m_aktion.alleJa = m_aktion.alleJa || a == Ueberschreiben::JaAlle;
        m_aktion.alleNein = m_aktion.alleNein || a == Ueberschreiben::NeinKeine;
        if (a == Ueberschreiben::Nein || a == Ueberschreiben::NeinKeine)
            return uebersprungen(e);
    }
    // A folder made or found in this run is there still: most entries share theirs.
    const QString ordner = QFileInfo(e.ziel).path();
    if (m_ordnerDa.contains(ordner))
        return std::nullopt;
    m_neueOrdner = fehlendeOrdner(m_root, ordner);
    if (!QDir().mkpath(ordner))
        return fehler(e, Grund::Ordner, texte::zielFehler(e.ziel, texte::grundOrdner()));
    m_ordnerDa.insert(ordner);
    return std::nullopt;
}

// An entry that would grow far more than packed data do is written only with the user's yes.
bool UnzipComponent::Lauf::verhaeltnisErlaubt(const Eintrag &e) const
{
    if (e.ordner || e.size <= verhaeltnisAb || e.gepackt > e.size / verhaeltnisGrenze)
        return true;
    return m_u.verhaeltnisFrage && m_u.verhaeltnisFrage({m_u.m_zipFile, e.name, e.size, e.gepackt});
}

// An entry that would land where an earlier entry of this action was written: the same name
// twice, or names that differ in case only where the folder does not tell them apart.
std::optional<EintragErgebnis> UnzipComponent::Lauf::namensgleich(const Eintrag &e)
{
    const auto it = m_aktion.geschrieben.constFind(e.ziel.toCaseFolded());
    if (it == m_aktion.geschrieben.cend() || it->second == e.index)
        return std::nullopt;
    const QString &frueher = it->first;
    if (frueher == e.ziel)
        return fehler(e, Grund::Namensgleich, texte::eintragFehler(e.name, texte::grundMehrfach()));
    if (!ohneGrossKlein(QFileInfo(frueher).path()))
        return std::nullopt;
    return fehler(e, Grund::Namensgleich,
                  texte::eintragFehler(e.name, texte::grundGrossKlein(frueher.mid(m_root.size() + 1))));
}

bool UnzipComponent::Lauf::ohneGrossKlein(const QString &ordner)
{
    auto it = m_grossKlein.find(ordner);
    if (it == m_grossKlein.end())
        it = m_grossKlein.insert(ordner, m_u.ohneGrossKlein ? m_u.ohneGrossKlein(ordner) : probeOhneGrossKlein(ordner));
    return *it;
}

void UnzipComponent::Lauf::merke(const Eintrag &e)
{
    if (!e.ordner)
        m_aktion.geschrieben.insert(e.ziel.toCaseFolded(), {e.ziel, e.index});
}

bool UnzipComponent::Lauf::passwortDa(const Eintrag &e)
{
    if (!e.verschluesselt)
        return true;
    if (!m_passwortGefragt) {
        m_passwortGefragt = true;
        if (m_u.passwortFrage) {
            const LesePasswortAntwort a = m_u.passwortFrage({m_u.m_zipFile, e.name});
            m_hatPasswort = !a.abbruch;
            m_passwort = a.passwort.toUtf8();
        }
        m_aktion.passwortAbgelehnt = !m_hatPasswort;
    }
    return m_hatPasswort;
}

// A symbolic link: its text is the entry's data. It is made only when the link leads to a place
// inside the target, judged as the system would resolve it now, through links made before; a
// later entry cannot go through it (bereiteZielVor).
EintragErgebnis UnzipComponent::Lauf::verlinke(const Eintrag &e)
{
    QByteArray text;
    int code = ZIP_ER_OK;
    if (e.size <= linkMax) {
        zip_file_t *zf = e.verschluesselt ? zip_fopen_index_encrypted(m_za, e.index, 0, m_passwort.constData())
                                          : zip_fopen_index(m_za, e.index, 0);
        if (!zf) {
            const int c = zip_error_code_zip(zip_get_error(m_za));
            return lesefehler(e, grundVonZip(c), grund(c), c);
        }
        // Read to the end (one byte past the longest text) so that the CRC is checked.
        std::array<char, linkMax + 2> puffer{};
        zip_int64_t n = 0;
        while (text.size() <= linkMax && (n = zip_fread(zf, puffer.data(), puffer.size())) > 0)
            text.append(puffer.data(), qsizetype(n));
        if (n < 0)
            code = zip_error_code_zip(zip_file_get_error(zf));
        const int c = zip_fclose(zf);
        code = code == ZIP_ER_OK && text.size() <= linkMax ? c : code;
        code = pruefeCode(e, code, text.size());
        if (code != ZIP_ER_OK)
            return lesefehler(e, grundVonZip(code), grund(code), code);
    }
    if (e.size > linkMax || !linkTextGueltig(text))
        return fehler(e, Grund::Link, texte::linkAbgelehnt(e.name, QString(), texte::grundLinkUngueltig()));
    const QString linkziel = sys::pfad(text);
    const LinkUrteil u = linkZiel(sys::name(m_root), sys::name(e.rel), text);
    if (u != LinkUrteil::Innen)
        return fehler(e, Grund::Link, texte::linkAbgelehnt(e.name, linkziel, linkUrteilText(u)));
    return machLink(e, text);
}

// Makes the link, in place of a file or of the same link when the user said yes. Another link
// stays: links made before may lead through it, and were judged with it.
EintragErgebnis UnzipComponent::Lauf::machLink(const Eintrag &e, const QByteArray &text)
{
#ifdef Q_OS_WIN
    // Links need a privilege on Windows; as Info-ZIP's unzip does there, the link becomes a
    // file that holds its text.
    ZielDatei out(e.ziel);
    if (!out.open() || !out.write(text.constData(), text.size()) || !out.commit())
        return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, out.errorString()));
    m_keinLink.clear();
    setzeAttribute(m_za, e);
    return fertig(e);
#else
    const QByteArray ziel = QFile::encodeName(e.ziel);
    const auto da = vorhanden(e.ziel);
    if (da && S_ISLNK(da->st_mode)) {
        std::array<char, linkMax + 1> alt{};
        const ssize_t n = readlink(ziel.constData(), alt.data(), alt.size());
        if (n < 0 || QByteArray(alt.data(), qsizetype(n)) != text)
            return fehler(e, Grund::Link, texte::linkAbgelehnt(e.name, sys::pfad(text), texte::grundLinkBesetzt()));
    } else if (da) {
        // A file: the link is made beside it and renamed over it, so the file stays on failure.
        const QByteArray neu = ziel + ".kasto-link-" + QByteArray::number(getpid());
        struct stat alt;
        if (lstat(neu.constData(), &alt) == 0 && S_ISLNK(alt.st_mode))
            unlink(neu.constData()); // left by a run that was killed
        if (symlink(text.constData(), neu.constData()) != 0 || rename(neu.constData(), ziel.constData()) != 0) {
            const int fehlerNr = errno;
            unlink(neu.constData());
            return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, kasto::systemFehlerText(fehlerNr)));
        }
    } else if (symlink(text.constData(), ziel.constData()) != 0) {
        return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, kasto::systemFehlerText(errno)));
    }
    m_keinLink.clear();
    setzeAttribute(m_za, e);
    return fertig(e);
#endif
}

// durchSymlink, asking the system only once per folder on the way in a run (the target itself
// every time): thousands of entries share their folders.
bool UnzipComponent::Lauf::durchLink(const QString &rel)
{
    QString p = m_root;
    const QStringList teile = rel.split(u'/');
    for (qsizetype i = 0; i < teile.size(); ++i) {
        p += u'/' + teile.at(i);
        const bool ordner = i + 1 < teile.size();
        if (ordner && m_keinLink.contains(p))
            continue;
        if (QFileInfo(p).isSymLink())
            return true;
        if (ordner)
            m_keinLink.insert(p);
    }
    return false;
}

// Reads the entry into its file (or, testing, nowhere); the file replaces the target only when
// the entry was read intact.
EintragErgebnis UnzipComponent::Lauf::lies(const Eintrag &e)
{
    // Stored data are the entry: their length must be its size (libzip only calls it damaged).
    if (!e.verschluesselt && e.st.comp_method == ZIP_CM_STORE && e.gepackt != e.size)
        return lesefehler(e, Grund::Groesse,
                          e.gepackt > e.size ? texte::grundZuLang(e.size) : texte::grundZuKurz(e.gepackt, e.size));
    // libzip (1.9) would answer the same, but leak the layers it had built for the entry.
    if (e.verschluesselt && !zip_encryption_method_supported(e.st.encryption_method, 0))
        return lesefehler(e, grundVonZip(ZIP_ER_ENCRNOTSUPP), grund(ZIP_ER_ENCRNOTSUPP), ZIP_ER_ENCRNOTSUPP);
    const bool eigen = eigenerDekoder(e.st);
    const bool ganz = !eigen && ganzGelesen(e);
    const bool strom = !eigen && !ganz && stromFaehig(e);
    zip_file_t *zf = eigen || ganz || strom ? nullptr
                     : e.verschluesselt    ? zip_fopen_index_encrypted(m_za, e.index, 0, m_passwort.constData())
                                           : zip_fopen_index(m_za, e.index, 0);
    ZielDatei out(e.ziel);
    if ((eigen || ganz || strom || zf) && !m_test && !out.open()) {
        if (zf)
            zip_fclose(zf);
        return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, out.errorString()));
    }
    kasto::KopierErgebnis k;
    m_zuLang = false;
    int code = ZIP_ER_OK;
    if (eigen) {
        code = dekodiere(e, m_test ? nullptr : &out, &k);
    } else if (ganz) {
        k = gibGanzAus(e, m_test ? nullptr : &out);
    } else {
        const Strom s = strom ? strome(e, m_test ? nullptr : &out) : Strom::Anders;
        if (s == Strom::Gut) {
            k.kopiert = e.size;
        } else if (s == Strom::Abgebrochen) {
            k.status = kasto::KopierStatus::Abgebrochen;
        } else {
            if (strom) {
                // Read again the usual way for the usual verdict, into a file begun anew; the
                // progress shown already is not shown twice.
                zf = e.verschluesselt ? zip_fopen_index_encrypted(m_za, e.index, 0, m_passwort.constData())
                                      : zip_fopen_index(m_za, e.index, 0);
                if (zf && !m_test && !out.open()) {
                    zip_fclose(zf);
                    m_schonGezeigt = -1;
                    return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, out.errorString()));
                }
            }
            code = zf ? kopiere(e, zf, m_test ? nullptr : &out, &k) : zip_error_code_zip(zip_get_error(m_za));
            m_schonGezeigt = -1;
        }
    }
    // Stopped in the middle: `out` drops what was written; the password is not judged by a part.
    if (k.status == kasto::KopierStatus::Abgebrochen)
        return fehler(e, Grund::Abgebrochen, QString());
    code = pruefeCode(e, code, k.kopiert);
    if (k.status == kasto::KopierStatus::SchreibFehler)
        return lesefehler(e, Grund::Schreiben, out.errorString());
    if (m_zuLang)
        return lesefehler(e, Grund::Groesse, texte::grundZuLang(e.size));
    if (code != ZIP_ER_OK)
        return lesefehler(e, grundVonZip(code), grund(code), code);
    if (k.status == kasto::KopierStatus::ZuKurz)
        return lesefehler(e, Grund::Groesse, texte::grundZuKurz(k.kopiert, e.size));
    if (m_test)
        return fertig(e);
    if (!out.commit())
        return fehler(e, Grund::Schreiben, texte::zielFehler(e.ziel, out.errorString()));
    setzeAttribute(m_za, e);
    return fertig(e);
}

// Reads exactly the declared size, then once more: only at the end of the data does libzip check
// the CRC, and data that run on past the declared size are refused (their CRC may even be
// right). zip_fclose's verdict counts too.
int UnzipComponent::Lauf::kopiere(const Eintrag &e, zip_file_t *zf, ZielDatei *out, kasto::KopierErgebnis *k)
{
    int code = ZIP_ER_OK;
    const kasto::Lesen lesen = [zf, &code](char *ziel, qint64 laenge) -> qint64 {
        const zip_int64_t r = zip_fread(zf, ziel, zip_uint64_t(laenge));
        if (r < 0)
            code = zip_error_code_zip(zip_file_get_error(zf));
        return r;
    };
    *k = kasto::kopieren(lesen, out ? kasto::schreiberIn(*out) : kasto::Schreiben(), auftrag(e));
    if (k->status == kasto::KopierStatus::Ok) {
        char mehr = 0;
        if (lesen(&mehr, 1) > 0)
            m_zuLang = true;
    }
    const int c = zip_fclose(zf);
    return code == ZIP_ER_OK ? c : code;
}

// The declared size in blocks, with progress and a chance to stop after each.
kasto::KopierAuftrag UnzipComponent::Lauf::auftrag(const Eintrag &e)
{
    kasto::KopierAuftrag a;
    a.anzahl = e.size;
    a.block = blockSize;
    a.puffer = std::span<char>(m_puffer.data(), size_t(m_puffer.size()));
    a.nachBlock = [this, &e](qint64, qint64 bisher) {
        if (bisher <= m_schonGezeigt)
            return true;
        emit m_u.Progress(qMin(m_done + bisher, m_total), m_total, e.name);
        return m_halt.jetzt();
    };
    return a;
}

// Deflated entries too large for one piece stream through ISA-L's inflate.
bool UnzipComponent::Lauf::stromFaehig(const Eintrag &e) const
{
    const zip_uint64_t noetig = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    return (e.st.valid & noetig) == noetig && e.st.comp_method == ZIP_CM_DEFLATE
           && (e.size > ganzGrenze || e.gepackt > ganzGrenze) && !(e.verschluesselt && aesOhneCrc(m_za, e.index));
}

// A large deflated entry: its raw data from libzip in large pieces, inflated block by block
// into the file (or, testing, nowhere) with progress and a chance to stop after each block, as
// the usual path does. Anders for anything amiss (damage, a size or CRC that differs, a write
// that failed): the caller reads the entry again the usual way.
UnzipComponent::Lauf::Strom UnzipComponent::Lauf::strome(const Eintrag &e, ZielDatei *out)
{
    zip_file_t *zf = e.verschluesselt
                         ? zip_fopen_index_encrypted(m_za, e.index, ZIP_FL_COMPRESSED, m_passwort.constData())
                         : zip_fopen_index(m_za, e.index, ZIP_FL_COMPRESSED);
    if (!zf)
        return Strom::Anders;
    kasto::engine::StromInflater inflater;
    m_stromEin.resize(size_t(1) << 20);
    bool eingabeEnde = false;
    bool streamEnde = false;
    // Up to `laenge` bytes of output (fewer only at the stream's end); -1 for damaged data.
    const auto naechste = [&](char *ziel, size_t laenge) -> qint64 {
        size_t gesamt = 0;
        while (gesamt < laenge && !streamEnde) {
            if (inflater.brauchtEingabe() && !eingabeEnde) {
                const zip_int64_t r = zip_fread(zf, m_stromEin.data(), m_stromEin.size());
                if (r < 0)
                    return -1;
                eingabeEnde = r == 0;
                inflater.eingabe(m_stromEin.data(), size_t(r));
            }
            size_t n = 0;
            const auto stand = inflater.inflate(ziel + gesamt, laenge - gesamt, &n);
            if (stand == kasto::engine::StromInflater::Stand::Fehler)
                return -1;
            gesamt += n;
            streamEnde = stand == kasto::engine::StromInflater::Stand::Ende;
            if (n == 0 && !streamEnde && eingabeEnde && inflater.brauchtEingabe())
                return -1; // the data end inside the stream
        }
        return qint64(gesamt);
    };
    Strom ergebnis = Strom::Anders;
    qint64 bisher = 0;
    bool gut = true;
    while (gut && bisher < e.size) {
        const qint64 stueck = qMin(blockSize, e.size - bisher);
        gut = naechste(m_puffer.data(), size_t(stueck)) == stueck && (!out || out->write(m_puffer.data(), stueck));
        if (!gut)
            break;
        bisher += stueck;
        emit m_u.Progress(qMin(m_done + bisher, m_total), m_total, e.name);
        m_schonGezeigt = bisher;
        if (!m_halt.jetzt()) {
            ergebnis = Strom::Abgebrochen;
            gut = false;
        }
    }
    if (gut) {
        // Nothing past the declared size, the CRC right, and the raw data read to their end
        // (where the decryption checks AES's authentication code).
        char mehr = 0;
        gut = naechste(&mehr, 1) == 0 && inflater.crc() == e.st.crc;
        zip_int64_t r = 0;
        while (gut && (r = zip_fread(zf, m_stromEin.data(), m_stromEin.size())) > 0) {
        }
        gut = gut && r == 0;
    }
    if (zip_fclose(zf) == 0 && gut)
        ergebnis = Strom::Gut;
    if (ergebnis != Strom::Anders)
        m_schonGezeigt = -1;
    return ergebnis;
}

// An entry of a method libzip cannot read: its raw data (decrypted, if need be) from libzip,
// decoded here with the same checks libzip makes for its own methods. Its verdict as a libzip
// code: ZIP_ER_ZLIB for damaged data, ZIP_ER_CRC for a wrong CRC, ZIP_ER_MEMORY for a stream
// that asks for more memory than anyone may take.
int UnzipComponent::Lauf::dekodiere(const Eintrag &e, ZielDatei *out, kasto::KopierErgebnis *k)
{
    zip_file_t *zf = e.verschluesselt
                         ? zip_fopen_index_encrypted(m_za, e.index, ZIP_FL_COMPRESSED, m_passwort.constData())
                         : zip_fopen_index(m_za, e.index, ZIP_FL_COMPRESSED);
    if (!zf)
        return zip_error_code_zip(zip_get_error(m_za));
    int rohFehler = ZIP_ER_OK;
    const RohLeser roh = [zf, &rohFehler](char *puffer, size_t max) -> int64_t {
        const zip_int64_t r = zip_fread(zf, puffer, max);
        if (r < 0)
            rohFehler = zip_error_code_zip(zip_file_get_error(zf));
        return r;
    };
    Eintragsangaben angaben;
    angaben.methode = e.st.comp_method;
    angaben.flags = e.flags;
    angaben.groesse = quint64(e.size);
    angaben.gepackt = quint64(e.gepackt);
    const std::unique_ptr<Dekoder> dekoder = dekoderFuer(angaben, roh);
    if (!dekoder) {
        zip_fclose(zf);
        return ZIP_ER_COMPNOTSUPP;
    }
    uint32_t crc = 0;
    const kasto::Lesen lesen = [&dekoder, &crc](char *ziel, qint64 laenge) -> qint64 {
        const int64_t n = dekoder->lies(ziel, size_t(laenge));
        if (n > 0)
            crc = crc32Weiter(crc, ziel, size_t(n));
        return n;
    };
    *k = kasto::kopieren(lesen, out ? kasto::schreiberIn(*out) : kasto::Schreiben(), auftrag(e));
    if (k->status == kasto::KopierStatus::Ok) {
        // One byte more: past the declared size there must be nothing (but an end check may fail).
        char mehr = 0;
        m_zuLang = lesen(&mehr, 1) > 0;
    }
    const Dekoder::Fehler fehler = dekoder->fehler();
    if (k->status == kasto::KopierStatus::Abgebrochen) {
        zip_fclose(zf);
        return ZIP_ER_OK;
    }
    if (fehler == Dekoder::Fehler::Lesefehler) {
        zip_fclose(zf);
        return rohFehler != ZIP_ER_OK ? rohFehler : ZIP_ER_READ;
    }
    // The raw data to their end, also after damage: there the decryption checks AES's
    // authentication code, which names damage better than what it did to the stream.
    std::array<char, 4096> rest{};
    zip_int64_t r = 0;
    while ((r = zip_fread(zf, rest.data(), rest.size())) > 0) {
    }
    int code = r < 0 ? zip_error_code_zip(zip_file_get_error(zf)) : ZIP_ER_OK;
    const int c = zip_fclose(zf);
    code = code != ZIP_ER_OK ? code : c;
    if (code != ZIP_ER_OK)
        return code;
    if (fehler == Dekoder::Fehler::ZuWenigSpeicher)
        return ZIP_ER_MEMORY;
    if (fehler == Dekoder::Fehler::Beschaedigt)
        return ZIP_ER_ZLIB;
    // AE-2 entries carry no CRC: the authentication code is their check.
    const bool ohneCrc = e.verschluesselt && e.st.crc == 0 && e.st.encryption_method != ZIP_EM_TRAD_PKWARE;
    if (k->status == kasto::KopierStatus::Ok && !m_zuLang && !ohneCrc && crc != e.st.crc)
        return ZIP_ER_CRC;
    return ZIP_ER_OK;
}

// A deflated entry small enough for one piece: its raw data from libzip (decrypted, if need be),
// inflated by libdeflate, the size and CRC checked here. False for every other entry and for
// anything amiss: libzip's streaming path then reads it again and gives its usual verdict.
bool UnzipComponent::Lauf::ganzGelesen(const Eintrag &e)
{
    const zip_uint64_t noetig = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if ((e.st.valid & noetig) != noetig || e.st.comp_method != ZIP_CM_DEFLATE || e.size > ganzGrenze
        || e.gepackt > ganzGrenze)
        return false;
    // AES entries without a CRC are judged by their authentication code (pruefeCode).
    if (e.verschluesselt && aesOhneCrc(m_za, e.index))
        return false;
    if (!rohLesen(e, m_gepackt))
        return false;
    m_entpackt.resize(size_t(e.size));
    return m_inflater.inflate(m_gepackt, m_entpackt)
           && crc32Weiter(0, m_entpackt.data(), m_entpackt.size()) == e.st.crc;
}

// An entry read by ganzGelesen, checked already: written (or, testing, passed over) in the blocks
// the stream would take.
kasto::KopierErgebnis UnzipComponent::Lauf::gibGanzAus(const Eintrag &e, ZielDatei *out)
{
    qint64 ab = 0;
    const kasto::Lesen ausPuffer = [this, &ab](char *ziel, qint64 laenge) {
        const qint64 n = qMin(laenge, qint64(m_entpackt.size()) - ab);
        std::memcpy(ziel, m_entpackt.data() + ab, size_t(n));
        ab += n;
        return n;
    };
    return kasto::kopieren(!out ? kasto::Lesen([&ab](char *, qint64 laenge) { ab += laenge; return laenge; })
                                : ausPuffer,
                           !out ? kasto::Schreiben() : kasto::schreiberIn(*out), auftrag(e));
}

// libzip's verdict, corrected where it is known to be wrong; notes how the password fared.
int UnzipComponent::Lauf::pruefeCode(const Eintrag &e, int code, qint64 gelesen)
{
    if (code == ZIP_ER_CRC && gelesen == e.size && aesOhneCrc(m_za, e.index)
        && aesEchtheitOk(m_za, e.index, m_passwort))
        code = ZIP_ER_OK;
    // ZipCrypto checks a password against one byte only: about one wrong password in 256 gets
    // through and then shows as damaged data or a wrong CRC.
    const bool zipCrypto = e.verschluesselt && e.st.encryption_method == ZIP_EM_TRAD_PKWARE;
    if ((code == ZIP_ER_ZLIB && e.verschluesselt) || (code == ZIP_ER_CRC && zipCrypto))
        code = ZIP_ER_WRONGPASSWD;
    m_passwortFalsch = m_passwortFalsch || (e.verschluesselt && code == ZIP_ER_WRONGPASSWD);
    m_passwortGut = m_passwortGut || (e.verschluesselt && code == ZIP_ER_OK);
    return code;
}

EintragErgebnis UnzipComponent::Lauf::fertig(const Eintrag &e) const
{
    return {e.name, Grund::Ok, m_test ? texte::getestetOk(e.name) : texte::entpacktOk(e.name)};
}

EintragErgebnis UnzipComponent::Lauf::fehler(const Eintrag &e, Grund g, const QString &text, int zipFehler) const
{
    return {e.name, g, text, zipFehler};
}

EintragErgebnis UnzipComponent::Lauf::lesefehler(const Eintrag &e, Grund g, const QString &grundText,
                                                 int zipFehler) const
{
    return fehler(e, g, m_test ? texte::testFehler(e.name, grundText) : texte::eintragFehler(e.name, grundText),
                  zipFehler);
}

EintragErgebnis UnzipComponent::Lauf::uebersprungen(const Eintrag &e) const
{
    return {e.name, Grund::Uebersprungen, texte::uebersprungen(e.ziel)};
}

// Every outcome is counted and reported here.
void UnzipComponent::Lauf::melde(const EintragErgebnis &r)
{
    m_ergebnis.zaehle(r);
    m_ergebnis.text = r.text;
    emit m_u.StatusText(r.text);
    if (r.grund != Grund::Ok)
        emit m_u.EintragProblem(r);
}

// A password that worked is kept for the archive, a wrong one forgotten.
void UnzipComponent::Lauf::merkePasswort()
{
    if (m_passwortFalsch) {
        m_u.m_passwort = QByteArray();
    } else if (m_passwortGut) {
        m_u.m_passwort = m_passwort;
        m_u.m_passwortArchiv = m_u.m_zipFile;
    }
}

bool UnzipComponent::Lauf::abgebrochen(const QString &einzeln, qint64 anzahl)
{
    verwirf();
    merkePasswort();
    const QString text = !einzeln.isEmpty() ? texte::eintragAbgebrochen(einzeln, m_test)
                         : m_test           ? texte::testAbgebrochen(m_ergebnis.erledigt, anzahl)
                                            : texte::entpackenAbgebrochen(m_ergebnis.erledigt, anzahl);
    emit m_u.StatusText(text);
    return m_ergebnis.scheitert(Grund::Abgebrochen, text);
}

// The closing progress and summary; keeps a password that worked. True when no entry failed.
bool UnzipComponent::Lauf::ende(bool alle, qint64 anzahl)
{
    emit m_u.Progress(m_total, m_total, QString());
    merkePasswort();
    const Ergebnis &e = m_ergebnis;
    QString schluss;
    if (e.fehlgeschlagen > 0) {
        if (anzahl > 1) {
            const auto letzter = std::find_if(e.probleme.crbegin(), e.probleme.crend(),
                                              [](const EintragErgebnis &p) { return p.grund != Grund::Uebersprungen; });
            schluss = texte::mitFehlern(e.fehlgeschlagen, anzahl, letzter->text);
        }
    } else if (alle) {
        schluss = m_test          ? texte::alleGetestet(anzahl)
                  : e.uebersprungen ? texte::teilsEntpackt(anzahl - e.uebersprungen, e.uebersprungen, m_root)
                                    : texte::alleEntpackt(anzahl, m_root);
    }
    if (!schluss.isEmpty()) {
        m_ergebnis.text = schluss;
        emit m_u.StatusText(schluss);
    }
    return e.fehlgeschlagen == 0;
}

UnzipComponent::UnzipComponent(QObject *parent) : QObject(parent) {}
UnzipComponent::~UnzipComponent() = default;

void UnzipComponent::beginneAktion()
{
    m_aktion = {};
    m_aktion.offen = true;
}

void UnzipComponent::beendeAktion()
{
    m_aktion = {};
}

bool UnzipComponent::scheitern(Grund grund, const QString &text, int zipFehler)
{
    emit StatusText(text);
    return m_ergebnis.scheitert(grund, text, zipFehler);
}

// The local time of the entry before: entries packed together mostly share their second, and
// the C library's conversion costs more than the rest of a row.
struct UnzipComponent::Ortszeit {
    time_t zeit = 0;
    struct tm t = {};
    bool da = false;
};

// One FileInfo; false when the entry cannot be read.
bool UnzipComponent::meldeEintrag(zip_t *za, quint64 i, Ortszeit &ortszeit)
{
    zip_stat_t st;
    if (zip_stat_index(za, i, ZIP_FL_ENC_GUESS, &st) != 0)
        return false;
    const QString full = gelisteterName(za, i);
    const qsizetype cut = full.lastIndexOf(u'/', full.endsWith(u'/') ? -2 : -1);
    const QString path = full.left(cut + 1);
    const QString name = full.mid(cut + 1);
    const qint64 size = (st.valid & ZIP_STAT_SIZE) ? begrenzt(st.size) : 0;
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? begrenzt(st.comp_size) : 0;
    int ratio = 0;
    if (size > 0 && packed < size)
        ratio = int(std::lround(100.0 * double(size - packed) / double(size)));
    // Local time straight from the C library: QDateTime costs more than the rest of the row.
    const time_t zeit = aenderungsZeit(za, i, st);
    if (!ortszeit.da || ortszeit.zeit != zeit) {
        ortszeit.t = {};
#if defined(Q_OS_WIN)
        localtime_s(&ortszeit.t, &zeit);
#else
        localtime_r(&zeit, &ortszeit.t);
#endif
        ortszeit.zeit = zeit;
        ortszeit.da = true;
    }
    const struct tm &t = ortszeit.t;
    emit FileInfo(size, packed, ratio, t.tm_mon + 1, t.tm_mday, (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min, name,
                  path);
    return true;
}

bool UnzipComponent::ListArchive()
{
    m_ergebnis = {};
    if (!m_zipFile.isEmpty())
        emit StatusText(texte::ladeStart(m_zipFile));
    qint64 vorspann = 0;
    Ergebnis fehler;
    ZipHandle za = oeffne(m_zipFile, &vorspann, &fehler);
    if (!za)
        return scheitern(fehler.grund, fehler.text, fehler.zipFehler);
    Zwischenhalt halt(idle, abbruch);
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    Ortszeit ortszeit;
    for (zip_int64_t i = 0; i < n; ++i) {
        // A long listing keeps the window painted and can be stopped; asking for every entry
        // would cost more than the entry.
        if (i % 256 == 0 && !halt.jetzt())
            return scheitern(Grund::Abgebrochen, texte::listeAbgebrochen(m_ergebnis.erledigt, n));
        if (meldeEintrag(za.get(), quint64(i), ortszeit))
            ++m_ergebnis.erledigt;
    }
    m_ergebnis.text = vorspann > 0 ? texte::sfxGeladen(vorspann) : texte::ladeFertig(m_zipFile, n);
    emit StatusText(m_ergebnis.text);
    return true;
}

bool UnzipComponent::ExtractFile(const QString &entryName)
{
    const QStringList one{entryName};
    return extract(&one);
}

bool UnzipComponent::ExtractAll() { return extract(nullptr); }

// Extracts or tests the named entries (all when `names` is null), one step per entry.
bool UnzipComponent::extract(const QStringList *names)
{
    m_ergebnis = {};
    if (!m_aktion.offen)
        m_aktion = {}; // a call of its own forgets the answers of the one before
    if (!m_testOnly && m_targetFolder.isEmpty())
        return scheitern(Grund::KeinZielordner, texte::keinZielordner());
    // One action opens and checks the archive once, however many calls it makes.
    std::shared_ptr<zip_t> za;
    std::vector<uint16_t> eigeneFlags;
    const std::vector<uint16_t> *flags = &eigeneFlags;
    QHash<QString, QList<quint64>> namen;
    if (m_aktion.offen && m_aktion.archiv && m_aktion.archivPfad == m_zipFile) {
        za = m_aktion.archiv;
        flags = &m_aktion.flags;
    } else {
        qint64 vorspann = 0;
        Ergebnis fehler;
        ZipHandle neu = oeffne(m_zipFile, &vorspann, &fehler, &eigeneFlags);
        if (!neu)
            return scheitern(fehler.grund, fehler.text, fehler.zipFehler);
        za = std::shared_ptr<zip_t>(neu.release(), ZipDiscard());
        if (m_aktion.offen) {
            m_aktion.archiv = za;
            m_aktion.archivPfad = m_zipFile;
            m_aktion.flags = std::move(eigeneFlags);
            flags = &m_aktion.flags;
            m_aktion.namen.clear();
        }
    }
    const Auswahl auswahl = waehle(za.get(), names, m_aktion.offen ? m_aktion.namen : namen);
    if (names && auswahl.indizes.isEmpty())
        return scheitern(Grund::EintragFehlt, texte::eintragNichtGefunden(names->value(0)));
    QString root;
    if (!m_testOnly) {
        root = QDir::cleanPath(QDir(m_targetFolder).absolutePath());
        if (!QDir().mkpath(root))
            return scheitern(Grund::Ordner, texte::zielFehler(root, texte::grundOrdner()));
        // Sizes a stranger declared that cannot fit are refused before anything is written.
        // (A read-only target fails at its first write, with that reason.)
        const QStorageInfo platz(root);
        if (platz.isValid() && !platz.isReadOnly() && platz.bytesAvailable() >= 0
            && auswahl.bytes > platz.bytesAvailable())
            return scheitern(Grund::KeinPlatz, texte::keinPlatz(root, auswahl.bytes, platz.bytesAvailable()));
    }
    // Several entries: their data may be inflated and written on a second core meanwhile.
    Lauf lauf(*this, za.get(), *flags, root, auswahl.bytes, auswahl.indizes.size() > 1);
    for (const zip_uint64_t index : auswahl.indizes) {
        if (!lauf.eintrag(index))
            return lauf.abgebrochen(names ? names->value(0) : QString(), auswahl.indizes.size());
    }
    if (!lauf.abschliessen())
        return lauf.abgebrochen(names ? names->value(0) : QString(), auswahl.indizes.size());
    return lauf.ende(names == nullptr, auswahl.indizes.size());
}
