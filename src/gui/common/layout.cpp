#include "gui/common/layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kasto {

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

namespace {
// What a control keeps clear of its frame's edge.
constexpr int kRand = 3;
} // namespace

int rechterRand(const QWidget *w)
{
    int rand = 0;
    for (const QWidget *k : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!k->isHidden())
            rand = std::max(rand, k->geometry().right() + 1 + kRand);
    }
    return rand;
}

void passeAn(QWidget *root)
{
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        int noetig = w->sizeHint().width();
        if (auto *b = qobject_cast<QPushButton *>(w)) // the style's minimum width does not count
            noetig = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 12;
        const int fehlt = noetig - w->width();
        if (fehlt <= 0)
            continue;
        const auto *l = qobject_cast<QLabel *>(w);
        if (qobject_cast<QPushButton *>(w)) {
            // About its centre, but not out over the left edge of its frame.
            const int links = std::max(w->x() - (fehlt + 1) / 2, std::min(w->x(), kRand));
            w->setGeometry(links, w->y(), w->width() + fehlt + 1, w->height());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)
                 || (l && !l->wordWrap() && !l->text().isEmpty())) {
            w->resize(w->sizeHint().width(), w->height());
        }
    }
}

} // namespace kasto
