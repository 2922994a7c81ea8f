#include "ui/common/TextContrast.h"

#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/PageStyle.h"

#include <QWidget>

#include <cmath>

namespace kv::style {

QColor readableText(const QColor &ink, const QPalette &palette, const QColor &fill)
{
    return readableUnder(ink, palette, {fill});
}

QColor readableUnder(const QColor &ink, const QPalette &palette, const QList<QColor> &layers,
                     const QColor &veil)
{
    const auto under = [&](QColor ground) {
        for (const QColor &layer : layers)
            ground = Contrast::over(layer, ground);
        return ground;
    };
    // The grounds are all light or all dark, and a translucent card lies
    // between the page and a card: a tint that reads on one and then on the
    // next reads on all of them and on all between. The page is the window
    // colour tinted by the backdrop's glows, strongest in its corners.
    QColor shown = ink;
    for (const QColor &base : {palette.color(QPalette::Window), cardFill(palette)}) {
        shown = Contrast::readable(shown, under(base), Contrast::smallText, veil);
        for (const QColor &glow : backdropGlows())
            shown = Contrast::readable(shown, under(Contrast::over(glow, base)), Contrast::smallText, veil);
    }
    return shown;
}

QColor placeholder(const QPalette &palette)
{
    return Contrast::readable(readableText(palette.color(QPalette::PlaceholderText), palette),
                              palette.color(QPalette::Base));
}
QColor placeholder(const QWidget *widget) { return placeholder(widget->palette()); }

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
