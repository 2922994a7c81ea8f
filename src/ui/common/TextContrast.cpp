#include "ui/common/TextContrast.h"

#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/PageStyle.h"

#include <cmath>

namespace kv::style {

QColor readableText(const QColor &ink, const QPalette &palette, const QColor &fill)
{
    // Both grounds are light or both dark: a tint that reads on one and
    // then on the other reads on both.
    const QColor onPage = Contrast::readable(ink, Contrast::over(fill, palette.color(QPalette::Window)));
    return Contrast::readable(onPage, Contrast::over(fill, cardFill(palette)));
}

QColor readableOnCard(const QColor &ink, const QPalette &palette, std::initializer_list<QColor> layers)
{
    QColor ground = cardFill(palette);
    for (const QColor &layer : layers)
        ground = Contrast::over(layer, ground);
    return Contrast::readable(ink, ground);
}

namespace {

std::optional<QColor> signHue(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value == 0)
        return std::nullopt;
    return *value > 0 ? Palette::positive() : Palette::negative();
}

} // namespace

QColor signText(std::optional<double> value, const QColor &neutral, const QColor &ground)
{
    const auto hue = signHue(value);
    return hue ? Contrast::readable(*hue, ground) : neutral;
}

QColor signText(std::optional<double> value, const QColor &neutral, const QPalette &palette)
{
    const auto hue = signHue(value);
    return hue ? readableText(*hue, palette) : neutral;
}

} // namespace kv::style
