#pragma once

#include "ui/common/PaintedAccessible.h"

#include <QAccessible>
#include <QList>
#include <QStringList>

namespace kv::test {

// What screen readers are told while it lives: the names of the objects
// said to have the keyboard, in order, with their ids, and each change of
// a checked state with the name and state of its object as sent.
class HeardFocus {
public:
    HeardFocus()
    {
        a11y::observeAnnouncements([this](QAccessibleEvent *event) {
            QAccessibleInterface *object = event->accessibleInterface();
            if (event->type() == QAccessible::Focus) {
                names.append(object->text(QAccessible::Name));
                objects.append(QAccessible::uniqueId(object));
            } else if (event->type() == QAccessible::StateChanged
                       && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked) {
                checked.append({object->text(QAccessible::Name), bool(object->state().checked)});
            }
        });
    }
    ~HeardFocus() { a11y::observeAnnouncements({}); }
    HeardFocus(const HeardFocus &) = delete;
    HeardFocus &operator=(const HeardFocus &) = delete;

    QStringList names;
    QList<QAccessible::Id> objects;
    struct Checked {
        QString name;
        bool checked = false;
    };
    QList<Checked> checked;
};

} // namespace kv::test
