#pragma once

#include <QFont>

namespace kv {

// The system font at a size in points (logical pixels here) and a weight.
inline QFont systemFont(const QFont &base, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

} // namespace kv
