/*
 * Builds and paints the highlight. plan() picks the highlighted series, gives each one a label
 * row, and lists which ordinary end labels to wipe and how strong the veil is. draw() then paints
 * that plan: the veil, the thicker lines, optional leader strokes and the labels. draw() must get
 * the same Inputs the plan was made from, since it reads the mapper and colours there.
 */
#include "ui/chart/HighlightLayer.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "ui/chart/HighlightLabels.h"
#include "ui/common/PageStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kv::HighlightLayer {

namespace {
constexpr double row = ChartScale::labelHeight;
constexpr double half = ChartScale::labelHeight / 2;
} // namespace

Plan plan(const Inputs &in)
{
    Plan out;
    // An empty highlight, or one that matches no series, gives a plan with no lines and a veil of
    // 0.
    if (in.highlighted.isEmpty())
        return out;
    // The benchmark comes up with any highlight: a ticker is compared with it.
    out.lines = ChartRules::highlightedSeries(in.series, in.highlighted);
    ChartOrder::highlightDraw(out.lines);
    if (out.lines.isEmpty())
        return out;

    const QRectF &plot = in.mapper.plot;
    QList<EndLabel> candidates = ChartRules::endLabelCandidates(out.lines, in.mapper);
    QList<double> taken;
    QList<EndLabel> onRows, others;
    // A label whose ticker already has an ordinary row keeps that row and claims it first, so the
    // free-slot search for the rest steers around it.
    for (EndLabel &label : candidates) {
        if (const auto it = in.placed.constFind(label.ticker()); it != in.placed.constEnd()) {
            label.y = *it;
            taken.append(label.y);
            onRows.append(label);
        } else {
            others.append(label);
        }
    }
    for (EndLabel &label : others) {
        const std::optional<double> slot = HighlightLabels::freeSlot(label.lineY, taken, plot);
        // With no free row, the label sits at its line end held inside the limits, possibly over
        // another label.
        label.y = slot ? *slot : qBound(plot.top() + half, label.lineY, plot.bottom() - half);
        taken.append(label.y);
        onRows.append(label);
    }
    QSet<QString> labelled;
    for (const EndLabel &label : onRows) {
        out.labels.append({label, in.colors.value(label.ticker())});
        labelled.insert(label.ticker());
    }
    // Every ordinary label of a highlighted ticker, or within a row of any highlight label's
    // centre, is wiped: a box starting 5 px right of the plot, 91 wide and a row tall.
    for (auto it = in.placed.cbegin(); it != in.placed.cend(); ++it) {
        const bool clashes = labelled.contains(it.key()) ||
                             std::any_of(taken.cbegin(), taken.cend(), [&](double y) { return std::abs(y - *it) < row; });
        if (clashes)
            out.erased.append(QRectF(plot.right() + 5, *it - half, 91, row));
    }
    // The veil is light while the highlight is only the chart's own hover; any pin, or a hover
    // from elsewhere, makes it dark.
    out.veil = in.hoverFromChart && !in.anyPinned ? 0.45 : 0.84;
    return out;
}

QRectF veilRect(const ChartMapper &mapper)
{
    const QRectF &plot = mapper.plot;
    return {plot.left(), plot.top(), plot.width() + ChartScale::labelGutter, plot.height()};
}

void draw(QPainter &p, const Plan &plan, const Inputs &in, const ChartInk &ink, bool veiled)
{
    if (plan.lines.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (veiled) {
        QColor veil = ink.background;
        veil.setAlphaF(float(plan.veil));
        p.fillRect(veilRect(in.mapper), veil);
        // The veil is the background at the plan's alpha, and the wiped rows are filled opaque so
        // the ordinary labels beneath vanish.
        for (const QRectF &r : plan.erased)
            p.fillRect(r, ink.background);
    }

    for (const ChartSeries &s : plan.lines) {
        const QColor colour = ChartRules::colorOf(s.ticker, in.colors, ink);
        QPen pen(colour, s.isBenchmark ? 1.6 : 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        if (s.isBenchmark)
            pen.setDashPattern({5 / 1.6, 4 / 1.6});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(in.mapper.path(s));
    }

    auto colourOf = [&](const Label &l) { return l.color.isValid() ? l.color : ink.secondary; };
    if (in.leaders) {
        for (const Label &l : plan.labels) {
            // A leader is drawn only for a label moved more than 3 px from its line end: a short
            // slanted stroke from the line's height to the label's row.
            if (std::abs(l.label.y - l.label.lineY) <= 3)
                continue;
            QColor c = colourOf(l);
            c.setAlphaF(c.alphaF() * 0.8f);
            p.setPen(QPen(c, 1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            p.drawLine(QPointF(l.label.x + 3, l.label.lineY), QPointF(l.label.x + 6, l.label.y));
        }
    }
    const QFont tickerFont = style::monospaced(10, QFont::Bold);
    const QFont returnFont = style::monoDigits(10, QFont::Medium);
    const QFontMetricsF tm(tickerFont), rm(returnFont);
    for (const Label &l : plan.labels) {
        const QColor c = colourOf(l);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(l.label.x, l.label.lineY), 2.5, 2.5);
        const double w = qMin(200.0, tm.horizontalAdvance(l.label.ticker()));
        // As the end labels: the dot in the series colour, the texts in a tint that reads.
        p.setFont(tickerFont);
        p.setPen(Contrast::readable(c, ink.background));
        p.drawText(QPointF(l.label.x + 8, l.label.y - tm.height() / 2 + tm.ascent()), l.label.ticker());
        QColor faded = c;
        faded.setAlphaF(c.alphaF() * 0.8f);
        p.setFont(returnFont);
        p.setPen(Contrast::readable(faded, ink.background));
        // The return follows the ticker, whose measured width is capped at 200, after a 4 px gap.
        p.drawText(QPointF(l.label.x + 8 + w + 4, l.label.y - rm.height() / 2 + rm.ascent()),
                   Format::percent(l.label.value, true));
    }
    p.restore();
}

} // namespace kv::HighlightLayer
