#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QWidget;

namespace kv::rankingsstyle {

// The table's fonts.
QFont tickerFont();  // monospaced 13.5 bold
QFont nameFont();    // 12 regular
QFont linkFont();    // 10 semibold
QFont headerFont();  // 11 semibold, tracking 0.5
// A header title shrinks to fit its column down to 9 points, never further.
inline constexpr qreal headerMinimumScale = 9.0 / 11;

// Outside text as a tooltip: never read as markup.
QString tooltip(const QString &text);

// Positive above zero, negative below, secondary for zero, missing or not finite.
QColor signColour(std::optional<double> value, const QWidget *widget);
// The ticker's series colour by its first place in the list; secondary when absent.
QColor lineColour(const QStringList &tickers, const QString &ticker, const QWidget *widget);
// The rank pills and tints are stronger on a dark background.
bool isDark(const QWidget *widget);

// The tint under a line's texts: a pinned line's colour, else the
// benchmark's faint one, else none.
QColor lineTint(const QColor &colour, bool pinned, bool benchmark, const QWidget *widget);
// The band laid over the line under the pointer, texts and all.
QColor hoverVeil(const QWidget *widget);
// `ink` as small text on a line of `tint` under `layers` (a cell's tint, a
// badge's fill), with or without the hover band over it.
QColor lineText(const QColor &ink, const QColor &tint, const QWidget *widget, const QList<QColor> &layers = {});
// A line's background: pinned tint and bar, else the benchmark's faint tint.
void lineBackground(QPainter &p, const QRectF &line, const QColor &colour, bool pinned, bool benchmark,
                    const QWidget *widget);
// The rule under a line: firm under the benchmark, a hairline otherwise.
void lineRule(QPainter &p, const QRectF &line, bool benchmark, const QWidget *widget);
// A sortable header title, upper-cased, with the direction chevron when active.
// Returns the width it took.
qreal headerLabel(QPainter &p, const QRectF &cell, Qt::Alignment alignment, const QString &title,
                  std::optional<bool> chevronUp, bool active, const QWidget *widget);
qreal headerLabelWidth(const QString &title, bool withChevron);
// The keyboard focus ring.
void focusRing(QPainter &p, const QRectF &rect, const QWidget *widget);
// Text set at a point: its left or right edge, or its centre, on `x`; centred on `y`.
void textAt(QPainter &p, qreal x, qreal y, Qt::Alignment horizontal, const QString &text);

} // namespace kv::rankingsstyle
