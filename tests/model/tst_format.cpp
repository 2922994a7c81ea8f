/*
 * Checks the Format text helpers for percentages, prices, ratios, market caps and benchmark
 * multiples, plus the colour for each multiple tone. Inputs are optional doubles, and each helper
 * has its own empty result for absent or non-finite input: a dash, an empty string or no value.
 * Magnitude tiers pick the number of decimals, and rows like “tier chosen before rounding” show
 * the tier is picked from the raw value. US English is the default locale for every table;
 * userLocale swaps it per row to show that digits and separators follow the user's locale.
 */
#include "model/Format.h"
#include "model/Palette.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace kv;
using namespace Qt::StringLiterals;
using Tone = Format::BenchmarkMultiple::Tone;

// These declarations let the optional types serve as QTest columns and QFETCH targets.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<Format::BenchmarkMultiple>)

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
const std::optional<double> none;
} // namespace

class TestFormat : public QObject {
    Q_OBJECT

private slots:
    // The tables below are US English; the locale is pinned.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // cleanup runs after each test function, restoring the locale that userLocale changed.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void userLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("multiple");
        // German swaps the marks: decimal comma and dot grouping, so 12345.6 becomes $12.346,
        // while the ratio keeps its hyphen.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"+12,3%"_s << u"$12.346"_s
                                << u"-0,40"_s << u"$2,50T"_s << u"2,5× SPY"_s;
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << u"+12,3%"_s
                                << u"$12\u202f346"_s << u"-0,40"_s << u"$2,50T"_s << u"2,5× SPY"_s;
        // No locale chosen (C): US English, grouped.
        QTest::newRow("C") << QLocale::c() << u"+12.3%"_s << u"$12,346"_s << u"-0.40"_s << u"$2.50T"_s
                           << u"2.5× SPY"_s;
    }

    // Number texts follow the user's locale: digits, decimal mark, grouping.
    void userLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        QFETCH(QString, percent);
        QFETCH(QString, price);
        QFETCH(QString, ratio);
        QFETCH(QString, cap);
        QFETCH(QString, multiple);
        // The expectations for C are English, so for that row the separator is looked up from
        // English.
        const QLocale effective = locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
        const auto local = [&effective](QString text) {
            // The expected texts use the locale's own group separator.
            return text.replace(u"\u202f"_s, effective.groupSeparator());
        };
        // 0.12345 is 12.345%, shown with one decimal and a plus sign: +12.3%.
        QCOMPARE(Format::percent(0.12345, true), local(percent));
        QCOMPARE(Format::price(12345.6), local(price));
        QCOMPARE(Format::ratio(-0.4), local(ratio));
        QCOMPARE(Format::marketCap(2.5e12), std::optional(local(cap)));
        // 0.25 / 0.10 = 2.5, shown with one decimal; the -> assumes a result exists.
        QCOMPARE(Format::benchmarkMultiple(0.25, 0.10, u"SPY"_s)->text, local(multiple));
    }

    void percent_data()
    {
        QTest::addColumn<std::optional<double>>("x");
        QTest::addColumn<bool>("withSign");
        QTest::addColumn<QString>("text");
        // Absent, infinite and NaN values all show an em dash.
        QTest::newRow("absent") << none << true << u"—"_s;
        QTest::newRow("infinity") << std::optional(inf) << false << u"—"_s;
        QTest::newRow("minus infinity") << std::optional(-inf) << true << u"—"_s;
        QTest::newRow("nan") << std::optional(notANumber) << false << u"—"_s;
        QTest::newRow("signed") << std::optional(0.12345) << true << u"+12.3%"_s;
        QTest::newRow("unsigned") << std::optional(0.12345) << false << u"12.3%"_s;
        // Losses use U+2212 whether or not withSign is set; withSign only adds + to gains.
        QTest::newRow("negative") << std::optional(-0.5) << true << u"\u221250.0%"_s;
        QTest::newRow("negative unsigned") << std::optional(-0.5) << false << u"\u221250.0%"_s;
        // From 100% the fraction is dropped: 1.5 → 150%.
        QTest::newRow("no fraction from 100") << std::optional(1.5) << false << u"150%"_s;
        QTest::newRow("zero has no sign") << std::optional(0.0) << true << u"0.0%"_s;
        // Negative zero prints like zero, with no minus.
        QTest::newRow("negative zero") << std::optional(-0.0) << true << u"0.0%"_s;
        // 0.99996 is 99.996%, below 100, so the one-decimal tier applies and rounding gives 100.0%
        // rather than 100%.
        QTest::newRow("tier chosen before rounding") << std::optional(0.99996) << false << u"100.0%"_s;
        // −0.01% rounds to 0.0 but keeps its minus, unlike −0.0.
        QTest::newRow("tiny loss keeps its sign") << std::optional(-0.0001) << false << u"\u22120.0%"_s;
        // 123.456 is 12,345.6%, in the whole-number tier, so 12,346 with grouping.
        QTest::newRow("grouping") << std::optional(123.456) << true << u"+12,346%"_s;
        QTest::newRow("large loss") << std::optional(-12.5) << true << u"\u22121,250%"_s;
    }

    void percent()
    {
        QFETCH(std::optional<double>, x);
        QFETCH(bool, withSign);
        QFETCH(QString, text);
        QCOMPARE(Format::percent(x, withSign), text);
    }

    void price_data()
    {
        QTest::addColumn<std::optional<double>>("x");
        QTest::addColumn<QString>("text");
        // Price shows nothing at all for absent, non-positive or non-finite values.
        QTest::newRow("absent") << none << QString();
        QTest::newRow("zero") << std::optional(0.0) << QString();
        QTest::newRow("negative") << std::optional(-3.0) << QString();
        QTest::newRow("nan") << std::optional(notANumber) << QString();
        QTest::newRow("infinity") << std::optional(inf) << QString();
        QTest::newRow("cents") << std::optional(12.3456) << u"$12.35"_s;
        QTest::newRow("whole dollars from 10000") << std::optional(12345.6) << u"$12,346"_s;
        // Below 10,000 the cents tier applies, and 9999.999 rounds up to $10,000.00.
        QTest::newRow("tier chosen before rounding") << std::optional(9999.999) << u"$10,000.00"_s;
        QTest::newRow("large") << std::optional(1234567.0) << u"$1,234,567"_s;
    }

    void price()
    {
        QFETCH(std::optional<double>, x);
        QFETCH(QString, text);
        QCOMPARE(Format::price(x), text);
    }

    void ratio_data()
    {
        QTest::addColumn<std::optional<double>>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << none << u"—"_s;
        QTest::newRow("nan") << std::optional(notANumber) << u"—"_s;
        QTest::newRow("two digits") << std::optional(1.234) << u"1.23"_s;
        // Unlike percent, ratio uses an ASCII hyphen for negatives.
        QTest::newRow("negative uses a hyphen") << std::optional(-0.4) << u"-0.40"_s;
        QTest::newRow("whole") << std::optional(2.0) << u"2.00"_s;
    }

    void ratio()
    {
        QFETCH(std::optional<double>, x);
        QFETCH(QString, text);
        QCOMPARE(Format::ratio(x), text);
    }

    void marketCap_data()
    {
        QTest::addColumn<std::optional<double>>("x");
        QTest::addColumn<std::optional<QString>>("text");
        // No value for absent, zero, negative or infinite caps.
        QTest::newRow("absent") << none << std::optional<QString>();
        QTest::newRow("zero") << std::optional(0.0) << std::optional<QString>();
        QTest::newRow("negative") << std::optional(-5e9) << std::optional<QString>();
        QTest::newRow("infinity") << std::optional(inf) << std::optional<QString>();
        // Tiers: trillions with two decimals, billions with one, millions with none, and whole
        // dollars below a million.
        QTest::newRow("trillions") << std::optional(2.5e12) << std::optional(u"$2.50T"_s);
        QTest::newRow("billions") << std::optional(3.21e9) << std::optional(u"$3.2B"_s);
        QTest::newRow("millions") << std::optional(45.6e6) << std::optional(u"$46M"_s);
        QTest::newRow("dollars") << std::optional(999999.0) << std::optional(u"$999,999"_s);
        // 999.996e9 is under a trillion, so it stays in billions and rounds to 1,000.0B.
        QTest::newRow("tier before rounding") << std::optional(999.996e9) << std::optional(u"$1,000.0B"_s);
        QTest::newRow("grouped trillions") << std::optional(1234.5e12) << std::optional(u"$1,234.50T"_s);
    }

    void marketCap()
    {
        QFETCH(std::optional<double>, x);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(Format::marketCap(x), text);
    }

    void benchmarkMultiple_data()
    {
        QTest::addColumn<std::optional<double>>("ticker");
        QTest::addColumn<std::optional<double>>("benchmark");
        QTest::addColumn<std::optional<Format::BenchmarkMultiple>>("expected");
        using BM = Format::BenchmarkMultiple;
        // The multiple is ticker / benchmark: 0.30 / 0.10 = 3.0, a beat, so the tone is positive.
        QTest::newRow("beat") << std::optional(0.30) << std::optional(0.10) << std::optional(BM{u"3.0× SPY"_s, Tone::positive});
        // −0.05 / −0.10 = 0.5: a smaller loss than the benchmark's, shown as mixed.
        QTest::newRow("smaller loss") << std::optional(-0.05) << std::optional(-0.10) << std::optional(BM{u"0.5× SPY"_s, Tone::mixed});
        QTest::newRow("worse") << std::optional(0.05) << std::optional(0.10) << std::optional(BM{u"0.5× SPY"_s, Tone::negative});
        // From 10 the decimal goes: 0.30 / 0.02 = 15.
        QTest::newRow("ten or more") << std::optional(0.30) << std::optional(0.02) << std::optional(BM{u"15× SPY"_s, Tone::positive});
        // Opposite signs give a negative multiple, written with U+2212, and a negative tone.
        QTest::newRow("opposite sign") << std::optional(-0.20) << std::optional(0.10) << std::optional(BM{u"\u22122.0× SPY"_s, Tone::negative});
        QTest::newRow("equal") << std::optional(0.10) << std::optional(0.10) << std::optional(BM{u"1.0× SPY"_s, Tone::neutral});
        // 0.1 + 1e-13 against 0.1 counts as equal, so the result is a neutral 1.0×.
        QTest::newRow("equal within 1e-12") << std::optional(0.1 + 1e-13) << std::optional(0.1) << std::optional(BM{u"1.0× SPY"_s, Tone::neutral});
        // A zero benchmark has no multiple, nor do absent, NaN or infinite inputs.
        QTest::newRow("benchmark zero") << std::optional(0.10) << std::optional(0.0) << std::optional<BM>();
        QTest::newRow("ticker absent") << none << std::optional(0.10) << std::optional<BM>();
        QTest::newRow("benchmark absent") << std::optional(0.10) << none << std::optional<BM>();
        QTest::newRow("ticker nan") << std::optional(notANumber) << std::optional(0.10) << std::optional<BM>();
        QTest::newRow("benchmark infinite") << std::optional(0.10) << std::optional(inf) << std::optional<BM>();
        QTest::newRow("grouped") << std::optional(150.0) << std::optional(0.1) << std::optional(BM{u"1,500× SPY"_s, Tone::positive});
    }

    void benchmarkMultiple()
    {
        QFETCH(std::optional<double>, ticker);
        QFETCH(std::optional<double>, benchmark);
        QFETCH(std::optional<Format::BenchmarkMultiple>, expected);
        const auto actual = Format::benchmarkMultiple(ticker, benchmark, u"SPY"_s);
        QCOMPARE(actual.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(actual->text, expected->text);
            QCOMPARE(int(actual->tone), int(expected->tone));
        }
    }

    void toneColours()
    {
        // Each tone has one fixed colour; a palette change must update these values.
        QCOMPARE(Format::color(Tone::positive), QColor(0x0E, 0x96, 0x6C));
        QCOMPARE(Format::color(Tone::mixed), QColor(0xD9, 0x77, 0x06));
        QCOMPARE(Format::color(Tone::negative), QColor(0xF0, 0x50, 0x6E));
        QCOMPARE(Format::color(Tone::neutral), QColor(0x64, 0x74, 0x8B));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
