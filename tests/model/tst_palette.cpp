#include "model/Contrast.h"
#include "model/Palette.h"

#include <QTest>

using namespace kv;

namespace {
QString rgbText(const QColor &c) { return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()); }
} // namespace

class TestPalette : public QObject {
    Q_OBJECT

private slots:
    void rankScale_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("rgb");
        QTest::newRow("single item is grey") << 1 << 1 << "153,153,153";
        QTest::newRow("nothing ranked is grey") << 1 << 0 << "153,153,153";
        QTest::newRow("best is green") << 1 << 5 << "16,150,55";
        QTest::newRow("worst is red") << 5 << 5 << "200,40,30";
        QTest::newRow("two items") << 2 << 2 << "200,40,30";
        // t = 0.33 and 0.66 start the second and third segments.
        QTest::newRow("amber join") << 34 << 101 << "180,140,0";
        QTest::newRow("orange join") << 67 << 101 << "220,100,0";
        // t = 0.5: halfway from amber to orange (0.17 / 0.33 of the way).
        QTest::newRow("middle") << 3 << 5 << "201,119,0";
        // t = 0.25 in the first segment.
        QTest::newRow("quarter") << 2 << 5 << "140,142,13";
        // Outside 1…n the outer segments extrapolate, held inside 0…255.
        QTest::newRow("better than best") << 0 << 5 << "0,158,97";
        QTest::newRow("worse than worst") << 7 << 5 << "171,0,74";
    }

    void rankScale()
    {
        QFETCH(int, r);
        QFETCH(int, n);
        QFETCH(QString, rgb);
        const QColor c = Palette::rank(r, n);
        QCOMPARE(rgbText(c), rgb);
        QCOMPARE(c.alpha(), 255);
    }

    void seriesColours()
    {
        QCOMPARE(Palette::series().size(), size_t(28));
        QCOMPARE(Palette::seriesColor(0), QColor(0x3B, 0x5B, 0xDB));
        QCOMPARE(Palette::seriesColor(0), Palette::brand());
        QCOMPARE(Palette::seriesColor(1), QColor(0xF9, 0x57, 0x38));
        QCOMPARE(Palette::seriesColor(14), QColor(0xD7, 0x26, 0x3D));
        QCOMPARE(Palette::seriesColor(27), QColor(0xF4, 0xA2, 0x59));
        QCOMPARE(Palette::seriesColor(28), QColor(0x3B, 0x5B, 0xDB));
        QCOMPARE(Palette::seriesColor(28 * 3 + 5), QColor(0x8E, 0x55, 0x72));
        // No two series colours are alike.
        for (size_t i = 0; i < 28; ++i)
            for (size_t k = i + 1; k < 28; ++k)
                QVERIFY(Palette::series()[i] != Palette::series()[k]);
    }

    void fixedColours()
    {
        QCOMPARE(Palette::brand(), QColor(59, 91, 219));
        QCOMPARE(Palette::positive(), QColor(14, 150, 108));
        QCOMPARE(Palette::negative(), QColor(240, 80, 110));
        QCOMPARE(Palette::mixed(), QColor(217, 119, 6));
    }

    // Small text in any of the fixed colours reaches 4.5 : 1 on the card
    // backgrounds of both appearances: a colour that reads stays as it is,
    // one that falls short takes the least tint of its own hue that reads,
    // lighter on dark and darker on light.
    void readableText_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("dark chart card") << QColor(0x1E, 0x1E, 0x1E).lighter(120);
        QTest::newRow("dark tour card") << QColor(0x28, 0x28, 0x28);
        QTest::newRow("dark tour box") << Contrast::over(QColor(43, 138, 110, 20), QColor(0x28, 0x28, 0x28));
        QTest::newRow("light card") << QColor(0xEF, 0xEF, 0xEF).lighter(104);
        QTest::newRow("light window") << QColor(0xEF, 0xEF, 0xEF);
    }
    void readableText()
    {
        QFETCH(QColor, background);
        QList<QColor> colours(Palette::series().begin(), Palette::series().end());
        colours << Palette::positive() << Palette::negative() << Palette::mixed() << QColor(31, 107, 86)
                << QColor(124, 77, 255) << QColor(128, 128, 128, 140);
        const bool dark = background.lightness() < 128;
        for (const QColor &text : colours) {
            const QString what = rgbText(text);
            const QColor seen = Contrast::over(text, background);
            const QColor shown = Contrast::readable(text, background);
            QVERIFY2(Contrast::ratio(shown, background) >= Contrast::smallText, qPrintable(what));
            QCOMPARE(shown.alpha(), 255);
            if (Contrast::ratio(seen, background) >= Contrast::smallText) {
                QCOMPARE(shown, seen);
                continue;
            }
            // The least tint: barely past the mark, not pushed to white or black.
            QVERIFY2(Contrast::ratio(shown, background) < Contrast::smallText + 0.2, qPrintable(what));
            // Every channel towards white on dark, towards black on light.
            const auto towards = [dark](int from, int to) { return dark ? to >= from : to <= from; };
            QVERIFY2(towards(seen.red(), shown.red()) && towards(seen.green(), shown.green())
                         && towards(seen.blue(), shown.blue()),
                     qPrintable(what));
            if (seen.hsvSaturation() > 50)
                QVERIFY2(qAbs(shown.hsvHue() - seen.hsvHue()) <= 4, qPrintable(what + QStringLiteral(" → ") + rgbText(shown)));
        }
    }

    void contrastRatio()
    {
        QCOMPARE(qRound(Contrast::ratio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(Contrast::ratio(Palette::brand(), Palette::brand()), 1.0);
        // The tour's dark green on its green-veiled box on the dark card: 2.1 : 1.
        const QColor box = Contrast::over(QColor(43, 138, 110, 20), QColor(0x28, 0x28, 0x28));
        QCOMPARE(qRound(Contrast::ratio(QColor(31, 107, 86), box) * 10), 21);
        QCOMPARE(rgbText(Contrast::over(QColor(255, 255, 255, 128), Qt::black)), QStringLiteral("128,128,128"));
    }

    void sidebarFollowsAppearance()
    {
        QPalette light;
        light.setColor(QPalette::Window, QColor(236, 236, 236));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        QVERIFY(!Palette::isDark(light));
        QVERIFY(Palette::isDark(dark));
        QCOMPARE(rgbText(Palette::sidebarText(light)), QStringLiteral("33,33,33"));
        QCOMPARE(rgbText(Palette::sidebarText(dark)), QStringLiteral("237,237,237"));
        QCOMPARE(rgbText(Palette::sidebarSecondary(light)), QStringLiteral("102,102,102"));
        QCOMPARE(rgbText(Palette::sidebarSecondary(dark)), QStringLiteral("173,173,173"));
    }
};

QTEST_GUILESS_MAIN(TestPalette)
#include "tst_palette.moc"
