// Times the main window's own archive operations the way a user runs them, from the click to
// the moment the window is done, on Qt's offscreen platform with the window shown (so repaints
// cost what they cost):
//   oeffnen   "Öffnen"          the archive is listed
//   testen    "TestZip"         every entry tested
//   entpacken "Unzip (alles)"   every entry extracted, each run into a fresh folder below ZIEL
//   alle      "Hinzufügen" → "Alle Dateien" with subfolders and paths: a new archive (below ZIEL)
//             of the folder QUELLE, listed afterwards (only with --alle QUELLE)
// Each operation runs once untimed (as hyperfine warms up), then RUNS times; one line per operation
// with the median and the single times in seconds, plus what the window showed, e.g.
//   testen 1.234 [1.240,1.234,1.229] zeilen=20000 status="… *** fertig ***"
// A result that is not what the operation should give (rows missing, status without "fertig",
// files missing) ends the program with exit code 1 and names it.
// Usage: bench_fenster ARCHIV ZIEL [--runs N] [--alle QUELLE] [--nur oeffnen,testen,entpacken,alle]
#include "core/common/shared.h"
#include "core/engine/unzipcomponent.h"
#include "core/engine/zipcomponent.h"
#include "gui/common/stddialoge.h"
#include "gui/common/ui.h"
#include "gui/create/frmzip.h"
#include "gui/common/dateilisten.h"
#include "gui/main/form2.h"
#include "gui/main/frmunzip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QTextStream &aus()
{
    static QTextStream s(stdout);
    return s;
}

[[noreturn]] void scheitern(const QString &was)
{
    QTextStream(stderr) << "bench_fenster: " << was << '\n';
    std::exit(1);
}

int dateienUnter(const QString &ordner, QDir::Filters versteckte = QDir::Hidden)
{
    int n = 0;
    for (QDirIterator it(ordner, QDir::Files | versteckte, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

// Median and the single times of one operation, and the window's report after the last run.
void bericht(const QString &name, QList<double> zeiten, const QString &angaben)
{
    QStringList einzeln;
    for (double t : zeiten)
        einzeln << QString::number(t, 'f', 3);
    std::sort(zeiten.begin(), zeiten.end());
    const double median = zeiten.size() % 2 ? zeiten.at(zeiten.size() / 2)
                                            : (zeiten.at(zeiten.size() / 2 - 1) + zeiten.at(zeiten.size() / 2)) / 2;
    aus() << name << ' ' << QString::number(median, 'f', 3) << " [" << einzeln.join(u',') << "] " << angaben
          << Qt::endl;
}

double sekunden(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    int runs = 3;
    QString quelle;
    QStringList nur{u"oeffnen"_s, u"testen"_s, u"entpacken"_s, u"alle"_s};
    QStringList frei;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--runs"_s && i + 1 < args.size())
            runs = std::max(1, args.at(++i).toInt());
        else if (a == u"--alle"_s && i + 1 < args.size())
            quelle = QDir(args.at(++i)).absolutePath();
        else if (a == u"--nur"_s && i + 1 < args.size())
            nur = args.at(++i).split(u',');
        else
            frei << a;
    }
    if (frei.size() != 2) {
        QTextStream(stderr) << "Aufruf: bench_fenster ARCHIV ZIEL [--runs N] [--alle QUELLE] "
                               "[--nur oeffnen,testen,entpacken,alle]\n";
        return 2;
    }
    const QString archiv = QFileInfo(frei.at(0)).absoluteFilePath();
    const QString ziel = QDir(frei.at(1)).absolutePath();
    if (!QDir().mkpath(ziel))
        scheitern(u"Ordner %1 lässt sich nicht anlegen"_s.arg(ziel));

    // The window's questions are answered as a user would: the archive in the file dialog, the
    // folder in the extraction window, "Ja" to every message box (the boxes are counted: an
    // operation that asks something is not the operation measured).
    int boxen = 0;
    kasto::ui::setMsgBoxHandler([&boxen](QWidget *, const QString &text, kasto::ui::Buttons b, kasto::ui::Icon,
                                         const QString &) {
        ++boxen;
        QTextStream(stderr) << "Meldung: " << text << '\n';
        return b == kasto::ui::Buttons::YesNo ? kasto::ui::Answer::Yes : kasto::ui::Answer::Ok;
    });
    QString dateiAntwort;
    kasto::setPlattformDateiDialog([&dateiAntwort](const kasto::DateiDialogAnfrage &) { return dateiAntwort; });
    std::function<int(QDialog *)> modal;
    kasto::ui::setModalHandler([&modal](QDialog *d) {
        const int r = modal ? modal(d) : int(QDialog::Rejected);
        d->setResult(r);
        return r;
    });

    frmUnzip w;
    w.show();
    QApplication::processEvents();
    const auto fertig = [&w] { return w.statusText().endsWith(u"*** fertig ***"_s); };
    const auto angaben = [&w, &boxen] {
        return u"zeilen=%1 meldungen=%2 status=\"%3\""_s.arg(w.ListView1->topLevelItemCount()).arg(boxen)
            .arg(w.statusText().simplified());
    };

    const auto oeffnen = [&](const QString &pfad) {
        dateiAntwort = pfad;
        QElapsedTimer t;
        t.start();
        w.Command6->click();
        const double s = sekunden(t);
        if (kasto::ArchivPfad != pfad || w.ListView1->topLevelItemCount() == 0)
            scheitern(u"\"Öffnen\" hat %1 nicht gelistet"_s.arg(pfad));
        return s;
    };

    // One run before the timed ones, as hyperfine warms up the command-line rows: the first
    // listing also loads fonts, styles and the archive into the page cache.
    oeffnen(archiv);
    QList<double> zeiten;
    for (int i = 0; i < runs; ++i)
        zeiten << oeffnen(archiv);
    const int zeilen = w.ListView1->topLevelItemCount();
    if (nur.contains(u"oeffnen"_s))
        bericht(u"oeffnen"_s, zeiten, angaben());

    if (nur.contains(u"testen"_s)) {
        zeiten.clear();
        for (int i = -1; i < runs; ++i) { // run -1 warms up
            QElapsedTimer t;
            t.start();
            w.Command9->click();
            if (i >= 0)
                zeiten << sekunden(t);
            const auto &e = w.VFunzip2->ergebnis();
            if (!e.ok() || e.erledigt != zeilen || !fertig())
                scheitern(u"\"TestZip\": %1 von %2 Einträgen, %3 (%4)"_s.arg(e.erledigt).arg(zeilen).arg(e.text, w.statusText()));
        }
        bericht(u"testen"_s, zeiten, angaben());
    }

    if (nur.contains(u"entpacken"_s)) {
        zeiten.clear();
        // The entries that are files: folders have rows of their own in some archives.
        const int dateien = [&] {
            int n = 0;
            for (int i = 0; i < zeilen; ++i)
                n += !frmUnzip::eintragName(w.ListView1->topLevelItem(i)).endsWith(u'/');
            return n;
        }();
        for (int i = -1; i < runs; ++i) { // run -1 warms up
            // A fresh folder every run: deleting many files slows creating new ones afterwards.
            const QString ordner = ziel + u"/entpackt%1"_s.arg(i + 1);
            QDir().mkpath(ordner);
            // As kasto-cli's runs: no writeback of the run before falls on this one.
#ifndef Q_OS_WIN
            ::sync();
#endif
            modal = [&ordner](QDialog *d) {
                if (auto *f = qobject_cast<Form2 *>(d)) {
                    f->Text1->setText(ordner);
                    f->Command1->click();
                }
                return d->result();
            };
            QElapsedTimer t;
            t.start();
            w.Command2->click();
            if (i >= 0)
                zeiten << sekunden(t);
            modal = nullptr;
            const auto &e = w.VFunzip1->ergebnis();
            const int n = dateienUnter(ordner);
            if (!e.ok() || n != dateien || !fertig())
                scheitern(u"\"Unzip (alles)\": %1 von %2 Dateien in %3, %4 (%5)"_s.arg(n).arg(dateien).arg(ordner, e.text,
                                                                                                    w.statusText()));
        }
        bericht(u"entpacken"_s, zeiten, angaben());
    }

    if (nur.contains(u"alle"_s) && !quelle.isEmpty()) {
        zeiten.clear();
        // Hidden files count as system files and stay out.
        const int dateien = dateienUnter(quelle, {});
        for (int i = 0; i < runs; ++i) {
            const QString ordner = ziel + u"/neu%1"_s.arg(i);
            QDir().mkpath(ordner);
            // "Neu": the folder and name of the new archive.
            modal = [&ordner](QDialog *d) {
                auto *z = qobject_cast<frmZip *>(d);
                if (!z)
                    return int(QDialog::Rejected);
                z->show();
                z->Dir1->setPath(ordner);
                z->Text1->setText(u"alle"_s);
                z->Command4->click();
                z->hide();
                return int(QDialog::Accepted);
            };
            w.Command5->click();
            const QString neu = ordner + u"/alle.zip"_s;
            if (kasto::ArchivPfad != neu)
                scheitern(u"\"Neu\" hat %1 nicht angelegt (%2)"_s.arg(neu, kasto::ArchivPfad));
            // "Hinzufügen": the source folder, with subfolders and paths, then "Alle Dateien".
            double s = 0;
            modal = [&](QDialog *d) {
                if (auto *z = qobject_cast<frmZip *>(d)) {
                    z->show();
                    z->Dir1->setPath(quelle);
                    z->Check1->setChecked(true);
                    z->Check2->setChecked(true);
                    z->Check3->setChecked(false);
                    z->Check4->setChecked(false);
                    QElapsedTimer t;
                    t.start();
                    z->Command3[1]->click();
                    s = sekunden(t);
                    z->hide();
                }
                return d->result();
            };
            w.Command4->click();
            modal = nullptr;
            zeiten << s;
            if (w.ListView1->topLevelItemCount() < dateien || !QFileInfo(neu).isFile())
                scheitern(u"\"Alle Dateien\": %1 Zeilen für %2 Dateien aus %3"_s.arg(w.ListView1->topLevelItemCount())
                              .arg(dateien).arg(quelle));
        }
        bericht(u"alle"_s, zeiten, angaben());
    }
    return 0;
}
