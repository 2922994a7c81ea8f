#include "ui/common/SymbolIcon.h"

#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// A page of symbols at uneven places and sizes, painted by `paint`.
template <class Paint>
QImage page(qreal ratio, Paint paint)
{
    QImage image(QSize(200, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    paint(painter);
    return image;
}

void symbols(QPainter &painter)
{
    const QStringList names{u"questionmark.circle"_s, u"arrow.clockwise"_s, u"calendar.badge.clock"_s,
                            u"checkmark"_s, u"pin.fill"_s};
    qreal x = 2.25;
    for (const QString &name : names) {
        Symbol::paint(painter, name, QRectF(x, 3.5, 15, 15), QColor(20, 20, 30));
        Symbol::paint(painter, name, QRectF(x, 30, 22.5, 26), QColor(0, 122, 255));
        x += 37.5;
    }
}

// Where `image` is darker than half grey.
QRect inkBounds(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class TestSymbolIcon : public QObject {
    Q_OBJECT

private slots:
    // Symbols on a raster device come from cached pictures; they must land on
    // the pixels the outlines themselves cover, at every ratio and sub-pixel
    // place, on the first draw and on the cached ones.
    void cachedPicturesMatchTheOutlines_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void cachedPicturesMatchTheOutlines()
    {
        QFETCH(qreal, ratio);
        // A picture records the outlines; played back, they are filled as
        // on any device that cannot take a cached picture.
        QPicture recorded;
        QPainter recorder(&recorded);
        symbols(recorder);
        recorder.end();
        const QImage outlines = page(ratio, [&](QPainter &p) { recorded.play(&p); });
        QVERIFY(test::largestChannelDifference(outlines, page(ratio, [](QPainter &) {})) > 200);
        for (int round = 0; round < 2; ++round) {
            const QImage cached = page(ratio, symbols);
            // Rounding of premultiplied colour only: a pixel off would differ by far more.
            QVERIFY2(test::largestChannelDifference(cached, outlines) <= 6, qPrintable(u"round %1"_s.arg(round)));
        }
    }

    // Under a rotation there is no cached picture: the outlines are drawn, turned.
    void rotatedSymbolsAreDrawnTurned()
    {
        const QRect upright = inkBounds(page(1, [](QPainter &p) {
            Symbol::paint(p, u"arrow.down"_s, QRectF(90, 20, 20, 20), Qt::black);
        }));
        const QRect turned = inkBounds(page(1, [](QPainter &p) {
            p.translate(100, 30);
            p.rotate(90);
            Symbol::paint(p, u"arrow.down"_s, QRectF(-10, -10, 20, 20), Qt::black);
        }));
        QVERIFY(upright.height() > upright.width());
        QVERIFY2(std::abs(turned.width() - upright.height()) <= 1 && std::abs(turned.height() - upright.width()) <= 1,
                 qPrintable(u"%1x%2 turned from %3x%4"_s.arg(turned.width()).arg(turned.height())
                                .arg(upright.width()).arg(upright.height())));
    }
};

QTEST_MAIN(TestSymbolIcon)
#include "tst_symbolicon.moc"
