/*
 * Draws one tip's callout: a rounded body with a brand gradient, a triangular arrow on its top or
 * bottom edge, a bulb symbol, the tip's title and body, and a hand-drawn "Got it" button. lay()
 * measures the text for the compact or full form under the current width limit, places bulb, text
 * and button relative to the body, masks the widget to body and arrow, and resizes it.
 * setArrowEdge, setWidthLimit and font changes run lay() again. The opacity level applies to the
 * bubble and its button, and a TipShadow sibling re-follows the bubble after each move, resize,
 * show, hide, restack, reparent or level change.
 */
#include "ui/common/TipBubbleView.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyClaim.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/SystemFont.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

// Blur base: the shadow's margins reserve twice this (28) on each side, and each box pass uses
// half of it (7) as its radius.
constexpr int shadowBlur = 14;
// How far the shadow sits below the bubble; it is added to the bottom margin and to the outline's
// downward shift.
constexpr int shadowOffset = 6;
// Opacity of the black fill before blurring: qRound(255 * 0.22) = qRound(56.1) = 56.
constexpr qreal shadowAlpha = 0.22;
// Width of the full form's body text when no width limit narrows it.
constexpr int fullBodyWidth = 300;
constexpr int bulbSize = 12;

// Vertical gradient from the brand colour lightened by 15% at the rect's top to the plain brand
// colour at its bottom.
QLinearGradient brandGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Palette::brand().lighter(115));
    gradient.setColorAt(1, Palette::brand());
    return gradient;
}

// One box blur pass over rows (or columns) of an 8-bit alpha buffer.
void boxBlur(std::vector<int> &alpha, int width, int height, int radius, bool rows)
{
    // For rows, there are height lines of width samples each; for columns the roles swap, and at()
    // maps index i of line l into the row-major buffer.
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    // The line is copied first because the sliding sum must keep reading unblurred values after
    // at(i) has been overwritten.
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int & { return rows ? alpha[l * width + i] : alpha[i * width + l]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        // The sum is primed with the window centred on index 0, covering indices -radius..radius,
        // and samples outside the line count as zero; radius 7 gives a span of 15.
        int sum = 0;
        const int span = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            // The truncated mean is written, then the window slides one step: sample i+radius+1
            // enters and i-radius leaves, each counting zero outside the line, so edges fade as if
            // padded with transparency.
            at(i) = sum / span;
            const int out = i - radius, in = i + radius + 1;
            sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

// The bubble's shadow, drawn under it as its own sibling: the outline
// filled black, blurred by three box passes (close to a gaussian).
class TipShadow : public QWidget {
public:
    // Passes pointer events through to whatever lies beneath, takes no focus, and paints only its
    // image with no background under it.
    explicit TipShadow(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Room for the blur on every side, and the offset below.
    static QMargins margins() { return {2 * shadowBlur, 2 * shadowBlur, 2 * shadowBlur, 2 * shadowBlur + shadowOffset}; }

    // Copies the bubble's level and covers its geometry plus the margins. The blur is re-rendered
    // only when the frame size or the shifted outline changes, so a fade that only changes the
    // level reuses the cached image.
    void follow(const TipBubbleView &bubble)
    {
        m_level = bubble.level();
        const QRect frame = bubble.geometry().marginsAdded(margins());
        // Shifted into frame coordinates: 28 in from the left and 28 + 6 = 34 down, so the
        // bubble's point (0,0) lands at (28,34).
        const QPainterPath outline = bubble.outline().translated(2 * shadowBlur, 2 * shadowBlur + shadowOffset);
        if (frame.size() != m_image.size() || outline != m_outline) {
            m_outline = outline;
            m_image = render(outline, frame.size());
        }
        setGeometry(frame);
        setVisible(bubble.isVisible());
        // Keeps the shadow directly beneath the bubble among the parent's children; stackUnder
        // takes a non-const pointer, hence the cast.
        stackUnder(const_cast<TipBubbleView *>(&bubble));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Drawn at the bubble's level so the shadow fades with it.
        painter.setOpacity(m_level);
        painter.drawImage(0, 0, m_image);
    }

private:
    // Fills the outline into an 8-bit alpha image and copies it into an int buffer for the running
    // sums. It then blurs rows and columns three times and writes the result as black with that
    // alpha. Premultiplied black at any alpha is (0,0,0,a), so no colour scaling is needed.
    static QImage render(const QPainterPath &outline, QSize size)
    {
        QImage shape(size, QImage::Format_Alpha8);
        // Zeroed first, since a newly constructed QImage's pixels are not initialised.
        shape.fill(0);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(outline, QColor(0, 0, 0, qRound(255 * shadowAlpha)));
        }
        std::vector<int> alpha(size_t(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const uchar *line = shape.constScanLine(y);
            for (int x = 0; x < size.width(); ++x)
                alpha[size_t(y) * size.width() + x] = line[x];
        }
        // Each pass blurs rows, then columns, of the previous result. A radius of 7 spreads a
        // pixel 7 each way per pass, 21 after three, which stays inside the 28-pixel margin.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(alpha, size.width(), size.height(), shadowBlur / 2, true);
            boxBlur(alpha, size.width(), size.height(), shadowBlur / 2, false);
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size.width() + x]);
        }
        return image;
    }

    // Outline and image from the last render; follow() compares against them to skip re-rendering.
    QPainterPath m_outline;
    QImage m_image;
    // The bubble's opacity, copied in follow() and applied in paintEvent().
    qreal m_level = 1;
};

} // namespace

// Gives the title, body and compact flag for each tip; of the three cases, only relatedTickers
// uses the compact one-line form.
TipText tipText(Tip tip)
{
    switch (tip) {
    case Tip::starterTickers:
        return {QStringLiteral("We added a few starter tickers"),
                QStringLiteral("Your first list starts with four well-known stocks so there's something to compare. "
                               "Type or paste any symbols in this box to add your own, and remove a ticker with its ×."),
                false};
    case Tip::relatedTickers:
        return {QStringLiteral("Related tickers"),
                QStringLiteral("Kestrelview suggests similar stocks and funds as you add tickers. Click one to add it."),
                true};
    case Tip::periods:
        return {QStringLiteral("Change the period here"),
                QStringLiteral("Pick a preset from 1 day to 40 years, or a historical market scenario. "
                               "The chart and rankings update instantly."),
                false};
    }
    // Reached only for a value outside the listed cases: empty texts in the full form.
    return {};
}

// Builds the downward triangle from the top corners to the bottom centre. For an upward arrow it
// rotates that 180° about the rect's centre, which maps it onto the same rect with the point at
// the top.
QPainterPath tipTriangle(const QRectF &r, bool pointsUp)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.center().x(), r.bottom());
    path.closeSubpath();
    if (pointsUp) // turned about its centre
        path = QTransform()
                   .translate(r.center().x(), r.center().y())
                   .rotate(180)
                   .translate(-r.center().x(), -r.center().y())
                   .map(path);
    return path;
}

// autoDefault is off, so focus in a dialog does not make it the default button. StrongFocus lets
// both Tab and a click focus it. The 12 pt demibold font is set again in TipBubbleView::event() on
// a font change.
TipGotItButton::TipGotItButton(TipBubbleView *bubble)
    : QPushButton(QStringLiteral("Got it"), bubble), m_bubble(bubble)
{
    setObjectName(QStringLiteral("gotIt"));
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(systemFont(font(), 12, QFont::DemiBold));
}

QSize TipGotItButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The text's width plus 24 (12 each side) and its line height plus 8. For example, text 40.3
    // wide and 15.2 tall gives 41 + 24 = 65 by 16 + 8 = 24.
    return {qCeil(metrics.horizontalAdvance(text())) + 24, qCeil(metrics.height()) + 8};
}

void TipGotItButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Reads the bubble's level on every paint, which is why setLevel() also updates the button.
    painter.setOpacity(m_bubble->level());
    // Inset by 1 so the 1.5-wide focus ring, centred on the path, stays inside the widget; a
    // radius of half the height makes a capsule.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // White at 22% alpha, or 32% while pressed.
    QColor fill(255, 255, 255, qRound(255 * (isDown() ? 0.32 : 0.22)));
    painter.fillPath(continuousRoundedRect(r, r.height() / 2), fill);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawPath(continuousRoundedRect(r, r.height() / 2));
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

TipBubbleView::TipBubbleView(Tip tip, VerticalEdge arrowEdge, int inset, Tips &tips, QWidget *parent)
    : QWidget(parent), m_tip(tip), m_arrowEdge(arrowEdge), m_inset(inset), m_text(tipText(tip)),
      m_gotIt(new TipGotItButton(this))
{
    setObjectName(QStringLiteral("TipBubble"));
    // Read by a screen reader; the keyboard stays with the control in use.
    setAccessibleName(m_text.title);
    setAccessibleDescription(m_text.body);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Both lambdas hold the Tips store by reference, so it must outlive the bubble. "Got it"
    // passes true to dismiss, Escape passes false.
    connect(m_gotIt, &QPushButton::clicked, this, [&tips, tip] { tips.dismiss(tip, true); });
    // Escape on the bubble puts it away for now, as a click elsewhere would;
    // the window's own Escape (the legend's) waits for a key the bubble leaves.
    claimKeys(this, isPlainEscape, [&tips, tip](const QKeyEvent &) { tips.dismiss(tip, false); });
    // lay() runs before anything is shown, so the size and mask are already set. The shadow goes
    // in the parent, as a sibling the bubble can stack over.
    lay();
    // Without a parent there is no shadow until a ParentChange in event() creates one.
    if (parent)
        m_shadow = new TipShadow(parent);
}

TipBubbleView::~TipBubbleView()
{
    // The shadow's parent is the bubble's parent, not the bubble, so the bubble deletes it itself.
    // Being a QPointer, m_shadow is null if the parent already deleted it, and then the delete
    // does nothing.
    delete m_shadow;
}

QFont TipBubbleView::titleFont() const
{
    // A compact title is 12.5 pt, the same size as the body it shares a line with; a full title is
    // 13 pt.
    return systemFont(font(), m_text.compact ? 12.5 : 13, QFont::DemiBold);
}

QFont TipBubbleView::bodyFont() const
{
    return systemFont(font(), 12.5, QFont::Normal);
}

// Sets title, two spaces and body as one paragraph in the body font, with only the title's
// characters in the title font. Each line wraps at width and stacks by line height. lay() reads
// its height and paintEvent() draws it, so both work from the same layout.
std::unique_ptr<QTextLayout> TipBubbleView::compactText(qreal width) const
{
    const QString title = m_text.title + QStringLiteral("  ");
    auto layout = std::make_unique<QTextLayout>(title + m_text.body, bodyFont());
    QTextCharFormat bold;
    bold.setFont(titleFont());
    // The range covers the title alone; the two spaces stay in the body font.
    layout->setFormats({QTextLayout::FormatRange{0, int(m_text.title.size()), bold}});
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

void TipBubbleView::lay()
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF body(bodyFont());
    const QSize button = m_gotIt->sizeHint();
    if (m_text.compact) {
        // Bulb, "Title  body" on one line, button; padding 12 / 8 / 7 / 7.
        // Without the room for one line, the text wraps beside the bulb and
        // the button.
        const qreal lineHeight = std::max(title.height(), body.height());
        // Everything on the row except the text: 12 left padding, the bulb, 10 after it, 10 before
        // the button, the button, and 8 right padding. A 60-wide button gives 12 + 12 + 10 + 10 +
        // 60 + 8 = 112.
        const int chrome = 12 + bulbSize + 10 + 10 + button.width() + 8;
        int textWidth = qCeil(title.horizontalAdvance(m_text.title) + body.horizontalAdvance(QStringLiteral("  ") + m_text.body));
        int textHeight = qCeil(lineHeight);
        // Wraps only when a limit is set and the single-line row would exceed it. For example,
        // limit 400, chrome 112 and text 350 give 462 > 400, so the text width becomes max(80,
        // 288) = 288.
        m_wrapped = m_widthLimit > 0 && chrome + textWidth > m_widthLimit;
        if (m_wrapped) {
            // The text never narrows below 80, so a very small limit still yields a bubble wider
            // than the limit.
            textWidth = std::max(80, m_widthLimit - chrome);
            const std::unique_ptr<QTextLayout> lines = compactText(textWidth);
            textHeight = qCeil(lines->boundingRect().height());
        }
        // The row height is the tallest of bulb, text and button plus 14 (7 above and 7 below);
        // each item is centred vertically in it.
        const int height = qCeil(std::max<qreal>({qreal(bulbSize), qreal(textHeight), qreal(button.height())})) + 14;
        int x = 12;
        m_bulb = QRect(x, (height - bulbSize) / 2, bulbSize, bulbSize);
        x += bulbSize + 10;
        m_title = QRect(x, (height - textHeight) / 2, textWidth, textHeight);
        m_body = QRect();
        x += textWidth + 10;
        m_gotIt->setGeometry(QRect(QPoint(x, (height - button.height()) / 2), button));
        m_bodySize = QSize(x + button.width() + 8, height);
    } else {
        // Title row, the body wrapped at 300 (narrower in a narrow window),
        // the button at the trailing edge; padding 14.
        const int bodyWidth = m_widthLimit > 0 ? std::clamp(m_widthLimit - 28, 160, fullBodyWidth) : fullBodyWidth;
        const int titleHeight = qCeil(std::max<qreal>(bulbSize, title.height()));
        // Bulb, 6-pixel gap and title text, capped at the body width.
        const int titleWidth = std::min(bulbSize + 6 + qCeil(title.horizontalAdvance(m_text.title)), bodyWidth);
        // 10000 is only a tall box, so the wrapped height comes out unconstrained.
        const int bodyHeight = qCeil(body.boundingRect(QRectF(0, 0, bodyWidth, 10000),
                                                       Qt::TextWordWrap | Qt::AlignLeft, m_text.body)
                                         .height());
        const int width = std::max({bodyWidth, titleWidth, button.width()});
        int y = 14;
        m_bulb = QRect(14, y + (titleHeight - bulbSize) / 2, bulbSize, bulbSize);
        m_title = QRect(14 + bulbSize + 6, y, titleWidth - bulbSize - 6, titleHeight);
        y += titleHeight + 6;
        m_body = QRect(14, y, bodyWidth, bodyHeight);
        // 6 between body and button, plus 2 more.
        y += bodyHeight + 6 + 2;
        m_gotIt->setGeometry(QRect(QPoint(14 + width - button.width(), y), button));
        // Adds 14 padding on each side, and the button plus 14 of bottom padding below.
        m_bodySize = QSize(width + 28, y + button.height() + 14);
    }
    // The button is laid out relative to the body.
    m_gotIt->move(m_gotIt->pos() + bodyRect().topLeft());
    // The mask is the body rectangle plus the arrow's bounding box. Pointer events elsewhere in
    // the widget go to what lies beneath, and painting is clipped to that region.
    QRegion hit(bodyRect());
    hit += QRect(arrowPosition(), QSize(arrowWidth, arrowHeight));
    setMask(hit);
    resize(sizeHint());
}

QSize TipBubbleView::sizeHint() const
{
    // Wide enough for the body and for the arrow at its inset: inset 300 on a 250-wide body gives
    // 316. Tall enough for the body plus the 8-high arrow.
    return {std::max(m_bodySize.width(), m_inset + arrowWidth), m_bodySize.height() + arrowHeight};
}

QRect TipBubbleView::bodyRect() const
{
    return QRect(QPoint(0, m_arrowEdge == VerticalEdge::top ? arrowHeight : 0), m_bodySize);
}

QPoint TipBubbleView::arrowPosition() const
{
    // Above the body the arrow starts at y 0. Below it, the arrow starts at the body's height,
    // since the body then starts at 0.
    return {m_inset, m_arrowEdge == VerticalEdge::top ? 0 : m_bodySize.height()};
}

QPainterPath TipBubbleView::outline() const
{
    // Radius 10 for compact, 12 for full, the same as in paintEvent().
    QPainterPath path = continuousRoundedRect(bodyRect(), m_text.compact ? 10 : 12);
    // Overlap the body by a hair so the two fill as one shape.
    const QRectF arrow(QPointF(arrowPosition()) + QPointF(0, m_arrowEdge == VerticalEdge::top ? 0.5 : -0.5),
                       QSizeF(arrowWidth, arrowHeight));
    path.addPath(tipTriangle(arrow, m_arrowEdge == VerticalEdge::top));
    // simplified() merges the overlapping subpaths into one outline, so the shadow shows no seam
    // where the arrow meets the body.
    return path.simplified();
}

void TipBubbleView::setArrowEdge(VerticalEdge edge)
{
    // Unchanged edges skip the relayout; lay() must run because the mask and the body's offset
    // depend on the edge.
    if (edge == m_arrowEdge)
        return;
    m_arrowEdge = edge;
    lay();
    update();
}

void TipBubbleView::setWidthLimit(int width)
{
    // An equal limit skips the relayout; any change runs lay() again, since both wrapping and body
    // width depend on it.
    if (width == m_widthLimit)
        return;
    m_widthLimit = width;
    lay();
    update();
}

QPushButton *TipBubbleView::gotItButton() const { return m_gotIt; }

void TipBubbleView::setLevel(qreal level)
{
    // qFuzzyCompare does not work against zero, so both values are shifted by 1 first; a fade to
    // or from 0 then still counts as a change.
    level = std::clamp(level, 0.0, 1.0);
    if (qFuzzyCompare(level + 1, m_level + 1))
        return;
    m_level = level;
    update();
    // The button draws at the bubble's level, so it is repainted too; the shadow follows to pick
    // up the new level and reuses its cached image.
    m_gotIt->update();
    if (m_shadow)
        static_cast<TipShadow *>(m_shadow.data())->follow(*this);
}

void TipBubbleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body is filled with the gradient and the arrow with the flat brand colour, both at the
    // bubble's level.
    painter.setOpacity(m_level);
    const QRect body = bodyRect();
    painter.fillPath(continuousRoundedRect(body, m_text.compact ? 10 : 12), brandGradient(body));
    const QRectF arrow(arrowPosition(), QSizeF(arrowWidth, arrowHeight));
    painter.fillPath(tipTriangle(arrow, m_arrowEdge == VerticalEdge::top), Palette::brand());

    // Moves into body coordinates, where m_bulb, m_title and m_body are placed.
    painter.translate(body.topLeft());
    Symbol::paint(painter, u"lightbulb.fill", QRectF(m_bulb), Qt::white);
    painter.setPen(Qt::white);
    if (m_text.compact && m_wrapped) {
        // A fresh layout at the width lay() measured with, so the lines break where the measured
        // height expects.
        compactText(m_title.width())->draw(&painter, m_title.topLeft());
    } else if (m_text.compact) {
        // "Title  body" on one line, the title semibold.
        const QFontMetricsF title(titleFont());
        painter.setFont(titleFont());
        painter.drawText(m_title, Qt::AlignLeft | Qt::AlignVCenter, m_text.title);
        painter.setFont(bodyFont());
        // The body part starts after the title's width, rounded up, and begins with the two
        // spaces.
        painter.drawText(m_title.adjusted(qCeil(title.horizontalAdvance(m_text.title)), 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("  ") + m_text.body);
    } else {
        painter.setFont(titleFont());
        painter.drawText(m_title, Qt::AlignLeft | Qt::AlignVCenter, m_text.title);
        // Body text is white at 90% alpha under the full title.
        QColor faded(Qt::white);
        faded.setAlphaF(0.9);
        painter.setPen(faded);
        painter.setFont(bodyFont());
        painter.drawText(m_body, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text.body);
    }
}

bool TipBubbleView::event(QEvent *event)
{
    // The base class handles the event first, so geometry, visibility and parent are already
    // current when the shadow follows.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // The button's font is rebuilt from the bubble's new font before lay() reads the button's
        // sizeHint.
        m_gotIt->setFont(systemFont(font(), 12, QFont::DemiBold));
        lay();
        break;
    case QEvent::ParentChange:
        // The old shadow sits in the old parent; a new one is made in the new parent, then control
        // falls through so it follows at once.
        delete m_shadow;
        if (parentWidget())
            m_shadow = new TipShadow(parentWidget());
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        // Null when there is no parent, or after the parent deleted the shadow.
        if (m_shadow)
            static_cast<TipShadow *>(m_shadow.data())->follow(*this);
        break;
    default:
        break;
    }
    return handled;
}

} // namespace kv
