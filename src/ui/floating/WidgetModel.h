#pragma once

#include "model/Comparison.h"
#include "model/Timeframe.h"
#include "service/Cancellation.h"
#include "store/SidebarItem.h"
#include "ui/floating/WidgetConfig.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace kv {

class Store;

// The live state of one floating widget: its four settings and the last
// comparison loaded for them. Loads go through the store; a reload loop
// loads at once and then a fixed time after the end of each load, until it
// is stopped. Main thread only.
class WidgetModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 5> topChoices{5, 10, 15, 20, 25};

    // Runs `fire` once `delay` has passed, unless `context` is gone first.
    using Wait = std::function<void(std::chrono::milliseconds delay, QObject *context, std::function<void()> fire)>;
    struct Timing {
        std::chrono::milliseconds interval = std::chrono::seconds(300);
        Wait wait = continuousWait;
    };
    // The real wait: counted on the boot-time clock, which keeps running
    // while the computer sleeps.
    static void continuousWait(std::chrono::milliseconds delay, QObject *context, std::function<void()> fire);

    explicit WidgetModel(const WidgetConfig &config, QObject *parent = nullptr);
    WidgetModel(const WidgetConfig &config, Timing timing, QObject *parent = nullptr);
    ~WidgetModel() override;

    QUuid id() const { return m_id; }
    const SidebarItem &item() const { return m_item; }
    Timeframe timeframe() const { return m_timeframe; }
    // Carried as stored, also a negative count (which draws no rows).
    qint64 topN() const { return m_topN; }
    bool pinned() const { return m_pinned; }
    const std::optional<Comparison> &comparison() const { return m_comparison; }
    std::optional<Timeframe> shownTimeframe() const { return m_shownTimeframe; }
    const std::optional<QDateTime> &updatedAt() const { return m_updatedAt; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_inFlight > 0; }

    // Each setter stores the value; a real change calls onChange (and a
    // new item drops the comparison first).
    void setItem(const SidebarItem &item);
    void setTimeframe(Timeframe timeframe);
    void setTopN(qint64 topN);
    void setPinned(bool pinned);

    // Called after every real change of a setting.
    std::function<void()> onChange;

    // The record without a frame.
    WidgetConfig config() const;

    // One load for the current item and preset. Its outcome is applied only
    // when both are still what it asked for; a cancellation is silent.
    QCoro::Task<void> load(Store &store);

    // Stops a running loop, then loads at once and again `interval` after
    // the end of each load, until stopLoop(). Manual loads leave its
    // schedule alone.
    void startLoop(Store &store);
    void stopLoop();
    bool loopRunning() const { return m_loopToken != nullptr; }

signals:
    // Any field changed.
    void changed();

private:
    template <class T>
    void assign(T &field, T value);
    void settingChanged();
    QCoro::Task<void> run(Store &store, Cancellation cancel);
    QCoro::Task<void> loopStep(QPointer<Store> store, QPointer<QObject> token, Cancellation cancel);

    QUuid m_id;
    SidebarItem m_item;
    Timeframe m_timeframe;
    qint64 m_topN;
    bool m_pinned;
    std::optional<Comparison> m_comparison;
    std::optional<Timeframe> m_shownTimeframe;
    std::optional<QDateTime> m_updatedAt;
    std::optional<QString> m_error;
    int m_inFlight = 0;

    Timing m_timing;
    Cancellation m_lifetime;
    Cancellation m_loopCancel;
    QPointer<QObject> m_loopToken;
};

} // namespace kv
