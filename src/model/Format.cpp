/*
 * Turns optional numbers into the texts and colours the model shows. Each formatter first rejects
 * absent and non-finite values through usable. It then writes digits with userLocale, which always
 * groups and reads the C locale as US English. Signs are added by hand, so a negative shows U+2212
 * rather than the locale's minus. benchmarkMultiple pairs a ratio text with a tone, which color
 * maps to a palette colour.
 */
#include "model/Format.h"

#include "model/Palette.h"

#include <QLocale>

#include <cmath>

namespace kv::Format {

namespace {

constexpr QChar minusSign(0x2212);

// `value` with `digits` fraction digits and grouping.
QString number(double value, int digits) { return userLocale().toString(value, 'f', digits); }

bool usable(std::optional<double> x) { return x && std::isfinite(*x); }

} // namespace

QLocale userLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

QString percent(std::optional<double> fraction, bool withPlusSign)
{
    if (!usable(fraction))
        return QStringLiteral("—");
    const double v = *fraction * 100;
    const double magnitude = std::abs(v);
    // Only the magnitude is formatted and the sign is added after it, so the locale's minus never
    // appears. For example, −0.345 gives 34.5 and then "−34.5%". At 100 or above no fraction digit
    // is kept, so 1.5 gives "150%".
    QString text = number(magnitude, magnitude < 100 ? 1 : 0);
    if (v < 0)
        text.prepend(minusSign);
    else if (v > 0 && withPlusSign)
        text.prepend(u'+');
    return text + u'%';
}

QString price(std::optional<double> dollars)
{
    if (!usable(dollars) || *dollars <= 0)
        return {};
    return u'$' + number(*dollars, *dollars < 10000 ? 2 : 0);
}

QString ratio(std::optional<double> value)
{
    if (!usable(value))
        return QStringLiteral("—");
    return number(*value, 2);
}

std::optional<QString> marketCap(std::optional<double> dollars)
{
    if (!usable(dollars) || *dollars <= 0)
        return std::nullopt;
    const double x = *dollars;
    // Fewer fraction digits are kept as the unit grows: 3.2e9 gives "$3.2B" and 4.6e7 gives
    // "$46M".
    if (x >= 1e12)
        return u'$' + number(x / 1e12, 2) + u'T';
    if (x >= 1e9)
        return u'$' + number(x / 1e9, 1) + u'B';
    if (x >= 1e6)
        return u'$' + number(x / 1e6, 0) + u'M';
    return u'$' + number(x, 0);
}

QColor color(BenchmarkMultiple::Tone tone)
{
    switch (tone) {
    case BenchmarkMultiple::Tone::positive:
        return Palette::positive();
    case BenchmarkMultiple::Tone::mixed:
        return Palette::mixed();
    case BenchmarkMultiple::Tone::negative:
        return Palette::negative();
    case BenchmarkMultiple::Tone::neutral:
        break;
    }
    return QColor(0x64, 0x74, 0x8B);
}

std::optional<BenchmarkMultiple> benchmarkMultiple(std::optional<double> tickerReturn,
                                                   std::optional<double> benchmarkReturn,
                                                   const QString &symbol)
{
    if (!usable(tickerReturn) || !usable(benchmarkReturn) || *benchmarkReturn == 0)
        return std::nullopt;
    const double t = *tickerReturn, b = *benchmarkReturn;
    const double m = t / b;
    const double magnitude = std::abs(m);
    QString text = number(magnitude, magnitude < 10 ? 1 : 0);
    if (m < 0)
        text.prepend(minusSign);
    text += QStringLiteral("× ") + symbol;

    using Tone = BenchmarkMultiple::Tone;
    Tone tone;
    // Near-equal returns are neutral rather than negative. Beating the benchmark while still
    // losing money is mixed: t −0.1 and b −0.2 give a multiple of 0.5.
    if (std::abs(t - b) < 1e-12)
        tone = Tone::neutral;
    else if (t <= b)
        tone = Tone::negative;
    else
        tone = t < 0 ? Tone::mixed : Tone::positive;
    return BenchmarkMultiple{text, tone};
}

} // namespace kv::Format
