#pragma once
// One line of progress on stderr while a long command runs: what it does, percent done and MB/s,
// redrawn in place at most ten times a second and cleared at the end. Only on a terminal and
// without --quiet: piped or redirected, stderr carries exactly the messages and nothing else.

#include <QElapsedTimer>
#include <QString>

namespace kasto::cli {

// --quiet: no progress line for the rest of the run.
void setLeise(bool leise);

// Takes the line off the terminal if one is shown, so that a message gets a line of its own;
// the next Fortschritt::stand draws it again. error() and the terminal prompts call it.
void fortschrittWeg();

class Fortschritt
{
public:
    // `was`: the line begins with it ("Entpacken").
    explicit Fortschritt(QString was);
    ~Fortschritt();
    Fortschritt(const Fortschritt &) = delete;
    Fortschritt &operator=(const Fortschritt &) = delete;

    // `fertig` of `gesamt` bytes. A count that starts again (the next of several calls) goes on
    // adding to the speed; the percent is that of the current count.
    void stand(qint64 fertig, qint64 gesamt);

private:
    const QString m_was;
    const bool m_an;
    QElapsedTimer m_uhr; // from the first stand on
    qint64 m_gezeichnet = -1; // ms since start at the last drawing
    qint64 m_letzt = 0;
    qint64 m_summe = 0;
};

} // namespace kasto::cli
