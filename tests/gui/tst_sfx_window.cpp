// The SFX window: opened from the main window, file choice, save loop, conversion and messages.
#include "core/common/pfad.h"
#include "gui/scriptedui.h"
#include "gui/main/frmunzip.h"
#include "gui/sfx/frmsfx.h"
#include "core/sfx/sfxkonvert.h"
#include "rohdaten.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Paare = QList<QPair<QString, QString>>;

namespace {

// Runs pending deleteLater deletions at once, so a window that was closed is really gone before
// the next check looks for it.
void loeschenAbwarten()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The stub that kasto::sfxStubFuer picks for a target name. An SFX written for that name is
// expected to be this stub followed by the unchanged ZIP bytes.
QByteArray stub(const QString &ziel)
{
    return kasto::sfxStubFuer(ziel).daten;
}

// Searches the stub list by its plattform field. An unknown name gives an empty array, which makes
// the later byte comparison fail.
QByteArray stubVon(const QString &plattform)
{
    for (const kasto::SfxStub &s : kasto::sfxStubs()) {
        if (s.plattform == plattform)
            return s.daten;
    }
    return {};
}

// The stub a name without ".exe" or ".run" gets: the one of the system Kasto runs on.
QString eigenerStub()
{
#ifdef Q_OS_WIN
    return u"Windows"_s;
#else
    return u"Linux"_s;
#endif
}

} // namespace

class tst_SfxWindow : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh main window, shown on screen, from which the SFX window is opened.
    void init()
    {
        m_haupt = new frmUnzip;
        m_haupt->show();
    }

    // Deleting the main window comes first. Then instance() is asked again and only a window still
    // left is deleted, and the pending deletions are run, so no SFX window carries over into the
    // next test.
    void cleanup()
    {
        delete m_haupt;
        if (frmSFX::instance())
            delete frmSFX::instance();
        loeschenAbwarten();
    }

    // One window, not modal, opened by "SFX"; "<<" unloads it, so the next one starts empty.
    void lifecycle()
    {
        ScriptedUi ui;
        QTest::mouseClick(m_haupt->Command7, Qt::LeftButton);
        frmSFX *w = frmSFX::instance();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), u"Zip-Archiv <-> SFX-Archiv"_s);
        QCOMPARE(w->Frame1->title(), u"ZipArchiv  -> nach SFXArchiv"_s);
        QCOMPARE(w->Frame2->title(), u"SFXArchiv  -> nach ZipArchiv"_s);
        QCOMPARE(w->Label1->text(), QString());
        QCOMPARE(w->Label2->text(), QString());
        w->txtAppendix->setText(u"/irgendwo/a.zip"_s);

        // A second click on "SFX" returns the same window, and its typed text stays.
        QTest::mouseClick(m_haupt->Command7, Qt::LeftButton);
        QCOMPARE(frmSFX::instance(), w);
        QCOMPARE(w->txtAppendix->text(), u"/irgendwo/a.zip"_s);

        // Command6 shows the information box; ScriptedUi records it.
        QTest::mouseClick(w->Command6, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].title, u"SFX-Archiv-INFO"_s);
        QCOMPARE(ui.boxes[0].icon, kasto::ui::Icon::Information);
        // Behind the window's own text: which name gives which stub.
        QCOMPARE(ui.boxes[0].text,
                 u"Das Programm erzeugt aus ZipArchiven selbstentpackende SFXArchive. \nDie SFXArchive können "
                 "wieder in ZIPArchive zurück gewandelt werden. \n\nAchtung! Es können nur SFXArchive in "
                 "ZipArchive zurück gewandelt werden, wenn die SFXArchive vorher mit diesem Programm erzeugt "
                 "wurden!\n\nSFX-Archive für Windows enden auf .exe, SFX-Archive für Linux auf .run. Beim "
                 "Speichern bestimmt die Endung des Namens oder der gewählte Dateityp, welches entsteht; ein Name "
                 "mit anderer Endung ergibt ein SFX-Archiv für "_s
                     + eigenerStub() + u'.');

        // After Command5, instance() is null only once the posted deletions have run.
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        loeschenAbwarten();
        QVERIFY(!frmSFX::instance());
        QTest::mouseClick(m_haupt->Command7, Qt::LeftButton);
        QVERIFY(frmSFX::instance());
        // The newly opened window starts with an empty text field.
        QCOMPARE(frmSFX::instance()->txtAppendix->text(), QString());
    }

    void chooseButtons_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("ZIP chosen") << true << u"/daten/ordner/x.zip"_s;
        // An empty answer stands for a cancelled file dialog.
        QTest::newRow("ZIP cancelled") << true << QString();
        QTest::newRow("SFX chosen") << false << u"/daten/x.exe"_s;
        QTest::newRow("SFX cancelled") << false << QString();
    }

    void chooseButtons()
    {
        QFETCH(bool, zip);
        QFETCH(QString, antwort);
        ScriptedUi ui;
        // The answers are used in order, one for each file dialog the window opens.
        ui.fileAnswers = {antwort};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        QLineEdit *text = zip ? w->txtAppendix : w->txtAppendix1;
        QLabel *label = zip ? w->Label1 : w->Label2;
        text->setText(u"vorher"_s);
        label->setText(u"alt"_s);
        // Command4 fills the ZIP field and Command3 fills the SFX field.
        QTest::mouseClick(zip ? w->Command4 : w->Command3, Qt::LeftButton);

        QCOMPARE(ui.fileRequests.size(), 1);
        const kasto::DateiDialogAnfrage &a = ui.fileRequests[0];
        QCOMPARE(a.mode, kasto::DialogMode::Oeffnen);
        QCOMPARE(a.title, zip ? u"ZipArchiv auswählen"_s : u"SFXArchiv auswählen"_s);
        const QString art = zip ? u"ZipArchive (*.zip)"_s : u"SFXArchive (*.exe)"_s;
        const QString muster = zip ? u"*.zip"_s : u"*.exe"_s;
        // Each filter is a pair of description and pattern; the "Alle Dateien" entry is checked
        // with its leading blank.
        QCOMPARE(a.filters, (Paare{{art, muster}, {u" Alle Dateien (*.*)"_s, u"*.*"_s}}));
        QCOMPARE(a.defaultName, QString());
        QCOMPARE(a.defaultExt, u"*.*"_s);
        // A cancel keeps the old text, but the label is emptied either way.
        QCOMPARE(text->text(), antwort.isEmpty() ? u"vorher"_s : antwort);
        QCOMPARE(label->text(), QString());
    }

    // ZIP -> SFX -> ZIP through the window: dialog requests, labels, the written bytes.
    void convertBothWays_data()
    {
        QTest::addColumn<QString>("sfxName");
        QTest::newRow("Windows stub") << u"daten.exe"_s;
        QTest::newRow("Linux stub") << u"daten.sfx"_s;
    }

    void convertBothWays()
    {
        QFETCH(QString, sfxName);
        QTemporaryDir dir;
        // The two dots check how the name is suggested: "daten.v2.zip" gives "daten.exe", cut at
        // the first dot, as the defaultName check below shows.
        const QString zip = dir.filePath(u"daten.v2.zip"_s);
        const QString sfx = dir.filePath(sfxName);
        const QString zurueck = dir.filePath(u"zurueck.zip"_s);
        const QByteArray daten = testutil::zipMitGroesse(25000, 4);
        QVERIFY(testutil::writeFile(zip, daten));
        ScriptedUi ui;
        // The first answer is the target of the SFX save, and the second the target of the ZIP
        // save that follows.
        ui.fileAnswers = {sfx, zurueck};
        frmSFX *w = frmSFX::zeigen(m_haupt);

        w->txtAppendix->setText(zip);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(ui.fileRequests.size(), 1);
        const kasto::DateiDialogAnfrage a = ui.fileRequests[0];
        QCOMPARE(a.mode, kasto::DialogMode::Speichern);
        QCOMPARE(a.title, u"SFX-Archiv speichern"_s);
        QCOMPARE(a.defaultName, u"daten.exe"_s);
        // The suggested folder is the application directory, with a trailing separator as
        // kasto::mitTrenner returns it.
        QCOMPARE(a.folder, kasto::mitTrenner(QCoreApplication::applicationDirPath()));
        QCOMPARE(a.filters, (Paare{{u"SFX-Archiv speichern (*.exe)"_s, u"*.exe"_s},
                                   {u" Alle Dateien (*.*)"_s, u"*.*"_s},
                                   {u"SFX-Archiv für Windows (*.exe)"_s, u"*.exe"_s},
                                   {u"SFX-Archiv für Linux (*.run)"_s, u"*.run"_s}}));
        // The index is 1-based, so the first pair, the one for .exe, is preselected.
        QCOMPARE(a.selectedFilter, 1);
        QCOMPARE(a.defaultExt, u"*.*"_s);
        QCOMPARE(w->Label1->text(), u"SFX-Archiv erstellen: 100 %"_s);
        // The SFX is the stub picked for the chosen name, followed by the ZIP bytes unchanged.
        QCOMPARE(testutil::readFile(sfx), stub(sfx) + daten);
        // The cursor is back to the arrow once the conversion has ended.
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

        w->txtAppendix1->setText(sfx);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QCOMPARE(ui.fileRequests.size(), 2);
        const kasto::DateiDialogAnfrage b = ui.fileRequests[1];
        QCOMPARE(b.title, u"ZIP-Archiv speichern"_s);
        QCOMPARE(b.defaultName, u"daten.zip"_s);
        QCOMPARE(b.filters, (Paare{{u"ZIP-Archiv speichern (*.zip)"_s, u"*.zip"_s}, {u" Alle Dateien (*.*)"_s, u"*.*"_s}}));
        QCOMPARE(w->Label2->text(), u"Zip-Archiv erstellen: 100 %"_s);
        // Running the other direction empties the first label.
        QCOMPARE(w->Label1->text(), QString());
        // The round trip gives back exactly the original ZIP bytes.
        QCOMPARE(testutil::readFile(zurueck), daten);
        QVERIFY(ui.boxes.isEmpty());
    }

    // The file type left selected in the save dialog picks the stub, a typed ".exe" or ".run" wins;
    // the SFX made is the stub followed by the archive, and a Linux one extracts when run.
    void saveTypePicksStub_data()
    {
        QTest::addColumn<int>("filter"); // pair left selected, 1-based
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("stub");
        // Filter 3 (Windows) with "daten" typed becomes "daten.exe", and filter 4 (Linux) becomes
        // "daten.run". A typed ".exe" or ".run" is kept under any filter, and filters 1 and 2 add
        // no extension.
        QTest::newRow("first pair, .exe") << 1 << u"daten.exe"_s << u"daten.exe"_s << u"Windows"_s;
        QTest::newRow("first pair, no extension") << 1 << u"daten"_s << u"daten"_s << eigenerStub();
        QTest::newRow("all files, .run") << 2 << u"daten.run"_s << u"daten.run"_s << u"Linux"_s;
        QTest::newRow("Windows, no extension") << 3 << u"daten"_s << u"daten.exe"_s << u"Windows"_s;
        QTest::newRow("Windows, .run typed") << 3 << u"daten.run"_s << u"daten.run"_s << u"Linux"_s;
        QTest::newRow("Linux, no extension") << 4 << u"daten"_s << u"daten.run"_s << u"Linux"_s;
        QTest::newRow("Linux, .exe kept") << 4 << u"daten.exe"_s << u"daten.exe"_s << u"Windows"_s;
    }

    void saveTypePicksStub()
    {
        QFETCH(int, filter);
        QFETCH(QString, getippt);
        QFETCH(QString, datei);
        QFETCH(QString, stub);
        QTemporaryDir dir;
        // A subfolder of its own, so the file list checked below holds only what the conversion
        // wrote.
        QVERIFY(QDir().mkpath(dir.filePath(u"sfx"_s)));
        const QString zip = dir.filePath(u"quelle.zip"_s);
        const QByteArray zipDaten = testutil::rohesZip({testutil::gespeichert("innen/a.txt", "Inhalt für später")});
        QVERIFY(testutil::writeFile(zip, zipDaten));
        ScriptedUi ui;
        ui.fileAnswers = {dir.filePath(u"sfx/"_s + getippt)};
        // The number of the filter pair that the dialog reports as selected, 1-based.
        ui.filterAnswers = {filter};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->txtAppendix->setText(zip);
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(w->Label1->text(), u"SFX-Archiv erstellen: 100 %"_s);
        // Exactly one file, under the expected name, so nothing was also written under the typed
        // name.
        QCOMPARE(QDir(dir.filePath(u"sfx"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{datei});
        const QString sfx = dir.filePath(u"sfx/"_s + datei);
        const QByteArray bytes = testutil::readFile(sfx);
        QCOMPARE(bytes, stubVon(stub) + zipDaten);
        if (stub == u"Windows"_s) {
            // Windows executables begin with "MZ".
            QVERIFY(bytes.startsWith("MZ"));
            return;
        }
        // ELF files begin with 0x7f followed by "ELF". The literal is split so that the hex escape
        // does not swallow the following E.
        QVERIFY(bytes.startsWith("\x7f" "ELF"));
#ifdef Q_OS_WIN
        // The skip comes after the byte checks, so those still count on Windows.
        QSKIP("a Linux stub does not run on Windows: its bytes were checked");
#endif
        // The SFX is run in the temporary folder with "-d aus", and the entry is then expected
        // under aus/.
        const testutil::ProcessResult r = testutil::run(sfx, {u"-d"_s, u"aus"_s}, dir.path());
        // On failure the message shows the process output.
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(testutil::readFile(dir.filePath(u"aus/innen/a.txt"_s)), QByteArray("Inhalt für später"));
    }

    // The dialog asked about the name it returned; a file under the name with the added extension
    // is replaced only after a question of its own.
    void addedExtensionAsks_data()
    {
        QTest::addColumn<bool>("ersetzen");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept, dialog again") << false;
    }

    void addedExtensionAsks()
    {
        QFETCH(bool, ersetzen);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"quelle.zip"_s);
        const QByteArray zipDaten = testutil::rohesZip({testutil::gespeichert("a.txt", "neu")});
        QVERIFY(testutil::writeFile(zip, zipDaten));
        // Filter 4 with "daten" typed gives "daten.run", which already exists here, so a question
        // must follow.
        const QString vorhanden = dir.filePath(u"daten.run"_s);
        QVERIFY(testutil::writeFile(vorhanden, "alt"));
        ScriptedUi ui;
        ui.fileAnswers = {dir.filePath(u"daten"_s)}; // then cancel
        ui.filterAnswers = {4};
        ui.boxAnswers = {ersetzen ? kasto::ui::Answer::Yes : kasto::ui::Answer::No};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->txtAppendix->setText(zip);
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].buttons, kasto::ui::Buttons::YesNo);
        // The question names the full path that includes the added extension.
        QVERIFY2(ui.boxes[0].text.contains(vorhanden), qPrintable(ui.boxes[0].text));
        // "Yes" writes after one dialog; "No" opens the dialog a second time.
        QCOMPARE(ui.fileRequests.size(), ersetzen ? 1 : 2);
        QCOMPARE(testutil::readFile(vorhanden), ersetzen ? stubVon(u"Linux"_s) + zipDaten : QByteArray("alt"));
        // Nothing is written under the typed name without the extension.
        QVERIFY(!QFile::exists(dir.filePath(u"daten"_s)));
    }

    // A write-protected target brings the message and the dialog again, until another file or a cancel.
    void saveLoop_data()
    {
        QTest::addColumn<bool>("schreibgeschuetzt");
        QTest::addColumn<bool>("zweiteWahl"); // false: cancel at the second dialog
        QTest::newRow("write-protected, then cancel") << true << false;
        QTest::newRow("write-protected, then another file") << true << true;
        QTest::newRow("writable: replaced without a question") << false << false;
    }

    void saveLoop()
    {
        QFETCH(bool, schreibgeschuetzt);
        QFETCH(bool, zweiteWahl);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"a.zip"_s);
        const QString vorhanden = dir.filePath(u"vorhanden.exe"_s);
        const QString anders = dir.filePath(u"anders.exe"_s);
        const QByteArray zipDaten = testutil::rohesZip({testutil::gespeichert("a.txt", "zipdaten")});
        QVERIFY(testutil::writeFile(zip, zipDaten));
        QVERIFY(testutil::writeFile(vorhanden, "alt"));
        if (schreibgeschuetzt)
            QVERIFY(QFile::setPermissions(vorhanden, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ScriptedUi ui;
        // The second answer is either another file or a cancel.
        ui.fileAnswers = {vorhanden, zweiteWahl ? anders : QString()};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->txtAppendix->setText(zip);
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        // A writable file is overwritten without any box, because the dialog has already asked
        // about that name.
        if (!schreibgeschuetzt) {
            QCOMPARE(ui.fileRequests.size(), 1);
            QVERIFY(ui.boxes.isEmpty());
            QCOMPARE(testutil::readFile(vorhanden), stub(vorhanden) + zipDaten);
            return;
        }
        QCOMPARE(ui.fileRequests.size(), 2);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].title, u"Zusammenfügen-Nachricht"_s);
        QCOMPARE(ui.boxes[0].icon, kasto::ui::Icon::Exclamation);
        QCOMPARE(ui.boxes[0].text, u"Die ausgewählte Datei ist schreibgeschützt. Bitte eine neue Datei auswählen "
                                   "oder Schreibschutz-Attribut entfernen."_s);
        // The protected file keeps its old content.
        QCOMPARE(testutil::readFile(vorhanden), QByteArray("alt"));
        QCOMPARE(QFile::exists(anders), zweiteWahl);
        // The label shows 100 % only when the second choice was actually written.
        QCOMPARE(w->Label1->text(), zweiteWahl ? u"SFX-Archiv erstellen: 100 %"_s : QString());
    }

    // A refused conversion is reported, and no "100 %" of an earlier run stays next to it.
    void refusalReported_data()
    {
        QTest::addColumn<bool>("zurueck");
        QTest::addColumn<QString>("quelle"); // file name in the temporary folder
        QTest::addColumn<QString>("meldung");
        QTest::newRow("not made by Kasto") << true << u"fremd.exe"_s << u"ist kein mit diesem Programm erzeugtes SFX-Archiv."_s;
        QTest::newRow("source missing") << false << u"fehlt.zip"_s << u"nicht gefunden"_s;
        QTest::newRow("source not a ZIP archive")
            << false << u"fremd.exe"_s << u"kann nicht als ZIP-Archiv gelesen werden (kein ZIP-Archiv)."_s;
    }

    void refusalReported()
    {
        QFETCH(bool, zurueck);
        QFETCH(QString, quelle);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        // A file that begins like a Windows executable but is neither an SFX made by this program
        // nor a ZIP archive; the first and third rows use it.
        QVERIFY(testutil::writeFile(dir.filePath(u"fremd.exe"_s), "MZ" + testutil::randomBytes(2000000)));
        const QString ziel = dir.filePath(u"ziel.bin"_s);
        ScriptedUi ui;
        ui.fileAnswers = {ziel};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        QLabel *label = zurueck ? w->Label2 : w->Label1;
        // The label starts with a success text, so the test can see that a refusal empties it.
        label->setText(u"Zip-Archiv erstellen: 100 %"_s);
        (zurueck ? w->txtAppendix1 : w->txtAppendix)->setText(dir.filePath(quelle));
        QTest::mouseClick(zurueck ? w->Command2 : w->Command1, Qt::LeftButton);

        QCOMPARE(ui.boxes.size(), 1);
        // meldung is only part of the message, so contains is used rather than an exact match.
        QVERIFY2(ui.boxes[0].text.contains(meldung), qPrintable(ui.boxes[0].text));
        QCOMPARE(ui.boxes[0].icon, kasto::ui::Icon::Exclamation);
        QCOMPARE(label->text(), QString());
        // No target file appears, and the cursor is back to the arrow.
        QVERIFY(!QFile::exists(ziel));
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    }

    void emptyTextDoesNothing()
    {
        ScriptedUi ui;
        // A fresh window has both fields empty, so neither button opens a dialog, shows a box or
        // changes the label.
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->Label1->setText(u"bleibt"_s);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QVERIFY(ui.fileRequests.isEmpty());
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(w->Label1->text(), u"bleibt"_s);
    }

    // The save dialog moves the current folder; a typed relative name still means the file it named.
    void relativeSourceSurvivesDialog()
    {
        // Both folders hold an a.zip with different content. The SFX must carry the one from hier,
        // which was current when the button was clicked, and not the one in dort, where the target
        // goes.
        QTemporaryDir hier, dort;
        const QByteArray richtig = testutil::rohesZip({testutil::gespeichert("a.txt", "richtig")});
        QVERIFY(testutil::writeFile(hier.filePath(u"a.zip"_s), richtig));
        QVERIFY(testutil::writeFile(dort.filePath(u"a.zip"_s),
                                    testutil::rohesZip({testutil::gespeichert("a.txt", "falsch")})));
        const QString alt = QDir::currentPath();
        QDir::setCurrent(hier.path());
        ScriptedUi ui;
        ui.fileAnswers = {dort.filePath(u"a.exe"_s)};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->txtAppendix->setText(u"a.zip"_s);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        // The folder is restored before the comparison, because a failing QCOMPARE returns at once
        // and would leave the process in a temporary folder that is about to be deleted.
        QDir::setCurrent(alt);
        // The stub is picked from the name alone, so the relative "a.exe" gives the same stub as
        // the full path.
        QCOMPARE(testutil::readFile(dort.filePath(u"a.exe"_s)), stub(u"a.exe"_s) + richtig);
    }

    // Entries the stub cannot unpack are named first; only "Ja" converts.
    void warnsOfMethodsTheStubLacks_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::newRow("Ja: converted") << true;
        QTest::newRow("Nein: nothing asked further, nothing written") << false;
    }

    void warnsOfMethodsTheStubLacks()
    {
        QFETCH(bool, ja);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"gemischt.zip"_s);
        const QString sfx = dir.filePath(u"gemischt.exe"_s);
        testutil::RohEintrag lzma = testutil::gespeichert("tief/lzma.txt", "als LZMA ausgegeben");
        // Only the method number is changed, to 14, the ZIP number for LZMA. The entry's bytes
        // stay as they were.
        lzma.methode = 14;
        const QByteArray daten = testutil::rohesZip({testutil::gespeichert("gespeichert.txt", "gespeichert"), lzma});
        QVERIFY(testutil::writeFile(zip, daten));
        ScriptedUi ui;
        // The single answer is given to the warning question.
        ui.boxAnswers = {ja ? kasto::ui::Answer::Yes : kasto::ui::Answer::No};
        ui.fileAnswers = {sfx};
        frmSFX *w = frmSFX::zeigen(m_haupt);
        w->txtAppendix->setText(zip);
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].buttons, kasto::ui::Buttons::YesNo);
        // The entry is listed on a line of its own with its path and method, and the other entry
        // is not named.
        QVERIFY2(ui.boxes[0].text.contains(u"\ntief/lzma.txt (LZMA)\n"_s), qPrintable(ui.boxes[0].text));
        QVERIFY2(!ui.boxes[0].text.contains(u"gespeichert.txt"_s), qPrintable(ui.boxes[0].text));
        // After "Nein" no save dialog opens and no file is written.
        QCOMPARE(ui.fileRequests.size(), ja ? 1 : 0);
        QCOMPARE(testutil::readFile(sfx), ja ? stub(sfx) + daten : QByteArray());
    }

private:
    frmUnzip *m_haupt = nullptr;
};

QTEST_MAIN(tst_SfxWindow)
#include "tst_sfx_window.moc"
