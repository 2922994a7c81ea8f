#include "ui/page/SectionJumpBar.h"

#include "model/Palette.h"
#include "store/Defaults.h"
#include "ui/common/ShortcutText.h"
#include "ui/page/PageStyle.h"
#include "ui/page/PillButton.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>

namespace kv {

namespace {

QString keys(QKeyCombination combination)
{
    return shortcutText(QKeySequence(combination));
}

PillButton *jumpItem(const QString &title, const QString &symbol, const QString &trailing, const QString &help,
                     QWidget *parent)
{
    auto *item = new PillButton(title, parent);
    item->setLeading(symbol, style::font(12, QFont::DemiBold));
    item->setTrailing(trailing, style::font(10, QFont::Bold));
    PillButton::Look look;
    look.font = style::font(13, QFont::DemiBold);
    look.text = Palette::brand();
    look.padding = QMargins(12, 6, 12, 6);
    look.fill = style::withAlpha(Palette::brand(), 0.1);
    item->setLook(look);
    item->setHoverFill(style::withAlpha(Palette::brand(), 0.18));
    item->setToolTip(help);
    return item;
}

} // namespace

SectionJumpBar::SectionJumpBar(int rankings, std::function<void(Section)> jump, std::function<void()> openWidget,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString down = QStringLiteral("↓");
    struct Entry {
        QString title, symbol, help;
        Section section;
    };
    const Entry entries[] = {
        {QStringLiteral("Chart"), QStringLiteral("∿"), QStringLiteral("Jump to the chart"), Section::chart},
        {QStringLiteral("Rankings"), QStringLiteral("▦"), QStringLiteral("Jump to the rankings table"),
         Section::rankings},
        {QStringLiteral("Multi-period"), QStringLiteral("▩"), QStringLiteral("Jump to returns over several periods"),
         Section::multiPeriod},
    };
    for (const Entry &entry : entries) {
        PillButton *item = jumpItem(entry.title, entry.symbol, down, entry.help, this);
        connect(item, &PillButton::clicked, this, [jump, section = entry.section] {
            if (jump)
                jump(section);
        });
        row->addWidget(item);
        m_items.append(item);
        if (entry.section == Section::rankings)
            m_rankings = item;
    }
    if (openWidget) {
        const QString help = QStringLiteral("Open this list as a small floating widget (%1). Press %2 in any app to "
                                            "show your widgets.")
                                 .arg(keys(Qt::CTRL | Qt::ALT | Qt::Key_N), keys(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_E));
        PillButton *item = jumpItem(QStringLiteral("Widget"), QStringLiteral("❐"), QStringLiteral("↗"), help, this);
        connect(item, &PillButton::clicked, this, [openWidget] { openWidget(); });
        row->addWidget(item);
        m_items.append(item);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setRankings(rankings);
}

void SectionJumpBar::setRankings(int rankings) { m_rankings->setBadge(QString::number(rankings)); }

QString rawValue(RankingsTab tab)
{
    return tab == RankingsTab::metrics ? QStringLiteral("metrics") : QStringLiteral("multiPeriod");
}

std::optional<RankingsTab> rankingsTabFromRaw(QStringView raw)
{
    if (raw == u"metrics")
        return RankingsTab::metrics;
    if (raw == u"multiPeriod")
        return RankingsTab::multiPeriod;
    return std::nullopt;
}

RankingsTab RankingsTabs::stored(const Defaults &defaults)
{
    return rankingsTabFromRaw(defaults.value(defaultsKey).toString()).value_or(RankingsTab::metrics);
}

void RankingsTabs::store(Defaults &defaults, RankingsTab tab) { defaults.setValue(defaultsKey, rawValue(tab)); }

RankingsTabs::RankingsTabs(Defaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    const auto make = [this, row](RankingsTab tab, const QString &title, const QString &symbol, const QString &help) {
        auto *button = new PillButton(title, this);
        button->setLeading(symbol, style::font(12.5, QFont::DemiBold));
        button->setToolTip(help);
        connect(button, &PillButton::clicked, this, [this, tab] { store(m_defaults, tab); });
        row->addWidget(button);
        return button;
    };
    m_metrics = make(RankingsTab::metrics, QStringLiteral("Metrics"), QStringLiteral("▦"),
                     QStringLiteral("Return, risk and benchmark metrics for the selected period"));
    m_multi = make(RankingsTab::multiPeriod, QStringLiteral("Multi-period"), QStringLiteral("▩"),
                   QStringLiteral("Returns over several periods side by side"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == defaultsKey)
            follow();
    });
    m_selection = stored(m_defaults);
    follow();
}

PillButton *RankingsTabs::tab(RankingsTab tab) const { return tab == RankingsTab::metrics ? m_metrics : m_multi; }

void RankingsTabs::follow()
{
    const RankingsTab now = stored(m_defaults);
    for (const RankingsTab t : {RankingsTab::metrics, RankingsTab::multiPeriod}) {
        PillButton::Look look;
        look.font = style::font(12.5, QFont::DemiBold);
        look.padding = QMargins(12, 5, 12, 5);
        look.text = t == now ? Palette::brand() : style::primary(this, 0.7);
        look.fill = t == now ? QBrush(style::windowBackground(this)) : QBrush(Qt::NoBrush);
        look.shadow = t == now;
        tab(t)->setLook(look);
    }
    if (now != m_selection) {
        m_selection = now;
        emit selectionChanged(now);
    }
}

void RankingsTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style::capsule(p, rect(), style::primary(this, 0.06));
}

} // namespace kv
