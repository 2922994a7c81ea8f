/*
 * Draws the start screen's two capsule buttons and lays out the screen around them. StartButton
 * paints itself entirely: a gradient or translucent tint, a symbol and title centred as one block,
 * and a focus ring. Its hover state drives both the tint's alpha and, for the prominent button
 * only, a drop shadow effect. StartView stacks the brand mark, two labels, the buttons and a
 * hidden notice with Retry between two equal stretches, so the group stays vertically centred.
 * Both the browse click and setCuratedNotice go through showNotice, which shows the notice only
 * once both have happened.
 */
#include "ui/shell/StartView.h"

#include "model/Palette.h"
#include "ui/common/BrandMark.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/SidebarStyle.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/TextContrast.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kv {

namespace {

// Padding around the icon-and-title block; sizeHint and paintEvent both use iconGap, so the drawn
// content matches the measured width.
constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 12;
constexpr int iconGap = 6;

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// A corner radius of half the height turns both ends into full semicircles: a 44 px tall rect gets
// radius 22. hitButton and the focus ring use the same shape.
QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal r = rect.height() / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

// The colour's standard gradient: a touch lighter at the top.
QLinearGradient brandGradient(const QRectF &rect)
{
    // Runs from top to bottom edge, so the colour changes only from row to row.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Palette::brand().lighter(112));
    gradient.setColorAt(1, Palette::brand());
    return gradient;
}

} // namespace

StartButton::StartButton(const QString &title, const QString &symbol, bool prominent, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_prominent(prominent)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    trackKeyboardFocus(this);
    // Together with minimumSizeHint returning sizeHint, this keeps the button at its measured size
    // in any layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(labelFont());
    // Only a prominent button owns a shadow effect; otherwise m_shadow stays null, which
    // applyShadow checks before touching it.
    if (m_prominent) {
        m_shadow = new QGraphicsDropShadowEffect(this);
        m_shadow->setOffset(0, 3);
        setGraphicsEffect(m_shadow);
        // Applies the resting colour and radius at once, before any hover happens.
        applyShadow();
    }
}

QFont StartButton::labelFont() const { return pixelFont(15, QFont::DemiBold); }

QSize StartButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconSide = metrics.height();
    // The icon is a square one line high. With a 20 px line and a 150 px title: 20 + 6 + 150 + 40
    // = 216 wide, and 20 + 24 = 44 tall.
    const int width = iconSide + iconGap + metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    const int height = metrics.height() + 2 * verticalPadding;
    return {width, height};
}

// Clicks in the corners outside the rounded ends miss the button.
bool StartButton::hitButton(const QPoint &pos) const { return capsule(QRectF(rect())).contains(QPointF(pos)); }

void StartButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void StartButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void StartButton::setHovering(bool hovering)
{
    // Repeated enter or leave events with the same state skip the restyle and the repaint.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    applyShadow();
    update();
}

void StartButton::applyShadow()
{
    if (!m_shadow)
        return;
    QColor colour = Palette::brand();
    colour.setAlphaF(float(shadowOpacity()));
    m_shadow->setColor(colour);
    m_shadow->setBlurRadius(shadowRadius() * 2); // Qt's blur radius spans both sides of the edge
}

void StartButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = capsule(box);
    // Prominent: white symbol and text on the brand gradient. Otherwise the symbol takes the brand
    // colour and the text whatever style::readableText picks for it against the tint.
    QColor foreground = Qt::white;
    QColor textColour = foreground;
    if (m_prominent) {
        painter.fillPath(shape, brandGradient(box));
    } else {
        QColor tint = Palette::brand();
        tint.setAlphaF(float(tintOpacity()));
        painter.fillPath(shape, tint);
        foreground = Palette::brand();
        textColour = style::readableText(foreground, palette(), tint);
    }

    const QFontMetrics metrics(font());
    const int iconSide = metrics.height();
    // Same width as sizeHint minus padding, so in the measured 216 px box the block starts at x =
    // (216 - 176) / 2 = 20.
    const int contentWidth = iconSide + iconGap + metrics.horizontalAdvance(text());
    const qreal x = (box.width() - contentWidth) / 2;
    const qreal iconTop = (box.height() - iconSide) / 2;
    // Inset by 1 px on each side inside the icon square.
    Symbol::paint(painter, m_symbol, QRectF(x, iconTop, iconSide, iconSide).adjusted(1, 1, -1, -1), foreground);
    painter.setPen(textColour);
    painter.setFont(font());
    painter.drawText(QRectF(x + iconSide + iconGap, 0, box.width(), box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasKeyboardFocus(*this)) {
        // The keyboard's ring, a little inside the capsule's edge.
        painter.setPen(QPen(m_prominent ? QColor(Qt::white) : palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px inset keeps the 2 px pen inside the capsule's edge.
        painter.drawPath(capsule(box.adjusted(2, 2, -2, -2)));
    }
}

StartView::StartView(std::function<void()> newList, std::function<void()> browseCurated, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->setSpacing(18);
    // This stretch and the matching one at the end centre the whole column vertically.
    outer->addStretch(1);

    auto *mark = new BrandMark(this);
    // Fitted inside 1000 by 64 with its aspect ratio kept, so in practice the mark is 64 px tall
    // unless it is very wide.
    mark->setFixedSize(mark->sizeHint().scaled(QSize(1000, 64), Qt::KeepAspectRatio));
    outer->addWidget(mark, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = new QLabel(QStringLiteral("Start a comparison"), this);
    m_title->setFont(pixelFont(28, QFont::Bold));
    m_subtitle = new QLabel(QStringLiteral("Create your own list, or start from one of the curated lists."), this);
    m_subtitle->setFont(pixelFont(15, QFont::Normal));
    for (QLabel *label : {m_title, m_subtitle}) {
        // Plain text, so label strings are never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        texts->addWidget(label, 0, Qt::AlignHCenter);
    }
    outer->addLayout(texts);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(0, 6, 0, 0);
    m_newList = new StartButton(QStringLiteral("New Comparison List"), QStringLiteral("plus.circle.fill"), true, this);
    m_browseCurated = new StartButton(QStringLiteral("Browse Curated Lists"), QStringLiteral("sparkles"), false, this);
    // Stretches on both sides centre the pair of buttons.
    buttons->addStretch(1);
    buttons->addWidget(m_newList, 0, Qt::AlignVCenter);
    buttons->addWidget(m_browseCurated, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // Why "Browse Curated Lists" cannot show them yet, and Retry.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("curatedNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignHCenter);
    m_notice->setFont(pixelFont(13, QFont::Normal));
    m_notice->setMaximumWidth(520);
    // Stays hidden until showNotice finds both a click and a text.
    m_notice->hide();
    // Centred by stretches, not by alignment: an aligned label gets the
    // height of the whole row's width and so loses its second line.
    auto *noticeRow = new QHBoxLayout;
    noticeRow->addStretch(0);
    noticeRow->addWidget(m_notice, 1);
    noticeRow->addStretch(0);
    outer->addLayout(noticeRow);
    auto *retry = new QPushButton(QStringLiteral("Retry"), this);
    // Not auto-default, so focusing it does not make it the default button.
    retry->setAutoDefault(false);
    m_retry = retry;
    m_retry->hide();
    outer->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Retry only forwards its click as the view's own signal; the view does not retry anything
    // itself.
    connect(m_retry, &QAbstractButton::clicked, this, &StartView::retryCuratedRequested);
    outer->addStretch(1);

    // Empty callbacks are allowed: the click then does nothing.
    connect(m_newList, &QAbstractButton::clicked, this, [newList = std::move(newList)] {
        if (newList)
            newList();
    });
    connect(m_browseCurated, &QAbstractButton::clicked, this, [this, browseCurated = std::move(browseCurated)] {
        // Set before showNotice, so a notice already waiting appears on the first click; it is
        // never reset afterwards.
        m_browsed = true;
        showNotice();
        if (browseCurated)
            browseCurated();
    });
    // Sets the first colours; changeEvent renews them on each palette change.
    applyColours();
}

void StartView::setCuratedNotice(std::optional<QString> notice, bool retry)
{
    m_noticeText = std::move(notice);
    // Retry only counts with a notice: nullopt with retry true still gives m_canRetry false.
    m_canRetry = retry && m_noticeText;
    showNotice();
}

void StartView::showNotice()
{
    // Nothing shows before the first browse click, even with a text set; clearing the notice hides
    // both the label and Retry.
    const bool shown = m_browsed && m_noticeText;
    m_notice->setText(m_noticeText.value_or(QString()));
    m_notice->setVisible(shown);
    m_retry->setVisible(shown && m_canRetry);
}

void StartView::changeEvent(QEvent *event)
{
    // The subtitle colour is derived from the palette, so it has to be recomputed when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void StartView::applyColours()
{
    // Window text at 55% alpha; the notice shares the subtitle's palette and so its colour.
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, secondary);
    m_subtitle->setPalette(subtitlePalette);
    m_notice->setPalette(subtitlePalette);
}

} // namespace kv
