#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"

#include <QDateTime>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kv {

// The picture every chart export produces: a white card 1200 points wide
// with the list's name, the period, the returns chart frozen at the last
// date and a footer naming the product.
namespace ChartExportCard {

inline constexpr qreal width = 1200;
inline constexpr qreal chartHeight = 560;

struct Texts {
    QString title;       // the list's name, verbatim
    QString period;      // the period chip
    bool scenario = false; // the chip carries the scenario clock
    QString dates;       // "Jan 2, 2024 → Dec 31, 2024"
    QString benchmark;   // "· vs SPY" or "· vs SPY · Log scale"
    QString count;       // "12 tickers · Total return over the period"
    QString site;        // "kestrelview.com · Jan 31, 2025"
    bool operator==(const Texts &) const = default;
};

Texts texts(const ComparisonList &list, const Comparison &comparison, bool logScale, const QDateTime &exported);

// The latest last point over all series; none without points.
std::optional<qint64> exportDate(const Comparison &comparison);

// The card's height for these texts.
qreal height(const Texts &texts);
// Where the chart stands inside the card.
QRectF chartRect(const Texts &texts);

// The light palette the card is drawn in, whatever the application shows.
QPalette lightPalette();

// Paints the card at the origin; `chart` paints the chart into its rectangle.
void paint(QPainter &painter, const Texts &texts, const std::function<void(QPainter &, const QRectF &)> &chart);

} // namespace ChartExportCard
} // namespace kv
