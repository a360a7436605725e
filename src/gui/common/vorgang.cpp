#include "gui/common/vorgang.h"

#include "gui/common/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <new>

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

Vorgang *s_laufend = nullptr;

// What a user does to a window; painting, timers and the mouse merely moving still pass.
bool istEingabe(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Closes the windows whose closing had to wait for an operation. It is deleted (and closes them)
// once control is back in the event loop that started the operation: not in a nested loop of a
// message the operation's window still shows after it, which would destroy that window under it.
class Schliesser : public QObject
{
public:
    explicit Schliesser(QList<QPointer<QWidget>> fenster)
        : m_fenster(std::move(fenster))
    {
    }
    ~Schliesser() override
    {
        for (const QPointer<QWidget> &w : std::as_const(m_fenster)) {
            if (w)
                w->close();
        }
    }
    Schliesser(const Schliesser &) = delete;
    Schliesser &operator=(const Schliesser &) = delete;

private:
    QList<QPointer<QWidget>> m_fenster;
};

} // namespace

// Watches every event of the program while an operation runs.
class VorgangWaechter : public QObject
{
public:
    explicit VorgangWaechter(Vorgang *v)
        : m_v(v)
    {
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Close) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || !w->isWindow() || !m_v->gehalten(w))
                return false;
            e->ignore();
            m_v->schliessenVerlangt(w);
            return true;
        }
        if (!istEingabe(t))
            return false;
        const auto *w = qobject_cast<const QWidget *>(o);
        // Shortcuts of actions (menus, key sequences) belong to the held windows.
        if (!w)
            return t == QEvent::Shortcut;
        if (m_v->m_knopf && (w == m_v->m_knopf || m_v->m_knopf->isAncestorOf(w)))
            return false;
        if (!m_v->gehalten(w))
            return false;
        if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            Vorgang::abbrechen();
        return true;
    }

private:
    Vorgang *m_v;
};

Vorgang::Vorgang(QWidget *fenster, QAbstractButton *abbrechen)
    : m_fenster(fenster)
    , m_knopf(abbrechen)
{
    if (s_laufend)
        return;
    m_gestartet = true;
    s_laufend = this;
    ui::zwischendurchNeu();
    const auto fenster_ = QApplication::topLevelWidgets();
    for (QWidget *w : fenster_)
        m_gehalten << w;
    m_waechter = new VorgangWaechter(this);
    qApp->installEventFilter(m_waechter);
    if (m_knopf) {
        m_knopfWarSichtbar = m_knopf->isVisible();
        QObject::connect(m_knopf, &QAbstractButton::clicked, m_waechter, [] { Vorgang::abbrechen(); });
        m_knopf->show();
        m_knopf->raise();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Vorgang::~Vorgang()
{
    if (!m_gestartet)
        return;
    QApplication::restoreOverrideCursor();
    if (m_knopf)
        m_knopf->setVisible(m_knopfWarSichtbar);
    qApp->removeEventFilter(m_waechter);
    delete m_waechter;
    s_laufend = nullptr;
    if (!m_spaeterSchliessen.isEmpty()) {
        if (auto *s = new (std::nothrow) Schliesser(m_spaeterSchliessen))
            s->deleteLater();
    }
}

bool Vorgang::laeuft()
{
    return s_laufend != nullptr;
}

bool Vorgang::abbruchGewuenscht()
{
    return s_laufend && s_laufend->m_abgebrochen;
}

void Vorgang::abbrechen()
{
    if (s_laufend)
        s_laufend->m_abgebrochen = true;
}

QString Vorgang::schliessenFrage()
{
    return u"Der Vorgang läuft noch. Abbrechen?"_s;
}

bool Vorgang::gehalten(const QWidget *w) const
{
    const QWidget *fenster = w->window();
    for (const QPointer<QWidget> &g : m_gehalten) {
        if (g == fenster)
            return true;
    }
    return false;
}

void Vorgang::schliessenVerlangt(QWidget *fenster)
{
    if (m_abgebrochen) {
        // Already cancelled: the window closes as soon as the operation has stopped.
        if (!m_spaeterSchliessen.contains(fenster))
            m_spaeterSchliessen << fenster;
        return;
    }
    const ui::Answer a = ui::MsgBox(fenster->isVisible() ? fenster : m_fenster.data(), schliessenFrage(),
                                    ui::Buttons::YesNo, ui::Icon::Question, u"Kasto Kontrollabfrage"_s);
    if (a != ui::Answer::Yes)
        return;
    m_abgebrochen = true;
    if (!m_spaeterSchliessen.contains(fenster))
        m_spaeterSchliessen << fenster;
}

} // namespace kasto
