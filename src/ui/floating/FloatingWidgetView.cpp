/*
 * Builds one floating widget panel: a rounded card holding a header, a one-time shortcut tip, a
 * chart area and a footer, with the window dragged or resized by the card. render() runs on every
 * model or store change and on a 30-second timer, and pulls fresh state each time. It rebuilds the
 * chart area as exactly one of chart, spinner, placeholder text or "unavailable" note, and
 * restarts the model's reload loop when the reload key changes while the panel is visible. Hover
 * runs an animation of m_hoverAmount from 0 to 1, which grows the card, fades the controls and
 * shows the footer. The static rule functions compute texts and selections without drawing. Every
 * entry point checks m_store first and does nothing once the store is gone.
 */
#include "ui/floating/FloatingWidgetView.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "platform/GlobalHotKey.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/NamedTimer.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/Spinner.h"
#include "ui/common/SymbolIcon.h"
#include "ui/floating/WidgetChart.h"
#include "ui/floating/WidgetManager.h"
#include "ui/floating/WidgetModel.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Padding between the card's edge and its contents. setHoverAmount scales it with the card and
// adds it to the inset.
constexpr int cardPadLeft = 12, cardPadTop = 10, cardPadRight = 12, cardPadBottom = 9;
// Screen distance the pointer must travel from the press before the window moves, so a plain click
// never shifts the panel.
constexpr qreal dragThreshold = 2;
// At full hover the card is 1.2% larger: a 280-pixel-wide card becomes about 283.4 pixels wide.
constexpr qreal hoverScale = 1.012;

// The painter and the size hint both use this one font, so the measured width matches the drawn
// text.
QFont textControlFont() { return style::font(10.5, QFont::DemiBold); }

Qt::CursorShape resizeCursor(Qt::Edges edges)
{
    // The corners are tested first because each corner pair also matches the single-edge tests
    // below. For example, Left|Top would otherwise get SizeHorCursor. No edges gives the arrow.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

// `frame` with its `edges` moved by `by`, no smaller than `minimum`: the
// opposite edges stay where they are.
QRect resized(const QRect &frame, Qt::Edges edges, QPoint by, QSize minimum)
{
    // Example: left 100, right 399 (width 300), minimum width 200, by.x = +150. The new left is
    // min(250, 399 + 1 - 200) = 200, leaving width 200. The right and bottom edges clamp the same
    // way with max.
    QRect r = frame;
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(frame.left() + by.x(), frame.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(frame.right() + by.x(), frame.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(frame.top() + by.y(), frame.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(frame.bottom() + by.y(), frame.top() + minimum.height() - 1));
    return r;
}

// A text button without chrome in the brand colour ("Got it"), with the
// header controls' focus ring.
WidgetControl *textControl(const QString &text, QWidget *parent)
{
    // The painter runs inside WidgetControl::paintEvent, so the control's opacity applies. The
    // brand colour is adjusted to stay readable on the card colour.
    auto *control = new WidgetControl(
        [](QPainter &p, const QRectF &r, const WidgetControl &c) {
            p.setFont(textControlFont());
            p.setPen(Contrast::readable(Palette::brand(), WidgetChart::cardColour(c.palette())));
            p.drawText(r, Qt::AlignCenter, c.text());
        },
        parent);
    control->setText(text);
    const QFontMetrics metrics(textControlFont());
    // The extra 10 and 4 pixels leave room around the text for the focus ring, which is drawn 1
    // pixel inside the control.
    control->setSizeHint(QSize(metrics.horizontalAdvance(text) + 10, metrics.height() + 4));
    return control;
}

// Starts a task without waiting for it; `then` runs when it has finished.
QCoro::Task<void> then(QCoro::Task<void> task, std::function<void()> done)
{
    // done runs only after the awaited task completes.
    co_await std::move(task);
    done();
}
// Accepts the task by value and keeps no handle, so the caller cannot await it afterwards.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

// Controls and the menu keep their clicks; everything else on the card drags.
bool isControl(QObject *object)
{
    // Walks up from the widget to its window. Any button ancestor (WidgetControl is one) counts,
    // so a press on a control's child still clicks. Stopping at the window keeps a popup's buttons
    // from matching through their owner.
    for (auto *w = qobject_cast<QWidget *>(object); w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

// --- Controls ----------------------------------------------------------------

WidgetControl::WidgetControl(Painter painter, QWidget *parent) : QAbstractButton(parent), m_painter(std::move(painter))
{
    // Strong focus lets Tab reach every control. The arrow cursor keeps the view's resize cursor
    // off the controls.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // The ring marks where the keyboard is, not where the window put focus first.
    trackKeyboardFocus(this);
    clickOnReturn(this);
}

void WidgetControl::setOpacity(qreal opacity)
{
    // setHoverAmount sets the opacity on every animation frame and every render, so an unchanged
    // value skips the repaint.
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void WidgetControl::setSizeHint(QSize size)
{
    m_size = size;
    // updateGeometry tells the layout to read the new hint.
    updateGeometry();
}

void WidgetControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the keyboard on it the control shows what it is, hovered or not:
    // a ring around nothing would say nothing.
    const bool ring = hasKeyboardFocus(*this);
    // The ring's opacity overrides m_opacity, so a faded control still shows clearly when it has
    // the keyboard.
    p.setOpacity(ring ? 1.0 : m_opacity);
    if (m_painter)
        m_painter(p, QRectF(rect()), *this);
    if (ring) {
        p.setPen(QPen(Palette::brand(), 1.5));
        p.setBrush(Qt::NoBrush);
        // The 1-pixel inset keeps the 1.5-pixel pen from being clipped at the control's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// --- Rules ---------------------------------------------------------------------

QString FloatingWidgetView::subtitle(const std::optional<ComparisonList> &list, const QSet<QString> &pins, qint64 topN)
{
    // Without pins, shown = the top N plus the benchmark. Example: 15 tickers without the
    // benchmark SPY, so extra = 1 and total = 16. With topN 10, drawn = 10 and shown = 11, giving
    // "11 of 16 · vs SPY". A benchmark already in the list adds nothing.
    if (!list)
        return QStringLiteral("Pick a list from ⋯");
    QString count;
    if (!pins.isEmpty()) {
        count = QString::number(pins.size()) + QStringLiteral(" highlighted");
    } else {
        const qsizetype extra = list->tickers.contains(list->benchmark) ? 0 : 1;
        const qsizetype total = list->tickers.size() + extra;
        // The clamp keeps a negative topN at 0 (shown is then just the benchmark) and a large one
        // at the ticker count.
        const qsizetype drawn = qsizetype(std::clamp<qint64>(topN, 0, list->tickers.size()));
        const qsizetype shown = std::min(drawn + extra, total);
        count = QString::number(shown) + QStringLiteral(" of ") + QString::number(total);
    }
    return count + QStringLiteral(" · vs ") + list->benchmark;
}

QString FloatingWidgetView::age(const QDateTime &date, const QDateTime &now)
{
    // Integer division truncates: 119 s gives "1m", 3599 s gives "59m", 3600 s gives "1h", 5399 s
    // gives "1h". A date after now gives a negative count, hence "now".
    const qint64 minutes = date.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("now");
    if (minutes <= 59)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QLatin1Char('h');
}

QString FloatingWidgetView::refreshHelp(const WidgetModel &model)
{
    // Each part appears only when its time is known. The refresh sentence is always last.
    QStringList parts;
    if (model.updatedAt())
        parts.append(QStringLiteral("Updated ") + MarketTime::time(*model.updatedAt()));
    if (model.comparison() && model.comparison()->lastQuote)
        parts.append(QStringLiteral("Last quote ") + MarketTime::dateTime(*model.comparison()->lastQuote));
    parts.append(QStringLiteral("Refreshes every 5 minutes. Click to refresh now."));
    return parts.join(QStringLiteral(" · "));
}

QString FloatingWidgetView::reloadKey(const WidgetModel &model, const std::optional<ComparisonList> &list)
{
    // Any change of item, timeframe, benchmark or tickers yields a new key and so a reload. topN
    // and pins are not in the key: changing them redraws without loading. With no list, the last
    // two fields are empty.
    return QStringList{model.item().key(), rawValue(model.timeframe()), list ? list->benchmark : QString(),
                       list ? list->tickers.join(QLatin1Char(',')) : QString()}
        .join(QLatin1Char('|'));
}

WidgetSelection FloatingWidgetView::select(const Comparison &comparison, const ComparisonList &list,
                                           const QSet<QString> &pins, qint64 topN, const QPalette &palette)
{
    // Pins replace the top N entirely. Otherwise the first topN rows, in the comparison's own
    // order, are shown.
    QSet<QString> shown = pins;
    if (pins.isEmpty())
        for (qsizetype i = 0; i < qsizetype(std::clamp<qint64>(topN, 0, comparison.rows.size())); ++i)
            shown.insert(comparison.rows[i].ticker);
    // The benchmark series always passes the filter. A ticker with several series keeps the colour
    // of its first one.
    WidgetSelection selection;
    for (const ChartSeries &s : comparison.series) {
        if (!s.isBenchmark && !shown.contains(s.ticker))
            continue;
        selection.series.append(s);
        if (selection.colors.contains(s.ticker))
            continue;
        QColor colour;
        if (s.isBenchmark) {
            colour = palette.color(QPalette::WindowText);
            colour.setAlphaF(0.55);
        } else if (const qsizetype at = list.tickers.indexOf(s.ticker); at >= 0) {
            colour = Palette::seriesColor(at);
        } else {
            colour = palette.color(QPalette::PlaceholderText);
        }
        selection.colors.insert(s.ticker, colour);
    }
    return selection;
}

FooterCounts FloatingWidgetView::footerCounts(const Comparison &comparison)
{
    FooterCounts counts;
    counts.rows = int(comparison.rows.size());
    // Only finite positive values count as beating the benchmark. Zero, negative, NaN, infinite or
    // missing values do not.
    for (const RankRow &row : comparison.rows)
        if (row.vsBenchmark && std::isfinite(*row.vsBenchmark) && *row.vsBenchmark > 0)
            ++counts.beat;
    // The leader is the first row. With no rows it stays empty and rows is 0.
    if (!comparison.rows.isEmpty())
        counts.leader = comparison.rows.first();
    return counts;
}

// --- The view -------------------------------------------------------------------

FloatingWidgetView::FloatingWidgetView(WidgetModel &model, Store &store, WidgetManager &manager,
                                       WidgetReadout &readout, Defaults &defaults, Environment environment,
                                       QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_store(&store),
      m_manager(manager),
      m_readout(readout),
      m_defaults(defaults),
      m_environment(environment),
      m_showsTip(!defaults.boolValue(tipSeenKey, false)),
      m_hovering(environment.hover),
      m_hoverAmount(environment.hover ? 1 : 0)
{
    setAttribute(Qt::WA_Hover);
    m_layout = new QVBoxLayout(this);
    // These are the margins at scale 1. The setHoverAmount call at the end recomputes them for the
    // starting hover.
    m_layout->setContentsMargins(m_inset + cardPadLeft, m_inset + cardPadTop, m_inset + cardPadRight,
                                 m_inset + cardPadBottom);
    m_layout->setSpacing(6);

    m_header = new WidgetHeader(this);
    m_layout->addWidget(m_header);
    // Tab order: refresh, pin, menu, then the tip's "Got it" or the unavailable note's buttons.
    setTabOrder(m_header->refresh(), m_header->pin());
    setTabOrder(m_header->pin(), m_header->menu());
    connect(m_header->refresh(), &QAbstractButton::clicked, this, &FloatingWidgetView::refreshNow);
    connect(m_header->pin(), &QAbstractButton::clicked, this, [this] { m_model.setPinned(!m_model.pinned()); });
    connect(m_header->menu(), &QAbstractButton::clicked, this, [this] {
        // The menu is built from store data, so nothing opens once the store is gone.
        if (!m_store)
            return;
        QMenu *menu = buildMenu(this);
        popupMenu(menu, m_header->menu());
    });

    if (m_showsTip) {
        auto *tip = new QWidget(this);
        tip->setObjectName(QStringLiteral("shortcutTip"));
        auto *row = new QHBoxLayout(tip);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(6);
        auto *symbol = new QLabel(tip);
        symbol->setPixmap(Symbol::icon(u"keyboard", Palette::brand(), 14).pixmap(14, 14));
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *text = new QLabel(tip);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(style::font(10.5));
        // The label shows rich text, so the shortcut text is escaped before it is inserted.
        text->setText(QStringLiteral("Press <b>%1</b> in any app to bring your widgets to the front.")
                          .arg(shortcutText(GlobalHotKey::sequence()).toHtmlEscaped()));
        row->addWidget(text, 1);
        WidgetControl *gotIt = textControl(QStringLiteral("Got it"), tip);
        gotIt->setObjectName(QStringLiteral("gotIt"));
        row->addWidget(gotIt, 0, Qt::AlignVCenter);
        connect(gotIt, &QAbstractButton::clicked, this, &FloatingWidgetView::dismissTip);
        setTabOrder(m_header->menu(), gotIt);
        tip->installEventFilter(this);
        m_tip = tip;
        m_layout->addWidget(tip);
    }

    m_chartArea = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(m_chartArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_chartArea, 1);

    m_footer = new WidgetFooter(this);
    m_layout->addWidget(m_footer);

    // Each animation frame passes the running value to setHoverAmount, moving it between 0 and 1
    // over 180 ms.
    m_hoverAnimation.setDuration(hoverAnimationMs);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setHoverAmount(value.toReal()); });

    connect(&m_model, &WidgetModel::changed, this, &FloatingWidgetView::render);
    connect(&store, &Store::listsChanged, this, &FloatingWidgetView::render);
    connect(&store, &Store::catalogChanged, this, &FloatingWidgetView::render);
    connect(&store, &Store::highlightsChanged, this, &FloatingWidgetView::render);
    // The age label counts up between loads.
    auto *ageTick = new QTimer(this);
    ageTick->setInterval(30000);
    connect(ageTick, &QTimer::timeout, this, &FloatingWidgetView::render);
    ageTick->start();

    // Installs the filter on the view and every existing child widget. Later children are caught
    // by childEvent and ChildAdded. render must run before setHoverAmount, which reads whether a
    // chart is drawn.
    watch(this);
    render();
    setHoverAmount(m_hoverAmount);
}

FloatingWidgetView::~FloatingWidgetView()
{
    // Closing the widget ends its loop; nothing is reported.
    m_model.stopLoop();
}

std::optional<ComparisonList> FloatingWidgetView::list() const
{
    // With the store gone there is no list, and render and the actions stop early.
    return m_store ? m_store->list(m_model.item()) : std::nullopt;
}

QSet<QString> FloatingWidgetView::pins() const
{
    return m_store ? m_store->highlights().value(m_model.item().key()) : QSet<QString>();
}

bool FloatingWidgetView::itemGone() const
{
    // Returns false while the store is gone or the list still resolves.
    if (!m_store || list())
        return false;
    const SidebarItem &item = m_model.item();
    if (item.isList())
        return true;
    // Until the catalogue has come, a collection may still be on its way.
    const auto id = item.featuredId();
    // A collection with no id or an empty id is gone at once. Otherwise it counts as gone only
    // once the catalogue has arrived: with the catalogue still empty, the spinner stays.
    return !id || id->isEmpty() || !m_store->catalog().collections.isEmpty();
}

QString FloatingWidgetView::placeholderText() const { return m_placeholderText ? m_placeholderText->text() : QString(); }

void FloatingWidgetView::render()
{
    if (!m_store)
        return;
    // Everything is read afresh, so calling render again with unchanged state changes nothing on
    // screen.
    const auto list = this->list();
    const QSet<QString> pins = this->pins();

    // Header.
    const SidebarItem &item = m_model.item();
    std::optional<QString> emoji;
    // The emoji comes from the first catalogue collection with the item's id. The label hides when
    // none is found or the emoji is empty.
    if (const auto id = item.featuredId())
        for (const auto &collection : m_store->catalog().collections)
            if (collection.id == *id) {
                emoji = collection.emoji;
                break;
            }
    m_header->emoji()->setVisible(emoji && !emoji->isEmpty());
    m_header->emoji()->setText(emoji.value_or(QString()));
    m_header->title()->setText(list ? list->name : QStringLiteral("List unavailable"));
    // The period of what is drawn; with nothing drawn, the period asked for.
    m_header->setChip(rawValue(m_model.comparison() && m_model.shownTimeframe() ? *m_model.shownTimeframe()
                                                                                : m_model.timeframe()));
    m_header->subtitle()->setText(subtitle(list, pins, m_model.topN()));
    // The refresh spinner shows for a manual refresh as well as for any load the model runs.
    m_header->setRefresh(m_refreshing || m_model.isLoading(),
                         m_model.updatedAt() ? age(*m_model.updatedAt(), QDateTime::currentDateTimeUtc()) : QString());
    a11y::setRichToolTip(m_header->refresh(), style::plainTooltip(refreshHelp(m_model)));
    m_header->setPinned(m_model.pinned());
    m_header->pin()->setToolTip(
        m_model.pinned() ? QStringLiteral("Pinned: floats above all windows. Click to let it sit among normal windows.")
                         : QStringLiteral("Unpinned: ") + shortcutText(GlobalHotKey::sequence())
                               + QStringLiteral(" brings widgets to the front. Click to keep it on top."));
    m_header->refresh()->setAccessibleName(QStringLiteral("Refresh"));
    m_header->pin()->setAccessibleName(m_model.pinned() ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    m_header->menu()->setAccessibleName(QStringLiteral("Widget menu"));

    renderChartArea(list, pins);

    if (m_model.comparison() && list)
        m_footer->setContent(*m_model.comparison(), list->benchmark);
    // A failed reload leaves the last chart: the footer says what went wrong.
    m_footer->setError(m_model.comparison() && list ? m_model.error() : std::nullopt);
    // Rerun here because footer visibility depends on whether a chart is drawn, which
    // renderChartArea may just have changed.
    setHoverAmount(m_hoverAmount);

    followReloadKey(list);
}

void FloatingWidgetView::popupMenu(QMenu *menu, QWidget *below)
{
    // Each click builds a new menu, and this frees it once it closes. It pops up at the
    // bottom-left corner of the control.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(below->mapToGlobal(QPoint(0, below->height())));
    // From the keyboard, the menu opens with its first entry ready; after a
    // click nothing is chosen yet (a ready List entry would open its submenu).
    if (hasKeyboardFocus(*below))
        menu->setActiveAction(menu->actions().value(0));
}

void FloatingWidgetView::showUnavailable()
{
    // Built once. renderChartArea deletes it when the item comes back, and a later loss builds it
    // again.
    if (m_unavailable)
        return;
    auto *box = new QWidget(m_chartArea);
    box->setObjectName(QStringLiteral("unavailable"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch(1);
    auto *note = new QLabel(m_model.item().isList() ? QStringLiteral("This list was deleted.")
                                                    : QStringLiteral("This collection is no longer available."),
                            box);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setFont(style::font(11));
    style::followTextColour(note, style::placeholder);
    // The ignored width lets the text wrap to the area's width instead of widening the panel.
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(note);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    WidgetControl *choose = textControl(QStringLiteral("Choose a List"), box);
    choose->setObjectName(QStringLiteral("chooseList"));
    WidgetControl *close = textControl(QStringLiteral("Close Widget"), box);
    close->setObjectName(QStringLiteral("closeWidget"));
    row->addWidget(choose);
    row->addWidget(close);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // Opens the same list entries as the widget menu's List submenu, below the button.
    connect(choose, &QAbstractButton::clicked, this, [this, choose] {
        if (!m_store)
            return;
        auto *lists = new QMenu(this);
        addListEntries(lists);
        popupMenu(lists, choose);
    });
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Closing deletes this view: it happens once the click is done.
        QMetaObject::invokeMethod(&m_manager, [manager = &m_manager, id = m_model.id()] { manager->close(id); },
                                  Qt::QueuedConnection);
    });
    setTabOrder(m_header->menu(), choose);
    setTabOrder(choose, close);
    m_chartArea->layout()->addWidget(box);
    m_unavailable = box;
}

void FloatingWidgetView::renderChartArea(const std::optional<ComparisonList> &list, const QSet<QString> &pins)
{
    QLayout *area = m_chartArea->layout();
    if (!list && itemGone()) {
        // Nothing will load: say so instead of spinning for good.
        delete m_chart.data();
        delete m_placeholderText.data();
        delete m_placeholderSpinner.data();
        showUnavailable();
        return;
    }
    delete m_unavailable.data();
    // The chart survives renders and only gets new data. The hover position is used only when the
    // chart is first made.
    if (m_model.comparison() && list) {
        delete m_placeholderText.data();
        delete m_placeholderSpinner.data();
        if (!m_chart) {
            m_chart = new WidgetChart(&m_readout, m_environment.hoverPosition, m_chartArea);
            watch(m_chart);
            area->addWidget(m_chart);
        }
        const Comparison &comparison = *m_model.comparison();
        const WidgetSelection selection = select(comparison, *list, pins, m_model.topN(), palette());
        // The fourth argument is true when the interval name ends in "min".
        m_chart->setData(selection.series, selection.colors, comparison.interval,
                         comparison.interval.endsWith(QStringLiteral("min")), comparison.tradingDates,
                         comparison.readoutDates);
        return;
    }
    delete m_chart.data();
    QString text;
    // An error wins over the empty-list note. With neither, the model is taken to be loading and a
    // spinner stands in.
    if (m_model.error())
        text = *m_model.error();
    else if (list && list->tickers.isEmpty())
        text = QStringLiteral("This list has no tickers yet");
    if (text.isEmpty()) {
        delete m_placeholderText.data();
        if (!m_placeholderSpinner) {
            m_placeholderSpinner = new Spinner(16, m_chartArea);
            area->addWidget(m_placeholderSpinner);
            area->setAlignment(m_placeholderSpinner, Qt::AlignCenter);
        }
        return;
    }
    delete m_placeholderSpinner.data();
    if (!m_placeholderText) {
        m_placeholderText = new QLabel(m_chartArea);
        m_placeholderText->setTextFormat(Qt::PlainText);
        m_placeholderText->setWordWrap(true);
        m_placeholderText->setAlignment(Qt::AlignCenter);
        m_placeholderText->setFont(style::font(11));
        style::followTextColour(m_placeholderText, style::placeholder);
        // Expanding height centres the text in the whole chart area.
        m_placeholderText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        area->addWidget(m_placeholderText);
    }
    m_placeholderText->setText(text);
}

void FloatingWidgetView::followReloadKey(const std::optional<ComparisonList> &list)
{
    if (!m_store)
        return;
    const QString key = reloadKey(m_model, list);
    // The same key is ignored while a loop runs or while hidden. A hidden panel records the key
    // but starts nothing. showEvent then calls again with m_loopStarted still false, so the same
    // key passes and the loop starts.
    if (key == m_reloadKey && (m_loopStarted || !isVisible()))
        return;
    m_reloadKey = key;
    // Nothing here sets m_loopStarted back to false.
    if (!isVisible())
        return;
    // A new key: the running loop is cancelled and a new one loads at once.
    m_loopStarted = true;
    m_model.startLoop(*m_store);
}

void FloatingWidgetView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loopStarted)
        followReloadKey(list());
}

void FloatingWidgetView::refreshNow()
{
    if (!m_store)
        return;
    m_refreshing = true;
    render();
    // Two finishers share the count: the minimum-spin timer and the load. Only the second clears
    // the spinner. Example: the load ends at 200 ms (count 1), then the timer fires at 700 ms
    // (count 0). self guards against a view deleted while loading.
    auto pending = std::make_shared<int>(2);
    const auto finished = [self = QPointer(this), pending] {
        if (--*pending > 0 || !self)
            return;
        self->m_refreshing = false;
        self->render();
    };
    startNamedSingleShot(this, QStringLiteral("minimumSpin"), std::chrono::milliseconds(minimumSpinnerMs), finished);
    detach(then(m_model.load(*m_store), finished));
}

void FloatingWidgetView::dismissTip()
{
    m_showsTip = false;
    // deleteLater because this runs inside the click signal of "Got it", a child of the tip. m_tip
    // is nulled at once so paintEvent stops tinting it. The stored flag keeps the tip off widgets
    // made later.
    if (m_tip)
        m_tip->deleteLater();
    m_tip = nullptr;
    m_defaults.setValue(tipSeenKey, true);
}

void FloatingWidgetView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The animation restarts from the current amount, so reversing halfway fades back smoothly
    // without a jump.
    m_hoverAnimation.stop();
    m_hoverAnimation.setStartValue(m_hoverAmount);
    m_hoverAnimation.setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation.start();
    render();
}

void FloatingWidgetView::setHoverAmount(qreal amount)
{
    m_hoverAmount = amount;
    m_header->menu()->setOpacity(amount);
    // The pin never fades below half, and stays fully opaque while pinned. The menu and footer
    // fade with the hover.
    m_header->pin()->setOpacity(std::max(amount, m_model.pinned() ? 1.0 : 0.5));
    m_footer->setOpacity(amount);
    const bool drawn = m_model.comparison() && list();
    // The footer needs a drawn chart. It then stays visible while hovering, while fading out
    // (amount > 0), or while it shows an error.
    const bool footer = drawn && (m_hovering || amount > 0 || m_footer->error());
    if (m_footer->isVisible() != footer)
        m_footer->setVisible(footer);
    // The card grows about its centre, its contents with it.
    const QRectF card = cardRect();
    const qreal scale = cardScale();
    // Example: a 300×200 window, inset 10, amount 1. The rest card spans 10 to 290 horizontally;
    // scaled by 1.012 its left is 8.32. The left margin is round(8.32 + 12 × 1.012) = 20, against
    // 22 at rest.
    m_layout->setContentsMargins(qRound(card.left() + cardPadLeft * scale),
                                 qRound(card.top() + cardPadTop * scale),
                                 qRound(width() - card.right() + cardPadRight * scale),
                                 qRound(height() - card.bottom() + cardPadBottom * scale));
    update();
}

qreal FloatingWidgetView::cardScale() const
{
    // A card that fills its window has no room to grow.
    return m_inset > 0 ? 1 + (hoverScale - 1) * m_hoverAmount : 1;
}

void FloatingWidgetView::setCardInset(int inset)
{
    if (inset == m_inset)
        return;
    // The margins depend on the inset, so they are recomputed.
    m_inset = inset;
    setHoverAmount(m_hoverAmount);
}

QRectF FloatingWidgetView::cardRect() const
{
    // The card grows about the centre of the inset rectangle. Example: rest width 280 centred at
    // 150 gives width 283.36 from 8.32.
    const QRectF rest = QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    const qreal scale = cardScale();
    const QSizeF size = rest.size() * scale;
    return QRectF(rest.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void FloatingWidgetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The margins depend on the view's size, so every resize recomputes them.
    setHoverAmount(m_hoverAmount);
}

void FloatingWidgetView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FloatingWidgetView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void FloatingWidgetView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal a = m_hoverAmount;
    const QRectF card = cardRect();
    if (m_inset > 0) {
        // The shadow deepens with hover: opacity 0.14 to 0.22, blur 10 to 14, always 4 pixels
        // down.
        paintSoftShadow(p, card, cardRadius, 0.14 + 0.08 * a, 10 + 4 * a, QPointF(0, 4));
        p.fillPath(continuousRoundedRect(card, cardRadius), WidgetChart::cardColour(palette()));
    } else {
        // Not a pixel left transparent: the window's mask cuts the corners.
        p.fillRect(rect(), WidgetChart::cardColour(palette()));
    }
    p.setPen(QPen(style::primary(this, 0.09 + 0.07 * a), 1));
    // The half-pixel inset puts the 1-pixel border on whole pixels. Its alpha goes from 0.09 to
    // 0.16 with hover.
    p.drawPath(continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5));
    if (m_tip) {
        p.setPen(Qt::NoPen);
        // A light brand tint, radius 7, marks the tip's area behind its widgets.
        p.setBrush(style::withAlpha(Palette::brand(), 0.1));
        p.drawPath(continuousRoundedRect(QRectF(m_tip->geometry()), 7));
    }
}

// --- Dragging the panel by the card ---------------------------------------

bool FloatingWidgetView::onCard(const QObject *object) const
{
    // A menu, submenu or popup is a window of its own: a press on it is
    // never a drag or a resize of the panel, wherever it lies.
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->window() == window();
}

void FloatingWidgetView::watch(QObject *object)
{
    // Widgets in another window, such as menus, get no filter. Child widgets are followed
    // recursively.
    if (object != this && !onCard(object))
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void FloatingWidgetView::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // This catches widgets added directly to the view. Deeper descendants arrive as ChildAdded
    // events through each watched widget's filter.
    if (event->added() && event->child()->isWidgetType())
        watch(event->child());
}

bool FloatingWidgetView::eventFilter(QObject *watched, QEvent *event)
{
    // Handled before the control check, so children added under controls are watched too.
    if (event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(child);
        return false;
    }
    // Controls and widgets of other windows keep all their mouse events.
    if (isControl(watched) || !onCard(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A fresh candidate on each left press. Outside the resize margin the press is not
        // consumed, so the widget under it still gets it.
        m_drag.reset();
        Drag &drag = m_drag.emplace();
        drag.press = mouse->globalPosition();
        // With no edge callback set, every press is a drag candidate.
        if (m_resizeEdges)
            drag.edges = m_resizeEdges(window()->mapFromGlobal(mouse->globalPosition()).toPoint());
        if (!drag.edges)
            return false;
        // A resize from the margin: the panel follows the pointer itself until
        // the release, which it sees (a window manager's resize would take it).
        drag.active = true;
        drag.frame = window()->geometry();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *panel = window();
        // Without a pressed candidate only the cursor changes, and only for moves over the view
        // itself.
        if (!m_drag || !(mouse->buttons() & Qt::LeftButton)) {
            // The margin shows where a press resizes.
            if (watched == this && m_resizeEdges)
                setCursor(resizeCursor(m_resizeEdges(panel->mapFromGlobal(mouse->globalPosition()).toPoint())));
            return false;
        }
        const QPointF now = mouse->globalPosition();
        // The geometry is computed from the frame at the press and the total movement, so no
        // rounding builds up. The panel's minimum size bounds it.
        if (m_drag->edges) {
            panel->setGeometry(resized(m_drag->frame, m_drag->edges, (now - m_drag->press).toPoint(),
                                       panel->minimumSize()));
            return true;
        }
        if (!m_drag->active) {
            // Example: a press at (100,100). A move to (101,101) is 1.41 away, below 2, and
            // nothing happens. A move to (102,101), 2.24 away, starts the drag. Measuring from
            // that point keeps the window from jumping by the threshold.
            if (QLineF(m_drag->press, now).length() < dragThreshold)
                return false;
            // The panel follows the pointer itself rather than through the
            // window manager's move, whose end it could not see.
            m_drag->active = true;
            m_drag->pointer = now;
            m_drag->origin = panel->pos();
        }
        panel->move(m_drag->origin + (now - m_drag->pointer).toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The release is consumed only after a drag or resize, so a click without movement still
        // reaches the widget beneath.
        const bool dragged = m_drag && m_drag->active;
        m_drag.reset();
        return dragged;
    }
    default:
        return false;
    }
}

} // namespace kv
