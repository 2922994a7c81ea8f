#pragma once

#include <QImage>
#include <QSize>

namespace kv {

// Makes `image` at least `pixels` large in `format`, keeping it while it is:
// it grows in whole steps and never shrinks. A window dragged wider would
// otherwise get a new window-sized picture at every step, each of whose
// pages the system hands over (and clears) anew. A new picture takes the
// whole `room` at once (the screen's, say): its pages are the system's only
// once drawn into, a few at each step of a drag, instead of all of a new
// picture's in one frame. Only the top-left `pixels` is in use; the rest
// holds nothing meaningful.
inline void keepLargeEnough(QImage &image, QSize pixels, QImage::Format format, qreal ratio, QSize room = {})
{
    if (image.width() < pixels.width() || image.height() < pixels.height() || image.format() != format) {
        constexpr int step = 256;
        const auto grown = [](int now, int need) { return now >= need ? now : (need + step - 1) / step * step; };
        const bool same = image.format() == format;
        const QSize wanted = pixels.expandedTo(room);
        image = QImage(grown(same ? image.width() : 0, wanted.width()), grown(same ? image.height() : 0, wanted.height()),
                       format);
    }
    image.setDevicePixelRatio(ratio);
}

} // namespace kv
