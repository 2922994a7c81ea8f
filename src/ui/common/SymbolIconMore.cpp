/*
 * Builds, once, a table from symbol names to drawings on the 24-unit grid. Each drawing is a
 * lambda that returns a Shape, with outlines to stroke and areas to fill, and computes its paths
 * only when called. The helpers here build on the shared blocks from SymbolShapes.h, and several
 * drawings reuse them. Filled symbols show their marks as gaps: the stroked outline of the marks
 * is subtracted from the area, and sometimes the mark itself is added back inside the gap.
 */
#include "ui/common/SymbolShapes.h"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace kv::Symbol::shapes {

namespace {

// Returns to the first point, so the polygon can be filled without a visible seam.
QPainterPath closed(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath rect(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

// A filled area with the outlines of `marks` cut out of it.
QPainterPath cut(const QPainterPath &area, const QPainterPath &marks, qreal width = lineWidth)
{
    // The gap is as wide as the outline's width, centred on the marks, so 1.6 leaves a narrower
    // cut than the default 2.
    return area.subtracted(outline(marks, width));
}

QPainterPath bolt(qreal dx = 0, qreal dy = 0, qreal s = 1)
{
    // Points are scaled about the grid origin and then shifted. bolt(6.5, 10, 0.5) maps the tip
    // (13.5, 2) to (13.25, 11) and (9.5, 22) to (11.25, 21), giving a half-size bolt below the
    // raised cloud.
    const auto at = [&](qreal x, qreal y) { return QPointF(dx + x * s, dy + y * s); };
    return closed({at(13.5, 2), at(5, 13.5), at(11, 13.5), at(9.5, 22), at(19, 10), at(12.5, 10)});
}

QPainterPath cloud()
{
    QPainterPath p;
    // Winding fill followed by simplified() merges the overlapping ellipses and bar into one
    // outline. Under odd-even fill the overlaps would become holes.
    p.setFillRule(Qt::WindingFill);
    p.addEllipse(QPointF(9, 10), 4.5, 4.5);
    p.addEllipse(QPointF(14.5, 8.5), 5.5, 5.5);
    p.addRoundedRect(QRectF(3, 9.5, 18, 6), 3, 3);
    return p.simplified();
}

QPainterPath calendarBody()
{
    // The body ends at (17.5, 19), so a badge centred at (17.5, 17.5) sits on its lower-right
    // corner. The two rings stand at x 7 and 13.5, and the header line runs at y 9.5.
    QPainterPath p = roundedRect({3, 5, 14.5, 14}, 2.5);
    p.addPath(polyline({{7, 3}, {7, 7}}));
    p.addPath(polyline({{13.5, 3}, {13.5, 7}}));
    p.addPath(polyline({{3, 9.5}, {17.5, 9.5}}));
    return p;
}

QPainterPath hand()
{
    // A pointing hand: a raised index finger above a closed fist.
    QPainterPath p;
    // Same merge as the cloud: finger, fist and thumb become one outline.
    p.setFillRule(Qt::WindingFill);
    p.addRoundedRect(QRectF(7.5, 2.5, 4, 11), 2, 2);
    p.addRoundedRect(QRectF(6, 10, 13, 11.5), 4, 4);
    p.addRoundedRect(QRectF(3, 11.5, 5.5, 4), 2, 2);
    return p.simplified();
}

QPainterPath listCard(const QRectF &card)
{
    QPainterPath marks;
    for (int i = 0; i < 3; ++i) {
        // Rows fall at 30%, 50% and 70% of the height. For the card {5, 2.5, 14, 19} that is y
        // 8.2, 12 and 15.8, with bullets at x 8.5 and lines from 11.5 to 16.
        const qreal y = card.top() + card.height() * (0.3 + 0.2 * i);
        marks.addPath(polyline({{card.left() + 6.5, y}, {card.right() - 3, y}}));
        marks.addPath(circle({card.left() + 3.5, y}, 0.6));
    }
    return cut(roundedRect(card, 2.5), marks, 1.6);
}

QPainterPath magnifier()
{
    // The handle starts at 14.2, just past the rim (10.5 + 5/√2 ≈ 14.04), so lens and handle meet
    // without overlapping much.
    QPainterPath p = circle({10.5, 10.5}, 5);
    p.addPath(polyline({{14.2, 14.2}, {18, 18}}));
    return p;
}

} // namespace

const QHash<QString, Drawing> &moreDrawings()
{
    // A function-local static is built on the first call only, and every later call returns the
    // same table.
    static const QHash<QString, Drawing> table = {
        {QStringLiteral("chart.line.uptrend.xyaxis"),
         [] {
             QPainterPath p = polyline({{4, 4}, {4, 20}, {20, 20}});
             p.addPath(polyline({{7, 16.5}, {11, 12}, {14, 14}, {19.5, 6.5}}));
             p.addPath(polyline({{15.5, 6.5}, {19.5, 6.5}, {19.5, 10.5}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("waveform.path.ecg"),
         [] { return Shape{polyline({{2.5, 12}, {7, 12}, {9, 6}, {12, 19}, {14.5, 4.5}, {17, 12}, {21.5, 12}}), {}}; }},
        {QStringLiteral("scalemass"),
         [] {
             QPainterPath body = closed({{6, 9}, {18, 9}, {20.5, 20.5}, {3.5, 20.5}});
             // The pan is stroked while the trapezoid body is filled.
             return Shape{circle({12, 6}, 2.5), body};
         }},
        {QStringLiteral("arrow.down.right"),
         [] {
             QPainterPath p = polyline({{5.5, 5.5}, {18, 18}});
             p.addPath(polyline({{18, 9}, {18, 18}, {9, 18}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("cloud.bolt.rain"),
         [] {
             QPainterPath p;
             p.addPath(cloud().translated(0, -2.5));
             p.addPath(polyline({{7, 17}, {5.5, 20.5}}));
             p.addPath(polyline({{17.5, 17}, {16, 20.5}}));
             // The cloud and raindrops are stroked; the small bolt is filled.
             return Shape{p, bolt(6.5, 10, 0.5)};
         }},
        {QStringLiteral("cloud.bolt.rain.fill"),
         [] {
             QPainterPath area = cloud().translated(0, -2.5);
             // A band 2.5 wide around the bolt, together with the bolt itself, is taken out of the
             // cloud. The bolt is then added back, so it stands in the cloud with a gap around it.
             area = area.subtracted(outline(bolt(6.5, 10, 0.5), 2.5).united(bolt(6.5, 10, 0.5)));
             area.addPath(bolt(6.5, 10, 0.5));
             QPainterPath rain = polyline({{6.5, 17}, {5, 20.5}});
             rain.addPath(polyline({{18, 17}, {16.5, 20.5}}));
             return Shape{rain, area};
         }},
        {QStringLiteral("calendar.badge.clock"),
         [] {
             QPainterPath p = calendarBody();
             // A clock face of radius 4.5 on the calendar's free corner, with hands from 12
             // o'clock to about 4.
             p.addPath(circle({17.5, 17.5}, 4.5));
             p.addPath(polyline({{17.5, 15}, {17.5, 17.5}, {19, 18.5}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("calendar.badge.exclamationmark"),
         [] {
             QPainterPath mark;
             // Winding fill lets the bar and the dot act as one mark when subtracted from the
             // disc.
             mark.setFillRule(Qt::WindingFill);
             mark.addRoundedRect(QRectF(16.6, 13.5, 1.8, 4.5), 0.9, 0.9);
             mark.addPath(circle({17.5, 20}, 1));
             return Shape{calendarBody(), circle({17.5, 17.5}, 5).subtracted(mark)};
         }},
        {QStringLiteral("hand.point.up.left"), [] { return Shape{hand(), {}}; }},
        {QStringLiteral("hand.point.up.left.fill"), [] { return Shape{{}, hand()}; }},
        {QStringLiteral("sparkles.rectangle.stack.fill"),
         [] {
             QPainterPath cards = roundedRect({3, 8, 15, 12.5}, 2.5);
             cards.addPath(roundedRect({5, 5, 11, 2}, 1));
             QPainterPath stars = sparkle({18.5, 6}, 4.5);
             // The sparkle's 3-wide outline is cut from the cards, leaving a 1.5 gap around the
             // sparkle, which is then united back in.
             return Shape{{}, cards.subtracted(outline(stars, 3)).united(stars)};
         }},
        {QStringLiteral("bolt.fill"), [] { return Shape{{}, bolt()}; }},
        {QStringLiteral("megaphone.fill"),
         [] {
             QPainterPath p = closed({{4, 9}, {9, 9}, {19, 4}, {19, 19}, {9, 14}, {4, 14}});
             p.addRoundedRect(QRectF(7, 14, 3.5, 6.5), 1.2, 1.2);
             // Winding fill before simplified() merges the handle, which overlaps the body's lower
             // edge, into one area.
             p.setFillRule(Qt::WindingFill);
             return Shape{{}, p.simplified()};
         }},
        {QStringLiteral("flame.fill"),
         [] {
             // The outer flame starts at the tip (12, 2) and runs down the right side and up the
             // left. The teardrop below is subtracted to leave a hole.
             QPainterPath p(QPointF(12, 2));
             p.cubicTo(QPointF(13, 7), QPointF(19.5, 9.5), QPointF(19, 15));
             p.cubicTo(QPointF(18.5, 19.5), QPointF(15.5, 22), QPointF(12, 22));
             p.cubicTo(QPointF(8, 22), QPointF(5, 19.5), QPointF(5, 15.5));
             p.cubicTo(QPointF(5, 12), QPointF(7.5, 10), QPointF(8.5, 8));
             p.cubicTo(QPointF(9.5, 10), QPointF(10, 11), QPointF(10.5, 11.5));
             p.cubicTo(QPointF(11.5, 8.5), QPointF(12.5, 5.5), QPointF(12, 2));
             QPainterPath inner(QPointF(12, 12.5));
             inner.cubicTo(QPointF(14.5, 15), QPointF(15, 16.5), QPointF(14.5, 18.5));
             inner.cubicTo(QPointF(14, 20), QPointF(10, 20), QPointF(9.5, 18.5));
             inner.cubicTo(QPointF(9, 16.5), QPointF(11, 15), QPointF(12, 12.5));
             return Shape{{}, p.subtracted(inner)};
         }},
        {QStringLiteral("eye.slash.fill"),
         [] {
             QPainterPath eye(QPointF(2, 12));
             eye.cubicTo(QPointF(6, 5), QPointF(18, 5), QPointF(22, 12));
             eye.cubicTo(QPointF(18, 19), QPointF(6, 19), QPointF(2, 12));
             const QPainterPath slash = polyline({{4, 3.5}, {20, 20.5}});
             // The eye minus a 3.8 circle plus a 2 circle leaves a pupil with a ring gap of 1.8
             // around it.
             QPainterPath area = eye.subtracted(circle({12, 12}, 3.8)).united(circle({12, 12}, 2));
             // The slash is stroked 2 wide inside a 4.5-wide cut, leaving 1.25 of gap on each
             // side.
             return Shape{slash, area.subtracted(outline(slash, 4.5))};
         }},
        {QStringLiteral("list.bullet.rectangle.portrait.fill"), [] { return Shape{{}, listCard({5, 2.5, 14, 19})}; }},
        {QStringLiteral("tablecells.fill"),
         [] {
             QPainterPath lines = polyline({{3, 9.5}, {21, 9.5}});
             lines.addPath(polyline({{3, 14.5}, {21, 14.5}}));
             lines.addPath(polyline({{10, 4.5}, {10, 19.5}}));
             return Shape{{}, cut(roundedRect({3, 4.5, 18, 15}, 2.5), lines, 1.4)};
         }},
        {QStringLiteral("gauge.with.dots.needle.67percent"),
         [] {
             QPainterPath dots;
             for (int i = 0; i <= 6; ++i) {
                 // Seven dots step 45° from 225° (lower left) through 90° (top) to -45° (lower
                 // right). The sine is negated because grid y grows downward.
                 const qreal a = std::numbers::pi * (1.25 - 1.5 * i / 6.0);
                 dots.addPath(circle({12 + 6.5 * std::cos(a), 13 - 6.5 * std::sin(a)}, 0.9));
             }
             // 67% of the 270° sweep gives about 44°. The needle's tip lands near (15.6, 9.5), up
             // and to the right of the hub.
             const qreal needle = std::numbers::pi * (1.25 - 1.5 * 0.67);
             QPainterPath p = circle({12, 13}, 9.5);
             p.addPath(polyline({{12, 13}, {12 + 5 * std::cos(needle), 13 - 5 * std::sin(needle)}}));
             // The hub goes into the fill, together with the dots.
             dots.addPath(circle({12, 13}, 1.8));
             return Shape{p, dots};
         }},
        {QStringLiteral("pip.fill"),
         [] {
             const QPainterPath inner = roundedRect({11.5, 11.5, 7, 5.5}, 1);
             // The inner window is cut out with a 1.6 gap and then filled back in, so it reads as
             // a separate rectangle.
             return Shape{{}, cut(roundedRect({2.5, 4.5, 19, 15}, 2.5), inner, 1.6).united(inner)};
         }},
        {QStringLiteral("scope"),
         [] {
             QPainterPath p = circle({12, 12}, 8);
             for (const auto &[a, b] : std::array<std::pair<QPointF, QPointF>, 4>{
                      {{{12, 2}, {12, 7}}, {{12, 17}, {12, 22}}, {{2, 12}, {7, 12}}, {{17, 12}, {22, 12}}}})
                 p.addPath(polyline({a, b}));
             return Shape{p, circle({12, 12}, 1.6)};
         }},
        {QStringLiteral("keyboard"),
         [] {
             QPainterPath keys;
             // Two rows of five 1.6-square keys, centred at x 5 to 17 and y 8.5 and 11.5, then a
             // 9-wide space bar at y 15.
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 5; ++col)
                     keys.addRect(QRectF(5 + col * 3 - 0.8, 8.5 + row * 3 - 0.8, 1.6, 1.6));
             keys.addRect(QRectF(7.5, 15, 9, 1.6));
             return Shape{roundedRect({2.5, 5.5, 19, 13.5}, 2.5), keys};
         }},
        {QStringLiteral("tag.fill"),
         [] {
             return Shape{{}, closed({{3, 3}, {12, 3}, {21, 12}, {12, 21}, {3, 12}}).subtracted(circle({7.5, 7.5}, 1.8))};
         }},
        {QStringLiteral("flag.fill"),
         [] {
             QPainterPath flag(QPointF(5, 4));
             flag.cubicTo(QPointF(10, 1.5), QPointF(13, 6.5), QPointF(19.5, 4));
             flag.lineTo(19.5, 14);
             flag.cubicTo(QPointF(13, 16.5), QPointF(10, 11.5), QPointF(5, 14));
             flag.closeSubpath();
             // The pole is stroked and reaches past the flag at both ends; the wavy flag is
             // filled.
             return Shape{polyline({{5, 3}, {5, 21.5}}), flag};
         }},
        {QStringLiteral("person.text.rectangle.fill"),
         [] {
             QPainterPath marks = circle({8, 10}, 2);
             QPainterPath shoulders(QPointF(4.5, 16));
             shoulders.cubicTo(QPointF(5.5, 12.5), QPointF(10.5, 12.5), QPointF(11.5, 16));
             marks.addPath(shoulders);
             marks.addPath(polyline({{14, 9.5}, {18.5, 9.5}}));
             marks.addPath(polyline({{14, 13}, {18.5, 13}}));
             // The head, shoulders and two text lines are all cut out of the card as gaps.
             return Shape{{}, cut(roundedRect({2, 4.5, 20, 15}, 2.5), marks, 1.6)};
         }},
        {QStringLiteral("magnifyingglass.circle.fill"),
         [] { return Shape{{}, cut(circle({12, 12}, 10.5), magnifier().translated(0.5, 0.5))}; }},
        {QStringLiteral("clock.fill"),
         [] { return Shape{{}, cut(circle({12, 12}, 10), polyline({{12, 6.5}, {12, 12}, {15.5, 14}}))}; }},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         [] {
             // The top arrow runs from 160° to 30° and the bottom one from -20° to -150°. Their
             // strokes and fills are merged into one Shape.
             Shape top = circularArrow(160, -130);
             Shape bottom = circularArrow(-20, -130);
             top.stroke.addPath(bottom.stroke);
             top.fill.addPath(bottom.fill);
             return top;
         }},
    };
    return table;
}

} // namespace kv::Symbol::shapes
