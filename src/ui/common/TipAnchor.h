#pragma once

#include "ui/common/TipBubbleView.h"

#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace kv {

// Watches the control and each of its ancestors below `host`, so that a
// view laid over the control in `host` follows it when any of them moves.
void watchUpTo(QWidget *control, QWidget *host, QObject *filter);

// Shows a tip's bubble at a control while the registry has that tip active:
// above the control (edge top) or below it (edge bottom), 4 points from its
// edge, its leading edge in line with the control's. The bubble lives in
// `host` (an ancestor of the control), drawn over the control's neighbours.
class TipAnchor : public QObject {
    Q_OBJECT
public:
    static constexpr int gap = 4;

    TipAnchor(Tip tip, VerticalEdge edge, int inset, Tips &tips, QWidget *control, QWidget *host);
    ~TipAnchor() override;

    // The bubble while it shows or fades out.
    TipBubbleView *bubble() const { return m_bubble; }
    // A part of `host` the bubble must never cover (the page's title row):
    // a bubble above the control that would reach it stands below instead.
    void setKeepClear(QWidget *widget);
    // A control the bubble never covers when it stands below its own (the
    // field being typed in): it then stands below that one too.
    void setNeverCover(QWidget *widget);

    // Room kept between a bubble and the host's trailing edge.
    static constexpr int margin = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void place();

    Tip m_tip;
    VerticalEdge m_edge;
    int m_inset;
    Tips &m_tips;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_host;
    QPointer<TipBubbleView> m_bubble;
    QPointer<QWidget> m_keepClear;
    QPointer<QWidget> m_neverCover;
    QVariantAnimation *m_fade;
};

// Lights a ring around a control each time the registry pulses its tip:
// a faint brand fill behind the control and a brand line over it, 6 points
// beyond it on every side, for 1.1 seconds, then fading over 0.6 seconds.
class TipPulse : public QObject {
    Q_OBJECT
public:
    static constexpr int outset = 6;
    static constexpr int litMs = 1100;

    // The ring is drawn in `host`, an ancestor of the control.
    TipPulse(Tip tip, qreal cornerRadius, Tips &tips, QWidget *control, QWidget *host);
    ~TipPulse() override;

    // 0 dark .. 1 lit.
    qreal level() const { return m_level; }
    bool lit() const { return m_lit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLit(bool lit);
    void place();

    Tip m_tip;
    qreal m_radius;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_fill;
    QPointer<QWidget> m_stroke;
    QVariantAnimation *m_animation;
    qreal m_level = 0;
    bool m_lit = false;
};

} // namespace kv
