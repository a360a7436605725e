// The main window's list and the desktop: files dropped on it, rows dragged out of it, an entry
// opened with the desktop's default application.

#include "gui/main/frmunzip.h"

#include "core/common/shared.h"
#include "core/engine/unzipcomponent.h"
#include "core/engine/zipzugriff.h"
#include "gui/create/frmzip.h"
#include "gui/main/privatordner.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

frmUnzip::Ablage frmUnzip::ablageArt(const QDropEvent *event) const
{
    // Rows dragged out of this list would come back as its own temporary files.
    if (beschaeftigt() || event->source() || !event->mimeData()->hasUrls()
        || !(event->possibleActions() & Qt::CopyAction))
        return Ablage::Nichts;
    QStringList pfade;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            return Ablage::Nichts;
        pfade << url.toLocalFile();
    }
    if (pfade.isEmpty())
        return Ablage::Nichts;
    const bool archivOffen = !kasto::ArchivPfad.isEmpty() && Command4->isEnabled();
    const QFileInfo erste(pfade.first());
    const QString endung = erste.suffix().toLower();
    const bool einArchiv = pfade.size() == 1 && erste.isFile() && (endung == u"zip"_s || endung == u"exe"_s);
    if (einArchiv && (!archivOffen || (event->modifiers() & Qt::ShiftModifier)))
        return Ablage::Oeffnen;
    return archivOffen ? Ablage::Hinzufuegen : Ablage::Nichts;
}

// Drag events on the list's viewport. True when handled here.
bool frmUnzip::ablageEreignis(QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop)
        return false;
    auto *e = static_cast<QDropEvent *>(event);
    const Ablage art = ablageArt(e);
    if (art == Ablage::Nichts) {
        e->ignore();
        return true;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (t == QEvent::Drop) {
        QStringList pfade;
        for (const QUrl &url : e->mimeData()->urls())
            pfade << url.toLocalFile();
        // The program the files come from waits until the drop returns: the work follows it.
        QMetaObject::invokeMethod(this, [this, art, pfade] { ablegen(art, pfade); }, Qt::QueuedConnection);
    }
    return true;
}

void frmUnzip::ablegen(Ablage art, const QStringList &pfade)
{
    // Something may have started while the drop waited.
    if (beschaeftigt() || pfade.isEmpty())
        return;
    if (art == Ablage::Oeffnen) {
        // As "Öffnen" with this file chosen.
        ProgressBar1->setValue(0);
        setCursor(Qt::WaitCursor);
        archivOeffnen(QFileInfo(pfade.first()).absoluteFilePath());
        zeigeDateienCaption();
    } else if (art == Ablage::Hinzufuegen && !kasto::ArchivPfad.isEmpty()) {
        frmZip::instance(this)->uebergebene(pfade, m_abbrechen);
        zeigeDateienCaption();
    }
}

QStringList frmUnzip::privatEntpacken(const QList<QTreeWidgetItem *> &zeilen)
{
    if (beschaeftigt() || zeilen.isEmpty() || VFunzip1->ZipFile().isEmpty())
        return {};
    const QString ordner = kasto::neuerPrivaterOrdner();
    if (ordner.isEmpty()) {
        setStatusText(u"Kein temporärer Ordner zum Entpacken in "_s + QDir::tempPath());
        return {};
    }
    const QSet<const QTreeWidgetItem *> gewaehlt(zeilen.cbegin(), zeilen.cend());
    QStringList pfade;
    VFunzip1->setTargetFolder(ordner);
    ref();
    imVorgang([&] {
        jedeZeile(
            VFunzip1, [&](const QTreeWidgetItem *row) { return gewaehlt.contains(row); },
            [&](const QString &name) {
                const QString rel = kasto::engine::sichererPfad(name);
                if (VFunzip1->ExtractFile(name) && !rel.isEmpty())
                    pfade << ordner + u'/' + rel;
            });
    });
    normalPointer();
    return pfade;
}

QMimeData *frmUnzip::alsDateien(const QList<QTreeWidgetItem *> &zeilen)
{
    const QStringList pfade = privatEntpacken(zeilen);
    if (pfade.isEmpty())
        return nullptr;
    QList<QUrl> urls;
    for (const QString &p : pfade)
        urls << QUrl::fromLocalFile(p);
    auto *daten = new QMimeData;
    daten->setUrls(urls);
    return daten;
}

void frmUnzip::eintragOeffnen(QTreeWidgetItem *row)
{
    if (!row || beschaeftigt())
        return;
    const QStringList pfade = privatEntpacken({row});
    if (pfade.isEmpty())
        return; // the status bar says why
    if (!kasto::mitDesktopOeffnen(QUrl::fromLocalFile(pfade.first())))
        setStatusText(u"Keine Anwendung zum Öffnen von "_s + eintragName(row) + u" gefunden."_s);
}
