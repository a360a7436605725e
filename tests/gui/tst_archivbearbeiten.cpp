/*
 * GUI tests for the main window frmUnzip and its two child windows, frmZip (naming a new archive,
 * adding files) and frmEntfernen (removing entries). Every dialog and message box goes through a
 * ScriptedUi: the helpers set its onModal callback or queue answers, and only then click the
 * main-window button that opens the dialog. The tests build archives with Info-ZIP zip in one
 * temporary folder and check the results with unzip -Z1, the window title, the status text and the
 * button states. kasto::ArchivPfad is global state shared by all windows, so init() clears it
 * before each test.
 */
#include "gui/common/dateilisten.h"
#include "gui/common/fragedialoge.h"
#include "core/common/shared.h"
#include "gui/create/frmzip.h"
#include "core/engine/zipcomponent.h"
#include "gui/scriptedui.h"
#include "gui/main/frmentfernen.h"
#include "gui/main/frmunzip.h"
#include "testutil.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Ending the tests expect in the main window's status text after a finished run; Label1 in frmZip
// uses a wider run of spaces before the same marker.
const QString kFertig = u"            *** fertig ***"_s;

// Stored names of an archive, as Info-ZIP's unzip sees them.
QStringList stored(const QString &zip)
{
    // -Z1 prints one stored name per line and nothing else; sorting makes the comparison
    // independent of the order inside the archive.
    const auto r = testutil::run(u"unzip"_s, {u"-Z1"_s, zip});
    QStringList names = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// Sets the selection to exactly the given names and deselects every other row, so an earlier
// selection cannot leak in; names the list lacks are ignored.
void mark(kasto::FileListBox *list, const QStringList &names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

// Checks rows by the name frmUnzip::eintragName reads from them and unchecks all others, so an
// empty list unticks every row.
void tick(QTreeWidget *list, const QStringList &names)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        row->setCheckState(0, names.contains(frmUnzip::eintragName(row)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Sorted, so it compares directly with stored().
QStringList rows(QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << frmUnzip::eintragName(list->topLevelItem(i));
    names.sort();
    return names;
}

} // namespace

// One QTemporaryDir serves the whole run; each test makes its own subfolder with dir(), and m_src
// is written once in initTestCase.
class tst_ArchivBearbeiten : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Source folder for the add tests: a.txt, b.bmp, c.bmp, the hidden .versteckt and unter/d.txt;
    // the expectations in addAll_data depend on exactly this set.
    QString m_src;

    // Returns an empty folder even when an earlier data row used the same name, for example "add2"
    // for every row of addAll.
    QString dir(const QString &name)
    {
        const QString d = m_tmp.filePath(name);
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        return d;
    }

    // Names a new archive through "Neu" as a user would. True when the window stayed open
    // after "OK".
    bool neuesArchiv(frmUnzip &w, ScriptedUi &ui, const QString &folder, const QString &typed)
    {
        // Read after the click returns, so it holds the outcome of the dialog that this click
        // opened.
        bool stayedOpen = false;
        // Any dialog other than frmZip is rejected unseen.
        ui.onModal = [&](QDialog *d) {
            auto *z = qobject_cast<frmZip *>(d);
            if (!z)
                return int(QDialog::Rejected);
            z->show();
            z->Dir1->setPath(folder);
            z->Text1->setText(typed);
            // If the window is still visible after OK, frmZip refused the name, for example after
            // "Nein" to the overwrite question; the run then reports Rejected, as a dialog left
            // open by the user would.
            z->Command4->click();
            stayedOpen = z->isVisible();
            z->hide();
            return stayedOpen ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        w.Command5->click();
        return stayedOpen;
    }

    // "Hinzufügen": `act` runs inside the shown window.
    void hinzufuegen(frmUnzip &w, ScriptedUi &ui, const std::function<void(frmZip *)> &act)
    {
        // act is copied because the callback is stored in ui and outlives this call; the password
        // dialog gets the same text twice so the entries match, and accept() makes d->result()
        // report Accepted.
        ui.onModal = [&, act](QDialog *d) {
            if (auto *z = qobject_cast<frmZip *>(d)) {
                z->show();
                z->Dir1->setPath(m_src);
                act(z);
                z->hide();
            } else if (auto *p = qobject_cast<kasto::SchreibPasswortDialog *>(d)) {
                p->Passwort->setText(u"geheim"_s);
                p->Wiederholung->setText(u"geheim"_s);
                p->accept();
            }
            return d->result();
        };
        // Forced on so the click reaches its handler whatever state the main window left the
        // button in.
        w.Command4->setEnabled(true);
        w.Command4->click();
    }

    // Opens `zip` in the main window.
    void oeffnen(frmUnzip &w, ScriptedUi &ui, const QString &zip)
    {
        // Queued as the answer to the file prompt that Command6 opens.
        ui.fileAnswers << zip;
        w.Command6->click();
    }

    // "Entfernen" with a choice in the remove window (-1: its close box).
    void entfernen(frmUnzip &w, ScriptedUi &ui, int mode, const QString &pattern = QString())
    {
        // Captures by value because the callback is stored. mode indexes Command2: 0 removes the
        // ticked rows, 1 all files, 2 files matching the pattern. A null pattern leaves the text
        // box untouched, so a remembered pattern survives.
        ui.onModal = [=](QDialog *d) {
            auto *e = qobject_cast<frmEntfernen *>(d);
            if (!e)
                return int(QDialog::Rejected);
            e->show();
            if (!pattern.isNull())
                e->Text1->setText(pattern);
            if (mode < 0)
                e->close();
            else
                e->Command2[mode]->click();
            return int(QDialog::Accepted);
        };
        w.Command3->click();
    }

    // Five files, each starting with its own name and padded with 300 'z' bytes, zipped from
    // inside their folder so the names are stored bare; -X leaves out extra file attributes.
    QString fuenfer()
    {
        const QString d = dir(u"fuenf"_s);
        for (const char *n : {"a.txt", "b.bmp", "c.txt", "d.bmp", "e.txt"})
            testutil::writeFile(d + u'/' + QString::fromLatin1(n), QByteArray(n) + QByteArray(300, 'z'));
        const QString zip = m_tmp.filePath(u"fuenf.zip"_s);
        // Removed first because zip would otherwise update an archive left by an earlier test.
        QFile::remove(zip);
        testutil::run(u"zip"_s, {u"-q"_s, u"-X"_s, zip, u"a.txt"_s, u"b.bmp"_s, u"c.txt"_s, u"d.bmp"_s, u"e.txt"_s},
                      d);
        return zip;
    }

private slots:
    void initTestCase()
    {
        // Skips the whole class, because every test builds or reads archives with these programs.
        if (!testutil::haveProgram(u"zip"_s) || !testutil::haveProgram(u"unzip"_s))
            QSKIP("Info-ZIP zip and unzip are needed to build and read the test archives");
        QVERIFY(m_tmp.isValid());
        m_src = m_tmp.filePath(u"quelle"_s);
        QVERIFY(testutil::writeFile(m_src + u"/a.txt"_s, "alpha"));
        QVERIFY(testutil::writeFile(m_src + u"/b.bmp"_s, QByteArray(4000, 'b')));
        QVERIFY(testutil::writeFile(m_src + u"/c.bmp"_s, testutil::randomBytes(2000, 3)));
        // Hidden file that no add mode is expected to store.
        QVERIFY(testutil::writeFile(m_src + u"/.versteckt"_s, "system"));
        QVERIFY(testutil::writeFile(m_src + u"/unter/d.txt"_s, "delta"));
    }

    void init()
    {
        // Shared by all windows; a path left by the previous test would change what "Neu" and
        // "Entfernen" do.
        kasto::ArchivPfad.clear();
    }

    void newArchiveName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        // Name already ending in .zip is kept, inner dot included.
        QTest::newRow("two dots") << u"bericht.alt.zip"_s << u"bericht.alt.zip"_s;
        QTest::newRow("no dot") << u"bericht"_s << u"bericht.zip"_s;
        // A foreign extension is replaced, so bericht.txt becomes bericht.zip.
        QTest::newRow("other extension") << u"bericht.txt"_s << u"bericht.zip"_s;
        // A backslash folder part is kept as typed, and only .zip is appended.
        QTest::newRow("folder part, no dot") << u"sub\\bericht"_s << u"sub\\bericht.zip"_s;
    }

    void newArchiveName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        const QString folder = dir(u"neu"_s);
        ScriptedUi ui;
        frmUnzip w;
        QVERIFY(!neuesArchiv(w, ui, folder, typed));
        QCOMPARE(ui.modalShown, QStringList{u"frmZip"_s});
        // Path is the chosen folder, a slash and the file name from the data row.
        QCOMPARE(kasto::ArchivPfad, folder + u'/' + file);
        QCOMPARE(w.windowTitle(), u"Neues Archiv: "_s + kasto::ArchivPfad);
        QCOMPARE(frmZip::instance(&w)->VFzip1->ZipFile(), kasto::ArchivPfad);
        for (QToolButton *b : {w.Command1, w.Command2, w.Command3, w.Command4})
            QVERIFY(b->isEnabled());
        QVERIFY(!w.Command9->isEnabled());
        // Naming alone writes nothing.
        QVERIFY(!QFile::exists(kasto::ArchivPfad)); // created by the first files added
        QCOMPARE(frmZip::instance(&w)->windowTitle(), u"Name und Pfad für das neue Archiv wählen."_s);
    }

    void overwriteQuestion()
    {
        const QString folder = dir(u"ueber"_s);
        QVERIFY(testutil::writeFile(folder + u"/alt.zip"_s, "bestehend"));
        ScriptedUi ui;
        frmUnzip w;
        // Preset so the test can show that "Nein" leaves the open archive's path unchanged.
        kasto::ArchivPfad = u"/vorher/offen.zip"_s;

        // Consumed by the overwrite question that frmZip asks because alt.zip already exists.
        ui.boxAnswers << kasto::ui::Answer::No;
        QVERIFY(neuesArchiv(w, ui, folder, u"alt"_s)); // "Nein" keeps the window open
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes.first().text.startsWith(u"Ein Archiv mit Namen alt.zip existiert bereit"_s));
        QCOMPARE(ui.boxes.first().buttons, kasto::ui::Buttons::YesNo);
        QCOMPARE(ui.boxes.first().title, u"Kasto"_s);
        QVERIFY(QFile::exists(folder + u"/alt.zip"_s));
        QCOMPARE(kasto::ArchivPfad, u"/vorher/offen.zip"_s);

        ui.boxAnswers << kasto::ui::Answer::Yes;
        QVERIFY(!neuesArchiv(w, ui, folder, u"alt"_s));
        // "Ja" deletes the existing file before the new archive takes its name.
        QVERIFY(!QFile::exists(folder + u"/alt.zip"_s));
        QCOMPARE(kasto::ArchivPfad, folder + u"/alt.zip"_s);
    }

    // Enter in the name box confirms the new archive's name every time: after "Info" was used,
    // after the window was used for adding, and on its next showing.
    void enterConfirmsName()
    {
        const QString folder = dir(u"enter"_s);
        ScriptedUi ui;
        frmUnzip w;
        QString name;
        // One callback serves all three rounds; name picks the variant and the text to type.
        ui.onModal = [&](QDialog *d) {
            auto *z = qobject_cast<frmZip *>(d);
            if (!z)
                return int(QDialog::Rejected);
            z->show();
            z->activateWindow();
            z->Dir1->setPath(folder);
            if (name == u"nachInfo"_s)
                QTest::mouseClick(z->Command2, Qt::LeftButton);
            z->Text1->setFocus();
            QTest::keyClicks(z->Text1, name);
            // Return in the name box, not the OK button, must confirm.
            QTest::keyClick(z->Text1, Qt::Key_Return);
            const bool offen = z->isVisible();
            z->hide();
            return offen ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        for (const QString &n : {u"erstes"_s, u"nachInfo"_s, u"wieder"_s}) {
            name = n;
            w.Command5->click();
            // Each round must end with folder/name.zip as the current archive.
            QCOMPARE(kasto::ArchivPfad, folder + u'/' + n + u".zip"_s);
            // The window in its other mode, with a button used there, before the next name.
            auto *z = frmZip::instance(&w);
            // Puts the shared window into add mode and presses Command3[2] there, so the next
            // round starts from the other mode.
            z->vorbereiten(frmZip::Modus::Hinzufuegen);
            z->show();
            QTest::mouseClick(z->Command3[2], Qt::LeftButton);
            z->hide();
        }
    }

    // Every caption of the window is read whole: no control sticks out of its frame, and a check
    // box is as wide as its text needs.
    void nothingClipped()
    {
        frmUnzip w;
        frmZip *z = frmZip::instance(&w);
        for (const frmZip::Modus modus : {frmZip::Modus::NeuesArchiv, frmZip::Modus::Hinzufuegen}) {
            z->vorbereiten(modus);
            z->show();
            for (const QWidget *k : z->findChildren<QWidget *>()) {
                const QWidget *rahmen = k->parentWidget();
                // Only controls sitting directly in a group box are checked, and only those
                // visible in the current mode.
                if (!k->isVisibleTo(z) || !qobject_cast<const QGroupBox *>(rahmen))
                    continue;
                const QString name = k->objectName();
                QVERIFY2(k->x() >= 0 && k->geometry().right() < rahmen->width(), qPrintable(name));
                // Push buttons are exempt from the width rule; every other button must be at least
                // as wide as its size hint.
                if (qobject_cast<const QAbstractButton *>(k))
                    QVERIFY2(k->width() >= k->sizeHint().width() || qobject_cast<const QPushButton *>(k),
                             qPrintable(name));
            }
            // Both frames must end inside the window in every mode in which they are shown.
            for (const QWidget *rahmen : {static_cast<QWidget *>(z->Frame1), static_cast<QWidget *>(z->Frame2)}) {
                if (rahmen->isVisibleTo(z))
                    QVERIFY(rahmen->geometry().right() < z->width());
            }
            z->hide();
        }
    }

    void zipNameClick()
    {
        const QString folder = dir(u"klick"_s);
        QVERIFY(testutil::writeFile(folder + u"/Archiv.ZIP"_s, "x"));
        frmUnzip w;
        frmZip *z = frmZip::instance(&w);
        z->vorbereiten(frmZip::Modus::NeuesArchiv);
        z->Dir1->setPath(folder);
        // Archiv.ZIP is the only file in the list, with an upper-case extension.
        QCOMPARE(z->File1->count(), 1);
        z->File1->setCurrentRow(0);
        emit z->File1->itemClicked(z->File1->item(0));
        // Clicking a listed archive copies its name without the extension into the name box.
        QCOMPARE(z->Text1->text(), u"Archiv"_s);
    }

    void addMarked()
    {
        const QString folder = dir(u"add1"_s);
        ScriptedUi ui;
        frmUnzip w;
        neuesArchiv(w, ui, folder, u"markiert"_s);
        const QString zip = kasto::ArchivPfad;

        // Nothing marked: a message, the window stays open, nothing is written.
        bool openAfter = false;
        // Command3[0] adds the marked files; with none marked it must only warn.
        hinzufuegen(w, ui, [&](frmZip *z) {
            z->Command3[0]->click();
            openAfter = z->isVisible();
        });
        QVERIFY(openAfter);
        QCOMPARE(ui.boxes.last().text, u"Es sind noch keine Dateien ausgewählt !"_s);
        QCOMPARE(ui.boxes.last().title, u"Kasto-Nachricht"_s);
        QVERIFY(!QFile::exists(zip));

        hinzufuegen(w, ui, [&](frmZip *z) {
            // Check1 off stores bare names, as the addAll data rows show.
            z->Check1->setChecked(false);
            mark(z->File1, {u"a.txt"_s, u"c.bmp"_s});
            z->Command3[0]->click();
        });
        // Only the two marked files are stored, and the archive file now exists.
        QCOMPARE(stored(zip), (QStringList{u"a.txt"_s, u"c.bmp"_s}));
        QCOMPARE(w.ListView1->topLevelItemCount(), 2);
        QCOMPARE(w.windowTitle(), zip + u" -> 2 Dateie(n)"_s);
        QVERIFY(w.Command9->isEnabled());
        // frmZip's Label1 ends with the finished marker after the run.
        QVERIFY(frmZip::instance(&w)->Label1->text().endsWith(QString(29, u' ') + u"*** fertig ***"_s));
    }

    void addAll_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("paths");
        QTest::addColumn<QStringList>("names");
        // Stored paths drop the leading slash, e.g. "/tmp/x/quelle" becomes "tmp/x/quelle/".
        const QString p = QString(m_src).mid(1) + u'/'; // stored without the root
        QTest::newRow("flat, bare names") << false << false
                                          << QStringList{u"a.txt"_s, u"b.bmp"_s, u"c.bmp"_s};
        // d.txt from the subfolder appears only with Check2 on; with paths on, it is stored under
        // unter/.
        QTest::newRow("subfolders, bare names")
            << true << false << QStringList{u"a.txt"_s, u"b.bmp"_s, u"c.bmp"_s, u"d.txt"_s};
        QTest::newRow("subfolders, paths")
            << true << true
            << QStringList{p + u"a.txt"_s, p + u"b.bmp"_s, p + u"c.bmp"_s, p + u"unter/d.txt"_s};
    }

    void addAll()
    {
        QFETCH(bool, subfolders);
        QFETCH(bool, paths);
        QFETCH(QStringList, names);
        const QString folder = dir(u"add2"_s);
        ScriptedUi ui;
        frmUnzip w;
        neuesArchiv(w, ui, folder, u"alle"_s);
        hinzufuegen(w, ui, [&](frmZip *z) {
            z->Check1->setChecked(paths);
            z->Check2->setChecked(subfolders);
            z->Command3[1]->click();
        });
        // Hidden files count as system files and stay out.
        QCOMPARE(stored(kasto::ArchivPfad), names);
        QCOMPARE(w.windowTitle(), kasto::ArchivPfad + u" -> "_s + QString::number(names.size()) + u" Dateie(n)"_s);
        QCOMPARE(frmZip::instance(&w)->Label1->text(), QString(29, u' ') + u"*** fertig ***"_s);
    }

    void addPatternAndSettingsCarryOver()
    {
        const QString folder = dir(u"add3"_s);
        ScriptedUi ui;
        frmUnzip w;
        neuesArchiv(w, ui, folder, u"muster"_s);
        hinzufuegen(w, ui, [&](frmZip *z) {
            // Defaults of a fresh window: pattern *.bmp and Check1 on.
            QCOMPARE(z->Text2->text(), u"*.bmp"_s);
            QVERIFY(z->Check1->isChecked());
            z->Check1->setChecked(false);
            // Padded upper-case pattern still matches b.bmp and c.bmp, as the next check shows.
            z->Text2->setText(u"  *.BMP "_s);
            z->Command3[2]->click();
        });
        QCOMPARE(stored(kasto::ArchivPfad), (QStringList{u"b.bmp"_s, u"c.bmp"_s}));
        // The window was only hidden: its settings are still there.
        hinzufuegen(w, ui, [&](frmZip *z) {
            QCOMPARE(z->Text2->text(), u"  *.BMP "_s);
            QVERIFY(!z->Check1->isChecked());
        });
    }

    void addWithPassword()
    {
        // 7zz tests the archive with the right and a wrong password; only the right one may pass.
        if (!testutil::haveProgram(u"7zz"_s))
            QSKIP("7zz is needed to check the encrypted archive");
        const QString folder = dir(u"add4"_s);
        ScriptedUi ui;
        frmUnzip w;
        neuesArchiv(w, ui, folder, u"geheim"_s);
        hinzufuegen(w, ui, [&](frmZip *z) {
            z->Check1->setChecked(false);
            z->Check4->setChecked(true);
            // Check4 turns on encryption for this add run.
            mark(z->File1, {u"a.txt"_s, u"b.bmp"_s, u"c.bmp"_s});
            z->Command3[0]->click();
        });
        // Asked once for all marked files, not once per file.
        QCOMPARE(ui.modalShown.count(u"SchreibPasswortDialog"_s), 1);
        const QString zip = kasto::ArchivPfad;
        QCOMPARE(testutil::run(u"7zz"_s, {u"t"_s, u"-pgeheim"_s, zip}).exitCode, 0);
        QVERIFY(testutil::run(u"7zz"_s, {u"t"_s, u"-pfalsch"_s, zip}).exitCode != 0);
    }

    void removeMarkedBottomUp()
    {
        const QString zip = fuenfer();
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        QCOMPARE(w.ListView1->topLevelItemCount(), 5);
        tick(w.ListView1, {u"a.txt"_s, u"c.txt"_s, u"e.txt"_s});
        QStringList order;
        // Records the entry names from the component's progress text; "deleting: " is 10
        // characters long, so mid(10) leaves the bare name.
        connect(frmZip::instance(&w)->VFzip1, &ZipComponent::ProgressText, this, [&order](const QString &t) {
            if (t.startsWith(u"deleting: "_s))
                order << t.mid(10);
        });
        entfernen(w, ui, 0);
        // The list shows e, d, c, b, a from the top; removal starts at the bottom.
        QCOMPARE(order, (QStringList{u"a.txt"_s, u"c.txt"_s, u"e.txt"_s}));
        QCOMPARE(rows(w.ListView1), (QStringList{u"b.bmp"_s, u"d.bmp"_s}));
        QCOMPARE(stored(zip), (QStringList{u"b.bmp"_s, u"d.bmp"_s}));
        QCOMPARE(w.windowTitle(), zip + u" -> 2 Dateie(n)"_s);
        QVERIFY(w.statusText().endsWith(kFertig));
        QVERIFY(w.Command6->isEnabled() && w.Command1->isEnabled());
    }

    void removeEveryRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("all ticked") << 0;
        QTest::newRow("*.* with Ja") << 1;
    }

    void removeEveryRow()
    {
        QFETCH(int, mode);
        const QString zip = fuenfer();
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        // Ticks every listed row.
        tick(w.ListView1, rows(w.ListView1));
        entfernen(w, ui, mode);
        if (mode == 1)
            QCOMPARE(ui.boxes.last().text, u"Sollen wirklich alle Dateien des Archivs "_s + zip + u" gelöscht werden ?"_s);
        // Emptying the archive deletes the file and closes it: title, path and button states reset
        // as when nothing is open.
        QVERIFY(!QFile::exists(zip));
        QCOMPARE(w.ListView1->topLevelItemCount(), 0);
        QCOMPARE(w.statusText(),
                 u"Alle Dateien des Archivs "_s + zip + u" wurden entfernt. Das Archiv wurde gelöscht."_s);
        QCOMPARE(w.windowTitle(), u"KASTO - PackProgramm"_s + QString(78, u' ') + u"-wexlon-"_s);
        QCOMPARE(kasto::ArchivPfad, QString());
        QVERIFY(w.Command5->isEnabled() && w.Command6->isEnabled());
        for (QToolButton *b : {w.Command4, w.Command3, w.Command1, w.Command2, w.Command9})
            QVERIFY(!b->isEnabled());
    }

    // A ticked row's name is a name, never a pattern: "a?.txt" and "[x].txt" go alone.
    void removeNameWithWildcards_data()
    {
        QTest::addColumn<QString>("zeile");
        QTest::newRow("question mark") << u"a?.txt"_s;
        QTest::newRow("brackets") << u"[x].txt"_s;
        QTest::newRow("star") << u"a*.txt"_s;
    }
    void removeNameWithWildcards()
    {
        QFETCH(QString, zeile);
        const QString d = dir(u"wild"_s);
        // Names that are also glob patterns; zip's -nw stores them literally.
        const QStringList namen{u"a?.txt"_s, u"a*.txt"_s, u"ab.txt"_s, u"ac.txt"_s, u"[x].txt"_s, u"x.txt"_s};
        for (const QString &n : namen)
            QVERIFY(testutil::writeFile(d + u'/' + n, n.toUtf8()));
        const QString zip = m_tmp.filePath(u"wild.zip"_s);
        QFile::remove(zip);
        QCOMPARE(testutil::run(u"zip"_s, QStringList{u"-q"_s, u"-X"_s, u"-nw"_s, zip} << namen, d).exitCode, 0);
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        tick(w.ListView1, {zeile});
        entfernen(w, ui, 0);
        // Expected rest: every name except the one ticked row.
        QStringList rest = namen;
        rest.removeOne(zeile);
        rest.sort();
        QCOMPARE(stored(zip), rest);
        QStringList gezeigt = rows(w.ListView1);
        gezeigt.sort();
        QCOMPARE(gezeigt, rest);
        QCOMPARE(kasto::ArchivPfad, zip);
    }

    // A removal the component could not carry out keeps the archive file and says why; the
    // archive stays open. Here the engine cannot read the archive (its last 30 bytes are missing).
    void failedRemovalKeepsFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Alle Dateien") << 1;
        QTest::newRow("Dateiarten") << 2;
    }
    void failedRemovalKeepsFile()
    {
        QFETCH(int, mode);
        const QString zip = fuenfer();
        QByteArray bytes = testutil::readFile(zip);
        // Cut short so the engine cannot read it; comparing the bytes afterwards proves nothing
        // was written.
        bytes.chop(30);
        QVERIFY(testutil::writeFile(zip, bytes));
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        // The pattern text is passed for both modes; the checks are the same for both.
        entfernen(w, ui, mode, u"*.txt"_s);
        QCOMPARE(testutil::readFile(zip), bytes);
        QCOMPARE(kasto::ArchivPfad, zip);
        QVERIFY2(!w.statusText().contains(u"wurden entfernt"_s), qPrintable(w.statusText()));
        QVERIFY2(w.statusText().contains(u"Archiv beschädigt oder abgeschnitten"_s), qPrintable(w.statusText()));
        QVERIFY(w.Command3->isEnabled() && w.Command6->isEnabled());
    }

    void removePattern()
    {
        const QString zip = fuenfer();
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        // Surrounding spaces are dropped in the question text, which shows *.bmp.
        entfernen(w, ui, 2, u"  *.bmp "_s);
        QCOMPARE(ui.boxes.last().text,
                 u"Sollen wirklich alle Dateien mit der Dateiendung: *.bmp aus dem Archiv gelöscht werden ?"_s);
        QCOMPARE(ui.boxes.last().title, u"Kasto Kontrollabfrage"_s);
        QCOMPARE(ui.boxes.last().icon, kasto::ui::Icon::Question);
        QCOMPARE(stored(zip), (QStringList{u"a.txt"_s, u"c.txt"_s, u"e.txt"_s}));
        QCOMPARE(rows(w.ListView1), (QStringList{u"a.txt"_s, u"c.txt"_s, u"e.txt"_s}));
        QCOMPARE(w.windowTitle(), zip + u" -> 3 Dateie(n)"_s);
        // The window was only hidden: the pattern is offered again next time.
        QString offered;
        ui.boxAnswers << kasto::ui::Answer::No;
        // Second round: record the pattern offered, press the pattern button, and let the queued
        // "No" decline.
        ui.onModal = [&offered](QDialog *d) {
            auto *e = qobject_cast<frmEntfernen *>(d);
            offered = e->Text1->text();
            e->Command2[2]->click();
            return int(QDialog::Accepted);
        };
        w.Command3->click();
        QCOMPARE(offered, u"  *.bmp "_s);
    }

    void answeredNo()
    {
        const QString zip = fuenfer();
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        // Declines the question for "all files".
        ui.boxAnswers << kasto::ui::Answer::No;
        entfernen(w, ui, 1);
        // Nothing removed, but the run still ends with the finished marker and the file count
        // stays at five.
        QCOMPARE(w.statusText(), u"Es wurden keine Dateien entfernt. "_s + kFertig);
        QCOMPARE(w.windowTitle(), zip + u" -> 5 Dateie(n)"_s);
        QCOMPARE(stored(zip).size(), 5);
    }

    void noneTickedAndCloseBox()
    {
        const QString zip = fuenfer();
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, zip);
        // No rows ticked: only a warning, and the status text stays empty.
        entfernen(w, ui, 0);
        QCOMPARE(ui.boxes.last().text, u"Es sind keine Dateien zum Entfernen ausgewählt !"_s);
        QCOMPARE(w.statusText(), QString());
        QVERIFY(w.Command1->isEnabled());

        // The close box: no choice, nothing removed, the pattern is gone with the window.
        frmEntfernen::instance()->Text1->setText(u"*.txt"_s);
        tick(w.ListView1, {u"a.txt"_s});
        entfernen(w, ui, -1);
        QCOMPARE(stored(zip).size(), 5);
        QVERIFY(w.statusText().endsWith(kFertig));
        // Polled, because the box returns to the default *.bmp only after the close has been
        // handled.
        QTRY_COMPARE(frmEntfernen::instance()->Text1->text(), u"*.bmp"_s);
    }

    void emptyListNothingRemoved()
    {
        // A file that lists no entries: nothing removed, the file is kept.
        const QString bad = m_tmp.filePath(u"leer.zip"_s);
        // Plain text under a .zip name, so the main window shows no rows.
        QVERIFY(testutil::writeFile(bad, "kein Archiv"));
        ScriptedUi ui;
        frmUnzip w;
        oeffnen(w, ui, bad);
        ui.boxAnswers << kasto::ui::Answer::No;
        entfernen(w, ui, 1);
        QVERIFY(QFile::exists(bad));
        QCOMPARE(kasto::ArchivPfad, bad);
        // Unlike answeredNo, no finished marker follows the message.
        QCOMPARE(w.statusText(), u"Es wurden keine Dateien entfernt. "_s);
        QVERIFY(w.Command6->isEnabled() && w.Command5->isEnabled());
        // The busy cursor must be restored even on this early exit.
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }
};

// Runs the test class inside a full QApplication, which the widgets need.
QTEST_MAIN(tst_ArchivBearbeiten)
#include "tst_archivbearbeiten.moc"
