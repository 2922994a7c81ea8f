/*
 * Builds the floating card for one related ticker from RelatedCardContent::of(item): a frame
 * holding a header (ticker, optional kind badge, optional name), a divider and a grid of captioned
 * rows, where group rows list their sources. The outer widget is larger than the frame by the
 * shadow margins; its own paintEvent draws the soft shadow beneath the frame. A
 * QGraphicsOpacityEffect on the whole widget, driven by one QVariantAnimation, fades the card:
 * fadeIn shows and raises it before animating to 1, fadeOut animates to 0, and the animation's end
 * hides the card only if it is still fading out. The card takes no focus and no mouse events.
 */
#include "ui/page/RelatedCard.h"

#include "model/Contrast.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/RelatedStyle.h"
#include "ui/common/SoftShadow.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace kv {

namespace {

using namespace relatedstyle;

// Room for a shadow blurred 14 points and moved 6 down: 14 on the left, top and right, 20 at the
// bottom.
constexpr int shadowBlur = 14;
constexpr int shadowOffset = 6;
const QMargins shadowMargins(shadowBlur, shadowBlur, shadowBlur, shadowBlur + shadowOffset);
constexpr int fadeMs = 120;

// primary with its other arguments left at their defaults, as a one-argument function that label()
// can take like secondary and tertiary.
QColor primaryText(const QWidget *widget) { return primary(widget); }

// The colour follows the surroundings' palette, also after a light/dark switch.
QLabel *label(const QString &text, const QFont &font, style::ColourOf colour, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);  // service text, never markup
    l->setFont(font);
    style::followTextColour(l, colour);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The rounded background and its hairline border.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel border falls inside the widget; the radius shrinks
        // by the same 0.5 so the curve follows the outer edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(primary(this, 0.1), 1));
        painter.setBrush(background(this));
        painter.drawPath(continuousRoundedRect(r, RelatedCard::cornerRadius - 0.5));
    }
};

// A one-point line across the card.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), primary(this, 0.1)); }
};

// The kind's badge: upper-cased label on a tinted capsule.
class Badge : public QWidget {
public:
    Badge(QString text, QColor tint, QWidget *parent) : QWidget(parent), m_text(std::move(text)), m_tint(tint)
    {
        setObjectName(QStringLiteral("kindBadge"));
        m_font = sizedFont(this, 10, QFont::Bold, false, 0.6);
        const QFontMetricsF fm(m_font);
        // Padding of 7 on each side and 2 above and below: a label 40 points wide gives a badge 54
        // wide.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 14, int(std::ceil(fm.height())) + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The tint at 16 % opacity; the text colour is tested against this fill laid over the
        // card's background.
        const QColor fill = withOpacity(m_tint, 0.16);
        painter.setBrush(fill);
        painter.drawPath(capsule(QRectF(rect())));
        painter.setFont(m_font);
        // On the card's background: the kind's colour, or the tint of it that reads.
        painter.setPen(Contrast::readable(m_tint, Contrast::over(fill, background(this))));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_tint;
    QFont m_font;
};

// The value of a group's row: its first sources, then how many more.
QWidget *sourcesView(const RelatedCardContent::Row &row, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    const QFont tickerFont = sizedFont(box, 13, QFont::Bold, true);
    const QFont nameFont = sizedFont(box, 13, QFont::Normal);
    // One line per source; a name takes the spare width and wraps, and without one a stretch keeps
    // the ticker at the left.
    for (const RelatedTicker::Group::Source &source : row.sources) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(label(source.ticker, tickerFont, primaryText, box), 0, Qt::AlignVCenter);
        if (source.name && !source.name->isEmpty())
            line->addWidget(label(*source.name, nameFont, secondary, box, true), 1, Qt::AlignVCenter);
        else
            line->addStretch(1);
        column->addLayout(line);
    }
    // The count of further sources is optional and drawn in the tertiary colour.
    if (row.moreSources)
        column->addWidget(label(*row.moreSources, nameFont, tertiary, box));
    return box;
}

} // namespace

RelatedCard::RelatedCard(const RelatedTicker &item, QWidget *parent)
    : QWidget(parent),
      m_content(RelatedCardContent::of(item)),
      m_frame(new CardFrame(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QVariantAnimation(this))
{
    // A floating explanation: the pointer goes through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Together with mouse transparency, the card never takes input from the pill it explains.
    setFocusPolicy(Qt::NoFocus);

    auto *outer = new QVBoxLayout(this);
    // The frame sits inset by the shadow margins, which is also the top-left that cardOrigin()
    // reports.
    outer->setContentsMargins(shadowMargins);
    outer->addWidget(m_frame);

    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Header: ticker and badge, then the name.
    auto *header = new QVBoxLayout;
    header->setSpacing(3);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(label(m_content.ticker, sizedFont(m_frame, 17, QFont::Bold, true), primaryText, m_frame), 0,
                     Qt::AlignVCenter);
    if (m_content.badge)
        title->addWidget(new Badge(*m_content.badge, item.tint(), m_frame), 0, Qt::AlignVCenter);
    title->addStretch(1);
    header->addLayout(title);
    if (m_content.name)
        header->addWidget(label(*m_content.name, sizedFont(m_frame, 13, QFont::Normal), secondary, m_frame, true));
    column->addLayout(header);
    column->addWidget(new Divider(m_frame));

    // Rows: captions and values meet on the first line's baseline.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    const QFont captionFont = sizedFont(m_frame, 10.5, QFont::Bold, false, 0.5);
    const QFont valueFont = sizedFont(m_frame, 13, QFont::Normal);
    // The caption is pushed down by the difference in ascents so both first lines share a
    // baseline: ascents 12.4 and 9.8 give qRound(2.6) = 3; a smaller value ascent gives 0.
    const int baselineGap = std::max(0, qRound(QFontMetricsF(valueFont).ascent() - QFontMetricsF(captionFont).ascent()));
    for (int i = 0; i < m_content.rows.size(); ++i) {
        const RelatedCardContent::Row &row = m_content.rows[i];
        QLabel *caption = label(row.caption, captionFont, secondary, m_frame);
        caption->setContentsMargins(0, baselineGap, 0, 0);
        grid->addWidget(caption, i, 0, Qt::AlignLeft | Qt::AlignTop);
        // Group rows get the stacked sources; other rows a wrapping label.
        QWidget *value = row.isGroup ? sourcesView(row, m_frame) : label(row.text, valueFont, primaryText, m_frame, true);
        grid->addWidget(value, i, 1, Qt::AlignTop);
    }
    // A grid added to the column belongs to it; an unused one has no owner and is deleted here.
    if (!m_content.rows.isEmpty())
        column->addLayout(grid);
    else
        delete grid;

    // 330 wide; as tall as the wrapped text needs.
    m_frame->setFixedWidth(cardWidth);
    // The height the wrapped rows need at exactly 330 wide, fixed so the card keeps its size;
    // adjustSize() then makes the outer widget the frame plus the margins, 358 wide.
    m_frame->setFixedHeight(column->heightForWidth(cardWidth));
    adjustSize();

    // Starts transparent and hidden, so the first fadeIn runs from 0.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_opacity->setOpacity(v.toReal()); });
    // A fadeIn during a fade-out clears m_fadingOut, so the interrupted fade-out does not hide the
    // card.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_fadingOut)
            hide();
    });
    hide();
}

void RelatedCard::paintEvent(QPaintEvent *)
{
    // Painted here, not by an effect on the frame: an effect inside the
    // card's fade would leave the frame unpainted.
    QPainter painter(this);
    // The frame's geometry is already in this widget's coordinates; the shadow is 16 % strong, 6
    // points down.
    paintSoftShadow(painter, QRectF(m_frame->geometry()), cornerRadius, 0.16, shadowBlur, QPointF(0, shadowOffset));
}

QPoint RelatedCard::cardOrigin() const
{
    return {shadowMargins.left(), shadowMargins.top()};
}

void RelatedCard::fadeIn()
{
    m_fadingOut = false;
    show();
    raise();
    fadeTo(1);
}

void RelatedCard::fadeOut()
{
    // A hidden card has nothing to fade, and m_fadingOut stays as it is.
    if (isHidden())
        return;
    m_fadingOut = true;
    fadeTo(0);
}

void RelatedCard::fadeTo(qreal opacity)
{
    // Restarting from the current opacity makes a reversal smooth: a fade-out begun at 0.6 runs
    // 0.6 to 0 over the full 120 ms.
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

} // namespace kv
