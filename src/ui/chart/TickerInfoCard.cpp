/*
 * Builds and paints a floating card for one ticker: a header with a coloured dot, the symbol, an
 * optional name and a pin mark; a kind line of the kind word followed by separated details; and an
 * optional row of metric columns. Static helpers turn the Fields into text and tints. layout()
 * then measures everything for a given width, and fitTo, cardSize, shownName, shownKindLine and
 * paintEvent all call it, so sizing and painting always agree. The widget's size is the card plus
 * shadowMargins() on every side, and paintEvent takes those margins off before laying out.
 * setFields is the only way content changes: it repaints only when the fields differ.
 */
#include "ui/chart/TickerInfoCard.h"
#include "model/KeptWidths.h"

#include "ui/common/PaintedAccessible.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kv {

namespace {

constexpr qreal padX = 14;
constexpr qreal padY = 11;
constexpr qreal rowSpacing = 6;
// Added to rowSpacing above the metric row only, so the metrics sit a little further from the kind
// line than the kind line sits from the header.
constexpr qreal metricExtra = 2;
constexpr qreal corner = 11;
constexpr qreal dotSize = 9;
constexpr qreal pinSize = 9;
constexpr qreal headerSpacing = 8;
constexpr qreal kindSpacing = 5;
constexpr qreal metricSpacing = 14;
// Drawn as an item of its own between details, so removing a detail can drop its separator
// together with it.
const QString separator = QStringLiteral("·");

QFont symbolFont() { return style::monospaced(15, QFont::Bold); }
QFont nameFont() { return style::font(13, QFont::Medium); }
QFont kindFont(bool semibold) { return style::font(11.5, semibold ? QFont::DemiBold : QFont::Normal); }
QFont metricLabelFont()
{
    QFont f = style::font(8.5, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}
QFont metricValueFont() { return style::monoDigits(12.5, QFont::DemiBold); }

// Rounded up, so layout and painting step by the same whole widths and a line measured to fit also
// paints within its room.
qreal textWidth(const QFont &font, const QString &text) { return std::ceil(keptAdvance(font, text)); }

// The first item is measured semibold, as it is painted; each later item adds kindSpacing before
// it.
qreal kindLineWidth(const QStringList &items)
{
    qreal w = 0;
    for (qsizetype i = 0; i < items.size(); ++i)
        w += (i == 0 ? 0 : kindSpacing) + textWidth(kindFont(i == 0), items[i]);
    return w;
}

// The kind line cut to `room`: the details before the market cap (the
// industry, then the sector) give way first, elided and then left out with
// their separator; the kind word and the market cap stay whole as long as
// they fit, and only then is the line cut at its tail.
QStringList fitKindLine(QStringList items, bool lastIsSize, qreal room)
{
    const qsizetype firstYielding = 2; // items: kind, separator, detail, separator, detail, …
    // Odd indices are separators. With seven items and a market cap last, this is 4 (the
    // industry), and the loop then moves to 2 (the sector); without a size detail, the last detail
    // yields first. With no details, this is 0 and the loop does not run.
    const qsizetype lastYielding = items.size() - (lastIsSize ? 3 : 1);
    // The width is measured again on every pass, so the loop stops as soon as the line fits, with
    // a 0.5 tolerance for rounding.
    for (qsizetype i = lastYielding; i >= firstYielding && kindLineWidth(items) > room + 0.5; i -= 2) {
        const qreal over = kindLineWidth(items) - room;
        const QFont font = kindFont(false);
        // The detail is elided to its own width less the overflow and one more pixel, so that one
        // cut is normally enough to make the line fit.
        const QString cut = QFontMetricsF(font).elidedText(items[i], Qt::ElideRight, textWidth(font, items[i]) - over - 1);
        if (cut.size() > 1) { // more than the ellipsis alone
            items[i] = cut;
        } else {
            // Removes the detail and the separator before it, so i - 2 still points at the
            // previous detail.
            items.remove(i - 1, 2);
        }
    }
    // Second pass: items are kept whole while they fit, the first one that overflows is elided
    // into what room is left, and nothing after it is kept.
    QStringList out;
    qreal used = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QFont font = kindFont(i == 0);
        const qreal gap = i == 0 ? 0 : kindSpacing;
        const qreal w = textWidth(font, items[i]);
        if (used + gap + w > room + 0.5) {
            const QString cut = QFontMetricsF(font).elidedText(items[i], Qt::ElideRight, qMax(0.0, room - used - gap));
            // An elided separator, or an item with no room left at all, is dropped rather than
            // shown as a stray mark.
            if (!cut.isEmpty() && items[i] != separator)
                out << cut;
            break;
        }
        out << items[i];
        used += gap + w;
    }
    // Cutting can end the line on a separator, which would otherwise dangle.
    if (!out.isEmpty() && out.last() == separator)
        out.removeLast();
    return out;
}

} // namespace

// Where everything stands inside a card of a given width.
struct TickerInfoCard::Layout {
    QSizeF size;
    qreal headerBaseline = 0;
    QString name;   // elided; empty when not shown
    qreal nameX = 0;
    qreal pinX = -1;   // < 0: no pin
    qreal kindCentre = 0;
    QStringList kindItems; // kind text, then separators and details, elided to fit
    qreal metricTop = -1; // < 0: no metric row
    QList<Metric> metrics;
};

TickerInfoCard::TickerInfoCard(QWidget *parent) : QWidget(parent)
{
    installTickerInfoCardAccessibility();
    // The card only displays; the pointer passes through it to the widgets below, and it never
    // takes keyboard focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TickerInfoCard::setFields(const Fields &fields)
{
    // Equal fields skip the accessibility notices and the repaint.
    if (fields == m_fields)
        return;
    m_fields = fields;
    a11y::announceText(this, QAccessible::NameChanged);
    a11y::tellChanges(this);
    update();
}

// A ranked row makes a card a ticker's card even when the ticker is the benchmark.
bool TickerInfoCard::isBenchmarkCard(const Fields &fields) { return !fields.row && fields.ticker == fields.benchmark; }

QString TickerInfoCard::kindText(const Fields &fields)
{
    QString word = QStringLiteral("Ticker");
    if (fields.info)
        word = fields.info->isEtf ? QStringLiteral("ETF") : fields.info->isFund ? QStringLiteral("Fund") : QStringLiteral("Stock");
    if (!isBenchmarkCard(fields))
        return word;
    // The separator is part of the first item, so it is painted semibold with the kind word and is
    // never cut away like a detail's separator.
    return QStringLiteral("Benchmark · ") + (fields.info ? word : QStringLiteral("ETF"));
}

QStringList TickerInfoCard::details(const Fields &fields)
{
    if (!fields.info)
        return {};
    const TickerInfo &info = *fields.info;
    const std::optional<QString> cap = Format::marketCap(info.marketCap);
    // Funds and ETFs show only their size, as assets; sector and industry are left out.
    if (info.isEtf || info.isFund)
        return cap ? QStringList{*cap + QStringLiteral(" assets")} : QStringList{};
    QStringList out;
    if (info.sector)
        out << *info.sector;
    // An industry equal to the sector is shown once.
    if (info.industry && !(info.sector && *info.sector == *info.industry))
        out << *info.industry;
    if (cap)
        out << *cap + QStringLiteral(" market cap");
    return out;
}

// The last detail is the market cap (or a fund's assets).
bool TickerInfoCard::hasSizeDetail(const Fields &fields)
{
    return fields.info && Format::marketCap(fields.info->marketCap).has_value();
}

TickerInfoCard::Tint TickerInfoCard::signTint(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value == 0)
        return Tint::secondary;
    return *value > 0 ? Tint::positive : Tint::negative;
}

QList<TickerInfoCard::Metric> TickerInfoCard::metrics(const Fields &fields)
{
    if (fields.row) {
        const RankRow &row = *fields.row;
        QList<Metric> out{{QStringLiteral("Return"), Format::percent(row.netReturn, true), signTint(row.netReturn)}};
        if (row.vsBenchmark)
            out.append({QStringLiteral("vs ") + fields.benchmark, Format::percent(row.vsBenchmark, true),
                        signTint(row.vsBenchmark)});
        // CAGR keeps the primary tint whatever its sign, and Max DD is always tinted negative.
        out.append({QStringLiteral("CAGR"), Format::percent(row.cagr, true), Tint::primary});
        out.append({QStringLiteral("Max DD"), Format::percent(row.maxDrawdown, true), Tint::negative});
        return out;
    }
    if (isBenchmarkCard(fields))
        return {{QStringLiteral("Return"), Format::percent(fields.benchmarkReturn, true), signTint(fields.benchmarkReturn)}};
    return {};
}

QColor TickerInfoCard::tintColour(Tint tint, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    switch (tint) {
    case Tint::positive:
        return Palette::positive();
    case Tint::negative:
        return Palette::negative();
    case Tint::secondary:
        return style::withAlpha(text, 0.55);
    case Tint::primary:
        break;
    }
    return text;
}

// Left, top, right, bottom; the bottom is 5 larger, matching the 5-pixel downward offset of the
// shadow painted in paintEvent.
QMargins TickerInfoCard::shadowMargins() { return {12, 12, 12, 17}; }

TickerInfoCard::Layout TickerInfoCard::layout(qreal cardWidth) const
{
    Layout l;
    const QFontMetricsF symbolMetrics(symbolFont());
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF kindMetrics(kindFont(false));
    const QFontMetricsF labelMetrics(metricLabelFont());
    const QFontMetricsF valueMetrics(metricValueFont());

    // Natural widths of the three rows.
    const bool showName = m_fields.info && m_fields.info->name != m_fields.ticker;
    const QString fullName = showName ? m_fields.info->name : QString();
    const qreal symbolWidth = textWidth(symbolFont(), m_fields.ticker);
    // nameX is taken before the name is added. For a symbol 40 wide, header = 9 + 8 + 40 = 57 and
    // nameX = 14 + 57 + 8 = 79.
    qreal header = dotSize + headerSpacing + symbolWidth;
    const qreal nameX = padX + header + headerSpacing;
    if (showName)
        header += headerSpacing + textWidth(nameFont(), fullName);
    if (m_fields.isPinned)
        header += headerSpacing + pinSize;

    QStringList kind{kindText(m_fields)};
    for (const QString &detail : details(m_fields))
        kind << separator << detail;
    qreal kindWidth = textWidth(kindFont(true), kind.first());
    for (qsizetype i = 1; i < kind.size(); ++i)
        kindWidth += kindSpacing + textWidth(kindFont(false), kind[i]);

    l.metrics = metrics(m_fields);
    qreal metricWidth = 0;
    for (const Metric &m : l.metrics) {
        metricWidth += (metricWidth > 0 ? metricSpacing : 0) +
                       qMax(textWidth(metricLabelFont(), m.label.toUpper()), textWidth(metricValueFont(), m.value));
    }

    // The card is as wide as its widest row needs, but never wider than the width it is given;
    // rows that do not fit are cut below.
    const qreal natural = qMax(header, qMax(kindWidth, metricWidth)) + 2 * padX;
    const qreal width = qMin(natural, cardWidth);
    const qreal inner = width - 2 * padX;

    // Header: the name gives way first, then the kind line's tail.
    l.headerBaseline = padY + qMax(symbolMetrics.ascent(), nameMetrics.ascent());
    const qreal headerHeight = qMax(symbolMetrics.ascent(), nameMetrics.ascent()) +
                               qMax(symbolMetrics.descent(), nameMetrics.descent());
    l.nameX = nameX;
    if (showName) {
        const qreal room = inner - (nameX - padX) - (m_fields.isPinned ? headerSpacing + pinSize : 0);
        l.name = nameMetrics.elidedText(fullName, Qt::ElideRight, qMax(0.0, room));
        // When no room is left, a lone ellipsis still marks that a name exists, and the pin is
        // placed after it.
        if (l.name.isEmpty())
            l.name = QString(QChar(0x2026));
        if (m_fields.isPinned)
            l.pinX = nameX + textWidth(nameFont(), l.name) + headerSpacing;
    } else if (m_fields.isPinned) {
        l.pinX = padX + dotSize + headerSpacing + symbolWidth + headerSpacing;
    }

    // Fitted against the same inner width the header was cut to.
    l.kindItems = fitKindLine(kind, hasSizeDetail(m_fields), inner);

    qreal y = padY + headerHeight + rowSpacing;
    const qreal kindHeight = kindMetrics.height();
    l.kindCentre = y + kindHeight / 2;
    y += kindHeight;
    if (!l.metrics.isEmpty()) {
        y += rowSpacing + metricExtra;
        l.metricTop = y;
        y += labelMetrics.height() + 1 + valueMetrics.height();
    }
    // The height depends only on the rows present, not on the width, because every row stays on
    // one line.
    l.size = QSizeF(width, std::ceil(y + padY));
    return l;
}

// Clamped to maxWidth before laying out, as paintEvent does.
QSizeF TickerInfoCard::cardSize(qreal available) const { return layout(qMin(maxWidth, available)).size; }

void TickerInfoCard::fitTo(qreal available)
{
    const QSizeF card = cardSize(available);
    const QMargins m = shadowMargins();
    // Each card dimension is rounded up before the shadow margins are added, so the card never
    // clips its own shadow.
    resize(qCeil(card.width()) + m.left() + m.right(), qCeil(card.height()) + m.top() + m.bottom());
}

QString TickerInfoCard::shownName() const
{
    const QMargins m = shadowMargins();
    return layout(width() - m.left() - m.right()).name;
}

QStringList TickerInfoCard::shownKindLine() const
{
    const QMargins m = shadowMargins();
    return layout(width() - m.left() - m.right()).kindItems;
}

void TickerInfoCard::paintEvent(QPaintEvent *)
{
    const QMargins m = shadowMargins();
    // Uses the same clamp as cardSize, so the painted layout is the one the widget was sized for.
    const Layout l = layout(qMin(maxWidth, qreal(width() - m.left() - m.right())));
    const QPalette &pal = palette();
    const QColor colour = m_fields.color.isValid() ? m_fields.color : tintColour(Tint::secondary, pal);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on, drawing uses card coordinates with the card's top-left at the origin.
    p.translate(m.left(), m.top());
    const QRectF card(QPointF(0, 0), l.size);
    paintSoftShadow(p, card, corner, 0.12, 12, QPointF(0, 5));
    const QPainterPath outline = continuousRoundedRect(card, corner);
    p.fillPath(outline, style::windowBackground(this, 0.95));
    p.save();
    // The clip keeps the 3-pixel colour stripe inside the rounded corners; restore drops the clip
    // again before the border is stroked.
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, 3, card.height()), colour);
    p.restore();
    style::roundedRect(p, card, corner, Qt::NoBrush, style::primary(this, 0.08));

    // Header, on the first baseline.
    const qreal baseline = l.headerBaseline;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The dot's bottom sits one pixel below the baseline.
    p.drawEllipse(QRectF(padX, baseline + 1 - dotSize, dotSize, dotSize));
    p.setFont(symbolFont());
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(QPointF(padX + dotSize + headerSpacing, baseline), m_fields.ticker);
    if (!l.name.isEmpty()) {
        p.setFont(nameFont());
        p.setPen(style::secondary(this));
        p.drawText(QPointF(l.nameX, baseline), l.name);
    }
    if (l.pinX >= 0)
        Symbol::paint(p, u"pin.fill", QRectF(l.pinX, baseline - pinSize, pinSize, pinSize),
                      style::primary(this, 0.3));

    // Kind line.
    qreal x = padX;
    for (qsizetype i = 0; i < l.kindItems.size(); ++i) {
        const QFont font = kindFont(i == 0);
        const QFontMetricsF fm(font);
        if (i > 0)
            x += kindSpacing;
        p.setFont(font);
        p.setPen(i == 0 ? style::readableText(Palette::brand(), pal) : style::secondary(this));
        // Each item's font is centred on kindCentre: its top is kindCentre minus half its height,
        // and its baseline lies one ascent below that.
        p.drawText(QPointF(x, l.kindCentre - fm.height() / 2 + fm.ascent()), l.kindItems[i]);
        x += textWidth(font, l.kindItems[i]);
    }

    // Metric columns.
    if (l.metricTop >= 0) {
        const QFontMetricsF labelMetrics(metricLabelFont());
        const QFontMetricsF valueMetrics(metricValueFont());
        x = padX;
        for (const Metric &metric : l.metrics) {
            const QString label = metric.label.toUpper();
            p.setFont(metricLabelFont());
            p.setPen(style::tertiary(this));
            p.drawText(QPointF(x, l.metricTop + labelMetrics.ascent()), label);
            p.setFont(metricValueFont());
            p.setPen(style::readableText(tintColour(metric.tint, pal), pal));
            p.drawText(QPointF(x, l.metricTop + labelMetrics.height() + 1 + valueMetrics.ascent()), metric.value);
            // Columns step by the same width layout() used to size the metric row, plus
            // metricSpacing.
            x += qMax(textWidth(metricLabelFont(), label), textWidth(metricValueFont(), metric.value)) + metricSpacing;
        }
    }
}

} // namespace kv
