#pragma once

#include "ui/rankings/RankingTableModel.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace kv {

// The identity column of a table line fitted to its width: the company name,
// shortened with "…" when it does not fit, and the quote-link boxes after
// the ticker (x from the column's left edge, y from the line's top).
struct IdentityLayout {
    static constexpr qreal textX = 18;
    static constexpr qreal tickerY = 15;
    static constexpr qreal nameY = 31;

    QString name;
    QList<QRectF> links;

    IdentityLayout(const QString &ticker, const QString &name, qreal width, bool flagged);
    // A text's width in a font, raised to the next whole point.
    static qreal measure(const QString &text, const QFont &font);
};

// One line of the rankings table, drawn in one go.
struct RankingRow {
    const RankRow &row;
    int rank = 0;
    bool isBenchmark = false;
    const RankingTableModel::ColumnRanks &ranks;
    QColor color;
    bool isPinned = false;
    bool isLast = false;
    RankingTableModel::Layout layout;
    QString benchmark;
    std::optional<double> benchmarkReturn;

    // The rank tint's opacity under a metric cell.
    static qreal tintStrength(bool dark) { return dark ? 0.13 : 0.1; }
    // The width of a rank badge for a rank number.
    static qreal badgeWidth(int rank);

    // The text of a metric cell: the column's value as drawn.
    static QString metricText(const RankRow &row, RankingTableModel::Column column);

    // Draws into `line` (the line's rectangle); colours from `widget` now.
    void paint(QPainter &p, const QRectF &line, const QWidget *widget) const;
};

} // namespace kv
