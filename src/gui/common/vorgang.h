#pragma once
// One long operation at a time, for the whole program.
//
// Long work runs on the window thread and lets pending events run, so the windows stay painted
// and show progress. While it runs, a Vorgang holds the user's input to every window that was
// there when it started: clicks, keys, wheel, shortcuts and menus do nothing, except on the
// operation's own cancel button; Escape asks for the cancel. A close request for any of those
// windows (close box, Alt+F4, a window closing others) asks "Der Vorgang läuft noch. Abbrechen?":
// Ja cancels and closes the window once the operation has ended, Nein goes on. So no window is
// destroyed while the operation's code still uses it. Windows that open during the operation
// (its questions) take input as usual. The mouse shows the hourglass meanwhile.

#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QWidget;

namespace kasto {

class Vorgang
{
public:
    // Starts an operation of `fenster`. Does nothing (gestartet() false) while another runs.
    // `abbrechen`, when given, is shown while the operation runs and cancels it when clicked.
    explicit Vorgang(QWidget *fenster, QAbstractButton *abbrechen = nullptr);
    ~Vorgang();
    Vorgang(const Vorgang &) = delete;
    Vorgang &operator=(const Vorgang &) = delete;

    bool gestartet() const { return m_gestartet; }
    // True once the user asked for the cancel (button, Escape, "Ja" to the close question).
    bool abgebrochen() const { return m_abgebrochen; }

    // Whether an operation runs, and whether its cancel was asked for; the components ask this
    // between blocks (their abbruch handler).
    static bool laeuft();
    static bool abbruchGewuenscht();
    // Asks the running operation to stop.
    static void abbrechen();

    // The text of the close question.
    static QString schliessenFrage();

private:
    friend class VorgangWaechter;
    bool gehalten(const QWidget *w) const;
    void schliessenVerlangt(QWidget *fenster);

    bool m_gestartet = false;
    bool m_abgebrochen = false;
    QPointer<QWidget> m_fenster;
    QPointer<QAbstractButton> m_knopf;
    bool m_knopfWarSichtbar = false;
    QList<QPointer<QWidget>> m_gehalten;          // the windows there at the start
    QList<QPointer<QWidget>> m_spaeterSchliessen; // closed once the operation has ended
    QObject *m_waechter = nullptr;
};

} // namespace kasto
