// Every long operation, disturbed as an impatient user would: while its progress events arrive,
// every button of every open window is clicked and every window is asked to close. Answered
// "Nein", the close question lets the operation finish with exactly the files of an undisturbed
// run; answered "Ja", the operation stops, leaves nothing half-written and the windows close
// afterwards. Nothing crashes, and no window is left busy.
#include "core/common/shared.h"
#include "core/sfx/sfxkonvert.h"
#include "gui/common/vorgang.h"
#include "gui/create/frmzip.h"
#include "gui/common/dateilisten.h"
#include "gui/main/form2.h"
#include "gui/main/frmentfernen.h"
#include "gui/main/frmunzip.h"
#include "gui/scriptedui.h"
#include "gui/sfx/frmsfx.h"
#include "gui/splitter/frmsplitter.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

enum class Op {
    Oeffnen,
    UnzipAlles,
    UnzipMarkierte,
    TestZip,
    TestMarkierte,
    EntfernenMarkierte,
    EntfernenMuster,
    HinzuMarkierte,
    HinzuAlle,
    HinzuMuster,
    ZipNachSfx,
    SfxNachZip,
    Splitten,
    Zusammenfuegen,
    Pruefsumme,
};

// Files of a folder, each with its bytes; an archive is described by its entries, so that two
// archives with the same entries compare equal although their time stamps differ.
using Baum = QMap<QString, QByteArray>;

QByteArray eintraege(const QString &zipPfad)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPfad).constData(), ZIP_RDONLY, &err);
    if (!za)
        return "kein ZIP: " + QByteArray::number(err);
    QByteArray out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        out += st.name + QByteArray(" ") + QByteArray::number(quint64(st.size)) + ' '
               + QByteArray::number(st.crc, 16) + '\n';
    }
    zip_discard(za);
    return out;
}

// The run's folder as entry names store it: without the root ("/", or the drive "C:/").
QByteArray gespeicherterOrdner(const QString &ordner)
{
    const QString o = QDir::fromNativeSeparators(ordner);
    return QFile::encodeName(o.mid(o.size() > 2 && o.at(1) == u':' ? 3 : 1));
}

// A text with the run's folder in it, in either spelling of its separators, made alike.
QString ohneOrdner(QString text, const QString &ordner)
{
    return text.replace(ordner, u"<ordner>"_s).replace(QDir::toNativeSeparators(ordner), u"<ordner>"_s);
}

Baum baum(const QString &ordner)
{
    Baum b;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(ordner).relativeFilePath(p);
        // Stored paths name the run's own folder.
        b[rel] = p.endsWith(u".zip"_s) ? eintraege(p).replace(gespeicherterOrdner(ordner), "<ordner>")
                                       : testutil::readFile(p);
    }
    return b;
}

bool kopiereOrdner(const QString &von, const QString &nach)
{
    QDirIterator it(von, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (!testutil::writeFile(nach + u'/' + QDir(von).relativeFilePath(p), testutil::readFile(p)))
            return false;
    }
    return true;
}

void ankreuzen(QTreeWidget *liste, const QStringList &namen)
{
    for (int i = 0; i < liste->topLevelItemCount(); ++i) {
        QTreeWidgetItem *z = liste->topLevelItem(i);
        if (namen.contains(z->text(5) + z->text(0)))
            z->setCheckState(0, Qt::Checked);
    }
}

// Clicks every button of every shown window (but the cancel) and asks every one to close, once,
// while an operation runs.
class Stoerer : public QObject
{
public:
    Stoerer()
    {
        m_takt.setInterval(0);
        connect(&m_takt, &QTimer::timeout, this, [this] {
            if (kasto::Vorgang::laeuft() && !m_gestoert)
                stoeren();
        });
        m_takt.start();
    }
    bool gestoert() const { return m_gestoert; }
    QList<QPointer<QWidget>> geschlossen; // the windows asked to close

private:
    void stoeren()
    {
        m_gestoert = true;
        const auto fenster = QApplication::topLevelWidgets();
        for (QWidget *top : fenster) {
            if (!top->isVisible())
                continue;
            const auto knoepfe = top->findChildren<QAbstractButton *>();
            for (QAbstractButton *b : knoepfe) {
                if (b->isVisible() && b->objectName() != u"Abbrechen"_s)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
            QTest::keyClick(top, Qt::Key_D, Qt::AltModifier); // the "Datei" menu
        }
        for (QWidget *top : fenster) {
            if (top->isVisible() && !qobject_cast<QMenu *>(top)) {
                geschlossen << top;
                top->close();
            }
        }
    }

    QTimer m_takt;
    bool m_gestoert = false;
};

} // namespace

class tst_Stoerungen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_vorlage; // inputs every run starts from
    Baum m_inhalt;     // the entries of gross.zip

    QString m_ordner; // this run's folder
    QString m_ziel;   // extraction folder
    kasto::ui::Answer m_schliessen = kasto::ui::Answer::No;

    // Answers every modal window the operations open.
    void dialogeBeantworten(ScriptedUi &ui, Op op)
    {
        ui.onModal = [this, op](QDialog *d) {
            if (auto *f = qobject_cast<Form2 *>(d)) {
                f->Text1->setText(m_ziel);
                f->Command1->click();
            } else if (auto *e = qobject_cast<frmEntfernen *>(d)) {
                e->show();
                e->Text1->setText(u"*.bin"_s);
                e->Command2[op == Op::EntfernenMuster ? 2 : 0]->click();
            } else if (auto *z = qobject_cast<frmZip *>(d)) {
                z->show();
                z->Dir1->setPath(m_ordner + u"/quelle"_s);
                z->Text2->setText(u"*.bin"_s);
                for (int i = 0; i < z->File1->count(); ++i)
                    z->File1->item(i)->setSelected(true);
                z->Command3[op == Op::HinzuMarkierte ? 0 : op == Op::HinzuAlle ? 1 : 2]->click();
                z->hide();
            }
            return int(QDialog::Accepted);
        };
        // The operations' own questions are answered Yes (or Ok); the close question as the row says.
        kasto::ui::setMsgBoxHandler([this, &ui](QWidget *, const QString &text, kasto::ui::Buttons buttons,
                                                kasto::ui::Icon icon, const QString &title) {
            ui.boxes.append({text, title, buttons, icon});
            if (text == kasto::Vorgang::schliessenFrage())
                return m_schliessen;
            return buttons == kasto::ui::Buttons::YesNo ? kasto::ui::Answer::Yes : kasto::ui::Answer::Ok;
        });
    }

    // Brings the windows into the state the operation starts from.
    void vorbereiten(Op op, frmUnzip &w, ScriptedUi &ui)
    {
        frmSFX *sfx = frmSFX::zeigen(&w);
        frmSplitter *sp = frmSplitter::zeigen();
        const QString zip = m_ordner + u"/gross.zip"_s;
        switch (op) {
        case Op::Oeffnen:
        case Op::ZipNachSfx:
        case Op::Splitten:
        case Op::Pruefsumme:
            break;
        case Op::SfxNachZip:
            QCOMPARE(kasto::ZipNachSfx(zip, m_ordner + u"/gross.exe"_s).ok, true);
            break;
        case Op::Zusammenfuegen:
            sp->Combo1->setEditText(u"1024"_s);
            sp->Text1->setText(m_ordner + u"/daten.bin"_s);
            QTest::mouseClick(sp->Command1, Qt::LeftButton);
            QCOMPARE(sp->List1->count(), 3);
            break;
        default:
            ui.fileAnswers << zip;
            w.Command6->click();
            QCOMPARE(w.ListView1->topLevelItemCount(), 5);
            ankreuzen(w.ListView1, {u"a.bin"_s, u"c.bin"_s, u"text.txt"_s});
            break;
        }
        Q_UNUSED(sfx);
    }

    void starten(Op op, frmUnzip &w, ScriptedUi &ui)
    {
        frmSFX *sfx = frmSFX::instance();
        frmSplitter *sp = frmSplitter::instance();
        switch (op) {
        case Op::Oeffnen:
            ui.fileAnswers << m_ordner + u"/viele.zip"_s;
            w.Command6->click();
            break;
        case Op::UnzipAlles: w.Command2->click(); break;
        case Op::UnzipMarkierte: w.Command1->click(); break;
        case Op::TestZip: w.Command9->click(); break;
        case Op::TestMarkierte: w.mnuTest->trigger(); break;
        case Op::EntfernenMarkierte:
        case Op::EntfernenMuster: w.Command3->click(); break;
        case Op::HinzuMarkierte:
        case Op::HinzuAlle:
        case Op::HinzuMuster: w.Command4->click(); break;
        case Op::ZipNachSfx:
            sfx->txtAppendix->setText(m_ordner + u"/gross.zip"_s);
            ui.fileAnswers << m_ordner + u"/neu.exe"_s;
            sfx->Command1->click();
            break;
        case Op::SfxNachZip:
            sfx->txtAppendix1->setText(m_ordner + u"/gross.exe"_s);
            ui.fileAnswers << m_ordner + u"/zurueck.zip"_s;
            sfx->Command2->click();
            break;
        case Op::Splitten:
            sp->Combo1->setEditText(u"1024"_s);
            sp->Text1->setText(m_ordner + u"/daten.bin"_s);
            sp->Command1->click();
            break;
        case Op::Zusammenfuegen:
            ui.fileAnswers << m_ordner + u"/wieder.bin"_s;
            sp->Command4->click();
            break;
        case Op::Pruefsumme:
            ui.fileAnswers << m_ordner + u"/daten.bin"_s;
            sp->Command7->click();
            break;
        }
    }

    // What a run leaves: the folder, and what the main window shows (paths made neutral).
    struct Stand {
        Baum dateien;
        QString status;
        int zeilen = 0;
        QList<bool> knoepfe;
        QStringList fenster; // the windows shown
        QStringList meldungen;
    };

    Stand stand(frmUnzip &w, const ScriptedUi &ui) const
    {
        Stand s;
        s.dateien = baum(m_ordner);
        s.status = ohneOrdner(w.statusText(), m_ordner);
        s.zeilen = w.ListView1->topLevelItemCount();
        for (QToolButton *b : {w.Command1, w.Command2, w.Command3, w.Command4, w.Command5, w.Command6, w.Command7,
                               w.Command8, w.Command9})
            s.knoepfe << b->isEnabled();
        const auto tops = QApplication::topLevelWidgets();
        for (const QWidget *top : tops) {
            if (top->isVisible())
                s.fenster << top->objectName();
        }
        s.fenster.sort();
        for (const ScriptedUi::Box &b : ui.boxes) {
            if (b.text != kasto::Vorgang::schliessenFrage())
                s.meldungen << ohneOrdner(b.text, m_ordner);
        }
        return s;
    }

    // One run in a fresh copy of the inputs. `stoeren`: the disturbances, closes answered
    // m_schliessen. Returns the state before and after.
    QPair<Stand, Stand> lauf(Op op, bool stoeren, const QString &name)
    {
        m_ordner = m_tmp.filePath(name);
        QDir(m_ordner).removeRecursively();
        m_ziel = m_ordner + u"/ziel"_s;
        [&] { QVERIFY(kopiereOrdner(m_vorlage, m_ordner)); }();
        QDir().mkpath(m_ziel);
        kasto::ArchivPfad.clear();
        kasto::UnzipOrdner.clear();
        ScriptedUi ui;
        dialogeBeantworten(ui, op);
        QPair<Stand, Stand> r;
        {
            frmUnzip w;
            w.show();
            vorbereiten(op, w, ui);
            ui.boxes.clear();
            r.first = stand(w, ui);
            std::unique_ptr<Stoerer> s(stoeren ? new Stoerer : nullptr);
            starten(op, w, ui);
            // Back in the loop the operation started from: the closes that waited for its end.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            r.second = stand(w, ui);
            [&] {
                QVERIFY(!kasto::Vorgang::laeuft());
                QVERIFY(!QApplication::overrideCursor());
                if (!s)
                    return;
                QVERIFY2(s->gestoert(), "the operation let no events run");
                // Answered Ja, every window asked is closed now (answered Nein, they are compared
                // with an undisturbed run).
                for (const QPointer<QWidget> &f : std::as_const(s->geschlossen))
                    QVERIFY2(!f || !f->isVisible() || m_schliessen == kasto::ui::Answer::No, qPrintable(f->objectName()));
                const auto knoepfe = QApplication::topLevelWidgets();
                for (QWidget *top : knoepfe) {
                    for (QPushButton *b : top->findChildren<QPushButton *>(u"Abbrechen"_s))
                        QVERIFY(!b->isVisible());
                }
            }();
            aufraeumen();
        }
        return r;
    }

    static void aufraeumen()
    {
        for (QWidget *f : {static_cast<QWidget *>(frmSFX::instance()), static_cast<QWidget *>(frmSplitter::instance())}) {
            if (f)
                f->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_vorlage = m_tmp.filePath(u"vorlage"_s);
        QVERIFY(QDir().mkpath(m_vorlage));
        // Entries of several blocks each: reading and writing them lets events run.
        {
            int err = 0;
            zip_t *za = zip_open(QFile::encodeName(m_vorlage + u"/gross.zip"_s).constData(), ZIP_CREATE, &err);
            QVERIFY(za);
            quint32 seed = 1;
            for (const QString &n : {u"a.bin"_s, u"b.bin"_s, u"c.bin"_s, u"d.bin"_s, u"text.txt"_s}) {
                m_inhalt[n] = n == u"text.txt"_s ? QByteArray(900000, 't') : testutil::randomBytes(700000, seed++);
                const QByteArray &d = m_inhalt[n];
                zip_source_t *src = zip_source_buffer(za, d.constData(), zip_uint64_t(d.size()), 0);
                const zip_int64_t i = zip_file_add(za, n.toUtf8().constData(), src, 0);
                QVERIFY(i >= 0);
                QCOMPARE(zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0), 0);
            }
            QCOMPARE(zip_close(za), 0);
        }
        // Enough entries for the listing to let events run.
        {
            int err = 0;
            zip_t *za = zip_open(QFile::encodeName(m_vorlage + u"/viele.zip"_s).constData(), ZIP_CREATE, &err);
            QVERIFY(za);
            for (int i = 0; i < 700; ++i) {
                const QByteArray name = "e" + QByteArray::number(i) + ".txt";
                zip_source_t *src = zip_source_buffer(za, "x", 1, 0);
                QVERIFY(zip_file_add(za, name.constData(), src, 0) >= 0);
            }
            QCOMPARE(zip_close(za), 0);
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(testutil::writeFile(m_vorlage + u"/quelle/q%1.bin"_s.arg(i), testutil::randomBytes(600000, 40 + i)));
        QVERIFY(testutil::writeFile(m_vorlage + u"/daten.bin"_s, testutil::randomBytes(3 * 1024 * 1024 - 100, 9)));
    }

    void cleanup()
    {
        kasto::ui::setMsgBoxHandler({});
        aufraeumen();
    }

    void operationen_data()
    {
        QTest::addColumn<Op>("op");
        QTest::newRow("Öffnen") << Op::Oeffnen;
        QTest::newRow("Unzip (alles)") << Op::UnzipAlles;
        QTest::newRow("Unzip") << Op::UnzipMarkierte;
        QTest::newRow("TestZip") << Op::TestZip;
        QTest::newRow("Testen markierter") << Op::TestMarkierte;
        QTest::newRow("Entfernen markierter") << Op::EntfernenMarkierte;
        QTest::newRow("Entfernen Dateiarten") << Op::EntfernenMuster;
        QTest::newRow("Hinzufügen markierter") << Op::HinzuMarkierte;
        QTest::newRow("Hinzufügen alle") << Op::HinzuAlle;
        QTest::newRow("Hinzufügen Dateiarten") << Op::HinzuMuster;
        QTest::newRow("ZIP -> SFX") << Op::ZipNachSfx;
        QTest::newRow("SFX -> ZIP") << Op::SfxNachZip;
        QTest::newRow("Splitten") << Op::Splitten;
        QTest::newRow("Zusammenfügen") << Op::Zusammenfuegen;
        QTest::newRow("CRC32") << Op::Pruefsumme;
    }

    // Clicked at and asked to close, answered "Nein": the same result as an undisturbed run.
    void operationen()
    {
        QFETCH(Op, op);
        const auto ruhig = lauf(op, false, u"ruhig"_s);
        m_schliessen = kasto::ui::Answer::No;
        const auto gestoert = lauf(op, true, u"gestoert"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(gestoert.second.dateien.keys(), ruhig.second.dateien.keys());
        for (auto it = ruhig.second.dateien.cbegin(); it != ruhig.second.dateien.cend(); ++it)
            QVERIFY2(gestoert.second.dateien.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(gestoert.second.status, ruhig.second.status);
        QCOMPARE(gestoert.second.zeilen, ruhig.second.zeilen);
        QCOMPARE(gestoert.second.knoepfe, ruhig.second.knoepfe);
        QCOMPARE(gestoert.second.meldungen, ruhig.second.meldungen);
        QCOMPARE(gestoert.second.fenster, ruhig.second.fenster);
    }

    void abbrechenBeimSchliessen_data() { operationen_data(); }

    // Asked to close, answered "Ja": the operation stops. Every file that was there is unchanged,
    // and the only new files are whole extracted entries.
    void abbrechenBeimSchliessen()
    {
        QFETCH(Op, op);
        m_schliessen = kasto::ui::Answer::Yes;
        const auto r = lauf(op, true, u"abgebrochen"_s);
        if (QTest::currentTestFailed())
            return;
        const Baum &vorher = r.first.dateien;
        const Baum &nachher = r.second.dateien;
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it)
            QVERIFY2(nachher.value(it.key()) == it.value(), qPrintable(it.key()));
        // The list still shows the archive, which is as it was (a listing stopped is another story).
        if (op != Op::Oeffnen)
            QCOMPARE(r.second.zeilen, r.first.zeilen);
        for (auto it = nachher.cbegin(); it != nachher.cend(); ++it) {
            if (vorher.contains(it.key()))
                continue;
            QVERIFY2(it.key().startsWith(u"ziel/"_s), qPrintable(it.key()));
            QVERIFY2(it.value() == m_inhalt.value(it.key().mid(5)), qPrintable(it.key()));
        }
    }
};

QTEST_MAIN(tst_Stoerungen)
#include "tst_stoerungen.moc"
