/*
 * Draws plain text on one or more lines: line breaks become spaces, lines wrap at word boundaries
 * (or mid-word when a word is too wide), and the last line is elided. The static lines() is the
 * one breaking routine; shownLines, heightForWidth and paintEvent all call it, so the height a
 * layout reserves and the lines painted come from the same pass. Changes to text, line count and
 * font call updateGeometry so the parent layout asks for sizes again; colour, elide mode and
 * alignment only repaint.
 */
#include "ui/common/ElidedLabel.h"
#include "model/KeptWidths.h"

#include "ui/common/PaintedAccessible.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kv {

namespace {

// Replaces every CR, LF, Unicode line separator and paragraph separator with one space each, so
// "a\r\nb" becomes "a  b" and both the layout and the elider see a single paragraph.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    a11y::readAs<QAccessible::StaticText, ElidedLabel>();
    // A single line has a fixed height; setMaxLines loosens this for several lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent)
    : ElidedLabel(parent)
{
    setFont(font);
    m_text = text;
    m_colour = std::move(colour);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString &text)
{
    // Equal text returns early, sparing a relayout and a repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(Colour colour)
{
    m_colour = std::move(colour);
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    // Zero or negative counts are raised to 1, the single-line mode.
    m_maxLines = std::max(1, lines);
    // Several lines take the height their width needs: a fixed policy
    // would hold the label to one line's height.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    // The mode applies only when one line is shown; the last of several lines is always elided at
    // the right. Sizes do not depend on it, so only a repaint follows.
    m_mode = mode;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::lines(const QString &text, const QFont &font, qreal width, int maxLines,
                               Qt::TextElideMode mode)
{
    const QString flat = oneLine(text);
    if (flat.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    // The single-line path never wraps; `mode` picks where the text is cut.
    if (maxLines <= 1)
        return {keptElided(font, flat, mode, width)};

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 3, the first two lines come from the layout as wrapped, and the third line
        // created takes all the text from its start, elided to `width`. Text that fits in fewer
        // lines ends the loop early on an invalid line.
        if (out.size() == maxLines - 1) {
            // The last line takes whatever is left, elided.
            out.append(metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space left at the end of a line where it wrapped.
        out.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QStringList ElidedLabel::shownLines() const
{
    // The width excludes contents margins, matching the box paintEvent draws into.
    return lines(m_text, font(), contentsRect().width(), m_maxLines, m_mode);
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The preferred width fits the whole flattened text on one line; the height is always one
    // line, and heightForWidth supplies more when several lines are allowed.
    const qreal width = keptAdvance(font(), oneLine(m_text));
    const QMargins m = contentsMargins();
    return {int(std::ceil(width)) + m.left() + m.right(), int(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    // The minimum width is only the margins, so a layout may squeeze the label to any width and
    // the text is elided to fit.
    return {m.left() + m.right(), int(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    const qreal inner = width - m.left() - m.right();
    // Empty text still counts as one line, so the label keeps its height when cleared.
    const qsizetype count = std::max<qsizetype>(1, lines(m_text, font(), inner, m_maxLines, m_mode).size());
    // The leading after the last line is left out: with height 15 and leading 2 (line spacing 17),
    // two lines need 2 × 17 − 2 = 32 pixels.
    return int(std::ceil(count * metrics.lineSpacing() - metrics.leading())) + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    const QStringList shown = shownLines();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_colour ? m_colour(palette()) : palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QRectF box = contentsRect();
    // The block height uses the same formula as heightForWidth.
    const qreal blockHeight = shown.size() * metrics.lineSpacing() - metrics.leading();
    qreal y = box.top();
    // The block is centred or bottom-aligned as a whole; otherwise it starts at the top of the
    // box.
    if (m_alignment & Qt::AlignVCenter)
        y += (box.height() - blockHeight) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y += box.height() - blockHeight;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : shown) {
        // Each line gets a box one line high, aligned horizontally as asked and centred vertically
        // within that box.
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), int(horizontal | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // A new font changes every measurement, so the layout is asked for sizes again; the base
    // handler still runs.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace kv
