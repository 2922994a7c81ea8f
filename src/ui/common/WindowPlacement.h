#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kv {

// `frame` moved into `area`; where it is larger, shrunk to the area's size
// but not below `minimum` (a frame still larger keeps its top-left corner,
// title bar and close button, on the area).
QRect fitInto(const QRect &frame, const QRect &area, QSize minimum = {});

// What the window manager adds around a top-level window's inside (title
// bar, borders): the window's own once it is framed, else `like`'s (a window
// of the same kind already on screen), else none.
QMargins frameMargins(const QWidget &window, const QWidget *like = nullptr);

// Puts a top-level window's inside at `geometry`, moved (and shrunk where it
// must) so that its whole frame lies in the available area of the screen it
// lands on.
void placeOnScreen(QWidget &window, const QRect &geometry, const QWidget *like = nullptr);

} // namespace kv
