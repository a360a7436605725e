// The entry list and the desktop: files dropped on it, ticking many rows, opening an entry,
// rows dragged out as files.

#include "core/common/shared.h"
#include "gui/common/dateilisten.h"
#include "gui/common/fragedialoge.h"
#include "gui/common/vorgang.h"
#include "gui/create/frmzip.h"
#include "gui/main/eintragliste.h"
#include "gui/main/frmunzip.h"
#include "gui/main/privatordner.h"
#include "gui/scriptedui.h"
#include "testutil.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QStringList stored(const QString &zip)
{
    const auto r = testutil::run(u"unzip"_s, {u"-Z1"_s, zip});
    QStringList names = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// Sends a drag that enters the list and is dropped there, as a file manager's would arrive.
// Returns whether the list took the drop; the work it starts runs once events are processed.
bool dropOn(frmUnzip &w, const QStringList &paths, Qt::KeyboardModifiers mods = {})
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << (p.contains(u"://"_s) ? QUrl(p) : QUrl::fromLocalFile(p));
    data.setUrls(urls);
    QWidget *vp = w.ListView1->viewport();
    const QPoint at(vp->width() / 2, vp->height() / 2);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(vp, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(vp, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

kasto::EintragListe *liste(frmUnzip &w)
{
    return qobject_cast<kasto::EintragListe *>(w.ListView1);
}

QTreeWidgetItem *row(frmUnzip &w, const QString &name)
{
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        if (frmUnzip::eintragName(w.ListView1->topLevelItem(i)) == name)
            return w.ListView1->topLevelItem(i);
    }
    return nullptr;
}

QStringList ticked(frmUnzip &w)
{
    QStringList l;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        if (w.ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            l << frmUnzip::eintragName(w.ListView1->topLevelItem(i));
    }
    l.sort();
    return l;
}

void highlight(frmUnzip &w, const QStringList &names)
{
    w.ListView1->clearSelection();
    for (const QString &n : names)
        row(w, n)->setSelected(true);
}

void tick(frmUnzip &w, const QStringList &names)
{
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = w.ListView1->topLevelItem(i);
        r->setCheckState(0, names.contains(frmUnzip::eintragName(r)) ? Qt::Checked : Qt::Unchecked);
    }
}

// What a drag out of the list would carry: local file paths, sorted.
QStringList dragged(frmUnzip &w)
{
    std::unique_ptr<QMimeData> data(w.alsDateien(liste(w)->zeilenZumZiehen()));
    if (!data)
        return {};
    QStringList paths;
    for (const QUrl &u : data->urls())
        paths << u.toLocalFile();
    paths.sort();
    return paths;
}

const QStringList kEntries{u"a.txt"_s, u"b.bin"_s, u"c.txt"_s, u"d.txt"_s, u"e.txt"_s, u"unter/f.txt"_s};

QByteArray content(const QString &entry)
{
    return entry == u"b.bin"_s ? testutil::randomBytes(70000, 7) : (entry + u" Inhalt"_s).toUtf8();
}

} // namespace

class tst_EintragListe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_zip;  // the fixture archive, never changed
    QString m_drop; // files and a folder to drop

    // A fresh copy of the fixture, opened in `w` through "Öffnen".
    QString open(frmUnzip &w, ScriptedUi &ui, const QString &name = u"kopie.zip"_s)
    {
        const QString copy = m_tmp.filePath(name);
        QFile::remove(copy);
        QFile::copy(m_zip, copy);
        ui.fileAnswers << copy;
        w.Command6->click();
        w.show(); // rows get their places on screen, for clicks
        return copy;
    }

private slots:
    void initTestCase()
    {
        if (!testutil::haveProgram(u"zip"_s) || !testutil::haveProgram(u"unzip"_s))
            QSKIP("Info-ZIP zip and unzip are needed to build and read the test archives");
        QVERIFY(m_tmp.isValid());
        const QString src = m_tmp.filePath(u"inhalt"_s);
        for (const QString &e : kEntries)
            QVERIFY(testutil::writeFile(src + u'/' + e, content(e)));
        m_zip = m_tmp.filePath(u"fixture.zip"_s);
        QCOMPARE(testutil::run(u"zip"_s, QStringList{u"-q"_s, u"-X"_s, u"-D"_s, m_zip} + kEntries, src).exitCode, 0);

        m_drop = m_tmp.filePath(u"ablage"_s);
        QVERIFY(testutil::writeFile(m_drop + u"/einzeln.txt"_s, "einzeln"));
        QVERIFY(testutil::writeFile(m_drop + u"/ordner/oben.txt"_s, "oben"));
        QVERIFY(testutil::writeFile(m_drop + u"/ordner/tief/unten.bin"_s, testutil::randomBytes(5000, 2)));
    }

    void init()
    {
        kasto::ArchivPfad.clear();
    }

    void cleanup()
    {
        kasto::setDesktopOeffner({});
    }

    // A file and a folder dropped on an open archive: one add with the add window's options,
    // the folder with its subfolders.
    void dropAdds_data()
    {
        QTest::addColumn<bool>("paths");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QStringList>("added");
        const QString base = QDir(m_drop).absolutePath().mid(1) + u'/';
        QTest::newRow("paths stored") << true << false
                                      << QStringList{base + u"einzeln.txt"_s, base + u"ordner/oben.txt"_s,
                                                     base + u"ordner/tief/unten.bin"_s};
        QTest::newRow("no paths") << false << false
                                  << QStringList{u"einzeln.txt"_s, u"oben.txt"_s, u"unten.bin"_s};
        QTest::newRow("password") << false << true
                                  << QStringList{u"einzeln.txt"_s, u"oben.txt"_s, u"unten.bin"_s};
    }

    void dropAdds()
    {
        QFETCH(bool, paths);
        QFETCH(bool, password);
        QFETCH(QStringList, added);
        if (password && !testutil::haveProgram(u"7zz"_s))
            QSKIP("7zz is needed to check the encrypted entries");
        ScriptedUi ui;
        frmUnzip w;
        const QString zip = open(w, ui);
        frmZip *z = frmZip::instance(&w);
        z->Check1->setChecked(paths);
        z->Check4->setChecked(password);
        ui.onModal = [](QDialog *d) {
            if (auto *p = qobject_cast<kasto::SchreibPasswortDialog *>(d)) {
                p->Passwort->setText(u"geheim"_s);
                p->Wiederholung->setText(u"geheim"_s);
                p->accept();
            }
            return d->result();
        };

        QVERIFY(dropOn(w, {m_drop + u"/einzeln.txt"_s, m_drop + u"/ordner"_s}));

        QStringList expected = kEntries + added;
        expected.sort();
        QCOMPARE(stored(zip), expected);
        QCOMPARE(w.ListView1->topLevelItemCount(), expected.size());
        QCOMPARE(ui.modalShown.count(u"SchreibPasswortDialog"_s), password ? 1 : 0);
        if (password) {
            QCOMPARE(testutil::run(u"7zz"_s, {u"t"_s, u"-pgeheim"_s, zip}).exitCode, 0);
            QVERIFY(testutil::run(u"7zz"_s, {u"t"_s, u"-pfalsch"_s, zip}).exitCode != 0);
        } else {
            QCOMPARE(testutil::run(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);
            const QString unten = paths ? QDir(m_drop).absolutePath().mid(1) + u"/ordner/tief/unten.bin"_s
                                        : u"unten.bin"_s;
            QCOMPARE(testutil::run(u"unzip"_s, {u"-p"_s, zip, unten}).out, testutil::randomBytes(5000, 2));
        }
        QCOMPARE(w.windowTitle(), zip + u" -> "_s + QString::number(expected.size()) + u" Dateie(n)"_s);
    }

    // Dropped on an archive just named with "Neu": the archive is made of the dropped files.
    void dropOnNewArchive()
    {
        ScriptedUi ui;
        frmUnzip w;
        const QString folder = m_tmp.filePath(u"neu"_s);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        ui.onModal = [&](QDialog *d) {
            if (auto *z = qobject_cast<frmZip *>(d)) {
                z->Dir1->setPath(folder);
                z->Text1->setText(u"frisch"_s);
                z->Command4->click();
                z->Check1->setChecked(false);
            }
            return int(QDialog::Accepted);
        };
        w.Command5->click();
        const QString zip = folder + u"/frisch.zip"_s;
        QCOMPARE(kasto::ArchivPfad, zip);
        QVERIFY(!QFile::exists(zip));

        QVERIFY(dropOn(w, {m_drop + u"/einzeln.txt"_s, m_drop + u"/ordner"_s}));

        QCOMPARE(stored(zip), (QStringList{u"einzeln.txt"_s, u"oben.txt"_s, u"unten.bin"_s}));
        QCOMPARE(testutil::run(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);
        QCOMPARE(w.ListView1->topLevelItemCount(), 3);
        QVERIFY(w.Command9->isEnabled());
    }

    // The window's own "Abbrechen" stands in the status bar while a drop is added (the add
    // window stays hidden) and stops it; the archive stays as it was.
    void dropAddCancelled()
    {
        ScriptedUi ui;
        frmUnzip w;
        const QString zip = open(w, ui);
        const QByteArray before = testutil::readFile(zip);
        frmZip::instance(&w)->Check4->setChecked(true);
        auto *cancel = w.StatusBar1->findChild<QPushButton *>(u"Abbrechen"_s);
        bool shown = false;
        ui.onModal = [&](QDialog *d) {
            if (auto *p = qobject_cast<kasto::SchreibPasswortDialog *>(d)) {
                shown = cancel->isVisible();
                QTest::mouseClick(cancel, Qt::LeftButton);
                p->Passwort->setText(u"geheim"_s);
                p->Wiederholung->setText(u"geheim"_s);
                p->accept();
            }
            return d->result();
        };
        QVERIFY(dropOn(w, {m_drop + u"/ordner"_s}));
        QVERIFY(shown);
        QCOMPARE(testutil::readFile(zip), before);
        QVERIFY(!cancel->isVisible());
        QCOMPARE(w.ListView1->topLevelItemCount(), kEntries.size());
    }

    // An archive dropped alone opens when none is open, or with Shift; else it is added.
    void dropOpens_data()
    {
        QTest::addColumn<bool>("archiveOpen");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("opens");
        QTest::newRow("nothing open") << false << false << true;
        QTest::newRow("open, Shift") << true << true << true;
        QTest::newRow("open, no Shift: added") << true << false << false;
    }

    void dropOpens()
    {
        QFETCH(bool, archiveOpen);
        QFETCH(bool, shift);
        QFETCH(bool, opens);
        ScriptedUi ui;
        frmUnzip w;
        const QString first = archiveOpen ? open(w, ui, u"erstes.zip"_s) : QString();
        const QString other = m_tmp.filePath(u"anderes.zip"_s);
        QFile::remove(other);
        QVERIFY(QFile::copy(m_zip, other));

        QVERIFY(dropOn(w, {other}, shift ? Qt::ShiftModifier : Qt::NoModifier));

        QCOMPARE(ui.fileRequests.size(), archiveOpen ? 1 : 0); // no dialog for the drop
        if (opens) {
            QCOMPARE(kasto::ArchivPfad, other);
            QCOMPARE(w.windowTitle(), other + u" -> "_s + QString::number(kEntries.size()) + u" Dateie(n)"_s);
            QCOMPARE(w.ListView1->topLevelItemCount(), kEntries.size());
            QVERIFY(w.Command9->isEnabled());
            if (archiveOpen)
                QCOMPARE(stored(first).size(), kEntries.size());
        } else {
            QCOMPARE(kasto::ArchivPfad, first);
            QVERIFY(stored(first).contains(QDir(other).absolutePath().mid(1)));
        }
    }

    // Drops that must change nothing.
    void dropRefused_data()
    {
        QTest::addColumn<bool>("archiveOpen");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("what");
        QTest::newRow("a file, no archive open") << false << false << u"einzeln.txt"_s;
        QTest::newRow("while an operation runs") << true << true << u"einzeln.txt"_s;
        QTest::newRow("an archive while an operation runs") << false << true << u"zip"_s;
        QTest::newRow("not a local file") << true << false << u"https://example.org/x.txt"_s;
    }

    void dropRefused()
    {
        QFETCH(bool, archiveOpen);
        QFETCH(bool, running);
        QFETCH(QString, what);
        ScriptedUi ui;
        frmUnzip w;
        const QString zip = archiveOpen ? open(w, ui) : QString();
        const QString path = what == u"zip"_s ? m_zip : what.contains(u"://"_s) ? what : m_drop + u'/' + what;
        const QString titleBefore = w.windowTitle();
        {
            std::optional<kasto::Vorgang> busy;
            if (running)
                busy.emplace(&w);
            QVERIFY(!dropOn(w, {path}));
        }
        QCoreApplication::processEvents();
        QCOMPARE(kasto::ArchivPfad, zip);
        QCOMPARE(w.windowTitle(), titleBefore);
        if (archiveOpen)
            QCOMPARE(stored(zip).size(), kEntries.size());
        else
            QCOMPARE(w.ListView1->topLevelItemCount(), 0);
    }

    // Space gives every highlighted row the opposite of the current row's tick; the other rows
    // keep theirs.
    void spaceTicksHighlighted_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("highlighted");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("none ticked") << QStringList{} << QStringList{u"a.txt"_s, u"c.txt"_s, u"unter/f.txt"_s}
                                     << u"c.txt"_s << QStringList{u"a.txt"_s, u"c.txt"_s, u"unter/f.txt"_s};
        QTest::newRow("mixed, current unticked")
            << QStringList{u"a.txt"_s, u"e.txt"_s} << QStringList{u"a.txt"_s, u"b.bin"_s} << u"b.bin"_s
            << QStringList{u"a.txt"_s, u"b.bin"_s, u"e.txt"_s};
        QTest::newRow("mixed, current ticked")
            << QStringList{u"a.txt"_s, u"e.txt"_s} << QStringList{u"a.txt"_s, u"b.bin"_s} << u"a.txt"_s
            << QStringList{u"e.txt"_s};
        QTest::newRow("nothing highlighted: the current row")
            << QStringList{u"a.txt"_s} << QStringList{} << u"d.txt"_s << QStringList{u"a.txt"_s, u"d.txt"_s};
    }

    void spaceTicksHighlighted()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, highlighted);
        QFETCH(QString, current);
        QFETCH(QStringList, after);
        ScriptedUi ui;
        frmUnzip w;
        open(w, ui);
        tick(w, before);
        w.ListView1->setCurrentItem(row(w, current), 0, QItemSelectionModel::NoUpdate);
        highlight(w, highlighted);
        QTest::keyClick(w.ListView1, Qt::Key_Space);
        QCOMPARE(ticked(w), after);
    }

    void ctrlAHighlightsAll()
    {
        ScriptedUi ui;
        frmUnzip w;
        open(w, ui);
        w.ListView1->setCurrentItem(w.ListView1->topLevelItem(2));
        QTest::keyClick(w.ListView1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(liste(w)->hervorgehobene().size(), kEntries.size());
        QTest::keyClick(w.ListView1, Qt::Key_Space);
        QStringList all = kEntries;
        all.sort();
        QCOMPARE(ticked(w), all);
    }

    // A check box clicked with Shift ticks every row from the one ticked last; without Shift
    // only its own.
    void shiftClickTicksRange()
    {
        ScriptedUi ui;
        frmUnzip w;
        open(w, ui);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        kasto::EintragListe *l = liste(w);
        const auto clickBox = [&](int i, Qt::KeyboardModifiers mods) {
            QTreeWidgetItem *r = l->topLevelItem(i);
            QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->kaestchen(r).center());
        };
        const auto tickedRows = [&] {
            QList<int> rows;
            for (int i = 0; i < l->topLevelItemCount(); ++i) {
                if (l->topLevelItem(i)->checkState(0) == Qt::Checked)
                    rows << i;
            }
            return rows;
        };
        clickBox(1, {});
        QCOMPARE(tickedRows(), QList<int>{1});
        clickBox(4, Qt::ShiftModifier);
        QCOMPARE(tickedRows(), (QList<int>{1, 2, 3, 4}));
        clickBox(2, {}); // unticks row 2: no new anchor
        clickBox(0, {});
        QCOMPARE(tickedRows(), (QList<int>{0, 1, 3, 4}));
        clickBox(5, Qt::ShiftModifier); // from row 0, the last ticked
        QCOMPARE(tickedRows(), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    // Double-click beside the check box, or Enter, extracts the entry privately and hands it
    // to the desktop; a double-click on the check box does not.
    void openEntry_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("entry");
        QTest::newRow("double-click") << u"double-click"_s << u"b.bin"_s;
        QTest::newRow("Enter, in a folder") << u"Enter"_s << u"unter/f.txt"_s;
        QTest::newRow("double-click on the check box") << u"box"_s << u"a.txt"_s;
    }

    void openEntry()
    {
        QFETCH(QString, how);
        QFETCH(QString, entry);
        QList<QUrl> opened;
        kasto::setDesktopOeffner([&](const QUrl &u) {
            opened << u;
            return true;
        });
        ScriptedUi ui;
        frmUnzip w;
        open(w, ui);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        kasto::EintragListe *l = liste(w);
        QTreeWidgetItem *r = row(w, entry);
        QVERIFY(r);
        const QRect box = l->kaestchen(r);
        if (how == u"Enter"_s) {
            l->setCurrentItem(r);
            QTest::keyClick(l, Qt::Key_Return);
        } else {
            const QRect cell = l->visualItemRect(r);
            const QPoint at = how == u"box"_s ? box.center() : QPoint(box.right() + 30, cell.center().y());
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        }
        if (how == u"box"_s) {
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(opened.size(), 1);
        const QString file = opened.first().toLocalFile();
        QVERIFY(file.startsWith(QDir::tempPath() + u'/'));
        QVERIFY(file.endsWith(u'/' + entry));
        QCOMPARE(testutil::readFile(file), content(entry));
        QVERIFY(!file.startsWith(m_tmp.path())); // never beside the archive
    }

    // A drag out takes the ticked rows when it starts on a ticked row, else the highlighted
    // ones; they are offered as files with their bytes.
    void dragOut_data()
    {
        QTest::addColumn<QStringList>("tickedRows");
        QTest::addColumn<QStringList>("highlighted");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("highlighted") << QStringList{u"e.txt"_s} << QStringList{u"a.txt"_s, u"unter/f.txt"_s}
                                     << u"a.txt"_s << QStringList{u"a.txt"_s, u"unter/f.txt"_s};
        QTest::newRow("starts on a ticked row") << QStringList{u"b.bin"_s, u"d.txt"_s} << QStringList{u"d.txt"_s}
                                                << u"d.txt"_s << QStringList{u"b.bin"_s, u"d.txt"_s};
    }

    void dragOut()
    {
        QFETCH(QStringList, tickedRows);
        QFETCH(QStringList, highlighted);
        QFETCH(QString, current);
        QFETCH(QStringList, offered);
        ScriptedUi ui;
        frmUnzip w;
        open(w, ui);
        tick(w, tickedRows);
        w.ListView1->setCurrentItem(row(w, current), 0, QItemSelectionModel::NoUpdate);
        highlight(w, highlighted);
        const QStringList files = dragged(w);
        QCOMPARE(files.size(), offered.size());
        const QString folder = files.first().left(files.first().size() - offered.first().size());
        for (qsizetype i = 0; i < offered.size(); ++i) {
            QCOMPARE(files.at(i), folder + offered.at(i));
            QCOMPARE(testutil::readFile(files.at(i)), content(offered.at(i)));
        }
        // Each drag its own folder: a file still in use by its target is left alone.
        QVERIFY(dragged(w).first() != files.first());
    }
};

QTEST_MAIN(tst_EintragListe)
#include "tst_eintragliste.moc"
