#pragma once

#include "model/Comparison.h"
#include "store/Store.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace kv {

// Gives the summary strip its accessible interface: one text per card.
void installSummaryStripAccessibility();
class SummaryStrip;
// Reads out what the strip now sums up ("11 tickers, leader TSLA +13.5%")
// to a screen reader, wherever the keyboard is.
void announceSummary(const SummaryStrip &strip, qsizetype tickers);

// The four summary cards of a loaded comparison: leader, worst performer,
// the benchmark's return and how many tickers beat it. Follows the store's
// comparison and the selected list's benchmark.
// A value that changes rolls over: its changed characters slide up out of
// the line while the new ones slide in from below.
class SummaryStrip : public QWidget {
    Q_OBJECT
public:
    enum class Tone { secondary, positive, negative };
    struct Card {
        QString title;                   // as given; drawn upper-cased
        std::optional<QString> ticker;
        QString value;                   // the text shown
        Tone tone = Tone::secondary;
        bool operator==(const Card &) const = default;
    };

    static QList<Card> cards(const Comparison &comparison, const QString &benchmark);
    // Shows `cards`, rolling the values that changed.
    void showCards(QList<Card> cards);

    // One character of a rolling value: where it stands `progress` of the
    // way from the old text to the new. The characters the two texts share
    // in order stay on the line (moving sideways where the text around them
    // grew or shrank); the old text's others go up and out while the new
    // text's others come up from below, `lineHeight` away.
    struct Glyph {
        QString text;
        qreal x = 0;       // from the text's left edge
        qreal dy = 0;      // from the baseline, down positive
        qreal opacity = 1;
        bool incoming = false;  // part of the new text
        bool staying = false;   // the same in both texts
    };
    static QList<Glyph> roll(const QString &from, const QString &to, const QFont &font, qreal lineHeight,
                             qreal progress);
    // A roll's characters and their places in both texts, at progress 0;
    // at(), cheap, places them at any progress.
    struct RollStep {
        QString text;
        qreal fromX = 0;
        qreal toX = 0;
        bool incoming = false;
        bool staying = false;
        Glyph at(qreal lineHeight, qreal progress) const;
    };
    static QList<RollStep> rollSteps(const QString &from, const QString &to, const QFont &font);

    explicit SummaryStrip(Store &store, QWidget *parent = nullptr);
    const QList<Card> &shown() const { return m_cards; }
    // Where the card at `index` lies.
    QRectF cardRect(int index) const;
    // What the card at `index` says: "Leader: AAPL +10.7%".
    QString cardText(int index) const;
    // What a card draws for its ticker and value at the current width.
    QString shownTicker(int index) const;
    QString shownValue(int index) const;
    bool rolling() const;
    // How far the roll has come (0 to 1; 1 when still).
    qreal rollProgress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A card's texts laid out for the current width: shaping them at every
    // frame of a roll cost more than the rest of the page's paint.
    struct Laid {
        QStaticText title;
        std::optional<QStaticText> ticker;
        qreal valueX = 0;
        QStaticText value;              // elided to the room left
        QList<RollStep> steps;          // empty: the value does not roll
    };

    void follow();
    void layOut();
    const QStaticText &glyph(const QString &text);
    QColor toneColour(Tone tone) const;
    Store &m_store;
    QList<Card> m_cards;
    QList<Card> m_from;  // what each card showed when the roll began
    qreal m_progress = 1;
    QVariantAnimation *m_roll = nullptr;
    QList<Laid> m_laid;
    bool m_laidOut = false;
    QHash<QString, QStaticText> m_glyphs;  // the rolling characters
    // Round the lines of the values that roll: what each frame of a roll repaints.
    QRect m_rollArea;
};

} // namespace kv
