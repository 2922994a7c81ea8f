#pragma once

#include <QIcon>
#include <QImage>

namespace kv {

// The brand tile at `size` pixels square, on a transparent background.
QImage appIconImage(int size);

// The application's icon: the brand tile at the usual icon sizes.
QIcon appIcon();

} // namespace kv
