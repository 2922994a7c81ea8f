#pragma once

#include "ui/common/PaintedAccessible.h"

#include <QRectF>

#include <optional>

namespace kv {

class RankedLinesCanvas;

// A ranked-lines canvas read as a table: its first row holds the column
// headers (pressing one sorts), then the benchmark's line and the other
// lines, each a row of cells. The row under the keyboard is focused and
// selected; a pinned row is checked; pressing a row pins or unpins it.
class RankedLinesAccessible : public a11y::PaintedTableAccessible {
public:
    RankedLinesAccessible(RankedLinesCanvas *canvas, const QString &name);

    // Cells per row, headers included: the canvas's cells of a line.
    int columnCount() const override;
    // A header cell's name, with its sort order when the lines are sorted by it.
    QString headerText(int column) const;
    // What a header cell is called ("Return", "Ticker and name").
    virtual QString headerName(int column) const = 0;
    // What a data cell says before its value ("Return"); nothing where the
    // value says it (the ticker).
    virtual QString columnTitle(int column) const = 0;
    // The canvas's header cell of a column (the one a click sorts by), if it has one.
    virtual std::optional<int> headerCell(int column) const = 0;
    // A line's cell text; line -1 is the benchmark's.
    virtual QString cellText(int line, int column) const = 0;
    // What a line is called: its ticker and name.
    virtual QString lineName(int line) const = 0;
    // A column's horizontal extent in the canvas.
    QRectF columnSpan(int column) const;

    int itemCount() const override;
    int cellCount(int row) const override;
    QAccessible::Role itemRole(a11y::Item item) const override;
    QString itemText(a11y::Item item, QAccessible::Text t) const override;
    QAccessible::State itemState(a11y::Item item) const override;
    QRect itemRect(a11y::Item item) const override;
    QStringList itemActions(a11y::Item item) const override;
    void doItemAction(a11y::Item item, const QString &action) override;
    std::optional<a11y::Item> focusedItem() const override;

protected:
    RankedLinesCanvas *canvas() const;
    // The line of an accessible row (-1 for the benchmark's), none for the header row.
    std::optional<int> lineOf(int row) const;
    QString tickerOf(int line) const;
};

// A header's title as read while the lines are sorted by it: "vs SPY, sorted descending".
QString sortedTitle(const QString &title, bool ascending);

QAccessibleInterface *makeRankingTableAccessible(QObject *table);
QAccessibleInterface *makeMultiPeriodGridAccessible(QObject *grid);
// Gives the rankings table and the multi-period grid their accessible interfaces.
void installRankingsAccessibility();

} // namespace kv
