#pragma once

#include "ui/rankings/RankingTableModel.h"

#include <QColor>
#include <QHash>
#include <QPair>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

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

    // Link boxes that would run past the column go to the end of the name
    // line, and the name gives way to them.
    IdentityLayout(const QString &ticker, const QString &name, qreal width, bool flagged);
    // The width the ticker (and its flag) and its link boxes take on one
    // line, with a gap after.
    static qreal tickerLineWidth(const QString &ticker, bool flagged);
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

    // The text size of each value column, one for all its cells; the usual
    // sizes when absent.
    using TextSizes = QHash<RankingTableModel::Column, qreal>;
    const TextSizes *textSizes = nullptr;

    // What a value cell shows, and the room its badge and chip take at its right.
    struct ValueCell {
        QString text;
        QColor colour;
        bool bold = false;
        qreal decorations = 0;
    };
    // Price, market cap or a metric; none for an incomplete line's metrics
    // ("NA"). Without a widget, the cell has no colour.
    std::optional<ValueCell> valueCell(RankingTableModel::Column column, const QWidget *widget) const;
    static qreal usualTextSize(RankingTableModel::Column column);

    // The rank tint's opacity under a metric cell.
    static qreal tintStrength(bool dark) { return dark ? 0.13 : 0.1; }
    // The width of a rank badge for a rank number.
    static qreal badgeWidth(int rank);

    // The text of a metric cell: the column's value as drawn.
    static QString metricText(const RankRow &row, RankingTableModel::Column column);

    qreal sizeOf(RankingTableModel::Column column) const;
    // Draws into `line` (the line's rectangle); colours from `widget` now.
    void paint(QPainter &p, const QRectF &line, const QWidget *widget) const;
};

// Fits the value columns to what the lines show: each column gets the
// largest size, down to three quarters of the usual one, at which all its
// values fit; a column that is too narrow even then, or for its header
// title, is widened. The lines are measured once: a new table width is
// fitted again without measuring every value anew.
class ColumnFit {
public:
    using Column = RankingTableModel::Column;

    ColumnFit() = default;
    // Takes the lines' values; measured when fitting, or a column at a
    // time before.
    ColumnFit(const std::vector<RankingRow> &rows, const QString &benchmark);
    // Measures one more column's values; false once all are measured.
    bool measureNext();
    // Widens the columns of `layout` that need it; each value column's text size.
    RankingRow::TextSizes fit(RankingTableModel::Layout &layout) const;

private:
    struct Value {
        QString text;
        bool bold = false;
        qreal decorations = 0;
    };
    // The widest a column's value and its decorations get at a whole size.
    qreal widest(Column column, int size) const;
    static int smallestOf(Column column);
    // What each column needs, from its values and header title.
    void need() const;

    QString m_benchmark;
    QHash<Column, QList<Value>> m_values;
    size_t m_measured = 0; // columns measured ahead
    mutable bool m_needed = false;
    mutable QHash<Column, qreal> m_needs;
    mutable std::array<qreal, 9> m_comfortable{};
    qreal m_tickerLine = 0;
    mutable QHash<QPair<int, int>, qreal> m_widest; // by column and size
};

} // namespace kv
