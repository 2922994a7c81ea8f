/*
 * Turns a loaded comparison into four summary cards, lays out their texts once per width, and
 * paints them, rolling a changed value one character at a time. follow() runs on the store's
 * comparison, selection and list signals, builds the cards and passes them to showCards().
 * showCards() keeps the previous cards in m_from and starts the animation only when the strip is
 * visible and the card count is unchanged. Clearing m_laidOut (new cards, resize, font or style
 * change) makes the next paint or animation frame call layOut(), which caches the static texts and
 * the roll steps. rollSteps() pairs the old and new text by their longest common subsequence.
 */
#include "ui/page/SummaryStrip.h"
#include "model/KeptWidths.h"
#include "ui/common/PaintedAccessible.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/Easing.h"
#include "ui/common/Motion.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <limits>
#include <utility>

namespace kv {

namespace {

// A row without a net return ranks below every real return, so it can be picked as worst performer
// and leads only when no row has a return.
double key(const RankRow &row)
{
    return row.netReturn.value_or(-std::numeric_limits<double>::infinity());
}

// A missing, infinite or NaN value, or exactly zero, takes the secondary tone; otherwise the sign
// picks positive or negative.
SummaryStrip::Tone toneOf(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value == 0)
        return SummaryStrip::Tone::secondary;
    return *value > 0 ? SummaryStrip::Tone::positive : SummaryStrip::Tone::negative;
}

QFont titleFont()
{
    QFont f = style::font(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}
QFont tickerFont() { return style::monospaced(15, QFont::DemiBold); }
QFont valueFont() { return style::monoDigits(20, QFont::Bold); }

// The gap between the four cards, shared by cardRect() and sizeHint().
constexpr int spacing = 12;

} // namespace

// One pass over the rows. Leader and worst start at the first row and are replaced only by a
// strictly greater or smaller key, so on a tie the earlier row keeps the card. With no rows both
// pointers stay null and the two return cards carry no ticker.
QList<SummaryStrip::Card> SummaryStrip::cards(const Comparison &comparison, const QString &benchmark)
{
    const QList<RankRow> &rows = comparison.rows;
    const RankRow *leader = rows.isEmpty() ? nullptr : &rows.first();
    const RankRow *worst = leader;
    int beating = 0;
    for (const RankRow &row : rows) {
        if (key(row) > key(*leader))
            leader = &row;
        if (key(row) < key(*worst))
            worst = &row;
        if (row.vsBenchmark && *row.vsBenchmark > 0)
            ++beating;
    }
    const auto returnCard = [](const QString &title, const RankRow *row) {
        const std::optional<double> value = row ? row->netReturn : std::nullopt;
        return Card{title, row ? std::optional(row->ticker) : std::nullopt, Format::percent(value, true), toneOf(value)};
    };
    const qsizetype m = rows.size();
    // At least half beating is positive: 3 of 6 gives 6 >= 6, positive; 2 of 5 gives 4 < 5,
    // negative; no rows is secondary.
    const Tone countTone = m == 0 ? Tone::secondary : 2 * beating >= m ? Tone::positive : Tone::negative;
    return {
        returnCard(QStringLiteral("Leader"), leader),
        returnCard(QStringLiteral("Worst performer"), worst),
        Card{QStringLiteral("Benchmark"), benchmark, Format::percent(comparison.benchmarkReturn, true),
             toneOf(comparison.benchmarkReturn)},
        Card{QStringLiteral("Beating ") + benchmark, std::nullopt, QStringLiteral("%1 of %2").arg(beating).arg(m),
             countTone},
    };
}

QList<SummaryStrip::RollStep> SummaryStrip::rollSteps(const QString &from, const QString &to, const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Each character's x is the advance of the text before it, so it follows the font's real
    // spacing rather than a fixed width.
    const auto lefts = [&metrics](const QString &text) {
        QList<qreal> x;
        for (qsizetype i = 0; i < text.size(); ++i)
            x.append(metrics.horizontalAdvance(text.left(i)));
        return x;
    };
    const QList<qreal> fromX = lefts(from), toX = lefts(to);

    // The longest run of characters both texts share in order stays; the
    // rest rolls. Texts are a few characters long.
    const qsizetype n = from.size(), m = to.size();
    // common[j][i] is the longest common subsequence of from's tail at j and to's tail at i. It is
    // filled from the end so each cell reads cells already set, and the extra zero row and column
    // end the recursion.
    QList<QList<int>> common(n + 1, QList<int>(m + 1, 0));
    for (qsizetype j = n - 1; j >= 0; --j)
        for (qsizetype i = m - 1; i >= 0; --i)
            common[j][i] = from[j] == to[i] ? common[j + 1][i + 1] + 1 : std::max(common[j + 1][i], common[j][i + 1]);
    QList<qsizetype> partner(m, -1);  // for each new character, the old one it keeps
    QList<bool> kept(n, false);
    // Equal characters pair up; otherwise the walk skips whichever side keeps the longer common
    // run, dropping from the old text on a tie. For "+1.5%" to "+12.5%": at '.' against '2',
    // common[3][2] is 2 and common[2][3] is 3, so the '2' is skipped. Only the '2' comes in, and
    // the other five characters stay.
    for (qsizetype j = 0, i = 0; j < n && i < m;) {
        if (from[j] == to[i]) {
            partner[i] = j;
            kept[j] = true;
            ++j, ++i;
        } else if (common[j + 1][i] >= common[j][i + 1]) {
            ++j;
        } else {
            ++i;
        }
    }

    // Old characters left unpaired go out at their own x. Each new character either stays, sliding
    // from its partner's old x to its new x, or comes in at its new x.
    QList<RollStep> out;
    for (qsizetype j = 0; j < n; ++j)
        if (!kept[j])
            out.append({QString(from[j]), fromX[j], fromX[j], false, false});
    for (qsizetype i = 0; i < m; ++i) {
        if (const qsizetype j = partner[i]; j >= 0)
            out.append({QString(to[i]), fromX[j], toX[i], true, true});
        else
            out.append({QString(to[i]), toX[i], toX[i], true, false});
    }
    return out;
}

SummaryStrip::Glyph SummaryStrip::RollStep::at(qreal lineHeight, qreal progress) const
{
    // For lineHeight 24 at t = 0.25, an incoming character sits 18 below at opacity 0.25, and an
    // outgoing one sits 6 above at opacity 0.75.
    const qreal t = std::clamp(progress, 0.0, 1.0);
    if (staying)
        return {text, fromX + (toX - fromX) * t, 0, 1, true, true};
    if (incoming)
        return {text, toX, (1 - t) * lineHeight, t, true, false};
    return {text, fromX, -t * lineHeight, 1 - t, false, false};
}

// Measures the texts again on every call; paintEvent() uses the steps that layOut() cached
// instead.
QList<SummaryStrip::Glyph> SummaryStrip::roll(const QString &from, const QString &to, const QFont &font,
                                              qreal lineHeight, qreal progress)
{
    QList<Glyph> out;
    for (const RollStep &step : rollSteps(from, to, font))
        out.append(step.at(lineHeight, progress));
    return out;
}

// The strip is not visible while being built, so the first follow() shows its cards without a
// roll.
SummaryStrip::SummaryStrip(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_roll(new QVariantAnimation(this))
{
    installSummaryStripAccessibility();
    setAccessibleName(QStringLiteral("Summary"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_roll->setObjectName(QStringLiteral("summaryRoll"));
    m_roll->setDuration(motion::defaultMs);
    m_roll->setEasingCurve(easeInOut());
    m_roll->setStartValue(0.0);
    m_roll->setEndValue(1.0);
    // Laying out first keeps m_rollArea current before the partial repaint.
    connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        // Only the rolling values' lines change from frame to frame.
        if (!m_laidOut)
            layOut();
        update(m_rollArea);
    });
    connect(&m_store, &Store::comparisonChanged, this, &SummaryStrip::follow);
    connect(&m_store, &Store::selectionChanged, this, &SummaryStrip::follow);
    connect(&m_store, &Store::listsChanged, this, &SummaryStrip::follow);
    follow();
}

void SummaryStrip::follow()
{
    // Without a selected list the benchmark is an empty string; without a comparison there are no
    // cards.
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    const auto &comparison = m_store.comparison();
    showCards(comparison ? cards(*comparison, list ? list->benchmark : QString()) : QList<Card>{});
}

void SummaryStrip::showCards(QList<Card> next)
{
    // Equal cards skip everything, so repeated store signals with unchanged data neither roll nor
    // announce.
    if (next == m_cards)
        return;
    // A card that showed a value before rolls to its new one; a strip that
    // had nothing to show just shows the values.
    m_roll->stop();
    // Stopping the roll and setting progress to 1 means a strip that will not roll draws its new
    // values at once.
    m_progress = 1;
    const bool roll = isVisible() && next.size() == m_cards.size();
    // The cards last set become m_from even in the middle of a roll, so a new roll starts from the
    // last target, not from the half-drawn text.
    m_from = std::exchange(m_cards, std::move(next));
    m_laidOut = false;
    a11y::announceItemsChanged(this);
    const auto &comparison = m_store.comparison();
    announceSummary(*this, comparison ? comparison->tickerCount() : 0);
    if (roll) {
        m_progress = 0;
        m_roll->start();
    }
    update();
}

bool SummaryStrip::rolling() const { return m_roll->state() == QAbstractAnimation::Running; }

QColor SummaryStrip::toneColour(Tone tone) const
{
    if (tone == Tone::secondary)
        return style::secondary(this);
    // Gain and loss colours are adjusted by readableText() against the widget's palette.
    return style::readableText(tone == Tone::positive ? Palette::positive() : Palette::negative(), palette());
}

QSize SummaryStrip::sizeHint() const
{
    // 10 padding, the title line, a 4 gap, the value line and 10 padding, the same insets that
    // layOut() and paintEvent() use. The width is 160 per card plus three gaps, 676.
    const qreal h = 10 + QFontMetricsF(titleFont()).height() + 4 + QFontMetricsF(valueFont()).height() + 10;
    return QSize(4 * 160 + 3 * spacing, qCeil(h));
}

void SummaryStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes elision and card places, so the cached layout is dropped.
    m_laidOut = false;
}

void SummaryStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_laidOut = false;
}

namespace {

QStaticText staticText(const QString &text)
{
    QStaticText out(text);
    // Plain text, so a ticker or value is never read as markup.
    out.setTextFormat(Qt::PlainText);
    return out;
}

} // namespace

QRectF SummaryStrip::cardRect(int index) const
{
    // Four equal cards and three gaps: at width 676 each card is (676 − 36) / 4 = 160 wide, and
    // card 1 starts at 172.
    const qreal w = (width() - 3.0 * spacing) / 4;
    return {index * (w + spacing), 0, w, qreal(height())};
}

QString SummaryStrip::cardText(int index) const
{
    const Card &card = m_cards.at(index);
    // Uses the title as given, not upper-cased, and the whole value, not the elided one.
    return card.title + QStringLiteral(": ") + (card.ticker ? *card.ticker + u' ' : QString()) + card.value;
}

QString SummaryStrip::shownTicker(int index) const
{
    // An index with no laid card yields an empty text.
    const auto &ticker = m_laid.value(index).ticker;
    return ticker ? ticker->text() : QString();
}

QString SummaryStrip::shownValue(int index) const { return m_laid.value(index).value.text(); }

void SummaryStrip::layOut()
{
    m_laidOut = true;
    // A text laid out before keeps its shaped glyphs: a window dragged
    // wider lays the strip out at every step, mostly with the same texts.
    const QList<Laid> before = std::exchange(m_laid, {});
    // Reuses the old static text at the same card when its text is unchanged. field points into an
    // old Laid, or is null where that card had no ticker.
    const auto kept = [&before](int i, auto field, const QString &text) {
        if (i < before.size()) {
            const auto &old = field(before.at(i));
            if (old && old->text() == text)
                return *old;
        }
        return staticText(text);
    };
    m_rollArea = QRect();
    const QFontMetricsF tm(titleFont());
    const QFontMetricsF vm(valueFont());
    for (int i = 0; i < m_cards.size(); ++i) {
        const Card &card = m_cards.at(i);
        const QRectF inner = cardRect(i).adjusted(14, 10, -14, -10);
        Laid laid;
        laid.title = kept(i, [](const Laid &l) { return &l.title; },
                          keptElided(titleFont(), card.title.toUpper(), Qt::ElideRight, int(inner.width())));
        qreal x = inner.left();
        if (card.ticker) {
            // The value keeps every character: the ticker gives way to it.
            const qreal room = std::max<qreal>(0, inner.width() - keptAdvance(valueFont(), card.value) - 8);
            const QString ticker = keptElided(tickerFont(), *card.ticker, Qt::ElideRight, room);
            laid.ticker = kept(i, [](const Laid &l) { return l.ticker ? &*l.ticker : nullptr; }, ticker);
            x += (ticker.isEmpty() ? 0 : keptAdvance(tickerFont(), ticker) + 8);
        }
        laid.valueX = x;
        // The value is still elided, in case it alone is wider than the card.
        laid.value = kept(i, [](const Laid &l) { return &l.value; },
                          keptElided(valueFont(), card.value, Qt::ElideRight, inner.right() - x));
        // A changed value rolls when both it and the old one fit.
        const Card *before = i < m_from.size() ? &m_from.at(i) : nullptr;
        // A value rolls only when it changed and both the old and the new text fit unelided in the
        // room left; otherwise steps stays empty and it is drawn whole. m_rollArea joins the value
        // lines of every rolling card.
        if (before && before->value != card.value && vm.horizontalAdvance(card.value) <= inner.right() - x
            && vm.horizontalAdvance(before->value) <= inner.right() - x) {
            laid.steps = rollSteps(before->value, card.value, valueFont());
            const qreal top = inner.top() + tm.height() + 4;
            m_rollArea |= QRectF(x, top, inner.right() - x, vm.height()).toAlignedRect();
        }
        m_laid.append(laid);
    }
}

const QStaticText &SummaryStrip::glyph(const QString &text)
{
    // Each rolling character is shaped once and then reused across frames and cards.
    auto it = m_glyphs.find(text);
    if (it == m_glyphs.end())
        it = m_glyphs.insert(text, staticText(text));
    return *it;
}

void SummaryStrip::paintEvent(QPaintEvent *)
{
    if (!m_laidOut)
        layOut();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF vm(valueFont());
    const qreal titleH = QFontMetricsF(titleFont()).height();
    const bool roll = rolling();
    for (int i = 0; i < m_cards.size() && i < m_laid.size(); ++i) {
        const Card &card = m_cards.at(i);
        const Laid &laid = m_laid.at(i);
        const QRectF box = cardRect(i);
        style::roundedRect(p, box, 12, style::windowBackground(this, 0.75), style::primary(this, 0.07));
        const QRectF inner = box.adjusted(14, 10, -14, -10);
        p.setFont(titleFont());
        p.setPen(style::secondary(this));
        p.drawStaticText(inner.topLeft(), laid.title);
        // Static texts are placed by their top; the value's line is below the title.
        const qreal top = inner.top() + titleH + 4;
        const qreal baseline = top + vm.ascent();
        if (laid.ticker) {
            p.setFont(tickerFont());
            p.setPen(style::primary(this));
            p.drawStaticText(QPointF(inner.left(), baseline - QFontMetricsF(tickerFont()).ascent()), *laid.ticker);
        }
        p.setFont(valueFont());
        const QColor colour = toneColour(card.tone);
        // Drawn whole when not rolling, when this card does not roll, or when it had no old card.
        if (!roll || laid.steps.isEmpty() || i >= m_from.size()) {
            p.setPen(colour);
            p.drawStaticText(QPointF(laid.valueX, top), laid.value);
            continue;
        }
        // Rolling: each character on its own, clipped to the value's line.
        const QColor old = toneColour(m_from.at(i).tone);
        // Staying characters blend linearly from the old tone's colour to the new one; outgoing
        // ones keep the old colour and incoming ones take the new.
        const QColor mixed = QColor::fromRgbF(old.redF() + (colour.redF() - old.redF()) * float(m_progress),
                                              old.greenF() + (colour.greenF() - old.greenF()) * float(m_progress),
                                              old.blueF() + (colour.blueF() - old.blueF()) * float(m_progress));
        p.save();
        // The clip hides characters once they are a line above or below; the offset equals
        // vm.height(), so an incoming character at progress 0 lies just outside it.
        p.setClipRect(QRectF(laid.valueX, top, inner.right() - laid.valueX, vm.height()));
        for (const RollStep &step : laid.steps) {
            const Glyph g = step.at(vm.height(), m_progress);
            // Faded through the pen's colour, not the painter's opacity:
            // under an opacity below one every glyph is blended through
            // Qt's thread pool, and a roll draws dozens at each frame.
            p.setPen(style::withAlpha(g.staying ? mixed : g.incoming ? colour : old, g.opacity));
            p.drawStaticText(QPointF(laid.valueX + g.x, top + g.dy), glyph(g.text));
        }
        p.restore();
    }
}

} // namespace kv
