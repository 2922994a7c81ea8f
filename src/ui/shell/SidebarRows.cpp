/*
 * Widgets that make up the sidebar. They are selectable list rows and featured-collection rows,
 * expandable curated and category headers, an add-list row, a quick-search hint and the brand. All
 * of them share one set of spacing constants and font helpers. SelectableRow holds the selection
 * state and paints the highlight. It also provides textGround, the colour under the text, which
 * the subclasses use when choosing text and focus-ring colours so these stay readable on the
 * highlight. Changes of selection and of the expanded state are reported to screen readers as they
 * happen.
 */
#include "ui/shell/SidebarRows.h"
#include "model/KeptWidths.h"
#include "ui/common/PaintedAccessible.h"

#include "ui/common/Emoji.h"

#include "model/BrandGeometry.h"
#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/BrandMark.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/ListActions.h"
#include "ui/common/PageStyle.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SidebarStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;

namespace sidebar {

// Takes at most the first three tickers. Each colour comes from the index of the ticker's first
// occurrence, so ["A", "B", "A"] gets the colours for indices 0, 1 and 0, and duplicates share a
// colour.
QList<QColor> swatchColours(const QStringList &tickers)
{
    QList<QColor> colours;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, tickers.size()); ++i)
        colours.append(Palette::seriesColor(tickers.indexOf(tickers[i])));
    return colours;
}

void paintSwatches(QPainter &painter, const QRectF &frame, const QStringList &tickers, const QColor &ring)
{
    // The dots are 12 wide and set 6 apart, so each one covers half of the next. Three dots span
    // 24 points, which fits the 26-point icon column.
    constexpr qreal side = 12;
    constexpr qreal step = 6;
    constexpr qreal ringWidth = 1.5;
    const QList<QColor> colours = swatchColours(tickers);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The first ticker's dot is drawn last, so it lies on top.
    for (qsizetype i = colours.size() - 1; i >= 0; --i) {
        const QRectF dot(frame.left() + step * qreal(i), frame.center().y() - side / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours[i]);
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, ringWidth));
        // The ring is inset by half its width so its whole stroke stays inside the dot.
        painter.drawEllipse(dot.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }
    painter.restore();
}

} // namespace sidebar

namespace {

constexpr qreal rowLeading = 8;   // from the row's edge to its content
constexpr qreal rowTrailing = 6;
// Room round the list actions symbol, where its focus ring goes.
constexpr int actionsMargin = 3;
constexpr qreal rowInset = 3;     // the list's own space above and below a row
// Width of the leading icon column, which holds swatches, an emoji or the add circle. Text always
// starts at rowLeading + iconColumn + itemGap = 44.
constexpr qreal iconColumn = 26;
constexpr qreal itemGap = 10;

QFont nameFont(QFont::Weight weight) { return sidebar::font(13.5, weight); }
QFont detailFont() { return sidebar::font(11.5); }

qreal lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }

// Elides the text to the rect's width and always centres it vertically. With ElideNone and right
// alignment, it draws count columns.
void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              Qt::TextElideMode elide = Qt::ElideRight, Qt::Alignment align = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, int(align | Qt::AlignVCenter), shown);
}

// A symbol turned a quarter turn about its centre when `turned`.
void paintChevron(QPainter &painter, const QRectF &rect, bool turned, const QColor &colour)
{
    painter.save();
    // Translating to the centre, rotating and translating back turns the symbol in place, so it
    // does not swing around the painter's origin.
    painter.translate(rect.center());
    if (turned)
        painter.rotate(90);
    painter.translate(-rect.center());
    Symbol::paint(painter, u"chevron.right", rect, colour);
    painter.restore();
}

// The secondary style of a row's marks: white-ish on the emphasised highlight.
QColor secondaryOn(bool prominent, const QPalette &palette)
{
    return prominent ? sidebar::withOpacity(Qt::white, 0.8) : sidebar::primary(palette, 0.55);
}

// Tells screen readers what a header says now that differs from what they
// were told (its description says whether it is open), once: the first
// call notes what it says.
void announceExpanded(QWidget *header) { a11y::tellChanges(header); }

} // namespace

// --- SelectableRow -------------------------------------------------------------

SelectableRow::SelectableRow(QWidget *parent) : QWidget(parent)
{
    // A fixed vertical policy keeps every row at its sizeHint height when the sidebar grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reached by Tab and the arrow keys; a click selects without a ring.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
}

void SelectableRow::setSelected(bool selected)
{
    // Returns early when nothing changes, so setting the same state again causes no screen-reader
    // announcement.
    if (m_selected == selected)
        return;
    m_selected = selected;
    QAccessible::State changed;
    // Only the selected bit is flagged, so readers are told just that this state changed.
    changed.selected = true;
    a11y::announceState(this, changed);
    selectedChanged();
}

// A selected row in an inactive window is not prominent, so it gets the muted highlight and normal
// text colours.
bool SelectableRow::isProminent() const { return m_selected && isActiveWindow(); }

namespace {

QColor highlightOf(const SelectableRow &row)
{
    // An unselected row has a transparent highlight, so textGround falls back to the window
    // colour.
    if (!row.isSelected())
        return Qt::transparent;
    // White text reads on the emphasised highlight: its least darker tint that lets it.
    return row.isProminent() ? Contrast::readable(row.palette().color(QPalette::Active, QPalette::Highlight), Qt::white)
                             : sidebar::primary(row.palette(), 0.1);
}

} // namespace

void SelectableRow::paintHighlight(QPainter &painter) const
{
    if (!m_selected)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlightOf(*this));
    // The selection highlight is painted as a rounded rect with a 6-point radius, matching the
    // focus rings drawn by the rows.
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.restore();
}

// The highlight composited over the window colour, which is the colour the text actually sits on.
QColor SelectableRow::textGround() const { return Contrast::over(highlightOf(*this), palette().color(QPalette::Window)); }

void SelectableRow::mousePressEvent(QMouseEvent *event)
{
    // A left press activates the row as it goes down. Other buttons go to QWidget's default
    // handling.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit activated();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SelectableRow::changeEvent(QEvent *event)
{
    // isProminent depends on the window being active, so the highlight is repainted whenever
    // activation changes.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

// --- SidebarRow ----------------------------------------------------------------

SidebarRow::SidebarRow(Store &store, const ComparisonList &list, QWidget *parent)
    : SelectableRow(parent), m_store(store), m_list(list),
      m_actions(new ListActionsButton(store, list, 13, std::nullopt, this))
{
    // The tint is computed at paint time from the current prominence, so it follows both selection
    // and window activation.
    m_actions->setTint([this](const QPalette &palette) {
        return isProminent() ? sidebar::withOpacity(Qt::white, 0.9) : Palette::sidebarSecondary(palette);
    });
    // Its focus ring goes round the symbol with a gap, in a colour that
    // stands out from the row's highlight.
    m_actions->setMargin(actionsMargin);
    m_actions->setFocusGround([this] { return textGround(); });
    // Hidden until refresh() finds the row hovered or selected.
    m_actions->hide();
    refresh();
}

void SidebarRow::setList(const ComparisonList &list)
{
    // An equal list returns early, avoiding tooltip, accessibility and repaint work.
    if (list == m_list)
        return;
    m_list = list;
    m_actions->setList(list);
    refresh();
}

void SidebarRow::refresh()
{
    a11y::setRichToolTip(this, sidebar::plainToolTip(m_list.name));
    setAccessibleName(m_list.name);
    setAccessibleDescription(detailText());
    // The actions symbol shows on hover or selection. Hover is tracked by the enter and leave
    // handlers, which call this method.
    m_actions->setVisible(m_hovering || isSelected());
    update();
}

QSize SidebarRow::sizeHint() const
{
    // The name line, a 2-point gap and the detail line, plus 3 points of padding and the 3-point
    // inset on each side. For example, lines of 17 and 14 give 33 + 12 = 45, rounded up.
    const qreal text = lineHeight(nameFont(QFont::Medium)) + 2 + lineHeight(detailFont());
    return {160, int(std::ceil(text + 2 * (3 + rowInset)))};
}

void SidebarRow::resizeEvent(QResizeEvent *event)
{
    // The margin round the symbol lies over the row's trailing inset.
    const QSize button = m_actions->sizeHint();
    // The button's right edge lands at width - 3, so the symbol inside its 3-point margin ends
    // exactly at the 6-point trailing inset. The button is centred vertically.
    m_actions->setGeometry(int(width() - rowTrailing + actionsMargin - button.width()), (height() - button.height()) / 2,
                           button.width(), button.height());
    QWidget::resizeEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHighlight(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool prominent = isProminent();
    const QPalette &pal = palette();

    const qreal midY = height() / 2.0;
    if (!m_list.tickers.isEmpty()) {
        // The ring is the row's background; on the emphasised highlight it
        // is white, since the highlight may be the first series colour.
        QColor ring = pal.color(QPalette::Window);
        if (isSelected())
            ring = prominent ? QColor(Qt::white) : sidebar::blend(ring, pal.color(QPalette::WindowText), 0.1);
        // The 14-point-tall frame is centred on the row, and the dots are centred inside it.
        sidebar::paintSwatches(painter, QRectF(rowLeading, midY - 7, iconColumn, 14), m_list.tickers, ring);
    } else {
        // An empty list: a dashed circle where the dots would be.
        QPen pen(sidebar::withOpacity(secondaryOn(prominent, pal), 0.5), 1, Qt::CustomDashLine, Qt::FlatCap,
                 Qt::MiterJoin);
        // The dashes are 2 on and 2 off along the outline.
        pen.setDashPattern({2, 2});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The 0.5 offset and the 11-point size put the 1-point dashes on pixel centres.
        painter.drawEllipse(QRectF(rowLeading + 0.5, midY - 5.5, 11, 11));
    }

    const qreal textX = rowLeading + iconColumn + itemGap;
    qreal right = width() - rowTrailing;
    // When the symbol shows, the text stops itemGap before the symbol itself, not before its
    // margin.
    if (m_actions->isVisible())
        right = m_actions->x() + actionsMargin - itemGap;
    const QFont name = nameFont(QFont::Medium);
    const QFont detail = detailFont();
    const qreal nameHeight = lineHeight(name);
    const qreal detailHeight = lineHeight(detail);
    // Centres the two-line block, name plus gap plus detail, on the row's middle.
    const qreal top = midY - (nameHeight + 2 + detailHeight) / 2;
    drawLine(painter, QRectF(textX, top, right - textX, nameHeight), m_list.name, name,
             prominent ? QColor(Qt::white) : Palette::sidebarText(pal));
    // The detail colour is adjusted against textGround, so it stays readable on the highlight as
    // well as off it.
    drawLine(painter, QRectF(textX, top + nameHeight + 2, right - textX, detailHeight), detailText(), detail,
             Contrast::readable(prominent ? sidebar::withOpacity(Qt::white, 0.8) : Palette::sidebarSecondary(pal),
                                textGround()));
    paintFocusRing(painter, *this, 6, textGround());
}

void SidebarRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    // refresh() shows or hides the actions symbol and repaints the row.
    refresh();
    SelectableRow::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    refresh();
    SelectableRow::leaveEvent(event);
}

void SidebarRow::changeEvent(QEvent *event)
{
    SelectableRow::changeEvent(event);
    // The symbol's tint depends on prominence, which changes with activation, so the button
    // repaints as well.
    if (event->type() == QEvent::ActivationChange)
        m_actions->update();
}

void SidebarRow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup(), not exec(): an action may delete this row.
    ListActions::menu(m_store, m_list)->popup(event->globalPos());
    // Accepting the event keeps it from going on to the parent widgets.
    event->accept();
}

// --- FeaturedRow ---------------------------------------------------------------

FeaturedRow::FeaturedRow(const FeaturedCatalog::Collection &collection, QWidget *parent)
    : SelectableRow(parent), m_collection(collection)
{
    // Runs the same path as later updates, so the tooltip and accessible text are set from the
    // start.
    setCollection(collection);
}

void FeaturedRow::setCollection(const FeaturedCatalog::Collection &collection)
{
    m_collection = collection;
    a11y::setRichToolTip(this, sidebar::plainToolTip(collection.name));
    setAccessibleName(collection.name);
    setAccessibleDescription(detailText());
    update();
}

// A collection without its own emoji shows a default one.
QString FeaturedRow::emojiText() const { return m_collection.emoji.value_or(u"📈"_s); }

QSize FeaturedRow::sizeHint() const
{
    const qreal text = lineHeight(nameFont(QFont::Normal)) + 2 + lineHeight(sidebar::captionFont());
    // Like SidebarRow, but with 2 points of padding per side and the caption font for the second
    // line.
    return {160, int(std::ceil(text + 2 * (2 + rowInset)))};
}

void FeaturedRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHighlight(painter);
    const bool prominent = isProminent();
    const QPalette &pal = palette();
    const qreal midY = height() / 2.0;

    painter.setPen(pal.color(QPalette::WindowText));
    // The emoji is centred in the full-height icon column. The colour passed is white on the
    // emphasised highlight and the brand colour otherwise.
    Emoji::paint(painter, QRectF(rowLeading, 0, iconColumn, height()), emojiText(), sidebar::font(14),
                 prominent ? QColor(Qt::white) : Palette::brand());

    const qreal textX = rowLeading + iconColumn + itemGap;
    // Featured rows have no actions button, so the text always runs to the trailing inset.
    const qreal textWidth = width() - rowTrailing - textX;
    const QFont name = nameFont(QFont::Normal);
    const QFont caption = sidebar::captionFont();
    const qreal nameHeight = lineHeight(name);
    const qreal top = midY - (nameHeight + 2 + lineHeight(caption)) / 2;
    drawLine(painter, QRectF(textX, top, textWidth, nameHeight), m_collection.name, name,
             prominent ? QColor(Qt::white) : Palette::sidebarText(pal));
    // The count stays secondary on the selected row too.
    drawLine(painter, QRectF(textX, top + nameHeight + 2, textWidth, lineHeight(caption)), detailText(), caption,
             sidebar::secondary(pal, textGround()));
    paintFocusRing(painter, *this, 6, textGround());
}

// --- HoverButton ---------------------------------------------------------------

void HoverButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    // Repaints so the hover-dependent colours of the subclasses are drawn.
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- CuratedHeader -------------------------------------------------------------

namespace {

constexpr qreal headerPadH = 10;
constexpr qreal headerPadV = 8;
constexpr qreal sparklesSize = 15;

QFont headerTitleFont() { return sidebar::font(12.5, QFont::DemiBold); }
// The monospace hint is only a preference; the digits use whatever face it resolves to.
QFont badgeFont()
{
    QFont font = sidebar::font(10.5, QFont::Bold);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return font;
}

QSizeF badgeSize(int count)
{
    const QFontMetricsF metrics(badgeFont());
    // The number's advance plus 12 points of side padding, and the line height plus 2. For
    // example, two digits 7 points wide give a badge 26 wide.
    return {metrics.horizontalAdvance(QString::number(count)) + 12, metrics.height() + 2};
}

} // namespace

CuratedHeader::CuratedHeader(QWidget *parent) : HoverButton(parent)
{
    // Read as an opening header from the first time it notes what it says.
    installSidebarAccessibility();
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(u"Curated Lists"_s);
    setAccessibleName(u"Curated Lists"_s);
    // Starts collapsed with a count of 0, which also sets the collapsed tooltip.
    setState(0, false);
}

void CuratedHeader::setState(int count, bool expanded)
{
    m_count = count;
    m_expanded = expanded;
    setToolTip(expanded ? u"Hide curated lists"_s : u"Browse ready-made lists curated by Kestrelview"_s);
    // Runs after the tooltip changes and on every call. Screen readers hear only what differs from
    // the last text they were told.
    announceExpanded(this);
    update();
}

QSize CuratedHeader::sizeHint() const
{
    // Height is the tallest of the 18-point sparkles, the title line and the badge. Width adds the
    // paddings, each item and three item gaps, plus a final 12.
    const qreal content = std::max({sparklesSize * 1.2, lineHeight(headerTitleFont()), badgeSize(m_count).height()});
    const qreal width = 2 * headerPadH + sparklesSize * 1.2 + itemGap +
                        keptAdvance(headerTitleFont(), text()) + itemGap +
                        badgeSize(m_count).width() + itemGap + 12;
    return {int(std::ceil(width)), int(std::ceil(content + 2 * headerPadV))};
}

// A minimum width of 80 lets the sidebar narrow the header, and paintEvent then shrinks or cuts
// the title.
QSize CuratedHeader::minimumSizeHint() const { return {80, sizeHint().height()}; }

void CuratedHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // From the cached shapes: as a path its fill would go through Qt's thread pool.
    style::roundedRect(painter, QRectF(rect()), 9, sidebar::withOpacity(Palette::brand(), isHovering() ? 0.16 : 0.10));

    const qreal midY = height() / 2.0;
    const qreal symbolSide = sparklesSize * 1.2;
    qreal x = headerPadH;
    Symbol::paint(painter, u"sparkles", QRectF(x, midY - symbolSide / 2, symbolSide, symbolSide), Palette::brand());
    x += symbolSide + itemGap;

    // From the trailing edge: the chevron, then the badge.
    const qreal chevronSide = 9 * 1.2;
    qreal right = width() - headerPadH;
    paintChevron(painter, QRectF(right - chevronSide, midY - chevronSide / 2, chevronSide, chevronSide), m_expanded,
                 sidebar::primary(pal, 0.3));
    right -= chevronSide + itemGap;
    const QSizeF badge = badgeSize(m_count);
    const QRectF badgeRect(right - badge.width(), midY - badge.height() / 2, badge.width(), badge.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(sidebar::withOpacity(Palette::brand(), 0.14));
    painter.drawRoundedRect(badgeRect, badge.height() / 2, badge.height() / 2);
    painter.setFont(badgeFont());
    // On the badge's tint over the header's, hovered or not.
    QColor count = Palette::brand();
    // Each pass makes the colour readable over the badge's tint on one of the two header tints,
    // starting from the previous pass's result. The count therefore keeps the same colour when
    // hover changes the background.
    for (const qreal header : {0.10, 0.16})
        count = Contrast::readable(count, Contrast::over(sidebar::withOpacity(Palette::brand(), 0.14),
                                                         Contrast::over(sidebar::withOpacity(Palette::brand(), header),
                                                                        sidebar::background(pal))));
    painter.setPen(count);
    painter.drawText(badgeRect, Qt::AlignCenter, QString::number(m_count));
    right = badgeRect.left() - itemGap;

    // The title shrinks to 85 % before it is cut.
    QFont title = headerTitleFont();
    const qreal room = right - x;
    const qreal natural = keptAdvance(title, text());
    // For example, 80 points of room for a 100-point title scales the font to 0.85 and drawLine
    // elides the rest. With 95 points of room, the scale is 0.95 and the title fits.
    if (natural > room && room > 0)
        title.setPointSizeF(title.pointSizeF() * std::max(0.85, room / natural));
    // Negative room is clamped to zero width.
    drawLine(painter, QRectF(x, 0, std::max(0.0, room), height()), text(), title, sidebar::primary(pal));
    paintFocusRing(painter, *this, 9);
}

// --- CategoryRow ---------------------------------------------------------------

namespace {

QFont categoryFont() { return sidebar::font(13.5, QFont::DemiBold); }
QFont countFont()
{
    QFont font = sidebar::captionFont();
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return font;
}

} // namespace

CategoryRow::CategoryRow(QWidget *parent) : QAbstractButton(parent)
{
    installSidebarAccessibility();
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CategoryRow::setState(const QString &label, int count, bool expanded)
{
    m_count = count;
    m_expanded = expanded;
    // Qt tells a new name and description itself.
    if (std::exchange(m_label, label) != label || accessibleName() != label) {
        a11y::setRichToolTip(this, sidebar::plainToolTip(label));
        setAccessibleName(label);
    }
    announceExpanded(this);
    update();
}

QSize CategoryRow::sizeHint() const
{
    // 4 points of top padding, the label line, and the 3-point inset above and below.
    return {160, int(std::ceil(4 + lineHeight(categoryFont()) + 2 * rowInset))};
}

QSize CategoryRow::minimumSizeHint() const { return {40, sizeHint().height()}; }

void CategoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    // The 4 points of padding sit above the content.
    const QRectF content(rowLeading, 4 + rowInset, width() - rowLeading - rowTrailing, height() - 4 - 2 * rowInset);
    const qreal midY = content.center().y();
    const qreal chevronSide = 9 * 1.2;
    // The chevron is centred in a 12-point column at the content's left edge.
    paintChevron(painter, QRectF(content.left() + (12 - chevronSide) / 2, midY - chevronSide / 2, chevronSide, chevronSide),
                 m_expanded, sidebar::primary(pal, 0.55));

    const QString count = QString::number(m_count);
    const qreal countWidth = keptAdvance(countFont(), count);
    // The count is right-aligned and never elided. The label gives up room to it instead.
    drawLine(painter, QRectF(content.right() - countWidth, content.top(), countWidth, content.height()), count,
             countFont(), sidebar::tertiary(pal), Qt::ElideNone, Qt::AlignRight);
    // The label starts after the 12-point chevron column and a 6-point gap, and stops 4 points
    // before the count.
    const qreal x = content.left() + 12 + 6;
    drawLine(painter, QRectF(x, content.top(), content.right() - countWidth - 4 - x, content.height()), m_label,
             categoryFont(), Palette::sidebarText(pal));
    paintFocusRing(painter, *this);
}

// --- AddListRow ----------------------------------------------------------------

namespace {

QFont addLabelFont() { return sidebar::font(13, QFont::DemiBold); }

} // namespace

AddListRow::AddListRow(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(label());
    setAccessibleName(label());
    // The shortcut in the tooltip is rendered from the key sequence instead of being written into
    // the string.
    setToolTip(u"Create a new comparison list (%1)"_s.arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_N))));
}

QSize AddListRow::sizeHint() const
{
    const qreal width = rowLeading + iconColumn + itemGap + keptAdvance(addLabelFont(), text()) +
                        rowTrailing;
    // The height is the taller of the 20-point circle and the label line, plus 7 points above and
    // below. For example, a 16-point line gives 20 + 14 = 34.
    return {int(std::ceil(width)), int(std::ceil(std::max(20.0, lineHeight(addLabelFont())) + 2 * (4 + rowInset)))};
}

// At its minimum the row still shows the leading inset and the circle's column.
QSize AddListRow::minimumSizeHint() const { return {int(rowLeading + iconColumn), sizeHint().height()}; }

void AddListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal midY = height() / 2.0;
    const QRectF circle(rowLeading, midY - 10, 20, 20);
    painter.setPen(Qt::NoPen);
    // While pressed, the circle's gradient starts from a darker brand colour.
    painter.setBrush(sidebar::gradient(isDown() ? Palette::brand().darker(115) : Palette::brand(), circle));
    painter.drawEllipse(circle);
    const qreal plus = 11;
    Symbol::paint(painter, u"plus", QRectF(circle.center().x() - plus / 2, midY - plus / 2, plus, plus), Qt::white);
    const qreal x = rowLeading + iconColumn + itemGap;
    drawLine(painter, QRectF(x, 0, width() - rowTrailing - x, height()), text(), addLabelFont(),
             Contrast::readable(Palette::brand(), sidebar::background(palette())));
    paintFocusRing(painter, *this);
}

// --- QuickSearchHint -----------------------------------------------------------

namespace {

constexpr qreal hintGap = 4;
constexpr qreal hintPad = 6;

QFont hintFont() { return sidebar::font(11); }
QFont keyFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(sidebar::font(10).pointSizeF());
    font.setBold(true);
    return font;
}

QSizeF keyCap()
{
    const QFontMetricsF metrics(keyFont());
    // Each side of the key cap is at least 14. Its width is the slash's advance plus 6.
    return {std::max(14.0, metrics.horizontalAdvance(u'/') + 6), std::max(14.0, metrics.height())};
}

} // namespace

QuickSearchHint::QuickSearchHint(QWidget *parent) : HoverButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(u"Search your lists and the curated lists"_s);
    setAccessibleName(u"Press / for quick search"_s);
    // A click only posts a request to open quick jump; the notifier's receivers do the opening.
    connect(this, &QAbstractButton::clicked, this, [] { AppNotifier::shared().postOpenQuickJump(); });
}

QSize QuickSearchHint::sizeHint() const
{
    const QFontMetricsF metrics(hintFont());
    const qreal width = 2 * hintPad + metrics.horizontalAdvance(u"Press"_s) + hintGap + keyCap().width() + hintGap +
                        metrics.horizontalAdvance(u"for quick search"_s);
    // Sums the pads, both phrases, the key cap and its two gaps. The height fits the taller of the
    // cap and a text line, plus 2.
    return {int(std::ceil(width)), int(std::ceil(std::max(keyCap().height(), metrics.height()) + 2))};
}

QSize QuickSearchHint::minimumSizeHint() const { return {40, sizeHint().height()}; }

void QuickSearchHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor colour = isHovering() ? sidebar::primary(pal, 0.8) : sidebar::secondary(pal);
    const QFontMetricsF metrics(hintFont());
    qreal x = hintPad;
    const QString press = u"Press"_s;
    drawLine(painter, QRectF(x, 0, metrics.horizontalAdvance(press) + 1, height()), press, hintFont(), colour);
    x += metrics.horizontalAdvance(press) + hintGap;

    const QSizeF cap = keyCap();
    const QRectF capRect(x, (height() - cap.height()) / 2, cap.width(), cap.height());
    painter.setPen(QPen(sidebar::primary(pal, 0.25), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset puts the 1-point outline on pixel centres.
    painter.drawPath(continuousRoundedRect(capRect.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    painter.setFont(keyFont());
    painter.setPen(colour);
    painter.drawText(capRect, Qt::AlignCenter, u"/"_s);
    x += cap.width() + hintGap;

    // Only this last phrase gives way to a narrow width; "Press" and the cap keep their natural
    // size.
    drawLine(painter, QRectF(x, 0, width() - hintPad - x, height()), u"for quick search"_s, hintFont(), colour);
    paintFocusRing(painter, *this);
}

// --- SidebarBrand --------------------------------------------------------------

namespace {

// Gap between mark and wordmark, as a fraction of the brand height.
constexpr qreal markGap = 0.32;

qreal markAspect()
{
    const QRectF box = BrandGeometry::viewBox();
    return box.width() / box.height();
}

QFont wordmarkFont(qreal pixels) { return sidebar::font(pixels, QFont::Bold); }

} // namespace

SidebarBrand::SidebarBrand(QWidget *parent) : QWidget(parent)
{
    a11y::readAs<QAccessible::Graphic, SidebarBrand>();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(u"Kestrelview"_s);
}

qreal SidebarBrand::widthPerHeight()
{
    // The wordmark is drawn at 0.6 of the height, so its advance at 60 pixels divided by 100 gives
    // its width per unit of height. Adding the mark's aspect and the gap gives the whole brand's
    // width per unit of height. The static value is computed once, on the first call.
    static const qreal value =
        keptAdvance(wordmarkFont(60), u"Kestrelview"_s) / 100 + markAspect() + markGap;
    return value;
}

// The height is clamped to 20 … 48. With a ratio of 5, for example, a width of 220 gives 44, 300
// gives 48 and 50 gives 20.
qreal SidebarBrand::heightFor(qreal width) { return std::min(48.0, std::max(20.0, width / widthPerHeight())); }

QSize SidebarBrand::sizeHint() const { return {220, heightForWidth(220)}; }

QSize SidebarBrand::minimumSizeHint() const { return {0, 20}; }

// Rounds up so the layout never gives the brand less height than heightFor computes.
int SidebarBrand::heightForWidth(int width) const { return int(std::ceil(heightFor(width))); }

void SidebarBrand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The brand's height comes from the width, and it is centred in whatever height the layout
    // gave.
    const qreal h = heightFor(width());
    const qreal top = (height() - h) / 2;
    const qreal markWidth = markAspect() * h;
    BrandMark::paint(painter, QRectF(0, top, markWidth, h));
    const QFont font = wordmarkFont(0.6 * h);
    painter.setFont(font);
    painter.setPen(sidebar::primary(palette()));
    // At its natural size: past a narrow sidebar's edge it is simply clipped.
    painter.drawText(QRectF(markWidth + markGap * h, top, 10000, h), Qt::AlignLeft | Qt::AlignVCenter, u"Kestrelview"_s);
}

} // namespace kv
