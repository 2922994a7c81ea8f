#pragma once

#include "store/Store.h"
#include "ui/chart/ChartHover.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;

namespace kv::HoverDrawing {

// The colours of the cursor layer, read from a palette when it paints.
struct Ink {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor background;
    QColor separator;
    static Ink from(const QPalette &palette);
    // A row's or line's colour, the secondary one when it has none.
    QColor lineColour(const QColor &colour) const { return colour.isValid() ? colour : secondary; }
    // Positive, negative, or secondary for zero and values that are not numbers.
    QColor signColour(double value) const;
};

// The readout panel's title in the user's locale: "Tue, Jun 3, 3:45 PM ET"
// in market time for intraday bars, "Jun 3, 2025" in UTC otherwise.
QString dateTitle(qint64 date, bool intraday);

// Where the readout panel's texts stand. The columns keep their order,
// alignment and nominal places; a column moves right, and the panel
// widens, when its widest text (measured in the font it is drawn in) would
// come closer than the gap to the column before it, and the headings make
// room for the title beside them.
struct PanelText {
    enum class Kind { title, heading, rank, ticker, flag, cap, price, value, more };
    Kind kind = Kind::title;
    QString text;      // the symbol's name for the flag
    QRectF rect;       // from the content origin; a text's advance and line height
    int row = -1;      // -1: the header
    bool operator==(const PanelText &) const = default;
};
struct PanelLayout {
    qreal width = ChartHover::panelWidth; // the card's
    QList<PanelText> texts;
    bool operator==(const PanelLayout &) const = default;
};
PanelLayout panelLayout(qint64 date, bool intraday, const QList<ChartHover::ReadoutRow> &rows);

// The panel's card (below the cursor line) and its contents (above it).
void drawPanelCard(QPainter &painter, const QRectF &panel, const Ink &ink);
void drawPanel(QPainter &painter, const Ink &ink, const PanelLayout &layout, const QList<ChartHover::ReadoutRow> &rows,
               QPointF origin);

// The tag beside the line under the pointer.
struct Tag {
    QRectF rect;          // the card
    QPointF point;        // the marker on the nearest line
    QString name;         // shortened and ellipsised; empty without a universe entry
    QString kind;         // "ETF", "Fund", "Stock · Sector"; empty without one
    QList<double> rowHeights;
    bool operator==(const Tag &) const = default;
};
// The tag for these lines; none when there are none. It keeps `avoidGap`
// clear of the `avoid` rectangles (the readout panel, the benchmark's end
// label) where any place beside its point allows.
inline constexpr qreal avoidGap = 6;
std::optional<Tag> tagLayout(const ChartHover::Nearby &nearby, const Universe &universe, const QRectF &plot,
                             const QList<QRectF> &avoid = {});
// Shortens to at most the name width, ending in "…"; never below 5 characters.
QString fitName(const QString &name);
void drawNearbyTag(QPainter &painter, const Ink &ink, const ChartHover::Nearby &nearby, const Tag &tag);

// The cursor line at the date's axis position.
QRectF cursorLine(const QRectF &plot, double position, double span);

} // namespace kv::HoverDrawing
