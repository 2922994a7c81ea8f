// Text widths kept per font and text: each is what the font's metrics
// measure, whatever was measured before it, in this thread or another.
#include "model/KeptWidths.h"

#include <QFontMetricsF>
#include <QTest>

#include <thread>

using namespace kv;
using namespace Qt::StringLiterals;

class TestKeptWidths : public QObject {
    Q_OBJECT
private slots:
    void widthsAreTheFontsOwn()
    {
        QList<QFont> fonts;
        for (const QString &family : {u"DejaVu Sans"_s, u"DejaVu Sans Mono"_s}) {
            for (const qreal points : {9.0, 9.5, 12.0}) {
                for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
                    QFont font(family);
                    font.setPointSizeF(points);
                    font.setWeight(weight);
                    fonts.append(font);
                }
            }
        }
        QFont pixels(u"DejaVu Sans"_s);
        pixels.setPixelSize(12);
        fonts.append(pixels);
        QFont italic = pixels;
        italic.setItalic(true);
        fonts.append(italic);
        const QStringList texts{u"AAPL"_s, u"+1,765.4%"_s, u"−12.5%"_s, u"Rankings"_s, QString(), u"W"_s};
        // Twice over: the second round answers from what the first kept.
        for (int round = 0; round < 2; ++round)
            for (const QFont &font : std::as_const(fonts))
                for (const QString &text : texts)
                    QCOMPARE(keptAdvance(font, text), QFontMetricsF(font).horizontalAdvance(text));
        // Another thread keeps its own.
        bool same = true;
        std::thread([&] {
            for (const QFont &font : std::as_const(fonts))
                same = same && keptAdvance(font, texts[1]) == QFontMetricsF(font).horizontalAdvance(texts[1]);
        }).join();
        QVERIFY(same);
    }
};

QTEST_MAIN(TestKeptWidths)
#include "tst_keptwidths.moc"
