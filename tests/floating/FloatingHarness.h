#pragma once

#include "store/FeatureFlags.h"
#include "store/StoreHarness.h"
#include "ui/floating/WidgetManager.h"

#include <QPointer>

#include <memory>

namespace kv::test {

// A hot key that is pressed by the test.
class FakeHotKey : public HotKey {
public:
    bool registerHotKey(std::function<void()> pressed) override
    {
        ++registrations;
        m_pressed = std::move(pressed);
        return true;
    }
    void unregisterHotKey() override { m_pressed = nullptr; }
    bool isRegistered() const override { return m_pressed != nullptr; }
    void press() const
    {
        if (m_pressed)
            m_pressed();
    }

    int registrations = 0;

private:
    std::function<void()> m_pressed;
};

// Waits that the test fires by hand: no test sleeps for the reload interval.
class ManualWaits {
public:
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> fire;
    };

    WidgetModel::Wait wait()
    {
        return [this](std::chrono::milliseconds delay, QObject *context, std::function<void()> fire) {
            pending.append({delay, context, std::move(fire)});
        };
    }
    // Fires the oldest wait whose context still lives; false when none.
    bool fireNext()
    {
        while (!pending.isEmpty()) {
            Pending next = pending.takeFirst();
            if (next.context) {
                next.fire();
                return true;
            }
        }
        return false;
    }
    qsizetype living() const
    {
        return std::count_if(pending.begin(), pending.end(), [](const Pending &p) { return !p.context.isNull(); });
    }

    QList<Pending> pending;
};

// What happened to the panels without windows.
struct PanelLog {
    QList<QUuid> closed;
    int fronts = 0;
    QList<QUuid> keyboard; // the panels given the keyboard, in order
};

// A panel without a window. Like a real window it reports a move when it
// is placed, which asks the manager to save.
class FakePanel : public WidgetPanelHandle {
public:
    FakePanel(WidgetModel *model, WidgetManager &manager, PanelLog &log)
        : m_model(model), m_manager(&manager), m_log(log), m_pinned(model->pinned())
    {
    }

    WidgetModel &model() const override { return *m_model; }
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect &frame) override
    {
        m_frame = frame;
        if (m_manager)
            m_manager->save();
    }
    void applyPinned(bool pinned) override { m_pinned = pinned; }
    void orderFront() override { ++m_log.fronts; }
    void takeKeyboard() override { m_log.keyboard.append(m_model->id()); }
    void closePanel() override
    {
        m_log.closed.append(m_model->id());
        delete this;
    }
    bool pinnedApplied() const { return m_pinned; }

private:
    std::unique_ptr<WidgetModel> m_model;
    QPointer<WidgetManager> m_manager;
    PanelLog &m_log;
    QRect m_frame{0, 0, 380, 260};
    bool m_pinned;
};

// A manager with panels without windows, a fake hot key, one 1440x875
// screen and manual reload waits, over a real store against the fake market.
class FloatingHarness {
public:
    static inline const QString featureList = QStringLiteral(
        "key,access,category,title,description\nfloatingWidget,beta,Widgets,Floating widgets,\n");

    explicit FloatingHarness(WidgetManager::Environment environment = {})
    {
        flags = std::make_unique<FeatureFlags>(FeatureFlags::rowsFromText(featureList), true, *backend.defaults,
                                               FeatureFlags::Environment{});
        this->environment = environment;
    }

    WidgetManager &make()
    {
        manager = std::make_unique<WidgetManager>(WidgetManager::Setup{
            .flags = flags.get(),
            .defaults = backend.defaults.get(),
            .environment = environment,
            .hotKey = hotKey,
            .panels = [this](WidgetModel *model, Store &, WidgetManager &owner) -> WidgetPanelHandle * {
                return new FakePanel(model, owner, log);
            },
            .screens = [this] { return screens; },
            .openMainWindow = [this] { ++mainWindowsOpened; },
            .timing = {.wait = waits.wait()},
            .openDelay = std::chrono::milliseconds(20)});
        return *manager;
    }

    // The feature on, the manager attached, one widget open.
    WidgetManager &startWithOne()
    {
        setFeature(true);
        make().attach(backend.open());
        manager->open(SidebarItem::featured(QStringLiteral("a")));
        return *manager;
    }

    FakePanel &panel(const QUuid &id) const { return static_cast<FakePanel &>(*manager->panels().value(id)); }
    QList<FakePanel *> panels() const
    {
        QList<FakePanel *> all;
        for (WidgetPanelHandle *panel : manager->panels())
            all.append(static_cast<FakePanel *>(panel));
        return all;
    }

    void setFeature(bool on) { flags->setBetaEnabled(on); }
    QByteArray stored() const { return backend.defaults->value(WidgetConfig::defaultsKey).toByteArray(); }
    bool hasStored() const { return backend.defaults->contains(WidgetConfig::defaultsKey); }
    void store(const QByteArray &bytes) const { backend.defaults->setValue(WidgetConfig::defaultsKey, bytes); }

    StoreHarness backend;
    std::unique_ptr<FeatureFlags> flags;
    WidgetManager::Environment environment;
    std::shared_ptr<FakeHotKey> hotKey = std::make_shared<FakeHotKey>();
    WidgetManager::Screens screens{.visibleFrames = {QRect(0, 0, 1440, 875)}, .main = QRect(0, 0, 1440, 875)};
    ManualWaits waits;
    PanelLog log;
    int mainWindowsOpened = 0;
    std::unique_ptr<WidgetManager> manager;
};

} // namespace kv::test
