#pragma once

#include <QFont>

namespace kv {

// The system font at `size` logical pixels (the unit every view's sizes are
// given in), which Qt's point sizes are not.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// `base` resized to `size` logical pixels.
QFont withSize(QFont base, qreal size, QFont::Weight weight);

} // namespace kv
