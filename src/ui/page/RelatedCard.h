#pragma once

#include "model/RelatedCardContent.h"
#include "model/RelatedResponse.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace kv {

// The card that explains why a ticker is related: header, divider and a grid
// of captioned rows, on a rounded background with a soft shadow. It floats
// over the window's other views and lets the pointer through to them.
class RelatedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 330;
    static constexpr qreal cornerRadius = 12;

    explicit RelatedCard(const RelatedTicker &item, QWidget *parent = nullptr);

    const RelatedCardContent &content() const { return m_content; }
    // Where the card's top-left corner lies in this widget; the margin
    // around it holds the shadow.
    QPoint cardOrigin() const;
    // The card itself, without the shadow margin.
    QWidget *frame() const { return m_frame; }

    // Shows the card and fades it in, or fades it out and hides it; both
    // start from the current opacity.
    void fadeIn();
    void fadeOut();
    bool isFadingOut() const { return m_fadingOut; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeTo(qreal opacity);

    RelatedCardContent m_content;
    QWidget *m_frame;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_fade;
    bool m_fadingOut = false;
};

} // namespace kv
