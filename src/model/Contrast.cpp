#include "model/Contrast.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace kv::Contrast {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// In whole 8-bit steps, as it is drawn.
QColor blend(const QColor &from, const QColor &to, double t)
{
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

} // namespace

// At the 8-bit alpha a painter draws with.
QColor over(const QColor &top, const QColor &bottom) { return blend(bottom.toRgb(), top.toRgb(), top.alpha() / 255.0); }

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a.toRgb()), lb = luminance(b.toRgb());
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

QColor readableOnce(const QColor &text, const QColor &background, double minimum, const QColor &veil)
{
    const QColor ground = background.toRgb();
    const QColor veiled = over(veil, ground);
    const auto reads = [&](const QColor &ink, double least) {
        return ratio(ink, ground) >= least && (veil.alpha() == 0 || ratio(over(veil, ink), veiled) >= least);
    };
    const QColor base = over(text, ground);
    if (reads(base, minimum))
        return base;
    // Painted through a few translucent layers, a colour lands a unit or two
    // of a channel off the computed blend, and round letters of small text
    // never cover a whole pixel: a tint aims a little past the mark.
    const double aim = minimum + 0.12;
    // White reads better than black on a background darker than this.
    const QColor end = luminance(ground) < 0.179 ? QColor(Qt::white) : QColor(Qt::black);
    // The ratio grows steadily on the way to `end`: halve to the least tint that reads.
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double t = (low + high) / 2;
        (reads(blend(base, end, t), aim) ? high : low) = t;
    }
    return blend(base, end, high);
}

struct Asked {
    quint64 text, background, veil;
    double minimum;
    bool operator==(const Asked &) const = default;
};

size_t qHash(const Asked &a, size_t seed = 0) { return qHashMulti(seed, a.text, a.background, a.veil, a.minimum); }

} // namespace

QColor readable(const QColor &text, const QColor &background, double minimum, const QColor &veil)
{
    if (!text.isValid() || !background.isValid() || !veil.isValid())
        return readableOnce(text, background, minimum, veil);
    // A page asks the same few questions for every line it paints, and each
    // answer costs a search of many luminances: answers are kept, per
    // thread, for the few colours a look uses.
    thread_local QHash<Asked, QColor> answers;
    const Asked asked{text.rgba64(), background.rgba64(), veil.rgba64(), minimum};
    if (const auto known = answers.constFind(asked); known != answers.cend())
        return *known;
    if (answers.size() >= 4096)
        answers.clear();
    const QColor answer = readableOnce(text, background, minimum, veil);
    answers.insert(asked, answer);
    return answer;
}

} // namespace kv::Contrast
