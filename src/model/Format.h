#pragma once

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>

namespace kv {

// Texts of numbers in the user's locale (QLocale()): its digits, decimal
// mark and grouping. The C locale means no choice was made and reads as US
// English.
namespace Format {

// The user's locale for the texts a user reads, grouping digits.
QLocale userLocale();

// "12.3%", "+12.3%", "−50.0%" (U+2212), "150%"; "—" when absent or not finite.
QString percent(std::optional<double> fraction, bool withPlusSign);
// "$12.35", "$12,346"; empty when absent, not finite or not positive.
QString price(std::optional<double> dollars);
// "1.23", "-0.40"; "—" when absent or not finite.
QString ratio(std::optional<double> value);
// "$2.50T", "$3.2B", "$46M", "$999,999"; absent when absent, not finite or not positive.
std::optional<QString> marketCap(std::optional<double> dollars);

// How many times the benchmark's return a ticker made ("2.3× SPY").
struct BenchmarkMultiple {
    enum class Tone { positive, mixed, negative, neutral };
    QString text;
    Tone tone = Tone::neutral;
    bool operator==(const BenchmarkMultiple &) const = default;
};

QColor color(BenchmarkMultiple::Tone tone);

// Absent when either return is absent or not finite, or the benchmark's is 0.
std::optional<BenchmarkMultiple> benchmarkMultiple(std::optional<double> tickerReturn,
                                                   std::optional<double> benchmarkReturn,
                                                   const QString &symbol);

} // namespace Format
} // namespace kv
