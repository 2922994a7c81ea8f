// The ticker information card: its kind line, details, metric columns and
// how it sizes and draws.
#include "page/PageHarness.h"
#include "model/Contrast.h"
#include "model/Palette.h"
#include "support/PaintedText.h"
#include "ui/chart/TickerInfoCard.h"
#include "ui/common/Appearance.h"

#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

using Fields = TickerInfoCard::Fields;
using Tint = TickerInfoCard::Tint;

// Registers Fields as a metatype so that QTest::addColumn<Fields> and QFETCH can carry whole card
// inputs through the data-driven rows below.
Q_DECLARE_METATYPE(Fields)

namespace {

// Sector, industry and market cap are all optional and default to empty, so one call can build a
// stock with any mix of them; isEtf and isFund are not set here.
TickerInfo stock(const QString &symbol, const QString &name, std::optional<QString> sector = {},
                 std::optional<QString> industry = {}, std::optional<double> cap = {})
{
    return {.symbol = symbol, .name = name, .marketCap = cap, .sector = sector, .industry = industry};
}

// The name is always the symbol plus " Trust", so it never equals the symbol. isFund is the
// opposite of etf, and the assets travel in marketCap, which the card formats as "assets" rather
// than "market cap".
TickerInfo fund(const QString &symbol, bool etf, std::optional<double> assets)
{
    return {.symbol = symbol, .name = symbol + u" Trust"_s, .isEtf = etf, .isFund = !etf, .marketCap = assets};
}

// Fixed return 0.2, CAGR 0.1 and drawdown -0.3. Passing std::nullopt for vs drops the "vs" column,
// as the "stock, industry only" row shows.
RankRow row(const QString &ticker, std::optional<double> vs = 0.05)
{
    return {.ticker = ticker, .name = {}, .netReturn = 0.2, .vsBenchmark = vs, .cagr = 0.1, .maxDrawdown = -0.3};
}

// The runs of rows of `area` that something stands out in, from the top:
// the card's lines of text.
QList<QRect> textBands(const QImage &image, const QRect &area)
{
    // The ground is the background colour paintedText finds in the area. A row counts as text once
    // any pixel in it differs from the ground by a contrast ratio above 1.3.
    const QColor ground = paintedText(image, area).ground;
    QList<QRect> bands;
    bool inBand = false;
    // A marked row after an unmarked one opens a new one-row band, and each further marked row
    // stretches its bottom. For example, rows 10–14 marked, 15–19 clear and 20–22 marked give two
    // bands, 10..14 and 20..22.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool marked = false;
        // The scan of a row stops at its first marked pixel.
        for (int x = area.left(); x <= area.right() && !marked; ++x)
            marked = Contrast::ratio(image.pixelColor(x, y), ground) > 1.3;
        if (marked && !inBand)
            bands.append(QRect(area.left(), y, area.width(), 1));
        else if (marked)
            bands.last().setBottom(y);
        inBand = marked;
    }
    return bands;
}

} // namespace

class TestTickerInfoCard : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs card inputs with the expected kind text, detail strings and metric column
    // labels.
    void content_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QStringList>("columns");

        // These are the four columns a row with a vsBenchmark value gets; the "vs" label carries
        // the benchmark symbol.
        const QStringList full{u"Return"_s, u"vs SPY"_s, u"CAGR"_s, u"Max DD"_s};
        QTest::newRow("no info, with row") << Fields{u"ZZZ"_s, {}, row(u"ZZZ"_s), u"SPY"_s, 0.1, {}, false}
                                           << u"Ticker"_s << QStringList{} << full;
        // When the sector equals the industry it is listed only once. A cap of 3.2e12 is written
        // with two decimals in trillions.
        QTest::newRow("stock, sector equals industry")
            << Fields{u"AAPL"_s, stock(u"AAPL"_s, u"Apple Inc."_s, u"Tech"_s, u"Tech"_s, 3.2e12), row(u"AAPL"_s),
                      u"SPY"_s, 0.1, {}, false}
            << u"Stock"_s << QStringList{u"Tech"_s, u"$3.20T market cap"_s} << full;
        // With no sector and no cap, only the industry remains. The nullopt vsBenchmark removes
        // "vs SPY" from the columns.
        QTest::newRow("stock, industry only")
            << Fields{u"X"_s, stock(u"X"_s, u"X Co"_s, {}, u"Steel"_s), row(u"X"_s, std::nullopt), u"SPY"_s, {}, {},
                      false}
            << u"Stock"_s << QStringList{u"Steel"_s} << QStringList{u"Return"_s, u"CAGR"_s, u"Max DD"_s};
        // An ETF with no assets figure has no detail line at all.
        QTest::newRow("ETF without assets") << Fields{u"QQQ"_s, fund(u"QQQ"_s, true, {}), row(u"QQQ"_s), u"SPY"_s,
                                                      {}, {}, false}
                                            << u"ETF"_s << QStringList{} << full;
        // 4.5e9 in assets reads "$4.5B assets", with one decimal in billions. Without a row there
        // are no metric columns.
        QTest::newRow("fund with assets") << Fields{u"VFIAX"_s, fund(u"VFIAX"_s, false, 4.5e9), {}, u"SPY"_s, {}, {},
                                                    false}
                                          << u"Fund"_s << QStringList{u"$4.5B assets"_s} << QStringList{};
        // When the symbol is the benchmark symbol and there is no info, the kind reads "Benchmark
        // · ETF". Without a row, only a Return column appears.
        QTest::newRow("benchmark without info or row")
            << Fields{u"SPY"_s, {}, {}, u"SPY"_s, 0.12, {}, false} << u"Benchmark · ETF"_s << QStringList{}
            << QStringList{u"Return"_s};
        // With info but no row, the benchmark's kind takes the stock kind after the "Benchmark ·"
        // prefix.
        QTest::newRow("benchmark, a stock, without row")
            << Fields{u"AAPL"_s, stock(u"AAPL"_s, u"Apple"_s), {}, u"AAPL"_s, 0.12, {}, false}
            << u"Benchmark · Stock"_s << QStringList{} << QStringList{u"Return"_s};
        // With a row present, the benchmark shows its plain kind and all four columns. Its 5e11
        // assets read "$500.0B assets".
        QTest::newRow("benchmark that is a list ticker")
            << Fields{u"SPY"_s, fund(u"SPY"_s, true, 5e11), row(u"SPY"_s), u"SPY"_s, 0.12, {}, false} << u"ETF"_s
            << QStringList{u"$500.0B assets"_s} << full;
    }
    // kindText, details and metrics are all called without a card, straight from the fields.
    void content()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, kind);
        QFETCH(QStringList, details);
        QFETCH(QStringList, columns);
        QCOMPARE(TickerInfoCard::kindText(fields), kind);
        QCOMPARE(TickerInfoCard::details(fields), details);
        QStringList labels;
        for (const auto &m : TickerInfoCard::metrics(fields))
            labels << m.label;
        QCOMPARE(labels, columns);
    }

    // This traces one row through the tint rules. A zero return is secondary and a negative vs is
    // negative. The negative CAGR here still comes out primary. Max DD is negative even at 0, and
    // it is formatted "0.0%".
    void tints()
    {
        RankRow r{.ticker = u"A"_s, .name = {}, .netReturn = 0.0, .vsBenchmark = -0.1, .cagr = -0.2, .maxDrawdown = 0.0};
        const auto m = TickerInfoCard::metrics({u"A"_s, {}, r, u"SPY"_s, {}, {}, false});
        QCOMPARE(m[0].tint, Tint::secondary); // exactly 0
        QCOMPARE(m[1].tint, Tint::negative);
        QCOMPARE(m[2].tint, Tint::primary);
        QCOMPARE(m[3].tint, Tint::negative); // Max DD, whatever its value
        QCOMPARE(m[3].value, u"0.0%"_s);
        QCOMPARE(TickerInfoCard::signTint(qQNaN()), Tint::secondary);
        QCOMPARE(TickerInfoCard::signTint(std::nullopt), Tint::secondary);
        QCOMPARE(TickerInfoCard::signTint(0.01), Tint::positive);
        r.netReturn = std::nullopt;
        // A missing net return is shown as an em dash rather than a number.
        QCOMPARE(TickerInfoCard::metrics({u"A"_s, {}, r, u"SPY"_s, {}, {}, false}).first().value, u"—"_s);
        // A symbol other than the benchmark, with no row, gets no metrics even when the fifth
        // field is set.
        QVERIFY(TickerInfoCard::metrics({u"B"_s, {}, {}, u"SPY"_s, 0.1, {}, false}).isEmpty()); // no row, no metrics
    }

    // The card lets mouse events pass through. The width it asks for is capped at maxWidth, and
    // shownName is read after fitTo has laid the card out for the given room.
    void sizeAndName()
    {
        TickerInfoCard card;
        QVERIFY(card.testAttribute(Qt::WA_TransparentForMouseEvents));
        const QString longName = u"The Extraordinarily Long Name of a Holding Company That Goes On and On"_s;
        card.setFields({u"LONG"_s, stock(u"LONG"_s, longName, u"Industrials"_s), row(u"LONG"_s), u"SPY"_s, 0.1,
                        Palette::seriesColor(3), true});
        QCOMPARE(card.cardSize(2000).width(), TickerInfoCard::maxWidth);
        card.fitTo(2000);
        QVERIFY(card.shownName().endsWith(QChar(0x2026)));
        QVERIFY(card.shownName().size() < longName.size());
        PageHarness::snapshot(card, u"tickerinfocard-long"_s);

        // A short card keeps its natural width and shows the whole name.
        card.setFields({u"AAPL"_s, stock(u"AAPL"_s, u"Apple"_s), row(u"AAPL"_s), u"SPY"_s, 0.1, {}, false});
        // A short name needs less than the cap, so the card keeps its natural width and the name
        // is not elided.
        QVERIFY(card.cardSize(2000).width() < TickerInfoCard::maxWidth);
        card.fitTo(2000);
        QCOMPARE(card.shownName(), u"Apple"_s);
        // A name equal to the symbol is not shown.
        card.setFields({u"AAPL"_s, stock(u"AAPL"_s, u"AAPL"_s), {}, u"SPY"_s, {}, {}, false});
        card.fitTo(2000);
        QCOMPARE(card.shownName(), QString());
        // Narrower room than the card wants: it shrinks, the name elides.
        card.setFields({u"AAPL"_s, stock(u"AAPL"_s, u"Apple Computer Incorporated"_s), row(u"AAPL"_s), u"SPY"_s, 0.1,
                        {}, false});
        // With only 150 available, the card takes exactly that width.
        QCOMPARE(card.cardSize(150).width(), 150.0);
    }

    // A kind line too long for the card gives up the industry (then the
    // sector), never the market cap.
    void kindLineKeepsTheMarketCap_data()
    {
        QTest::addColumn<qreal>("room");
        QTest::addColumn<QString>("kept"); // the sector, when it stays whole
        QTest::newRow("widest card: the industry elides") << qreal(2000) << u"Technology"_s;
        QTest::newRow("narrow card: the sector goes too") << qreal(230) << QString();
    }
    // shownKindLine is read after fitTo. The first entry is always the kind and the last is the
    // market cap, and the full industry never appears. When the sector is kept, index 2 holds it
    // and index 4 holds the elided industry; at room 230 both are gone, so those index checks are
    // skipped.
    void kindLineKeepsTheMarketCap()
    {
        QFETCH(qreal, room);
        QFETCH(QString, kept);
        const QString industry = u"Semiconductor Equipment, Materials and Extraordinarily Long Industry Names"_s;
        TickerInfoCard card;
        card.setFields({u"AMAT"_s, stock(u"AMAT"_s, u"Applied"_s, u"Technology"_s, industry, 2.95e12), row(u"AMAT"_s),
                        u"SPY"_s, 0.1, Palette::seriesColor(2), false});
        card.fitTo(room);
        const QStringList line = card.shownKindLine();
        QCOMPARE(line.first(), u"Stock"_s);
        QCOMPARE(line.last(), u"$2.95T market cap"_s);
        QVERIFY(!line.contains(industry));
        if (!kept.isEmpty()) {
            QCOMPARE(line.at(2), kept);
            QVERIFY(line.at(4).endsWith(QChar(0x2026)));
        }
        PageHarness::snapshot(card, u"tickerinfocard-kindline-%1"_s.arg(int(room)));
    }

    // The card's coloured texts read at 4.5 : 1 on it: the kind in brand
    // blue, gains and losses in theirs (the bar and dot keep the list's);
    // so do the metrics' captions in the faintest grey (no hue: their line).
    void colouredTextsRead_data()
    {
        // Each of the two looks is checked against the three hues. The invalid QColor marks the
        // captions case, which has no hue of its own and is measured by its line.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("hue");
        for (const bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            QTest::addRow("%s kind", look) << dark << Palette::brand();
            QTest::addRow("%s gain", look) << dark << Palette::positive();
            QTest::addRow("%s loss", look) << dark << Palette::negative();
            QTest::addRow("%s metric captions", look) << dark << QColor();
        }
    }
    void colouredTextsRead()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, hue);
        TickerInfoCard card;
        // A default QPalette gives the light look.
        card.setPalette(dark ? Appearance::darkPalette() : QPalette());
        // An orange bar and dot, far from the texts' hues.
        card.setFields({u"NVDA"_s, stock(u"NVDA"_s, u"NVIDIA Corporation"_s, u"Technology"_s, u"Semiconductors"_s,
                                         3.1e12),
                        row(u"NVDA"_s), u"SPY"_s, 0.1, Palette::seriesColor(3), false});
        card.fitTo(440);
        // This keeps the area inside the shadow margins and trims it by 6 px on the leading side
        // and 2 px elsewhere, which keeps the colour bar out of both the hue search and the band
        // scan.
        const QRect inside = QRect(QPoint(), card.size()).marginsRemoved(TickerInfoCard::shadowMargins()).adjusted(6, 2, -2, -2);
        const QImage image = card.grab().toImage();
        // For a hue case, paintedText looks for text drawn in that colour and reports its contrast
        // against the ground.
        if (hue.isValid()) {
            const PaintedText text = paintedText(image, inside, hue);
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
            return;
        }
        // The name line, the kind line, the captions, the values.
        const QList<QRect> lines = textBands(image, inside);
        // Exactly four bands are expected. If lines touched or a line went missing, the count
        // would change and the check at index 2 would measure the wrong text.
        QCOMPARE(lines.size(), 4);
        const PaintedText text = paintedText(image, lines.at(2));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    // The same card is snapshotted in both looks. The sample point, 200 px in and 8 px down from
    // the shadow edge, must be near white in light (grey above 200) and dark in dark (below 90).
    void drawsLightAndDark()
    {
        TickerInfoCard card;
        card.setFields({u"NVDA"_s, stock(u"NVDA"_s, u"NVIDIA Corporation"_s, u"Technology"_s, u"Semiconductors"_s,
                                         3.1e12),
                        row(u"NVDA"_s), u"SPY"_s, 0.1, Palette::seriesColor(2), true});
        card.fitTo(440);
        const QImage light = PageHarness::snapshot(card, u"tickerinfocard-light"_s);
        card.setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(card, u"tickerinfocard-dark"_s);
        const QMargins m = TickerInfoCard::shadowMargins();
        const QPoint inside(m.left() + 200, m.top() + 8);
        QVERIFY(qGray(light.pixel(inside)) > 200);
        QVERIFY(qGray(dark.pixel(inside)) < 90);
        // The colour bar at the leading edge.
        const QColor bar = light.pixelColor(m.left() + 1, m.top() + card.cardSize(440).height() / 2);
        QCOMPARE(bar.rgb(), Palette::seriesColor(2).rgb());
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because this Q_OBJECT class is declared in
// the .cpp file.
QTEST_MAIN(TestTickerInfoCard)
#include "tst_tickerinfocard.moc"
