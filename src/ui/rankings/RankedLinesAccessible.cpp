/*
 * Presents a RankedLinesCanvas as an accessible table. Accessible row 0 is the header row, row 1
 * is the benchmark line when the canvas has one, and the remaining rows are the other lines.
 * lineOf and focusedItem convert between those rows and the canvas's line indices and its keyboard
 * target m_key. Subclasses supply header names, column titles, cell texts and the mapping from
 * columns to header cells. This class derives roles, names, states, rectangles and actions from
 * them and routes actions back to the canvas: sorting, toggling a pin, or opening a line's menu.
 * installRankingsAccessibility registers both view factories once.
 */
#include "ui/rankings/RankedLinesAccessible.h"

#include "model/ChartFocus.h"
#include "ui/rankings/RankedLinesCanvas.h"

#include <QPointer>

namespace kv {

using a11y::Item;

RankedLinesAccessible::RankedLinesAccessible(RankedLinesCanvas *canvas, const QString &name)
    : PaintedTableAccessible(canvas, QAccessible::Table, name)
{
}

RankedLinesCanvas *RankedLinesAccessible::canvas() const { return static_cast<RankedLinesCanvas *>(widget()); }

std::optional<int> RankedLinesAccessible::lineOf(int row) const
{
    if (row <= 0)
        return std::nullopt;
    const bool bench = canvas()->hasBenchmarkLine();
    if (bench && row == 1)
        return -1;
    return row - 1 - (bench ? 1 : 0);
}

QString RankedLinesAccessible::tickerOf(int line) const
{
    return line < 0 ? canvas()->benchmarkTicker() : canvas()->lineTicker(line);
}

QString sortedTitle(const QString &title, bool ascending)
{
    return title + (ascending ? QStringLiteral(", sorted ascending") : QStringLiteral(", sorted descending"));
}

QString RankedLinesAccessible::headerText(int column) const
{
    const QString name = headerName(column);
    const auto cell = headerCell(column);
    const RankedLinesCanvas::SortedBy sorted = canvas()->sortedBy();
    // The header cell is compared in the canvas's own numbering with sortedBy().cell. A column
    // without a header cell reads just its name.
    return cell && *cell == sorted.cell ? sortedTitle(name, sorted.ascending) : name;
}

int RankedLinesAccessible::itemCount() const
{
    // The leading 1 is the header row.
    return 1 + (canvas()->hasBenchmarkLine() ? 1 : 0) + canvas()->otherCount();
}

int RankedLinesAccessible::cellCount(int) const { return columnCount(); }

int RankedLinesAccessible::columnCount() const { return canvas()->lineCellCount(); }

QRectF RankedLinesAccessible::columnSpan(int column) const { return canvas()->lineCellSpan(column); }

QAccessible::Role RankedLinesAccessible::itemRole(Item item) const
{
    // A cell of -1 stands for the row object itself rather than one of its cells.
    if (item.cell < 0)
        return QAccessible::Row;
    return item.row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QString RankedLinesAccessible::itemText(Item item, QAccessible::Text t) const
{
    // line is none only for row 0, and row 0 returns inside the Name branch before *line is read.
    const std::optional<int> line = lineOf(item.row);
    if (t == QAccessible::Name) {
        if (item.row == 0)
            return item.cell < 0 ? QStringLiteral("Column headers") : headerText(item.cell);
        if (item.cell < 0)
            return lineName(*line);
        // A cell says which line and column it is in, as a screen reader
        // moving along a row or down a column reads no header:
        // "AMZN, Return, +14.7%, rank 1 of 11".
        const QString title = columnTitle(item.cell);
        const QString value = cellText(*line, item.cell);
        if (title.isEmpty())
            return value;
        return tickerOf(*line) + QStringLiteral(", ") + title + QStringLiteral(", ") + value;
    }
    // The benchmark's row says what it is.
    if (t == QAccessible::Description && line && *line < 0 && item.cell < 0)
        return QStringLiteral("Benchmark");
    return {};
}

QAccessible::State RankedLinesAccessible::itemState(Item item) const
{
    QAccessible::State s = PaintedViewAccessible::itemState(item);
    const RankedLinesCanvas::Target &key = canvas()->m_key;
    if (item.row == 0) {
        // Only header cells that map to a canvas header cell can be focused. One is focused while
        // the canvas has focus and its key sits on that header cell.
        if (item.cell >= 0 && headerCell(item.cell)) {
            s.focusable = true;
            s.focused = canvas()->hasFocus() && key.kind == RankedLinesCanvas::Target::header
                        && key.index == *headerCell(item.cell);
        }
        return s;
    }
    // A cell takes the keyboard from Left and Right; the focused one is
    // marked by the view.
    s.focusable = true;
    // Its cells are pinned with the line: Space on a cell pins it.
    const int line = *lineOf(item.row);
    s.checkable = true;
    s.checked = canvas()->focus().pinned().contains(tickerOf(line));
    if (item.cell >= 0)
        return s;
    s.selectable = true;
    // A row is selected while the key is on its line, in any cell. It is focused only when the key
    // covers the whole row (cell < 0); a cell under the key is marked by the view.
    s.selected = line < 0 ? key.kind == RankedLinesCanvas::Target::benchmark
                          : key.kind == RankedLinesCanvas::Target::line && key.index == line;
    s.focused = s.selected && key.cell < 0 && canvas()->hasFocus();
    return s;
}

QRect RankedLinesAccessible::itemRect(Item item) const
{
    const RankedLinesCanvas *c = canvas();
    QRectF row;
    if (item.row == 0) {
        row = c->headerRect();
    } else {
        const int line = *lineOf(item.row);
        row = line < 0 ? c->benchmarkLineRect().value_or(QRectF()) : c->lineRect(line);
    }
    if (item.cell >= 0) {
        // Cells of scrolled columns lie where the canvas shows them now.
        const QRectF span = c->toCanvas(columnSpan(item.cell));
        // A cell keeps its row's vertical extent and takes its column's span, moved by toCanvas to
        // where sideways scrolling shows it now.
        row = QRectF(span.left(), row.top(), span.width(), row.height());
    }
    // Only what shows of the canvas in its scrollers.
    return row.toAlignedRect() & c->visibleRegion().boundingRect();
}

QStringList RankedLinesAccessible::itemActions(Item item) const
{
    if (item.row == 0)
        return item.cell >= 0 && headerCell(item.cell) ? QStringList{QAccessibleActionInterface::pressAction()}
                                                       : QStringList{};
    // Data cells have no actions; pressing and toggling belong to the row.
    if (item.cell >= 0)
        return {};
    QStringList actions{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()};
    // Only non-benchmark lines offer a menu, as the canvas shows line menus for those alone.
    if (*lineOf(item.row) >= 0)
        actions.append(QAccessibleActionInterface::showMenuAction());
    return actions;
}

void RankedLinesAccessible::doItemAction(Item item, const QString &action)
{
    RankedLinesCanvas *c = canvas();
    if (item.row == 0) {
        // Pressing a header goes through the canvas's activate, as a click does, which sorts and
        // announces the new order.
        if (const auto cell = headerCell(item.cell))
            c->activate({RankedLinesCanvas::Target::header, *cell});
        return;
    }
    const int line = *lineOf(item.row);
    if (action == QAccessibleActionInterface::showMenuAction()) {
        c->showLineMenu(line, c->mapToGlobal(c->lineRect(line).center().toPoint()));
        return;
    }
    // Every row action other than the menu, press or toggle, toggles the line's pin.
    c->focus().toggle(tickerOf(line));
}

std::optional<Item> RankedLinesAccessible::focusedItem() const
{
    const RankedLinesCanvas::Target &key = canvas()->m_key;
    const int bench = canvas()->hasBenchmarkLine() ? 1 : 0;
    switch (key.kind) {
    case RankedLinesCanvas::Target::header:
        // Finds the column whose header cell is the key's index; a header cell shown in no column
        // gives none.
        for (int column = 0; column < columnCount(); ++column)
            if (headerCell(column) == key.index)
                return Item{0, column};
        return std::nullopt;
    case RankedLinesCanvas::Target::benchmark:
        // A key cell past the last column falls back to -1, the whole row.
        return Item{1, key.cell < columnCount() ? key.cell : -1};
    case RankedLinesCanvas::Target::line:
        return Item{1 + bench + key.index, key.cell < columnCount() ? key.cell : -1};
    case RankedLinesCanvas::Target::none:
        break;
    }
    return std::nullopt;
}

void installRankingsAccessibility()
{
    // The comma expression runs both registrations when the static is first initialised; later
    // calls do nothing.
    static const bool once = (a11y::registerView("kv::RankingTable", makeRankingTableAccessible),
                              a11y::registerView("kv::MultiPeriodGrid", makeMultiPeriodGridAccessible), true);
    Q_UNUSED(once);
}

} // namespace kv
