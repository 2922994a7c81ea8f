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

    // Elided as the metrics elide, at widths about where each text fits.
    void elidedAsTheMetricsElide()
    {
        QFont font(u"DejaVu Sans"_s);
        font.setPointSizeF(10.5);
        const QFontMetricsF metrics(font);
        const QStringList texts{u"Microsoft Corporation"_s, u"W"_s, u"AAPL +26.3%"_s, QString(),
                                u"Long variant"_s + QChar(0x9c) + u"Short"_s};
        for (const QString &text : texts) {
            const qreal advance = metrics.horizontalAdvance(text);
            for (const qreal width : {0.0, advance / 2, advance - 1 / 64.0, advance - 0.001, advance, advance + 0.004, advance + 5})
                for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle, Qt::ElideLeft})
                    QCOMPARE(keptElided(font, text, mode, width), metrics.elidedText(text, mode, width));
        }
    }
};

QTEST_MAIN(TestKeptWidths)
#include "tst_keptwidths.moc"
