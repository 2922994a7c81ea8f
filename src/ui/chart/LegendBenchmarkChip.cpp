/*
 * Draws the benchmark's chip and runs its editor popup. The chip shares pin and hover state with
 * the chart through ChartFocus: a left click released inside it, or Space, Return or Enter,
 * toggles the pin, while entering or leaving hovers the benchmark there and animates a one-point
 * lift. setChip alone changes the shown benchmark, value and editability; it hands an ongoing
 * hover from the old symbol to the new one and shows the chevron only when editable. The chevron
 * opens a LegendBenchmarkEditor made on first use and seeded with the current benchmark; its
 * choice goes to Store::setBenchmark and the popup is then hidden.
 */
#include "ui/chart/LegendBenchmarkChip.h"
#include "model/KeptWidths.h"

#include "model/ChartFocus.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "store/Store.h"
#include "ui/chart/LegendCanvas.h"
#include "ui/chart/LegendLayout.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/TextContrast.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace kv {

namespace {

// Inset of the flag from the chip's left edge and of the chevron from its right edge.
constexpr qreal padding = 8;
// Space after the flag and between the ticker and its return.
constexpr qreal gap = 6;
// Side of the square chevron button, also used to centre it on the chip vertically.
constexpr qreal chevronSide = 14;

// The small downward chevron that opens the editor.
class ChevronButton : public QAbstractButton {
public:
    explicit ChevronButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(int(chevronSide), int(chevronSide));
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Change the benchmark"));
        setAccessibleName(QStringLiteral("Change the benchmark"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 3-point inset leaves an 8 × 8 symbol inside the 14-point button.
        Symbol::paint(p, u"chevron.down", QRectF(rect()).adjusted(3, 3, -3, -3), style::secondary(this));
        if (hasFocus()) {
            p.setPen(QPen(Palette::brand(), 1.5));
            p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }
};

} // namespace

LegendBenchmarkEditor::LegendBenchmarkEditor(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("benchmarkEditor"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(280);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto *title = style::plainLabel(QStringLiteral("Benchmark"), style::font(13, QFont::Bold), this);
    column->addWidget(title);
    m_field->setPlaceholderText(QStringLiteral("SPY"));
    style::followPlaceholderColour(m_field, style::placeholder);
    column->addWidget(m_field);
    // Return sends the field's text unchanged, even when it is empty.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit chosen(m_field->text()); });
    auto *picks = new QHBoxLayout;
    picks->setSpacing(6);
    for (const QString &ticker : quickPicks) {
        auto *button = new QPushButton(ticker, this);
        button->setFont(style::font(11));
        button->setAutoDefault(false);
        // The ticker is captured by value so each button emits its own symbol.
        connect(button, &QPushButton::clicked, this, [this, ticker] { emit chosen(ticker); });
        m_picks.append(button);
        picks->addWidget(button);
    }
    picks->addStretch();
    column->addLayout(picks);
}

QPushButton *LegendBenchmarkEditor::pick(const QString &ticker) const
{
    // m_picks was filled in quickPicks order, so the same index finds the button; a ticker not
    // among the picks gives nullptr.
    const qsizetype i = quickPicks.indexOf(ticker);
    return i < 0 ? nullptr : m_picks.at(i);
}

void LegendBenchmarkEditor::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Emitted on every hide, including the ones choose and setChip cause.
    emit closed();
}

LegendBenchmarkChip::LegendBenchmarkChip(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_focus(focus),
      m_liftAnimation(new QVariantAnimation(this)),
      m_chevron(new ChevronButton(this))
{
    setObjectName(QStringLiteral("benchmarkChip"));
    // Reached by Tab; a click pins without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_liftAnimation->setDuration(120);
    m_liftAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_lift = value.toReal();
        // chipRect moves with m_lift, so each animation step re-centres the chevron on the risen
        // chip.
        m_chevron->move(m_chevron->x(), qRound(chipRect().center().y() - chevronSide / 2));
        update();
    });
    connect(m_chevron, &QAbstractButton::clicked, this, &LegendBenchmarkChip::openEditor);
    connect(&m_focus, &ChartFocus::pinnedChanged, this, [this] {
        update();
        a11y::tellChanges(this);
    });
    // Hidden until setChip marks the chip editable.
    m_chevron->hide();
}

void LegendBenchmarkChip::setChip(const QString &benchmark, std::optional<double> value, bool editable)
{
    // A new benchmark under the pointer takes over the hover of the old one.
    const bool renamed = benchmark != m_benchmark;
    // Example: with the pointer over a SPY chip, a switch to QQQ unhovers SPY here and hovers QQQ
    // below, so the focus never keeps the old symbol hovered.
    if (renamed && m_hovering && !m_benchmark.isEmpty())
        m_focus.hover(m_benchmark, false);
    m_benchmark = benchmark;
    m_value = value;
    m_editable = editable;
    m_chevron->setVisible(editable);
    const QString tip = QStringLiteral("Benchmark · every ticker is compared against ") + benchmark;
    a11y::setRichToolTip(this, QStringLiteral("<qt>") + tip.toHtmlEscaped() + QStringLiteral("</qt>"));
    if (renamed && m_hovering && !benchmark.isEmpty())
        m_focus.hover(benchmark, true);
    // An open editor closes when the list stops being editable.
    if (!editable && m_editor)
        m_editor->hide();
    // A reader keeps the name it read ("SPY, benchmark, +0.7%"): tell it the new value.
    a11y::tellChanges(this);
    update();
}

QRectF LegendBenchmarkChip::chipRect() const
{
    // The widget is a point taller than the chip, for the lift.
    return QRectF(0, 1 - m_lift, width(), height() - 1);
}

void LegendBenchmarkChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The chevron sits padding in from the right edge, centred on the chip as it stands now.
    m_chevron->move(qRound(width() - padding - chevronSide), qRound(chipRect().center().y() - chevronSide / 2));
}

void LegendBenchmarkChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool pinned = this->pinned();
    const QRectF chip = chipRect();
    // Fill strength: pinned first, then hovered, then resting.
    const qreal background = pinned ? 0.1 : m_hovering ? 0.07 : 0.04;
    style::roundedRect(p, chip, 8, style::primary(this, background), style::primary(this, pinned ? 0.75 : 0.5), 1.5);
    if (hasFocus())
        style::roundedRect(p, chip.adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, Qt::NoBrush, Palette::brand(), 2);

    const qreal midY = chip.center().y();
    Symbol::paint(p, u"flag.checkered", QRectF(padding, midY - iconWidth / 2, iconWidth, iconWidth),
                  style::primary(this));
    const qreal tickerX = padding + iconWidth + gap;
    const QRectF line(tickerX, chip.top(), chip.right() - tickerX, chip.height());
    p.setFont(chipfont::ticker());
    p.setPen(style::primary(this));
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_benchmark);
    if (m_value) {
        // The ticker's advance in its own font, rounded up, so the return starts one gap after it.
        const qreal tickerWidth = std::ceil(keptAdvance(chipfont::ticker(), m_benchmark));
        p.setFont(chipfont::value());
        p.setPen(legend::valueColour(*m_value, this));
        p.drawText(line.adjusted(tickerWidth + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   Format::percent(m_value, true));
    }
}

void LegendBenchmarkChip::setHovering(bool on)
{
    if (on == m_hovering)
        return;
    m_hovering = on;
    // Restarting from the current lift lets a quick leave reverse from midway without a jump.
    m_liftAnimation->stop();
    m_liftAnimation->setStartValue(m_lift);
    m_liftAnimation->setEndValue(on ? 1.0 : 0.0);
    m_liftAnimation->start();
    // Without a benchmark the lift still animates but nothing is hovered in the focus.
    if (!m_benchmark.isEmpty())
        m_focus.hover(m_benchmark, on);
    update();
}

void LegendBenchmarkChip::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void LegendBenchmarkChip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void LegendBenchmarkChip::mousePressEvent(QMouseEvent *event)
{
    // Only a left press counts; accepting it keeps the press from reaching the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LegendBenchmarkChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press and a left release inside the widget; dragging out before
    // releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        togglePin();
}

bool LegendBenchmarkChip::pinned() const { return m_focus.pinned().contains(m_benchmark); }

void LegendBenchmarkChip::togglePin()
{
    if (m_benchmark.isEmpty())
        return;
    m_focus.toggle(m_benchmark);
}

void LegendBenchmarkChip::keyPressEvent(QKeyEvent *event)
{
    // Without a benchmark these keys fall through to the base handler.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !m_benchmark.isEmpty()) {
        togglePin();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LegendBenchmarkChip::openEditor()
{
    // A chip on a list that is not editable never opens the editor, whoever calls this.
    if (!m_editable)
        return;
    if (!m_editor) {
        m_editor = new LegendBenchmarkEditor(this);
        connect(m_editor, &LegendBenchmarkEditor::chosen, this, &LegendBenchmarkChip::choose);
    }
    // The draft starts from the current benchmark every time.
    m_editor->field()->setText(m_benchmark);
    m_editor->field()->selectAll();
    // Sizing before the move gives the popup its final size; it opens 4 points below the chip's
    // bottom edge.
    m_editor->adjustSize();
    m_editor->move(mapToGlobal(QPoint(0, height() + 4)));
    m_editor->show();
    // The field takes focus with its text selected, so typing replaces the current benchmark.
    m_editor->field()->setFocus(Qt::PopupFocusReason);
}

void LegendBenchmarkChip::choose(const QString &text)
{
    // The store trims, upper-cases and checks the symbol; the editor closes
    // whatever it decides.
    m_store.setBenchmark(text);
    if (m_editor)
        m_editor->hide();
}

} // namespace kv
