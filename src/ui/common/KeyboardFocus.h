#pragma once

#include <QColor>
#include <QStringList>
#include <Qt>

#include <optional>

class QAbstractButton;
class QPainter;
class QPalette;
class QWidget;

namespace kv {

// Whether focus given for `reason` came from the keyboard (Tab, Backtab, a
// shortcut), not from a click or a window opening: only then do views draw
// their focus ring or move a keyboard cursor.
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Lets `widget` know whether its focus came from the keyboard (see
// isKeyboardFocusReason), not from the window opening or a click.
void trackKeyboardFocus(QWidget *widget);
// Whether `widget` has the focus and it came from the keyboard.
bool hasKeyboardFocus(const QWidget &widget);

// The colour of a focus ring drawn on `ground`: the highlight colour, or
// where that does not stand out from the ground at 3 : 1 (a selected row's
// highlight) white or black, whichever stands out more.
QColor focusRingColour(const QPalette &palette, const QColor &ground);

// The keyboard focus ring of a custom-drawn control (see trackKeyboardFocus):
// a line just inside its edge, in the highlight colour, or in the colour
// that stands out from `ground` when the control is drawn on one.
void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius = 6,
                    std::optional<QColor> ground = std::nullopt);

// Where a keyboard cursor goes when the items it moves through are made
// anew (`items`, by ticker): on with `ticker` while it is among them, else
// to the item now at its `place`, or the last; none when no item is left.
std::optional<qsizetype> keptPlace(const QStringList &items, const QString &ticker, qsizetype place);

// Return and Enter without modifiers press `button` as Space does (a plain
// push button outside a dialog takes only Space).
void clickOnReturn(QAbstractButton *button);

} // namespace kv
