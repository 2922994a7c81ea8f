/*
 * Holds the mark's fixed geometry and turns it into SVG text. viewBox() and polygons() each build
 * their data once, as function-local statics, and hand out references to it. svg() reads both: it
 * sizes the image from the view box and writes one polygon element per shape, in list order. Each
 * number is printed by coordinate(), so it reads back as the double stored.
 */
#include "model/BrandGeometry.h"

#include <charconv>
#include <cmath>

namespace kv::BrandGeometry {

namespace {

constexpr quint32 slate = 0x94A3B8;
constexpr quint32 blue = 0x3B5BDB;
constexpr quint32 green = 0x2B8A6E;

// Shortest text that reads back as the same double, always with a decimal
// point (46.0, 37.81).
QString coordinate(double v)
{
    char buffer[32];
    // The shortest form that reads back exactly: 46.0 prints as "46" and 37.81 as "37.81".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A whole number gains ".0", so 46 becomes 46.0; a number printed with an exponent is left as
    // it is.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1StringView(".0");
    return text;
}

} // namespace

const QRectF &viewBox()
{
    // x runs from 4 to 96 and y from 12 to 88. That leaves about 2 units around the shapes, which
    // span x 6 to 94 and y 14.3 to 85.7.
    static const QRectF box(4, 12, 92, 76);
    return box;
}

const std::vector<Polygon> &polygons()
{
    // Each right-hand shape mirrors a left one about x = 50: 46.0 and 54.0, or 37.81 and 62.19,
    // add to 100. The slate shapes lie lower, at y 53.1 to 85.7; the others lie higher, at y 14.3
    // to 49.9.
    static const std::vector<Polygon> shapes = {
        {slate, {{46.0, 70.7}, {37.81, 67.1}, {37.81, 82.1}, {46.0, 85.7}}},
        {slate, {{35.01, 65.86}, {23.95, 61.0}, {23.95, 76.0}, {35.01, 80.86}}},
        {slate, {{21.15, 59.77}, {6.0, 53.1}, {6.0, 68.1}, {21.15, 74.77}}},
        {slate, {{54.0, 70.7}, {62.19, 67.1}, {62.19, 82.1}, {54.0, 85.7}}},
        {slate, {{64.99, 65.86}, {76.05, 61.0}, {76.05, 76.0}, {64.99, 80.86}}},
        {slate, {{78.85, 59.77}, {94.0, 53.1}, {94.0, 68.1}, {78.85, 74.77}}},
        {blue, {{46.0, 14.3}, {37.81, 17.9}, {37.81, 35.9}, {46.0, 32.3}}},
        {blue, {{35.01, 19.14}, {23.95, 24.0}, {23.95, 42.0}, {35.01, 37.14}}},
        {blue, {{21.15, 25.23}, {6.0, 31.9}, {6.0, 49.9}, {21.15, 43.23}}},
        {green, {{54.0, 14.3}, {62.19, 17.9}, {62.19, 35.9}, {54.0, 32.3}}},
        {green, {{64.99, 19.14}, {76.05, 24.0}, {76.05, 42.0}, {64.99, 37.14}}},
        {green, {{78.85, 25.23}, {94.0, 31.9}, {94.0, 49.9}, {78.85, 43.23}}},
    };
    return shapes;
}

QString svg(int height)
{
    const QRectF &box = viewBox();
    // Height 76 gives width 92; height 100 gives 121.05, rounded to 121.
    const auto width = static_cast<long long>(std::llround(height * box.width() / box.height()));
    QString text = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="%3 %4 %5 %6" role="img" aria-label="Kestrelview">)")
                       .arg(width)
                       .arg(height)
                       .arg(qRound(box.x()))
                       .arg(qRound(box.y()))
                       .arg(qRound(box.width()))
                       .arg(qRound(box.height()));
    for (const Polygon &shape : polygons()) {
        QString points;
        for (const QPointF &p : shape.points) {
            // Point pairs are separated by single spaces, and x and y by a comma.
            if (!points.isEmpty())
                points += u' ';
            points += coordinate(p.x()) + u',' + coordinate(p.y());
        }
        // The fill as upper-case hex padded to six digits: 0x3B5BDB gives "3B5BDB".
        text += QStringLiteral(R"(<polygon fill="#%1" points="%2"/>)")
                    .arg(QString::number(shape.fill, 16).toUpper().rightJustified(6, u'0'), points);
    }
    text += QLatin1StringView("</svg>");
    return text;
}

} // namespace kv::BrandGeometry
