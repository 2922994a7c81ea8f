#pragma once

#include "store/FeatureFlags.h"
#include "store/StoreHarness.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/MainWindow.h"

#include <QTest>

#include <memory>

namespace kv::test {

// The real application against the fake market: a store with a temporary
// data folder and defaults, its own feature list (every feature "beta", so
// the development build's beta switch turns them all on and off), and a
// quit and an application state the test controls.
class ShellHarness {
public:
    static inline const QString featureList = QStringLiteral(
        "key,access,category,title,description\n"
        "floatingWidget,beta,Widgets,Floating widgets,\n"
        "chartExport,beta,Chart,Chart export,\n"
        "relatedTickers,beta,Page,Related tickers,\n");

    ShellHarness()
    {
        flags = std::make_unique<FeatureFlags>(FeatureFlags::rowsFromText(featureList), true, *backend.defaults,
                                               FeatureFlags::Environment{});
    }

    // The keys the test sent reach the application before it goes.
    ~ShellHarness()
    {
        if (!waitForHeldKeys())
            qWarning("a key sent to the application had not reached it within the hang limit");
    }
    ShellHarness(const ShellHarness &) = delete;
    ShellHarness &operator=(const ShellHarness &) = delete;

    AppDelegate::Setup setup(ShellEnvironment environment = {})
    {
        return {.store = backend.setup(),
                .environment = environment,
                .flags = flags.get(),
                .defaults = backend.defaults.get(),
                .isActive = [this] { return active; },
                .quit = [this] { ++quits; }};
    }

    // Makes the application and runs its launch steps once its stored
    // sign-in has been looked at; the main window is then on screen.
    AppDelegate &launch(AppDelegate::Setup setup)
    {
        app = std::make_unique<AppDelegate>(std::move(setup));
        await(app->store().account().restored());
        app->applicationDidFinishLaunching();
        return *app;
    }
    AppDelegate &launch(ShellEnvironment environment = {}) { return launch(setup(environment)); }

    MainWindow &window() const { return *app->mainWindow(); }
    Store &store() const { return app->store(); }

    // Waits until the store has loaded what it is loading.
    void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!app->store().isLoading(), backgroundLimitMs); }

    void setFeatures(bool on) { flags->setBetaEnabled(on); }

    StoreHarness backend;
    std::unique_ptr<FeatureFlags> flags;
    bool active = true;
    int quits = 0;
    std::unique_ptr<AppDelegate> app;
};

} // namespace kv::test
