/*
 * Shows a hover readout in its own top-level, click-through window beside a widget panel.
 * WidgetReadout creates that window on first show through a guarded pointer and hides it when
 * there is no content, no rows or no parent. It sizes the window from the content and places it
 * with placement(), to the right of the panel's card, or else to the left, clamped vertically to
 * the screen's available area. ReadoutPanel keeps a shadow margin around the card while a
 * compositor is active and a rounded window mask while none is. It switches between the two on the
 * compositor's activeChanged signal without moving the card.
 */
#include "ui/floating/WidgetReadout.h"

#include "model/Format.h"
#include "platform/DesktopWindows.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/WindowRegistry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace kv {

namespace {

// Card height is padY + title height + titleGap + rowHeight per row + padY; with a 13-pixel title
// and 3 rows that is 8 + 13 + 5 + 48 + 8 = 82.
constexpr int padX = 10, padY = 8, titleGap = 5, rowHeight = 16;
constexpr qreal radius = 10;

QFont titleFont() { return style::font(10, QFont::DemiBold); }

} // namespace

// The fill polygon is converted to integer points, so the mask's corners are stepped to whole
// pixels.
QRegion cardMask(QSize size, qreal radius)
{
    return QRegion(continuousRoundedRect(QRectF(QPointF(), size), radius).toFillPolygon().toPolygon());
}

int WidgetReadout::panelInset() { return desktop::Compositor::shared().isActive() ? cardInset : 0; }

WidgetReadout::WidgetReadout() = default;

// data() is null once Qt has already deleted the window, and deleting null does nothing.
WidgetReadout::~WidgetReadout() { delete m_window.data(); }

bool WidgetReadout::isShown() const { return m_window && m_window->isVisible(); }

ReadoutPanel *WidgetReadout::existingOrNew()
{
    // The window takes the parent set at creation time; a later setParent does not move an
    // existing window to the new parent.
    if (!m_window)
        m_window = new ReadoutPanel(m_parent);
    return m_window;
}

void WidgetReadout::show(const std::optional<Content> &content)
{
    if (!content || content->rows.isEmpty() || !m_parent) {
        hide();
        return;
    }
    ReadoutPanel *panel = existingOrNew();
    // Content goes in before reposition, because placement reads cardSize, which depends on the
    // row count.
    panel->setContent(*content);
    reposition();
    panel->show();
    panel->raise();
}

void WidgetReadout::hide()
{
    if (m_window)
        m_window->hide();
}

void WidgetReadout::reposition()
{
    if (!m_window || !m_parent)
        return;
    // This is the fallback when neither the panel's screen nor a primary screen exists.
    QRect visible = m_parent->geometry();
    if (QScreen *screen = m_parent->screen())
        visible = screen->availableGeometry();
    else if (QScreen *primary = QGuiApplication::primaryScreen())
        visible = primary->availableGeometry();
    m_window->setCardGeometry(placement(m_window->cardSize(), m_parent->geometry(), visible, panelInset()));
}

QRect WidgetReadout::placement(QSize size, const QRect &frame, const QRect &visible, int inset)
{
    const QRect card = frame.adjusted(inset, inset, -inset, -inset);
    const int w = size.width(), h = size.height();
    const int visibleRight = visible.x() + visible.width();
    const int visibleBottom = visible.y() + visible.height();
    // With the card at x 100 and width 300, x is 406, which fits a visible right edge of 1920 (406
    // + 168 = 574); against an edge of 500 it becomes 100 - 6 - 168 = -74.
    int x = card.x() + card.width() + 6;
    if (x + w > visibleRight)
        x = card.x() - 6 - w; // used even when it does not fit either
    // With the card top at 1050, h 82, visible top 25 and bottom 1080, y becomes max(25, 998) =
    // 998; a card taller than the area aligns to its top.
    int y = std::max(card.y(), visible.y());
    if (y + h > visibleBottom)
        y = std::max(visible.y(), visibleBottom - h);
    return {x, y, w, h};
}

ReadoutPanel::ReadoutPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint)
{
    // Kept from the window manager: the frame it would put around the window
    // takes the presses the window itself lets through, such as one on the
    // widget's resize margin, which the readout overlaps.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(QStringLiteral("Kestrelview Readout"));
    WindowRegistry::shared().add(this, WindowKind::readout);
    connect(&desktop::Compositor::shared(), &desktop::Compositor::activeChanged, this,
            &ReadoutPanel::followCompositor);
    // This applies the compositor's current state at construction; m_margin starts at shadowMargin
    // until then.
    followCompositor(desktop::Compositor::shared().isActive());
}

void ReadoutPanel::followCompositor(bool composited)
{
    const QRect card = cardGeometry();
    // setCardGeometry reads the new margin, so the window grows or shrinks by 12 pixels on each
    // side around the same card.
    m_margin = composited ? shadowMargin : 0;
    // The card stays where it stands; only the room around it changes.
    setCardGeometry(card);
    if (composited)
        clearMask();
    else
        setMask(cardMask(size(), radius));
    update();
}

void ReadoutPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a margin the mask must follow every resize, such as setContent changing the row
    // count.
    if (m_margin == 0)
        setMask(cardMask(size(), radius));
}

void ReadoutPanel::setContent(const WidgetReadout::Content &content)
{
    m_content = content;
    // When composited, the window is the card plus the margin on each side: 168 + 24 = 192 wide.
    resize(cardSize().grownBy(QMargins(m_margin, m_margin, m_margin, m_margin)));
    update();
}

QSize ReadoutPanel::cardSize() const
{
    const int title = QFontMetrics(titleFont()).height();
    return {WidgetReadout::cardWidth, padY + title + titleGap + rowHeight * int(m_content.rows.size()) + padY};
}

QRect ReadoutPanel::cardGeometry() const
{
    // This is the inverse of setCardGeometry for the current margin.
    return geometry().adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

void ReadoutPanel::setCardGeometry(const QRect &card)
{
    setGeometry(card.adjusted(-m_margin, -m_margin, m_margin, m_margin));
}

void ReadoutPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A window of its own has a shadow; drawn here, as the window is translucent.
    const QRectF outer = QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
    // The shadow fills the margin only when composited; without a margin the whole window is the
    // card.
    if (m_margin > 0)
        paintSoftShadow(p, outer, radius, 0.2, 10, QPointF(0, 3));
    else
        p.fillRect(rect(), palette().color(QPalette::Window)); // the mask cuts the corners
    p.translate(m_margin, m_margin);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays sharp.
    const QRectF card = QRectF(0, 0, outer.width(), outer.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(card, radius);
    p.fillPath(shape, palette().color(QPalette::Window));
    p.setPen(QPen(style::primary(this, 0.1), 1));
    p.drawPath(shape);

    const QColor secondary = style::secondary(this);
    const QFont title = titleFont();
    const int titleHeight = QFontMetrics(title).height();
    const qreal inner = outer.width() - 2 * padX;
    p.setFont(title);
    p.setPen(secondary);
    p.drawText(QRectF(padX, padY, inner, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(m_content.title, Qt::ElideRight, int(inner)));

    const QFont rank = style::monoDigits(9.5);
    const QFont value = style::monoDigits(11, QFont::DemiBold);
    qreal y = padY + titleHeight + titleGap;
    // Each row sits rowHeight below the previous one; the rank i + 1 is right-aligned in a
    // 14-pixel column.
    for (qsizetype i = 0; i < m_content.rows.size(); ++i, y += rowHeight) {
        const WidgetReadout::Row &row = m_content.rows[i];
        qreal x = padX;
        p.setFont(rank);
        p.setPen(style::tertiary(this));
        p.drawText(QRectF(x, y, 14, rowHeight), Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(i + 1));
        x += 14 + 6;
        p.setPen(Qt::NoPen);
        p.setBrush(row.color);
        // Benchmark rows get a thin bar swatch, the others an 8-pixel square.
        if (row.isBenchmark)
            p.drawRoundedRect(QRectF(x, y + (rowHeight - 2.5) / 2, 8, 2.5), 1.25, 1.25);
        else
            p.drawPath(continuousRoundedRect(QRectF(x, y + (rowHeight - 8) / 2.0, 8, 8), 1.5));
        x += 8 + 6;

        // The number is measured first, so the ticker gets whatever width remains.
        const QString number = Format::percent(row.value, true);
        const int numberWidth = QFontMetrics(value).horizontalAdvance(number);
        p.setFont(value);
        p.setPen(style::signText(row.value, secondary, palette()));
        p.drawText(QRectF(outer.width() - padX - numberWidth, y, numberWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   number);

        const QFont ticker = style::monospaced(11, row.isBenchmark ? QFont::Normal : QFont::DemiBold);
        p.setFont(ticker);
        p.setPen(row.isBenchmark ? secondary : style::primary(this));
        // The ticker starts at x = 10 + 14 + 6 + 8 + 6 = 44; with a 50-pixel number, room is 168 -
        // 10 - 50 - 12 - 44 = 52, and longer tickers are elided.
        const qreal room = outer.width() - padX - numberWidth - 12 - x;
        p.drawText(QRectF(x, y, room, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(ticker).elidedText(row.ticker, Qt::ElideRight, int(room)));
    }
}

} // namespace kv
