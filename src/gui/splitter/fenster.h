#pragma once
// What the splitter's two windows share: centred on the screen.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kasto::splitter {

inline void zentrieren(QWidget *w)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
    }
}

} // namespace kasto::splitter
