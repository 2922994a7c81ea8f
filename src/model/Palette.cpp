/*
 * Holds the shared colours: fixed accents, greys picked by the window colour's lightness, and a
 * 28-colour series built once and indexed cyclically. It also holds a rank gradient interpolated
 * across three segments between four stops.
 */
#include "model/Palette.h"

#include <algorithm>

namespace kv::Palette {

namespace {

// Sets full alpha, so each 24-bit value gives an opaque colour.
QColor rgb(quint32 value) { return QColor::fromRgb(0xFF000000u | value); }

QColor grey(float level) { return QColor::fromRgbF(level, level, level); }

} // namespace

QColor brand() { return rgb(0x3B5BDB); }
QColor positive() { return rgb(0x0E966C); }
QColor negative() { return rgb(0xF0506E); }
QColor mixed() { return rgb(0xD97706); }

// A window lightness below one half counts as dark.
bool isDark(const QPalette &palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QColor sidebarText(const QPalette &palette) { return grey(isDark(palette) ? 0.93f : 0.13f); }

QColor sidebarSecondary(const QPalette &palette) { return grey(isDark(palette) ? 0.68f : 0.40f); }

const std::array<QColor, 28> &series()
{
    static const std::array<QColor, 28> colours = [] {
        constexpr std::array<quint32, 28> values = {
            0x3B5BDB, 0xF95738, 0x2AB7CA, 0xFAA613, 0x4F772D, 0x8E5572, 0xFF6F91,
            0x16697A, 0xB56576, 0xFFA600, 0x004E89, 0x7F95D1, 0xFF7B25, 0x00A676,
            0xD7263D, 0x247BA0, 0xFFBC42, 0x1B998B, 0xC32F27, 0x6A4C93, 0xFF9F1C,
            0x2D6CDF, 0xEF476F, 0x06D6A0, 0xFFD166, 0x118AB2, 0x5B2A86, 0xF4A259,
        };
        std::array<QColor, 28> out;
        std::transform(values.begin(), values.end(), out.begin(), rgb);
        return out;
    }();
    return colours;
}

QColor seriesColor(qsizetype position)
{
    const auto &colours = series();
    const auto count = static_cast<qsizetype>(colours.size());
    // The double modulo also maps negative positions: -1 gives 27 and 30 gives 2.
    return colours[static_cast<size_t>(((position % count) + count) % count)];
}

QColor rank(int r, int n)
{
    // With fewer than two items, the normalisation below would divide by zero.
    if (n < 2)
        return grey(0.6f);
    struct Stop {
        double red, green, blue;
    };
    constexpr Stop green{16, 150, 55}, amber{180, 140, 0}, orange{220, 100, 0}, red{200, 40, 30};
    // Normalised rank: 1 of 5 gives 0 (green), and 5 of 5 gives 1 (red).
    const double t = double(r - 1) / double(n - 1);
    Stop from, to;
    double start, width;
    if (t < 0.33) {
        from = green, to = amber, start = 0.0, width = 0.33;
    } else if (t < 0.66) {
        from = amber, to = orange, start = 0.33, width = 0.33;
    } else {
        from = orange, to = red, start = 0.66, width = 0.34;
    }
    // Position within the segment. Rank 3 of 5 gives t = 0.5, which falls in the amber-to-orange
    // segment, so f = (0.5 - 0.33) / 0.33, about 0.52.
    const double f = (t - start) / width;
    // Ranks outside 1…n extrapolate; a colour cannot leave 0…255.
    auto mix = [f](double a, double b) { return std::clamp(a + (b - a) * f, 0.0, 255.0) / 255.0; };
    return QColor::fromRgbF(float(mix(from.red, to.red)), float(mix(from.green, to.green)),
                            float(mix(from.blue, to.blue)));
}

} // namespace kv::Palette
