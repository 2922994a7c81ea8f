/*
 * Checks BrandGeometry's mark from two sides: the SVG text it renders for a given pixel height,
 * and the raw polygons and view box behind that text. svgAt44IsExact pins one full rendering
 * character for character. svgWidthFollowsHeight runs over the rows of its _data twin to check
 * sizing and shape for several heights. geometryIsTheTwelveShapes checks the polygon list
 * directly, so a change to the shapes shows up in both the text checks and the geometry checks.
 */
#include "model/BrandGeometry.h"

#include <QRegularExpression>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestBrandGeometry : public QObject {
    Q_OBJECT

private slots:
    void svgAt44IsExact()
    {
        // Width 53 comes from the view box aspect: 44 × 92 / 76 ≈ 53.26, rounded to 53. In this
        // output coordinates carry at most two decimals and elements have no separators between
        // them, so any spacing change breaks the match.
        const QString expected =
            u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"53\" height=\"44\" viewBox=\"4 12 92 76\" role=\"img\" aria-label=\"Kestrelview\">"
            "<polygon fill=\"#94A3B8\" points=\"46.0,70.7 37.81,67.1 37.81,82.1 46.0,85.7\"/>"
            "<polygon fill=\"#94A3B8\" points=\"35.01,65.86 23.95,61.0 23.95,76.0 35.01,80.86\"/>"
            "<polygon fill=\"#94A3B8\" points=\"21.15,59.77 6.0,53.1 6.0,68.1 21.15,74.77\"/>"
            "<polygon fill=\"#94A3B8\" points=\"54.0,70.7 62.19,67.1 62.19,82.1 54.0,85.7\"/>"
            "<polygon fill=\"#94A3B8\" points=\"64.99,65.86 76.05,61.0 76.05,76.0 64.99,80.86\"/>"
            "<polygon fill=\"#94A3B8\" points=\"78.85,59.77 94.0,53.1 94.0,68.1 78.85,74.77\"/>"
            "<polygon fill=\"#3B5BDB\" points=\"46.0,14.3 37.81,17.9 37.81,35.9 46.0,32.3\"/>"
            "<polygon fill=\"#3B5BDB\" points=\"35.01,19.14 23.95,24.0 23.95,42.0 35.01,37.14\"/>"
            "<polygon fill=\"#3B5BDB\" points=\"21.15,25.23 6.0,31.9 6.0,49.9 21.15,43.23\"/>"
            "<polygon fill=\"#2B8A6E\" points=\"54.0,14.3 62.19,17.9 62.19,35.9 54.0,32.3\"/>"
            "<polygon fill=\"#2B8A6E\" points=\"64.99,19.14 76.05,24.0 76.05,42.0 64.99,37.14\"/>"
            "<polygon fill=\"#2B8A6E\" points=\"78.85,25.23 94.0,31.9 94.0,49.9 78.85,43.23\"/>"
            "</svg>"_s;
        QCOMPARE(BrandGeometry::svg(44), expected);
    }

    void svgWidthFollowsHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("size");
        // Width is the height scaled by 92/76 and rounded, e.g. 38 × 92 / 76 = 46 exactly.
        QTest::newRow("76") << 76 << u"width=\"92\" height=\"76\""_s;
        QTest::newRow("38") << 38 << u"width=\"46\" height=\"38\""_s;
        QTest::newRow("19") << 19 << u"width=\"23\" height=\"19\""_s;
        // 1.21 rounds down, 14.53 up
        QTest::newRow("1") << 1 << u"width=\"1\" height=\"1\""_s;
        QTest::newRow("12") << 12 << u"width=\"15\" height=\"12\""_s;
    }

    void svgWidthFollowsHeight()
    {
        QFETCH(int, height);
        QFETCH(QString, size);
        const QString text = BrandGeometry::svg(height);
        // On failure the first 120 characters are printed, which is where the size attributes sit.
        QVERIFY2(text.contains(size), qPrintable(text.left(120)));
        QVERIFY(!text.contains(u'\n'));
        QCOMPARE(text.count(u"<polygon "_s), 12);
        QVERIFY(text.endsWith(u"\"/></svg>"_s));
    }

    void geometryIsTheTwelveShapes()
    {
        const auto &shapes = BrandGeometry::polygons();
        QCOMPARE(shapes.size(), size_t(12));
        QCOMPARE(BrandGeometry::viewBox(), QRectF(4, 12, 92, 76));
        // Every point lies inside the view box; the mark is mirrored about x = 50.
        for (size_t i = 0; i < shapes.size(); ++i) {
            QCOMPARE(shapes[i].points.size(), size_t(4));
            for (const QPointF &p : shapes[i].points)
                QVERIFY(BrandGeometry::viewBox().contains(p));
        }
        // Shapes 0–2 mirror 3–5 and shapes 6–8 mirror 9–11, point by point: shape 0 starts at x
        // 46.0 and shape 3 at 54.0, summing to 100.
        for (size_t i : {0, 1, 2, 6, 7, 8}) {
            for (size_t k = 0; k < 4; ++k)
                QCOMPARE(shapes[i].points[k].x() + shapes[i + 3].points[k].x(), 100.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestBrandGeometry)
#include "tst_brandgeometry.moc"
