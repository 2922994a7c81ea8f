#pragma once

#include "ui/common/PageStyle.h"

#include <QFont>

namespace kv {

// The system font at a size in points (logical pixels here) and a weight;
// a fractional size stays fractional.
inline QFont systemFont(const QFont &base, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    style::setPixelSizeF(font, points);
    font.setWeight(weight);
    return font;
}

} // namespace kv
