#pragma once

#include <QFont>
#include <QString>

#include <memory>

namespace kv {

// The advance of `text` in `font`, as QFontMetricsF(font) measures it, kept
// per font and text on this thread. Shaping a text costs far more than
// finding it again, and the page's layouts and paints measure the same
// texts (tickers, values, captions) at every step of a window's resize.
qreal keptAdvance(const QFont &font, const QString &text);

// The same, bound to one font: for measuring many texts in it without
// finding the font again for each.
class KeptAdvances {
public:
    explicit KeptAdvances(const QFont &font);
    qreal operator()(const QString &text);

private:
    struct Widths;
    // Shared with this thread's table, which may drop it meanwhile.
    std::shared_ptr<Widths> m_widths;
};

// `text` elided to `width` in `font`, as QFontMetricsF(font).elidedText
// gives it; a text that fits is shown whole without being shaped again.
QString keptElided(const QFont &font, const QString &text, Qt::TextElideMode mode, qreal width);

} // namespace kv
