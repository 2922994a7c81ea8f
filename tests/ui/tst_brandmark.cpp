/*
 * Renders the brand mark and brand tile into transparent images and checks where and in what
 * colours they paint, using plain pixel scans rather than any knowledge of how the painting is
 * done. The mark's shapes are laid out in a mark space whose origin sits at (4, 12) and that is 92
 * wide and 76 tall, so every expected position here is that space scaled to the canvas and shifted
 * to centre it. Each render is also written as a PNG to the temporary directory for eye checks.
 */
#include "model/BrandGeometry.h"
#include "ui/common/BrandMark.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kv;

namespace {

// Premultiplied ARGB filled fully transparent, so any pixel with alpha above zero was painted by
// the code under test.
QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Bounding box of the pixels `keep` accepts.
template <class Pred>
QRect boundsOf(const QImage &image, Pred keep)
{
    // Starts as a null rect and grows by uniting one-pixel rects, so an image with no accepted
    // pixel gives an empty rect, which callers check first.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (keep(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

void save(const QImage &image, const QString &name)
{
    // The file name is fixed, so each run overwrites the previous render.
    const QString path = QDir::temp().filePath(name);
    QVERIFY(image.save(path, "PNG"));
    qInfo("rendered %s", qPrintable(path));
}

} // namespace

class TestBrandMark : public QObject {
    Q_OBJECT

private slots:
    void markFitsAndCentres_data()
    {
        QTest::addColumn<QSize>("canvas");
        // Width-limited case: 100/92 is smaller than 100/76, so s = 1.087; the 76-tall mark is
        // 82.6 high, leaving 8.7 above, and subtracting the scaled origin 12 s = 13.04 gives dy of
        // about -4.34, so the expected left is (6 - 4) s = 2.17.
        QTest::addColumn<QRectF>("expected"); // the shapes' extent, x 6..94, y 14.3..85.7 in mark space
        // Width-limited: scale 100/92, centred vertically.
        const qreal s = 100.0 / 92;
        const qreal dy = (100 - 76 * s) / 2 - 12 * s;
        QTest::newRow("square 100") << QSize(100, 100)
                                    << QRectF(QPointF(6 * s - 4 * s, 14.3 * s + dy), QPointF(94 * s - 4 * s, 85.7 * s + dy));
        // Height-limited: scale 0.5, centred horizontally.
        QTest::newRow("wide 92x38") << QSize(92, 38) << QRectF(QPointF(3 + 21, 7.15 - 6), QPointF(47 + 21, 42.85 - 6));
    }

    void markFitsAndCentres()
    {
        QFETCH(QSize, canvas);
        QFETCH(QRectF, expected);
        QImage image = transparentImage(canvas);
        {
            QPainter painter(&image);
            BrandMark::paint(painter, QRectF(QPointF(), canvas));
        }
        // Any pixel with alpha counts, so anti-aliased edge pixels widen the box; the checks below
        // allow one pixel either way against the floored expected edges.
        const QRect drawn = boundsOf(image, [](const QColor &c) { return c.alpha() > 0; });
        QVERIFY(!drawn.isEmpty());
        // Anti-aliasing may touch the pixel a shape's edge passes through.
        QVERIFY2(std::abs(drawn.left() - std::floor(expected.left())) <= 1, qPrintable(QString::number(drawn.left())));
        QVERIFY2(std::abs(drawn.top() - std::floor(expected.top())) <= 1, qPrintable(QString::number(drawn.top())));
        QVERIFY2(std::abs(drawn.right() - std::floor(expected.right())) <= 1, qPrintable(QString::number(drawn.right())));
        QVERIFY2(std::abs(drawn.bottom() - std::floor(expected.bottom())) <= 1, qPrintable(QString::number(drawn.bottom())));
    }

    void markShapesHaveTheirColours()
    {
        // 460 x 380 is exactly 92 x 76 times 5, so both limits give scale 5 and no centring
        // offset.
        const QSize canvas(460, 380); // scale 5
        QImage image = transparentImage(canvas);
        {
            QPainter painter(&image);
            BrandMark::paint(painter, QRectF(QPointF(), canvas));
        }
        save(image, QStringLiteral("kv-brandmark.png"));
        for (const auto &shape : BrandGeometry::polygons()) {
            QPointF centre;
            for (const QPointF &p : shape.points)
                centre += p / shape.points.size();
            // The average of a polygon's vertices, mapped through (p - origin) x 5; this assumes
            // that average lies inside the shape.
            const QPoint at = ((centre - QPointF(4, 12)) * 5).toPoint();
            // The shape's fill carries no alpha byte, so full opacity is ORed in before comparing.
            QCOMPARE(image.pixelColor(at), QColor::fromRgb(0xFF000000u | shape.fill));
        }
        // The gaps between the shapes stay clear.
        QCOMPARE(image.pixelColor(((QPointF(50, 50) - QPointF(4, 12)) * 5).toPoint()).alpha(), 0);
        QCOMPARE(image.pixelColor(((QPointF(36.41, 40) - QPointF(4, 12)) * 5).toPoint()).alpha(), 0);
    }

    void tileLayers_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("40") << 40;
        QTest::newRow("200") << 200;
    }

    void tileLayers()
    {
        QFETCH(int, size);
        const qreal n = size;
        // Checked once per row although it only concerns size 40.
        QCOMPARE(BrandTile::cornerRadius(40), 9.0);
        QImage image = transparentImage(QSize(size, size));
        {
            QPainter painter(&image);
            BrandTile::paint(painter, QPointF(), n);
        }
        save(image, QStringLiteral("kv-brandtile-%1.png").arg(size));
        // Curved corners leave the very corners clear; the edges' middles are filled.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        QCOMPARE(image.pixelColor(size / 2, 0).alpha(), 255);
        QCOMPARE(image.pixelColor(0, size / 2).alpha(), 255);
        // White at the top fading to F1F4FA at the bottom, just inside the border.
        const QColor top = image.pixelColor(size / 2, 2);
        const QColor bottom = image.pixelColor(size / 2, size - 3);
        QVERIFY(top.red() > bottom.red());
        QVERIFY(bottom.red() >= 0xEA && bottom.blue() > bottom.red());
        // The mark keeps 0.17 n clear on every side.
        const QRect mark = boundsOf(image, [](const QColor &c) { return c.alpha() == 255 && std::min({c.red(), c.green(), c.blue()}) < 200; });
        QVERIFY(!mark.isEmpty());
        // For n = 40 the inset is 6.8, so the mark must lie within columns and rows 6 through 34;
        // for n = 200 it is 34, within 34 through 166.
        const qreal inset = 0.17 * n;
        QVERIFY2(mark.left() >= std::floor(inset) && mark.right() <= std::ceil(n - inset), qPrintable(QString::number(mark.left())));
        QVERIFY2(mark.top() >= std::floor(inset) && mark.bottom() <= std::ceil(n - inset), qPrintable(QString::number(mark.top())));
        // Width-limited inside the inset square: the mark spans nearly its whole width.
        QVERIFY(mark.width() >= (n - 2 * inset) * 88 / 92 - 2);
    }

    void widgetsRender()
    {
        BrandMark mark;
        QCOMPARE(mark.accessibleName(), QStringLiteral("Kestrelview"));
        // 184 x 76/92 = 152: the mark keeps its own proportions.
        QCOMPARE(mark.heightForWidth(184), 152);
        mark.resize(184, 152);
        const QImage markImage = mark.grab().toImage();
        QCOMPARE(markImage.size(), QSize(184, 152));
        QCOMPARE(markImage.pixelColor(92 - 10, 40), QColor(0x3B, 0x5B, 0xDB));

        BrandTile tile(64);
        QCOMPARE(tile.sizeHint(), QSize(64, 64));
        tile.resize(tile.sizeHint());
        const QImage tileImage = tile.grab().toImage();
        QCOMPARE(tileImage.size(), QSize(64, 64));
        QCOMPARE(tileImage.pixelColor(35, 20), QColor(0x2B, 0x8A, 0x6E));
        save(tileImage, QStringLiteral("kv-brandtile-widget.png"));
    }
};

QTEST_MAIN(TestBrandMark)
#include "tst_brandmark.moc"
