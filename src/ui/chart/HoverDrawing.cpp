#include "ui/chart/HoverDrawing.h"

#include "model/Format.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "ui/chart/ChartRules.h"
#include "ui/chart/CompanyName.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv::HoverDrawing {

namespace {

using ChartHover::rowHeight;
using ChartHover::panelWidth;

qreal measure(const QFont &font, const QString &text, qreal limit = 400)
{
    return qMin(limit, QFontMetricsF(font).horizontalAdvance(text));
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
    p.drawText(QPointF(trailing ? x - w : x, cy - fm.height() / 2 + fm.ascent()), s);
}

void swatch(QPainter &p, const QColor &colour, qreal x, qreal cy, bool dashed)
{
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
    ink.tertiary = style::withAlpha(text, 0.3);
    ink.background = palette.color(QPalette::Window);
    ink.separator = style::withAlpha(text, 0.15);
    return ink;
}

QColor Ink::signColour(double value) const
{
    if (!std::isfinite(value) || value == 0)
        return secondary;
    return value > 0 ? Palette::positive() : Palette::negative();
}

QString dateTitle(qint64 date, bool intraday)
{
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(date, Qt::UTC);
    if (intraday)
        return QLocale::c().toString(instant.toTimeZone(MarketTime::eastern()), u"ddd, MMM d, h:mm AP") +
               QStringLiteral(" ET");
    return QLocale::c().toString(instant.toTimeZone(MarketTime::utc()), u"MMM d, yyyy");
}

QRectF cursorLine(const QRectF &plot, double position, double span)
{
    const double fx = span > 0 ? position / span : 0;
    return {plot.left() + plot.width() * fx, plot.top(), 1, plot.height()};
}

void drawPanelCard(QPainter &painter, const QRectF &panel, const Ink &ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(painter, panel, 10, 0.12, 10, QPointF(0, 4));
    painter.fillPath(continuousRoundedRect(panel, 10), style::withAlpha(ink.background, 0.95));
    painter.setPen(QPen(style::withAlpha(ink.primary, 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
    painter.restore();
}

void drawPanel(QPainter &p, const Ink &ink, qint64 date, bool intraday, const QList<ChartHover::ReadoutRow> &rows,
               QPointF o)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal right = o.x() + panelWidth - 20;
    const QFont title = style::font(11, QFont::DemiBold);
    p.setFont(title);
    p.setPen(ink.secondary);
    p.drawText(QPointF(o.x(), o.y() + QFontMetricsF(title).ascent()), dateTitle(date, intraday));
    const QFont heading = style::font(8.5, QFont::DemiBold);
    const bool anyCap = std::any_of(rows.cbegin(), rows.cend(),
                                    [](const auto &r) { return Format::marketCap(r.marketCap).has_value(); });
    if (anyCap)
        text(p, heading, ink.tertiary, QStringLiteral("≈ MKT CAP"), right - 116, o.y() + 6, true);
    text(p, heading, ink.tertiary, QStringLiteral("PRICE"), right - 52, o.y() + 6, true);

    const QFont rankFont = style::monoDigits(9, QFont::Medium);
    const QFont tickerFont = style::monospaced(11, QFont::DemiBold);
    const QFont numberFont = style::monoDigits(10.5);
    const QFont returnFont = style::monoDigits(11, QFont::DemiBold);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChartHover::ReadoutRow &row = rows[i];
        const qreal cy = o.y() + 18 + (qreal(i) + 0.5) * rowHeight;
        const QColor colour = ink.lineColour(row.color);
        if (row.startsGroup)
            p.fillRect(QRectF(o.x() + 4, cy - rowHeight / 2, panelWidth - 28, 0.5), ink.separator);
        if (row.isHovered)
            p.fillPath(continuousRoundedRect(QRectF(o.x() - 4, cy - rowHeight / 2, panelWidth - 12, rowHeight), 4),
                       style::withAlpha(colour, 0.16));
        if (!row.rank) {
            text(p, style::font(10), ink.tertiary, row.ticker, o.x() + 24, cy);
            continue;
        }
        text(p, rankFont, ink.tertiary, QString::number(*row.rank), o.x() + 18, cy, true);
        swatch(p, colour, o.x() + 24, cy, row.dashed);
        text(p, tickerFont, ink.primary, row.ticker, o.x() + 38, cy);
        if (row.isBenchmark) {
            const qreal w = measure(tickerFont, row.ticker, 100);
            Symbol::paint(p, u"flag.checkered", QRectF(o.x() + 38 + w + 4, cy - 4.5, 9, 9), ink.secondary);
        }
        if (const std::optional<QString> cap = Format::marketCap(row.marketCap))
            text(p, numberFont, ink.secondary, QStringLiteral("≈") + *cap, o.x() + 150, cy, true);
        text(p, numberFont, ink.secondary, Format::price(row.price), o.x() + 214, cy, true);
        text(p, returnFont, ink.signColour(row.value), Format::percent(row.value, true), o.x() + 266, cy, true);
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
    while (measure(font, shown, 1000) > ChartHover::nameWidth && s.size() >= 5) {
        s = s.chopped(1).trimmed();
        shown = s + QChar(0x2026);
    }
    return shown;
}

std::optional<Tag> tagLayout(const ChartHover::Nearby &nearby, const Universe &universe, const QRectF &plot)
{
    if (nearby.lines.isEmpty())
        return std::nullopt;
    const ChartHover::NearLine &first = nearby.lines.first();
    Tag tag;
    tag.point = first.point;
    if (const auto it = universe.constFind(first.ticker); it != universe.constEnd()) {
        tag.name = fitName(CompanyName::shortName(it->name));
        tag.kind = it->isEtf ? QStringLiteral("ETF") : it->isFund ? QStringLiteral("Fund") : QStringLiteral("Stock");
        if (!it->isEtf && !it->isFund && it->sector)
            tag.kind += QStringLiteral(" · ") + *it->sector;
    }
    const bool hasInfo = universe.contains(first.ticker);
    qreal tickers = 0, returns = 0;
    for (qsizetype i = 0; i < nearby.lines.size(); ++i) {
        const auto &line = nearby.lines[i];
        tickers = qMax(tickers, measure(i == 0 ? firstTicker() : otherTicker(), line.ticker));
        returns = qMax(returns, measure(i == 0 ? firstReturn() : otherReturn(), Format::percent(line.value, true)));
    }
    tag.rowHeights = ChartRules::nearbyTagRowHeights(int(nearby.lines.size()), hasInfo);
    qreal content = tickers + 14 + 10 + returns;
    content = qMax(content, (hasInfo ? measure(nameFont(), tag.name) : 0) + 5);
    if (hasInfo)
        content = qMax(content, measure(kindFont(), tag.kind));
    if (nearby.more > 0)
        content = qMax(content, measure(moreFont(), moreText(nearby.more)));
    const qreal width = content + 18;
    qreal height = (nearby.lines.size() >= 2 ? 3 : 0) + (nearby.more > 0 ? 14 : 0) + 10;
    for (qreal h : tag.rowHeights)
        height += h;

    const QPointF p = first.point;
    qreal x = p.x() + 14;
    if (p.x() + 14 + width > plot.right() + 96 - 4)
        x = p.x() - 14 - width;
    qreal y = p.y() - height - 10;
    y = qMax(y, plot.top() + 4);
    y = qMin(y, plot.bottom() - height - 4);
    tag.rect = QRectF(x, y, width, height);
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
    p.drawEllipse(tag.point, 5, 5);
    p.setBrush(firstColour);
    p.drawEllipse(tag.point, 3.5, 3.5);

    const QRectF r = tag.rect;
    paintSoftShadow(p, r, 7, 0.14, 6, QPointF(0, 2));
    p.fillPath(continuousRoundedRect(r, 7), ink.background);
    p.setPen(QPen(style::withAlpha(firstColour, 0.55), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(r, 7));

    qreal c = r.top() + 5;
    for (qsizetype i = 0; i < nearby.lines.size(); ++i) {
        const ChartHover::NearLine &line = nearby.lines[i];
        if (i == 1) {
            p.fillRect(QRectF(r.left() + 8, c + 1, r.width() - 16, 0.5), ink.separator);
            c += 3;
        }
        const qreal h = tag.rowHeights.value(i, 15);
        const qreal centre = i == 0 ? c + 9.5 : c + h / 2;
        if (i == 0 && !tag.kind.isEmpty()) {
            p.setFont(nameFont());
            p.setPen(ink.primary);
            p.drawText(QRectF(r.left() + 9, c + 19, r.width() - 18, 15), Qt::AlignLeft | Qt::AlignVCenter, tag.name);
            text(p, kindFont(), ink.secondary, tag.kind, r.left() + 9, c + 41);
        }
        const QColor colour = ink.lineColour(line.color);
        swatch(p, colour, r.left() + 9, centre, line.dashed);
        const QString value = Format::percent(line.value, true);
        if (i == 0) {
            text(p, firstTicker(), colour, line.ticker, r.left() + 23, centre);
            text(p, firstReturn(), ink.signColour(line.value), value, r.right() - 9, centre, true);
        } else {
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
