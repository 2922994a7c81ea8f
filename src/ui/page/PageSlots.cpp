#include "ui/page/PageSlots.h"

#include "store/Store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QString joined(const QStringList &items, qsizetype limit = 8)
{
    if (items.size() <= limit)
        return items.join(QStringLiteral(", "));
    return items.first(limit).join(QStringLiteral(", ")) + QStringLiteral(", …");
}

QPushButton *slotButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SlotPlaceholder::SlotPlaceholder(const QString &name, const QString &detail, int height, QWidget *parent)
    : QFrame(parent), m_label(new QLabel(this)), m_body(new QVBoxLayout(this))
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setMinimumHeight(height);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(detail.isEmpty() ? name : name + QStringLiteral(" · ") + detail);
    m_body->setContentsMargins(10, 6, 10, 6);
    m_body->addWidget(m_label);
}

QString SlotPlaceholder::text() const
{
    return m_label->text();
}

TickerInputSlot::TickerInputSlot(const ComparisonList &list, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("TickerInput"), QStringLiteral("%1 tickers").arg(list.tickers.size()), 36, parent)
{
}

TickerLegendSlot::TickerLegendSlot(const ComparisonList &list, const std::optional<Comparison> &comparison,
                                   bool editable, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("TickerLegend"),
                      joined(list.tickers) + (comparison ? QString() : QStringLiteral(" (not loaded)"))
                          + (editable ? QString() : QStringLiteral(" (fixed)")),
                      30, parent)
{
}

TimeframeBarSlot::TimeframeBarSlot(std::optional<Timeframe> selected, std::optional<QString> scenario, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("TimeframeBar"),
                      (selected ? rawValue(*selected) : QStringLiteral("no preset"))
                          + (scenario ? QStringLiteral(" · scenario ") + *scenario : QString()),
                      36, parent)
{
}

ListTitleSlot::ListTitleSlot(const ComparisonList &list, bool editable, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("ListTitle"), list.name + (editable ? QStringLiteral(" (editable)") : QString()),
                      36, parent)
{
}

ListActionsSlot::ListActionsSlot(const ComparisonList &, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("ListActionsButton"), {}, 24, parent)
{
}

JumpBarSlot::JumpBarSlot(qsizetype rankings, std::function<void(int)> jump, std::function<void()> openWidget,
                         QWidget *parent)
    : SlotPlaceholder(QStringLiteral("JumpBar"), {}, 30, parent)
{
    auto *row = new QHBoxLayout;
    const QStringList titles{QStringLiteral("Chart"), QStringLiteral("Rankings %1").arg(rankings),
                             QStringLiteral("Multi-period")};
    for (int i = 0; i < titles.size(); ++i) {
        QPushButton *button = slotButton(titles[i], this);
        connect(button, &QPushButton::clicked, this, [jump, i] { jump(i + 1); });
        row->addWidget(button);
    }
    if (openWidget) {
        QPushButton *button = slotButton(QStringLiteral("Widget"), this);
        connect(button, &QPushButton::clicked, this, [openWidget] { openWidget(); });
        row->addWidget(button);
    }
    body()->addLayout(row);
}

HelpButtonSlot::HelpButtonSlot(Store &store, HelpTopic topic, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("HelpButton"), rawValue(topic), 24, parent)
{
    QPushButton *button = slotButton(QStringLiteral("?"), this);
    connect(button, &QPushButton::clicked, this, [&store, topic] { store.setHelpTopic(topic); });
    body()->addWidget(button);
}

BannerSlot::BannerSlot(const QString &text, std::function<void()> action, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("Banner"), text, 30, parent)
{
    if (action) {
        QPushButton *button = slotButton(QStringLiteral("Retry"), this);
        connect(button, &QPushButton::clicked, this, [action] { action(); });
        body()->addWidget(button, 0, Qt::AlignLeft);
    }
}

LoadingPlaceholderSlot::LoadingPlaceholderSlot(qsizetype count, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("LoadingPlaceholder"),
                      QStringLiteral("Loading %1 ticker%2…").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")),
                      380, parent)
{
}

AlignmentNoteSlot::AlignmentNoteSlot(const QList<Comparison::LateStarter> &starters, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("AlignmentNote"), QStringLiteral("%1 late starters").arg(starters.size()), 30,
                      parent)
{
}

StatStripSlot::StatStripSlot(const Comparison &comparison, const QString &benchmark, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("StatStrip"),
                      QStringLiteral("%1 rows · benchmark %2").arg(comparison.rows.size()).arg(benchmark), 62, parent)
{
}

PeriodBarSlot::PeriodBarSlot(const ComparisonList &list, const Comparison &comparison,
                             std::function<void()> findPeriods, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("PeriodBar"), comparison.start + QStringLiteral(" – ") + comparison.end, 30,
                      parent)
{
    QPushButton *chip = slotButton(list.rangeStart ? QStringLiteral("Custom") : rawValue(list.preset), this);
    chip->setObjectName(QStringLiteral("periodChip"));
    connect(chip, &QPushButton::clicked, this, [findPeriods] { findPeriods(); });
    body()->addWidget(chip, 0, Qt::AlignLeft);
}

ComparisonChartSlot::ComparisonChartSlot(const Comparison &comparison, const ComparisonList &list, bool intraday,
                                         bool logScale, bool zoomsToPinned, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("ComparisonChart"),
                      QStringLiteral("%1 lines%2%3")
                          .arg(comparison.series.size())
                          .arg(intraday ? QStringLiteral(" · intraday") : QString())
                          .arg(logScale ? QStringLiteral(" · log scale") : QString()),
                      200, parent),
      m_intraday(intraday), m_zoomsToPinned(zoomsToPinned)
{
    Q_UNUSED(list);
}

RankingsTabsSlot::RankingsTabsSlot(bool multiPeriod, std::function<void(bool)> choose, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("RankingsTabs"), {}, 30, parent)
{
    auto *row = new QHBoxLayout;
    const QStringList titles{QStringLiteral("Metrics"), QStringLiteral("Multi-period")};
    for (int i = 0; i < 2; ++i) {
        QPushButton *button = slotButton(titles[i], this);
        button->setCheckable(true);
        button->setChecked((i == 1) == multiPeriod);
        connect(button, &QPushButton::clicked, this, [choose, i] { choose(i == 1); });
        row->addWidget(button);
    }
    row->addStretch();
    body()->addLayout(row);
}

RankingTableSlot::RankingTableSlot(const Comparison &comparison, bool editable, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("RankingTable"),
                      QStringLiteral("%1 rows%2").arg(comparison.rows.size()).arg(editable ? QStringLiteral(" · editable")
                                                                                           : QString()),
                      120, parent),
      m_editable(editable)
{
}

MultiPeriodGridSlot::MultiPeriodGridSlot(const Comparison &comparison, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodGrid"), QStringLiteral("%1 rows").arg(comparison.rows.size()), 120,
                      parent)
{
}

MultiPeriodMenuSlot::MultiPeriodMenuSlot(QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodMenu"), {}, 24, parent)
{
}

CardSlot::CardSlot(int padding, QWidget *content, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Card"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
}

RefreshButtonSlot::RefreshButtonSlot(Store &store, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("RefreshButton"), {}, 24, parent)
{
    QPushButton *button = slotButton(QStringLiteral("Refresh Prices"), this);
    connect(button, &QPushButton::clicked, this, [&store] { store.refresh(true); });
    body()->addWidget(button);
}

} // namespace kv
