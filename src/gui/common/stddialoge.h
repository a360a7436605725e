#pragma once
// The open and save file dialogs every window uses. They return the bare file name the user
// chose (or "" on cancel) and hand the chosen folder back through `folder`.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace kasto {

enum class DialogMode { Oeffnen = 0, Speichern = 1 };

// What the platform dialog is asked to show.
struct DateiDialogAnfrage {
    QWidget *owner = nullptr;
    QString title;
    QString folder;                         // start folder; "" lets the platform choose
    QString defaultName;                    // offered in the name field
    QList<QPair<QString, QString>> filters; // label, pattern
    int selectedFilter = 1;                 // 1-based, always the first pair
    QString defaultExt;
    DialogMode mode = DialogMode::Oeffnen;
    int *filterWahl = nullptr; // where given: receives the pair left selected (1-based)
};

// "Label|Muster|Label|Muster" -> pairs. A trailing "|" and blanks inside labels are kept as the
// platform would see them; an empty pair ends the list.
QList<QPair<QString, QString>> filterPaare(const QString &filter);

QString DateiDialog(QWidget *owner, const QString &title, QString &folder, const QString &defaultName,
                    const QString &filter, const QString &defaultExt, DialogMode mode, int *filterWahl = nullptr);
QString DateiOeffnen(QWidget *owner, const QString &title, QString &folder, const QString &defaultName,
                     const QString &filter, const QString &defaultExt);
QString DateiSpeichern(QWidget *owner, const QString &title, QString &folder,
                       const QString &defaultName, const QString &filter, const QString &defaultExt);
// The same, also telling which filter pair the user left selected (1-based), for callers whose
// result depends on the file type chosen.
QString DateiSpeichern(QWidget *owner, const QString &title, QString &folder, const QString &defaultName,
                       const QString &filter, const QString &defaultExt, int &filterWahl);

// The toolkit dialog DateiDialog shows (made with owner, title and folder), set up from the rest
// of a request, and the pair it has selected (1-based, 0 for none); apart from showing it so
// that tests can look at them.
void dateiDialogEinrichten(QFileDialog &dlg, const DateiDialogAnfrage &a);
int gewaehlterFilter(const QFileDialog &dlg, const DateiDialogAnfrage &a);

// The platform dialog: returns the chosen file's full path, or "" on cancel or failure.
using PlattformDateiDialog = std::function<QString(const DateiDialogAnfrage &)>;
void setPlattformDateiDialog(PlattformDateiDialog dialog); // empty: QFileDialog again

} // namespace kasto
