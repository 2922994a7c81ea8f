#pragma once

#include "platform/DesktopAppearance.h"
#include "store/Store.h"
#include "ui/shell/SceneWindows.h"
#include "ui/shell/ShellEnvironment.h"
#include "ui/shell/SyncLoop.h"
#include "ui/floating/WidgetManager.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class Defaults;
class FeatureFlags;
class MainWindow;
class Updater;

// The application: owns the one Store for the life of the process, runs the
// launch steps, opens the windows the menus ask for and decides when closing
// a window ends the process.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the application is made with. Every part left empty is the
    // process's own: the store's services from the environment, the shared
    // feature flags and user defaults, the real application state and quit.
    struct Setup {
        std::optional<Store::Setup> store = std::nullopt;
        ShellEnvironment environment = ShellEnvironment::fromProcess();
        FeatureFlags *flags = nullptr;
        Defaults *defaults = nullptr; // also the store's, unless its setup names others
        std::function<bool()> isActive = nullptr;
        std::function<void()> quit = nullptr;
        std::chrono::milliseconds syncInterval = SyncLoop::defaultInterval;
        // How long the quit waits for the last edits to go up; none: the store's own limit.
        std::optional<std::chrono::milliseconds> quitFlushLimit = std::nullopt;
        ScreenshotMode::Timing screenshotTiming = {};
        ScreenshotMode::Finish screenshotFinish = ScreenshotMode::exitApplication;
        // The widget manager's parts; its flags, defaults and environment are the application's.
        WidgetManager::Setup widgets = {};
        // The bus of the desktop portal that tells light or dark; absent: the session bus.
        std::optional<QDBusConnection> desktopBus = std::nullopt;
    };

    AppDelegate();
    explicit AppDelegate(Setup setup, QObject *parent = nullptr);
    ~AppDelegate() override;

    Store &store() const { return *m_store; }
    FeatureFlags &flags() const { return m_flags; }
    Defaults &defaults() const { return m_defaults; }
    const ShellEnvironment &environment() const { return m_environment; }
    WidgetManager &widgets() const { return *m_widgets; }
    // None unless the build names an update feed (and never in screenshot mode).
    Updater *updater() const;
    std::chrono::milliseconds syncInterval() const { return m_syncInterval; }

    // The launch steps: widgets, updater, appearance, the main window (brought
    // to the front unless in screenshot mode), then the screenshot schedule.
    void applicationDidFinishLaunching();
    // Closing the last window ends the process unless a floating widget is open.
    bool applicationShouldTerminateAfterLastWindowClosed() const;

    // Whether the application is the active one.
    bool isActive() const;
    void quit();

    MainWindow *openMainWindow();
    // Brings the main window forward, opening one if none is open (another
    // launch of the application asked for it).
    void bringForward();
    // The first main window still open, if any.
    MainWindow *mainWindow() const;
    // Opens the tour window (made once) where the main window stands and
    // brings it forward.
    void openTour();
    TourWindow *tourWindow() const { return m_tour.data(); }
    void openSettings();
    SettingsWindow *settingsWindow() const { return m_settings.data(); }
    ScreenshotMode *screenshotMode() const { return m_screenshot; }
    // Follows the desktop's light or dark choice; none while the environment forces one.
    DesktopAppearance *desktopAppearance() const { return m_appearance; }

private:
    void windowClosed();
    // Tells the store's data notice: as a sheet of the main window, or in a
    // window of its own while only floating widgets are open.
    void showDataNotice();
    // However the application ends (menu, last window, session end): queued
    // account edits go up within the store's limit and user defaults reach the disk.
    void aboutToQuit();

    ShellEnvironment m_environment;
    FeatureFlags &m_flags;
    Defaults &m_defaults;
    std::function<bool()> m_isActive;
    std::function<void()> m_quit;
    std::chrono::milliseconds m_syncInterval;
    std::optional<std::chrono::milliseconds> m_quitFlushLimit;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<WidgetManager> m_widgets;
    QList<QPointer<MainWindow>> m_mainWindows;
    QPointer<TourWindow> m_tour;
    QPointer<SettingsWindow> m_settings;
    ScreenshotMode::Timing m_screenshotTiming;
    ScreenshotMode::Finish m_screenshotFinish;
    ScreenshotMode *m_screenshot = nullptr;
    std::optional<QDBusConnection> m_desktopBus;
    DesktopAppearance *m_appearance = nullptr;
    bool m_launched = false;
    QList<QPointer<QMessageBox>> m_loneNotices; // told while no main window was open
    // The data notice on screen, which tells the failures that follow too,
    // and what it tells of.
    QPointer<QMessageBox> m_dataNoticeBox;
    bool m_dataNoticeOfSettings = false;
    bool m_dataNoticeOfData = false;
};

} // namespace kv
