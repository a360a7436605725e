#include "gui/main/eintragliste.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace kasto {

namespace {

// The delegate's own view of a cell, to find its check box where the delegate finds it.
class Zellstil : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
};

} // namespace

EintragListe::EintragListe(QWidget *parent)
    : QTreeWidget(parent)
{
}

QRect EintragListe::kaestchen(const QTreeWidgetItem *row) const
{
    const QModelIndex index = indexFromItem(row, 0);
    if (!index.isValid())
        return {};
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    Zellstil().initStyleOption(&opt, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

QList<QTreeWidgetItem *> EintragListe::zeilen(int von, int bis) const
{
    QList<QTreeWidgetItem *> l;
    l.reserve(bis - von + 1);
    for (int i = von; i <= bis; ++i)
        l.append(topLevelItem(i));
    return l;
}

// Read from the selection's ranges: after Ctrl+A that is one range, however many rows.
QList<QTreeWidgetItem *> EintragListe::hervorgehobene() const
{
    const int n = topLevelItemCount();
    std::vector<char> gewaehlt(size_t(n), 0);
    const QItemSelection auswahl = selectionModel()->selection();
    for (const QItemSelectionRange &r : auswahl) {
        if (r.parent().isValid())
            continue;
        std::fill(gewaehlt.begin() + std::clamp(r.top(), 0, n), gewaehlt.begin() + std::clamp(r.bottom() + 1, 0, n),
                  char(1));
    }
    QList<QTreeWidgetItem *> l;
    for (int i = 0; i < n; ++i) {
        if (gewaehlt[size_t(i)])
            l.append(topLevelItem(i));
    }
    return l;
}

// Each row would announce its change and have its part of the list repainted; with the model
// quiet the rows change at once and the list repaints once.
void EintragListe::setzeHaken(const QList<QTreeWidgetItem *> &zeilen, Qt::CheckState state)
{
    if (zeilen.isEmpty())
        return;
    int oben = topLevelItemCount();
    int unten = -1;
    {
        const QSignalBlocker still(model());
        for (QTreeWidgetItem *z : zeilen) {
            z->setCheckState(0, state);
            const int i = indexFromItem(z, 0).row();
            oben = std::min(oben, i);
            unten = std::max(unten, i);
        }
    }
    if (unten >= 0)
        emit model()->dataChanged(model()->index(oben, 0), model()->index(unten, 0), {Qt::CheckStateRole});
}

QList<QTreeWidgetItem *> EintragListe::zeilenZumZiehen() const
{
    const QTreeWidgetItem *aktuell = currentItem();
    if (!aktuell || aktuell->checkState(0) != Qt::Checked)
        return hervorgehobene();
    QList<QTreeWidgetItem *> l;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            l.append(topLevelItem(i));
    }
    return l;
}

void EintragListe::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Space && mods == Qt::NoModifier) {
        QTreeWidgetItem *aktuell = currentItem();
        QList<QTreeWidgetItem *> l = hervorgehobene();
        if (l.isEmpty() && aktuell)
            l.append(aktuell);
        if (!l.isEmpty()) {
            // All of them the same: the opposite of what the current row shows.
            const QTreeWidgetItem *bezug = aktuell && aktuell->isSelected() ? aktuell : l.first();
            const Qt::CheckState neu = bezug->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
            setzeHaken(l, neu);
            if (neu == Qt::Checked)
                m_anker = indexFromItem(bezug, 0);
        }
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        if (QTreeWidgetItem *aktuell = currentItem())
            emit zeileOeffnen(aktuell);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void EintragListe::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *z = itemAt(pos);
    const bool amKaestchen = z && event->button() == Qt::LeftButton && kaestchen(z).contains(pos);
    const Qt::CheckState vorher = z ? z->checkState(0) : Qt::Unchecked;
    QTreeWidget::mouseReleaseEvent(event);
    if (!amKaestchen || vorher == Qt::Checked || z->checkState(0) != Qt::Checked)
        return;
    const int hier = indexFromItem(z, 0).row();
    if ((event->modifiers() & Qt::ShiftModifier) && m_anker.isValid() && m_anker.row() != hier)
        setzeHaken(zeilen(std::min(hier, m_anker.row()), std::max(hier, m_anker.row())), Qt::Checked);
    m_anker = indexFromItem(z, 0);
}

void EintragListe::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *z = itemAt(pos);
    if (z && event->button() == Qt::LeftButton && !kaestchen(z).contains(pos))
        emit zeileOeffnen(z);
}

// The rows are extracted before the drag begins: the target takes finished files.
void EintragListe::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem *> l = zeilenZumZiehen();
    if (!ziehDaten || l.isEmpty())
        return;
    QMimeData *daten = ziehDaten(l);
    if (!daten)
        return;
    auto *drag = new QDrag(this); // Qt deletes it when the drag is over
    drag->setMimeData(daten);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace kasto
