/*
 * Shows every period preset as a rounded chip in a grid of equal columns, and lets mouse and
 * keyboard switch presets on or off in the user defaults. The layout comes only from the width:
 * columns() fits as many 46-wide columns with 6-pixel gaps as it can, chipRect() places each
 * preset by its index in allCases, and heightForWidth() counts the rows that result. Clicks and
 * keys only write the defaults. The changed signal for the multi-period key then repaints and
 * tells accessibility, so a change made anywhere shows the same way. m_current holds the
 * keyboard's chip, and m_pressed holds the chip under a left press until the release.
 */
#include "ui/rankings/MultiPeriodChips.h"

#include "model/MultiPeriods.h"
#include "model/Palette.h"
#include "store/Defaults.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/HalfOpenRect.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SystemFont.h"
#include "ui/rankings/RankingsStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {
// The narrowest a column may be; columns() fits as many of these as the width allows.
constexpr qreal minColumnWidth = 46;
constexpr qreal gap = 6;
constexpr qreal textPadding = 4;
constexpr int chipCount = int(timeframe::allCases.size());
} // namespace

MultiPeriodChips::MultiPeriodChips(QWidget *parent) : MultiPeriodChips(Defaults::shared(), parent) {}

MultiPeriodChips::MultiPeriodChips(Defaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    setFont(systemFont(QFont(), 11.5, QFont::DemiBold));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height for width, a layout asks heightForWidth(), so a narrower widget wraps the chips
    // into more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    installMultiPeriodChipsAccessibility();
    // Other keys are ignored; tellChanges lets assistive tools re-read the checked states after a
    // change.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &changed) {
        if (changed != MultiPeriods::key)
            return;
        update();
        a11y::tellChanges(this);
    });
}

void MultiPeriodChips::toggle(Timeframe period)
{
    // Nothing is repainted here; the repaint arrives through the defaults' changed signal.
    m_defaults.setValue(QString(MultiPeriods::key), MultiPeriods::toggled(period, storedValue()));
}

QString MultiPeriodChips::storedValue() const
{
    return m_defaults.stringValue(QString(MultiPeriods::key), MultiPeriods::defaultValue());
}

QList<Timeframe> MultiPeriodChips::chosen() const { return MultiPeriods::decode(storedValue()); }

int MultiPeriodChips::columns(int width) const
{
    // n columns need only n-1 gaps, so one gap is added to the width first. Example: width 300
    // gives 306/52 = 5.88, so 5 columns. A width of 0 still gives 1.
    return std::max(1, int(std::floor((width + gap) / (minColumnWidth + gap))));
}

// Line height of the chip font, rounded up, plus 4 pixels above and 4 below.
qreal MultiPeriodChips::chipHeight() const { return std::ceil(QFontMetricsF(font()).height()) + 2 * textPadding; }

QRectF MultiPeriodChips::chipRect(Timeframe period) const
{
    const auto index = std::find(timeframe::allCases.begin(), timeframe::allCases.end(), period) -
                       timeframe::allCases.begin();
    const int cols = columns(width());
    // Example: width 300 with 5 columns gives (300 - 24) / 5 = 55.2 per column.
    const qreal columnWidth = (width() - gap * (cols - 1)) / cols;
    const qreal h = chipHeight();
    // Row-major placement. With 5 columns, index 7 is column 2 and row 1, so x = 61.2 * 2 = 122.4
    // and y = h + 6.
    return {(columnWidth + gap) * qreal(index % cols), (h + gap) * qreal(index / cols), columnWidth, h};
}

std::optional<Timeframe> MultiPeriodChips::chipAt(QPointF point) const
{
    // A point in a gap between chips matches no chip and gives nullopt.
    for (Timeframe t : timeframe::allCases)
        if (containsHalfOpen(chipRect(t), point))
            return t;
    return std::nullopt;
}

int MultiPeriodChips::heightForWidth(int width) const
{
    // Ceiling division. For example, 10 chips over 4 columns make 3 rows, and the height is then
    // 3h + 2 * 6.
    const int rows = (chipCount + columns(width) - 1) / columns(width);
    return int(std::ceil(rows * chipHeight() + (rows - 1) * gap));
}

QSize MultiPeriodChips::sizeHint() const
{
    // Seven columns, four rows: what fits a 460-wide settings form.
    const int width = int(7 * minColumnWidth + 6 * gap);
    return {width, heightForWidth(width)};
}

QSize MultiPeriodChips::minimumSizeHint() const
{
    // Narrower than the hint it grows by height for width; a minimum of all
    // 24 rows would make every window holding it that tall.
    return {int(minColumnWidth), sizeHint().height()};
}

void MultiPeriodChips::paintEvent(QPaintEvent *)
{
    const QList<Timeframe> chosenNow = chosen();
    const QColor primary = palette().color(QPalette::WindowText);
    QColor idleFill = primary;
    // The idle fill and text are the window text colour made faint, so they follow both light and
    // dark palettes.
    idleFill.setAlphaF(0.07f);
    QColor idleText = primary;
    idleText.setAlphaF(0.8f);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (Timeframe t : timeframe::allCases) {
        const QRectF chip = chipRect(t);
        const bool on = chosenNow.contains(t);
        // A corner radius of half the height makes each chip a pill.
        painter.fillPath(continuousRoundedRect(chip, chip.height() / 2), on ? Palette::brand() : idleFill);
        painter.setPen(on ? QColor(Qt::white) : idleText);
        painter.drawText(chip, Qt::AlignCenter, rawValue(t));
    }
    // The ring goes around the keyboard's chip, grown by 2 pixels on each side, and only while the
    // widget has focus.
    if (hasFocus())
        rankingsstyle::focusRing(painter, chipRect(timeframe::allCases[size_t(m_current)]).adjusted(-2, -2, 2, 2), this);
}

void MultiPeriodChips::keyPressEvent(QKeyEvent *event)
{
    const int cols = columns(width());
    // Arrows step through the index order. Up and Down jump a whole row, and Left from a row's
    // first chip goes to the end of the row before.
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Left: next -= 1; break;
    case Qt::Key_Right: next += 1; break;
    case Qt::Key_Up: next -= cols; break;
    case Qt::Key_Down: next += cols; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Switches the ring's chip without moving the ring, so it returns before the announce
        // below.
        toggle(timeframe::allCases[size_t(m_current)]);
        return;
    default:
        // Unhandled keys go to the base class, so Tab and shortcuts keep working.
        QWidget::keyPressEvent(event);
        return;
    }
    // Clamped rather than wrapped. For example, Down on the last row stays on the last chip.
    m_current = std::clamp(next, 0, chipCount - 1);
    a11y::announceFocus(this);
    update();
}

void MultiPeriodChips::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a chip counts. A press in a gap or with another button is ignored, so
    // it goes on to the parent.
    m_pressed = event->button() == Qt::LeftButton ? chipAt(event->position()) : std::nullopt;
    if (m_pressed) {
        // The ring moves to the chip clicked, and the reader hears it.
        m_current = int(std::find(timeframe::allCases.begin(), timeframe::allCases.end(), *m_pressed)
                        - timeframe::allCases.begin());
        a11y::announceFocus(this);
        update();
    }
    event->setAccepted(m_pressed.has_value());
}

void MultiPeriodChips::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared whatever the release does.
    const std::optional<Timeframe> pressed = std::exchange(m_pressed, std::nullopt);
    // The release must land on the chip that was pressed, so dragging off a chip cancels the
    // switch.
    if (event->button() != Qt::LeftButton || !pressed || chipAt(event->position()) != pressed)
        return;
    toggle(*pressed);
}

void MultiPeriodChips::changeEvent(QEvent *event)
{
    // A new font changes the chip height, and so the height for any width.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace kv
