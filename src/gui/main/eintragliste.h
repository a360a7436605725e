#pragma once
// The main window's entry list. Beyond one row at a time: Space ticks or unticks every
// highlighted row, a check box clicked with Shift ticks the rows from the one ticked last, a
// double-click or Enter opens a row, and highlighted or ticked rows can be dragged out.

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>

class QMimeData;

namespace kasto {

class EintragListe : public QTreeWidget
{
    Q_OBJECT

public:
    explicit EintragListe(QWidget *parent = nullptr);

    // Where a row's check box lies on the viewport.
    QRect kaestchen(const QTreeWidgetItem *row) const;
    // The highlighted rows, top to bottom: as rows and as row numbers.
    QList<QTreeWidgetItem *> hervorgehobene() const;
    QList<int> hervorgehobeneReihen() const;
    // One check state for many rows (by number, ascending) at once, with a single repaint.
    void setzeHaken(const QList<int> &reihen, Qt::CheckState state);
    // The rows a drag out of the list takes: all ticked rows when it starts on a ticked row,
    // else the highlighted ones.
    QList<QTreeWidgetItem *> zeilenZumZiehen() const;

    // Makes the data of a drag out of the list; nullptr: no drag.
    std::function<QMimeData *(const QList<QTreeWidgetItem *> &zeilen)> ziehDaten;

signals:
    // A double-click beside the check box, or Enter, on this row.
    void zeileOeffnen(QTreeWidgetItem *row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QPersistentModelIndex m_anker; // the row last ticked by hand
};

} // namespace kasto
