#pragma once

#include "model/RelatedResponse.h"
#include "ui/page/RelatedCard.h"

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

namespace kv {

// The pill of one related ticker: a tinted plus and the symbol on a capsule.
// A click adds the ticker (clicked()); while the bar says it is hovered the
// pill lights up in its tint and shows its card 28 points below its top-left
// corner, floating over the window.
class RelatedPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int pillHeight = 24;
    // How far below the pill's top the card hangs.
    static constexpr int cardOffset = 28;
    // The least room the card keeps from the window's left and right edges.
    static constexpr int edgeMargin = 8;

    explicit RelatedPill(RelatedTicker item, QWidget *parent = nullptr);
    ~RelatedPill() override;

    const RelatedTicker &item() const { return m_item; }
    // Shows another ticker: a strip that changes keeps its pills.
    void setItem(RelatedTicker item);

    bool hovering() const { return m_hovering; }
    // Lights the pill and opens its card, or dims it and closes the card,
    // with a short ease-out.
    void setHovering(bool on);
    // The card while it is open or fading out.
    RelatedCard *card() const { return m_card; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The pointer entered (true) or left (false) the pill.
    void hoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void describe();
    QFont tickerFont() const;
    void placeCard();

    RelatedTicker m_item;
    bool m_hovering = false;
    qreal m_highlight = 0;  // 0 plain .. 1 hovered
    QVariantAnimation *m_animation;
    QPointer<RelatedCard> m_card;
};

} // namespace kv
