#include "ui/page/SummaryStrip.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/page/PageStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>

namespace kv {

namespace {

double key(const RankRow &row)
{
    return row.netReturn.value_or(-std::numeric_limits<double>::infinity());
}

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

constexpr int spacing = 12;

} // namespace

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

SummaryStrip::SummaryStrip(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_store, &Store::comparisonChanged, this, &SummaryStrip::follow);
    connect(&m_store, &Store::selectionChanged, this, &SummaryStrip::follow);
    connect(&m_store, &Store::listsChanged, this, &SummaryStrip::follow);
    follow();
}

void SummaryStrip::follow()
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    const auto &comparison = m_store.comparison();
    m_cards = comparison ? cards(*comparison, list ? list->benchmark : QString()) : QList<Card>{};
    update();
}

QSize SummaryStrip::sizeHint() const
{
    const qreal h = 10 + QFontMetricsF(titleFont()).height() + 4 + QFontMetricsF(valueFont()).height() + 10;
    return QSize(4 * 160 + 3 * spacing, qCeil(h));
}

void SummaryStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = (width() - 3.0 * spacing) / 4;
    for (int i = 0; i < m_cards.size(); ++i) {
        const Card &card = m_cards.at(i);
        const QRectF box(i * (w + spacing), 0, w, height());
        style::roundedRect(p, box, 12, style::windowBackground(this, 0.75), style::primary(this, 0.07));
        const QRectF inner = box.adjusted(14, 10, -14, -10);
        p.setFont(titleFont());
        p.setPen(style::secondary(this));
        const qreal titleH = QFontMetricsF(titleFont()).height();
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(card.title.toUpper(), Qt::ElideRight, int(inner.width())));
        const QFontMetricsF vm(valueFont());
        const qreal baseline = inner.top() + titleH + 4 + vm.ascent();
        qreal x = inner.left();
        if (card.ticker) {
            p.setFont(tickerFont());
            p.setPen(style::primary(this));
            p.drawText(QPointF(x, baseline), *card.ticker);
            x += QFontMetricsF(tickerFont()).horizontalAdvance(*card.ticker) + 8;
        }
        p.setFont(valueFont());
        p.setPen(card.tone == Tone::positive   ? Palette::positive()
                 : card.tone == Tone::negative ? Palette::negative()
                                               : style::secondary(this));
        p.drawText(QPointF(x, baseline), p.fontMetrics().elidedText(card.value, Qt::ElideRight, int(inner.right() - x)));
    }
}

} // namespace kv
