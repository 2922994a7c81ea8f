// Soft shadows: a long card's shadow is its corners' blur with the middle
// stretched; the pieces must meet where a whole blur would put them.
#include "ui/common/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kv;

namespace {

constexpr qreal blur = 14, radius = 16;
const QPointF offset(0, 5);

QByteArray column(const QImage &image, int x)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)) + 4 * x, 4);
    return out;
}

QImage shadowOf(QSizeF card, qreal dpr)
{
    const QRectF rect(QPointF(40, 30), card);
    QImage image((QSizeF(rect.right() + 60, rect.bottom() + 60) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintSoftShadow(p, rect, radius, 1, blur, offset);
    return image;
}

void ratios()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

} // namespace

class TestSoftShadow : public QObject {
    Q_OBJECT
private slots:
    void longSidesStretchWithoutSeams_data() { ratios(); }

    void longSidesStretchWithoutSeams()
    {
        QFETCH(qreal, dpr);
        // Two cards differing only in height, both far taller than their corners.
        const QImage tall = shadowOf(QSizeF(300, 900), dpr), taller = shadowOf(QSizeF(300, 1400), dpr);
        const int band = int(120 * dpr), extra = int(500 * dpr);
        for (int y = 0; y < band; ++y) {
            // Top corners alike, bottom corners alike (counted from the bottom).
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(tall.constScanLine(y)), tall.bytesPerLine()),
                     QByteArray(reinterpret_cast<const char *>(taller.constScanLine(y)), taller.bytesPerLine()));
            const int fromBottom = tall.height() - 1 - y;
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(tall.constScanLine(fromBottom)), tall.bytesPerLine()),
                     QByteArray(reinterpret_cast<const char *>(taller.constScanLine(fromBottom + extra)),
                                taller.bytesPerLine()));
        }
        // Along the sides: every row the same from one corner's end to the
        // other's (the sides are laid a few rows at a time), dark inside the
        // card's edge and faint outside it.
        const QByteArray side(reinterpret_cast<const char *>(tall.constScanLine(band)), tall.bytesPerLine());
        for (int y = band; y < tall.height() - band; ++y)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(tall.constScanLine(y)), tall.bytesPerLine()), side);
        const int middle = tall.height() / 2;
        const int edge = int(40 * dpr);
        QVERIFY(tall.pixelColor(edge + int(20 * dpr), middle).alpha() > 240);
        QVERIFY(tall.pixelColor(edge, middle).alpha() > 60);
        QVERIFY(tall.pixelColor(edge, middle).alpha() < 200);
        QCOMPARE(tall.pixelColor(edge - int(20 * dpr), middle).alpha(), 0);
    }

    void widerCardsReuseTheirPieces_data() { ratios(); }

    void widerCardsReuseTheirPieces()
    {
        QFETCH(qreal, dpr);
        // A card dragged wider, a step at a time, as its window grows.
        const QImage wide = shadowOf(QSizeF(700, 400), dpr);
        const qint64 made = softShadowPiecesMade();
        QImage wider;
        for (int width = 712; width <= 1300; width += 12)
            wider = shadowOf(QSizeF(width, 400), dpr);
        QCOMPARE(softShadowPiecesMade(), made);
        // Left corners alike, right corners alike (counted from the right),
        // and every column the same between them, wider than one tile.
        const int band = int(120 * dpr), extra = wider.width() - wide.width();
        for (int x = 0; x < band; ++x) {
            QCOMPARE(column(wide, x), column(wider, x));
            const int fromRight = wide.width() - 1 - x;
            QCOMPARE(column(wide, fromRight), column(wider, fromRight + extra));
        }
        const QByteArray middle = column(wider, band);
        for (int x = band; x < wider.width() - band; ++x)
            QCOMPARE(column(wider, x), middle);
        // Half dark at the shadow's edge, the card's moved down by the offset.
        const int edge = int((30 + offset.y()) * dpr);
        QVERIFY(wider.pixelColor(wider.width() / 2, edge).alpha() > 60);
        QVERIFY(wider.pixelColor(wider.width() / 2, edge).alpha() < 200);
        QCOMPARE(wider.pixelColor(wider.width() / 2, 0).alpha(), 0);
    }
};

QTEST_MAIN(TestSoftShadow)
#include "tst_softshadow.moc"
