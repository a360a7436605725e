/*
 * Drives the splitter window through its widgets with Qt Test and checks labels, list contents,
 * enabled buttons, message boxes and files on disk after splits, joins, checksums, cancellations
 * and resizes. Every test slot gets a fresh window: init empties the temporary folder, makes it
 * the current directory, clears the shared archive path and shows the window, while cleanup closes
 * it and the help window and flushes deferred deletes. A ScriptedUi object made inside a test
 * records the message boxes and file requests the window raises and answers them from the queued
 * fileAnswers and boxAnswers. Small helpers write random or sparse files, read a list's rows,
 * check that a label's text fits, and send a mouse move that triggers hover help.
 */
#include "gui/splitter/frminfo.h"
#include "gui/splitter/frmsplitter.h"
#include "core/splitter/splitter.h"

#include "core/common/shared.h"
#include "gui/scriptedui.h"
#include "gui/main/frmunzip.h"
#include "testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using kasto::ui::Icon;
namespace sp = kasto::splitter;

namespace {

// Collects the row texts in list order, so a list can be compared with a QStringList; an empty
// list gives an empty QStringList.
QStringList items(const QListWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// A file of `groesse` bytes that takes no room on disk.
bool loecherDatei(const QString &pfad, qint64 groesse)
{
    QFile f(pfad);
    // WriteOnly truncates an existing file first; the && skips resize when open fails, and either
    // failure returns false.
    return f.open(QIODevice::WriteOnly) && f.resize(groesse);
}

// The whole text shows: it fits its label, and the label lies inside the window.
bool passt(const QLabel *l, const QString &text)
{
    // The width check uses the contents rectangle, so frame and margins don't count as room for
    // the text; right() is the last pixel column, hence the strict less-than against the window
    // width.
    const QWidget *fenster = l->window();
    return l->fontMetrics().horizontalAdvance(text) <= l->contentsRect().width() && l->x() >= 0
           && l->geometry().right() < fenster->width();
}

// Sends a button-less move to local point (2, 2) of `w`.
void mausUeber(QWidget *w)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers at once rather than queuing, so the help line is already updated when
    // this returns.
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Each private slot is one test; init and cleanup run around each of them, and a slot with a _data
// partner runs once per row.
class tst_SplitterWindow : public QObject
{
    Q_OBJECT

private:
    // A guarded pointer, so it turns null when the window is deleted; cleanup relies on that to
    // prove that closing unloads the window.
    QPointer<frmSplitter> f;
    // One temporary folder for the whole run; init wipes and recreates it before each test, and it
    // is removed when the test object goes.
    QTemporaryDir dir;

    // Writes `groesse` random bytes drawn with `seed` under the temporary folder and returns the
    // full path, or an empty string when writing fails.
    QString datei(const QString &name, qint64 groesse, quint32 seed = 1)
    {
        const QString pfad = QDir(dir.path()).filePath(name);
        if (!testutil::writeFile(pfad, testutil::randomBytes(groesse, seed)))
            return QString();
        return pfad;
    }

    // Splits `pfad` through the window with 1-kByte fragments.
    void splitte(const QString &pfad, bool batch)
    {
        // A size of "1" gives 1-kByte fragments, so a file of n bytes splits into ceil(n / 1024)
        // fragments, e.g. 3073 bytes into 4.
        f->Combo1->setEditText(u"1"_s);
        f->Check1->setChecked(batch);
        f->Text1->setText(pfad);
        // The checks that follow read results right after the click, so the split finishes inside
        // the click handler.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
    }

private slots:
    void init()
    {
        // removeRecursively deletes the folder itself too, which is why mkpath recreates it on the
        // next line.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        // The window takes the current directory as its fragment folder, as startZustand checks
        // through fragmentOrdner().
        QDir::setCurrent(dir.path());
        // The archive path is shared with other windows; clearing it stops a file picked in one
        // test from showing up in the next.
        kasto::ArchivPfad.clear();
        f = frmSplitter::zeigen();
    }

    void cleanup()
    {
        if (f)
            f->close();
        if (frmInfo::instance())
            frmInfo::instance()->close();
        // Closing schedules deletion; flushing DeferredDelete runs it now, so the QVERIFY can
        // require that the guarded pointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
    }

    // Checks the state a fresh window starts in: size 1420 in both the field and the box, batch
    // off, the join and delete buttons disabled, and empty status labels.
    void startZustand()
    {
        QCOMPARE(f->windowTitle(), u"Dateisplitter (für Dateien bis max. 2 GByte)"_s);
        QCOMPARE(f->Fragmentgroesse, 1420);
        QCOMPARE(f->Combo1->currentText(), u"1420"_s);
        QVERIFY(!f->Check1->isChecked());
        QVERIFY(!f->Command4->isEnabled());
        QVERIFY(!f->Command2->isEnabled());
        QVERIFY(f->Command1->isEnabled());
        for (QLabel *l : {f->Label5, f->Label12, f->Label14, f->Label15, f->Label8})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        QCOMPARE(f->Label9->text(), u"Quelldatei (Byte) :"_s);
        // ListenRand holds the window width minus the list width as a double; resizing code relies
        // on that margin.
        QCOMPARE(f->ListenRand, double(f->width() - f->List1->width()));
        QCOMPARE(f->fragmentOrdner(), dir.path());
    }

    // Typed key by key, as the size lines write numbers ("." groups digits, "," is the decimal
    // mark); every keystroke is checked, and no completion from the list changes what was typed.
    void groessenfeld_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gueltig");
        // For a refused text this stays at the last number the box accepted, e.g. 12 for "12a" or
        // the initial 1420 when nothing valid was typed.
        QTest::addColumn<int>("groesse");   // for a refused text: the last number the box held
        QTest::addColumn<int>("meldungen"); // "kein numerischer Wert" boxes while typing
        // With the focus in the box, typing "36" must not be completed to a longer entry from the
        // drop-down list.
        QTest::newRow("36, not 360 from the list") << u"36"_s << true << 36 << 0;
        QTest::newRow("72, not 720") << u"72"_s << true << 72 << 0;
        QTest::newRow("own size") << u"2048"_s << true << 2048 << 0;
        QTest::newRow("1420") << u"1420"_s << true << 1420 << 0;
        // "1.420" and "2,5" in German, "1,420" and "2.5" where the system writes English.
        const QString gruppe = sp::anzeigeLocale().groupSeparator();
        const QString komma = sp::anzeigeLocale().decimalPoint();
        QTest::newRow("1.420 grouped") << u"1"_s + gruppe + u"420"_s << true << 1420 << 0;
        QTest::newRow("1 420 grouped with a blank") << u"1 420"_s << true << 1420 << 0;
        // 2.5 rounds to the even 2 and 3.5 to the even 4, so ties go to the even neighbour rather
        // than always up.
        QTest::newRow("half rounds to even, down") << u"2"_s + komma + u"5"_s << true << 2 << 0;
        QTest::newRow("half rounds to even, up") << u"3"_s + komma + u"5"_s << true << 4 << 0;
        QTest::newRow("zero passes here") << u"0"_s << true << 0 << 0;
        // Typed key by key, the lone "-" is refused once with a message; "-5" then passes and
        // becomes the size.
        QTest::newRow("negative passes here, the sign alone not") << u"-5"_s << true << -5 << 1;
        // Each of the three letters is refused with its own box, and the size keeps the initial
        // 1420.
        QTest::newRow("abc") << u"abc"_s << false << 1420 << 3;
        // "1" and "12" pass, the "a" is refused once, so the size stays 12.
        QTest::newRow("letter after digits") << u"12a"_s << false << 12 << 1;
        // Nine 9s still fit an int; the tenth and eleventh digit each overflow it and raise a box,
        // leaving 999999999.
        QTest::newRow("beyond 32 bit") << u"99999999999"_s << false << 999999999 << 2;
        // Deleting the selected "1420" leaves the box empty, which is refused once; the size stays
        // 1420.
        QTest::newRow("empty") << QString() << false << 1420 << 1;
    }

    void groessenfeld()
    {
        QFETCH(QString, text);
        QFETCH(bool, gueltig);
        QFETCH(int, groesse);
        QFETCH(int, meldungen);
        ScriptedUi ui;
        // Typed with the focus in the box, where the list would complete what is typed.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->Combo1->setFocus();
        QLineEdit *feld = f->Combo1->lineEdit();
        QVERIFY(feld->hasFocus());
        // Selecting all makes the first keystroke replace the initial "1420".
        feld->selectAll();
        if (text.isEmpty())
            QTest::keyClick(feld, Qt::Key_Delete);
        else
            QTest::keyClicks(feld, text);
        // The box must hold exactly what was typed, proving no completion was inserted.
        QCOMPARE(f->Combo1->currentText(), text);
        QCOMPARE(f->Command1->isEnabled(), gueltig);
        QCOMPARE(f->Fragmentgroesse, groesse);
        QCOMPARE(ui.boxes.size(), meldungen);
        for (const auto &box : std::as_const(ui.boxes)) {
            QCOMPARE(box.text, u"Fragmentgröße kein numerischer Wert !"_s);
            QCOMPARE(box.title, u"Splitter-Nachricht"_s);
            QCOMPARE(box.icon, Icon::Exclamation);
        }
    }

    void tippenUndListe()
    {
        ScriptedUi ui;
        // A programmatic clear already raises the message once, without any key press.
        f->Combo1->lineEdit()->clear();
        QCOMPARE(ui.boxes.size(), 1); // clearing the box shows the message at once
        QVERIFY(!f->Command1->isEnabled());
        ui.boxes.clear();
        QTest::keyClicks(f->Combo1->lineEdit(), u"2048"_s);
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(f->Command1->isEnabled());
        QCOMPARE(f->Fragmentgroesse, 2048);
        // Four backspaces shorten "2048" to "204", "20", "2" and then empty; only the last step is
        // invalid, so exactly one box appears.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(!f->Command1->isEnabled());
        // Choosing index 1 from the list sets 720 and re-enables the split button without a
        // further message.
        f->Combo1->setCurrentIndex(1);
        QCOMPARE(f->Fragmentgroesse, 720);
        QVERIFY(f->Command1->isEnabled());
        QCOMPARE(ui.boxes.size(), 1);
    }

    void hover_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("Check1") << u"Check1"_s << u"Falls auf Zielrechner Programm Splitter nicht vorhanden."_s;
        QTest::newRow("Command1") << u"Command1"_s << u"Zerlegt die ausgewählte Datei in Dateifragmente."_s;
        // The picture shares the split button's help text because it starts the same split.
        QTest::newRow("Picture1") << u"Picture1"_s << u"Zerlegt die ausgewählte Datei in Dateifragmente."_s;
        QTest::newRow("Command3") << u"Command3"_s << u"Öffnet die zu splittende Datei."_s;
        QTest::newRow("Command6") << u"Command6"_s << u"Beendet das Programm."_s;
        QTest::newRow("Command7") << u"Command7"_s << u"Ermittelt die CRC32 Prüfsumme für eine Datei ."_s;
        QTest::newRow("List1") << u"List1"_s
                               << u"Doppel-Click entfernt nicht benötigte Dateifragmente aus der "
                                  u"Dateifragmentliste."_s;
        QTest::newRow("List2") << u"List2"_s << u"Liste der erzeugten Dateifragmente."_s;
        QTest::newRow("Text1") << u"Text1"_s << u"Zeigt Name und Pfad der zu splittenden Datei."_s;
        // Disabled at start; the texts show once they are enabled.
        QTest::newRow("Command2") << u"Command2"_s << u"Die Dateifragmente werden vom Datenträger gelöscht ."_s;
        QTest::newRow("Command4") << u"Command4"_s << u"Die Dateifragmente werden zusammengefügt."_s;
    }

    void hover()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QWidget *w = f->findChild<QWidget *>(control);
        QVERIFY(w);
        // A list widget receives mouse events on its viewport, so the move goes there.
        if (auto *l = qobject_cast<QListWidget *>(w))
            w = l->viewport();
        mausUeber(w);
        QCOMPARE(f->Label8->text(), text);
        // Moving over the bare form must clear the help line.
        mausUeber(f);
        QCOMPARE(f->Label8->text(), QString());
        // Text2 shows its text as a tooltip and leaves the help line alone.
        mausUeber(w);
        f->Text2->setText(u"/ein/langer/pfad/film.avi._001"_s);
        mausUeber(f->Text2);
        QCOMPARE(f->Label8->text(), text);
        QCOMPARE(f->Text2->toolTip(), f->Text2->text());
    }

    void dateiWaehlen()
    {
        const QString pfad = datei(u"film.avi"_s, 3000000);
        ScriptedUi ui;
        ui.fileAnswers << pfad;
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(ui.fileRequests.at(0).title, u"Die zu splittende Datei öffnen"_s);
        QCOMPARE(f->Text1->text(), QDir::toNativeSeparators(pfad));
        QCOMPARE(kasto::ArchivPfad, pfad);
        // 3000000 bytes are 2929.7 KB, shown as 2930, so the KB figure rounds up.
        QCOMPARE(f->Label9->text(), u"Quelldatei  (Byte): "_s + sp::zahl(3000000) + u" = 2930 KB"_s);
        QCOMPARE(f->Label11->text(), u"Erzeugte Dateifragmente:"_s);
        // A cancel empties the path and resets the size line.
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(f->Text1->text(), QString());
        QCOMPARE(f->Label9->text(), u"Quelldatei  (Byte):"_s);
        QCOMPARE(kasto::ArchivPfad, pfad);
    }

    void splitMitBatch()
    {
        // 3 * 1024 + 1 = 3073 bytes make three full fragments and a fourth of one byte; 3073 /
        // 1024 also rounds up to the 4 KB shown.
        const QString pfad = datei(u"Film.avi"_s, 3 * 1024 + 1);
        ScriptedUi ui;
        splitte(pfad, true);
        // The list of created fragments shows lower-case names, while the join list below keeps
        // the source file's own spelling.
        QCOMPARE(items(f->List2),
                 (QStringList{u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._003"_s, u"film.avi._004"_s}));
        QCOMPARE(f->Label11->text(), u"Dateifragmente: 4 von 4"_s);
        const QString groesse = sp::zahl(3 * 1024 + 1) + u" = 4 KB"_s;
        QCOMPARE(f->Label9->text(), u"Quelldatei  (Byte): "_s + groesse);
        QCOMPARE(f->Label10->text(), u"Fragmente (Byte): "_s + groesse);
        QCOMPARE(items(f->List1),
                 (QStringList{u"Film.avi._001"_s, u"Film.avi._002"_s, u"Film.avi._003"_s, u"Film.avi._004"_s}));
        QCOMPARE(f->Label6->text(), u"Dateifragmente:4"_s);
        QCOMPARE(f->Label12->text(), u"Fragmente zusammen (Byte): "_s + groesse);
        QCOMPARE(f->Text2->text(), QDir::toNativeSeparators(pfad + u"._001"_s));
        QVERIFY(f->Command4->isEnabled());
        QCOMPARE(ui.boxes.size(), 1);
        // The batch file is named after the source without its extension, Film.avi giving
        // Film.bat.
        QCOMPARE(ui.boxes.at(0).text, u"Batchdatei Film.bat wurde erzeugt !"_s);
        QCOMPARE(ui.boxes.at(0).title, u"Splitter-Info"_s);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Information);
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(u"Film.bat"_s)));
        // After the split the window is no longer busy and the other commands are usable again.
        QVERIFY(!f->beschaeftigt());
        QVERIFY(f->Command3->isEnabled() && f->Command6->isEnabled());
    }

    // The window's side of the refusals: title, icon, focus, nothing written.
    void splitVerweigert_data()
    {
        QTest::addColumn<QString>("groesse");
        QTest::addColumn<qint64>("laenge");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<Icon>("icon");
        // A length of -1 means no source file is written, so the path names a file that does not
        // exist.
        QTest::newRow("no file") << u"1"_s << qint64(-1) << u"Datei-Splitter Nachricht !"_s << Icon::Exclamation;
        // A size of 0 is refused with the window caption as title and no icon.
        QTest::newRow("size 0") << u"0"_s << qint64(10) << frmSplitter::caption() << Icon::None;
        QTest::newRow("negative") << u"-1"_s << qint64(10) << u"Splitter - Info"_s << Icon::Critical;
        // 999 * 1024 + 1 bytes at 1 KB would need 1000 fragments, one more than the window
        // accepts.
        QTest::newRow("1000 fragments") << u"1"_s << qint64(999 * 1024 + 1) << u"Splitter-Info"_s << Icon::Critical;
    }

    void splitVerweigert()
    {
        QFETCH(QString, groesse);
        QFETCH(qint64, laenge);
        QFETCH(QString, titel);
        QFETCH(Icon, icon);
        // The path is built by hand for the missing file, so nothing is created there.
        const QString pfad = laenge < 0 ? QDir(dir.path()).filePath(u"fehlt.dat"_s) : datei(u"q.dat"_s, laenge);
        ScriptedUi ui;
        // The join side lists the fragments of an earlier split.
        datei(u"alt.dat._001"_s, 10);
        datei(u"alt.dat._002"_s, 10);
        ui.fileAnswers << QDir(dir.path()).filePath(u"alt.dat._001"_s);
        f->Command8_Click();
        QCOMPARE(f->Label6->text(), u"Dateifragmente:2"_s);
        f->Combo1->setEditText(groesse);
        f->Text1->setText(pfad);
        f->Command1_Click();
        // Each refusal raises exactly one box.
        QCOMPARE(ui.boxes.size(), 1);
        // The join side's heading, total and list agree afterwards.
        QCOMPARE(f->Label6->text(), u"Dateifragmente:"_s);
        QCOMPARE(f->Label12->text(), QString());
        QCOMPARE(f->List1->count(), 0);
        QCOMPARE(ui.boxes.at(0).title, titel);
        QCOMPARE(ui.boxes.at(0).icon, icon);
        // No first fragment may exist beside the source after a refusal.
        QVERIFY(!QFileInfo::exists(pfad + u"._001"_s));
        QCOMPARE(f->List2->count(), 0);
        // The busy cursor must be restored even though the split never started.
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    }

    void leereQuelle()
    {
        // A zero-byte source is split without any message and produces no fragments.
        const QString pfad = datei(u"leer.txt"_s, 0);
        ScriptedUi ui;
        splitte(pfad, true);
        QVERIFY(ui.boxes.isEmpty());
        // The byte figure is blank for an empty source, leaving two spaces before "= 0 KB".
        QCOMPARE(f->Label9->text(), u"Quelldatei  (Byte):  = 0 KB"_s);
        QCOMPARE(f->Label11->text(), u"Dateifragmente: 0 von 0"_s);
        QCOMPARE(f->List2->count(), 0);
    }

    // Picture1 runs the split as its button does.
    void bildKlick()
    {
        // 1500 bytes at 1 KB give two fragments, which the picture click must produce like the
        // button.
        const QString pfad = datei(u"bild.bmp"_s, 1500);
        ScriptedUi ui;
        f->Combo1->setEditText(u"1"_s);
        f->Text1->setText(pfad);
        QTest::mouseClick(f->Picture1, Qt::LeftButton);
        QCOMPARE(f->List2->count(), 2);
    }

    void zusammenfuegen()
    {
        // 9 * 1024 + 3 = 9219 bytes give ten fragments, nine full and one of three bytes; 9219 /
        // 1024 rounds up to the 10 KB shown later.
        const QString pfad = datei(u"film.avi"_s, 9 * 1024 + 3, 4);
        ScriptedUi ui;
        splitte(pfad, false);
        QCOMPARE(f->List1->count(), 10);
        const QString ziel = QDir(dir.path()).filePath(u"neu/film.avi"_s);
        QDir().mkpath(QFileInfo(ziel).path());
        ui.fileAnswers << ziel;
        // The selection follows the first seven fragments, then jumps to the last.
        QList<int> auswahl;
        // Records every current-row change of the join list while joining; the lambda captures the
        // local list by reference and lives as long as the window.
        connect(f->List1, &QListWidget::currentRowChanged, this, [&](int row) { auswahl << row; });
        // Clearing the current row and the record first makes the first recorded row come from the
        // join itself.
        f->List1->setCurrentRow(-1);
        auswahl.clear();
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        // Rows 0 to 6 are followed one by one, then the selection jumps straight to row 9, the
        // last fragment.
        QCOMPARE(auswahl, (QList<int>{0, 1, 2, 3, 4, 5, 6, 9}));
        const auto &anfrage = ui.fileRequests.constLast();
        QCOMPARE(anfrage.title, u"Zusammengefügte Datei speichern unter"_s);
        QCOMPARE(anfrage.defaultName, u"film.avi"_s);
        // An empty folder in the save request leaves the dialog its own choice of starting folder.
        QCOMPARE(anfrage.folder, QString());
        QCOMPARE(anfrage.mode, kasto::DialogMode::Speichern);
        QVERIFY(ui.boxes.isEmpty());
        // The split left its checksum beside the fragments: the joined file is checked.
        QCOMPARE(f->Label5->text(), u"add Fragment: 10 von 10, fertig! Prüfsumme stimmt."_s);
        QVERIFY(passt(f->Label5, f->Label5->text()));
        // The long status text must not run into the fragment list beside it.
        QVERIFY(!f->Label5->geometry().intersects(f->List1->geometry()));
        QCOMPARE(f->Label14->text(), u"film.avi"_s);
        QCOMPARE(f->Label15->text(), sp::zahl(9 * 1024 + 3) + u" = 10 KB"_s);
        QCOMPARE(f->List1->currentRow(), 9);
        QVERIFY(f->Command2->isEnabled());
        QVERIFY(f->Command4->isEnabled());
        // The joined copy must match the source byte for byte.
        QVERIFY(testutil::readFile(ziel) == testutil::readFile(pfad));
    }

    // A flipped byte in one fragment: the joined file stays, the label and a warning say so.
    void pruefsummeFalsch()
    {
        // 3 * 1024 + 10 = 3082 bytes give four fragments.
        const QString pfad = datei(u"film.avi"_s, 3 * 1024 + 10, 9);
        ScriptedUi ui;
        splitte(pfad, false);
        QByteArray b = testutil::readFile(pfad + u"._002"_s);
        // Changes byte 100 of the second fragment after the split, so the checksum saved beside
        // the fragments no longer matches.
        b[100] = char(b.at(100) ^ 0x40);
        QVERIFY(testutil::writeFile(pfad + u"._002"_s, b));
        const QString ziel = QDir(dir.path()).filePath(u"neu.avi"_s);
        ui.fileAnswers << ziel;
        f->Command4_Click();
        QCOMPARE(f->Label5->text(), u"add Fragment: 4 von 4, fertig! Prüfsumme stimmt nicht!"_s);
        QVERIFY(passt(f->Label5, f->Label5->text()));
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Exclamation);
        QCOMPARE(ui.boxes.at(0).title, u"Splitter-Info"_s);
        // The expected warning names the target, the target's CRC, the source's CRC and the .crc
        // file the split left beside the fragments.
        QCOMPARE(ui.boxes.at(0).text, sp::texte::pruefsummeFalsch(ziel, sp::DateiCRC32(ziel), sp::DateiCRC32(pfad),
                                                                  pfad + u".crc"_s));
        // A mismatch only warns; the joined file stays on disk.
        QVERIFY(QFileInfo::exists(ziel));
        QVERIFY(f->Command2->isEnabled());
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    }

    // A list with a hole in its numbering is joined only when the user says so.
    void luecke_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void luecke()
    {
        QFETCH(bool, ja);
        // Exactly 4096 bytes give four full fragments, and removing the third leaves a gap in the
        // numbering.
        const QString pfad = datei(u"film.avi"_s, qint64(4) * 1024, 10);
        ScriptedUi ui;
        splitte(pfad, false);
        QVERIFY(QFile::remove(pfad + u"._003"_s));
        ui.fileAnswers << pfad + u"._001"_s;
        // Reloading from the first fragment makes the join list show the remaining three files
        // with the gap.
        f->Command8_Click();
        QCOMPARE(items(f->List1), (QStringList{u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._004"_s}));
        const QString ziel = QDir(dir.path()).filePath(u"neu.avi"_s);
        ui.fileAnswers << ziel;
        ui.boxAnswers << (ja ? kasto::ui::Answer::Yes : kasto::ui::Answer::No);
        f->Command4_Click();
        QVERIFY(!ui.boxes.isEmpty());
        QCOMPARE(ui.boxes.at(0).text, sp::texte::lueckeFrage(u"film.avi._003"_s));
        QCOMPARE(ui.boxes.at(0).buttons, kasto::ui::Buttons::YesNo);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Question);
        QCOMPARE(ui.boxes.at(0).title, u"Dateisplitter Kontroll-Abfrage"_s);
        QCOMPARE(QFileInfo::exists(ziel), ja);
        // Only the first-fragment dialog is counted on "no", so the gap question comes before the
        // save dialog and "no" ends the join there.
        QCOMPARE(ui.fileRequests.size(), ja ? 2 : 1);
        if (ja) {
            // The checksum of the split tells the joined file is not the one that was split.
            QCOMPARE(ui.boxes.size(), 2);
            QVERIFY(ui.boxes.at(1).text.contains(u"stimmt nicht"_s));
        } else {
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(f->Label5->text(), QString());
        }
        QVERIFY(f->Command4->isEnabled());
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    }

    // Double-click drops an entry; the total then starts with the count. Joining then skips it.
    void entfernenUndFehlendes()
    {
        // 3 * 1024 bytes give three fragments; the extra film.mpg._001 also shows in the join
        // list, sorted after them.
        const QString pfad = datei(u"film.avi"_s, 3 * 1024, 6);
        datei(u"film.mpg._001"_s, 100);
        ScriptedUi ui;
        splitte(pfad, false);
        QCOMPARE(items(f->List1),
                 (QStringList{u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._003"_s, u"film.mpg._001"_s}));
        QListWidgetItem *fremd = f->List1->item(3);
        f->List1->setCurrentItem(fremd);
        const QPoint stelle = f->List1->visualItemRect(fremd).center();
        // A single click first makes the item current under the mouse, so the double-click acts on
        // the foreign entry.
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, stelle);
        QTest::mouseDClick(f->List1->viewport(), Qt::LeftButton, {}, stelle);
        QCOMPARE(f->List1->count(), 3);
        QCOMPARE(f->Label6->text(), u"Dateifragmente:3"_s);
        // Once an entry is removed, the total line starts with the count: three fragments of 1024
        // bytes, 3072 in all.
        QCOMPARE(f->Label12->text(), u"3 Fragmente zusammen (Byte): "_s + sp::zahl(3072) + u" = 3 KB"_s);
        f->List1->setCurrentRow(0);
        // Calls the handler directly on row 0, leaving two fragments and 2048 bytes.
        f->List1_DblClick();
        QCOMPARE(f->Label12->text(), u"2 Fragmente zusammen (Byte): "_s + sp::zahl(2048) + u" = 2 KB"_s);

        // The list now starts at ._002: film.avi is offered; ._003 vanished meanwhile.
        QVERIFY(QFile::remove(pfad + u"._003"_s));
        const QString ziel = QDir(dir.path()).filePath(u"ziel.avi"_s);
        ui.fileAnswers << ziel;
        f->Command4_Click();
        // Even with the list starting at ._002, the offered name drops the fragment suffix.
        QCOMPARE(ui.fileRequests.constLast().defaultName, u"film.avi"_s);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).title, u"Splitter-Info"_s);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Exclamation);
        // The missing fragment is reported with its full path, and the join stops before creating
        // the target.
        QCOMPARE(ui.boxes.at(0).text, sp::texte::fragmentFehlt(QDir(dir.path()).filePath(u"film.avi._003"_s)));
        QVERIFY(!QFileInfo::exists(ziel));
        QCOMPARE(f->Label15->text(), QString());
        QVERIFY(f->Command4->isEnabled());
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);

        // A target named like a listed fragment is refused and the fragment kept.
        QVERIFY(testutil::writeFile(pfad + u"._003"_s, QByteArray(1024, 'c')));
        ui.fileAnswers << pfad + u"._002"_s;
        f->Command4_Click();
        QCOMPARE(ui.boxes.size(), 2);
        QVERIFY(ui.boxes.at(1).text.contains(u"ist eines der Dateifragmente"_s));
        // The chosen target was ._002 itself; its unchanged 1024 bytes show it was not
        // overwritten.
        QCOMPARE(QFileInfo(pfad + u"._002"_s).size(), 1024);
    }

    void ersteFragmentWaehlen()
    {
        const QString pfad = datei(u"film.avi"_s, 2 * 1024, 6);
        // Splits through the core function rather than the window, so the window starts with no
        // fragment list of its own.
        sp::SplitAuftrag a;
        a.quelle = pfad;
        a.fragmentKB = 1;
        QCOMPARE(sp::splitten(a).gesamt, 2);
        // Moving the current directory away makes the window find the fragments from the chosen
        // file's folder, not from the working directory.
        QDir::setCurrent(QDir::rootPath());
        ScriptedUi ui;
        ui.fileAnswers << pfad + u"._001"_s;
        f->Command8_Click();
        QCOMPARE(ui.fileRequests.at(0).title, u"Erstes DateiFragment \"*._001\" auswählen"_s);
        // The filter pattern ends in a wildcard, so names with more after "._001" still match.
        QCOMPARE(ui.fileRequests.at(0).filters.at(0).second, u"*._001*"_s);
        QCOMPARE(f->Text2->text(), QDir::toNativeSeparators(pfad + u"._001"_s));
        QCOMPARE(kasto::ArchivPfad, pfad + u"._001"_s);
        QCOMPARE(items(f->List1), (QStringList{u"film.avi._001"_s, u"film.avi._002"_s}));
        QVERIFY(f->Command4->isEnabled());
        // Cancel: empty list, heading with 0.
        f->Command8_Click();
        QCOMPARE(f->Text2->text(), QString());
        QCOMPARE(f->List1->count(), 0);
        QCOMPARE(f->Label6->text(), u"Dateifragmente:0"_s);
        // Joining an empty list asks for the first fragment.
        f->Command4_Click();
        QCOMPARE(ui.boxes.constLast().text, sp::texte::leereListe());
    }

    void clear_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::addColumn<bool>("leereListe");
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        QTest::newRow("yes, empty list") << true << true;
    }

    void clear()
    {
        QFETCH(bool, ja);
        QFETCH(bool, leereListe);
        // 2 * 1024 + 5 bytes give three fragments plus a batch file.
        const QString pfad = datei(u"film.avi"_s, 2 * 1024 + 5, 2);
        ScriptedUi ui;
        splitte(pfad, true);
        ui.fileAnswers << QDir(dir.path()).filePath(u"kopie.avi"_s);
        // A finished join is what enables the delete button.
        f->Command4_Click();
        QVERIFY(f->Command2->isEnabled());
        // Leaves the second fragment readable but not writable for its owner; deletion must still
        // remove it.
        QFile::setPermissions(pfad + u"._002"_s, QFile::ReadOwner); // write-protected goes too
        if (leereListe)
            f->List1->clear();
        ui.boxes.clear();
        ui.boxAnswers << (ja ? kasto::ui::Answer::Yes : kasto::ui::Answer::No);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).text, u"Dateifragmente jetzt  löschen ?"_s);
        QCOMPARE(ui.boxes.at(0).title, u"Dateisplitter Kontroll-Abfrage"_s);
        QCOMPARE(ui.boxes.at(0).buttons, kasto::ui::Buttons::YesNo);
        // Files go only when the user agrees and the list still names them.
        const bool geloescht = ja && !leereListe;
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(QFileInfo::exists(sp::fragmentPfad(pfad, k)), !geloescht);
        // The batch file is never part of the deletion.
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(u"film.bat"_s)));
        // After "yes" the delete button is off even when nothing was deleted; after "no" it stays
        // on.
        QCOMPARE(f->Command2->isEnabled(), !ja);
        if (ja) {
            QCOMPARE(f->List1->count(), 0);
            QCOMPARE(f->List2->count(), 0);
            QCOMPARE(f->Label11->text(), u"Erzeugte Dateifragmente:"_s);
            QCOMPARE(f->Label6->text(), u"Dateifragmente:"_s);
            QCOMPARE(f->Label12->text(), QString());
            QCOMPARE(f->Label5->text(), QString());
        } else {
            QCOMPARE(f->List1->count(), 3);
        }
    }

    void pruefsumme()
    {
        const QString pfad = QDir(dir.path()).filePath(u"abc.txt"_s);
        QVERIFY(testutil::writeFile(pfad, "abc"));
        ScriptedUi ui;
        ui.fileAnswers << pfad;
        QTest::mouseClick(f->Command7, Qt::LeftButton);
        QCOMPARE(ui.fileRequests.at(0).title, u"Die zu prüfende Datei wählen"_s);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).text, u"Die CRC32 Prüfsumme der Datei abc.txt lautet: 352441C2"_s);
        QCOMPARE(ui.boxes.at(0).title, u"CRC32 - Prüfung"_s);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Information);
        QCOMPARE(kasto::ArchivPfad, pfad);
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
        // Cancel: nothing.
        QTest::mouseClick(f->Command7, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), 1);
    }

    // The operation guard's cancel stops a split: message, nothing left, the window ready again.
    void splitAbbrechen()
    {
        // 5 * 1024 + 7 bytes would give six fragments.
        const QString pfad = datei(u"film.avi"_s, 5 * 1024 + 7, 8);
        // A stray ninth fragment from an older split must be gone after the cancel as well.
        datei(u"film.avi._009"_s, 3); // from an earlier split
        ScriptedUi ui;
        int fragen = 0;
        // The guard is asked repeatedly during the split and cancels on its fourth question.
        f->abbruch = [&] { return ++fragen == 4; };
        splitte(pfad, true);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY2(ui.boxes.at(0).text.startsWith(u"Abgebrochen: Die Datei film.avi wurde nicht gesplittet"_s),
                 qPrintable(ui.boxes.at(0).text));
        QCOMPARE(ui.boxes.at(0).title, u"Splitter-Info"_s);
        QCOMPARE(ui.boxes.at(0).icon, Icon::Information);
        // Only the source is left: no fragments, no batch file and no checksum file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"film.avi"_s});
        QCOMPARE(f->List2->count(), 0);
        QCOMPARE(f->List1->count(), 0);
        QCOMPARE(f->Label11->text(), u"Dateifragmente:"_s);
        QCOMPARE(f->Label6->text(), u"Dateifragmente:"_s);
        QCOMPARE(f->File1->count(), 0);
        QVERIFY(!f->beschaeftigt());
        QVERIFY(f->Command1->isEnabled() && f->Command3->isEnabled() && f->Command7->isEnabled());
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    }

    // A cancelled join writes nothing and does not offer the fragments for deletion.
    void joinAbbrechen()
    {
        const QString pfad = datei(u"film.avi"_s, 3 * 1024, 8);
        ScriptedUi ui;
        splitte(pfad, false);
        const QString ziel = QDir(dir.path()).filePath(u"neu.avi"_s);
        ui.fileAnswers << ziel;
        // Cancels once the status line reports the second fragment, i.e. in the middle of the
        // join.
        f->abbruch = [this] { return f->Label5->text().startsWith(u"add Fragment: 2"_s); };
        f->Command4_Click();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).text, u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die Zieldatei "_s
                                          + QDir::toNativeSeparators(ziel) + u" wurde nicht angelegt."_s);
        QCOMPARE(ui.boxes.at(0).title, u"Splitter-Info"_s);
        QVERIFY(!QFileInfo::exists(ziel));
        QCOMPARE(f->Label5->text(), QString());
        QCOMPARE(f->Label14->text(), QString());
        QCOMPARE(f->Label15->text(), QString());
        // A cancelled join leaves the delete button disabled, so the fragments are not offered for
        // deletion.
        QVERIFY(!f->Command2->isEnabled());
        QVERIFY(f->Command4->isEnabled());
        QCOMPARE(f->List1->count(), 3);
    }

    void pruefsummeAbbrechen()
    {
        // (2 << 20) + 1 = 2097153 bytes, large enough for the checksum run to consult the guard.
        const QString pfad = datei(u"gross.bin"_s, (2 << 20) + 1, 3);
        ScriptedUi ui;
        ui.fileAnswers << pfad;
        bool gesperrt = false;
        // Records whether the commands were locked and the window busy when the guard was asked,
        // then cancels at once.
        f->abbruch = [&] {
            gesperrt = !f->Command7->isEnabled() && !f->Command1->isEnabled() && f->beschaeftigt();
            return true;
        };
        f->Command7_Click();
        // Both commands disabled while events are processed, so no second command can start during
        // the run.
        QVERIFY(gesperrt); // no second command while the events run
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).text, u"Abgebrochen: Die CRC32 Prüfsumme der Datei gross.bin wurde nicht ermittelt."_s);
        QCOMPARE(ui.boxes.at(0).title, u"CRC32 - Prüfung"_s);
        QVERIFY(f->Command7->isEnabled());
        QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    }

    // Sizes of several GB show in full: the left column grows, the lists move along and keep
    // their width, and nothing overlaps.
    void grosseDatei()
    {
        const QString pfad = QDir(dir.path()).filePath(u"gross.iso"_s);
        // 3221225472 bytes are 3 * 1024^3, which is 3145728 KB; the sparse file avoids writing
        // that much.
        const qint64 groesse = 3221225472;
        QVERIFY(loecherDatei(pfad, groesse));
        const int breite = f->width();
        ScriptedUi ui;
        ui.fileAnswers << pfad;
        f->Command3_Click();
        QCOMPARE(f->Label9->text(), u"Quelldatei  (Byte): "_s + sp::zahl(groesse) + u" = 3145728 KB"_s);
        QVERIFY(passt(f->Label9, f->Label9->text()));
        // The fragment line is measured with the text it would show for this size, whether or not
        // it shows it yet.
        const QString fragmente = u"Fragmente (Byte): "_s + sp::groesse(groesse);
        QVERIFY2(passt(f->Label10, fragmente),
                 qPrintable(u"%1 px for %2 px"_s.arg(f->Label10->contentsRect().width())
                                .arg(f->Label10->fontMetrics().horizontalAdvance(fragmente))));
        // The window widens to fit the longer numbers instead of cutting them.
        QVERIFY(f->width() > breite);
        for (QWidget *w : std::initializer_list<QWidget *>{f->Label9, f->Label10, f->Combo1, f->Check1}) {
            QVERIFY2(f->Shape2->geometry().contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(!w->geometry().intersects(f->List2->geometry()), qPrintable(w->objectName()));
            QVERIFY2(!w->geometry().intersects(f->Command1->geometry()), qPrintable(w->objectName()));
        }
        // The lists move right past the grown frames while keeping their width of 141.
        QVERIFY(f->Shape2->geometry().right() < f->List2->x());
        QVERIFY(f->Shape1->geometry().right() < f->List1->x());
        QCOMPARE(f->List1->width(), 141);
        QCOMPARE(f->List2->width(), 141);
        QCOMPARE(f->ListenRand, double(f->width() - f->List1->width()));
        QVERIFY(f->List1->geometry().right() < f->width());
        // Once grown, a smaller file keeps the layout.
        const int gewachsen = f->width();
        ui.fileAnswers << datei(u"klein.bin"_s, 10);
        f->Command3_Click();
        // A smaller file afterwards must not shrink the window back.
        QCOMPARE(f->width(), gewachsen);
    }

    // The longest help text fits the line under the window, at the design size and wider.
    void hilfezeile()
    {
        // Checked at the design width and again 120 pixels wider.
        for (const int mehr : {0, 120}) {
            f->resize(f->width() + mehr, f->height());
            mausUeber(f->List1->viewport());
            QVERIFY(passt(f->Label8, f->Label8->text()));
            // The list's help text is 80 characters, the longest one to fit.
            QCOMPARE(f->Label8->text().size(), 80);
        }
    }

    void groesseAendern()
    {
        f->resize(f->width() + 50, f->height());
        // Widening the window by 50 adds those 50 pixels to each list.
        QCOMPARE(f->List1->width(), 141 + 50);
        QCOMPARE(f->List2->width(), 141 + 50);
        // Shrinking the window to 20 pixels below the list margin must leave the widened lists at
        // 191.
        f->resize(int(f->ListenRand) - 20, f->height());
        QCOMPARE(f->List1->width(), 141 + 50);
        QCOMPARE(f->List2->width(), 141 + 50);
    }

    // One help window at a time; "ok" unloads it and the next one starts afresh.
    void hilfe()
    {
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        QPointer<frmInfo> erste = frmInfo::instance();
        QVERIFY(erste && erste->isVisible());
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        // A second click brings back the same help window rather than opening another.
        QCOMPARE(frmInfo::instance(), erste.data());
        const auto fenster = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(fenster.begin(), fenster.end(),
                               [](QWidget *w) { return qobject_cast<frmInfo *>(w) != nullptr; }),
                 1);
        QCOMPARE(erste->windowTitle(), u"Dateisplitter - Info"_s);
        QCOMPARE(erste->List1->count(), 46);
        QCOMPARE(erste->List1->item(0)->text(), u"       *** Datei splitten ***"_s);
        QCOMPARE(erste->List1->item(29)->text(), u"Nach Click auf \"Dateifragmente zusammenfügen\","_s);
        QCOMPARE(erste->List1->item(45)->text(), u"check\" (Zyklische Redundanz-Überprüfung)"_s);
        // The help list uses a fixed-pitch font.
        QVERIFY(QFontInfo(erste->List1->font()).fixedPitch());
        // Selecting a row before closing lets the reopened window show that no selection carried
        // over.
        erste->List1->setCurrentRow(5);
        QTest::mouseClick(erste->Command1, Qt::LeftButton);
        // "ok" schedules deletion; flushing it proves the help window was unloaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!erste);
        f->Command5_Click();
        QVERIFY(frmInfo::instance());
        QCOMPARE(frmInfo::instance()->List1->currentRow(), -1);
        QVERIFY(frmInfo::instance()->List1->selectedItems().isEmpty());
    }

    // The main window's "Splitter" button: one window, not modal, offered the current file.
    void ausHauptfenster()
    {
        f->close();
        // Unloads the window made by init, so the main window has to create a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmUnzip haupt;
        haupt.show();
        kasto::ArchivPfad = u"/daten/archiv.zip"_s;
        QTest::mouseClick(haupt.Command8, Qt::LeftButton);
        f = frmSplitter::instance();
        QVERIFY(f && f->isVisible());
        QVERIFY(!f->isModal());
        // The splitter is offered the main window's current archive path, while the size line
        // keeps its initial text.
        QCOMPARE(f->Text1->text(), u"/daten/archiv.zip"_s);
        QCOMPARE(f->Label9->text(), u"Quelldatei (Byte) :"_s);
        QTest::mouseClick(haupt.Command8, Qt::LeftButton);
        // A second click returns the same instance, so only one splitter window exists.
        QCOMPARE(frmSplitter::instance(), f.data());
        // "End" unloads it; the next opening loads it anew.
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // "End" unloads the window, and the guarded pointer turns null.
        QVERIFY(!f);
        kasto::ArchivPfad.clear();
        // With the archive path cleared, the new window starts with an empty source field; `f` now
        // points at it, so cleanup closes it.
        QTest::mouseClick(haupt.Command8, Qt::LeftButton);
        f = frmSplitter::instance();
        QVERIFY(f);
        QCOMPARE(f->Text1->text(), QString());
    }
};

// Builds the application object the widgets need and runs every private slot of the test class.
QTEST_MAIN(tst_SplitterWindow)
#include "tst_splitter_window.moc"
