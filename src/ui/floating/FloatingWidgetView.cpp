#include "ui/floating/FloatingWidgetView.h"

#include "model/Format.h"
#include "model/MarketTime.h"
#include "model/Palette.h"
#include "platform/GlobalHotKey.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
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

constexpr int cardPadLeft = 12, cardPadTop = 10, cardPadRight = 12, cardPadBottom = 9;
constexpr qreal dragThreshold = 2;

// Starts a task without waiting for it; `then` runs when it has finished.
QCoro::Task<void> then(QCoro::Task<void> task, std::function<void()> done)
{
    co_await std::move(task);
    done();
}
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

// Controls and the menu keep their clicks; everything else on the card drags.
bool isControl(QObject *object)
{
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
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // The ring marks where the keyboard is, not where the window put focus first.
    trackKeyboardFocus(this);
}

void WidgetControl::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void WidgetControl::setSizeHint(QSize size)
{
    m_size = size;
    updateGeometry();
}

void WidgetControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    if (m_painter)
        m_painter(p, QRectF(rect()), *this);
    if (hasKeyboardFocus(*this)) {
        p.setOpacity(1);
        p.setPen(QPen(Palette::brand(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// --- Rules ---------------------------------------------------------------------

QString FloatingWidgetView::subtitle(const std::optional<ComparisonList> &list, const QSet<QString> &pins, int topN)
{
    if (!list)
        return QStringLiteral("Pick a list from ⋯");
    QString count;
    if (!pins.isEmpty()) {
        count = QString::number(pins.size()) + QStringLiteral(" highlighted");
    } else {
        const qsizetype extra = list->tickers.contains(list->benchmark) ? 0 : 1;
        const qsizetype total = list->tickers.size() + extra;
        const qsizetype shown = std::min(std::min<qsizetype>(list->tickers.size(), std::max(0, topN)) + extra, total);
        count = QString::number(shown) + QStringLiteral(" of ") + QString::number(total);
    }
    return count + QStringLiteral(" · vs ") + list->benchmark;
}

QString FloatingWidgetView::age(const QDateTime &date, const QDateTime &now)
{
    const qint64 minutes = date.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("now");
    if (minutes <= 59)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QLatin1Char('h');
}

QString FloatingWidgetView::refreshHelp(const WidgetModel &model)
{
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
    return QStringList{model.item().key(), rawValue(model.timeframe()), list ? list->benchmark : QString(),
                       list ? list->tickers.join(QLatin1Char(',')) : QString()}
        .join(QLatin1Char('|'));
}

WidgetSelection FloatingWidgetView::select(const Comparison &comparison, const ComparisonList &list,
                                           const QSet<QString> &pins, int topN, const QPalette &palette)
{
    QSet<QString> shown = pins;
    if (pins.isEmpty())
        for (qsizetype i = 0; i < std::min<qsizetype>(comparison.rows.size(), std::max(0, topN)); ++i)
            shown.insert(comparison.rows[i].ticker);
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
    for (const RankRow &row : comparison.rows)
        if (row.vsBenchmark && std::isfinite(*row.vsBenchmark) && *row.vsBenchmark > 0)
            ++counts.beat;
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
    m_layout->setContentsMargins(outerMargin + cardPadLeft, outerMargin + cardPadTop, outerMargin + cardPadRight,
                                 outerMargin + cardPadBottom);
    m_layout->setSpacing(6);

    m_header = new WidgetHeader(this);
    m_layout->addWidget(m_header);
    connect(m_header->refresh(), &QAbstractButton::clicked, this, &FloatingWidgetView::refreshNow);
    connect(m_header->pin(), &QAbstractButton::clicked, this, [this] { m_model.setPinned(!m_model.pinned()); });
    connect(m_header->menu(), &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        QMenu *menu = buildMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->menu()->mapToGlobal(QPoint(0, m_header->menu()->height())));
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
        text->setText(QStringLiteral("Press <b>%1</b> in any app to bring your widgets to the front.")
                          .arg(shortcutText(GlobalHotKey::sequence()).toHtmlEscaped()));
        row->addWidget(text, 1);
        auto *gotIt = new QPushButton(QStringLiteral("Got it"), tip);
        gotIt->setObjectName(QStringLiteral("gotIt"));
        gotIt->setFlat(true);
        gotIt->setFont(style::font(10.5, QFont::DemiBold));
        gotIt->setCursor(Qt::ArrowCursor);
        gotIt->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; }")
                                 .arg(Palette::brand().name()));
        row->addWidget(gotIt, 0, Qt::AlignVCenter);
        connect(gotIt, &QPushButton::clicked, this, &FloatingWidgetView::dismissTip);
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
    return m_store ? m_store->list(m_model.item()) : std::nullopt;
}

QSet<QString> FloatingWidgetView::pins() const
{
    return m_store ? m_store->highlights().value(m_model.item().key()) : QSet<QString>();
}

QString FloatingWidgetView::placeholderText() const { return m_placeholderText ? m_placeholderText->text() : QString(); }

void FloatingWidgetView::render()
{
    if (!m_store)
        return;
    const auto list = this->list();
    const QSet<QString> pins = this->pins();

    // Header.
    const SidebarItem &item = m_model.item();
    std::optional<QString> emoji;
    if (const auto id = item.featuredId())
        for (const auto &collection : m_store->catalog().collections)
            if (collection.id == *id) {
                emoji = collection.emoji;
                break;
            }
    m_header->emoji()->setVisible(emoji && !emoji->isEmpty());
    m_header->emoji()->setText(emoji.value_or(QString()));
    m_header->title()->setText(list ? list->name : QStringLiteral("List unavailable"));
    m_header->setChip(rawValue(m_model.shownTimeframe().value_or(m_model.timeframe())));
    m_header->subtitle()->setText(subtitle(list, pins, m_model.topN()));
    m_header->setRefresh(m_refreshing || m_model.isLoading(),
                         m_model.updatedAt() ? age(*m_model.updatedAt(), QDateTime::currentDateTimeUtc()) : QString());
    m_header->refresh()->setToolTip(style::plainTooltip(refreshHelp(m_model)));
    m_header->setPinned(m_model.pinned());
    m_header->pin()->setToolTip(
        m_model.pinned() ? QStringLiteral("Pinned: floats above all windows. Click to let it sit among normal windows.")
                         : QStringLiteral("Unpinned: ") + shortcutText(GlobalHotKey::sequence())
                               + QStringLiteral(" brings widgets to the front. Click to keep it on top."));
    m_header->refresh()->setAccessibleName(QStringLiteral("Refresh"));
    m_header->pin()->setAccessibleName(m_model.pinned() ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    m_header->menu()->setAccessibleName(QStringLiteral("Widget menu"));

    renderChartArea(list, pins);

    const bool footer = m_model.comparison() && list && (m_hovering || m_hoverAmount > 0);
    if (m_model.comparison() && list)
        m_footer->setContent(*m_model.comparison(), list->benchmark);
    m_footer->setVisible(footer);
    setHoverAmount(m_hoverAmount);

    followReloadKey(list);
}

void FloatingWidgetView::renderChartArea(const std::optional<ComparisonList> &list, const QSet<QString> &pins)
{
    QLayout *area = m_chartArea->layout();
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
        m_chart->setData(selection.series, selection.colors, comparison.interval,
                         comparison.interval.endsWith(QStringLiteral("min")), comparison.tradingDates);
        return;
    }
    delete m_chart.data();
    QString text;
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
        m_placeholderText->setForegroundRole(QPalette::PlaceholderText);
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
    if (key == m_reloadKey && (m_loopStarted || !isVisible()))
        return;
    m_reloadKey = key;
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
    auto pending = std::make_shared<int>(2);
    const auto finished = [self = QPointer(this), pending] {
        if (--*pending > 0 || !self)
            return;
        self->m_refreshing = false;
        self->render();
    };
    QTimer::singleShot(minimumSpinnerMs, this, finished);
    detach(then(m_model.load(*m_store), finished));
}

void FloatingWidgetView::dismissTip()
{
    m_showsTip = false;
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
    m_header->pin()->setOpacity(std::max(amount, m_model.pinned() ? 1.0 : 0.5));
    m_footer->setOpacity(amount);
    const bool footer = m_model.comparison() && list() && (m_hovering || amount > 0);
    if (m_footer->isVisible() != footer)
        m_footer->setVisible(footer);
    update();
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
    QRectF card = QRectF(rect()).adjusted(outerMargin, outerMargin, -outerMargin, -outerMargin);
    const qreal scale = 1 + 0.012 * a;
    const QPointF centre = card.center();
    card = QRectF(centre.x() - card.width() * scale / 2, centre.y() - card.height() * scale / 2, card.width() * scale,
                  card.height() * scale);
    paintSoftShadow(p, card, 16, 0.14 + 0.08 * a, 10 + 4 * a, QPointF(0, 4));
    const QPainterPath shape = continuousRoundedRect(card, 16);
    const QColor window = palette().color(QPalette::Window);
    p.fillPath(shape, window);
    p.fillPath(shape, style::windowBackground(this, 0.35));
    p.setPen(QPen(style::primary(this, 0.09 + 0.07 * a), 1));
    p.drawPath(continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 15.5));
    if (m_tip) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(Palette::brand(), 0.1));
        p.drawPath(continuousRoundedRect(QRectF(m_tip->geometry()), 7));
    }
}

// --- Dragging the panel by the card ---------------------------------------

void FloatingWidgetView::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void FloatingWidgetView::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        watch(event->child());
}

bool FloatingWidgetView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(child);
        return false;
    }
    if (isControl(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_drag.emplace().press = mouse->globalPosition();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_drag || !(mouse->buttons() & Qt::LeftButton))
            return false;
        QWidget *panel = window();
        const QPointF now = mouse->globalPosition();
        if (!m_drag->active) {
            if (QLineF(m_drag->press, now).length() < dragThreshold)
                return false;
            m_drag->active = true;
            // The window system moves it when it can; a bare X server or an
            // offscreen run cannot, so the panel follows the pointer by hand.
            QWindow *handle = panel->windowHandle();
            if (handle && handle->startSystemMove()) {
                m_drag.reset();
                return true;
            }
            m_drag->manual = true;
            m_drag->pointer = now;
            m_drag->origin = panel->pos();
        }
        if (m_drag->manual)
            panel->move(m_drag->origin + (now - m_drag->pointer).toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_drag && m_drag->active;
        m_drag.reset();
        return dragged;
    }
    default:
        return false;
    }
}

} // namespace kv
