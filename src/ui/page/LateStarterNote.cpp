/*
 * Shows the comparison's late starters as one wrapping note, kept in a single flow layout in this
 * order: a message row, up to maxChips reused chips, a "+N more" button whose menu is filled as it
 * opens, and the help button. follow runs on every comparison change but redoes the note only when
 * the reversed starters or the period's start differ from m_shown, which the chips' click handlers
 * and fillMenu also read. A chip or a menu item passes its starter to Store::alignStart.
 */
#include "ui/page/LateStarterNote.h"
#include "model/KeptWidths.h"

#include "ui/common/MenuItems.h"

#include "model/DateLabel.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/FlowLayout.h"
#include "ui/common/HelpButton.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace kv {

namespace {

// The note's fill, and a chip's on it.
QColor noteTint() { return style::withAlpha(Palette::brand(), 0.07); }
QColor chipTint() { return style::withAlpha(Palette::brand(), 0.1); }

// A starter's chip: its ticker and first day on a brand-tinted capsule. The
// colours are read when painting, so a light/dark switch repaints it right.
class StarterChip : public QAbstractButton {
public:
    explicit StarterChip(QWidget *parent) : QAbstractButton(parent)
    {
        // Reached with Tab; a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        clickOnReturn(this);
        trackKeyboardFocus(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setStarter(const QString &ticker, const QString &day)
    {
        // An unchanged ticker and day cost neither a relayout nor a repaint.
        if (ticker == text() && day == m_day)
            return;
        m_day = day;
        setText(ticker);
        // The accessible name carries both parts, since the day is painted rather than held in the
        // button's text.
        setAccessibleName(ticker + u' ' + day);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Both parts are measured with the same keptAdvance used in painting, so a 30-wide ticker
        // and a 50-wide day give ceil(30 + 5 + 50 + 18) = 103 by 24.
        const qreal w = keptAdvance(tickerFont(), text()) + gap +
                        keptAdvance(dayFont(), m_day);
        return QSize(qCeil(w + 2 * padding), height24);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    static constexpr qreal padding = 9;
    static constexpr qreal gap = 5;
    static constexpr int height24 = 24;
    static QFont tickerFont() { return style::monospaced(12, QFont::Bold); }
    static QFont dayFont() { return style::font(11); }

    bool hitButton(const QPoint &pos) const override
    {
        // The radius is half the height, so the ends are round and presses in the corners beyond
        // them miss.
        return continuousRoundedRect(rect(), height() / 2.0).contains(pos);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        style::capsule(p, box, chipTint(), style::withAlpha(Palette::brand(), 0.25));
        const qreal tickerWidth = keptAdvance(tickerFont(), text());
        p.setFont(tickerFont());
        p.setPen(style::primary(this));
        p.drawText(QRectF(padding, 0, tickerWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        p.setFont(dayFont());
        // The chip sits on the note, so the day's colour is made readable under both tints.
        p.setPen(style::readableUnder(style::secondary(this), palette(), {noteTint(), chipTint()}));
        const qreal x = padding + tickerWidth + gap;
        p.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, m_day);
        if (hasKeyboardFocus(*this))
            style::focusRing(p, box, box.height() / 2);
    }

private:
    QString m_day;
};

} // namespace

LateStarterNote::LateStarterNote(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *flow = new FlowLayout(6, 6, this);
    flow->setContentsMargins(12, 7, 12, 7);

    m_message = new QWidget(this);
    // The same 24 points of height as the chips and the overflow button.
    m_message->setFixedHeight(24);
    m_message->setToolTip(QStringLiteral("Late starters begin at 0% partway through the chart, so their returns "
                                         "aren't directly comparable. Pick one to start every ticker on its first day."));
    auto *row = new QHBoxLayout(m_message);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *info = style::symbolLabel(QStringLiteral("info.circle.fill"), Palette::brand(), 14, m_message);
    m_summary = style::plainLabel({}, style::font(13), m_message);
    auto *startFrom = style::plainLabel(QStringLiteral("· Start from"), style::font(13), m_message);
    // The callback takes the secondary colour, made readable on the note's tint, for the widget it
    // is given.
    style::followTextColour(startFrom, [](const QWidget *w) {
        return style::readableText(style::secondary(w), w->palette(), noteTint());
    });
    row->addWidget(info);
    row->addWidget(m_summary);
    row->addWidget(startFrom);
    flow->addWidget(m_message);

    m_overflow = new QToolButton(this);
    m_overflow->setAutoRaise(true);
    m_overflow->setPopupMode(QToolButton::InstantPopup);
    m_overflow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_overflow->setFont(style::font(13));
    m_overflow->setFixedHeight(24);
    m_overflow->setMenu(new QMenu(m_overflow));
    connect(m_overflow->menu(), &QMenu::aboutToShow, this, &LateStarterNote::fillMenu);
    clickOnReturn(m_overflow);

    // The help button enters the layout only in follow; the first follow never returns early,
    // since m_shown starts empty.
    m_help = new HelpButton(store, HelpTopic::lateStarters, 12, this);

    connect(&m_store, &Store::comparisonChanged, this, &LateStarterNote::follow);
    follow();
}

QString LateStarterNote::summary(const QList<Comparison::LateStarter> &starters,
                                 const std::optional<QString> &periodStart)
{
    // Any count but one takes the counted form, zero included, as in "3 tickers start later than
    // this period".
    if (starters.size() != 1)
        return QStringLiteral("%1 tickers start later than this period").arg(starters.size());
    const Comparison::LateStarter &s = starters.first();
    // Only the first ten characters, the day, are parsed; a missing or unreadable start gives the
    // sentence without an amount.
    const auto d0 = periodStart ? DateLabel::parser().date(QStringView(*periodStart).left(10)) : std::nullopt;
    if (!d0)
        return s.ticker + QStringLiteral(" starts after this period begins");
    const double days = double(s.start - d0->toMSecsSinceEpoch()) / 1000.0 / 86400.0;
    QString amount;
    // Under a year the gap is given in whole months, at least one. 75 days gives int(2.5) = 2
    // months, while 10 days or any negative gap gives 1 month. 400 days gives "1.1 years".
    if (days < 365) {
        const int n = std::max(1, int(days / 30));
        amount = n == 1 ? QStringLiteral("1 month") : QStringLiteral("%1 months").arg(n);
    } else {
        amount = QString::asprintf("%.1f years", days / 365);
    }
    return s.ticker + QStringLiteral(" starts ") + amount + QStringLiteral(" after this period begins");
}

QString LateStarterNote::dayLabel(const Comparison::LateStarter &starter)
{
    // The start, in milliseconds since the epoch, is read in UTC, written by the parser and then
    // shortened by DateLabel::day.
    return DateLabel::day(DateLabel::parser().string(QDateTime::fromMSecsSinceEpoch(starter.start, Qt::UTC)));
}

QString LateStarterNote::chipTooltip(const Comparison::LateStarter &starter)
{
    return QStringLiteral("Start every ticker on ") + dayLabel(starter) + QStringLiteral(", ") + starter.ticker +
           QStringLiteral("'s first day");
}

QString LateStarterNote::menuItem(const Comparison::LateStarter &starter)
{
    return menuText(starter.ticker) + QStringLiteral(" · ") + dayLabel(starter);
}

QString LateStarterNote::summaryText() const { return m_summary->text(); }

void LateStarterNote::follow()
{
    const auto &comparison = m_store.comparison();
    QList<Comparison::LateStarter> starters = comparison ? comparison->lateStarters : QList<Comparison::LateStarter>{};
    // The reverse works on the local list, leaving the store's list as it is.
    std::reverse(starters.begin(), starters.end()); // the latest first
    // Most new comparisons start the same tickers late (or none): nothing to redo.
    auto shown = std::pair(starters, comparison && !starters.isEmpty() ? std::optional(comparison->start) : std::nullopt);
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    setVisible(!starters.isEmpty());
    m_summary->setText(summary(starters, m_shown->second));

    auto *flow = static_cast<FlowLayout *>(layout());
    const qsizetype count = std::min<qsizetype>(starters.size(), maxChips);
    // The chips stay from one comparison to the next: made anew, their
    // polish and first show were most of what a list's switch cost here.
    while (m_chips.size() > count)
        delete m_chips.takeLast();
    // Overflow and help are taken out so that new chips go after the existing ones; both are added
    // back at the end.
    flow->removeWidget(m_overflow);
    flow->removeWidget(m_help);

    for (qsizetype i = 0; i < count; ++i) {
        if (i == m_chips.size()) {
            auto *chip = new StarterChip(this);
            // The handler keeps the index, not the starter, and reads m_shown when clicked, so a
            // reused chip acts on the starter it now shows; the bound check keeps the index inside
            // m_shown.
            connect(chip, &QAbstractButton::clicked, this, [this, i] {
                if (m_shown && i < m_shown->first.size())
                    m_store.alignStart(m_shown->first.at(i));
            });
            flow->addWidget(chip);
            m_chips.append(chip);
        }
        const Comparison::LateStarter &starter = starters.at(i);
        static_cast<StarterChip *>(m_chips.at(i))->setStarter(starter.ticker, dayLabel(starter));
        a11y::setRichToolTip(m_chips.at(i), style::plainTooltip(chipTooltip(starter)));
    }
    // Clearing drops the actions built for the previous starters; fillMenu builds the current
    // ones.
    m_overflow->menu()->clear();
    // Nine starters leave 9 - 6 = 3, shown as "+3 more"; four starters leave 0 and hide the
    // button.
    const qsizetype rest = starters.size() - std::min<qsizetype>(starters.size(), maxChips);
    m_overflow->setText(QStringLiteral("+%1 more").arg(rest));
    m_overflow->setVisible(rest > 0);
    flow->addWidget(m_overflow);
    flow->addWidget(m_help);
    // The note's height for a given width changes with its chips, so the layout above is told to
    // lay out again.
    updateGeometry();
}

void LateStarterNote::fillMenu()
{
    // A long list holds a hundred starters or more: their actions are made
    // only when someone looks.
    QMenu *menu = m_overflow->menu();
    menu->clear();
    const QList<Comparison::LateStarter> starters = m_shown ? m_shown->first : QList<Comparison::LateStarter>{};
    // Items start at maxChips, one for each starter without a chip; each captures its starter by
    // value, so it acts on that starter whatever follow shows later.
    for (qsizetype i = maxChips; i < starters.size(); ++i) {
        const Comparison::LateStarter starter = starters.at(i);
        QAction *item = menu->addAction(menuItem(starter));
        connect(item, &QAction::triggered, this, [this, starter] { m_store.alignStart(starter); });
    }
}

// The height comes from the flow layout wrapping its items at that width.
int LateStarterNote::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void LateStarterNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style::roundedRect(p, rect(), 10, noteTint());
}

} // namespace kv
