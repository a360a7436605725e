// The main window's operations that change archives: a new archive, adding files, removing
// entries. The zip component lives on the add-files window.

#include "gui/main/frmunzip.h"

#include "core/common/shared.h"
#include "gui/common/ui.h"
#include "gui/common/vorgang.h"
#include "gui/create/frmzip.h"
#include "core/engine/unzipcomponent.h"
#include "core/engine/zipcomponent.h"
#include "gui/main/frmentfernen.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

QString frmUnzip::fertigZusatz()
{
    return u"            *** fertig ***"_s;
}

QString frmUnzip::leereCaption()
{
    return u"KASTO - PackProgramm"_s + QString(78, u' ') + u"-wexlon-"_s;
}

void frmUnzip::archivZeigen(const QString &archiv)
{
    ListView1->clear();
    VFunzip1->setZipFile(archiv);
}

int frmUnzip::archivAuflisten()
{
    auflisten();
    return ListView1->topLevelItemCount();
}

void frmUnzip::archivknoepfeFreigeben(Archivknoepfe welche)
{
    enable(welche == Archivknoepfe::NeuesArchiv ? Knopfgruppe::NeuesArchiv : Knopfgruppe::Test, true);
}

void frmUnzip::zeigeDateienCaption()
{
    setWindowTitle(kasto::ArchivPfad + u" -> "_s + QString::number(ListView1->topLevelItemCount())
                   + u" Dateie(n)"_s);
}

void frmUnzip::neu_Click()
{
    if (beschaeftigt())
        return;
    ProgressBar1->setValue(0);
    frmZip *z = frmZip::instance(this);
    z->vorbereiten(frmZip::Modus::NeuesArchiv);
    kasto::ui::execModal(z);
}

void frmUnzip::Command4_Click()
{
    if (beschaeftigt())
        return;
    QPointer<frmZip> z = frmZip::instance(this);
    z->vorbereiten(frmZip::Modus::Hinzufuegen);
    kasto::ui::execModal(z);
    zeigeDateienCaption();
}

void frmUnzip::Command3_Click()
{
    if (beschaeftigt())
        return;
    ZipComponent *zip = frmZip::instance(this)->VFzip1;
    zip->setUsePassword(false);
    enable(Knopfgruppe::BeimEntfernen, false);
    setStatusText(QString());
    zip->setZipFile(kasto::ArchivPfad);

    QPointer<frmEntfernen> dlg = frmEntfernen::instance();
    dlg->setModus(0);
    kasto::ui::execModal(dlg);
    const int modus = dlg ? dlg->modus() : -1;
    const QString muster = dlg ? dlg->Text1->text().trimmed() : QString();

    ref();
    if (modus == 0 && markierteZeilen() == 0) {
        kasto::ui::MsgBox(this, u"Es sind keine Dateien zum Entfernen ausgewählt !"_s, kasto::ui::Buttons::Ok,
                          kasto::ui::Icon::Exclamation, u"Kasto-Nachricht"_s);
        enable(Knopfgruppe::BeimEntfernen, true);
        normalPointer();
        return;
    }
    Entfernung e;
    imVorgang([&] {
        if (modus == 0)
            e = markierteEntfernen(zip);
        else if (modus == 1 || modus == 2)
            e = alleEntfernen(zip, modus == 1 ? u"*.*"_s : muster, modus == 1);
    });
    entfernenAbschliessen(e);
}

// Each ticked row from the bottom up, so the rows still to visit keep their places; a row goes
// when the component's report confirms its removal.
frmUnzip::Entfernung frmUnzip::markierteEntfernen(ZipComponent *zip)
{
    Entfernung e;
    for (int i = ListView1->topLevelItemCount() - 1; i >= 0 && !kasto::Vorgang::abbruchGewuenscht(); --i) {
        QTreeWidgetItem *row = ListView1->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        // Each call is judged by its own report, never by the one before.
        setStatusText(QString());
        zip->DeleteFiles(eintragName(row), kasto::engine::Angabe::Name);
        e.entfernt = true;
        e.geleert = e.geleert || zip->ergebnis().archivGeloescht;
        const QString t = statusText();
        if (t.startsWith(u"deleting"_s) || t.contains(u"empty"_s))
            delete row;
    }
    return e;
}

// "*.*" or the pattern of the remove window, after the question. A removal that failed leaves
// the archive and the list as they were; the status bar says why.
frmUnzip::Entfernung frmUnzip::alleEntfernen(ZipComponent *zip, const QString &muster, bool alle)
{
    const QString frage = alle ? u"Sollen wirklich alle Dateien des Archivs "_s + kasto::ArchivPfad
                                     + u" gelöscht werden ?"_s
                               : u"Sollen wirklich alle Dateien mit der Dateiendung: "_s + muster
                                     + u" aus dem Archiv gelöscht werden ?"_s;
    Entfernung e;
    if (kasto::ui::MsgBox(this, frage, kasto::ui::Buttons::YesNo, kasto::ui::Icon::Question,
                          u"Kasto Kontrollabfrage"_s)
        != kasto::ui::Answer::Yes) {
        setStatusText(u"Es wurden keine Dateien entfernt. "_s);
        return e;
    }
    e.entfernt = true;
    if (!zip->DeleteFiles(muster, kasto::engine::Angabe::Muster))
        return e;
    e.geleert = zip->ergebnis().archivGeloescht;
    ListView1->clear();
    auflisten();
    return e;
}

void frmUnzip::entfernenAbschliessen(const Entfernung &e)
{
    if (ListView1->topLevelItemCount() > 0 || (e.entfernt && !e.geleert)) {
        // Rows left, or a removal that did not empty the archive (it failed, or was cancelled):
        // the archive stays open; the status bar keeps the component's report.
        enable(Knopfgruppe::BeimEntfernen, true);
        normalPointer();
        zeigeDateienCaption();
        setStatusText(statusText() + fertigZusatz());
    } else if (e.entfernt) {
        QFile::remove(kasto::ArchivPfad); // the component removed the emptied archive already
        enable(Knopfgruppe::Archiv, false);
        enable(Knopfgruppe::Anfang, true);
        setStatusText(u"Alle Dateien des Archivs "_s + kasto::ArchivPfad
                      + u" wurden entfernt. Das Archiv wurde gelöscht."_s);
        setWindowTitle(leereCaption());
        kasto::ArchivPfad.clear();
        normalPointer();
    } else {
        // The list was empty before and nothing was removed: the file stays.
        enable(Knopfgruppe::BeimEntfernen, true);
        setStatusText(u"Es wurden keine Dateien entfernt. "_s);
        normalPointer();
    }
}
