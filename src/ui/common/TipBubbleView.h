#pragma once

#include "store/Tips.h"

#include <QString>
#include <QWidget>

namespace kv {

// Which side of a control a bubble stands on, or which side of a bubble
// carries its arrow.
enum class VerticalEdge { top, bottom };

// The texts of a tip's bubble.
struct TipText {
    QString title;
    QString body;
    bool compact = false; // one line instead of the full form
};
TipText tipText(Tip tip);

// The arrow of a bubble: a triangle from the top corners to the middle of
// the bottom edge, or turned to point up.
class TipTriangle : public QWidget {
    Q_OBJECT
public:
    TipTriangle(bool pointsUp, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {16, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pointsUp;
};

// The brand-coloured callout of one tip with its arrow and a "Got it"
// button, which dismisses the tip for good. It keeps its ideal size.
class TipBubbleView : public QWidget {
    Q_OBJECT
public:
    TipBubbleView(Tip tip, VerticalEdge arrowEdge, int inset, Tips &tips, QWidget *parent = nullptr);

    Tip tip() const { return m_tip; }
    VerticalEdge arrowEdge() const { return m_arrowEdge; }
    // The arrow's left corner, in this widget's coordinates.
    QPoint arrowPosition() const;

private:
    Tip m_tip;
    VerticalEdge m_arrowEdge;
    TipTriangle *m_arrow;
};

} // namespace kv
