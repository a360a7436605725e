// The main window's archive operations: opening and listing, extracting and testing.

#include "gui/main/frmunzip.h"

#include "gui/common/bilder.h"
#include "gui/common/fragedialoge.h"
#include "core/common/pfad.h"
#include "core/common/shared.h"
#include "core/common/zeilentext.h"
#include "gui/common/stddialoge.h"
#include "gui/common/ui.h"
#include "gui/common/vorgang.h"
#include "core/engine/unzipcomponent.h"
#include "gui/main/form2.h"

#include <QDir>
#include <QHeaderView>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

enum Spalte { Name = 0, DatumZeit = 1, Original = 2, Komprimiert = 3, Ratio = 4, Pfad = 5 };

// One entry. Its texts are made when the list asks for them (the rows on screen), not for every
// entry of a large archive while it is listed.
class EintragZeile : public QTreeWidgetItem
{
public:
    EintragZeile(qint64 size, qint64 packed, int ratio, int month, int day, int year, int hour, int minute,
                 const QString &name, const QString &path)
        : m_name(name)
        , m_pfad(path)
        , m_original(size)
        , m_komprimiert(packed)
        , m_ratio(ratio)
        , m_datum{day, month, year, hour, minute}
    {
        setCheckState(Name, Qt::Unchecked);
    }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case Name: return m_name;
            case DatumZeit: return kasto::datumText(m_datum[0], m_datum[1], m_datum[2], m_datum[3], m_datum[4]);
            case Original: return kasto::groesseText(m_original);
            case Komprimiert: return kasto::groesseText(m_komprimiert);
            case Ratio: return kasto::ratioText(m_ratio);
            case Pfad: return m_pfad;
            default: break;
            }
        } else if (role == Qt::TextAlignmentRole) {
            switch (column) {
            case DatumZeit:
            case Ratio: return int(Qt::AlignHCenter | Qt::AlignVCenter);
            case Original:
            case Komprimiert: return int(Qt::AlignRight | Qt::AlignVCenter);
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    bool operator<(const QTreeWidgetItem &other) const override;

    // Sizes up to ten digits and ratios (0..100) sort by number exactly as their padded texts
    // sort; the comparison then needs no text. Else the texts decide (nullopt).
    std::optional<int> zahlVergleich(const EintragZeile &b, int column) const
    {
        const auto vergleich = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
        constexpr qint64 zehnStellen = 9'999'999'999;
        switch (column) {
        case Original:
            if (m_original >= 0 && b.m_original >= 0 && m_original <= zehnStellen && b.m_original <= zehnStellen)
                return vergleich(m_original, b.m_original);
            break;
        case Komprimiert:
            if (m_komprimiert >= 0 && b.m_komprimiert >= 0 && m_komprimiert <= zehnStellen
                && b.m_komprimiert <= zehnStellen)
                return vergleich(m_komprimiert, b.m_komprimiert);
            break;
        case Ratio:
            if (m_ratio >= 0 && b.m_ratio >= 0 && m_ratio <= 999 && b.m_ratio <= 999)
                return vergleich(m_ratio, b.m_ratio);
            break;
        default: break;
        }
        return std::nullopt;
    }

private:
    QString m_name;
    QString m_pfad;
    qint64 m_original;
    qint64 m_komprimiert;
    int m_ratio;
    std::array<int, 5> m_datum;
};

// Rows sort by the text of the key column, letters without regard to case.
int vergleiche(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column)
{
    const auto *ea = dynamic_cast<const EintragZeile *>(&a);
    const auto *eb = dynamic_cast<const EintragZeile *>(&b);
    if (ea && eb) {
        if (const std::optional<int> z = ea->zahlVergleich(*eb, column))
            return *z;
    }
    return a.text(column).compare(b.text(column), Qt::CaseInsensitive);
}

bool EintragZeile::operator<(const QTreeWidgetItem &other) const
{
    return vergleiche(*this, other, treeWidget() ? treeWidget()->sortColumn() : 0) < 0;
}

} // namespace

QString frmUnzip::eintragName(const QTreeWidgetItem *row)
{
    return row->text(Pfad) + row->text(Name);
}

int frmUnzip::markierteZeilen() const
{
    int n = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (ListView1->topLevelItem(i)->checkState(Name) == Qt::Checked)
            ++n;
    }
    return n;
}

void frmUnzip::setupComponent(UnzipComponent *component)
{
    connect(component, &UnzipComponent::FileInfo, this, &frmUnzip::VFunzip_FileInfo);
    // A listing ends with its report (or its failure): by then every row is in the list.
    connect(component, &UnzipComponent::StatusText, this, [this](const QString &text) {
        zeilenEinfuegen(true);
        setStatusText(text);
    });
    connect(component, &UnzipComponent::Progress, this,
            [this](qint64 current, qint64 total, const QString &) { VFunzip_Progress(current, total); });
    component->idle = [this] {
        zeilenEinfuegen(false); // rows listed so far show while events run
        kasto::ui::zwischendurch();
    };
    component->abbruch = &kasto::Vorgang::abbruchGewuenscht;
    component->passwortFrage = [this](const kasto::engine::LesePasswortFrage &f) {
        return kasto::frageLesePasswort(this, f);
    };
    component->ueberschreibenFrage = [this](const QString &datei) {
        return kasto::frageUeberschreiben(this, datei);
    };
    component->verhaeltnisFrage = [this](const kasto::engine::VerhaeltnisFrage &f) {
        return kasto::frageVerhaeltnis(this, f);
    };
}

// One row per entry. Rows wait in m_neueZeilen and go into the list together (zeilenEinfuegen):
// one insertion per block instead of one per entry.
void frmUnzip::VFunzip_FileInfo(qint64 size, qint64 packedSize, int ratio, int month, int day, int year,
                                int hour, int minute, const QString &name, const QString &path)
{
    m_neueZeilen.push_back(
        std::make_unique<EintragZeile>(size, packedSize, ratio, month, day, year, hour, minute, name, path));
}

// Unsorted, each new row goes to the top (the last listed is the first row); sorted, each to its
// place in the current order, after the rows that sort equal. `alle`: also a small block; else
// rows wait until they are as many as the list has, so a long listing still shows its progress
// while the rows are moved only about twice in all.
void frmUnzip::zeilenEinfuegen(bool alle)
{
    const auto wartend = qsizetype(m_neueZeilen.size());
    if (wartend == 0 || (!alle && (wartend < 1024 || wartend < ListView1->topLevelItemCount())))
        return;
    if (m_sorted) {
        for (auto &z : m_neueZeilen) {
            QTreeWidgetItem *row = z.release();
            ListView1->insertTopLevelItem(sortedPlace(row), row);
        }
    } else {
        // Qt inserts a block one row after the other, moving every row behind each; appended to an
        // empty list nothing moves. So the rows there are taken out and go in behind the new ones.
        QList<QTreeWidgetItem *> zeilen;
        zeilen.reserve(wartend + ListView1->topLevelItemCount());
        for (auto z = m_neueZeilen.rbegin(); z != m_neueZeilen.rend(); ++z)
            zeilen.append(z->release());
        zeilen.append(ListView1->invisibleRootItem()->takeChildren());
        ListView1->addTopLevelItems(zeilen);
    }
    m_neueZeilen.clear();
}

void frmUnzip::auflisten()
{
    VFunzip1->ListArchive();
    zeilenEinfuegen(true);
}

int frmUnzip::sortedPlace(const QTreeWidgetItem *row) const
{
    if (!m_sorted)
        return 0;
    int lo = 0;
    int hi = ListView1->topLevelItemCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = vergleiche(*ListView1->topLevelItem(mid), *row, m_sortColumn);
        const bool before = m_sortOrder == Qt::AscendingOrder ? c <= 0 : c >= 0;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A current value of 0 sets the maximum first; values the bar cannot take are ignored.
void frmUnzip::VFunzip_Progress(qint64 current, qint64 total)
{
    if (current == 0) {
        if (total <= 0)
            return;
        // The bar counts in int: very large totals are scaled down.
        m_progressScale = total / std::numeric_limits<int>::max() + 1;
        ProgressBar1->setMaximum(int(total / m_progressScale));
    }
    if (current < 0)
        return;
    const qint64 value = current / m_progressScale;
    if (value > ProgressBar1->maximum())
        return;
    ProgressBar1->setValue(int(value));
}

void frmUnzip::ListView1_ColumnClick(int column)
{
    if (column == DatumZeit)
        return;
    for (int i = 0; i < ListView1->columnCount(); ++i)
        ListView1->headerItem()->setIcon(i, QIcon());
    m_sortColumn = column;
    if (m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
        ListView1->headerItem()->setIcon(column, kasto::gui::bild(u"icons/pfeil_unten"_s));
    } else {
        m_sortOrder = Qt::AscendingOrder;
        ListView1->headerItem()->setIcon(column, kasto::gui::bild(u"icons/pfeil_oben"_s));
    }
    m_sorted = true;
    ListView1->sortItems(m_sortColumn, m_sortOrder);
}

void frmUnzip::open_Click()
{
    if (beschaeftigt())
        return;
    oeffnen();
}

void frmUnzip::Command6_Click()
{
    if (beschaeftigt())
        return;
    setCursor(Qt::WaitCursor);
    oeffnen();
    if (!kasto::ArchivPfad.isEmpty())
        zeigeDateienCaption();
}

void frmUnzip::oeffnen()
{
    ProgressBar1->setValue(0);
    QString folder = QDir::currentPath();
    const QString name = kasto::DateiOeffnen(this, u"ZIP-Archiv öffnen "_s, folder, QString(),
                                             u"ZIP-Archive (*.zip)"_s + u"|*.zip| Alle Dateien (*.*)|*.*"_s,
                                             u"*.*"_s);
    folder = kasto::mitTrenner(folder);
    archivOeffnen(name.isEmpty() ? QString() : folder + name);
}

// "" (a cancelled choice) only sets the status text and the pointer as after an opening.
void frmUnzip::archivOeffnen(const QString &pfad)
{
    if (!pfad.isEmpty()) {
        kasto::ArchivPfad = pfad;
        setCursor(Qt::WaitCursor);
        setStatusText(u"Öffne Archiv: "_s + kasto::ArchivPfad + u" ..."_s);
        ref();
        VFunzip1->setZipFile(kasto::ArchivPfad);
        ListView1->clear();
        m_sorted = false;
        imVorgang([this] { auflisten(); });
        setWindowTitle(u"Archiv: "_s + kasto::ArchivPfad);
        enable(Knopfgruppe::Archiv, true);
    }
    if (statusText().startsWith(u"Lade"_s))
        setStatusText(u"Archiv geladen."_s);
    if (statusText().contains(u"extra bytes"_s))
        setStatusText(statusText().mid(41, 51) + u", SFX-Archiv"_s);
    normalPointer();
}

void frmUnzip::enable(Knopfgruppe group, bool on)
{
    for (QToolButton *b : knoepfe(group))
        b->setEnabled(on);
}

// Runs `work` as the program's one operation: pending events keep the windows painted while
// every other command waits; "Abbrechen" in the status bar and Escape cancel it. False when
// another operation runs.
bool frmUnzip::imVorgang(const std::function<void()> &work)
{
    const kasto::Vorgang vorgang(this, m_abbrechen);
    if (!vorgang.gestartet())
        return false;
    guarded(work);
    return true;
}

bool frmUnzip::beschaeftigt()
{
    return kasto::Vorgang::laeuft();
}

void frmUnzip::fertig()
{
    setStatusText(statusText() + fertigZusatz());
}

bool frmUnzip::guarded(const std::function<void()> &work)
{
    QString fehler;
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        fehler = QString::fromLocal8Bit(e.what());
    } catch (...) {
        fehler = u"unbekannter Fehler"_s;
    }
    kasto::ui::MsgBox(this, u"Der Vorgang wurde wegen eines Fehlers abgebrochen:\n"_s + fehler,
                      kasto::ui::Buttons::Ok, kasto::ui::Icon::Critical, u"Kasto-Nachricht"_s);
    return false;
}

// Calls the component once per ticked row, from the top; the rows are read afresh each time.
// The rows are one action: "Ja, alle" / "Nein, keine" and a password that worked hold for all.
void frmUnzip::jedeMarkierteZeile(UnzipComponent *component, const std::function<void(const QString &)> &call)
{
    jedeZeile(component, [](const QTreeWidgetItem *row) { return row->checkState(Name) == Qt::Checked; }, call);
}

void frmUnzip::jedeZeile(UnzipComponent *component, const std::function<bool(const QTreeWidgetItem *)> &gewaehlt,
                         const std::function<void(const QString &)> &call)
{
    component->beginneAktion();
    const auto ende = qScopeGuard([component] { component->beendeAktion(); });
    for (int i = 0; i < ListView1->topLevelItemCount() && !kasto::Vorgang::abbruchGewuenscht(); ++i) {
        const QTreeWidgetItem *row = ListView1->topLevelItem(i);
        if (gewaehlt(row))
            call(eintragName(row));
    }
}

// Extraction: the folder chooser, then `work` on the first component. Returns false after a cancel.
bool frmUnzip::entpacken(Knopfgruppe group, const std::function<void()> &work)
{
    enable(group, false);
    {
        Form2 chooser(this);
        kasto::ui::execModal(&chooser);
    }
    if (kasto::UnzipOrdner.isEmpty()) {
        enable(group, true);
        return false;
    }
    VFunzip1->setTargetFolder(kasto::UnzipOrdner);
    ref();
    imVorgang(work);
    return true;
}

// Testing on the second component, pointed at the current archive afresh.
void frmUnzip::testen(const std::function<void()> &work)
{
    setCursor(Qt::WaitCursor);
    enable(Knopfgruppe::BeimTesten, false);
    if (!kasto::ArchivPfad.isEmpty() && ListView1->topLevelItemCount() > 0) {
        VFunzip2->setZipFile(kasto::ArchivPfad);
        VFunzip2->setTestOnly(true);
        imVorgang(work);
        VFunzip2->setTestOnly(false);
    }
    enable(Knopfgruppe::BeimTesten, true);
    fertig();
    normalPointer();
}

bool frmUnzip::nichtsMarkiert(const QString &meldung)
{
    if (markierteZeilen() > 0)
        return false;
    kasto::ui::MsgBox(this, meldung, kasto::ui::Buttons::Ok, kasto::ui::Icon::Exclamation, u"Kasto-Nachricht"_s);
    unsetCursor();
    return true;
}

void frmUnzip::Command1_Click()
{
    if (beschaeftigt() || nichtsMarkiert(u"Es sind keine Dateien zum Entpacken ausgewählt !"_s))
        return;
    if (!entpacken(Knopfgruppe::BeimEntpacken,
                   [this] { jedeMarkierteZeile(VFunzip1, [this](const QString &n) { VFunzip1->ExtractFile(n); }); }))
        return;
    enable(Knopfgruppe::BeimEntpacken, true);
    fertig();
    normalPointer();
}

void frmUnzip::Command2_Click()
{
    if (beschaeftigt())
        return;
    if (!entpacken(Knopfgruppe::BeimAllesEntpacken, [this] { VFunzip1->ExtractAll(); }))
        return;
    ProgressBar1->setValue(0);
    enable(Knopfgruppe::BeimAllesEntpacken, true);
    fertig();
    normalPointer();
}

void frmUnzip::Command9_Click()
{
    if (beschaeftigt())
        return;
    testen([this] { VFunzip2->ExtractAll(); });
}

void frmUnzip::mnuTest_Click()
{
    if (beschaeftigt() || nichtsMarkiert(u"Es ist keine Datei(en) zum Testen ausgewählt !"_s))
        return;
    testen([this] { jedeMarkierteZeile(VFunzip2, [this](const QString &n) { VFunzip2->ExtractFile(n); }); });
}
