#pragma once

#include "store/Store.h"

#include <QPushButton>

class QTimer;

namespace kv {

// The toolbar button that reloads the selection's prices past the cache.
// A spinner stands in for its icon while prices load, and after a click for
// at least 0.7 s; it is disabled from a click until then.
class RefreshButton : public QPushButton {
    Q_OBJECT
public:
    explicit RefreshButton(Store &store, QWidget *parent = nullptr);

    bool spinning() const { return m_spinning; }
    // Whether the spinner shows (spinning, or the store is loading).
    bool busy() const;
    QString helpText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clickedNow();
    void settle();
    void follow();

    Store &m_store;
    bool m_spinning = false;
    QTimer *m_wait = nullptr;
    QTimer *m_spin = nullptr;
    int m_angle = 0;
};

} // namespace kv
