#include "ui/common/Emoji.h"
#include "ui/common/SystemFont.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Colours other than the white page drawn in `image`.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

QImage drawn(const QString &emoji)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Emoji::paint(painter, QRectF(0, 0, 40, 40), emoji, systemFont(QFont(), 24), Qt::blue);
    return image;
}

} // namespace

class TestEmoji : public QObject {
    Q_OBJECT

private slots:
    // The run and test commands install a colour emoji font.
    void curatedEmojiRender()
    {
        const QFont font = systemFont(QFont(), 16);
        for (const QString &emoji : {Emoji::fallback, u"🔌"_s, u"🏦"_s})
            QVERIFY2(Emoji::canRender(emoji, font), qPrintable(emoji));
        QCOMPARE(Emoji::displayed(u"🔌"_s, font), u"🔌"_s);
        // Colour: not a one-ink outline.
        const QImage image = drawn(u"🔌"_s);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 8);
    }

    // A character no font has falls back to the chart emoji, never a box.
    void missingGlyphsFallBack()
    {
        const QFont font = systemFont(QFont(), 16);
        const QString unknown = QString::fromUcs4(U"\U0010FFFD");
        QVERIFY(!Emoji::canRender(unknown, font));
        QVERIFY(!Emoji::canRender(QString(), font));
        QCOMPARE(Emoji::displayed(unknown, font), Emoji::fallback);
        QVERIFY(inkedPixels(drawn(unknown)) > 0);
        QCOMPARE(drawn(unknown), drawn(Emoji::fallback));
    }
};

QTEST_MAIN(TestEmoji)
#include "tst_emoji.moc"
