#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>

class QWidget;

namespace kv {

class Store;

// Keeps the main window's keyboard focus on something a user can see: when
// the focused control goes away or hides (a page replaced, a field
// closed, a palette that gave back focus to a control that is gone), the
// focus moves to the ticker field of an empty list of one's own, else the
// selected row of the sidebar, else the first control of the detail. A
// list just made and shown empty takes the focus in its ticker field.
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    FocusKeeper(QWidget &window, Store &store, QWidget &sidebar, std::function<QWidget *()> detail);

    // Where the focus goes when it has nowhere to be.
    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    void selectionChanged();
    QWidget *tickerField() const;

    QWidget &m_window;
    Store &m_store;
    QWidget &m_sidebar;
    std::function<QWidget *()> m_detail;
    QSet<QUuid> m_knownLists;
    bool m_checking = false;
};

} // namespace kv
