// The page's drawing helpers: rounded shapes drawn from cached pieces look
// exactly like the path drawn directly, fonts keep the sizes asked for, and
// text in fixed colours reads.
#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/Appearance.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SystemFont.h"
#include "ui/common/TextContrast.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace kv;

namespace {

// The shape as a plain path: filled, then stroked inside its outline.
void reference(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &stroke, qreal width)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(continuousRoundedRect(rect, radius));
    if (stroke.isValid()) {
        const qreal half = width / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(stroke, width));
        p.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), qMax(0.0, radius - half)));
    }
}

QImage canvas(QSize size, qreal dpr)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(240, 236, 228));
    return image;
}

} // namespace

class TestPageStyle : public QObject {
    Q_OBJECT

private slots:
    // Half sizes (tip texts, palette headings) stay half sizes: a rounded
    // size measures differently from the font the layout was made for.
    void fontsKeepFractionalSizes_data()
    {
        QTest::addColumn<qreal>("px");
        for (const qreal px : {8.5, 10.5, 12.0, 12.5, 13.5})
            QTest::addRow("%g", px) << px;
    }

    void fontsKeepFractionalSizes()
    {
        QFETCH(qreal, px);
        QFont base;
        base.setPixelSize(20);
        for (const QFont &font : {style::font(px), systemFont(base, px, QFont::DemiBold)})
            QVERIFY2(qAbs(style::pixelSize(font) - px) < 0.01, qPrintable(QString::number(style::pixelSize(font))));
        QCOMPARE(systemFont(base, px, QFont::DemiBold).weight(), QFont::DemiBold);
    }

    void cachedShapesMatchThePath_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("stroke");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("opacity");
        const QColor fill(255, 255, 255, 209), rim(0, 0, 0, 18), brand(52, 120, 246);
        // Small enough to be kept whole.
        QTest::newRow("chip") << QRectF(4, 4, 40, 22) << 8.0 << 1.0 << QPointF() << fill << rim << 1.0 << 1.0;
        QTest::newRow("capsule") << QRectF(4, 4, 70, 28) << 14.0 << 1.0 << QPointF() << fill << QColor() << 1.0
                                 << 1.0;
        // Long and tall: corners with the straight middle repeated.
        QTest::newRow("card") << QRectF(4, 4, 300, 160) << 16.0 << 1.0 << QPointF() << fill << rim << 1.0 << 1.0;
        QTest::newRow("card at 2x") << QRectF(4, 4, 300, 160) << 16.0 << 2.0 << QPointF() << fill << rim << 1.0 << 1.0;
        QTest::newRow("wide capsule") << QRectF(4, 4, 260, 30) << 15.0 << 2.0 << QPointF() << brand << QColor() << 1.0
                                      << 1.0;
        QTest::newRow("stroke only") << QRectF(4, 4, 220, 90) << 9.0 << 1.0 << QPointF() << QColor(Qt::transparent)
                                     << brand << 2.0 << 1.0;
        QTest::newRow("half-pixel place") << QRectF(4.5, 6.5, 180, 70) << 8.5 << 1.0 << QPointF() << fill << brand
                                          << 1.5 << 1.0;
        QTest::newRow("translated painter") << QRectF(0, 0, 240, 120) << 12.0 << 1.0 << QPointF(7, 9) << fill
                                            << rim << 1.0 << 1.0;
        // Faded: a fill alone, or a rim alone, fades as one.
        QTest::newRow("faded fill") << QRectF(4, 4, 300, 160) << 16.0 << 1.0 << QPointF() << fill << QColor() << 1.0
                                    << 0.6;
        QTest::newRow("faded rim") << QRectF(4, 4, 300, 160) << 16.0 << 2.0 << QPointF() << QColor(Qt::transparent)
                                   << rim << 1.0 << 0.6;
    }
    void cachedShapesMatchThePath()
    {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        QFETCH(qreal, dpr);
        QFETCH(QPointF, shift);
        QFETCH(QColor, fill);
        QFETCH(QColor, stroke);
        QFETCH(qreal, width);
        QFETCH(qreal, opacity);
        const QSize size(int(rect.right() + shift.x()) + 6, int(rect.bottom() + shift.y()) + 6);
        QImage expected = canvas(size, dpr);
        {
            QPainter p(&expected);
            p.setOpacity(opacity);
            p.translate(shift);
            reference(p, rect, radius, fill, stroke, width);
        }
        // Twice: drawn into the cache the first time, from it the second.
        for (int round = 0; round < 2; ++round) {
            QImage drawn = canvas(size, dpr);
            {
                QPainter p(&drawn);
                p.setOpacity(opacity);
                p.translate(shift);
                style::roundedRect(p, rect, radius, fill, stroke, width);
            }
            const int worst = test::largestChannelDifference(drawn, expected);
            // Blending a drawn image rounds once more than blending the path.
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("round %1: off by %2").arg(round).arg(worst)));
        }
    }

    // Brand-coloured and signed texts, with or without the tint under them,
    // reach 4.5 : 1 on the page and on its cards in both appearances, and
    // keep their colour where it reads already.
    void fixedTextColoursRead_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("fill");
        for (const bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            const QColor tint = style::withAlpha(Palette::brand(), 0.12);
            QTest::addRow("%s brand", look) << dark << Palette::brand() << QColor(Qt::transparent);
            QTest::addRow("%s brand on its tint", look) << dark << Palette::brand() << tint;
            QTest::addRow("%s positive", look) << dark << Palette::positive() << QColor(Qt::transparent);
            QTest::addRow("%s negative", look) << dark << Palette::negative() << QColor(Qt::transparent);
        }
    }
    void fixedTextColoursRead()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, ink);
        QFETCH(QColor, fill);
        const QPalette palette = dark ? Appearance::darkPalette() : QApplication::palette();
        QCOMPARE(Palette::isDark(palette), dark);
        // The page and the cards, each also where the backdrop's glows tint it most.
        QList<QColor> grounds;
        for (const QColor &base : {palette.color(QPalette::Window), style::cardFill(palette)}) {
            grounds.append(Contrast::over(fill, base));
            for (const QColor &glow : style::backdropGlows())
                grounds.append(Contrast::over(fill, Contrast::over(glow, base)));
        }
        const QColor shown = style::readableText(ink, palette, fill);
        bool inkReads = true;
        for (const QColor &ground : grounds) {
            QVERIFY2(Contrast::ratio(shown, ground) >= Contrast::smallText, qPrintable(shown.name() + QStringLiteral(" on ") + ground.name()));
            inkReads = inkReads && Contrast::ratio(ink, ground) >= Contrast::smallText;
        }
        if (inkReads)
            QCOMPARE(shown, ink);
        else
            QVERIFY(shown != ink);
    }

    // The table's values and rank badges read on every rank tint under them.
    void textOnRankTints()
    {
        for (const bool dark : {false, true}) {
            const QPalette palette = dark ? Appearance::darkPalette() : QApplication::palette();
            const qreal strength = dark ? 0.13 : 0.1;
            for (int r = 1; r <= 11; ++r) {
                const QColor rank = Palette::rank(r, 11);
                const QColor cell = style::withAlpha(rank, strength), badge = style::withAlpha(rank, 0.12);
                const QColor ground = Contrast::over(cell, style::cardFill(palette));
                for (const QColor &ink : {Palette::positive(), Palette::negative()})
                    QVERIFY(Contrast::ratio(style::readableUnder(ink, palette, {cell}), ground) >= Contrast::smallText);
                QVERIFY(Contrast::ratio(style::readableUnder(rank, palette, {cell, badge}), Contrast::over(badge, ground))
                        >= Contrast::smallText);
            }
        }
    }

    void signedTexts()
    {
        const QPalette palette = Appearance::darkPalette();
        const QColor neutral(Qt::gray);
        QCOMPARE(style::signText(0.1, neutral, palette), style::readableText(Palette::positive(), palette));
        QCOMPARE(style::signText(-0.1, neutral, palette), style::readableText(Palette::negative(), palette));
        for (const std::optional<double> none : {std::optional<double>(), std::optional(0.0), std::optional(qQNaN())})
            QCOMPARE(style::signText(none, neutral, palette), neutral);
        // On a ground of its own: the tint that reads there.
        const QColor ground(0x30, 0x30, 0x30);
        QVERIFY(Contrast::ratio(style::signText(0.1, neutral, ground), ground) >= Contrast::smallText);
    }
};

QTEST_MAIN(TestPageStyle)
#include "tst_pagestyle.moc"
