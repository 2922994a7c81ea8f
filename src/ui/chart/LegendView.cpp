/*
 * Shows the legend of the selected comparison list: a header, a wrapped field of chips, the
 * benchmark chip, a hover overlay with a remove button, and a Show all button once the chips take
 * four or more rows. follow reads the Store and rebuilds entries and colours only when something
 * shown has changed. relayout turns them into a ChipLayout and its visible items, then place sets
 * every child's geometry from the chip area's height. The hovered chip is a position in the
 * visible items, set from the pointer through pointerAt or from the arrow keys through
 * moveKeyboard. It is mirrored into the shared ChartFocus hover while no other view holds that
 * hover, and m_keyTicker keeps the keyboard's chip across relayouts.
 */
#include "ui/chart/LegendView.h"
#include "model/KeptWidths.h"
#include "ui/chart/ChartAccessibility.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/KeyboardFocus.h"

#include "model/ChartFocus.h"
#include "model/Palette.h"
#include "store/Store.h"
#include "ui/chart/LegendBenchmarkChip.h"
#include "ui/chart/LegendCanvas.h"
#include "ui/chart/LegendChipOverlay.h"
#include "ui/chart/LegendHeader.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace kv {

namespace {

constexpr qreal stackSpacing = 8;
constexpr qreal areaPadding = 2;
// How far hover tracking reaches beyond the chips: the remove button's
// overhang and its grown hit square.
constexpr qreal hoverReach = removebutton::overhang + 4;
// Height of the gradient laid over the bottom of the collapsed chip area.
constexpr qreal fadeHeight = 12;

QFont showAllFont() { return style::font(12, QFont::DemiBold); }

// The fade over the bottom of a collapsed legend; takes no pointer input.
class BottomFade : public QWidget {
public:
    // Pointer events pass through to the chips under the fade, so hover keeps working there.
    explicit BottomFade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    // The gradient runs from a fully transparent window colour at the top to 90% opacity at the
    // bottom.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor window = palette().color(QPalette::Window);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, style::withAlpha(window, 0));
        gradient.setColorAt(1, style::withAlpha(window, 0.9));
        p.fillRect(rect(), gradient);
    }
};

} // namespace

// --- Show all ------------------------------------------------------------------

LegendShowAllButton::LegendShowAllButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("showAllTickers"));
    // The button takes focus only from Tab, not from a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

// With 40 tickers and 28 hidden this reads "Show all 40 tickers" with "+28 more", and the
// accessible name joins both; expanded, it reads "Show fewer" with no extra.
void LegendShowAllButton::setState(bool expanded, qsizetype count, qsizetype hidden)
{
    m_expanded = expanded;
    setText(expanded ? QStringLiteral("Show fewer") : QStringLiteral("Show all %1 tickers").arg(count));
    m_more = expanded ? QString() : QStringLiteral("+%1 more").arg(hidden);
    setAccessibleName(m_more.isEmpty() ? text() : text() + QStringLiteral(", ") + m_more);
    // The size hint depends on the texts, so the layout must ask again.
    updateGeometry();
    update();
}

QString LegendShowAllButton::label() const
{
    return text();
}

QSize LegendShowAllButton::sizeHint() const
{
    const QFont font = showAllFont();
    const QFontMetricsF metrics(font);
    // Padding of 12 on the left, the label, a gap of 5, the chevron of 9 and padding of 12 on the
    // right; the vertical padding is 5 above and 5 below.
    qreal w = 12 + keptAdvance(font, text()) + 5 + 9 + 12;
    if (!m_more.isEmpty())
        w += keptAdvance(font, m_more) + 5;
    return QSize(qCeil(w), qCeil(5 + metrics.height() + 5));
}

void LegendShowAllButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = rect();
    const QColor tint = style::withAlpha(Palette::brand(), 0.1);
    style::capsule(p, box, tint);
    if (hasFocus())
        style::capsule(p, box.adjusted(1, 1, -1, -1), Qt::NoBrush, Palette::brand(), 2);
    // The room is the width less both paddings of 12 and the chevron with its gap: a button 200
    // wide leaves 162 for the label.
    const QFontMetricsF metrics(showAllFont());
    // Elided to the width; the chevron always shows.
    const qreal room = std::max<qreal>(0, box.width() - 24 - 14);
    p.setFont(showAllFont());
    qreal x = 12;
    const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
    p.setPen(style::readableText(Palette::brand(), palette(), tint));
    p.drawText(QRectF(x, 0, room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += metrics.horizontalAdvance(label) + 5;
    // The "+N more" text is drawn only if it still fits before the chevron and the right padding;
    // otherwise the chevron follows the label directly.
    if (!m_more.isEmpty() && x + metrics.horizontalAdvance(m_more) + 14 <= box.width() - 12) {
        p.setPen(style::readableText(style::secondary(this), palette(), tint));
        p.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, m_more);
        x += metrics.horizontalAdvance(m_more) + 5;
    }
    Symbol::paint(p, m_expanded ? u"chevron.up" : u"chevron.down", QRectF(x, box.center().y() - 4.5, 9, 9),
                  Palette::brand());
}

// --- Legend ------------------------------------------------------------------------

TickerLegend::TickerLegend(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_focus(focus),
      m_revealAnimation(new QVariantAnimation(this)),
      m_header(new LegendHeader(store, focus, this)),
      m_canvas(new LegendCanvas(focus, this)),
      m_ring(new LegendAddedRing(this)),
      m_overlay(new LegendChipOverlay(store, focus, this)),
      m_removeButton(new LegendRemoveButton(this)),
      m_benchmarkChip(new LegendBenchmarkChip(store, focus, this)),
      m_fade(new BottomFade(this)),
      m_showAll(new LegendShowAllButton(this))
{
    installLegendAccessibility();
    setObjectName(QStringLiteral("TickerLegend"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Legend"));
    // These children only draw; the legend itself, through installLegendAccessibility, is what the
    // reader is given.
    for (QWidget *picture : {static_cast<QWidget *>(m_canvas), static_cast<QWidget *>(m_ring),
                            static_cast<QWidget *>(m_overlay), m_fade})
        a11y::setDecorative(picture);
    // Shown later by showHover, place or setState.
    m_removeButton->hide();
    m_benchmarkChip->hide();
    m_fade->hide();
    m_showAll->hide();
    // Mouse moves over these children still drive the legend's hover, mapped back in eventFilter.
    for (QWidget *child : std::initializer_list<QWidget *>{m_overlay, m_removeButton, m_benchmarkChip})
        child->installEventFilter(this);

    // Opening for a just-added ticker eases in, as a damped spring would.
    m_revealAnimation->setDuration(500);
    m_revealAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_revealAnimation->setStartValue(0.0);
    m_revealAnimation->setEndValue(1.0);
    // Each animation step sets the reveal fraction and places the children again, so the chip area
    // grows from three rows to its full height.
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_reveal = value.toReal();
        place();
    });

    connect(m_showAll, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_removeButton, &QAbstractButton::clicked, this, [this] {
        if (m_editable && !m_removeButton->ticker().isEmpty())
            remove(m_removeButton->ticker());
    });
    // Each of these signals runs follow, which returns early when nothing the legend shows has
    // changed.
    for (auto signal : {&Store::selectionChanged, &Store::listsChanged, &Store::catalogChanged,
                        &Store::viewPeriodsChanged, &Store::comparisonChanged})
        connect(&m_store, signal, this, &TickerLegend::follow);
    connect(&m_store, &Store::justAddedChanged, this, &TickerLegend::justAddedChanged);
    // Scrolling moves the chips under a resting pointer: the page drops its
    // hover, and the legend lets go of its chip with it.
    connect(&m_focus, &ChartFocus::hoveredChanged, this, [this] {
        // While the page scrolls the legend drops its hover; the announcement below happens either
        // way.
        if (m_focus.isScrolling())
            setHover(std::nullopt);
        // With a pin, every chip but the pinned and the hovered one is
        // faded: the keyboard, the pointer or another view moved the hover.
        a11y::tellChanges(this);
    });
    // Space pins the chip under the keyboard, or another view pins one: say so.
    connect(&m_focus, &ChartFocus::pinnedChanged, this, [this] { a11y::tellChanges(this); });
    // Runs last, so the first state is built with every child and connection in place.
    follow();
}

void TickerLegend::follow()
{
    const std::optional<SidebarItem> &selection = m_store.selection();
    std::optional<ComparisonList> list = selection ? m_store.list(*selection) : std::nullopt;
    // A list is editable only when it is selected and the store grants editable access.
    const bool editable = list && m_store.currentAccess() == ListAccess::editable;
    const std::optional<Comparison> &comparison = m_store.comparison();
    const std::optional<QUuid> comparisonId = comparison ? std::optional(comparison->id) : std::nullopt;
    // Opening a list stamps when it was last opened, which the legend does
    // not show: a list of 200 is not laid out again for that.
    const auto sameList = [](const std::optional<ComparisonList> &a, const std::optional<ComparisonList> &b) {
        // Two absent lists count as the same; one absent and one present do not.
        return a && b ? a->sameButAccess(*b) : !a && !b;
    };
    // m_followed is false before the first call, so the first call always lays out.
    const bool same = m_followed && editable == m_editable && comparisonId == m_comparisonId && sameList(list, m_list);
    // The newest copy of the list is kept even when the legend does not change.
    m_list = std::move(list);
    if (same)
        return;
    m_followed = true;
    m_comparisonId = comparisonId;
    m_editable = editable;
    m_entries = m_list ? legend::entries(*m_list, comparison) : QList<LegendEntry>{};
    m_colors = m_list ? legend::chipColors(m_entries, m_list->tickers) : QList<QColor>{};
    m_header->setCount(m_list ? legend::tickerCount(*m_list) : 0);
    m_header->setEditable(m_editable);
    // The overlay gets a remove callback only for editable lists and null otherwise.
    m_overlay->setRemove(m_editable ? std::function<void(const QString &)>([this](const QString &ticker) {
                             remove(ticker);
                         })
                                    : nullptr);
    relayout();
}

void TickerLegend::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // Toggling by hand jumps straight to the final height; easing in is used only for just-added
    // tickers.
    m_revealAnimation->stop();
    m_reveal = 1;
    relayout();
}

bool TickerLegend::collapsed() const
{
    return legend::collapsed(m_layout, m_expanded);
}

qreal TickerLegend::chipWidth(qreal width) const
{
    // Own and curated lists wrap alike; the remove button of a chip at the
    // right edge is kept inside the legend where it is placed.
    return std::max<qreal>(0, width);
}

void TickerLegend::relayout()
{
    // Cached heights hold for the old sizes and the old expanded state.
    m_heightAt.clear();
    const QString fonts = chipfont::ticker().key() + u'|' + chipfont::value().key();
    // Sizes are measured again only when the entries, editability or fonts change; a new width
    // reuses them.
    if (m_sized.entries != m_entries || m_sized.editable != m_editable || m_sized.fonts != fonts) {
        m_sizes = ChipLayout::sizes(m_entries, m_editable);
        m_sized = {m_entries, m_editable, fonts};
    }
    const QString keyTicker = m_keyTicker;
    // The keyboard chip's position is taken before the chips change, for keepKeyboardOnItsTicker.
    const qsizetype keyPlace = keyTicker.isEmpty() ? -1 : m_chipTickers.indexOf(keyTicker);
    // Before the first resize the layout assumes a width of 800.
    m_layout = ChipLayout(m_sizes, chipWidth(m_width > 0 ? m_width : 800));
    m_visible = legend::visibleItems(m_layout, m_expanded);
    m_keyboardChips.clear();
    // Keyboard chips are the visible positions that are not the benchmark.
    for (qsizetype i = 0; i < m_visible.size(); ++i)
        if (!m_entries.at(m_visible.at(i).entry).isBenchmark)
            m_keyboardChips.append(int(i));
    QStringList tickers;
    for (const int i : keyboardChips())
        tickers.append(m_entries.at(m_visible.at(i).entry).ticker);
    // A chip object read before stands for the ticker it held: from the
    // first chip that holds another one on, the reader gets new objects.
    const bool chipsChanged = tickers != m_chipTickers;
    // Length of the unchanged prefix: going from A, B, C to A, C gives 1, so objects from position
    // 1 on are renewed.
    qsizetype renewFrom = 0;
    while (renewFrom < std::min(tickers.size(), m_chipTickers.size())
           && tickers.at(renewFrom) == m_chipTickers.at(renewFrom))
        ++renewFrom;
    m_chipTickers = std::move(tickers);
    // Before the hover moves with the keyboard, which tells what the chips
    // read so far say now.
    if (chipsChanged)
        a11y::renewItems(this, int(renewFrom));
    keepKeyboardOnItsTicker(keyPlace);
    m_canvas->setChips(m_entries, m_visible, m_colors);
    m_ring->setRings(legend::ringFrames(m_entries, m_visible, m_store.justAdded()));
    const qsizetype count = m_list ? legend::tickerCount(*m_list) : 0;
    // Hidden is every entry not among the visible items.
    m_showAll->setState(m_expanded, count, m_entries.size() - m_visible.size());
    place();
    // The reader hears which object the keyboard is on when it is another
    // or a new one.
    const bool keyRenewed = chipsChanged && m_chipTickers.indexOf(m_keyTicker) >= renewFrom;
    // Only with focus, and only when the key ticker changed or its object was renewed.
    if (!m_keyTicker.isEmpty() && (m_keyTicker != keyTicker || keyRenewed) && hasFocus())
        a11y::announceFocus(this);
}

void TickerLegend::keepKeyboardOnItsTicker(qsizetype place)
{
    if (m_keyTicker.isEmpty())
        return;
    // The ticker is cleared and set again only from a position keptPlace finds; with none, the
    // hover goes as well.
    const QString old = std::exchange(m_keyTicker, QString());
    const std::optional<qsizetype> at = keptPlace(m_chipTickers, old, place);
    // keyboardChips maps a keyboard position to a position in m_visible, which is what m_hover
    // holds.
    m_hover = at ? std::optional(keyboardChips().at(*at)) : std::nullopt;
    if (at)
        m_keyTicker = m_chipTickers.at(*at);
    // The page's hover goes with the keyboard, unless another view took it meanwhile.
    const std::optional<QString> hovered = m_focus.hovered();
    // The page hover is set only when it is empty or still on the old ticker, and not while
    // scrolling.
    if ((!hovered || *hovered == old) && !m_focus.isScrolling())
        m_focus.setHovered(at ? std::optional(m_keyTicker) : std::nullopt);
}

qreal TickerLegend::chipAreaHeight() const
{
    if (legend::collapsed(m_layout, m_expanded))
        return legend::areaHeight(legend::collapsedRows);
    const qreal full = legend::areaHeight(m_layout.rows);
    // With three rows or fewer there is nothing to reveal.
    if (m_reveal >= 1 || m_layout.rows <= legend::collapsedRows)
        return full;
    // For six rows at reveal 0.5: full is 6 × 27 + 5 × 6 = 192, from is 93, so the area is 93 + 99
    // × 0.5 = 142.5.
    const qreal from = legend::areaHeight(legend::collapsedRows);
    return from + (full - from) * m_reveal;
}

QPointF TickerLegend::chipOrigin() const
{
    // Header 22, spacing 8 and padding 2 put the first row at y 32.
    return QPointF(0, LegendHeader::height + stackSpacing + areaPadding);
}

qreal TickerLegend::heightFor(const ChipLayout &layout, qreal shownArea) const
{
    qreal h = chipOrigin().y() + shownArea + areaPadding;
    // From four rows on, collapsed or expanded, there is room for the Show all button; two rows
    // give 32 + 60 + 2 = 94.
    if (layout.rows >= legend::collapseFrom)
        h += stackSpacing + m_showAll->sizeHint().height();
    return h;
}

int TickerLegend::heightForWidth(int width) const
{
    // The current width is answered from the current layout, including a running reveal.
    if (qFuzzyCompare(qreal(width), m_width) || width <= 0)
        return qCeil(heightFor(m_layout, chipAreaHeight()));
    // Layouts ask again and again for a few widths: laying out 200 chips
    // for each answer made up most of a page's layout.
    if (const auto known = m_heightAt.constFind(width); known != m_heightAt.constEnd())
        return *known;
    const ChipLayout layout(m_sizes, chipWidth(width));
    const qreal area = legend::collapsed(layout, m_expanded) ? legend::areaHeight(legend::collapsedRows)
                                                              : legend::areaHeight(layout.rows);
    // The cache holds at most 16 widths and is emptied whole when full.
    if (m_heightAt.size() >= 16)
        m_heightAt.clear();
    return m_heightAt[width] = qCeil(heightFor(layout, area));
}

QSize TickerLegend::sizeHint() const
{
    const int w = m_width > 0 ? int(m_width) : 800;
    return QSize(w, heightForWidth(w));
}

QSize TickerLegend::minimumSizeHint() const
{
    return QSize(0, LegendHeader::height);
}

void TickerLegend::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the chips again; a change of height alone only moves the children.
    if (qreal(width()) != m_width) {
        m_width = width();
        relayout();
    } else {
        place();
    }
}

void TickerLegend::place()
{
    // Falls back to the last known width, then to 800.
    const qreal w = width() > 0 ? width() : (m_width > 0 ? m_width : 800);
    const QPointF origin = chipOrigin();
    const qreal area = chipAreaHeight();
    m_header->setGeometry(0, 0, int(w), LegendHeader::height);
    const QRect areaRect = QRectF(origin, QSizeF(w, area)).toAlignedRect();
    m_canvas->setGeometry(areaRect);
    m_ring->setGeometry(areaRect);

    const bool isCollapsed = collapsed();
    m_fade->setVisible(isCollapsed);
    if (isCollapsed)
        m_fade->setGeometry(QRectF(origin.x(), origin.y() + area - fadeHeight, w, fadeHeight).toAlignedRect());

    const auto benchmark = std::find_if(m_visible.cbegin(), m_visible.cend(),
                                        [this](const ChipItem &item) { return m_entries.at(item.entry).isBenchmark; });
    // The benchmark widget shows only when its frame ends within the area shown so far, with 0.5
    // of slack for rounding; during a reveal it waits until its row is uncovered.
    if (benchmark != m_visible.cend() && benchmark->frame.bottom() <= area + 0.5) {
        const LegendEntry &entry = m_entries.at(benchmark->entry);
        m_benchmarkChip->setChip(entry.ticker, entry.value, m_editable);
        // A point taller than the chip, for its lift under the pointer.
        m_benchmarkChip->setGeometry(benchmark->frame.translated(origin).adjusted(0, -1, 0, 0).toAlignedRect());
        m_benchmarkChip->show();
    } else {
        m_benchmarkChip->hide();
    }

    m_showAll->setVisible(m_layout.rows >= legend::collapseFrom);
    // isVisibleTo reads the flag just set, even while the legend itself is hidden.
    if (m_showAll->isVisibleTo(this)) {
        const QSize hint = m_showAll->sizeHint();
        // Capped at the legend's width and centred.
        const int bw = std::min(hint.width(), int(w));
        m_showAll->setGeometry(int((w - bw) / 2), int(origin.y() + area + areaPadding + stackSpacing), bw,
                               hint.height());
    }
    showHover();
    // The fade goes on top of everything that showHover raised.
    m_fade->raise();
    a11y::announceItemsChanged(this);
    // The height depends on the rows and the reveal, so the layout must ask again.
    updateGeometry();
    update();
}

void TickerLegend::showHover()
{
    const bool valid = m_hover && *m_hover >= 0 && *m_hover < m_visible.size();
    const ChipItem *item = valid ? &m_visible.at(*m_hover) : nullptr;
    // No hover, a stale position or the benchmark clears the overlay and hides the remove button.
    if (!item || m_entries.at(item->entry).isBenchmark) {
        m_overlay->setChip(QString(), QColor(), QRectF());
        m_removeButton->hide();
        return;
    }
    const QString &ticker = m_entries.at(item->entry).ticker;
    const QRectF frame = item->frame.translated(chipOrigin());
    m_overlay->setChip(ticker, m_colors.value(item->entry), frame);
    // The ring shows only when focus came from the keyboard.
    m_overlay->setFocusRing(hasFocus() && m_keyboardFocus);
    m_overlay->raise();
    if (m_editable) {
        m_removeButton->setTicker(ticker);
        m_removeButton->place(frame);
        // A remove button that crosses the right edge is pulled back inside the legend.
        if (m_removeButton->geometry().right() >= width())
            m_removeButton->move(width() - m_removeButton->width(), m_removeButton->y());
        m_removeButton->show();
        m_removeButton->raise();
    } else {
        m_removeButton->hide();
    }
    // Stacking from the bottom up: overlay, remove button, benchmark chip, fade.
    m_benchmarkChip->raise();
    m_fade->raise();
}

void TickerLegend::setHover(std::optional<int> index)
{
    if (index == m_hover)
        return;
    // The page hover is cleared only if it still names the chip this legend hovered.
    if (m_hover && *m_hover >= 0 && *m_hover < m_visible.size()) {
        const QString &old = m_entries.at(m_visible.at(*m_hover).entry).ticker;
        // A hover that another view set meanwhile is left alone.
        if (m_focus.hovered() == old)
            m_focus.setHovered(std::nullopt);
    }
    m_hover = index;
    // The pointer took the hover from the keyboard's chip.
    m_keyTicker.clear();
    showHover();
    // While the legend has the keyboard its hovered chip is what Space
    // acts on: the reader hears it whoever moved it.
    if (hasFocus())
        a11y::announceFocus(this);
    // A stale position, or a scroll in progress, leaves the page hover unset.
    if (!index || *index < 0 || *index >= m_visible.size() || m_focus.isScrolling())
        return;
    const QString &ticker = m_entries.at(m_visible.at(*index).entry).ticker;
    if (m_focus.hovered() != ticker)
        m_focus.setHovered(ticker);
}

void TickerLegend::pointerAt(std::optional<QPointF> pos)
{
    if (!pos || m_focus.isScrolling()) {
        setHover(std::nullopt);
        return;
    }
    const QPointF point = *pos - chipOrigin();
    // The reach grows by 11 on every side, so the remove button's overhang of 7 and its grown hit
    // square still count.
    const QRectF reach = QRectF(0, 0, width(), chipAreaHeight()).adjusted(-hoverReach, -hoverReach, hoverReach, hoverReach);
    if (!reach.contains(point)) {
        setHover(std::nullopt);
        return;
    }
    setHover(legend::chipIndex(point, m_entries, m_visible, m_hover, m_editable));
}

void TickerLegend::remove(const QString &ticker)
{
    // The keyboard's chip gives its place to the chip after it; a chip
    // under the pointer lets go, as the next one slides under it.
    if (ticker != m_keyTicker) {
        m_hover.reset();
        m_keyTicker.clear();
        showHover();
    }
    // The focus forgets the ticker before the store removes it.
    m_focus.forget(ticker);
    m_store.removeTickers({ticker});
}

void TickerLegend::justAddedChanged()
{
    const QSet<QString> &added = m_store.justAdded();
    // Only when a new ticker lands in a hidden row and the legend is collapsed.
    if (legend::expandsFor(m_layout, m_entries, added, m_expanded)) {
        m_expanded = true;
        relayout();
        m_revealAnimation->stop();
        // relayout has already set the full layout; the reveal is reset to 0 and animated so the
        // area starts at three rows and eases open.
        m_reveal = 0;
        m_revealAnimation->start();
        place();
    }
    // Rings follow the tickers just added in every case, expanded or not.
    m_ring->setRings(legend::ringFrames(m_entries, m_visible, added));
}

void TickerLegend::mouseMoveEvent(QMouseEvent *event)
{
    pointerAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void TickerLegend::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    pointerAt(std::nullopt);
}

bool TickerLegend::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        auto *child = static_cast<QWidget *>(watched);
        // A child's mouse move is mapped into the legend's coordinates, then passes on to the
        // child.
        pointerAt(child->mapTo(this, static_cast<QMouseEvent *>(event)->position()));
    }
    return QWidget::eventFilter(watched, event);
}

// --- Keyboard -------------------------------------------------------------------

void TickerLegend::moveKeyboard(int step)
{
    const QList<int> chips = keyboardChips();
    if (chips.isEmpty())
        return;
    const qsizetype at = m_hover ? chips.indexOf(*m_hover) : -1;
    // With no hover, forward starts at the first chip and backward at the last; steps clamp at the
    // ends and do not wrap. With keyboard chips at positions 0, 1 and 3 and the hover on 3, a
    // forward step stays on 3.
    qsizetype next = at < 0 ? (step > 0 ? 0 : chips.size() - 1) : std::clamp<qsizetype>(at + step, 0, chips.size() - 1);
    setHover(chips.at(next));
    m_keyTicker = m_entries.at(m_visible.at(chips.at(next)).entry).ticker;
    a11y::announceFocus(this);
}

void TickerLegend::keyPressEvent(QKeyEvent *event)
{
    // Any key press turns on the focus ring, even when focus came from a click.
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        m_overlay->setFocusRing(true);
        update();
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveKeyboard(1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveKeyboard(-1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Pins or unpins the overlay's chip; with no chip the key goes to the base class.
        if (!m_overlay->ticker().isEmpty()) {
            m_focus.toggle(m_overlay->ticker());
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TickerLegend::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for from the keyboard opens below the hovered chip's left corner; a mouse menu
    // is ignored here.
    if (event->reason() != QContextMenuEvent::Mouse && !m_overlay->ticker().isEmpty()) {
        m_overlay->showMenu(mapToGlobal(m_overlay->chipFrame().bottomLeft().toPoint()));
        return;
    }
    event->ignore();
}

void TickerLegend::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A click gives focus without the ring; Tab and similar reasons show it.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    m_overlay->setFocusRing(m_keyboardFocus);
    update();
}

void TickerLegend::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_keyboardFocus = false;
    m_overlay->setFocusRing(false);
    // A chip chosen from the keyboard lets go with the focus; a menu keeps it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason && !underMouse())
        setHover(std::nullopt);
    update();
}

void TickerLegend::paintEvent(QPaintEvent *)
{
    // With keyboard focus and no chip hovered, a ring drawn around the whole chip area shows where
    // the keys will act.
    if (!hasFocus() || !m_keyboardFocus || m_hover)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(chipOrigin(), QSizeF(width(), chipAreaHeight()));
    style::roundedRect(p, area.adjusted(-1, -1, 1, 1), 9, Qt::NoBrush, Palette::brand(), 2);
}

} // namespace kv
