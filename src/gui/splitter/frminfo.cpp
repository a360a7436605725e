/*
 * Builds the splitter's fixed-size help window: a list shows the lines of hilfeText in a
 * fixed-pitch face on light yellow, and an ok button closes the window. Instances are obtained
 * through zeigen and instance, which pass creation and lookup to kasto::EinFenster with a factory
 * lambda. Because WA_DeleteOnClose is set, closing the window also destroys the object. Each time
 * the window is activated, the ok button takes the keyboard focus.
 */
#include "gui/splitter/frminfo.h"

#include "gui/common/einfenster.h"
#include "gui/splitter/fenster.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmInfo::frmInfo(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmInfo"_s);
    // Closing deletes the window, so no pointer to it should be held after close(); instance() is
    // the way to look it up again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption());
    // The fixed size matches the hard-coded pixel geometry of the list and the button below.
    setFixedSize(403, 360);

    List1 = new QListWidget(this);
    List1->setObjectName(u"List1"_s);
    List1->setGeometry(8, 28, 381, 284);
    // Fixed pitch: several lines are lined up with blanks.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The families are tried in order, and the system fixed font's own family comes last as a
    // fallback, so a monospaced face is still found when none of the named ones is installed.
    mono.setFamilies({u"Courier New"_s, u"DejaVu Sans Mono"_s, u"Liberation Mono"_s, u"Noto Mono"_s, mono.family()});
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPointSize(8);
    List1->setFont(mono);
    List1->setStyleSheet(u"QListWidget { background: rgb(255,254,219); color: blue; }"_s);
    List1->addItems(hilfeText());
    // No row is current or selected, so the help text shows without a highlight bar.
    List1->setCurrentRow(-1);
    List1->clearSelection();

    Command1 = new QPushButton(u"ok"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(172, 328, 73, 21);
    connect(Command1, &QPushButton::clicked, this, &frmInfo::Command1_Click);

    // Centring uses width() and height(), so it must run after setFixedSize.
    kasto::splitter::zentrieren(this);
}

frmInfo::~frmInfo() = default;

frmInfo *frmInfo::zeigen()
{
    // The lambda creates a parentless window and is handed to kasto::EinFenster as the factory.
    return kasto::EinFenster<frmInfo>::zeigen([] { return new frmInfo; });
}

frmInfo *frmInfo::instance()
{
    return kasto::EinFenster<frmInfo>::vorhanden();
}

QString frmInfo::caption()
{
    return u"Dateisplitter - Info"_s;
}

QStringList frmInfo::hilfeText()
{
    // Empty QStrings become blank separator lines. The indented example lines are aligned with
    // spaces, which only works in the fixed-pitch font set above.
    return {
        u"       *** Datei splitten ***"_s,
        u"Eine Datei, z.B. die Datei Beispiel.dat, kann"_s,
        u"in kleinere Dateien (Dateifragmente)zerlegt"_s,
        u"werden. Die Fragmentgröße ist frei wählbar."_s,
        u"Die Dateinamen der Dateifragmente werden durch-"_s,
        u"nummeriert."_s,
        QString(),
        u"          Beispiel.dat._001"_s,
        u"          Beispiel.dat._002"_s,
        u"          Beispiel.dat._003"_s,
        u"                 ..."_s,
        u"          Beispiel.dat._nnn"_s,
        QString(),
        u"Die Anzahl der Fragmente ist abhängig von der"_s,
        u"Dateigröße und der gewählten Fragmentgröße."_s,
        u"Die Anzahl der Fragmente darf nicht > 999 werden."_s,
        u"Um die Dateifragmente auch ohne das Programm"_s,
        u"zusammenfügen zu können, kann eine Batchdatei"_s,
        u"erzeugt werden."_s,
        QString(),
        u"    *** Zusammenfügen mit diesem Programm ***"_s,
        u"Zuerst ist das erste Dateifragment (*._001) der"_s,
        u"Datei, die zusammengefügt werden soll, auszuwählen."_s,
        u"In der unteren Dateifragmentliste werden dann"_s,
        u"alle benötigten Dateifragmente angezeigt. "_s,
        u"Befinden sich in der Dateifragmentliste nicht"_s,
        u"benötigte Dateifragmente (z.B. Fragmente von "_s,
        u"früheren Splittungen), müssen diese mit einem "_s,
        u"DoppelClick aus der Liste entfernt werden."_s,
        u"Nach Click auf \"Dateifragmente zusammenfügen\","_s,
        u"werden dann alle Dateifragmente der unteren "_s,
        u"Dateifragmentliste zu einer Datei zusammengefügt."_s,
        QString(),
        u"      *** Zusammenfügen mit Batchdatei ***"_s,
        u"Wurde beim Splitten eine Batchdatei erzeugt, "_s,
        u"können die Dateifragmente auch ohne dieses "_s,
        u"Programm zusammengefügt werden."_s,
        u"Die Dateifragmente und die Batchdatei werden in"_s,
        u"ein gemeinsames Verzeichnis kopiert. Dann wird"_s,
        u"die Batchdatei gestartet. Die Dateifragmente"_s,
        u"werden zusammengefügt."_s,
        QString(),
        u"Zur Kontrolle kann die CRC32 Prüfsumme für die"_s,
        u"zu splittende und die zusammengefügte Datei er-"_s,
        u"mittelt werden. CRC steht für \"cyclic-redundancy- "_s,
        u"check\" (Zyklische Redundanz-Überprüfung)"_s,
    };
}

void frmInfo::Command1_Click()
{
    close();
}

bool frmInfo::event(QEvent *e)
{
    // Focus moves to ok on every activation, not only the first one, and the event then goes on to
    // QWidget as usual.
    if (e->type() == QEvent::WindowActivate)
        Command1->setFocus();
    return QWidget::event(e);
}
