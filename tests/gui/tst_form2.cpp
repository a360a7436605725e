/*
 * Tests the folder dialog Form2 inside a temporary directory that initTestCase makes the current
 * directory, which is where the dialog opens. cleanup removes any fake drive provider and puts a
 * non-empty value into kasto::UnzipOrdner, so a later test can see whether the dialog wrote that
 * value or cleared it. The two helpers find a list entry by the path it shows and give that
 * entry's centre as a click point. The tests cover OK with trimming, three ways to cancel, click
 * versus double click in the folder list, and drives that are ready or not ready.
 */
#include "gui/common/dateilisten.h"
#include "core/common/shared.h"
#include "gui/scriptedui.h"
#include "gui/main/form2.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the items in order and returns the first one whose entryPath equals path. It returns
// nullptr if none matches, so callers QVERIFY the result before they click on it.
QListWidgetItem *entry(kasto::DirListBox *list, const QString &path)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->entryPath(list->item(i)) == path)
            return list->item(i);
    }
    return nullptr;
}

// visualItemRect is in viewport coordinates, so the point is passed to mouse events on the
// viewport, not on the list itself.
QPoint centre(kasto::DirListBox *list, QListWidgetItem *item)
{
    return list->visualItemRect(item).center();
}

} // namespace

// A path as the folder list shows it ("\\" on Windows).
QString nativ(const QString &pfad)
{
    return QDir::toNativeSeparators(pfad);
}

class tst_Form2 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the "Bilder" subfolder. initTestCase creates it once and the click tests aim at it.
    QString m_sub;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sub = QDir(m_dir.path()).filePath(u"Bilder"_s);
        QVERIFY(QDir().mkpath(m_sub));
        QVERIFY(QDir().mkpath(QDir(m_dir.path()).filePath(u"Zeug"_s)));
        // Form2 opens on the current directory; okRightAway expects Dir1 and Text1 to show this
        // temporary path.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void cleanup()
    {
        // Removes the provider that driveNotReady and readyDrive install, so later tests do not
        // get their fake drives.
        kasto::DriveListBox::setProvider({});
        // A non-empty value here means a cancel that leaves UnzipOrdner alone fails cancelWays,
        // which expects it to be emptied.
        kasto::UnzipOrdner = u"von vorher"_s;
    }

    // With nothing changed, OK stores the shown folder with native separators and ends the dialog
    // as Accepted.
    void okRightAway()
    {
        Form2 f;
        QCOMPARE(f.windowTitle(), u"Unzip-Ordner wählen"_s);
        QCOMPARE(f.Dir1->path(), nativ(m_dir.path()));
        QCOMPARE(f.Text1->text(), nativ(m_dir.path()));
        f.Command1->click();
        QCOMPARE(kasto::UnzipOrdner, nativ(m_dir.path()));
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    void okTrims_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("blanks around") << u"  /gibt/es/nicht  "_s << u"/gibt/es/nicht"_s;
        // A text of blanks only trims to nothing, so an empty value is stored and not the blanks.
        QTest::newRow("only blanks") << u"   "_s << QString();
    }

    void okTrims()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        // The dialog is never shown; clicking the button still runs its handler and writes
        // UnzipOrdner.
        Form2 f;
        f.Text1->setText(typed);
        f.Command1->click();
        QCOMPARE(kasto::UnzipOrdner, result);
    }

    void cancelWays_data()
    {
        // 0 clicks Command2, 1 presses Escape on the dialog, and 2 closes the window; see the
        // branches below.
        QTest::addColumn<int>("way");
        QTest::newRow("Abbrechen") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void cancelWays()
    {
        QFETCH(int, way);
        Form2 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        if (way == 0)
            f.Command2->click();
        else if (way == 1)
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close();
        // Each of the three ways replaces the value left by cleanup with an empty string and hides
        // the dialog.
        QCOMPARE(kasto::UnzipOrdner, QString());
        QVERIFY(!f.isVisible());
    }

    void clickHighlightsDoubleClickOpens()
    {
        Form2 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QListWidgetItem *sub = entry(f.Dir1, nativ(m_sub));
        QVERIFY(sub);
        // A single click only copies the entry's path into Text1; the listed folder stays the
        // same.
        QTest::mouseClick(f.Dir1->viewport(), Qt::LeftButton, {}, centre(f.Dir1, sub));
        QCOMPARE(f.Text1->text(), nativ(m_sub));
        QCOMPARE(f.Dir1->path(), nativ(m_dir.path())); // the list does not move

        // A double click on the same entry opens it, so both the list and Text1 now show the
        // subfolder.
        QTest::mouseDClick(f.Dir1->viewport(), Qt::LeftButton, {}, centre(f.Dir1, sub));
        QCOMPARE(f.Dir1->path(), nativ(m_sub));
        QCOMPARE(f.Text1->text(), nativ(m_sub));

        // The chain above reaches up to the root; opening the parent goes back.
        QListWidgetItem *parent = entry(f.Dir1, nativ(m_dir.path()));
        QVERIFY(parent);
        // The root of the chain is the fallback drive, and it appears as an entry of its own.
        QVERIFY(entry(f.Dir1, kasto::DriveListBox::fallbackDrive()));
        // A double click is a press and release followed by the second press.
        QTest::mouseClick(f.Dir1->viewport(), Qt::LeftButton, {}, centre(f.Dir1, parent));
        QTest::mouseDClick(f.Dir1->viewport(), Qt::LeftButton, {}, centre(f.Dir1, parent));
        QCOMPARE(f.Dir1->path(), nativ(m_dir.path()));
        // After going back, OK stores the parent folder and not the subfolder visited before it.
        f.Command1->click();
        QCOMPARE(kasto::UnzipOrdner, nativ(m_dir.path()));
    }

    void driveNotReady()
    {
        const QString missing = QDir(m_dir.path()).filePath(u"kein_medium"_s);
        // The second "drive" is a path that was never created, so choosing it counts as a drive
        // that is not ready.
        kasto::DriveListBox::setProvider([missing] {
            return QStringList{kasto::DriveListBox::fallbackDrive(), missing};
        });
        // Created before the form, so the message box the form raises is recorded in ui.boxes and
        // not shown.
        ScriptedUi ui;
        Form2 f;
        const int i = f.Drive1->findText(missing);
        QVERIFY(i >= 0);
        f.Drive1->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so
        // the signal is emitted by hand to run the form's handler.
        emit f.Drive1->activated(i);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().text, u"Laufwerk ist nicht bereit."_s);
        QCOMPARE(ui.boxes.first().title, u"Kasto"_s);
        QCOMPARE(ui.boxes.first().icon, kasto::ui::Icon::None);
        // After the message the combo goes back to the fallback drive, and the list and Text1
        // follow it.
        QCOMPARE(f.Drive1->drive(), kasto::DriveListBox::fallbackDrive());
        QCOMPARE(f.Dir1->path(), kasto::DriveListBox::fallbackDrive());
        QCOMPARE(f.Text1->text(), kasto::DriveListBox::fallbackDrive());
    }

    void readyDrive()
    {
        // An existing folder serves as the second drive, so switching to it must succeed without a
        // message.
        const QString other = nativ(m_sub);
        kasto::DriveListBox::setProvider([other] { return QStringList{kasto::DriveListBox::fallbackDrive(), other}; });
        ScriptedUi ui;
        Form2 f;
        QCOMPARE(f.Drive1->drive(), kasto::DriveListBox::fallbackDrive());
        const int i = f.Drive1->findText(other);
        f.Drive1->setCurrentIndex(i);
        emit f.Drive1->activated(i);
        // A ready drive raises no box; the list and Text1 move to it.
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(f.Dir1->path(), other);
        QCOMPARE(f.Text1->text(), other);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in order,
// calling cleanup after each test.
QTEST_MAIN(tst_Form2)
#include "tst_form2.moc"
