#pragma once
// The main window: nine picture buttons, the archive entry list, progress bar and status bar.

#include "gui/common/hauptfenster.h"

#include <QColor>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class UnzipComponent;
class ZipComponent;

namespace kasto {
class EintragListe;
}

class frmUnzip : public QMainWindow, public kasto::Hauptfenster
{
    Q_OBJECT

public:
    explicit frmUnzip(QWidget *parent = nullptr);
    ~frmUnzip() override;

    // The one main window while it exists.
    static frmUnzip *instance();

    static QString startCaption();
    // Caption after the last entry was removed.
    static QString leereCaption();
    // What the status line gets appended when an operation has finished.
    static QString fertigZusatz();
    static QString aboutText();
    static QColor hoverColor();

    // Text of the status bar's single panel.
    QString statusText() const;
    void setStatusText(const QString &text) override;

    // What the add-files window may do here.
    QWidget *fensterWidget() override { return this; }
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    void archivZeigen(const QString &archiv) override;
    int archivAuflisten() override;
    void archivknoepfeFreigeben(Archivknoepfe welche) override;

    // Busy state: hourglass pointer and an immediate repaint, so a status text written just
    // before stays visible while the work runs.
    void ref();
    // Back to the arrow.
    void normalPointer();

    QColor normalColor() const { return m_normalColor; }
    QColor buttonColor(QToolButton *button) const;

    // Right mouse button on the list: adjusts the popup items and opens the popup.
    void showListPopup(const QPoint &globalPos);

    // Full entry name of a row: its "Pfad" text followed by its "Name" text.
    static QString eintragName(const QTreeWidgetItem *row);
    int markierteZeilen() const;
    // The rows as files for a drag out of the list: extracted into a new private folder, offered
    // as file URLs. nullptr when nothing could be extracted.
    QMimeData *alsDateien(const QList<QTreeWidgetItem *> &zeilen);
    // Sort state of the list (switched off by every opening).
    bool isSorted() const { return m_sorted; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The two unzip component instances: the first lists and extracts, the second tests.
    UnzipComponent *VFunzip1 = nullptr;
    UnzipComponent *VFunzip2 = nullptr;

    // Buttons, left to right on the window.
    QToolButton *Command5 = nullptr; // Neu
    QToolButton *Command6 = nullptr; // Öffnen
    QToolButton *Command4 = nullptr; // Hinzufügen
    QToolButton *Command3 = nullptr; // Entfernen
    QToolButton *Command1 = nullptr; // Unzip
    QToolButton *Command2 = nullptr; // Unzip (alles)
    QToolButton *Command8 = nullptr; // Splitter
    QToolButton *Command9 = nullptr; // TestZip
    QToolButton *Command7 = nullptr; // SFX

    // The groups of buttons the archive operations switch.
    enum class Knopfgruppe {
        Archiv,      // need an open archive: Unzip, Unzip (alles), Entfernen, Hinzufügen, TestZip
        Anfang,      // Neu, Öffnen
        NeuesArchiv, // a named archive without entries yet: Archiv without TestZip
        Test,        // TestZip, once the archive has entries
        // While an operation runs, the Archiv and Anfang buttons other than its own are held off.
        BeimEntpacken,      // Unzip
        BeimAllesEntpacken, // Unzip (alles)
        BeimEntfernen,      // Entfernen
        BeimTesten,         // TestZip and the popup's test item
    };
    QList<QToolButton *> knoepfe(Knopfgruppe gruppe) const;

    QTreeWidget *ListView1 = nullptr; // a kasto::EintragListe
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // Menus.
    QMenu *mfile = nullptr;
    QAction *neu = nullptr;
    QAction *open = nullptr;
    QAction *end = nullptr;
    QMenu *questionmark = nullptr;
    QAction *about = nullptr;
    QMenu *mnuPopUp = nullptr;
    QAction *mnuPent = nullptr;
    QAction *mnuPentpack = nullptr;
    QAction *seperator = nullptr;
    QAction *mnuTest = nullptr;
    QAction *mnuPneu = nullptr;
    QAction *mnuPOe = nullptr; // objectName "mnuPÖ"

public slots:
    void about_Click();
    void Command7_Click();
    void open_Click();     // menu "ZipArchiv Öffnen"
    void Command6_Click(); // "Öffnen" and the popup item
    void Command1_Click(); // extract marked
    void Command2_Click(); // extract all
    void Command9_Click(); // test all
    void mnuTest_Click();  // test marked
    void ListView1_ColumnClick(int column);
    void neu_Click();      // "Neu", the menu item and the popup item
    void Command4_Click(); // add files
    void Command3_Click(); // remove entries
    // "Splitter": opens the splitter window and offers the current file for splitting.
    void Command8_Click();
    // Double-click or Enter on a row: the entry, extracted into a private folder, opened by the
    // desktop's default application.
    void eintragOeffnen(QTreeWidgetItem *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void oeffnen();
    // Opening of a chosen archive, from the path on.
    void archivOeffnen(const QString &pfad);
    // What a drop on the list does.
    enum class Ablage { Nichts, Oeffnen, Hinzufuegen };
    Ablage ablageArt(const QDropEvent *event) const;
    bool ablageEreignis(QEvent *event);
    void ablegen(Ablage art, const QStringList &pfade);
    // Extracts the rows into a new private folder; the paths written, in row order.
    QStringList privatEntpacken(const QList<QTreeWidgetItem *> &zeilen);
    void zeigeDateienCaption();
    void jedeMarkierteZeile(UnzipComponent *component, const std::function<void(const QString &)> &call);
    void jedeZeile(UnzipComponent *component, const std::function<bool(const QTreeWidgetItem *)> &gewaehlt,
                   const std::function<void(const QString &)> &call);
    bool entpacken(Knopfgruppe group, const std::function<void()> &work);
    void testen(const std::function<void()> &work);
    bool nichtsMarkiert(const QString &meldung);
    void VFunzip_FileInfo(qint64 size, qint64 packedSize, int ratio, int month, int day, int year, int hour,
                          int minute, const QString &name, const QString &path);
    void VFunzip_Progress(qint64 current, qint64 total);
    int sortedPlace(const QTreeWidgetItem *row) const;
    void zeilenEinfuegen(bool alle);
    // Lists the open archive into the list.
    void auflisten();
    void setupComponent(UnzipComponent *component);
    void enable(Knopfgruppe group, bool on);
    bool imVorgang(const std::function<void()> &work);
    // What one use of "Entfernen" did.
    struct Entfernung {
        bool entfernt = false; // a removal was asked of the component
        bool geleert = false;  // it emptied the archive and removed the file
    };
    Entfernung markierteEntfernen(ZipComponent *zip);
    Entfernung alleEntfernen(ZipComponent *zip, const QString &muster, bool alle);
    void entfernenAbschliessen(const Entfernung &e);
    static bool beschaeftigt();
    void fertig();
    // Runs one component call; an error thrown by it becomes a message and `false`.
    bool guarded(const std::function<void()> &work);

    QToolButton *makeButton(const char *name, const QString &caption, const QString &tooltip,
                            const QString &icon, int left, bool enabled);
    QList<QToolButton *> buttons() const;
    void setButtonColor(QToolButton *button, const QColor &color);
    void hover(QWidget *over);
    void layoutBottom();
    void fitList();

    QWidget *m_central = nullptr;
    kasto::EintragListe *m_liste = nullptr; // ListView1
    QLabel *m_panel = nullptr;
    QColor m_normalColor;
    bool m_listHint = false;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    qint64 m_progressScale = 1;
    QPushButton *m_abbrechen = nullptr; // in the status bar while an operation runs
    std::vector<std::unique_ptr<QTreeWidgetItem>> m_neueZeilen; // listed, not yet in the list
};
