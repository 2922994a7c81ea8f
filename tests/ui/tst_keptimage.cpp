// A picture kept across sizes: a window dragged wider within the room it was
// given draws into the same pixels all along, and grows past it.
#include "ui/common/KeptImage.h"

#include <QTest>

using namespace kv;

class TestKeptImage : public QObject {
    Q_OBJECT
private slots:
    void keepsOnePictureWithinItsRoom_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void keepsOnePictureWithinItsRoom()
    {
        QFETCH(qreal, ratio);
        const QSize room = (QSizeF(1600, 1000) * ratio).toSize();
        QImage image;
        keepLargeEnough(image, (QSizeF(700, 420) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied, ratio, room);
        QVERIFY(image.width() >= room.width() && image.height() >= room.height());
        const uchar *const pixels = image.constBits();
        // A drag from 700 to 1600 wide, a step at a time.
        for (int width = 712; width <= 1600; width += 12) {
            const QSize wanted = (QSizeF(width, 420) * ratio).toSize();
            keepLargeEnough(image, wanted, QImage::Format_ARGB32_Premultiplied, ratio, room);
            QCOMPARE(image.constBits(), pixels);
            QCOMPARE(image.devicePixelRatio(), ratio);
        }
        // Past the room, and in another format: a new picture, as large as asked.
        const QSize wider = (QSizeF(1700, 420) * ratio).toSize();
        keepLargeEnough(image, wider, QImage::Format_ARGB32_Premultiplied, ratio, room);
        QVERIFY(image.width() >= wider.width() && image.height() >= room.height());
        keepLargeEnough(image, wider, QImage::Format_RGB32, ratio, room);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(image.width() >= wider.width());
    }
};

QTEST_MAIN(TestKeptImage)
#include "tst_keptimage.moc"
