/*
 * Holds two header widgets. SectionJumpBar flows pills for Chart, Rankings and Multi-period, each
 * calling jump with its section, plus an optional Widget pill that calls openWidget; the Rankings
 * pill carries a count badge. Its size hints, wrappedWidth and rowsAt let the header work out how
 * narrow the bar may get and how many rows it will take. RankingsTabs keeps its chosen tab in
 * Defaults: a click only writes the value, and Defaults::changed brings it back through follow(),
 * which slides the highlight and emits selectionChanged.
 */
#include "ui/page/SectionJumpBar.h"
#include "ui/common/ButtonAccessible.h"

#include "model/Palette.h"
#include "store/Defaults.h"
#include "ui/common/Easing.h"
#include "ui/common/FlowLayout.h"
#include "ui/common/PageStyle.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SoftShadow.h"
#include "ui/page/PillButton.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QVariantAnimation>

namespace kv {

namespace {

// Turns a key combination into the platform's shortcut text.
QString keys(QKeyCombination combination)
{
    return shortcutText(QKeySequence(combination));
}

// Every jump pill has brand text on a 10% brand fill, which rises to 18% on hover, and shows the
// trailing symbol after its title.
PillButton *jumpItem(const QString &title, const QString &symbol, const QString &trailing, const QString &help,
                     QWidget *parent)
{
    auto *item = new PillButton(title, parent);
    item->setLeading(symbol, style::font(12, QFont::DemiBold));
    item->setTrailing(trailing, style::font(10, QFont::Bold));
    PillButton::Look look;
    look.font = style::font(13, QFont::DemiBold);
    look.text = Palette::brand();
    look.readable = true;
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
    // The pills keep their full size; when the header runs short they wrap.
    auto *row = new FlowLayout(6, 6, this);
    const QString down = QStringLiteral("arrow.down");
    struct Entry {
        QString title, symbol, help;
        Section section;
    };
    // The pills appear in this order.
    const Entry entries[] = {
        {QStringLiteral("Chart"), QStringLiteral("chart.xyaxis.line"), QStringLiteral("Jump to the chart"), Section::chart},
        {QStringLiteral("Rankings"), QStringLiteral("tablecells"), QStringLiteral("Jump to the rankings table"),
         Section::rankings},
        {QStringLiteral("Multi-period"), QStringLiteral("square.grid.3x3"), QStringLiteral("Jump to returns over several periods"),
         Section::multiPeriod},
    };
    for (const Entry &entry : entries) {
        PillButton *item = jumpItem(entry.title, entry.symbol, down, entry.help, this);
        // The callback is copied into each pill's lambda; with an empty jump, clicking the pill
        // does nothing.
        connect(item, &PillButton::clicked, this, [jump, section = entry.section] {
            if (jump)
                jump(section);
        });
        row->addWidget(item);
        m_items.append(item);
        // setRankings() at the end of the constructor dereferences m_rankings, so it relies on
        // this entry being in the table.
        if (entry.section == Section::rankings)
            m_rankings = item;
    }
    // The Widget pill exists only when an openWidget callback is given; its tooltip names both
    // shortcuts as shortcutText renders them.
    if (openWidget) {
        const QString help = QStringLiteral("Open this list as a small floating widget (%1). Press %2 in any app to "
                                            "show your widgets.")
                                 .arg(keys(Qt::CTRL | Qt::ALT | Qt::Key_N), keys(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_E));
        PillButton *item = jumpItem(QStringLiteral("Widget"), QStringLiteral("pip.enter"), QStringLiteral("arrow.up.forward"), help, this);
        connect(item, &PillButton::clicked, this, [openWidget] { openWidget(); });
        row->addWidget(item);
        m_items.append(item);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the parent give the bar more height when the flow layout wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setRankings(rankings);
}

void SectionJumpBar::setWrapping(bool wrapping)
{
    if (wrapping == m_wrapping)
        return;
    m_wrapping = wrapping;
    updateGeometry();
}

QSize SectionJumpBar::minimumSizeHint() const
{
    // When not wrapping, the minimum is the full one-row size; when wrapping, it is the widest
    // single pill at the layout's minimum height.
    if (!m_wrapping)
        return sizeHint();
    int widest = 0;
    for (const PillButton *item : m_items)
        widest = std::max(widest, item->sizeHint().width());
    return {widest, layout()->minimumSize().height()};
}

int SectionJumpBar::wrappedWidth(int room) const
{
    // This is a binary search for the narrowest width that keeps the height reached at the given
    // room. For example, with least 120, room 400 and one row fitting from 330 up, the height at
    // 400 is one row and the search returns 330. When room is below least, least is returned.
    int least = minimumSizeHint().width();
    const int height = layout()->heightForWidth(std::max(least, room));
    // The height only falls as the width grows: the least width that keeps it.
    int most = std::max(least, room);
    while (least < most) {
        const int mid = least + (most - least) / 2;
        if (layout()->heightForWidth(mid) <= height)
            most = mid;
        else
            least = mid + 1;
    }
    return least;
}

int SectionJumpBar::rowsAt(int width) const
{
    // The one-row height is the height at the full single-row width; it serves as the unit for
    // counting rows.
    const int oneRow = layout()->heightForWidth(sizeHint().width());
    // A non-positive height counts as one row and also avoids dividing by zero.
    if (oneRow <= 0)
        return 1;
    // n rows stand n pill heights and n - 1 gaps high; a gap is less than half a pill.
    return std::max(1, qRound(qreal(layout()->heightForWidth(std::max(width, minimumSizeHint().width()))) / oneRow));
}

void SectionJumpBar::setRankings(int rankings) { m_rankings->setBadge(QString::number(rankings)); }

QString rawValue(RankingsTab tab)
{
    // Any tab other than metrics is written as "multiPeriod".
    return tab == RankingsTab::metrics ? QStringLiteral("metrics") : QStringLiteral("multiPeriod");
}

std::optional<RankingsTab> rankingsTabFromRaw(QStringView raw)
{
    // An unrecognised string gives nullopt rather than a tab.
    if (raw == u"metrics")
        return RankingsTab::metrics;
    if (raw == u"multiPeriod")
        return RankingsTab::multiPeriod;
    return std::nullopt;
}

RankingsTab RankingsTabs::stored(const Defaults &defaults)
{
    // A missing or unrecognised stored value falls back to the metrics tab.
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
        // A click only stores the tab; the Defaults::changed connection below then calls follow(),
        // so every RankingsTabs on the same Defaults moves together.
        connect(button, &PillButton::clicked, this, [this, tab] { store(m_defaults, tab); });
        row->addWidget(button);
        return button;
    };
    m_metrics = make(RankingsTab::metrics, QStringLiteral("Metrics"), QStringLiteral("tablecells"),
                     QStringLiteral("Return, risk and benchmark metrics for the selected period"));
    m_multi = make(RankingsTab::multiPeriod, QStringLiteral("Multi-period"), QStringLiteral("square.grid.3x3"),
                   QStringLiteral("Returns over several periods side by side"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chosen tab's highlight slides over and the colours follow.
    m_ease = new QVariantAnimation(this);
    m_ease->setDuration(easeMs);
    m_ease->setEasingCurve(easeOut());
    m_ease->setStartValue(0.0);
    m_ease->setEndValue(1.0);
    connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        applyLooks();
    });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == defaultsKey)
            follow();
    });
    // Seeding m_selection from the stored value means this first follow() sees no change: no
    // animation, no signal, only the looks are applied.
    m_selection = stored(m_defaults);
    follow();
}

PillButton *RankingsTabs::tab(RankingsTab tab) const { return tab == RankingsTab::metrics ? m_metrics : m_multi; }

void RankingsTabs::follow()
{
    const RankingsTab now = stored(m_defaults);
    // Only a real change animates and emits; storing the same tab again just reapplies the looks.
    if (now != m_selection) {
        // The start rectangle is taken before the selection changes, so a switch made mid-slide
        // starts from wherever the highlight is at that moment.
        m_from = highlight();
        m_selection = now;
        m_progress = 0;
        // A hidden widget skips the animation and jumps straight to the end.
        if (isVisible())
            m_ease->start();
        else
            m_progress = 1;
        emit selectionChanged(now);
    }
    applyLooks();
}

QRectF RankingsTabs::highlight() const
{
    const QRectF to = tab(m_selection)->geometry();
    // A null m_from means there is no earlier position, so the highlight sits on the chosen tab.
    // Otherwise each edge is mixed: from x 3 to x 80 at progress 0.5 gives x 41.5.
    if (m_progress >= 1 || m_from.isNull())
        return to;
    const auto mix = [this](qreal a, qreal b) { return a + (b - a) * m_progress; };
    return QRectF(mix(m_from.x(), to.x()), mix(m_from.y(), to.y()), mix(m_from.width(), to.width()),
                  mix(m_from.height(), to.height()));
}

void RankingsTabs::applyLooks()
{
    const QColor off = style::primary(this, 0.7);
    const QColor on = Palette::brand();
    for (const RankingsTab t : {RankingsTab::metrics, RankingsTab::multiPeriod}) {
        // The newly chosen tab's weight rises from 0 to 1 while the other tab's falls from 1 to 0,
        // so the two text colours cross-fade.
        const qreal chosen = t == m_selection ? m_progress : 1 - m_progress;
        PillButton::Look look;
        look.font = style::font(12.5, QFont::DemiBold);
        look.padding = QMargins(12, 5, 12, 5);
        // Each channel, alpha included, moves linearly from the 70% primary colour toward the
        // brand colour.
        look.text = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * chosen,
                                     off.greenF() + (on.greenF() - off.greenF()) * chosen,
                                     off.blueF() + (on.blueF() - off.blueF()) * chosen,
                                     off.alphaF() + (on.alphaF() - off.alphaF()) * chosen);
        look.readable = true;
        tab(t)->setLook(look);
        a11y::setChoice(tab(t), QAccessible::PageTab, t == m_selection);
    }
    // update() repaints the sliding highlight, which paintEvent draws from m_progress.
    update();
}

void RankingsTabs::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyLooks();
}

void RankingsTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The painting order is the track capsule first, then the soft shadow, then the highlight
    // capsule on top; the buttons draw above all of it as child widgets.
    style::capsule(p, rect(), style::primary(this, 0.06));
    const QRectF chosen = highlight();
    paintSoftShadow(p, chosen, chosen.height() / 2, 0.1, 2, QPointF(0, 1));
    style::capsule(p, chosen, style::windowBackground(this));
}

} // namespace kv
