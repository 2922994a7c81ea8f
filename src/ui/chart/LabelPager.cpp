/*
 * Builds the label pager: a chevron button at each end and the "page/pages" text centred between
 * them. A click never changes the shown page; it asks the select callback for the page one step
 * from m_page, and the shown page changes only through setPages. setPages enables each button,
 * resizes the widget to the width sizeHint measures and places the buttons, so the slot widths in
 * sizeHint, place and paintEvent must agree.
 */
#include "ui/chart/LabelPager.h"
#include "model/KeptWidths.h"

#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

// Gap between each chevron slot and the text, counted on both sides in sizeHint and paintEvent.
constexpr int spacing = 6;

QFont textFont() { return style::monoDigits(10, QFont::Medium); }

} // namespace

PagerButton::PagerButton(const QString &symbol, const QString &help, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(18, 14);
}

void PagerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dimmed while disabled, as setPages leaves a button at the first or last page.
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    Symbol::paint(p, m_symbol, QRectF(4.5, 2.5, 9, 9), style::secondary(this));
    if (hasFocus()) {
        p.setOpacity(1);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

LabelPager::LabelPager(Select select, QWidget *parent)
    : QWidget(parent),
      m_select(std::move(select)),
      m_previous(new PagerButton(QStringLiteral("chevron.left"), QStringLiteral("Previous labels"), this)),
      m_next(new PagerButton(QStringLiteral("chevron.right"), QStringLiteral("Next labels"), this))
{
    // A disabled button emits no click, so select only receives pages inside 0..pages-1 as
    // setPages last set them.
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_select(m_page - 1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_select(m_page + 1); });
    // Starts as "1/1" with both buttons disabled, since pages -1 and 1 both fall outside 0..0.
    setPages(0, 1);
}

QString LabelPager::text() const { return QStringLiteral("%1/%2").arg(m_page + 1).arg(m_pages); }

void LabelPager::setPages(int page, int pages)
{
    m_page = page;
    m_pages = pages;
    m_previous->setEnabled(page - 1 >= 0 && page - 1 < pages);
    m_next->setEnabled(page + 1 >= 0 && page + 1 < pages);
    // Resizing comes before place() so the next button goes against the new width, which grows
    // with the digits, e.g. from "9/10" to "10/10".
    resize(sizeHint());
    place();
    update();
}

QSize LabelPager::sizeHint() const
{
    const double textWidth = keptAdvance(textFont(), text());
    // Example: a text advance of 21.3 gives 18 + 6 + 21.3 + 6 + 18 = 69.3, rounded up to 70.
    return {int(std::ceil(18 + spacing + textWidth + spacing + 18)), 14};
}

void LabelPager::centerAt(const QPointF &center)
{
    const QSize size = sizeHint();
    setGeometry(QRect(int(std::round(center.x() - size.width() / 2.0)), int(std::round(center.y() - size.height() / 2.0)),
                      size.width(), size.height()));
}

void LabelPager::resizeEvent(QResizeEvent *) { place(); }

void LabelPager::place()
{
    m_previous->move(0, (height() - 14) / 2);
    m_next->move(width() - 18, (height() - 14) / 2);
}

void LabelPager::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(textFont());
    p.setPen(style::secondary(this));
    p.drawText(QRectF(18 + spacing, 0, width() - 2 * (18 + spacing), height()), Qt::AlignCenter, text());
}

} // namespace kv
