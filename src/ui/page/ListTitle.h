#pragma once

#include "store/Store.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedLayout;

namespace kv {

// The page's large title for one of the user's own lists: a double-click
// turns it into a field; Return or focus leaving it renames the list
// through the store, Escape gives up. Follows the store's selection.
class ListTitle : public QWidget {
    Q_OBJECT
public:
    explicit ListTitle(Store &store, bool editable = true, QWidget *parent = nullptr);

    bool editable() const { return m_editable; }
    void setEditable(bool editable);
    bool editing() const { return m_editing; }
    QString draft() const;
    QLabel *title() const { return m_title; }
    QLineEdit *field() const { return m_field; }
    // The tooltip's text as shown.
    QString tooltipText() const;

    void beginEditing();
    // Ends editing and renames once; nothing when not editing.
    void commit();
    void cancel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void setEditing(bool editing);
    void commitAfterClick();

    Store &m_store;
    bool m_editable;
    bool m_editing = false;
    std::optional<QUuid> m_listID;
    QString m_name;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_editor = nullptr;
    QLineEdit *m_field = nullptr;
};

} // namespace kv
