#pragma once

#include <QFont>
#include <QString>

namespace kv {

// The advance of `text` in `font`, as QFontMetricsF(font) measures it, kept
// per font and text on this thread. Shaping a text costs far more than
// finding it again, and the page's layouts and paints measure the same
// texts (tickers, values, captions) at every step of a window's resize.
qreal keptAdvance(const QFont &font, const QString &text);

// `text` elided to `width` in `font`, as QFontMetricsF(font).elidedText
// gives it; a text that fits is shown whole without being shaped again.
QString keptElided(const QFont &font, const QString &text, Qt::TextElideMode mode, qreal width);

} // namespace kv
