#pragma once

#include "model/HelpTopic.h"
#include "store/Store.h"

#include <QToolButton>

namespace kv {

// The question-mark button beside a metric or feature: it sets
// Store.helpTopic, and the main window shows that topic's help sheet.
// The glyph is drawn at `size` + 2 points in the brand colour, filled while
// the pointer is over it; only its circle takes clicks.
class HelpButton : public QToolButton {
    Q_OBJECT
public:
    HelpButton(Store &store, HelpTopic topic, int size, QWidget *parent = nullptr);
    HelpTopic topic() const { return m_topic; }
    // The glyph's size in points.
    qreal glyphSize() const { return m_size + 2; }
    bool hovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF glyphRect() const;

    HelpTopic m_topic;
    int m_size;
    bool m_hovering = false;
};

} // namespace kv
