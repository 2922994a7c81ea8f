/*
 * Orders a root widget's Tab-reachable descendants by their position and links them into the focus
 * chain. Candidates are sorted by top, then left, in root coordinates. The list is then cut into
 * rows, each re-sorted by left edge, while a container holding later candidates is placed alone
 * first.
 */
#include "ui/common/VisualTabOrder.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

namespace kv {

QList<QWidget *> visualTabOrder(const QWidget &root)
{
    struct Item {
        QWidget *widget;
        QRect at;
    };
    QList<Item> items;
    for (QWidget *w : root.findChildren<QWidget *>()) {
        // Skips separate windows, hidden, disabled and non-Tab widgets, and widgets with a focus
        // proxy.
        if (w->isWindow() || !w->isVisibleTo(&root) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || w->focusProxy())
            continue;
        // Mapped into root coordinates so that widgets in different containers compare.
        items.append({w, QRect(w->mapTo(&root, QPoint()), w->size())});
    }
    // A stable sort, so widgets with the same top-left keep findChildren order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.at.top() != b.at.top() ? a.at.top() < b.at.top() : a.at.left() < b.at.left();
    });

    QList<QWidget *> order;
    order.reserve(items.size());
    for (qsizetype first = 0; first < items.size();) {
        // A control that holds others comes first, alone: what it holds
        // forms rows of its own.
        QWidget *head = items[first].widget;
        // Checks every later item, not only those in the coming row.
        if (std::any_of(items.begin() + first + 1, items.end(),
                        [head](const Item &item) { return head->isAncestorOf(item.widget); })) {
            order.append(head);
            ++first;
            continue;
        }
        const QRect row = items[first].at;
        qsizetype end = first + 1;
        // A control joins while its centre is no lower than the first one's bottom. With the first
        // spanning y 10..29, a 20-tall control at y 18 has centre 27 and joins; one at y 22 has
        // centre 31 and starts the next row.
        while (end < items.size() && items[end].at.center().y() <= row.bottom())
            ++end;
        std::stable_sort(items.begin() + first, items.begin() + end,
                         [](const Item &a, const Item &b) { return a.at.left() < b.at.left(); });
        for (qsizetype i = first; i < end; ++i)
            order.append(items[i].widget);
        first = end;
    }
    return order;
}

void chainTabOrder(const QList<QWidget *> &widgets)
{
    // Each call places widgets[i + 1] right after widgets[i]; a list of fewer than two does
    // nothing.
    for (qsizetype i = 0; i + 1 < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i], widgets[i + 1]);
}

} // namespace kv
