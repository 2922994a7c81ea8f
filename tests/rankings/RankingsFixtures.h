/*
 * Test helpers for the rankings tests: builders of `RankRow` values, ticker extraction from rows
 * or from table and grid lines, a column-and-row generator for QTest data tables, and pointer and
 * wheel events sent straight to a widget. `rankRow` derives every return-based metric from one net
 * return, so ordering by any of them follows that return, while `manyRows` produces a fixed,
 * repeatable spread of names, gaps and period returns. `lineTintRows` must be called from a
 * `_data` slot, since it adds columns and rows to the current test's table. `hoverAt` and
 * `wheelAt` use `QApplication::sendEvent`, so the widget has handled the event by the time they
 * return.
 */
#pragma once

#include "model/Comparison.h"
#include "support/HeardFocus.h"

#include <QApplication>
#include <QDate>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace kv::test {

// A row with the metrics that matter for ordering and ranking.
inline RankRow rankRow(const QString &ticker, std::optional<double> netReturn, std::optional<double> volatility = 0.2,
                       bool incomplete = false)
{
    // Every return-based metric follows `netReturn`: 0.3 gives vsBenchmark 0.2, cagr 0.15, sharpe
    // 0.9 and maxDrawdown -0.1; a missing return leaves all of them missing.
    RankRow row;
    row.ticker = ticker;
    row.name = ticker + QStringLiteral(" Corporation");
    row.netReturn = netReturn;
    row.vsBenchmark = netReturn ? std::optional(*netReturn - 0.1) : std::nullopt;
    row.cagr = netReturn ? std::optional(*netReturn / 2) : std::nullopt;
    row.volatility = volatility;
    row.sharpe = netReturn ? std::optional(*netReturn * 3) : std::nullopt;
    row.maxDrawdown = netReturn ? std::optional(-std::abs(*netReturn) / 3) : std::nullopt;
    row.price = 100;
    row.marketCap = 2e9;
    row.incomplete = incomplete;
    return row;
}

// Tickers in the rows' order, for comparing orderings.
inline QStringList tickersOf(const QList<RankRow> &rows)
{
    QStringList out;
    for (const RankRow &row : rows)
        out.append(row.ticker);
    return out;
}

// The tickers of a table's or a grid's lines, in their order.
template <typename Line>
    requires requires(const Line &line) { line.row.ticker; }
// Accepts any line type whose `row` member carries a `ticker`, e.g. table or grid lines.
QStringList tickersOf(const QList<Line> &lines)
{
    QStringList out;
    for (const Line &line : lines)
        out.append(line.row.ticker);
    return out;
}

// A list's worth of rows as the service might give them: varied names and
// values, a few missing, a few late starters; with the periods' returns.
inline QList<RankRow> manyRows(int count)
{
    // Names of very different lengths, one with an ampersand and one with markup tags, repeated
    // every eight rows.
    static const QStringList names = {
        QStringLiteral("Apple Inc."), QStringLiteral("Microsoft Corporation"),
        QStringLiteral("Berkshire Hathaway Inc. Class B Common Stock"), QStringLiteral("NVIDIA Corporation"),
        QStringLiteral("Vanguard Total International Stock Index Fund ETF Shares"), QStringLiteral("Coca-Cola Co"),
        QStringLiteral("S&P <b>500</b> Tracker"), QStringLiteral("Alphabet Inc. Class A")};
    QList<RankRow> rows;
    for (int i = 0; i < count; ++i) {
        // A smooth, repeatable mix of sine and cosine bounded by ±0.9, so returns vary in sign and
        // size between neighbouring rows.
        const double wave = std::sin(i * 1.7) * 0.6 + std::cos(i * 0.37) * 0.3;
        RankRow row;
        // Tickers are zero-padded to three digits, e.g. i = 7 gives T007; row 1 is BRK.B instead.
        row.ticker = i == 1 ? QStringLiteral("BRK.B") : QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
        row.name = names.at(i % names.size());
        // One row in 37 lacks a return (i = 5, 42, 79, …), and so lacks every metric derived from
        // it.
        row.netReturn = i % 37 == 5 ? std::nullopt : std::optional(wave);
        row.vsBenchmark = row.netReturn ? std::optional(*row.netReturn - 0.12) : std::nullopt;
        row.cagr = row.netReturn ? std::optional(*row.netReturn / 1.8) : std::nullopt;
        row.volatility = 0.15 + std::abs(std::sin(i * 0.9)) * 0.4;
        row.sharpe = row.netReturn ? std::optional(*row.netReturn * 2.2) : std::nullopt;
        row.maxDrawdown = -0.05 - std::abs(std::cos(i * 1.3)) * 0.5;
        // Prices are missing when i % 23 == 4 and market caps when i % 19 == 3; caps grow as
        // 1e8·(1 + i²), e.g. i = 10 gives 1.01e10.
        row.price = i % 23 == 4 ? std::nullopt : std::optional(20 + i * 37.3);
        row.marketCap = i % 19 == 3 ? std::nullopt : std::optional(1e8 * (1 + i * i));
        // Rows with i % 41 == 7 are incomplete and start at a fixed midnight UTC date.
        row.incomplete = i % 41 == 7;
        if (row.incomplete)
            row.startDate = QDateTime(QDate(2021, 3, 5), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        const QStringList presets = {QStringLiteral("1D"), QStringLiteral("2D"), QStringLiteral("3D"),
                                     QStringLiteral("1W"), QStringLiteral("15D"), QStringLiteral("1M"),
                                     QStringLiteral("2M"), QStringLiteral("3M"), QStringLiteral("6M"),
                                     QStringLiteral("9M"), QStringLiteral("YTD"), QStringLiteral("1Y"),
                                     QStringLiteral("2Y"), QStringLiteral("3Y"), QStringLiteral("4Y"),
                                     QStringLiteral("5Y"), QStringLiteral("7Y"), QStringLiteral("10Y"),
                                     QStringLiteral("15Y"), QStringLiteral("20Y"), QStringLiteral("25Y"),
                                     QStringLiteral("30Y"), QStringLiteral("35Y"), QStringLiteral("40Y")};
        for (int k = 0; k < presets.size(); ++k) {
            // Younger tickers lack the long periods.
            if (k >= 17 && i % 4 == k % 4)
                continue;
            // The amplitude 0.02 + 0.08·k grows with the period's index, so longer periods carry
            // larger returns.
            row.presetReturns.insert(presets.at(k), std::sin(i * 0.61 + k * 0.9) * (0.02 + k * 0.08));
        }
        rows.append(row);
    }
    return rows;
}

// The cases of a line's ground: pinned, pinned under the pointer, under the
// pointer, the benchmark's; light and dark.
// With `gaps`, a column "gaps" too, and rows where the line has no returns.
inline void lineTintRows(bool gaps = false)
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("benchmark");
    QTest::addColumn<bool>("hovered");
    // The "gaps" column is added only when asked for, so every row must push a matching value.
    if (gaps)
        QTest::addColumn<bool>("gaps");
    const auto add = [gaps](const char *tag, const char *look, bool dark, bool pinned, bool benchmark, bool hovered,
                            bool missing = false) {
        // Tags read "look case", e.g. "dark pinned, hovered".
        QTestData &row = QTest::addRow("%s %s", look, tag) << dark << pinned << benchmark << hovered;
        if (gaps)
            row << missing;
    };
    for (const bool dark : {false, true}) {
        const char *look = dark ? "dark" : "light";
        add("pinned", look, dark, true, false, false);
        add("pinned, hovered", look, dark, true, false, true);
        add("hovered", look, dark, false, false, true);
        add("benchmark", look, dark, false, true, false);
        // Four cases per look without gaps, six with them: 8 or 12 rows in all.
        if (gaps) {
            add("without returns", look, dark, false, false, false, true);
            add("without returns, pinned, hovered", look, dark, true, false, true, true);
        }
    }
}

// A pointer move delivered to the canvas itself.
inline void hoverAt(QWidget *widget, QPointF point)
{
    // A move with no buttons held, sent synchronously to the widget rather than through QTest's
    // pointer handling.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A wheel turn over a point of the widget; whether the widget took it.
inline bool wheelAt(QWidget *widget, QPointF point, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    // Only the angle delta is set; the pixel delta stays empty and the direction is not inverted.
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
    // The event starts out accepted; a widget that passes it on ignores it, so this tells whether
    // the widget used the turn.
    return event.isAccepted();
}

} // namespace kv::test
