/*
 * Named vector symbols drawn on a 24-unit grid. Each name maps to a Drawing that builds a Shape
 * made of a path stroked with a round pen of shapes::lineWidth and a path filled in the same
 * colour; the shapes helpers build those paths. paint builds the shape at most once per thread
 * through shapeOf and maps the grid onto the square centred in the target rectangle. It then tries
 * stamp, which blits a cached raster image keyed by name, colour, scale and sub-pixel phase, and
 * otherwise draws the paths directly, or a dot for an unknown name. icon renders through paint at
 * pixel ratios 1 and 2.
 */
#include "ui/common/SymbolIcon.h"

#include "ui/common/SymbolShapes.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace kv::Symbol {

namespace shapes {

// Starts a subpath at the first point and joins the rest with lines. An empty list gives an empty
// path, and a single point gives a lone moveTo.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Turns a line into the area its round-capped, round-joined stroke of `width` covers. The result
// is simplified so that overlapping pieces merge into one outline, which can then be united with
// or subtracted from other areas.
QPainterPath outline(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

// Lays the text out at ten times `height` in pixels and scales it by 0.1, so the integer pixel
// size still follows fractional heights: a height of 15 gives pixel size 150. The result is then
// centred on `centre` by its bounding box, not its baseline.
QPainterPath glyph(const QString &text, QPointF centre, qreal height)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(height * 10));
    QPainterPath path;
    path.addText(0, 0, font, text);
    QTransform scale = QTransform::fromScale(0.1, 0.1);
    path = scale.map(path);
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

// Four quadratic curves, each pulled toward the centre, make a four-pointed star whose tips lie
// `r` from `c` and whose sides curve inwards.
QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath path(QPointF(c.x(), c.y() - r));
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    return path;
}

// An arc of radius 7.5 about (12, 12) with angles in Qt's convention: degrees counter-clockwise
// from three o'clock, with y negated because screen y grows downward. `dir` is the unit tangent in
// the direction of travel. For arrow.clockwise (40, -310), the end angle is -270, so the tip lands
// at (12, 4.5) at the top and dir = (1, 0) points right. The head is a triangle 3.2 ahead of the
// tip and 3.2 to each side of it.
Shape circularArrow(qreal startDeg, qreal sweepDeg)
{
    const QPointF c(12, 12);
    const qreal r = 7.5;
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, sweepDeg);
    const qreal end = (startDeg + sweepDeg) * std::numbers::pi / 180;
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    const qreal sign = sweepDeg < 0 ? 1 : -1;
    const QPointF dir(sign * std::sin(end), sign * std::cos(end));
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip + dir * 3.2);
    head.lineTo(tip + normal * 3.2);
    head.lineTo(tip - normal * 3.2);
    head.closeSubpath();
    return {arc, head};
}

} // namespace shapes

namespace {

using namespace shapes;

// An open-topped tray from y 10 to 21, with a gap between x 8 and 16 where the arrow passes
// through; the box and the arrow are both stroked.
Shape openBox(QPainterPath arrow)
{
    QPainterPath box = polyline({{8, 10}, {5.5, 10}, {5.5, 21}, {18.5, 21}, {18.5, 10}, {16, 10}});
    box.addPath(arrow);
    return {box, {}};
}

// Each lambda builds its Shape when shapeOf first asks for that name on a thread. In every entry
// the first path is stroked and the second filled, so open lines go first and solid areas second.
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table = {
        {QStringLiteral("plus"),
         [] {
             QPainterPath p = polyline({{12, 5}, {12, 19}});
             p.addPath(polyline({{5, 12}, {19, 12}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("plus.circle.fill"),
         [] {
             QPainterPath plus;
             // WindingFill makes the two overlapping bars add up instead of cancelling where they
             // cross under odd-even fill, and simplified() merges them into one plus before it is
             // cut out of the disc.
             plus.setFillRule(Qt::WindingFill);
             plus.addRect(QRectF(11, 6.5, 2, 11));
             plus.addRect(QRectF(6.5, 11, 11, 2));
             return Shape{{}, circle({12, 12}, 10).subtracted(plus.simplified())};
         }},
        {QStringLiteral("sparkles"),
         [] {
             QPainterPath p = sparkle({10, 13.5}, 7.5);
             p.addPath(sparkle({18.5, 5.5}, 3.5));
             p.addPath(sparkle({19, 18.5}, 2.5));
             return Shape{{}, p};
         }},
        {QStringLiteral("arrow.clockwise"), [] { return circularArrow(40, -310); }},
        {QStringLiteral("arrow.counterclockwise"), [] { return circularArrow(140, 310); }},
        {QStringLiteral("chevron.down"), [] { return Shape{polyline({{6, 9}, {12, 15}, {18, 9}}), {}}; }},
        {QStringLiteral("chevron.up"), [] { return Shape{polyline({{6, 15}, {12, 9}, {18, 15}}), {}}; }},
        {QStringLiteral("chevron.right"), [] { return Shape{polyline({{9, 6}, {15, 12}, {9, 18}}), {}}; }},
        {QStringLiteral("chevron.left"), [] { return Shape{polyline({{15, 6}, {9, 12}, {15, 18}}), {}}; }},
        {QStringLiteral("xmark"),
         [] {
             QPainterPath p = polyline({{6, 6}, {18, 18}});
             p.addPath(polyline({{18, 6}, {6, 18}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("checkmark"), [] { return Shape{polyline({{5, 12.5}, {10, 17.5}, {19, 6.5}}), {}}; }},
        {QStringLiteral("checkmark.circle.fill"),
         [] {
             // The tick is first turned into an area by outline, so that subtracting it cuts a
             // tick-shaped hole through the filled disc.
             const QPainterPath tick = outline(polyline({{7.5, 12.5}, {10.8, 15.8}, {16.5, 8.5}}));
             return Shape{{}, circle({12, 12}, 10).subtracted(tick)};
         }},
        {QStringLiteral("magnifyingglass"),
         [] {
             QPainterPath p = circle({10.5, 10.5}, 6.2);
             p.addPath(polyline({{15.2, 15.2}, {20, 20}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("plus.magnifyingglass"),
         [] {
             QPainterPath p = circle({10.5, 10.5}, 6.2);
             p.addPath(polyline({{15.2, 15.2}, {20, 20}}));
             p.addPath(polyline({{7.8, 10.5}, {13.2, 10.5}}));
             p.addPath(polyline({{10.5, 7.8}, {10.5, 13.2}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("tablecells"),
         [] {
             QPainterPath p = roundedRect({3, 4.5, 18, 15}, 2.5);
             p.addPath(polyline({{3, 9.5}, {21, 9.5}}));
             p.addPath(polyline({{3, 14.5}, {21, 14.5}}));
             p.addPath(polyline({{10, 4.5}, {10, 19.5}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("list.bullet.rectangle"),
         [] {
             QPainterPath p = roundedRect({3, 4.5, 18, 15}, 2.5);
             QPainterPath bullets;
             // Three rows at y 9, 12 and 15, each with a stroked line and a filled bullet at x 7.
             for (qreal y : {9.0, 12.0, 15.0}) {
                 p.addPath(polyline({{10, y}, {17.5, y}}));
                 bullets.addPath(circle({7, y}, 1.2));
             }
             return Shape{p, bullets};
         }},
        {QStringLiteral("return"),
         [] {
             QPainterPath p = polyline({{19, 5}, {19, 14}, {6, 14}});
             p.addPath(polyline({{10, 10}, {6, 14}, {10, 18}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("square.grid.3x3"),
         [] {
             QPainterPath p;
             // A 3 by 3 grid of 4.5-unit squares at steps of 6.75, which spans 3 to 21 on both
             // axes.
             for (qreal y : {3.0, 9.75, 16.5})
                 for (qreal x : {3.0, 9.75, 16.5})
                     p.addRoundedRect(QRectF(x, y, 4.5, 4.5), 1, 1);
             return Shape{{}, p};
         }},
        {QStringLiteral("chart.xyaxis.line"),
         [] {
             QPainterPath p = polyline({{4, 4}, {4, 20}, {20, 20}});
             p.addPath(polyline({{7, 16}, {10.5, 11}, {13.5, 14}, {19, 6.5}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("pip.enter"),
         [] {
             QPainterPath p = roundedRect({3, 4.5, 18, 15}, 2.5);
             p.addPath(polyline({{7, 8.5}, {11, 12.5}}));
             p.addPath(polyline({{7.5, 12.5}, {11, 12.5}, {11, 9}}));
             return Shape{p, roundedRect({13, 12.5, 5.5, 4.5}, 1)};
         }},
        {QStringLiteral("ellipsis.circle"),
         [] {
             QPainterPath dots = circle({7.5, 12}, 1.5);
             dots.addPath(circle({12, 12}, 1.5));
             dots.addPath(circle({16.5, 12}, 1.5));
             return Shape{circle({12, 12}, 9.5), dots};
         }},
        {QStringLiteral("doc.on.doc"),
         [] {
             const QRectF front(4.5, 7.5, 11, 14);
             // The back page becomes an area so that its part behind the front page can be cut
             // away. The cut is the front rectangle grown by 1.5 on each side, which leaves a
             // clear gap around the front page.
             const QPainterPath back = outline(roundedRect({8.5, 2.5, 11, 14}, 2));
             QPainterPath cut;
             cut.addRect(front.adjusted(-1.5, -1.5, 1.5, 1.5));
             return Shape{roundedRect(front, 2), back.subtracted(cut)};
         }},
        {QStringLiteral("questionmark.circle"),
         [] { return Shape{circle({12, 12}, 9.5), glyph(QStringLiteral("?"), {12, 12}, 15)}; }},
        {QStringLiteral("questionmark.circle.fill"),
         [] { return Shape{{}, circle({12, 12}, 10).subtracted(glyph(QStringLiteral("?"), {12, 12}, 15))}; }},
        {QStringLiteral("exclamationmark.triangle.fill"),
         [] {
             QPainterPath triangle = polyline({{12, 3}, {22, 20.5}, {2, 20.5}});
             triangle.closeSubpath();
             QPainterPath mark;
             mark.setFillRule(Qt::WindingFill);
             mark.addRoundedRect(QRectF(11, 8.5, 2, 7), 1, 1);
             mark.addPath(circle({12, 17.6}, 1.2));
             // Uniting the triangle with its own 2.4-wide round outline rounds its corners and
             // grows it by 1.2 on every side. The exclamation mark is then cut out of the body.
             const QPainterPath body = triangle.united(outline(triangle, 2.4));
             return Shape{{}, body.subtracted(mark)};
         }},
        {QStringLiteral("info.circle.fill"),
         [] {
             QPainterPath mark = circle({12, 7.5}, 1.4);
             mark.setFillRule(Qt::WindingFill);
             mark.addRoundedRect(QRectF(11, 10.5, 2, 7.5), 1, 1);
             return Shape{{}, circle({12, 12}, 10).subtracted(mark)};
         }},
        {QStringLiteral("cursorarrow.click"),
         [] {
             // An arrow pointer with three short strokes of a click at its tip.
             QPainterPath arrow = polyline({{9, 8}, {9, 22}, {12.5, 18.5}, {15, 23.5}, {17.5, 22.3}, {15, 17.5},
                                            {20, 17.5}});
             // Closed so the pointer fills as one solid area; the rays stay open lines.
             arrow.closeSubpath();
             QPainterPath rays = polyline({{9, 1.5}, {9, 4.5}});
             rays.addPath(polyline({{3, 8}, {6, 8}}));
             rays.addPath(polyline({{4.5, 3.5}, {6.5, 5.5}}));
             rays.addPath(polyline({{13.5, 3.5}, {11.5, 5.5}}));
             return Shape{rays, arrow};
         }},
        {QStringLiteral("pin.fill"),
         [] {
             QPainterPath body = roundedRect({8, 2.5, 8, 3}, 1);
             // WindingFill and simplified() merge the cap and the cone into one filled outline;
             // the needle below them is stroked.
             body.setFillRule(Qt::WindingFill);
             QPainterPath cone = polyline({{9.5, 5.5}, {14.5, 5.5}, {17, 13.5}, {7, 13.5}});
             cone.closeSubpath();
             body.addPath(cone);
             return Shape{polyline({{12, 13.5}, {12, 21.5}}), body.simplified()};
         }},
        {QStringLiteral("pin"),
         [] {
             QPainterPath outline = roundedRect({8, 2.5, 8, 3}, 1);
             QPainterPath cone = polyline({{9.5, 5.5}, {14.5, 5.5}, {17, 13.5}, {7, 13.5}});
             cone.closeSubpath();
             outline.addPath(cone);
             outline.addPath(polyline({{12, 13.5}, {12, 21.5}}));
             return Shape{outline, {}};
         }},
        {QStringLiteral("keyboard"),
         [] {
             QPainterPath keys = roundedRect({2, 6, 20, 13}, 2);
             for (qreal x : {6.0, 10.0, 14.0, 18.0})
                 keys.addPath(polyline({{x, 10}, {x + 0.1, 10}}));
             keys.addPath(polyline({{8, 15}, {16, 15}}));
             return Shape{keys, {}};
         }},
        {QStringLiteral("person.crop.circle"),
         [] {
             QPainterPath p = circle({12, 12}, 9.5);
             QPainterPath shoulders(QPointF(6.5, 18.5));
             shoulders.cubicTo(QPointF(8, 14.5), QPointF(16, 14.5), QPointF(17.5, 18.5));
             p.addPath(shoulders);
             return Shape{p, circle({12, 9.5}, 3.2)};
         }},
        {QStringLiteral("clock"),
         [] {
             QPainterPath p = circle({12, 12}, 9.5);
             p.addPath(polyline({{12, 6.5}, {12, 12}, {15.5, 14}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("camera"),
         [] {
             QPainterPath body = roundedRect({2.5, 7, 19, 13}, 2.5);
             body.addPath(polyline({{8, 7}, {9.5, 4.5}, {14.5, 4.5}, {16, 7}}));
             body.addPath(circle({12, 13.5}, 3.8));
             return Shape{body, {}};
         }},
        {QStringLiteral("arrow.down.circle"),
         [] {
             QPainterPath p = circle({12, 12}, 9.5);
             p.addPath(polyline({{12, 7}, {12, 17}}));
             p.addPath(polyline({{8, 13}, {12, 17}, {16, 13}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("clock.arrow.circlepath"),
         [] {
             QPainterPath p;
             // The circle runs from 200 degrees, sweeping 330 degrees clockwise, and leaves a
             // 30-degree gap at the lower left where the arrowhead polyline sits.
             p.arcMoveTo(QRectF(3, 3, 18, 18), 200);
             p.arcTo(QRectF(3, 3, 18, 18), 200, -330);
             p.addPath(polyline({{2, 9.5}, {4, 14}, {8, 11.5}}));
             p.addPath(polyline({{12, 7.5}, {12, 12}, {15, 13.5}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("square.and.arrow.up"),
         [] {
             QPainterPath arrow = polyline({{12, 3}, {12, 15}});
             arrow.addPath(polyline({{8.5, 6.5}, {12, 3}, {15.5, 6.5}}));
             return openBox(arrow);
         }},
        {QStringLiteral("square.and.arrow.down"),
         [] {
             QPainterPath arrow = polyline({{12, 3}, {12, 15}});
             arrow.addPath(polyline({{8.5, 11.5}, {12, 15}, {15.5, 11.5}}));
             return openBox(arrow);
         }},
        {QStringLiteral("arrow.down"),
         [] {
             QPainterPath p = polyline({{12, 4}, {12, 20}});
             p.addPath(polyline({{6, 14}, {12, 20}, {18, 14}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("arrow.up.forward"),
         [] {
             QPainterPath p = polyline({{6, 18}, {18, 6}});
             p.addPath(polyline({{9, 6}, {18, 6}, {18, 15}}));
             return Shape{p, {}};
         }},
        {QStringLiteral("safari"),
         [] {
             QPainterPath p = circle({12, 12}, 9);
             QPainterPath needle;
             needle.moveTo(15.5, 8.5);
             needle.lineTo(13.2, 13.2);
             needle.lineTo(8.5, 15.5);
             needle.lineTo(10.8, 10.8);
             needle.closeSubpath();
             return Shape{p, needle};
         }},
        {QStringLiteral("wifi.exclamationmark"),
         [] {
             QPainterPath p;
             p.arcMoveTo(QRectF(2, 5, 20, 20), 45);
             p.arcTo(QRectF(2, 5, 20, 20), 45, 90);
             p.arcMoveTo(QRectF(6, 9, 12, 12), 45);
             p.arcTo(QRectF(6, 9, 12, 12), 45, 90);
             p.addPath(polyline({{19.5, 11}, {19.5, 17}}));
             QPainterPath dots = circle({12, 18}, 1.6);
             dots.addPath(circle({19.5, 20.5}, 1.2));
             return Shape{p, dots};
         }},
        {QStringLiteral("flag.checkered"),
         [] {
             QPainterPath squares;
             // Fills the cells where row + col is even across 2 rows of 4. The cells are 3.5 by
             // 4.5, so they tile the 14 by 9 flag rectangle exactly.
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 4; ++col)
                     if ((row + col) % 2 == 0)
                         squares.addRect(QRectF(5 + col * 3.5, 4 + row * 4.5, 3.5, 4.5));
             QPainterPath p = polyline({{5, 3}, {5, 21.5}});
             p.addRect(QRectF(5, 4, 14, 9));
             return Shape{p, squares};
         }},
        {QStringLiteral("lightbulb.fill"),
         [] {
             QPainterPath p = circle({12, 9.5}, 6.5);
             // The bulb and both bases overlap, so WindingFill and simplified() join them into one
             // outline before filling.
             p.setFillRule(Qt::WindingFill);
             p.addRoundedRect(QRectF(9, 14, 6, 4.5), 1, 1);
             p.addRoundedRect(QRectF(10, 19.5, 4, 2), 1, 1);
             return Shape{{}, p.simplified()};
         }},
        {QStringLiteral("calendar"),
         [] {
             QPainterPath p = roundedRect({3, 5, 18, 16}, 2.5);
             p.addPath(polyline({{8, 3}, {8, 7}}));
             p.addPath(polyline({{16, 3}, {16, 7}}));
             QPainterPath band;
             band.addRect(QRectF(3, 8, 18, 2.5));
             return Shape{p, band};
         }},
        {QStringLiteral("slider.horizontal.3"),
         [] {
             QPainterPath p;
             QPainterPath knobs;
             // Each pair is (y, x): the track's height and the knob's position along it.
             const std::array<std::pair<qreal, qreal>, 3> rows = {{{6, 15}, {12, 8}, {18, 13}}};
             for (const auto &[y, x] : rows) {
                 p.addPath(polyline({{3, y}, {21, y}}));
                 knobs.addPath(circle({x, y}, 2.5));
             }
             return Shape{p, knobs};
         }},
    };
    return table;
}

// Both tables as one.
const QHash<QString, Drawing> &allDrawings()
{
    // Merged once on first use. QHash::insert replaces a key both tables share, so moreDrawings
    // wins on a duplicate name.
    static const QHash<QString, Drawing> all = [] {
        QHash<QString, Drawing> merged = drawings();
        merged.insert(moreDrawings());
        return merged;
    }();
    return all;
}

} // namespace

bool has(QStringView name) { return allDrawings().contains(name.toString()); }

QStringList names()
{
    // QHash iteration order is unspecified, so the names are sorted to give callers a stable
    // order.
    QStringList all = allDrawings().keys();
    all.sort();
    return all;
}

namespace {

using shapes::Shape;

// The shapes of a drawing, built once per name and thread: some cut glyphs
// out of circles, which costs far more than drawing them. None for a name
// without a drawing.
std::shared_ptr<const Shape> shapeOf(const QString &name)
{
    // thread_local lets each thread build its own shapes without locking. A name without a drawing
    // is cached as null, so its failed lookup happens at most once per thread.
    thread_local QHash<QString, std::shared_ptr<const Shape>> built;
    if (const auto known = built.constFind(name); known != built.constEnd())
        return *known;
    const auto found = allDrawings().constFind(name);
    auto shape = found == allDrawings().constEnd() ? nullptr : std::make_shared<const Shape>((*found)());
    built.insert(name, shape);
    return shape;
}

// The fill goes first and the stroke on top of it. An empty path of either kind is skipped, so a
// Shape may carry only one of the two.
void draw(QPainter &painter, const Shape &shape, const QColor &colour)
{
    if (!shape.fill.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(shape.fill);
    }
    if (!shape.stroke.isEmpty()) {
        painter.setPen(QPen(colour, shapes::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.stroke);
    }
}

// A drawing rasterised at one scale, colour and sub-pixel phase.
struct StampKey {
    QString name;
    QRgb colour;
    // The scale and the phase are part of the key because the same symbol, drawn at a different
    // size or a different fraction of a pixel, rasterises to different anti-aliased pixels.
    qreal deviceScale, scaleX, scaleY, phaseX, phaseY;
    bool operator==(const StampKey &) const = default;
};

// Found by argument-dependent lookup, so QCache can hash StampKey.
size_t qHash(const StampKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.colour, key.deviceScale, key.scaleX, key.scaleY, key.phaseX, key.phaseY);
}

// Draws the shape from a cached picture where that looks the same: a raster
// device, no rotation or shear, plain blending. Stroking and filling
// the small anti-aliased paths anew costs more than the blit, and their spans
// often go through Qt's thread pool.
bool stamp(QPainter &painter, const QString &name, const Shape &shape, const QTransform &toGrid, const QColor &colour)
{
    const QPaintEngine *engine = painter.paintEngine();
    const QTransform &base = painter.deviceTransform();
    const qreal scale = base.m11();
    // Falls back to direct drawing unless the target is a raster device with a uniform positive
    // scale, no rotation or shear, and plain SourceOver blending, since a blit can only match a
    // direct draw there.
    if (!engine || engine->type() != QPaintEngine::Raster || base.type() > QTransform::TxScale || scale <= 0
        || !qFuzzyCompare(scale, base.m22()) || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform device = toGrid * base;
    // Stroke bounds are taken from the cheap control-point box and, like the fill bounds, padded
    // by a full line width so round caps and anti-aliasing stay inside the image.
    const qreal reach = shapes::lineWidth;
    const QRectF bounds = device.mapRect(
        (shape.fill.boundingRect() | shape.stroke.controlPointRect()).adjusted(-reach, -reach, reach, reach));
    const QPoint origin(qFloor(bounds.left()), qFloor(bounds.top()));
    // The image covers whole device pixels. With a device x offset of 100.25 and bounds starting
    // at 99.5, the origin is 99 and the phase 1.25; the same symbol moved one pixel right has
    // origin 100 and the same phase, so it reuses the cached image.
    const QSize size(qCeil(bounds.right()) - origin.x(), qCeil(bounds.bottom()) - origin.y());
    // Empty or larger than 512 device pixels in either direction: drawn directly rather than
    // cached.
    if (size.isEmpty() || size.width() > 512 || size.height() > 512)
        return false;

    // Each thread's cache has a budget of 8 << 20 = 8,388,608 bytes, and each image costs its size
    // in bytes.
    thread_local QCache<StampKey, QImage> stamps(8 << 20);
    const StampKey key{name, colour.rgba(), scale, device.m11(), device.m22(), device.dx() - origin.x(),
                       device.dy() - origin.y()};
    const QImage *image = stamps.object(key);
    if (!image) {
        auto *drawn = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        drawn->fill(Qt::transparent);
        QPainter p(drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(device * QTransform::fromTranslate(-origin.x(), -origin.y()));
        draw(p, shape, colour);
        p.end();
        // Placed through the painter's own scale at the device pixel it was
        // drawn for: a scale of one copies pixels straight.
        drawn->setDevicePixelRatio(scale);
        // QCache deletes an object whose cost is over the whole budget and returns false, in which
        // case the symbol is drawn directly instead.
        if (!stamps.insert(key, drawn, int(drawn->sizeInBytes())))
            return false;
        image = drawn;
    }
    // Maps the integer device origin back into the painter's coordinates. With the image's pixel
    // ratio equal to the scale, each image pixel lands on the device pixel it was drawn for.
    painter.drawImage(base.inverted().map(QPointF(origin)), *image);
    return true;
}

} // namespace

void paint(QPainter &painter, QStringView name, const QRectF &rect, const QColor &colour)
{
    // The symbol fits the shorter side of the rectangle; a rectangle with no width or no height
    // draws nothing.
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QString key = name.toString();
    const std::shared_ptr<const Shape> shape = shapeOf(key);
    // The 24-unit grid, centred in the rectangle.
    const QTransform toGrid = QTransform::fromTranslate(rect.center().x() - side / 2, rect.center().y() - side / 2)
                                  .scale(side / 24, side / 24);
    if (shape && stamp(painter, key, *shape, toGrid, colour))
        return;
    // save and restore keep this function's pen, brush, render hint and transform from leaking
    // into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(toGrid, true);
    if (shape) {
        draw(painter, *shape, colour);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // An unknown name draws a filled dot of radius 4 at the centre of the grid.
        painter.drawEllipse(QPointF(12, 12), 4, 4);
    }
    painter.restore();
}

QIcon icon(QStringView name, const QColor &colour, int size)
{
    QIcon result;
    // Renders pixmaps at ratios 1 and 2, both painted in the same logical coordinates, so QIcon
    // can choose the sharp one for each screen.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, name, QRectF(0, 0, size, size), colour);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace kv::Symbol
