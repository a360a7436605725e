#pragma once
// Every window exists at most once: created on first use, then reused until it is gone (closed
// with WA_DeleteOnClose, discarded by its close box, or destroyed with its parent). Whether a
// window is hidden and reused or unloaded on closing stays the window's own business.

#include <QPointer>
#include <QWidget>

#include <utility>

namespace kasto {

template<typename Fenster>
class EinFenster
{
public:
    // The window while it exists, otherwise nullptr.
    static Fenster *vorhanden() { return s_fenster; }

    // The window; `erzeugen` makes it when there is none.
    template<typename Erzeugen>
    static Fenster *holen(Erzeugen &&erzeugen)
    {
        if (!s_fenster)
            s_fenster = std::forward<Erzeugen>(erzeugen)();
        return s_fenster;
    }

    // Shows the window, made by `erzeugen` when there is none, and brings it to the front.
    template<typename Erzeugen>
    static Fenster *zeigen(Erzeugen &&erzeugen)
    {
        Fenster *f = holen(std::forward<Erzeugen>(erzeugen));
        f->show();
        f->raise();
        f->activateWindow();
        return f;
    }

    // A window made elsewhere (the main window, made by main()) takes the one place.
    static void anmelden(Fenster *f) { s_fenster = f; }

private:
    static inline QPointer<Fenster> s_fenster;
};

} // namespace kasto
