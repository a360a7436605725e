/*
 * Builds and drives the file splitter window. The upper half splits a chosen file into numbered
 * fragments, the lower half joins a series of fragments back into one file, and the bottom row
 * clears fragments, computes a CRC32, opens help or closes the window. The constructor places
 * every control at fixed pixel positions. The click slots fill kasto::splitter job structs with
 * progress, pause and cancel callbacks and run them through imVorgang. The two halves share
 * m_ordner with its file list in the hidden File1, Fragmentgroesse, and the m_splitOk, m_joinOk,
 * m_clearOk and m_busy flags that knoepfe turns into enabled buttons, while an event filter writes
 * hover help into Label8.
 */
#include "gui/splitter/frmsplitter.h"

#include "gui/common/bilder.h"
#include "core/common/dateisystem.h"
#include "core/common/pfad.h"
#include "core/common/shared.h"
#include "gui/common/einfenster.h"
#include "gui/common/stddialoge.h"
#include "gui/common/ui.h"
#include "gui/common/vorgang.h"
#include "gui/splitter/fenster.h"
#include "gui/splitter/frminfo.h"
#include "core/splitter/splitter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace sp = kasto::splitter;
using kasto::ui::Buttons;
using kasto::ui::Icon;
using kasto::ui::MsgBox;

namespace {

// This is the client size of the design in pixels; the help line's width and the cancel button's x
// position are both derived from kClientWidth.
constexpr int kClientWidth = 389;
constexpr int kClientHeight = 385;

} // namespace

frmSplitter::frmSplitter(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmSplitter"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption());
    setWindowIcon(kasto::gui::bild(u"icons/splitter"_s));
    // Mouse tracking lets mouseMoveEvent fire without a pressed button, and that is how bare areas
    // of the window clear the help line.
    setMouseTracking(true);
    // Narrow sans faces first: the layout is in pixels, made for a small 8-point font.
    QFont f = font();
    f.setFamilies({u"MS Sans Serif"_s, u"Arial"_s, u"Liberation Sans"_s, u"Nimbus Sans"_s, u"Helvetica"_s,
                   f.family()});
    // A pixel size rather than a point size ties the text to the pixel layout used throughout this
    // constructor.
    f.setPixelSize(11);
    setFont(f);
    resize(kClientWidth, kClientHeight);

    QFont ueberschrift;
    ueberschrift.setFamilies({u"Times New Roman"_s, u"Liberation Serif"_s, u"Nimbus Roman"_s, u"DejaVu Serif"_s});
    ueberschrift.setStyleHint(QFont::Serif);
    ueberschrift.setPointSize(14);
    ueberschrift.setItalic(true);

    // Split half.
    Label3 = label("Label3", u"Datei splitten"_s, 140, 4, 103, 21);
    // Label3's designed rectangle runs from x 140 to 242, so its centre stays at 191 while its
    // width becomes the serif face's size hint.
    ueberschriftSetzen(Label3, ueberschrift);
    Label1 = label("Label1", u"Zu splittende Datei auswählen- >"_s, 8, 39, 184, 13);
    schmal(Label1);
    Command3 = bildKnopf("Command3", u"waehlen"_s, {192, 33, 33, 20});
    Text1 = textfeld("Text1", {4, 56, 225, 19});
    Shape2 = rahmen("Shape2", {5, 78, 225, 83});
    Label2 = label("Label2", u"Dateifragmentgröße (in kBytes):"_s, 8, 84, 155, 13);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(u"Combo1"_s);
    Combo1->setEditable(true);
    // With NoInsert, a typed size is used for the split but is never added to the drop-down list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // Typed digits mean what they say: "36" must not be completed to "360" from the list.
    Combo1->setCompleter(nullptr);
    Combo1->addItems({u"1420"_s, u"720"_s, u"512"_s, u"360"_s, u"256"_s});
    // This text is set before the editTextChanged connection below, so Combo1_Change does not run
    // for it; the constructor reads Fragmentgroesse from it directly instead.
    Combo1->setEditText(u"1420"_s);
    Combo1->setToolTip(u"Es können hier auch eigene Fragmentgrössen eingegeben werden"_s);
    Combo1->setGeometry(165, 80, 61, 21);
    Check1 = new QCheckBox(u"Batchdatei erzeugen ?"_s, this);
    Check1->setObjectName(u"Check1"_s);
    Check1->setGeometry(7, 102, 160, 17);
    Label9 = label("Label9", u"Quelldatei (Byte) :"_s, 8, 124, 218, 13);
    Label10 = label("Label10", u"Fragmente (Byte):"_s, 8, 144, 218, 13);
    Label11 = label("Label11", u"Erzeugte Dateifragmente:"_s, 240, 32, 145, 13);
    List2 = liste("List2", {240, 48, 141, 82});
    Command1 = new QPushButton(u"  Splitten"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(240, 132, 141, 29);
    // The picture is a child of Command1 at (16, 8) inside it. eventFilter catches its clicks and
    // runs Command1_Click.
    Picture1 = bild("Picture1", u"splitten"_s, Command1, 16, 8);
    Line1 = new QFrame(this);
    Line1->setObjectName(u"Line1"_s);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(0, 167, 399, 3);

    // Join half.
    Label4 = label("Label4", u"Dateifragmente zusammenfügen"_s, 76, 172, 247, 21);
    ueberschriftSetzen(Label4, ueberschrift);
    Label13 = label("Label13", u"Erstes Fragment (*._001) auswählen ->"_s, 8, 200, 184, 13);
    schmal(Label13);
    Command8 = bildKnopf("Command8", u"waehlen"_s, {192, 195, 33, 19});
    Text2 = textfeld("Text2", {4, 216, 225, 19});
    Label6 = label("Label6", u"Dateifragmente:"_s, 244, 216, 137, 13);
    List1 = liste("List1", {240, 232, 141, 82});
    Shape1 = rahmen("Shape1", {5, 237, 225, 87});
    Label16 = label("Label16", u"Zusammengefügte Datei:"_s, 8, 245, 217, 17);
    Label14 = label("Label14", u"00"_s, 8, 260, 217, 17);
    Label17 = label("Label17", u"Dateigrösse (Byte):"_s, 8, 273, 217, 17);
    Label15 = label("Label15", u"l15"_s, 8, 288, 217, 17);
    Label5 = label("Label5", u"l5"_s, 8, 301, 217, 17);
    Command4 = new QPushButton(u"  Zusammenfügen"_s, this);
    Command4->setObjectName(u"Command4"_s);
    Command4->setGeometry(240, 320, 141, 29);
    Picture2 = bild("Picture2", u"zusammen"_s, Command4, 7, 8);

    // Bottom row.
    Command6 = new QPushButton(u"End"_s, this);
    Command6->setObjectName(u"Command6"_s);
    Command6->setGeometry(4, 328, 45, 21);
    Command5 = bildKnopf("Command5", u"info"_s, {56, 328, 41, 21});
    Command7 = new QPushButton(u"crc32"_s, this);
    Command7->setObjectName(u"Command7"_s);
    Command7->setGeometry(128, 328, 47, 21);
    Command2 = new QPushButton(u"Clear"_s, this);
    Command2->setObjectName(u"Command2"_s);
    Command2->setGeometry(184, 328, 47, 21);
    Label12 = label("Label12", u"Label12"_s, 344, 352, 37, 13);
    Label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8 = label("Label8", QString(), 2, 368, kClientWidth - 4, 17);
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setStyleSheet(u"color: blue;"_s);
    // Over the right end of the help line, only while a split, join or checksum runs.
    m_abbrechen = new QPushButton(u"Abbrechen"_s, this);
    m_abbrechen->setObjectName(u"Abbrechen"_s);
    m_abbrechen->setToolTip(u"Bricht den laufenden Vorgang ab (Esc); es bleibt nichts Halbes zurück."_s);
    m_abbrechen->setGeometry(kClientWidth - 92, 365, 88, 21);
    m_abbrechen->hide();
    // abbruch points at the shared cancel query of kasto::Vorgang and is handed to every split,
    // join and CRC job.
    abbruch = &kasto::Vorgang::abbruchGewuenscht;

    // File1 is never shown. It holds the file names of m_ordner, and fuellen2 searches those names
    // for fragments.
    File1 = new QListWidget(this);
    File1->setObjectName(u"File1"_s);
    File1->hide();

    QFont fett = Command1->font();
    fett.setBold(true);
    Command4->setFont(fett);
    // Command4 keeps the bold face at the inherited 11-pixel size; only Command1 gets the larger
    // size.
    fett.setPixelSize(16); // 12 points
    Command1->setFont(fett);
    // The filter sees mouse moves and Enter events of these controls for the help line, and
    // left-button releases on the two pictures.
    for (QWidget *w : std::initializer_list<QWidget *>{Check1, Command1, Command2, Command3, Command4, Command6,
                                                       Command7, Text1, Text2, Picture1, Picture2}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(Command1, &QPushButton::clicked, this, &frmSplitter::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSplitter::Command2_Click);
    connect(Command3, &QToolButton::clicked, this, &frmSplitter::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmSplitter::Command4_Click);
    connect(Command5, &QToolButton::clicked, this, &frmSplitter::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmSplitter::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmSplitter::Command7_Click);
    connect(Command8, &QToolButton::clicked, this, &frmSplitter::Command8_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmSplitter::List1_DblClick);
    // editTextChanged fires on every keystroke, so each intermediate text in the box is validated.
    connect(Combo1, &QComboBox::editTextChanged, this, &frmSplitter::Combo1_Change);

    // Loading.
    kasto::splitter::zentrieren(this);
    Label5->clear();
    Label12->clear();
    Label15->clear();
    Label14->clear();
    // This reads "1420" at this point; toInt would give 0 for a non-numeric text.
    Fragmentgroesse = Combo1->currentText().toInt();
    // ListenRand is the window width not taken by List1, 389 − 141 = 248 by design; listenAnpassen
    // keeps the lists at width() − ListenRand so they grow with the window.
    ListenRand = width() - List1->width();
    // The start folder is the process's current directory, and setOrdner fills File1 from it.
    setOrdner(QDir::currentPath());
    // Applies the flag state to the buttons once, before the window is first shown.
    knoepfe();
}

frmSplitter::~frmSplitter() = default;

frmSplitter *frmSplitter::zeigen()
{
    return kasto::EinFenster<frmSplitter>::zeigen([] { return new frmSplitter; });
}

frmSplitter *frmSplitter::instance()
{
    return kasto::EinFenster<frmSplitter>::vorhanden();
}

QString frmSplitter::caption()
{
    return u"Dateisplitter (für Dateien bis max. 2 GByte)"_s;
}

QString frmSplitter::Nurdatei(const QString &path)
{
    return sp::Nurdatei(path);
}

QString frmSplitter::NurName(const QString &path)
{
    return sp::NurName(path);
}

void frmSplitter::me_refresh()
{
    // repaint paints synchronously, unlike update, so progress becomes visible even while a long
    // job keeps the event loop from running.
    repaint();
}

QLabel *frmSplitter::label(const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    // With plain text, file names and sizes shown in labels are never interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, w, h);
    return l;
}

QToolButton *frmSplitter::bildKnopf(const char *name, const QString &icon, const QRect &r)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(kasto::gui::bild(u"splitter/"_s + icon));
    b->setGeometry(r);
    return b;
}

QLineEdit *frmSplitter::textfeld(const char *name, const QRect &r)
{
    auto *t = new QLineEdit(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(r);
    return t;
}

// A grey rectangle drawn on the window, as the shapes of the design.
QFrame *frmSplitter::rahmen(const char *name, const QRect &r)
{
    auto *f = new QFrame(this);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(r);
    // The selector names only this frame's object name, so the border applies to this frame alone.
    f->setStyleSheet(u"QFrame#%1 { border: 1px solid grey; }"_s.arg(f->objectName()));
    return f;
}

// Light yellow with blue text; its help text shows wherever the mouse moves over it.
QListWidget *frmSplitter::liste(const char *name, const QRect &r)
{
    auto *l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setStyleSheet(u"QListWidget { background: rgb(255,254,219); color: blue; }"_s);
    l->setMouseTracking(true);
    // A list's mouse events arrive at its viewport, so tracking and the filter are set there;
    // eventFilter maps the viewport back to its list.
    l->viewport()->setMouseTracking(true);
    l->viewport()->installEventFilter(this);
    return l;
}

// Narrows a label's face until its text fits the designed width (faces wider than the old one).
void frmSplitter::schmal(QLabel *l)
{
    QFont f = l->font();
    // Resetting to 100 first means a label is measured afresh each time, so a shorter text can
    // widen the face again.
    f.setStretch(QFont::Unstretched);
    // The loop narrows in steps of 4 while the text is wider than the label: 100, 96, 92, and so
    // on. A text that still overflows at 80 ends at 76, the narrowest face.
    for (int stretch = 100; stretch >= 80 && QFontMetrics(f).horizontalAdvance(l->text()) > l->width(); stretch -= 4)
        f.setStretch(stretch - 4);
    l->setFont(f);
}

// Blue italic serif, kept centred where the design put it whatever the face's width.
void frmSplitter::ueberschriftSetzen(QLabel *l, const QFont &font)
{
    l->setFont(font);
    l->setStyleSheet(u"color: blue;"_s);
    // Takes the centre of the designed rectangle before the width changes.
    const int mitte = l->geometry().center().x();
    const QSize s = l->sizeHint();
    // The height never shrinks below the designed height, even when the size hint is lower.
    l->setGeometry(mitte - s.width() / 2, l->y(), s.width(), std::max(l->height(), s.height()));
}

// A 16 x 16 picture lying on a button; a click on it runs the button's command.
QLabel *frmSplitter::bild(const char *name, const QString &icon, QWidget *auf, int x, int y)
{
    auto *l = new QLabel(auf);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(kasto::gui::bild(u"splitter/"_s + icon).pixmap(16, 16));
    l->setGeometry(x, y, 16, 16);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

void frmSplitter::hourglass()
{
    setCursor(Qt::WaitCursor);
    // The immediate repaint makes the labels cleared by the caller show before the blocking work
    // begins.
    me_refresh();
}

void frmSplitter::normalPointer()
{
    setCursor(Qt::ArrowCursor);
}

void frmSplitter::setBusy(bool busy)
{
    m_busy = busy;
    knoepfe();
}

// Runs `work` as the program's one operation: "Abbrechen" over the help line and Escape cancel
// it, every other command of every window waits. False when another operation runs.
bool frmSplitter::imVorgang(const std::function<void()> &work)
{
    // The Vorgang object lives until the end of the call, so its destructor runs after
    // setBusy(false). When gestartet() is false, nothing runs and m_busy is left untouched.
    const kasto::Vorgang vorgang(this, m_abbrechen);
    if (!vorgang.gestartet())
        return false;
    setBusy(true);
    work();
    setBusy(false);
    return true;
}

// While a split or join runs, no second command may start: the pending events run meanwhile.
void frmSplitter::knoepfe()
{
    // Split, join and clear each also need their own flag; the other buttons only wait for m_busy.
    // Command5 (help) is not touched here, so it stays enabled.
    Command1->setEnabled(m_splitOk && !m_busy);
    Command4->setEnabled(m_joinOk && !m_busy);
    Command2->setEnabled(m_clearOk && !m_busy);
    Command3->setEnabled(!m_busy);
    Command8->setEnabled(!m_busy);
    Command6->setEnabled(!m_busy);
    Command7->setEnabled(!m_busy);
}

void frmSplitter::groesseZeigen(QLabel *l, const QString &text)
{
    l->setText(text);
    platzFuer(l, text);
}

void frmSplitter::platzFuer(QLabel *l, const QString &text)
{
    // noetig is the text's advance plus the label's frame and margins, measured as the label width
    // minus the contents width.
    int noetig = l->fontMetrics().horizontalAdvance(text) + l->width() - l->contentsRect().width();
    if (l->text() == text)
        noetig = std::max(noetig, l->sizeHint().width());
    // The column only grows and never shrinks, so it keeps any width it has reached.
    if (noetig > l->width())
        linksVerbreitern(noetig - l->width());
}

void frmSplitter::quellGroesseZeigen(qint64 bytes)
{
    groesseZeigen(Label9, u"Quelldatei  (Byte): "_s + sp::groesse(bytes));
    // Label10 keeps its text and only gets room for a text of the same size; since its text
    // differs from the one passed, platzFuer uses the advance alone.
    platzFuer(Label10, u"Fragmente (Byte): "_s + sp::groesse(bytes));
}

// The size lines need more room than the left column has (files of several GB): the column
// grows by `d`, what lies right of it moves along, and the window grows by as much.
void frmSplitter::linksVerbreitern(int d)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Command3, Command8, Label11, List2, Command1, Label6, List1, Command4})
        w->move(w->x() + d, w->y());
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Text2, Shape1, Shape2, Line1, Label9, Label10, Label14,
                                                       Label15, Label16, Label17, Label5})
        w->resize(w->width() + d, w->height());
    for (QLabel *l : {Label3, Label4})
        l->move(l->x() + d / 2, l->y());
    // Raising ListenRand by d keeps the lists' width unchanged when the window grows by d. When
    // the window is maximized or full screen it does not grow, so the lists narrow by d instead.
    ListenRand += d;
    listenAnpassen();
    if (!isMaximized() && !isFullScreen())
        resize(width() + d, height());
}

void frmSplitter::setLabel12(const QString &text)
{
    // Grows to the left: its right edge stays under the lists' right edge.
    const int rechts = List1->geometry().right();
    Label12->setText(text);
    // The width is the text advance plus 4, but at least the designed 37. For example, with
    // List1's right edge at 240 + 141 − 1 = 380 and a 100-pixel text, w is 104 and x is 277.
    const int w = std::max(37, Label12->fontMetrics().horizontalAdvance(text) + 4);
    Label12->setGeometry(rechts - w + 1, 352, w, 13);
}

void frmSplitter::setOrdner(const QString &ordner)
{
    m_ordner = ordner;
    // Every folder change re-reads File1, which fuellen2 and the fragment listings depend on.
    File1Refresh();
}

void frmSplitter::File1Refresh()
{
    File1->clear();
    File1->addItems(sp::ordnerListe(m_ordner));
}

// --- Events --------------------------------------------------------------------------------

bool frmSplitter::event(QEvent *e)
{
    // While a job runs Command3 is disabled, and the focus is left where it is.
    if (e->type() == QEvent::WindowActivate && Command3->isEnabled())
        Command3->setFocus();
    return QWidget::event(e);
}

void frmSplitter::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // List1 is null until the constructor creates it, so a resize before that point leaves the
    // lists alone.
    if (isMinimized() || !List1)
        return;
    listenAnpassen();
    hilfezeileAnpassen();
}

void frmSplitter::listenAnpassen()
{
    // Resizing only when the window is wider than ListenRand keeps the list width positive.
    if (width() > ListenRand)
        List1->resize(int(width() - ListenRand), List1->height());
    List2->resize(List1->width(), List2->height());
    // Re-places Label12 against List1's new right edge.
    setLabel12(Label12->text());
}

// The help line spans the window, in a narrower face where a text needs it.
void frmSplitter::hilfezeileAnpassen()
{
    Label8->setGeometry(2, Label8->y(), width() - 4, Label8->height());
    // After the width change, the current help text is narrowed again if it no longer fits.
    schmal(Label8);
}


void frmSplitter::mouseMoveEvent(QMouseEvent *e)
{
    // Only the bare window (frames and the line are drawn on it) clears the help line; moves
    // that controls pass on keep their text.
    QWidget *unter = childAt(e->position().toPoint());
    // childAt returns nullptr over bare window area.
    if (!unter || unter == Shape1 || unter == Shape2 || unter == Line1)
        hover(this);
    QWidget::mouseMoveEvent(e);
}

bool frmSplitter::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
        QObject *control = watched;
        // Moves over a list's viewport count as moves over the list itself, so the list's object
        // name finds its help text.
        if (watched == List1->viewport())
            control = List1;
        else if (watched == List2->viewport())
            control = List2;
        hover(control);
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // A child is disabled together with its parent, so a picture only reacts while its button
        // is enabled. The click is consumed here and runs the button's command.
        if (watched == Picture1 && Picture1->isEnabled()) {
            Picture1_Click();
            return true;
        }
        if (watched == Picture2 && Picture2->isEnabled()) {
            Picture2_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmSplitter::hover(QObject *over)
{
    // Each picture uses its button's help text.
    if (over == Picture1)
        over = Command1;
    else if (over == Picture2)
        over = Command4;
    // Both path fields get their full text as a tool tip. Text2 then returns and keeps the current
    // help line, while Text1 goes on to its table entry.
    if (over == Text1 || over == Text2) {
        // A long path can be read in full.
        auto *t = static_cast<QLineEdit *>(over);
        t->setToolTip(t->text());
        if (over == Text2)
            return;
    }
    // The table is built on the first call and is searched by object name.
    static const QList<QPair<const char *, QString>> texte = {
        {"Check1", u"Falls auf Zielrechner Programm Splitter nicht vorhanden."_s},
        {"Command1", u"Zerlegt die ausgewählte Datei in Dateifragmente."_s},
        {"Command2", u"Die Dateifragmente werden vom Datenträger gelöscht ."_s},
        {"Command3", u"Öffnet die zu splittende Datei."_s},
        {"Command4", u"Die Dateifragmente werden zusammengefügt."_s},
        {"Command6", u"Beendet das Programm."_s},
        {"Command7", u"Ermittelt die CRC32 Prüfsumme für eine Datei ."_s},
        {"List1", u"Doppel-Click entfernt nicht benötigte Dateifragmente aus der Dateifragmentliste."_s},
        {"List2", u"Liste der erzeugten Dateifragmente."_s},
        {"Text1", u"Zeigt Name und Pfad der zu splittenden Datei."_s},
    };
    // The bare window clears the line. A control without an entry leaves the previous help text in
    // place.
    if (over == this) {
        Label8->clear();
        return;
    }
    for (const auto &[name, text] : texte) {
        if (over->objectName() == QLatin1StringView(name)) {
            Label8->setText(text);
            // Long texts may be wider than the help line, so the face is narrowed to fit.
            schmal(Label8);
            return;
        }
    }
}

// --- Size box ------------------------------------------------------------------------------

void frmSplitter::Combo1_Change()
{
    double wert = 0;
    // Read as the size lines write numbers; outside the 32-bit range counts as no usable number.
    if (sp::zahlLesen(Combo1->currentText(), &wert) && std::abs(wert) <= std::numeric_limits<int>::max()) {
        // For example, 2.5 becomes 2 and 3.5 becomes 4.
        Fragmentgroesse = int(std::nearbyint(wert)); // halves to the even neighbour
        m_splitOk = true;
        knoepfe();
        return;
    }
    // Fragmentgroesse keeps its previous value, Splitten is disabled, and the message appears on
    // every keystroke that leaves a text that is not a number.
    m_splitOk = false;
    knoepfe();
    MsgBox(this, u"Fragmentgröße kein numerischer Wert !"_s, Buttons::Ok, Icon::Exclamation,
           u"Splitter-Nachricht"_s);
}

// --- Choosing files ------------------------------------------------------------------------

void frmSplitter::Command3_Click()
{
    QString ordner = QDir::currentPath();
    // ordner is passed in and is then used as the folder of the chosen file; mitTrenner gives it a
    // trailing separator so that ordner + name forms a path.
    const QString name = kasto::DateiOeffnen(this, u"Die zu splittende Datei öffnen"_s, ordner, QString(),
                                             u"Alle Dateien|*.*"_s, u"*.*"_s);
    ordner = kasto::mitTrenner(ordner);
    if (!name.isEmpty()) {
        // kasto::ArchivPfad is a program-wide path, and every file choice in this window
        // overwrites it.
        kasto::ArchivPfad = ordner + name;
        Text1->setText(QDir::toNativeSeparators(ordner + name));
    } else {
        Text1->clear();
        groesseZeigen(Label9, u"Quelldatei  (Byte):"_s);
    }
    // The folder is taken over even when the dialog was cancelled.
    setOrdner(ordner);
    if (name.isEmpty())
        return;
    // A new source makes all earlier split and join results obsolete, so both halves are cleared
    // and joining stays disabled until fragments are found again.
    quellGroesseZeigen(QFileInfo(ordner + name).size());
    Label11->setText(u"Erzeugte Dateifragmente:"_s);
    Label6->setText(u"Dateifragmente:"_s);
    setLabel12(QString());
    Label5->clear();
    Label14->clear();
    Label15->clear();
    Text2->clear();
    List2->clear();
    List1->clear();
    m_joinOk = false;
    knoepfe();
}

void frmSplitter::Command8_Click()
{
    // The list is cleared before the dialog opens, so a cancelled choice leaves the join list
    // empty.
    List1->clear();
    QString ordner = QDir::currentPath();
    const QString name =
        kasto::DateiOeffnen(this, u"Erstes DateiFragment \"*._001\" auswählen"_s, ordner, QString(),
                            u"1. Dateifragment (*._001)|*._001*"_s, u"*._001*"_s);
    ordner = kasto::mitTrenner(ordner);
    if (!name.isEmpty()) {
        kasto::ArchivPfad = ordner + name;
        Text2->setText(QDir::toNativeSeparators(ordner + name));
    } else {
        Text2->clear();
    }
    setOrdner(ordner);
    fuellen2(ordner + name);
}

void frmSplitter::fuellen2(const QString &path)
{
    List1->clear();
    QStringList namen;
    // The candidates are the names in the current folder, and fragmenteVon keeps those that belong
    // to path. The total size is summed over the same names in m_ordner.
    for (int i = 0; i < File1->count(); ++i)
        namen << File1->item(i)->text();
    namen = sp::fragmenteVon(namen, path);
    List1->addItems(namen);
    setLabel12(u"Fragmente zusammen (Byte): "_s + sp::groesse(sp::summeGroessen(m_ordner, namen)));
    Label6->setText(u"Dateifragmente:"_s + QString::number(List1->count()));
    if (List1->count() > 0) {
        m_joinOk = true;
        knoepfe();
    }
}

void frmSplitter::List1_DblClick()
{
    const int row = List1->currentRow();
    if (row < 0)
        return; // nothing selected: nothing to remove
    // takeItem only detaches the item, so it is deleted here.
    delete List1->takeItem(row);
    Label6->setText(u"Dateifragmente:"_s + QString::number(List1->count()));
    QStringList namen;
    // The total is recomputed from the names that remain, and this label also shows their count.
    for (int i = 0; i < List1->count(); ++i)
        namen << List1->item(i)->text();
    setLabel12(QString::number(List1->count()) + u" Fragmente zusammen (Byte): "_s
               + sp::groesse(sp::summeGroessen(m_ordner, namen)));
}

// --- Split ---------------------------------------------------------------------------------

void frmSplitter::Picture1_Click()
{
    Command1_Click();
}

void frmSplitter::Command1_Click()
{
    // This guard covers the picture's click path and events handled while a job runs; the button
    // itself is disabled while busy.
    if (m_busy)
        return;
    hourglass();
    Label11->setText(u"Dateifragmente:"_s);
    // The join side's heading and total describe its list: all three start afresh.
    Label6->setText(u"Dateifragmente:"_s);
    setLabel12(QString());
    List1->clear();
    for (QLabel *l : {Label5, Label14, Label15, Label9, Label10})
        l->clear();
    List2->clear();

    const QString quelle = Text1->text();
    // Text1 can be typed into, so the path is checked again before splitting.
    if (quelle.isEmpty() || !QFileInfo(quelle).isFile()) {
        MsgBox(this, sp::texte::keineQuelle(), Buttons::Ok, Icon::Exclamation, u"Datei-Splitter Nachricht !"_s);
        Command3->setFocus();
        normalPointer();
        return;
    }
    // Fragments lie beside the source; a typed path takes the fragment folder with it.
    const QString quellOrdner = QFileInfo(quelle).absolutePath();
    // Comparing absolute paths avoids re-reading the folder when it has not changed.
    if (QFileInfo(m_ordner).absoluteFilePath() != quellOrdner)
        setOrdner(quellOrdner);

    sp::SplitAuftrag a;
    a.quelle = quelle;
    a.fragmentKB = Fragmentgroesse;
    a.batch = Check1->isChecked();
    // Shows the source length that the split reports when it starts; the second argument is not
    // used here.
    a.gestartet = [this](qint64 laenge, int) {
        quellGroesseZeigen(laenge);
    };
    // quelle is captured by reference; the job runs inside this call while quelle still exists.
    a.vorFragment = [this, &quelle](int k, int gesamt) {
        // Progress is painted when events run: at most about 30 times a second.
        const bool zeigen = kasto::ui::zwischendurchFaellig();
        if (zeigen)
            kasto::ui::doEvents();
        List2->addItem(Nurdatei(sp::fragmentPfad(quelle, k)).toLower());
        Label11->setText(u"Dateifragmente: %1 von %2"_s.arg(k).arg(gesamt));
        if (zeigen)
            me_refresh();
    };
    a.pause = &kasto::ui::zwischendurch;
    a.abbruch = abbruch;

    sp::SplitErgebnis e;
    // When another operation is already running, imVorgang returns false and no split took place.
    if (!imVorgang([&] { e = sp::splitten(a); }))
        return;
    if (e.status == sp::SplitStatus::Ok)
        splitFertig(e, quelle);
    else
        splitMelden(e);
    normalPointer();
}

void frmSplitter::splitMelden(const sp::SplitErgebnis &e)
{
    // The cases that return leave List2 as it is; those that break clear it after their message.
    switch (e.status) {
    case sp::SplitStatus::Ok: return;
    case sp::SplitStatus::KeineQuelle: // vanished meanwhile
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Exclamation, u"Datei-Splitter Nachricht !"_s);
        Command3->setFocus();
        return;
    case sp::SplitStatus::GroesseNull:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::None, caption());
        // Focus goes to the size box, where the fragment size is entered.
        Combo1->setFocus();
        return;
    case sp::SplitStatus::ZuVieleFragmente:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Critical, u"Splitter-Info"_s);
        return;
    case sp::SplitStatus::ZuWenigSpeicher:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Critical, u"Splitter - Info"_s);
        break;
    case sp::SplitStatus::NichtSchreibbar:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Information, u"Splitter-Info"_s);
        break;
    case sp::SplitStatus::Fehler: MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Critical, u"Splitter-Info"_s); break;
    case sp::SplitStatus::Abgebrochen:
        // The fragments listed so far are gone again; the folder changed.
        Label11->setText(u"Dateifragmente:"_s);
        File1Refresh();
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Information, u"Splitter-Info"_s);
        break;
    }
    List2->clear();
}

void frmSplitter::splitFertig(const sp::SplitErgebnis &e, const QString &quelle)
{
    // The last, shorter fragment is listed after it was written.
    if (e.geschrieben > e.volle)
        List2->addItem(e.fragmente.constLast().toLower());
    // Shows the total bytes written to all fragments.
    groesseZeigen(Label10, u"Fragmente (Byte): "_s + sp::groesse(e.geschriebenBytes));
    Label11->setText(u"Dateifragmente: %1 von %2"_s.arg(e.geschrieben).arg(e.gesamt));
    // Re-reading the folder lets fuellen2 find the new fragments. They are then offered on the
    // join side, with the first one in Text2.
    File1Refresh();
    fuellen2(quelle);
    if (List1->count() > 0) {
        Text2->setText(QDir::toNativeSeparators(kasto::mitTrenner(m_ordner) + List1->item(0)->text()));
        m_joinOk = true;
        knoepfe();
    }
    if (!e.batch.isEmpty())
        MsgBox(this, sp::texte::batchErzeugt(e.batch), Buttons::Ok, Icon::Information, u"Splitter-Info"_s);
}

// --- Join ----------------------------------------------------------------------------------

void frmSplitter::Picture2_Click()
{
    Command4_Click();
}

void frmSplitter::Command4_Click()
{
    if (m_busy)
        return;
    hourglass();
    Label5->clear();
    Label14->clear();
    Label15->clear();

    // ende is the shared tail of the exits after the checks, the dialog and the join. It resets
    // the cursor, re-reads the folder, and re-enables joining even after an error or a cancel.
    const auto ende = [this] {
        normalPointer();
        File1Refresh();
        m_joinOk = true;
        knoepfe();
    };
    if (List1->count() == 0) {
        MsgBox(this, sp::texte::leereListe(), Buttons::Ok, Icon::Exclamation, u"Splitter-Info"_s);
        ende();
        return;
    }
    QStringList eintraege;
    for (int i = 0; i < List1->count(); ++i)
        eintraege << List1->item(i)->text();
    // A gap in the numbering joins into a file that was never split: only when the user says so.
    const QString fehlt = sp::luecke(eintraege);
    if (!fehlt.isEmpty()
        && MsgBox(this, sp::texte::lueckeFrage(fehlt), Buttons::YesNo, Icon::Question,
                  u"Dateisplitter Kontroll-Abfrage"_s)
               != kasto::ui::Answer::Yes) {
        ende();
        return;
    }
    // The suggested name drops the last five characters, so Beispiel.dat._001 becomes
    // Beispiel.dat.
    const QString angebot = List1->item(0)->text().chopped(5);
    // ordner starts empty and is afterwards used as the folder of the chosen target.
    QString ordner;
    const QString name = kasto::DateiSpeichern(this, u"Zusammengefügte Datei speichern unter"_s, ordner, angebot,
                                               u"Alle Dateien|*.*"_s, QString());
    if (name.isEmpty()) {
        ende();
        return;
    }
    hourglass();
    const QString ziel = kasto::mitTrenner(ordner) + name;
    // The target name is shown before the join starts.
    Label14->setText(name);

    sp::JoinAuftrag a;
    a.ordner = m_ordner;
    a.eintraege = eintraege;
    a.ziel = ziel;
    // i indexes List1, whose rows are in the same order as eintraege.
    a.vorFragment = [this](int i) {
        // Progress is painted when events run: at most about 30 times a second.
        const bool zeigen = kasto::ui::zwischendurchFaellig();
        if (zeigen)
            kasto::ui::doEvents();
        // Only rows 0 to 6 are made current; later fragments leave the selection at row 6.
        if (i < 7)
            List1->setCurrentRow(i);
        const QString eintrag = List1->item(i)->text();
        const int nummer = sp::fragmentNummer(eintrag);
        // Shows the number that fragmentNummer reads from the entry when it is positive, and the
        // position i + 1 otherwise.
        Label5->setText(u"add Fragment: %1 von %2"_s.arg(nummer > 0 ? nummer : i + 1).arg(List1->count()));
        if (zeigen)
            me_refresh();
    };
    a.pause = &kasto::ui::zwischendurch;
    a.abbruch = abbruch;

    sp::JoinErgebnis e;
    if (!imVorgang([&] { e = sp::verbinden(a); }))
        return;
    joinMelden(e);
    ende();
}

void frmSplitter::joinMelden(const sp::JoinErgebnis &e)
{
    switch (e.status) {
    case sp::JoinStatus::Ok:
        // Selects the last row once all fragments are joined.
        List1->setCurrentRow(List1->count() - 1);
        switch (e.pruefung) {
        // Only the longer checksum texts go through groesseZeigen, which widens the left column
        // when the text needs it.
        case sp::JoinErgebnis::Pruefung::Keine: Label5->setText(Label5->text() + u", fertig!"_s); break;
        case sp::JoinErgebnis::Pruefung::Stimmt:
            groesseZeigen(Label5, Label5->text() + u", fertig! Prüfsumme stimmt."_s);
            break;
        case sp::JoinErgebnis::Pruefung::Falsch:
            groesseZeigen(Label5, Label5->text() + u", fertig! Prüfsumme stimmt nicht!"_s);
            break;
        }
        Label15->setText(sp::groesse(e.laenge));
        if (e.pruefung == sp::JoinErgebnis::Pruefung::Falsch)
            MsgBox(this, sp::texte::pruefsummeFalsch(e.pfad, e.crcIst, e.crcSoll, e.crcDatei), Buttons::Ok,
                   Icon::Exclamation, u"Splitter-Info"_s);
        break;
    // The error cases also reach m_clearOk below; only Abgebrochen returns before it.
    case sp::JoinStatus::LeereListe:
    case sp::JoinStatus::FragmentFehlt:
    case sp::JoinStatus::ZielIstFragment:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Exclamation, u"Splitter-Info"_s);
        break;
    case sp::JoinStatus::Fehler:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Critical, u"Splitter-Info"_s);
        break;
    case sp::JoinStatus::Abgebrochen:
        // Nothing was joined: no progress, no file name, and the fragments are not offered for
        // deletion.
        Label5->clear();
        Label14->clear();
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Information, u"Splitter-Info"_s);
        return;
    }
    // After a finished join or an error, Clear becomes available; knoepfe in the caller's ende
    // applies this.
    m_clearOk = true;
}

// --- Bottom row ----------------------------------------------------------------------------

void frmSplitter::Command2_Click()
{
    if (m_busy)
        return;
    // Deletion only runs after an explicit Yes.
    if (MsgBox(this, u"Dateifragmente jetzt  löschen ?"_s, Buttons::YesNo, Icon::Question,
               u"Dateisplitter Kontroll-Abfrage"_s)
        != kasto::ui::Answer::Yes)
        return;
    for (int i = 0; i < List1->count(); ++i) {
        const QString pfad = kasto::mitTrenner(m_ordner) + List1->item(i)->text();
        // Names that are no longer files on disk are skipped.
        if (QFileInfo(pfad).isFile()) {
#ifdef Q_OS_WIN
            // The read-only state is lifted before removal: through attributeLoeschen on Windows,
            // and elsewhere by adding the owner's write permission.
            kasto::sys::attributeLoeschen(pfad);
#else
            QFile::setPermissions(pfad, QFile::permissions(pfad) | QFile::WriteOwner);
#endif
            if (!QFile::remove(pfad))
                return; // ends silently, the rest stays
        }
    }
    // Both lists and the join labels are reset, and Clear is disabled, only when every file in the
    // list could be removed.
    List1->clear();
    File1Refresh();
    Label11->setText(u"Erzeugte Dateifragmente:"_s);
    Label6->setText(u"Dateifragmente:"_s);
    setLabel12(QString());
    Label5->clear();
    List2->clear();
    m_clearOk = false;
    knoepfe();
}

void frmSplitter::Command5_Click()
{
    frmInfo::zeigen();
}

void frmSplitter::Command6_Click()
{
    // The window has WA_DeleteOnClose, so closing it also destroys it.
    close();
}

void frmSplitter::Command7_Click()
{
    QString ordner = QDir::currentPath();
    const QString name = kasto::DateiOeffnen(this, u"Die zu prüfende Datei wählen"_s, ordner, QString(),
                                             u"Alle Dateien|*.*"_s, u"*.*"_s);
    ordner = kasto::mitTrenner(ordner);
    if (name.isEmpty())
        return;
    const QString pfad = ordner + name;
    // The file chosen for the checksum also becomes the program-wide kasto::ArchivPfad.
    kasto::ArchivPfad = pfad;
    hourglass();
    sp::CrcAuftrag a;
    a.pause = &kasto::ui::zwischendurch;
    a.abbruch = abbruch;
    sp::CrcErgebnis e;
    // The cursor is reset both when another operation blocks this one and after the checksum has
    // run.
    if (!imVorgang([&] { e = sp::dateiCrc(oCRC, pfad, a); })) {
        normalPointer();
        return;
    }
    normalPointer();
    switch (e.status) {
    case sp::CrcStatus::Ok:
        // e.wert is the checksum text produced by dateiCrc.
        MsgBox(this, u"Die CRC32 Prüfsumme der Datei "_s + Nurdatei(pfad) + u" lautet: "_s + e.wert, Buttons::Ok,
               Icon::Information, u"CRC32 - Prüfung"_s);
        break;
    case sp::CrcStatus::Fehler: MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Critical, u"CRC32 - Prüfung"_s); break;
    case sp::CrcStatus::Abgebrochen:
        MsgBox(this, sp::meldung(e), Buttons::Ok, Icon::Information, u"CRC32 - Prüfung"_s);
        break;
    }
}
