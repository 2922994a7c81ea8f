/*
 * Builds the page's period bar: a caption with help, a button showing the period chip and the
 * comparison's dates, the benchmark name, the last quote's time, a linear/log scale toggle and the
 * export menu. follow gathers every shown text into a Shown value and returns early when it equals
 * the last one; otherwise it pushes the texts into the widgets and calls fitTexts. fitTexts, also
 * run on each resize, fixes minimum widths and stacks the two groups when they don't fit on one
 * row. ScaleToggle reads and writes the store's log-scale setting directly, by click or key.
 */
#include "ui/page/PeriodBar.h"
#include "model/KeptWidths.h"
#include "ui/common/PaintedAccessible.h"

#include "model/DateLabel.h"
#include "model/ListPeriod.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "ui/chart/ChartExportMenu.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HelpButton.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QKeyEvent>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

// The period chip and the dates, one button: the gap between them clicks too.
// Reached with Tab; Space and Return press it like a click.
class PeriodButton : public QAbstractButton {
public:
    explicit PeriodButton(QWidget *parent) : QAbstractButton(parent)
    {
        // Tab focus only, so a mouse click does not move the keyboard focus here.
        setFocusPolicy(Qt::TabFocus);
        clickOnReturn(this);
        trackKeyboardFocus(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Change the period with the presets above the chart"));
    }

    void set(const QString &chip, bool scenario, const QString &dates)
    {
        m_chip = chip;
        m_scenario = scenario;
        m_dates = dates;
        // The accessible name joins the chip and the dates with a space, matching what is painted.
        setAccessibleName(chip + u' ' + dates);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // The chip, a 10-pixel gap and the dates' advance, rounded up with one pixel of slack; the
        // height is fixed at 24.
        return QSize(qCeil(chipWidth() + 10 + keptAdvance(datesFont(), m_dates)) + 1, 24);
    }
    // At its narrowest the button keeps the chip, at most 60 pixels, and gives up the dates:
    // paintEvent then finds no room for them and skips them.
    QSize minimumSizeHint() const override { return QSize(qMin(qCeil(chipWidth()), 60), 24); }

protected:
    static QFont chipFont() { return style::font(12, QFont::Bold); }
    static QFont datesFont() { return style::monoDigits(13, QFont::Medium); }
    static constexpr qreal markSize = 10;
    static constexpr qreal markGap = 5;
    static constexpr auto mark = u"clock.arrow.circlepath";

    qreal chipWidth() const
    {
        // 18 pixels of padding around the text, 9 on each side as painted, plus the mark and its
        // gap for a scenario.
        qreal w = 18 + keptAdvance(chipFont(), m_chip);
        if (m_scenario)
            w += markSize + markGap;
        return w;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The chip is the chip font's line height plus 6, centred vertically and never wider than
        // the button.
        const qreal h = QFontMetricsF(chipFont()).height() + 6;
        const QRectF chip(0, (height() - h) / 2, qMin<qreal>(chipWidth(), width()), h);
        style::capsule(p, chip, style::withAlpha(Palette::brand(), 0.12));
        qreal x = 9;
        if (m_scenario) {
            Symbol::paint(p, mark, QRectF(x, chip.center().y() - markSize / 2, markSize, markSize), Palette::brand());
            x += markSize + markGap;
        }
        p.setPen(style::readableText(Palette::brand(), palette(), style::withAlpha(Palette::brand(), 0.12)));
        p.setFont(chipFont());
        p.drawText(QRectF(x, chip.top(), chip.right() - x - 9 + 1, chip.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_chip, Qt::ElideRight, int(chip.right() - x - 8)));
        // The ring shows only with keyboard focus, drawn one pixel outside the chip.
        if (hasKeyboardFocus(*this))
            style::focusRing(p, chip.adjusted(-1, -1, 1, 1), chip.height() / 2 + 1);
        const qreal dx = chip.right() + 10;
        // When the chip takes the whole width there is no room for the dates, so they are not
        // drawn.
        if (dx >= width())
            return;
        p.setFont(datesFont());
        p.setPen(style::primary(this));
        p.drawText(QRectF(dx, 0, width() - dx, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_dates, Qt::ElideRight, int(width() - dx)));
    }

private:
    QString m_chip, m_dates;
    bool m_scenario = false;
};

// A symbol and a one-line text after it, both in the secondary colour read
// when painting; the text is elided when the row runs short.
class SymbolText : public QWidget {
    Q_OBJECT
public:
    SymbolText(QString symbol, qreal symbolSize, const QFont &font, QWidget *parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_symbolSize(symbolSize)
    {
        a11y::readAs<QAccessible::StaticText, SymbolText>();
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        // The symbol, a 5-pixel gap, then the text's advance, with one pixel of slack; the height
        // is fixed at 24.
        return QSize(qCeil(textLeft() + keptAdvance(font(), m_text)) + 1, 24);
    }
    // Keeps at least 24 pixels beside the symbol for the elided text.
    QSize minimumSizeHint() const override { return QSize(qCeil(textLeft() + 24), 24); }

protected:
    qreal textLeft() const { return m_symbolSize + gap; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read at each paint, so a palette change shows at the next repaint with no
        // extra wiring.
        const QColor colour = style::secondary(this);
        Symbol::paint(p, m_symbol, QRectF(0, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize), colour);
        p.setPen(colour);
        const qreal x = textLeft();
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_text, Qt::ElideRight, int(width() - x)));
    }

private:
    static constexpr qreal gap = 5;
    QString m_symbol, m_text;
    qreal m_symbolSize;
};

constexpr qreal segmentPadding = 10;
constexpr int toggleHeight = 24;
constexpr qreal toggleRadius = 7;

} // namespace

ScaleToggle::ScaleToggle(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    installScaleToggleAccessibility();
    setAccessibleName(QStringLiteral("Scale"));
    setToolTip(QStringLiteral("Log scale keeps big winners from flattening everything else (%1)")
                   .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L))));
    // Reached with Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Both the repaint and the accessibility notices follow the store's signal, so a change made
    // through the store from anywhere shows here too.
    connect(&m_store, &Store::logScaleChanged, this, qOverload<>(&QWidget::update));
    connect(&m_store, &Store::logScaleChanged, this, [this] {
        a11y::tellChanges(this); // the one unchecked too
        a11y::announceFocus(this);
    });
}

bool ScaleToggle::isLog() const { return m_store.logScale(); }

QString ScaleToggle::title(bool log) { return log ? QStringLiteral("Log") : QStringLiteral("Linear"); }

QFont ScaleToggle::segmentFont(bool chosen) const
{
    return style::font(12, chosen ? QFont::DemiBold : QFont::Medium);
}

qreal ScaleToggle::segmentWidth(bool log) const
{
    // As wide chosen as not, so the segments keep their places.
    return qCeil(keptAdvance(segmentFont(true), title(log))) + 2 * segmentPadding;
}

QRect ScaleToggle::segmentRect(bool log) const
{
    // Linear takes its own width from the left; log gets the rest of the widget, so any extra
    // width goes to the log segment.
    const int linear = int(segmentWidth(false));
    return log ? QRect(linear, 0, width() - linear, height()) : QRect(0, 0, linear, height());
}

QSize ScaleToggle::sizeHint() const
{
    // If each title measures 30 pixels, each segment is 50 with padding and the hint is 100 by 24.
    return QSize(int(segmentWidth(false) + segmentWidth(true)), toggleHeight);
}

void ScaleToggle::choose(bool log)
{
    // Writes only on a change, so a click on the chosen segment leaves the store alone.
    if (log != m_store.logScale())
        m_store.setLogScale(log);
}

void ScaleToggle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press anywhere in the log segment picks log, anywhere else linear; it acts on the press,
    // not on release.
    choose(segmentRect(true).contains(event->position().toPoint()));
}

void ScaleToggle::keyPressEvent(QKeyEvent *event)
{
    // Any modifier other than the keypad one passes the key on, so Ctrl or Shift combinations
    // reach other handlers.
    if (event->modifiers() & ~(Qt::KeypadModifier))
        return QWidget::keyPressEvent(event);
    // Left and Up choose linear, Right and Down choose log, and Space, Return and Enter toggle.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return choose(false);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return choose(true);
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return choose(!m_store.logScale());
    default:
        return QWidget::keyPressEvent(event);
    }
}

void ScaleToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDark(palette());
    // Inset by half a pixel so the rim drawn along the track stays inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    style::roundedRect(p, track, toggleRadius, style::primary(this, dark ? 0.1 : 0.06), style::primary(this, 0.12));

    const bool log = m_store.logScale();
    // The chosen segment is a raised plate: white on the light track, a
    // lighter grey on the dark one.
    const QRectF plate = QRectF(segmentRect(log)).adjusted(2, 2, -2, -2);
    if (!dark)
        style::roundedRect(p, plate.translated(0, 0.5), toggleRadius - 2, QColor(0, 0, 0, 28));
    style::roundedRect(p, plate, toggleRadius - 2, dark ? style::primary(this, 0.24) : QColor(Qt::white),
                       style::primary(this, dark ? 0.08 : 0.1));
    // Both titles are drawn, the chosen one bolder and in the primary colour; the segments keep
    // their widths because segmentWidth always measures the bold font.
    for (const bool segment : {false, true}) {
        const bool chosen = segment == log;
        p.setFont(segmentFont(chosen));
        p.setPen(chosen ? style::primary(this) : style::secondary(this));
        p.drawText(segmentRect(segment), Qt::AlignCenter, title(segment));
    }
    if (hasKeyboardFocus(*this))
        style::focusRing(p, QRectF(rect()).adjusted(-1, -1, 1, 1), toggleRadius + 1);
}

PeriodBar::PeriodBar(Store &store, ChartFocus &focus, std::function<void()> findPeriods, FeatureFlags *flags,
                     QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus), m_flags(flags ? *flags : FeatureFlags::shared()),
      m_findPeriods(std::move(findPeriods))
{
    // The outer layout holds the leading and trailing groups and is flipped between left-to-right
    // and top-to-bottom by fitTexts.
    m_rows = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    // The bar's narrowest is that of two rows (minimumSizeHint), less than
    // one row's: it wraps rather than hold the page wide.
    m_rows->setSizeConstraint(QLayout::SetNoConstraint);
    m_lead = new QHBoxLayout;
    m_lead->setSpacing(10);
    m_trail = new QHBoxLayout;
    m_trail->setSpacing(10);
    // The leading group stretches and the trailing one does not, so spare width goes before the
    // trailing widgets.
    m_rows->addLayout(m_lead, 1);
    m_rows->addLayout(m_trail, 0);
    QHBoxLayout *row = m_lead;

    auto *caption = new QWidget(this);
    auto *captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(4);
    auto *captionText = style::plainLabel(QStringLiteral("PERIOD"), style::font(10, QFont::Bold), caption);
    QFont f = captionText->font();
    // The caption gets 0.8 pixels of extra letter spacing.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    captionText->setFont(f);
    // Tertiary colour, recomputed from the caption's parent whenever its palette, style or parent
    // changes.
    style::followTextColour(captionText, style::tertiary);
    captionRow->addWidget(captionText);
    captionRow->addWidget(new HelpButton(store, HelpTopic::periods, 11, caption));
    row->addWidget(caption);

    m_period = new PeriodButton(this);
    // A click runs the callback only when one was given.
    connect(m_period, &QAbstractButton::clicked, this, [this] {
        if (m_findPeriods)
            m_findPeriods();
    });
    row->addWidget(m_period, 0);

    // The benchmark's colour is the palette's text colour at 55% opacity.
    m_benchmark = new ElidedLabel(QString(), style::font(13), [](const QPalette &p) {
        return style::withAlpha(p.color(QPalette::WindowText), 0.55);
    }, this);
    m_benchmark->setObjectName(QStringLiteral("benchmark"));
    row->addWidget(m_benchmark);
    row->addWidget(new HelpButton(store, HelpTopic::benchmark, 11, this));
    // A flexible space of at least 12 pushes the rest to the trailing edge.
    // A widget, not a spacer item: the layout spaces it like its neighbours
    // both when measuring and when placing.
    auto *space = new QWidget(this);
    space->setMinimumWidth(12);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(space);
    // Everything added from here on goes into the trailing group.
    row = m_trail;

    m_lastQuote = new SymbolText(QStringLiteral("clock"), 10, style::font(12), this);
    m_lastQuote->setObjectName(QStringLiteral("lastQuote"));
    m_lastQuote->setToolTip(QStringLiteral("Most recent price in this chart"));
    row->addWidget(m_lastQuote);

    m_scale = new ScaleToggle(store, this);
    row->addWidget(m_scale);
    row->addWidget(new HelpButton(store, HelpTopic::logScale, 12, this));

    m_export = new ChartExportMenu(store, focus, m_flags, this);
    row->addWidget(m_export);

    connect(&m_store, &Store::selectionChanged, this, &PeriodBar::follow);
    connect(&m_store, &Store::listsChanged, this, &PeriodBar::follow);
    connect(&m_store, &Store::viewPeriodsChanged, this, &PeriodBar::follow);
    connect(&m_store, &Store::comparisonChanged, this, &PeriodBar::follow);
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &PeriodBar::follow);
    follow();
}

QString PeriodBar::chipText() const
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    return list ? ListPeriod{list->preset, list->scenario, list->rangeStart, list->rangeEnd}.label() : QString();
}

bool PeriodBar::chipHasScenarioMark() const
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    return list && list->scenario.has_value();
}

QString PeriodBar::datesText() const
{
    const auto &c = m_store.comparison();
    return c ? DateLabel::day(c->start) + QStringLiteral(" → ") + DateLabel::day(c->end) : QString();
}

QString PeriodBar::benchmarkText() const
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    return QStringLiteral("· vs ") + (list ? list->benchmark : QString());
}

std::optional<QString> PeriodBar::lastQuoteText() const
{
    const auto &c = m_store.comparison();
    if (!c || !c->lastQuote)
        return std::nullopt;
    return QStringLiteral("Last quote ") + MarketTime::dateTime(*c->lastQuote);
}

void PeriodBar::follow()
{
    // Everything the bar shows, gathered into one value so it can be compared with the last one.
    Shown shown{chipText(), chipHasScenarioMark(), datesText(), benchmarkText(), lastQuoteText(),
                m_flags.isEnabled(Feature::chartExport)};
    // Most changes to the store (an access stamp, another list's edit) leave
    // the bar as it is: it is not fitted again for them.
    if (m_shown == shown)
        return;
    m_shown = shown;
    // The cast holds because m_period was created as a PeriodButton in the constructor; the same
    // goes for m_lastQuote as a SymbolText.
    static_cast<PeriodButton *>(m_period)->set(shown.chip, shown.scenario, shown.dates);
    m_benchmark->setText(shown.benchmark);
    // A usual benchmark stays whole; only a long one is cut short.
    m_benchmark->setMinimumWidth(std::min(m_benchmark->sizeHint().width(), 90));
    static_cast<SymbolText *>(m_lastQuote)->setText(shown.quote.value_or(QString()));
    // The quote is hidden when the comparison has none, rather than shown empty.
    m_lastQuote->setVisible(shown.quote.has_value());
    m_export->setVisible(shown.exportable);
    fitTexts();
}

void PeriodBar::resizeEvent(QResizeEvent *event)
{
    // Decides again between one row and two at every size; width() already holds the new size
    // here.
    fitTexts();
    QWidget::resizeEvent(event);
}

QSize PeriodBar::minimumSizeHint() const
{
    const int height = layout()->minimumSize().height();
    // The narrowest is the wider of the lead's minimum and the trail's preferred width, which is
    // what two stacked rows need; the height is the layout's current minimum.
    return {std::max(m_lead->minimumSize().width(), m_trail->sizeHint().width()), height};
}

bool PeriodBar::wrapped() const { return m_rows->direction() == QBoxLayout::TopToBottom; }

void PeriodBar::fitTexts()
{
    // The dates and the quote never shorten; the benchmark's name may.
    m_period->setMinimumWidth(m_period->sizeHint().width());
    m_lastQuote->setMinimumWidth(m_lastQuote->isHidden() ? 0 : m_lastQuote->sizeHint().width());
    // Invalidated so the minimum sizes read next take in the new minimum widths and texts.
    m_lead->invalidate();
    m_trail->invalidate();
    // A lead minimum of 300, spacing of 10 and a trail of 250 give 560; a bar narrower than 560
    // stacks the groups.
    const int oneRow = m_lead->minimumSize().width() + m_rows->spacing() + m_trail->sizeHint().width();
    const auto direction = oneRow > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction != m_rows->direction()) {
        // The stretch is added or removed only when the direction changes, so at most one sits at
        // the front of the trailing group.
        m_rows->setDirection(direction);
        // On its own row the trailing group keeps to the trailing edge.
        if (direction == QBoxLayout::TopToBottom)
            m_trail->insertStretch(0, 1);
        else if (QLayoutItem *stretch = m_trail->itemAt(0); stretch && stretch->spacerItem())
            delete m_trail->takeAt(0);
    }
    // Placed again now, with the bounds taken in.
    layout()->invalidate();
    // Activating applies the geometry now rather than later, so the new direction shows within
    // this same resize or follow.
    layout()->activate();
}

} // namespace kv

#include "PeriodBar.moc"
