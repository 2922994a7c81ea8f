#include "ui/floating/WidgetModel.h"

#include "store/Store.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <ctime>

namespace kv {

namespace {

SidebarItem itemOf(const QString &key) { return SidebarItem::fromKey(key).value_or(SidebarItem::featured({})); }

qint64 bootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Fires once the boot-time deadline has passed. Timers count on the
// monotonic clock, which stops while the computer sleeps, so the timer is
// re-armed in short steps and the deadline checked on each.
void armUntil(QTimer *timer, qint64 deadline, const std::function<void()> &fire)
{
    constexpr qint64 step = 10000;
    const qint64 remaining = deadline - bootMs();
    if (remaining <= 0) {
        timer->deleteLater();
        fire();
        return;
    }
    timer->start(int(std::min(remaining, step)));
}

// Starts a task without waiting for it; its outcome lands in the model.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

} // namespace

void WidgetModel::continuousWait(std::chrono::milliseconds delay, QObject *context, std::function<void()> fire)
{
    const qint64 deadline = bootMs() + delay.count();
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, fire] { armUntil(timer, deadline, fire); });
    armUntil(timer, deadline, fire);
}

WidgetModel::WidgetModel(const WidgetConfig &config, QObject *parent) : WidgetModel(config, Timing{}, parent) {}

WidgetModel::WidgetModel(const WidgetConfig &config, Timing timing, QObject *parent)
    : QObject(parent),
      m_id(config.id),
      m_item(itemOf(config.item)),
      m_timeframe(config.timeframe),
      m_topN(config.topN),
      m_pinned(config.pinned),
      m_timing(std::move(timing))
{
}

WidgetModel::~WidgetModel()
{
    stopLoop();
    m_lifetime.cancel();
}

void WidgetModel::setItem(const SidebarItem &item)
{
    if (item == m_item)
        return;
    m_item = item;
    m_comparison.reset();
    settingChanged();
}

void WidgetModel::setTimeframe(Timeframe timeframe) { assign(m_timeframe, timeframe); }

void WidgetModel::setTopN(qint64 topN) { assign(m_topN, topN); }

void WidgetModel::setPinned(bool pinned) { assign(m_pinned, pinned); }

template <class T>
void WidgetModel::assign(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    settingChanged();
}

void WidgetModel::settingChanged()
{
    emit changed();
    if (onChange)
        onChange();
}

WidgetConfig WidgetModel::config() const
{
    return {.id = m_id, .item = m_item.key(), .timeframe = m_timeframe, .topN = m_topN, .pinned = m_pinned};
}

QCoro::Task<void> WidgetModel::load(Store &store) { return run(store, m_lifetime); }

QCoro::Task<void> WidgetModel::run(Store &store, Cancellation cancel)
{
    QPointer self(this);
    const SidebarItem item = m_item;
    const Timeframe timeframe = m_timeframe;
    ++m_inFlight;
    emit changed();

    const auto outcome = co_await store.widgetComparison(item, timeframe, cancel);
    if (!self)
        co_return;
    --m_inFlight;
    // An outcome for a list or period the widget no longer shows would put
    // the wrong list on screen until the next reload: it is dropped.
    if (item == m_item && timeframe == m_timeframe) {
        if (!outcome) {
            if (!outcome.error().isCancelled())
                m_error = outcome.error().text;
        } else if (*outcome) {
            m_comparison = (*outcome)->first;
            m_shownTimeframe = (*outcome)->second;
            m_updatedAt = QDateTime::currentDateTimeUtc();
            m_error.reset();
        }
    }
    emit changed();
}

void WidgetModel::startLoop(Store &store)
{
    stopLoop();
    m_loopToken = new QObject(this);
    m_loopCancel = Cancellation();
    detach(loopStep(&store, m_loopToken, m_loopCancel));
}

void WidgetModel::stopLoop()
{
    m_loopCancel.cancel();
    delete m_loopToken.data();
}

QCoro::Task<void> WidgetModel::loopStep(QPointer<Store> store, QPointer<QObject> token, Cancellation cancel)
{
    if (!store || !token || cancel.isCancelled())
        co_return;
    QPointer self(this);
    co_await run(*store, cancel);
    if (!self || !token || cancel.isCancelled())
        co_return;
    // Counted from the end of the load; the token going away ends the loop.
    m_timing.wait(m_timing.interval, token, [this, store, token, cancel] { detach(loopStep(store, token, cancel)); });
}

} // namespace kv
