#pragma once
// The points where long work lets the window breathe and asks whether the user wants it stopped.
// Once a stop was asked for, the answer holds for the rest of the operation: nothing after it may
// go on because the handler changed its mind.

#include "core/common/fragen.h"

namespace kasto::engine {

class Zwischenhalt
{
public:
    // Keeps references: the handlers must outlive it (they are members of the component).
    Zwischenhalt(const IdleHandler &idle, const AbbruchHandler &abbruch)
        : m_idle(idle)
        , m_abbruch(abbruch)
    {}

    // A new operation: no stop asked for yet.
    void neu() { m_abgebrochen = false; }
    // Lets pending events run (a click on "Abbrechen" among them), then asks. True: go on.
    bool jetzt()
    {
        if (m_idle && !m_abgebrochen)
            m_idle();
        return weiter();
    }
    // Only asks; for places where events have just run. True: go on.
    bool weiter()
    {
        m_abgebrochen = m_abgebrochen || (m_abbruch && m_abbruch());
        return !m_abgebrochen;
    }
    bool abgebrochen() const { return m_abgebrochen; }

private:
    const IdleHandler &m_idle;
    const AbbruchHandler &m_abbruch;
    bool m_abgebrochen = false;
};

} // namespace kasto::engine
