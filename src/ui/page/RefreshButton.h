#pragma once

#include "store/Store.h"

#include <QPointer>
#include <QPushButton>

class QTimer;

namespace kv {

class Spinner;

// The toolbar button that reloads the selection's prices past the cache.
// A spinner stands in for its icon while prices load, and after a click for
// at least 0.7 s; it is disabled from a click until then. Reached with Tab,
// pressed with Space or Return.
class RefreshButton : public QPushButton {
    Q_OBJECT
public:
    explicit RefreshButton(Store &store, QWidget *parent = nullptr);

    bool spinning() const { return m_spinning; }
    // Whether the spinner shows (spinning, or the store is loading).
    bool busy() const;
    QString helpText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void clickedNow();
    void settle();
    void follow();

    Store &m_store;
    bool m_spinning = false;
    bool m_hovering = false;
    bool m_returnFocus = false;
    Qt::FocusReason m_returnFocusReason = Qt::OtherFocusReason;
    QPointer<QWidget> m_focusTakenBy;  // where the focus went when disabled
    QTimer *m_wait = nullptr;
    Spinner *m_spinner = nullptr;
};

} // namespace kv
