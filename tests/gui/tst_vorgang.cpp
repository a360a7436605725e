// The operation guard: while one operation runs, the user's input to the windows that were there
// is held off except the cancel, Escape cancels, a close is asked about and done afterwards, and
// the questions the operation opens take input as usual.
#include "gui/common/ui.h"
#include "gui/common/vorgang.h"
#include "gui/scriptedui.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using kasto::Vorgang;

namespace {

// A window with a command, a shortcut, a text box and a cancel button.
struct Fenster {
    QWidget w;
    QPushButton *befehl;
    QPushButton *abbrechen;
    QLineEdit *text;
    QAction *kuerzel;
    int befehle = 0;
    int kuerzelAusgeloest = 0;

    Fenster()
    {
        auto *l = new QVBoxLayout(&w);
        befehl = new QPushButton(u"Befehl"_s, &w);
        abbrechen = new QPushButton(u"Abbrechen"_s, &w);
        text = new QLineEdit(&w);
        l->addWidget(befehl);
        l->addWidget(text);
        l->addWidget(abbrechen);
        abbrechen->hide();
        kuerzel = new QAction(&w);
        kuerzel->setShortcut(QKeySequence(u"Ctrl+B"_s));
        w.addAction(kuerzel);
        QObject::connect(befehl, &QPushButton::clicked, [this] { ++befehle; });
        QObject::connect(kuerzel, &QAction::triggered, [this] { ++kuerzelAusgeloest; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
};

} // namespace

class tst_Vorgang : public QObject
{
    Q_OBJECT

private slots:
    // Clicks, keys and shortcuts reach nothing but the cancel; afterwards everything works again.
    void eingabeGehalten()
    {
        Fenster f;
        {
            Vorgang v(&f.w, f.abbrechen);
            QVERIFY(v.gestartet());
            QVERIFY(Vorgang::laeuft());
            QVERIFY(f.abbrechen->isVisible());
            QTest::mouseClick(f.befehl, Qt::LeftButton);
            f.text->setFocus();
            QTest::keyClicks(f.text, u"abc"_s);
            QTest::keyClick(&f.w, Qt::Key_B, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QCOMPARE(f.kuerzelAusgeloest, 0);
            QCOMPARE(f.befehle, 0);
            QCOMPARE(f.text->text(), QString());
            QVERIFY(!v.abgebrochen());
            // A second operation does not start while one runs.
            Vorgang zweiter(&f.w);
            QVERIFY(!zweiter.gestartet());
            QVERIFY(Vorgang::laeuft());
            QTest::mouseClick(f.abbrechen, Qt::LeftButton);
            QVERIFY(v.abgebrochen());
            QVERIFY(Vorgang::abbruchGewuenscht());
        }
        QVERIFY(!Vorgang::laeuft());
        QVERIFY(!f.abbrechen->isVisible());
        QTest::mouseClick(f.befehl, Qt::LeftButton);
        QTest::keyClicks(f.text, u"abc"_s);
        QTest::keyClick(&f.w, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(f.befehle, 1);
        QCOMPARE(f.text->text(), u"abc"_s);
        QCOMPARE(f.kuerzelAusgeloest, 1);
        // A new operation starts afresh.
        Vorgang neu(&f.w);
        QVERIFY(neu.gestartet() && !neu.abgebrochen());
    }

    // Loops that ask per entry let events run at a limited pace; the first time in an operation
    // at once, so a cancel clicked before the loop began is seen by its first entry.
    void zwischendurchErstesMal()
    {
        Fenster f;
        kasto::ui::zwischendurch(); // a recent run outside any operation
        Vorgang v(&f.w, f.abbrechen);
        QMetaObject::invokeMethod(f.abbrechen, &QAbstractButton::click, Qt::QueuedConnection);
        QVERIFY(!v.abgebrochen());
        kasto::ui::zwischendurch();
        QVERIFY(v.abgebrochen());
    }

    void escapeBrichtAb()
    {
        Fenster f;
        Vorgang v(&f.w);
        QTest::keyClick(f.befehl, Qt::Key_Escape);
        QVERIFY(v.abgebrochen());
    }

    void schliessen_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::newRow("Ja: cancel, then close") << true;
        QTest::newRow("Nein: go on") << false;
    }

    // A close request is asked about; the window is not closed while the operation runs.
    void schliessen()
    {
        QFETCH(bool, ja);
        ScriptedUi ui;
        ui.boxAnswers << (ja ? kasto::ui::Answer::Yes : kasto::ui::Answer::No);
        Fenster f;
        f.w.setAttribute(Qt::WA_DeleteOnClose, false);
        {
            Vorgang v(&f.w);
            QVERIFY(!f.w.close());
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.at(0).text, Vorgang::schliessenFrage());
            QCOMPARE(ui.boxes.at(0).buttons, kasto::ui::Buttons::YesNo);
            QVERIFY(f.w.isVisible());
            QCOMPARE(v.abgebrochen(), ja);
        }
        // The close waits until control is back in the loop the operation ran from.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.w.isVisible(), !ja);
    }

    // A window asked to close during its operation may still show a message right after it (in a
    // nested event loop): it must not be destroyed under that message.
    void schliessenNichtInVerschachtelterSchleife()
    {
        ScriptedUi ui;
        ui.boxAnswers << kasto::ui::Answer::Yes;
        QPointer<QWidget> w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        bool unterMeldung = false;
        QEventLoop programm; // the program's own loop, in which a click starts the operation
        QTimer::singleShot(0, &programm, [&] {
            {
                Vorgang v(w);
                w->close();
            }
            QEventLoop meldung; // what a message box runs
            QTimer::singleShot(10, &meldung, &QEventLoop::quit);
            meldung.exec();
            unterMeldung = w && w->isVisible();
            QTimer::singleShot(10, &programm, &QEventLoop::quit);
        });
        programm.exec();
        QVERIFY(unterMeldung);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // The operation's own questions open new windows, and those take input.
    void neueFensterNehmenEingabe()
    {
        Fenster f;
        Vorgang v(&f.w);
        QLineEdit frage;
        frage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frage));
        QTest::keyClicks(&frage, u"geheim"_s);
        QCOMPARE(frage.text(), u"geheim"_s);
        QTest::keyClick(&frage, Qt::Key_Escape);
        QVERIFY(!v.abgebrochen());
    }
};

QTEST_MAIN(tst_Vorgang)
#include "tst_vorgang.moc"
