#include "gui/main/eintragliste.h"

#include <QDrag>
#include <QGuiApplication>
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

// Read from the selection's ranges: after Ctrl+A that is one range, however many rows.
QList<int> EintragListe::hervorgehobeneReihen() const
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
    QList<int> l;
    for (int i = 0; i < n; ++i) {
        if (gewaehlt[size_t(i)])
            l.append(i);
    }
    return l;
}

QList<QTreeWidgetItem *> EintragListe::hervorgehobene() const
{
    QList<QTreeWidgetItem *> l;
    for (int i : hervorgehobeneReihen())
        l.append(topLevelItem(i));
    return l;
}

// Rows go by number: finding a row's number from the row itself may search the whole list.
// Each row would announce its change and have its part of the list repainted; with the model
// quiet the rows change at once and the list repaints once.
void EintragListe::setzeHaken(const QList<int> &reihen, Qt::CheckState state)
{
    if (reihen.isEmpty())
        return;
    {
        const QSignalBlocker still(model());
        for (int i : reihen)
            topLevelItem(i)->setCheckState(0, state);
    }
    emit model()->dataChanged(model()->index(reihen.first(), 0), model()->index(reihen.last(), 0),
                              {Qt::CheckStateRole});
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
        const QModelIndex aktuell = currentIndex();
        QList<int> reihen = hervorgehobeneReihen();
        if (reihen.isEmpty() && aktuell.isValid())
            reihen.append(aktuell.row());
        if (!reihen.isEmpty()) {
            // All of them the same: the opposite of what the current row shows.
            const int bezug = aktuell.isValid() && selectionModel()->isSelected(aktuell) ? aktuell.row()
                                                                                         : reihen.first();
            const Qt::CheckState neu =
                topLevelItem(bezug)->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
            setzeHaken(reihen, neu);
            if (neu == Qt::Checked)
                m_anker = model()->index(bezug, 0);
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
    const QModelIndex hier = indexAt(pos);
    if ((event->modifiers() & Qt::ShiftModifier) && m_anker.isValid() && m_anker.row() != hier.row()) {
        QList<int> reihen;
        for (int i = std::min(hier.row(), m_anker.row()); i <= std::max(hier.row(), m_anker.row()); ++i)
            reihen.append(i);
        setzeHaken(reihen, Qt::Checked);
    }
    m_anker = hier.siblingAtColumn(0);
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
    // A button let go while the rows were extracted ends the drag before it began.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        delete daten;
        return;
    }
    auto *drag = new QDrag(this); // Qt deletes it when the drag is over
    drag->setMimeData(daten);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace kasto
