/*
 * Builds the quick-jump palette: a dimming backdrop over a host widget, with a centred panel
 * holding a search field and the painted two-section result list. Each edit and each change of the
 * store's lists or catalogue reruns the ranking and relays out the panel. The highlight is one
 * flat index across both sections; Up, Down and hover move it, and Return or a click opens its
 * entry. While shown, the palette filters the application's key events; on hide it returns focus.
 * presentQuickJump creates a fresh palette each time a QuickJumpTrigger is presented and deletes
 * the old one.
 */
#include "ui/shell/QuickJumpPalette.h"

#include "ui/common/Emoji.h"

#include "model/Contrast.h"
#include "model/Palette.h"
#include "model/Scenario.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SystemFont.h"
#include "ui/common/SymbolIcon.h"
#include "ui/shell/QuickJumpTrigger.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr int panelWidth = 540;
constexpr int panelTop = 90;
// The scroll area never grows past this; taller results scroll inside it.
constexpr int maxListHeight = 380;
// Keys held with any of these modifiers are left to shortcuts and menus.
constexpr Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// Defaults keys written when a curated entry is opened: a flag, and a comma-separated list of
// category ids.
const QString curatedExpandedKey = u"curatedExpanded"_s;
const QString openCategoriesKey = u"curatedOpenCategories"_s;

QColor withAlpha(QColor colour, float alpha)
{
    // Scales the colour's existing alpha rather than replacing it, so an already translucent
    // colour gets fainter still.
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}
constexpr float plateOpacity = 0.97f;
// The dimming drawn over the whole host behind the panel.
const QColor backdrop(0, 0, 0, 31);

QColor primaryColour(const QPalette &p) { return p.color(QPalette::WindowText); }
// The greys of symbols and outlines.
QColor secondaryColour(const QPalette &p) { return p.color(QPalette::PlaceholderText); }
QColor tertiaryColour(const QPalette &p) { return withAlpha(primaryColour(p), 0.3f); }
// The panel's plate over the dimmed window: what its texts lie on.
QColor plateColour(const QPalette &p)
{
    // Composites the panel's nearly opaque base over the dimmed window colour, giving the solid
    // colour against which text contrast is judged.
    return Contrast::over(withAlpha(p.color(QPalette::Base), plateOpacity), Contrast::over(backdrop, p.color(QPalette::Window)));
}
// The same greys as small text: the least tint of each that reads on the plate.
QColor secondaryText(const QPalette &p) { return Contrast::readable(secondaryColour(p), plateColour(p)); }
QColor tertiaryText(const QPalette &p) { return Contrast::readable(tertiaryColour(p), plateColour(p)); }

QRectF centredSquare(const QRectF &slot, qreal side)
{
    // A square of side `side` on the slot's centre, used to fit symbols into header and row slots.
    return {slot.center().x() - side / 2, slot.center().y() - side / 2, side, side};
}

QList<JumpTarget> ownTargets(const Store &store)
{
    QList<quickjump::ListSource> lists;
    for (const ComparisonList &list : store.lists())
        lists.append({list.id, list.name, list.tickers, list.benchmark, list.preset, list.scenario, list.rangeStart});
    return quickjump::myTargets(lists, [](const QString &id) -> std::optional<QString> {
        if (const auto scenario = Scenario::find(id))
            return scenario->label;
        return std::nullopt;
    });
}

QList<JumpTarget> collectionTargets(const Store &store)
{
    // Flattens the store's featured groups into label-plus-collections sources, keeping the order
    // of groups and of collections.
    QList<quickjump::GroupSource> groups;
    for (const FeaturedGroup &group : store.featuredGroups()) {
        quickjump::GroupSource source{group.category.label, {}};
        for (const FeaturedCatalog::Collection &c : group.collections)
            source.collections.append({c.id, c.name, c.emoji, c.tickers});
        groups.append(source);
    }
    return quickjump::curatedTargets(groups);
}

// A symbol drawn at a fixed size in a colour of the palette.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, qreal size, std::function<QColor(const QPalette &)> colour, QWidget *parent)
        : QWidget(parent), m_name(std::move(name)), m_size(size), m_colour(std::move(colour))
    {
        // Rounded up so a fractional size still holds the whole symbol.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is computed from the current palette at each paint, so it follows a
        // light/dark switch.
        Symbol::paint(painter, m_name, QRectF(rect()), m_colour(palette()));
    }

private:
    QString m_name;
    qreal m_size;
    std::function<QColor(const QPalette &)> m_colour;
};

// The "esc" key cap beside the field.
class KeyCap : public QWidget {
public:
    explicit KeyCap(QWidget *parent) : QWidget(parent)
    {
        setFont(systemFont(QFont(), 10, QFont::DemiBold));
        const QFontMetricsF metrics(font());
        // Sized to the text plus 5 on each side and 2 above and below, rounded up.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(text) + 10)), int(std::ceil(metrics.height() + 4)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tertiaryColour(palette()), 1));
        // Stroked half a pixel inside the bounds, so the one-pixel outline lands on whole pixels
        // and is not clipped.
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
        painter.setPen(tertiaryText(palette()));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text);
    }

private:
    const QString text = u"esc"_s;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), withAlpha(primaryColour(palette()), 0.1f));
    }
};

// The panel's card: a rounded translucent plate with a hairline border. It
// takes every click that lands on it, so only the backdrop closes the palette.
class Panel : public QWidget {
public:
    explicit Panel(QWidget *parent) : QWidget(parent)
    {
        // The shadow is drawn outside the card by the graphics effect; the panel's geometry stays
        // the card's own.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 56));
        shadow->setBlurRadius(30);
        shadow->setOffset(0, 12);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF plate(rect());
        painter.fillPath(continuousRoundedRect(plate, 14), withAlpha(palette().color(QPalette::Base), plateOpacity));
        painter.setPen(QPen(withAlpha(primaryColour(palette()), 0.12f), 1));
        // The border is inset half a pixel with a radius half a pixel smaller, so it traces the
        // fill's edge.
        painter.drawPath(continuousRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

namespace quickjump {

// The two ranked sections, drawn: headers and rows, the highlighted row on
// the brand colour. The pointer entering a row and clicks are reported.
class ResultList : public QWidget {
    Q_OBJECT
public:
    explicit ResultList(QWidget *parent) : QWidget(parent)
    {
        setMouseTracking(true);
        // Never takes focus, so the keys stay with the search field.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // as tall as its rows, scrolled past 380
        m_headerFont = systemFont(QFont(), 10.5, QFont::Bold);
        m_headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        m_headerFont.setCapitalization(QFont::AllUppercase);
        m_nameFont = systemFont(QFont(), 13.5, QFont::DemiBold);
        m_detailFont = systemFont(QFont(), 10);
        m_emojiFont = systemFont(QFont(), 16);
        m_badgeFont = systemFont(QFont(), 10.5, QFont::DemiBold);
    }

    // Set by the palette; both are called with a row's flat index.
    std::function<void(int)> onHover;
    std::function<void(int)> onActivate;

    void setResults(const Results &results)
    {
        // Pointer and press tracking are reset because the old row indices may now name other
        // entries; the highlight is left to the caller.
        m_results = results;
        m_pointerRow = -1;
        m_pressedRow = -1;
        relayout();
    }
    void setHighlight(int index)
    {
        m_highlight = index;
        update();
    }

    // The rect, in list coordinates, of the row with that flat index; empty when there is no such
    // row, e.g. an index past the results.
    QRect rowRect(int index) const
    {
        for (const Item &item : m_items)
            if (!item.header && item.index == index)
                return item.rect;
        return {};
    }
    // Titles in display order, upper-cased as the headers are painted; a section without results
    // has no header and so no title.
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (const Item &item : m_items)
            if (item.header)
                titles.append(item.title.toUpper());
        return titles;
    }
    int contentHeight() const { return m_height; }
    // The height is exactly the laid-out content, which the fixed vertical policy and the scroll
    // area follow.
    QSize sizeHint() const override { return {panelWidth, m_height}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Item &item : m_items) {
            // Skips items outside the repaint region, since the scroll area exposes only part of a
            // long list.
            if (!item.rect.intersects(event->rect()))
                continue;
            if (item.header)
                paintHeader(painter, item);
            else
                paintRow(painter, item);
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Only entering a row moves the highlight; staying in it or leaving does not.
        const int row = rowAt(event->position().toPoint());
        if (row == m_pointerRow)
            return;
        m_pointerRow = row;
        if (row >= 0 && onHover)
            onHover(row);
    }
    void leaveEvent(QEvent *) override { m_pointerRow = -1; }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A press only arms the row under it; activation waits for the release.
        m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int pressed = std::exchange(m_pressedRow, -1);
        // Activates only when the left button comes up over the row it went down on, so dragging
        // off a row cancels.
        if (event->button() == Qt::LeftButton && pressed >= 0 && rowAt(event->position().toPoint()) == pressed &&
            onActivate)
            onActivate(pressed);
    }
    // Rows span the widget's width, so a resize rebuilds the layout.
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    struct Item {
        bool header = false;
        int index = -1; // flat index of a row
        bool first = false; // the first header sits closer to the top
        QRect rect = {};
        QString title = {};
        QString symbol = {};
        const JumpTarget *target = nullptr;
    };

    static constexpr int padding = 6;
    static constexpr int spacing = 2;

    // 4 above the first header and 12 above later ones to part the sections, then the font's
    // height and 3 below, matching the insets in paintHeader.
    int headerHeight(bool first) const { return (first ? 4 : 12) + int(std::ceil(QFontMetricsF(m_headerFont).height())) + 3; }
    int rowHeight() const
    {
        // 7 padding, the name line, 2 between, the detail line, then 7 padding, with the text
        // heights rounded up together.
        return 7 + int(std::ceil(QFontMetricsF(m_nameFont).height() + 2 + QFontMetricsF(m_detailFont).height())) + 7;
    }

    // Stacks headers and rows from the top padding, with 2 between any two items, at the full
    // width less padding. First-section rows are numbered from 0 and second-section rows from the
    // first section's size, the same flat indices as flatResults. Example: 2 own lists and 3
    // collections give rows 0–1 under My Lists and 2–4 under Curated Lists.
    void relayout()
    {
        m_items.clear();
        const int w = std::max(0, width() - 2 * padding);
        int y = padding;
        auto place = [&](Item item, int h) {
            if (!m_items.isEmpty())
                y += spacing;
            item.rect = QRect(padding, y, w, h);
            y += h;
            m_items.append(item);
        };
        auto section = [&](const QList<JumpTarget> &targets, const QString &title, const QString &symbol, int offset) {
            if (targets.isEmpty())
                return;
            const bool first = m_items.isEmpty();
            // Only the first header placed is marked first, so with no own lists the Curated Lists
            // header takes the smaller top gap.
            place({.header = true, .first = first, .title = title, .symbol = symbol}, headerHeight(first));
            for (qsizetype i = 0; i < targets.size(); ++i)
                place({.index = offset + int(i), .target = &targets[i]}, rowHeight());
        };
        section(m_results.mine, u"My Lists"_s, u"list.bullet.rectangle"_s, 0);
        section(m_results.curated, u"Curated Lists"_s, u"sparkles"_s, int(m_results.mine.size()));
        // No results give height 0; otherwise the bottom padding is added once after the last
        // item.
        m_height = m_items.isEmpty() ? 0 : y + padding;
        updateGeometry();
        update();
    }

    int rowAt(QPoint point) const
    {
        for (const Item &item : m_items)
            if (!item.header && item.rect.contains(point))
                return item.index;
        return -1;
    }

    void paintHeader(QPainter &painter, const Item &item) const
    {
        const QRectF r = QRectF(item.rect).adjusted(10, item.first ? 4 : 12, -10, -3);
        const qreal iconSide = 10.5;
        // The icon sits in a square slot at the left, centred vertically; the title starts 5 after
        // it.
        Symbol::paint(painter, item.symbol, centredSquare(QRectF(r.left(), r.top(), iconSide, r.height()), iconSide),
                      secondaryColour(palette()));
        painter.setFont(m_headerFont);
        painter.setPen(secondaryText(palette()));
        painter.drawText(r.adjusted(iconSide + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item.title);
    }

    void paintRow(QPainter &painter, const Item &item) const
    {
        const JumpTarget &target = *item.target;
        const bool selected = item.index == m_highlight;
        const QRectF r(item.rect);
        const QColor white(Qt::white);
        if (selected)
            painter.fillPath(continuousRoundedRect(r, 8), Palette::brand());
        const QColor text = selected ? white : primaryColour(palette());
        // The detail's grey is tinted until it reads on what lies under it: the brand fill for the
        // highlighted row, the plate for the others.
        const QColor secondary = Contrast::readable(selected ? withAlpha(white, 0.8f) : secondaryColour(palette()),
                                                    selected ? Palette::brand() : plateColour(palette()));
        const QRectF content = r.adjusted(10, 7, -10, -7);

        const QRectF slot(content.left(), content.top(), 24, content.height());
        // Curated entries always have an emoji; own lists get the list symbol in the same 24-wide
        // slot.
        if (target.emoji) {
            painter.setPen(text);
            Emoji::paint(painter, slot, *target.emoji, m_emojiFont, selected ? white : Palette::brand());
        } else {
            Symbol::paint(painter, u"list.bullet.rectangle"_s, centredSquare(slot, 14),
                          selected ? white : Palette::brand());
        }

        qreal right = content.right();
        // The return mark shows only on the highlighted row and takes 11 plus a 12 gap from the
        // right.
        if (selected) {
            const QRectF mark(right - 11, content.center().y() - 5.5, 11, 11);
            Symbol::paint(painter, u"return"_s, mark, withAlpha(white, 0.85f));
            right = mark.left() - 12;
        }
        // Only curated entries carry a category, so only they get the badge. Its width is 7
        // padding, a 9-wide symbol, 3 gap, the label and 7 padding; its radius is half its height,
        // making a capsule.
        if (target.category) {
            const QFontMetricsF metrics(m_badgeFont);
            const QString label = u"Curated"_s;
            const qreal w = 7 + 9 + 3 + metrics.horizontalAdvance(label) + 7;
            const qreal h = 2 + metrics.height() + 2;
            const QRectF badge(right - w, content.center().y() - h / 2, w, h);
            const QColor tint = selected ? white : Palette::brand();
            painter.fillPath(continuousRoundedRect(badge, h / 2),
                             selected ? withAlpha(white, 0.2f) : withAlpha(Palette::brand(), 0.12f));
            Symbol::paint(painter, u"sparkles"_s, centredSquare(QRectF(badge.left() + 7, badge.top(), 9, h), 9), tint);
            painter.setFont(m_badgeFont);
            // On an unhighlighted row, the label's colour is made readable against the badge's
            // tint composited over the base colour.
            painter.setPen(selected ? tint
                                    : Contrast::readable(tint, Contrast::over(withAlpha(Palette::brand(), 0.12f),
                                                                              palette().color(QPalette::Base))));
            painter.drawText(badge.adjusted(7 + 9 + 3, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
            right = badge.left() - 12;
        }

        // The texts take what is left after the flexible space of at least 8.
        const qreal left = slot.right() + 12;
        const qreal textWidth = std::max<qreal>(0, right - 8 - 12 - left);
        const QFontMetricsF nameMetrics(m_nameFont);
        const QFontMetricsF detailMetrics(m_detailFont);
        // The name and detail lines, 2 apart, are centred together vertically in the content.
        const qreal top = content.center().y() - (nameMetrics.height() + 2 + detailMetrics.height()) / 2;
        painter.setFont(m_nameFont);
        painter.setPen(text);
        painter.drawText(QRectF(left, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(target.name, Qt::ElideRight, textWidth));
        painter.setFont(m_detailFont);
        painter.setPen(secondary);
        painter.drawText(QRectF(left, top + nameMetrics.height() + 2, textWidth, detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(target.detail, Qt::ElideRight, textWidth));
    }

    Results m_results;
    QList<Item> m_items;
    int m_height = 0;
    // Flat index of the highlighted row; 0, the best match, until something moves it.
    int m_highlight = 0;
    // The row under the pointer, -1 when none; only a change of it reports a hover.
    int m_pointerRow = -1;
    int m_pressedRow = -1;
    QFont m_headerFont, m_nameFont, m_detailFont, m_emojiFont, m_badgeFont;
};

} // namespace quickjump

QuickJumpPalette::QuickJumpPalette(Store &store, QWidget *host, QuickJumpOptions options)
    : QWidget(host), m_store(store), m_defaults(options.defaults ? *options.defaults : Defaults::shared()), m_host(host)
{
    // Registers the accessibility factory before the result list is created.
    installQuickJumpAccessibility();
    m_panel = new Panel(this);
    m_panel->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *fieldRow = new QWidget(m_panel);
    auto *row = new QHBoxLayout(fieldRow);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    row->addWidget(new SymbolView(u"magnifyingglass"_s, 16, secondaryColour, fieldRow), 0, Qt::AlignVCenter);
    m_field = new QLineEdit(fieldRow);
    m_field->setFrame(false);
    m_field->setFont(systemFont(QFont(), 18));
    m_field->setPlaceholderText(tr("Jump to a list…"));
    m_field->setAccessibleName(tr("Jump to a list"));
    QPalette fieldPalette = m_field->palette();
    // A transparent base lets the panel's plate show behind the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    // The empty field's hint reads on the panel, as its other small texts do.
    style::followPlaceholderColour(m_field, [](const QWidget *w) { return secondaryText(w->palette()); });
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(new KeyCap(fieldRow), 0, Qt::AlignVCenter);
    column->addWidget(fieldRow);
    column->addWidget(new Divider(m_panel));

    m_empty = new QLabel(m_panel);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMargin(22); // unlike contents margins, counted in its size hint
    m_empty->setFont(systemFont(QFont(), 12));
    // Taken again on a light/dark switch.
    style::followTextColour(m_empty, [](const QWidget *w) { return secondaryText(w->palette()); });
    column->addWidget(m_empty);

    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The list is resized with the viewport, so its rows take the scroll area's width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new quickjump::ResultList(m_scroll);
    m_list->setAccessibleName(tr("Lists"));
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the panel's plate shows through
    // Hovering moves the highlight exactly as the arrow keys do.
    m_list->onHover = [this](int index) { setHighlight(index); };
    m_list->onActivate = [this](int index) {
        const QList<JumpTarget> flat = flatResults();
        // The index is checked against the current results before the entry is opened.
        if (index >= 0 && index < flat.size())
            open(&flat[index]);
    };
    // Clear of the panel's rounded corners, so the scroll bar stays inside.
    auto *scrollRow = new QHBoxLayout;
    scrollRow->setContentsMargins(0, 0, 4, 8);
    scrollRow->addWidget(m_scroll);
    column->addLayout(scrollRow);

    // Set before the textChanged connection, so a preset query does not run that handler; the
    // recompute below ranks it once.
    m_field->setText(options.query);
    // Each edit reranks, scrolls back to the top and highlights the best match.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        recompute();
        m_scroll->verticalScrollBar()->setValue(0);
        setHighlight(0);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &QuickJumpPalette::submit);
    // Store changes rerank without moving the highlight or the scroll position.
    connect(&m_store, &Store::listsChanged, this, &QuickJumpPalette::recompute);
    connect(&m_store, &Store::catalogChanged, this, &QuickJumpPalette::recompute);

    // Watches the host for resizes, so that the backdrop keeps covering it.
    host->installEventFilter(this);
    recompute();
    followHost();
}

QuickJumpPalette::~QuickJumpPalette()
{
    // A palette destroyed while still monitoring takes its application-wide filter down here,
    // which hideEvent would otherwise do.
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

QString QuickJumpPalette::query() const { return m_field->text(); }

// Own lists first, then curated ones: the flat order that highlight indices refer to.
QList<JumpTarget> QuickJumpPalette::flatResults() const { return m_results.mine + m_results.curated; }

QStringList QuickJumpPalette::sectionTitles() const { return m_list->sectionTitles(); }

QRect QuickJumpPalette::rowRect(int index) const
{
    // Gives palette coordinates, and only the part of the row the scroll area shows now. It is
    // empty when the row is unknown, scrolled out of view, or the list is hidden.
    const QRect inList = m_list->rowRect(index);
    if (inList.isEmpty() || !m_scroll->isVisible())
        return {};
    // The viewport's rectangle in the list's coordinates: the window onto the scrolled list.
    const QRect shown(m_list->mapFrom(m_scroll->viewport(), QPoint(0, 0)), m_scroll->viewport()->size());
    const QRect visible = inList.intersected(shown);
    return visible.isEmpty() ? QRect() : QRect(m_list->mapTo(this, visible.topLeft()), visible.size());
}

void QuickJumpPalette::recompute()
{
    // Ranks the field's current text against targets freshly built from the store.
    m_results = quickjump::results(ownTargets(m_store), collectionTargets(m_store), m_field->text());
    m_list->setResults(m_results);
    // The kept index may now lie past the results; Return then opens nothing, and the arrow keys'
    // modulo brings it back in range.
    m_list->setHighlight(m_highlight);
    a11y::announceItemsChanged(m_list);
    // Sized now rather than at the next layout pass, so that moving the
    // highlight right after typing scrolls against the new rows.
    m_list->resize(m_list->width(), m_list->contentHeight());
    layoutPanel();
}

void QuickJumpPalette::setHighlight(int index)
{
    m_highlight = index;
    m_list->setHighlight(index);
    // Reports the highlighted row to assistive technology as focused.
    a11y::announceFocus(m_list, true);
    const QRect row = m_list->rowRect(index);
    // Scrolls just enough to keep the row's centre in view, with half a row of margin above and
    // below.
    if (!row.isEmpty())
        m_scroll->ensureVisible(row.center().x(), row.center().y(), 0, row.height() / 2);
}

void QuickJumpPalette::submit()
{
    const QList<JumpTarget> flat = flatResults();
    // Return with no results, or with a highlight past them, does nothing.
    if (m_highlight >= 0 && m_highlight < flat.size())
        open(&flat[m_highlight]);
}

void QuickJumpPalette::open(const JumpTarget *target)
{
    if (!target)
        return;
    // Selecting reorders the lists, which rebuilds the results: keep a copy.
    const JumpTarget entry = *target;
    // A curated entry first marks the curated section expanded and its category open in the stored
    // defaults.
    if (const auto collectionId = entry.item.featuredId())
        openCuratedPlace(*collectionId);
    m_store.setSelection(entry.item);
    // Through presentQuickJump this clears the trigger, which hides this palette and schedules its
    // deletion.
    emit dismissed();
}

void QuickJumpPalette::openCuratedPlace(const QString &collectionId)
{
    // The first group holding the collection has its category id added once to the comma-separated
    // list, so repeated opens do not duplicate it; a collection found in no group changes nothing.
    for (const FeaturedGroup &group : m_store.featuredGroups()) {
        const bool holds = std::ranges::any_of(group.collections, [&](const FeaturedCatalog::Collection &c) {
            return c.id == collectionId;
        });
        if (!holds)
            continue;
        m_defaults.setValue(curatedExpandedKey, true);
        QStringList open = m_defaults.stringValue(openCategoriesKey).split(u',', Qt::SkipEmptyParts);
        if (!open.contains(group.category.id))
            open.append(group.category.id);
        m_defaults.setValue(openCategoriesKey, open.join(u','));
        return;
    }
}

bool QuickJumpPalette::focusNextPrevChild(bool)
{
    // Tab and Backtab always bring focus back to the field and never leave the palette.
    m_field->setFocus(Qt::TabFocusReason);
    return true;
}

void QuickJumpPalette::layoutPanel()
{
    const bool empty = m_results.mine.isEmpty() && m_results.curated.isEmpty();
    if (empty) {
        // The query gives way in its middle, so both of its ends stay readable.
        const QFontMetricsF metrics(m_empty->font());
        const QString frame = tr("No list matches “%1”");
        // The frame's own width, measured with an empty argument, plus 4 of slack, is taken off
        // the panel's width less the label's margins; what remains is room for the query.
        const qreal room = panelWidth - 2 * m_empty->margin() - metrics.horizontalAdvance(frame.arg(QString())) - 4;
        m_empty->setText(frame.arg(metrics.elidedText(m_field->text(), Qt::ElideMiddle, std::max<qreal>(room, 0))));
    }
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // Capped at maxListHeight, past which the list scrolls inside the area.
    m_scroll->setFixedHeight(std::min(m_list->contentHeight(), maxListHeight));
    // The panel is as tall as what it shows now, not as the last layout pass had it.
    m_panel->layout()->invalidate();
    // The fixed height is what the layout asks for now: the field row, the divider, and either the
    // message or the scroll area.
    m_panel->setFixedHeight(m_panel->layout()->sizeHint().height());
    // Centred horizontally in the palette, a fixed panelTop below its top.
    m_panel->move((width() - panelWidth) / 2, panelTop);
}

void QuickJumpPalette::followHost()
{
    // Covers the whole host; without a host the palette keeps its geometry and only recentres the
    // panel.
    if (m_host)
        setGeometry(m_host->rect());
    m_panel->move((width() - panelWidth) / 2, panelTop);
}

bool QuickJumpPalette::handleKey(QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    // An open menu or editor, in whichever window, moves and closes with
    // these keys itself.
    if ((key->modifiers() & commandKeys) || QApplication::activePopupWidget())
        return false;
    const int code = key->key();
    // Only Up, Down and Escape are taken; everything else, Return included, reaches the field.
    if (code != Qt::Key_Up && code != Qt::Key_Down && code != Qt::Key_Escape)
        return false;
    // Claim the key before any shortcut does, then act on the press itself.
    event->accept();
    // The ShortcutOverride is only claimed; acting just on the KeyPress that follows moves the
    // highlight once per press.
    if (event->type() != QEvent::KeyPress)
        return true;
    if (code == Qt::Key_Escape) {
        emit dismissed();
        return true;
    }
    const int count = int(m_results.mine.size() + m_results.curated.size());
    // Wraps round both ends: with 5 rows, Down from 4 goes to 0 and Up from 0 goes to 4; adding
    // count keeps the sum non-negative before the modulo.
    if (count > 0)
        setHighlight((m_highlight + (code == Qt::Key_Down ? 1 : -1) + count) % count);
    return true;
}

bool QuickJumpPalette::eventFilter(QObject *watched, QEvent *event)
{
    // Host resizes are followed but not consumed.
    if (watched == m_host && event->type() == QEvent::Resize) {
        followHost();
        return false;
    }
    // Keys are taken application-wide only while the palette is shown, whichever widget they are
    // headed for.
    if (m_monitoring && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return handleKey(event);
    return false;
}

void QuickJumpPalette::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), backdrop);
}

void QuickJumpPalette::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Presses on the panel are accepted by the panel and never arrive here, so only a press on the
    // backdrop dismisses.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        emit dismissed();
}

void QuickJumpPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first non-spontaneous show starts monitoring; spontaneous shows and repeats change
    // nothing.
    if (event->spontaneous() || m_monitoring)
        return;
    // Raised above the host's other children, so that the backdrop covers them.
    raise();
    QWidget *focus = QApplication::focusWidget();
    // Remembers the focus only when it was in this window and outside the palette, to hand it back
    // on hide.
    if (focus && focus->window() == window() && !isAncestorOf(focus))
        m_previousFocus = focus;
    qApp->installEventFilter(this);
    m_monitoring = true;
    // Typing goes to the field from the first key on.
    QTimer::singleShot(0, this, [this] {
        // Deferred to the event loop, and skipped when the palette was hidden meanwhile.
        if (isVisible())
            m_field->setFocus(Qt::OtherFocusReason);
    });
}

void QuickJumpPalette::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Mirrors showEvent: only a non-spontaneous hide of a monitoring palette stops the filter and
    // returns focus.
    if (event->spontaneous() || !m_monitoring)
        return;
    qApp->removeEventFilter(this);
    m_monitoring = false;
    // The earlier focus widget is held by QPointer and gets focus back only while it still exists
    // and is visible and enabled.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void presentQuickJump(QuickJumpTrigger &trigger, Store &store, QWidget *content, QuickJumpOptions options)
{
    // Shared by every copy of the handler, so each sees the live palette; the QPointer empties
    // itself when the palette is destroyed.
    auto current = std::make_shared<QPointer<QuickJumpPalette>>();
    // trigger and store are captured by reference, so they must outlive content, whose lifetime
    // bounds the connection.
    auto follow = [&trigger, &store, content, options, current](bool presented) {
        // Any earlier palette is hidden and deleted later, so presenting again replaces it and
        // dismissing leaves none.
        if (QuickJumpPalette *old = current->data()) {
            old->hide();
            old->deleteLater();
            current->clear();
        }
        if (!presented)
            return;
        // Each presentation starts afresh from options.query and the store's current lists.
        auto *palette = new QuickJumpPalette(store, content, options);
        *current = palette;
        // Dismissing by Escape, a backdrop press or opening an entry clears the trigger, which
        // returns here and removes this palette.
        QObject::connect(palette, &QuickJumpPalette::dismissed, &trigger, [&trigger] { trigger.setPresented(false); });
        palette->show();
    };
    QObject::connect(&trigger, &QuickJumpTrigger::presentedChanged, content, follow);
    // Catches a trigger that was already presented before this call.
    if (trigger.isPresented())
        follow(true);
}

} // namespace kv

#include "QuickJumpPalette.moc"
