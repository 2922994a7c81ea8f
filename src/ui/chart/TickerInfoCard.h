#pragma once

#include "model/Comparison.h"
#include "model/MarketRecords.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kv {

// Gives ticker cards their accessible interface: the card's texts.
void installTickerInfoCardAccessibility();

// The small card that describes one ticker over the returns chart: symbol,
// colour and name, what kind of security it is with a few universe facts,
// and the headline metrics of the loaded comparison. Pure drawing: no state
// beyond its fields, no input (pointer events pass through to the chart).
class TickerInfoCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString ticker;
        std::optional<TickerInfo> info;
        std::optional<RankRow> row;
        QString benchmark;
        std::optional<double> benchmarkReturn;
        QColor color; // invalid: the secondary text colour
        bool isPinned = false;
        bool operator==(const Fields &) const = default;
    };

    enum class Tint { positive, negative, secondary, primary };

    struct Metric {
        QString label; // as passed; drawn upper-cased
        QString value;
        Tint tint = Tint::primary;
        bool operator==(const Metric &) const = default;
    };

    static constexpr qreal maxWidth = 440;

    explicit TickerInfoCard(QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    void setFields(const Fields &fields);

    // The benchmark without a row of its own in the comparison.
    static bool isBenchmarkCard(const Fields &fields);
    // "Ticker", "ETF", "Fund", "Stock"; "Benchmark · …" on the benchmark card.
    static QString kindText(const Fields &fields);
    static QStringList details(const Fields &fields);
    // The last detail is the market cap or a fund's assets, which the kind
    // line keeps whole when it is too long.
    static bool hasSizeDetail(const Fields &fields);
    // The kind line as drawn at the current size: the kind text, then
    // separators and details.
    QStringList shownKindLine() const;
    // Empty when the card has no metric row.
    static QList<Metric> metrics(const Fields &fields);
    // Secondary for a missing, non-finite or zero value.
    static Tint signTint(std::optional<double> value);
    static QColor tintColour(Tint tint, const QPalette &palette);

    // The card's size when at most `available` points wide (shadow excluded).
    QSizeF cardSize(qreal available) const;
    // Room around the card for its shadow: the widget is the card plus these.
    static QMargins shadowMargins();
    // Sizes the widget for a card at most `available` wide.
    void fitTo(qreal available);
    // The name as drawn at the current size (elided), empty when not shown.
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Layout;
    Layout layout(qreal cardWidth) const;

    Fields m_fields;
};

} // namespace kv
