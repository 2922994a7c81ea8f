#include "ui/page/PeriodBar.h"

#include "model/DateLabel.h"
#include "model/ListPeriod.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "ui/chart/ChartExportMenu.h"
#include "ui/common/ShortcutText.h"
#include "ui/page/HelpButton.h"
#include "ui/page/PageStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kv {

namespace {

// The period chip and the dates, one button: the gap between them clicks too.
class PeriodButton : public QAbstractButton {
public:
    explicit PeriodButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Change the period with the presets above the chart"));
    }

    void set(const QString &chip, bool scenario, const QString &dates)
    {
        m_chip = chip;
        m_scenario = scenario;
        m_dates = dates;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        return QSize(qCeil(chipWidth() + 10 + QFontMetricsF(datesFont()).horizontalAdvance(m_dates)) + 1, 24);
    }
    QSize minimumSizeHint() const override { return QSize(qMin(qCeil(chipWidth()), 60), 24); }

protected:
    static QFont chipFont() { return style::font(12, QFont::Bold); }
    static QFont markFont() { return style::font(10, QFont::DemiBold); }
    static QFont datesFont() { return style::monoDigits(13, QFont::Medium); }
    static QString mark() { return QStringLiteral("⟲"); }

    qreal chipWidth() const
    {
        qreal w = 18 + QFontMetricsF(chipFont()).horizontalAdvance(m_chip);
        if (m_scenario)
            w += QFontMetricsF(markFont()).horizontalAdvance(mark()) + 5;
        return w;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal h = QFontMetricsF(chipFont()).height() + 6;
        const QRectF chip(0, (height() - h) / 2, qMin<qreal>(chipWidth(), width()), h);
        style::capsule(p, chip, style::withAlpha(Palette::brand(), 0.12));
        p.setPen(Palette::brand());
        qreal x = 9;
        if (m_scenario) {
            p.setFont(markFont());
            p.drawText(QRectF(x, chip.top(), 20, chip.height()), Qt::AlignVCenter | Qt::AlignLeft, mark());
            x += QFontMetricsF(markFont()).horizontalAdvance(mark()) + 5;
        }
        p.setFont(chipFont());
        p.drawText(QRectF(x, chip.top(), chip.right() - x - 9 + 1, chip.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_chip, Qt::ElideRight, int(chip.right() - x - 8)));
        const qreal dx = chip.right() + 10;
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

QToolButton *segment(const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(style::font(12, QFont::Medium));
    return b;
}

} // namespace

ScaleToggle::ScaleToggle(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setAccessibleName(QStringLiteral("Scale"));
    setToolTip(QStringLiteral("Log scale keeps big winners from flattening everything else (%1)")
                   .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L))));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_linear = segment(QStringLiteral("Linear"), this);
    m_log = segment(QStringLiteral("Log"), this);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_linear);
    group->addButton(m_log);
    row->addWidget(m_linear);
    row->addWidget(m_log);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_linear, &QAbstractButton::clicked, this, [this] { m_store.setLogScale(false); });
    connect(m_log, &QAbstractButton::clicked, this, [this] { m_store.setLogScale(true); });
    connect(&m_store, &Store::logScaleChanged, this, &ScaleToggle::follow);
    follow();
}

void ScaleToggle::follow()
{
    (m_store.logScale() ? m_log : m_linear)->setChecked(true);
}

PeriodBar::PeriodBar(Store &store, ChartFocus &focus, std::function<void()> findPeriods, FeatureFlags *flags,
                     QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus), m_flags(flags ? *flags : FeatureFlags::shared()),
      m_findPeriods(std::move(findPeriods))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *caption = new QWidget(this);
    auto *captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(4);
    auto *captionText = style::plainLabel(QStringLiteral("PERIOD"), style::font(10, QFont::Bold), caption);
    QFont f = captionText->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    captionText->setFont(f);
    style::followTextColour(captionText, style::tertiary);
    captionRow->addWidget(captionText);
    captionRow->addWidget(new HelpButton(store, HelpTopic::periods, 11, caption));
    row->addWidget(caption);

    m_period = new PeriodButton(this);
    connect(m_period, &QAbstractButton::clicked, this, [this] {
        if (m_findPeriods)
            m_findPeriods();
    });
    row->addWidget(m_period, 0);

    m_benchmark = style::plainLabel({}, style::font(13), this);
    m_benchmark->setMinimumWidth(20);
    style::followTextColour(m_benchmark, style::secondary);
    row->addWidget(m_benchmark);
    row->addWidget(new HelpButton(store, HelpTopic::benchmark, 11, this));
    row->addStretch(1);
    row->addSpacing(12 - row->spacing());

    m_lastQuote = new QWidget(this);
    auto *quoteRow = new QHBoxLayout(m_lastQuote);
    quoteRow->setContentsMargins(0, 0, 0, 0);
    quoteRow->setSpacing(5);
    auto *clock = style::plainLabel(QStringLiteral("◷"), style::font(10), m_lastQuote);
    m_lastQuoteText = style::plainLabel({}, style::font(12), m_lastQuote);
    m_lastQuoteText->setMinimumWidth(20);
    style::followTextColour(clock, style::secondary);
    style::followTextColour(m_lastQuoteText, style::secondary);
    quoteRow->addWidget(clock);
    quoteRow->addWidget(m_lastQuoteText);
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
    static_cast<PeriodButton *>(m_period)->set(chipText(), chipHasScenarioMark(), datesText());
    m_benchmark->setText(benchmarkText());
    const auto quote = lastQuoteText();
    m_lastQuoteText->setText(quote.value_or(QString()));
    m_lastQuote->setVisible(quote.has_value());
    m_export->setVisible(m_flags.isEnabled(Feature::chartExport));
}

} // namespace kv
