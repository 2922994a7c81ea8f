/*
 * Lays out and paints the hover layer's pieces: the cursor line, the readout panel and the nearby
 * tag, in colours from an Ink built from the widget palette. panelLayout() turns readout rows into
 * text boxes relative to the panel origin. drawPanel() paints the row backgrounds and swatches,
 * then those boxes shifted by that origin; both place rows with rowCentre(). tagLayout() sizes the
 * nearby tag and places it clear of the given rectangles. drawNearbyTag() paints it with the same
 * paddings and row heights, so the two must change together.
 */
#include "ui/chart/HoverDrawing.h"
#include "model/KeptWidths.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "ui/chart/ChartRules.h"
#include "ui/chart/CompanyName.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::HoverDrawing {

namespace {

using ChartHover::rowHeight;
using ChartHover::panelWidth;

// Widths are capped at `limit`, so one very long text cannot widen a layout without bound.
qreal measure(const QFont &font, const QString &text, qreal limit = 400)
{
    return qMin(limit, keptAdvance(font, text));
}

// Draws `text` with its vertical centre at `cy`, its leading edge at `x`
// (or its trailing edge there when `trailing`).
void text(QPainter &p, const QFont &font, const QColor &colour, const QString &s, qreal x, qreal cy,
          bool trailing = false)
{
    const QFontMetricsF fm(font);
    const qreal w = fm.horizontalAdvance(s);
    p.setFont(font);
    p.setPen(colour);
    // Baseline = centre − half the line height + ascent, which centres the text's line box on cy.
    p.drawText(QPointF(trailing ? x - w : x, cy - fm.height() / 2 + fm.ascent()), s);
}

void swatch(QPainter &p, const QColor &colour, qreal x, qreal cy, bool dashed)
{
    // Dashed series get a thin 2 px bar and the others an 8 px square; both are 8 px wide.
    const qreal h = dashed ? 2 : 8;
    p.setPen(Qt::NoPen);
    p.fillPath(continuousRoundedRect(QRectF(x, cy - h / 2, 8, h), 1.5), colour);
}

} // namespace

Ink Ink::from(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    Ink ink;
    ink.primary = text;
    ink.secondary = style::withAlpha(text, 0.55);
    ink.background = palette.color(QPalette::Window);
    // The faintest grey as text: the least tint of it that reads on the card.
    ink.tertiary = Contrast::readable(style::withAlpha(text, 0.3), ink.background);
    ink.separator = style::withAlpha(text, 0.15);
    return ink;
}

// The sign tint is left to style::signText, given the secondary colour and the background.
QColor Ink::signColour(double value) const { return style::signText(value, secondary, background); }

QString dateTitle(qint64 date, bool intraday)
{
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(date, Qt::UTC);
    const QLocale locale = Format::userLocale();
    // `date` is milliseconds since the epoch in UTC. Intraday points show the day and time in
    // Eastern time with an " ET" suffix; daily points show the day of that instant in UTC.
    if (intraday)
        return locale.toString(instant.toTimeZone(MarketTime::eastern()),
                               MarketTime::dayPattern(locale, false, true) + QStringLiteral(", ") +
                                   MarketTime::timePattern(locale)) +
               QStringLiteral(" ET");
    return locale.toString(instant.toTimeZone(MarketTime::utc()), MarketTime::dayPattern(locale, true));
}

QRectF cursorLine(const QRectF &plot, double position, double span)
{
    // A span of zero or less puts the cursor on the plot's left edge. Position 25 of span 100, in
    // a plot starting at x 40 and 400 wide, gives a 1 px full-height strip at x 140.
    const double fx = span > 0 ? position / span : 0;
    return {plot.left() + plot.width() * fx, plot.top(), 1, plot.height()};
}

void drawPanelCard(QPainter &painter, const QRectF &panel, const Ink &ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadow first, then a 95% opaque fill, then a hairline border.
    paintSoftShadow(painter, panel, 10, 0.12, 10, QPointF(0, 4));
    painter.fillPath(continuousRoundedRect(panel, 10), style::withAlpha(ink.background, 0.95));
    painter.setPen(QPen(style::withAlpha(ink.primary, 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    // The border is inset by half a pixel so the 1 px stroke falls on whole pixels, with the
    // radius reduced to match.
    painter.drawPath(continuousRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
    painter.restore();
}

namespace {

using Kind = PanelText::Kind;

QFont panelFont(Kind kind)
{
    switch (kind) {
    case Kind::title: return style::font(11, QFont::DemiBold);
    case Kind::heading: return style::font(8.5, QFont::DemiBold);
    case Kind::rank: return style::monoDigits(9, QFont::Medium);
    case Kind::ticker: return style::monospaced(11, QFont::DemiBold);
    case Kind::cap:
    case Kind::price: return style::monoDigits(10.5);
    case Kind::value: return style::monoDigits(11, QFont::DemiBold);
    case Kind::more:
    case Kind::flag: return style::font(10);
    }
    // Reached only for a Kind value outside the enum.
    return style::font(10);
}

const QString capHeading = QStringLiteral("≈ MKT CAP");
const QString priceHeading = QStringLiteral("PRICE");
constexpr qreal flagSize = 9;
// The least room between two columns, and between the title and a heading.
constexpr qreal columnGap = 10;

// Rows start 18 px below the panel origin, under the title and headings; row i is centred half a
// row into its slot, so row 0 sits at 18 + rowHeight / 2.
qreal rowCentre(qsizetype i) { return 18 + (qreal(i) + 0.5) * rowHeight; }

QString capText(const ChartHover::ReadoutRow &row)
{
    const std::optional<QString> cap = Format::marketCap(row.marketCap);
    // Empty when the cap cannot be formatted; such a row has no cap cell and does not count toward
    // the cap column.
    return cap ? QStringLiteral("≈") + *cap : QString();
}

} // namespace

PanelLayout panelLayout(qint64 date, bool intraday, const QList<ChartHover::ReadoutRow> &rows)
{
    // Made once: the layout runs at every pointer move.
    std::vector<QFontMetricsF> metrics;
    for (int k = 0; k <= int(Kind::more); ++k) // the last kind
        metrics.emplace_back(panelFont(Kind(k)));
    // advance() and lineHeight() index the metrics by a kind's value.
    const auto advance = [&](Kind kind, const QString &s) { return metrics[size_t(kind)].horizontalAdvance(s); };
    const auto lineHeight = [&](Kind kind) { return metrics[size_t(kind)].height(); };

    // The widest text of each column.
    qreal tickerEnd = 38, capWidth = advance(Kind::heading, capHeading), priceWidth = advance(Kind::heading, priceHeading),
          valueWidth = 0;
    bool anyCap = false;
    for (const ChartHover::ReadoutRow &row : rows) {
        // Unranked rows hold only the "more" text and widen no column.
        if (!row.rank)
            continue;
        // The ticker column ends at x 38 or later: past the ticker and, for the benchmark, a 4 px
        // gap and its flag.
        tickerEnd = qMax(tickerEnd, 38 + advance(Kind::ticker, row.ticker) + (row.isBenchmark ? 4 + flagSize : 0));
        if (const QString cap = capText(row); !cap.isEmpty()) {
            anyCap = true;
            capWidth = qMax(capWidth, advance(Kind::cap, cap));
        }
        priceWidth = qMax(priceWidth, advance(Kind::price, Format::price(row.price)));
        valueWidth = qMax(valueWidth, advance(Kind::value, Format::percent(row.value, true)));
    }
    const QString title = dateTitle(date, intraday);
    const qreal titleEnd = advance(Kind::title, title);

    // Trailing edges, each at its nominal place or right of the column before.
    qreal capRight = 150;
    qreal before = tickerEnd;
    if (anyCap) {
        // The cap column exists only when some row has a cap. Its edge is at least 150, a gap past
        // the ticker column, and far enough right that its heading, on the title's line, clears
        // the title.
        capRight = std::max({capRight, before + columnGap + capWidth, titleEnd + columnGap + advance(Kind::heading, capHeading)});
        before = capRight;
    }
    // The price and value edges follow the same rule, at 214 and 266 at the least; without a cap
    // column, the price heading is the one kept clear of the title. With no caps, a ticker column
    // ending at 80 and prices 50 wide, the price edge is 214; values 60 wide then put the value
    // edge at 284 and make the panel 304 wide.
    qreal priceRight = qMax(214.0, before + columnGap + priceWidth);
    if (!anyCap)
        priceRight = qMax(priceRight, titleEnd + columnGap + advance(Kind::heading, priceHeading));
    const qreal valueRight = qMax(266.0, priceRight + columnGap + valueWidth);

    PanelLayout out;
    out.width = valueRight + 20;
    // Each box records its row, or -1 for the title and headings, so drawPanel() can colour texts
    // by their row.
    const auto place = [&](Kind kind, const QString &text, qreal x, qreal cy, bool trailing, int row) {
        const qreal w = advance(kind, text), h = lineHeight(kind);
        out.texts.append({kind, text, QRectF(trailing ? x - w : x, cy - h / 2, w, h), row});
    };
    out.texts.append({Kind::title, title, QRectF(0, 0, titleEnd, lineHeight(Kind::title)), -1});
    if (anyCap)
        place(Kind::heading, capHeading, capRight, 6, true, -1);
    place(Kind::heading, priceHeading, priceRight, 6, true, -1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChartHover::ReadoutRow &row = rows[i];
        const qreal cy = rowCentre(i);
        const int r = int(i);
        if (!row.rank) {
            // An unranked row shows only its text, starting at x 24.
            place(Kind::more, row.ticker, 24, cy, false, r);
            continue;
        }
        place(Kind::rank, QString::number(*row.rank), 18, cy, true, r);
        place(Kind::ticker, row.ticker, 38, cy, false, r);
        if (row.isBenchmark) {
            // The flag follows the ticker, whose width is taken as at most 100 here.
            const qreal x = 38 + qMin(100.0, advance(Kind::ticker, row.ticker)) + 4;
            out.texts.append({Kind::flag, QStringLiteral("flag.checkered"),
                              QRectF(x, cy - flagSize / 2, flagSize, flagSize), r});
        }
        if (const QString cap = capText(row); !cap.isEmpty())
            place(Kind::cap, cap, capRight, cy, true, r);
        place(Kind::price, Format::price(row.price), priceRight, cy, true, r);
        place(Kind::value, Format::percent(row.value, true), valueRight, cy, true, r);
    }
    return out;
}

namespace {

QColor hoverTint(const Ink &ink, const ChartHover::ReadoutRow &row) { return style::withAlpha(ink.lineColour(row.color), 0.16); }

} // namespace

void drawPanel(QPainter &p, const Ink &ink, const PanelLayout &layout, const QList<ChartHover::ReadoutRow> &rows,
               QPointF o)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // First pass, under the texts: a hairline above each row that starts a group, a rounded tint
    // behind the hovered row reaching 4 px left of the origin, and a swatch at x 24 for each
    // ranked row.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChartHover::ReadoutRow &row = rows[i];
        const qreal cy = o.y() + rowCentre(i);
        if (row.startsGroup)
            p.fillRect(QRectF(o.x() + 4, cy - rowHeight / 2, layout.width - 28, 0.5), ink.separator);
        if (row.isHovered)
            p.fillPath(continuousRoundedRect(QRectF(o.x() - 4, cy - rowHeight / 2, layout.width - 12, rowHeight), 4),
                       hoverTint(ink, row));
        if (row.rank)
            swatch(p, ink.lineColour(row.color), o.x() + 24, cy, row.dashed);
    }
    for (const PanelText &t : layout.texts) {
        const QRectF r = t.rect.translated(o);
        // Only the title and headings have no row; the value case below reads `row`, which every
        // value box carries.
        const ChartHover::ReadoutRow *row = t.row >= 0 ? &rows[t.row] : nullptr;
        QColor colour = ink.secondary;
        switch (t.kind) {
        case Kind::heading:
        case Kind::rank:
        case Kind::more: colour = ink.tertiary; break;
        case Kind::ticker: colour = ink.primary; break;
        case Kind::value: colour = ink.signColour(row->value); break;
        case Kind::title:
        case Kind::cap:
        case Kind::price:
        case Kind::flag: break;
        }
        // The flag is a symbol named by its text, drawn in the secondary colour and not adjusted
        // for the hover tint.
        if (t.kind == Kind::flag) {
            Symbol::paint(p, t.text, r, colour);
            continue;
        }
        // The hovered row's texts read on its tint too.
        if (row && row->isHovered)
            colour = Contrast::readable(colour, Contrast::over(hoverTint(ink, *row), ink.background));
        const QFont font = panelFont(t.kind);
        p.setFont(font);
        p.setPen(colour);
        // Boxes hold the line's top, so the baseline is top + ascent.
        p.drawText(QPointF(r.left(), r.top() + QFontMetricsF(font).ascent()), t.text);
    }
    p.restore();
}

// MARK: - Nearby tag

namespace {

QFont firstTicker() { return style::monospaced(12, QFont::Bold); }
QFont firstReturn() { return style::monoDigits(11.5, QFont::DemiBold); }
QFont otherTicker() { return style::monospaced(10.5, QFont::Bold); }
QFont otherReturn() { return style::monoDigits(10.5, QFont::DemiBold); }
QFont nameFont() { return style::font(11.5, QFont::Medium); }
QFont kindFont() { return style::font(10.5); }
QFont moreFont() { return style::font(10); }
QString moreText(int more) { return QStringLiteral("+%1 more here").arg(more); }

} // namespace

QString fitName(const QString &name)
{
    const QFont font = nameFont();
    QString s = name;
    QString shown = s;
    // Cuts one character at a time, drops trailing spaces and appends an ellipsis, until the name
    // fits nameWidth or fewer than 5 characters remain. A name that fits is returned with no
    // ellipsis.
    while (measure(font, shown, 1000) > ChartHover::nameWidth && s.size() >= 5) {
        s = s.chopped(1).trimmed();
        shown = s + QChar(0x2026);
    }
    return shown;
}

std::optional<Tag> tagLayout(const ChartHover::Nearby &nearby, const Universe &universe, const QRectF &plot,
                              const QList<QRectF> &avoid)
{
    if (nearby.lines.isEmpty())
        return std::nullopt;
    const ChartHover::NearLine &first = nearby.lines.first();
    Tag tag;
    tag.point = first.point;
    // Name and kind come only from a universe entry; a stock adds its sector after a middle dot,
    // while ETFs and funds do not.
    if (const auto it = universe.constFind(first.ticker); it != universe.constEnd()) {
        tag.name = fitName(CompanyName::shortName(it->name));
        tag.kind = it->isEtf ? QStringLiteral("ETF") : it->isFund ? QStringLiteral("Fund") : QStringLiteral("Stock");
        if (!it->isEtf && !it->isFund && it->sector)
            tag.kind += QStringLiteral(" · ") + *it->sector;
    }
    const bool hasInfo = universe.contains(first.ticker);
    qreal tickers = 0, returns = 0;
    // The ticker and return columns are as wide as their widest entry, with the first line
    // measured in its larger fonts.
    for (qsizetype i = 0; i < nearby.lines.size(); ++i) {
        const auto &line = nearby.lines[i];
        tickers = qMax(tickers, measure(i == 0 ? firstTicker() : otherTicker(), line.ticker));
        returns = qMax(returns, measure(i == 0 ? firstReturn() : otherReturn(), Format::percent(line.value, true)));
    }
    tag.rowHeights = ChartRules::nearbyTagRowHeights(int(nearby.lines.size()), hasInfo);
    // 14 leaves room for the swatch before the ticker and 10 for the gap before the return; the 18
    // added below is the 9 px padding that drawNearbyTag() keeps on each side.
    qreal content = tickers + 14 + 10 + returns;
    content = qMax(content, (hasInfo ? measure(nameFont(), tag.name) : 0) + 5);
    if (hasInfo)
        content = qMax(content, measure(kindFont(), tag.kind));
    if (nearby.more > 0)
        content = qMax(content, measure(moreFont(), moreText(nearby.more)));
    const qreal width = content + 18;
    // Height: 10 for 5 px padding above and below, 3 for the separator before the second line, 14
    // for the "+N more" line, then every row's height.
    qreal height = (nearby.lines.size() >= 2 ? 3 : 0) + (nearby.more > 0 ? 14 : 0) + 10;
    for (qreal h : tag.rowHeights)
        height += h;

    const QPointF p = first.point;
    const qreal right = p.x() + 14, left = p.x() - 14 - width;
    // The tag goes 14 px right of the point and 10 px above it. It flips to the left when it would
    // run past plot.right() + 96 − 4. within() holds it 4 px inside the plot vertically, and the
    // bottom limit wins when the tag is taller than the plot.
    const bool flips = p.x() + 14 + width > plot.right() + 96 - 4;
    const auto within = [&](qreal y) { return qMin(qMax(y, plot.top() + 4), plot.bottom() - height - 4); };
    tag.rect = QRectF(flips ? left : right, within(p.y() - height - 10), width, height);
    if (avoid.isEmpty())
        return tag;

    // Over the readout panel or the benchmark's end label: the first place
    // beside the point that keeps clear of them, the other side before
    // below, then under or over what it met; else the one that covers least.
    QList<qreal> xs{flips ? left : right};
    // The other side is a candidate only when it stays inside: not left of x 0, and not right of
    // the same limit as above.
    if (!flips && left >= 0)
        xs.append(left);
    if (flips && right + width <= plot.right() + 96 - 4)
        xs.append(right);
    QList<qreal> ys{within(p.y() - height - 10), within(p.y() + 10)};
    for (const QRectF &r : avoid) {
        ys.append(within(r.bottom() + avoidGap));
        ys.append(within(r.top() - avoidGap - height));
    }
    // Summed overlap area with each obstacle grown by avoidGap; 0 means clear.
    const auto covered = [&](const QRectF &rect) {
        qreal area = 0;
        for (const QRectF &r : avoid) {
            const QRectF both = rect & r.adjusted(-avoidGap, -avoidGap, avoidGap, avoidGap);
            area += both.width() * both.height();
        }
        return area;
    };
    qreal least = covered(tag.rect);
    // Every x is tried at one y before the next y, so the other side comes before below. The first
    // candidate is the default place, so a clear default returns at once. Otherwise the least
    // covered candidate is kept, the earlier one on a tie. If the default overlaps 120 square px
    // and the other side at the same height overlaps none, the other side is taken and returned at
    // the next step.
    for (const qreal y : ys) {
        for (const qreal x : xs) {
            if (least <= 0)
                return tag;
            const QRectF rect(x, y, width, height);
            if (const qreal c = covered(rect); c < least) {
                least = c;
                tag.rect = rect;
            }
        }
    }
    return tag;
}

void drawNearbyTag(QPainter &p, const Ink &ink, const ChartHover::Nearby &nearby, const Tag &tag)
{
    if (nearby.lines.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const ChartHover::NearLine &first = nearby.lines.first();
    const QColor firstColour = ink.lineColour(first.color);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.background);
    // A background ring of radius 5 under the 3.5 dot keeps the marker apart from the lines
    // beneath it.
    p.drawEllipse(tag.point, 5, 5);
    p.setBrush(firstColour);
    p.drawEllipse(tag.point, 3.5, 3.5);

    const QRectF r = tag.rect;
    paintSoftShadow(p, r, 7, 0.14, 6, QPointF(0, 2));
    p.fillPath(continuousRoundedRect(r, 7), ink.background);
    p.setPen(QPen(style::withAlpha(firstColour, 0.55), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(r, 7));

    // c runs down the card from its 5 px top padding; the 3 px added before the second line
    // matches the separator room in tagLayout().
    qreal c = r.top() + 5;
    for (qsizetype i = 0; i < nearby.lines.size(); ++i) {
        const ChartHover::NearLine &line = nearby.lines[i];
        if (i == 1) {
            p.fillRect(QRectF(r.left() + 8, c + 1, r.width() - 16, 0.5), ink.separator);
            c += 3;
        }
        const qreal h = tag.rowHeights.value(i, 15);
        // The first row is centred 9.5 into its slot, because its height also holds the name at c
        // + 19 and the kind centred at c + 41. Those are drawn only when a universe entry gave a
        // kind. A missing row height falls back to 15.
        const qreal centre = i == 0 ? c + 9.5 : c + h / 2;
        if (i == 0 && !tag.kind.isEmpty()) {
            p.setFont(nameFont());
            p.setPen(ink.primary);
            p.drawText(QRectF(r.left() + 9, c + 19, r.width() - 18, 15), Qt::AlignLeft | Qt::AlignVCenter, tag.name);
            text(p, kindFont(), ink.secondary, tag.kind, r.left() + 9, c + 41);
        }
        const QColor colour = ink.lineColour(line.color);
        // Swatch 9 px from the left, ticker at 23 after it, return ending 9 px from the right: the
        // widths measured in tagLayout().
        swatch(p, colour, r.left() + 9, centre, line.dashed);
        const QString value = Format::percent(line.value, true);
        if (i == 0) {
            // The swatch keeps the line's colour; its ticker, the tint of it that reads.
            text(p, firstTicker(), Contrast::readable(colour, ink.background), line.ticker, r.left() + 23, centre);
            text(p, firstReturn(), ink.signColour(line.value), value, r.right() - 9, centre, true);
        } else {
            // Lines after the first are muted: secondary tickers and tertiary returns with no sign
            // colour.
            text(p, otherTicker(), ink.secondary, line.ticker, r.left() + 23, centre);
            text(p, otherReturn(), ink.tertiary, value, r.right() - 9, centre, true);
        }
        c += h;
    }
    if (nearby.more > 0)
        text(p, moreFont(), ink.tertiary, moreText(nearby.more), r.left() + 9, c + 7);
    p.restore();
}

} // namespace kv::HoverDrawing
