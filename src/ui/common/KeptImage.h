#pragma once

#include <QImage>
#include <QSize>

namespace kv {

// Makes `image` at least `pixels` large in `format`, keeping it while it is:
// it grows in whole steps and never shrinks. A window dragged wider would
// otherwise get a new window-sized picture at every step, each of whose
// pages the system hands over (and clears) anew. Only the top-left `pixels`
// is in use; the rest holds nothing meaningful.
inline void keepLargeEnough(QImage &image, QSize pixels, QImage::Format format, qreal ratio)
{
    if (image.width() < pixels.width() || image.height() < pixels.height() || image.format() != format) {
        constexpr int step = 256;
        const auto grown = [](int now, int need) { return now >= need ? now : (need + step - 1) / step * step; };
        const bool same = image.format() == format;
        image = QImage(grown(same ? image.width() : 0, pixels.width()), grown(same ? image.height() : 0, pixels.height()),
                       format);
    }
    image.setDevicePixelRatio(ratio);
}

} // namespace kv
