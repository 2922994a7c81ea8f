#pragma once

#include "store/Tips.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>

class QTextLayout;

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

// The arrow of a bubble in `rect`: a triangle from the top corners to the
// middle of the bottom edge, or turned to point up.
QPainterPath tipTriangle(const QRectF &rect, bool pointsUp);

class TipBubbleView;

// The bubble's "Got it" capsule: a real button, so it takes the keyboard,
// drawn by hand so that it fades with its bubble.
class TipGotItButton : public QPushButton {
    Q_OBJECT
public:
    TipGotItButton(TipBubbleView *bubble);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TipBubbleView *m_bubble;
};

// The brand-coloured callout of one tip with its arrow and a "Got it"
// button, which dismisses the tip for good. It keeps its ideal size.
//
// Everything is drawn by the bubble itself at its own opacity, and its
// shadow by a sibling under it: no graphics effects, which leave a bubble
// shown before its page is on screen unpainted. The bubble takes pointer
// events only over its body and arrow.
class TipBubbleView : public QWidget {
    Q_OBJECT
public:
    static constexpr int arrowWidth = 16;
    static constexpr int arrowHeight = 8;

    TipBubbleView(Tip tip, VerticalEdge arrowEdge, int inset, Tips &tips, QWidget *parent = nullptr);
    ~TipBubbleView() override;

    Tip tip() const { return m_tip; }
    VerticalEdge arrowEdge() const { return m_arrowEdge; }
    // The bubble stands on the other side of its control (it had no room).
    void setArrowEdge(VerticalEdge edge);
    // The widest the bubble may be; a wider bubble wraps its text (the
    // compact form onto more lines, the full form's body narrower), so that
    // its "Got it" stays in the window. 0: no limit.
    void setWidthLimit(int width);
    int widthLimit() const { return m_widthLimit; }
    QPushButton *gotItButton() const;
    // The arrow's left corner, in this widget's coordinates.
    QPoint arrowPosition() const;
    // The rounded body, in this widget's coordinates.
    QRect bodyRect() const;
    // Body and arrow as one outline, for the shadow.
    QPainterPath outline() const;

    // 0 invisible .. 1 fully shown; the fade of the anchor drives it.
    qreal level() const { return m_level; }
    void setLevel(qreal level);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places the text and button for the current limits and takes the size they need.
    void lay();
    QFont titleFont() const;
    QFont bodyFont() const;
    // The compact form's "Title  body" laid out in lines of `width`.
    std::unique_ptr<QTextLayout> compactText(qreal width) const;

    Tip m_tip;
    VerticalEdge m_arrowEdge;
    int m_inset;
    TipText m_text;
    TipGotItButton *m_gotIt;
    QPointer<QWidget> m_shadow;
    qreal m_level = 1;
    int m_widthLimit = 0;
    bool m_wrapped = false; // the compact form on more than one line
    QSize m_bodySize;
    QRect m_bulb, m_title, m_body; // relative to the body's top left
};

} // namespace kv
