/*
 * Runs the application: it builds the one Store and the widget manager from a Setup whose empty
 * parts fall back to the process's own services. It also carries out the launch steps, opens and
 * brings forward the main, tour and settings windows, shows the store's data notices, and decides
 * whether a closed window ends the process. Main windows, the tour, settings and lone notices are
 * held as QPointers, so closed and deleted windows read as null. The destructor deletes the ones
 * that are left. On quit, queued store work is flushed and only then are the defaults written.
 */
#include "ui/shell/AppDelegate.h"

#include "platform/Updater.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "ui/common/Appearance.h"
#include "ui/common/MenuAccessible.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/WindowRegistry.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SceneWindows.h"
#include "ui/tour/Tour.h"

#include <QApplication>
#include <QCoroTask>
#include <QTimer>

namespace kv {

namespace {

Store::Setup storeSetup(AppDelegate::Setup &setup)
{
    // The given store setup is moved out of the application setup; without one, the process's own
    // setup is used. The application's defaults are used only when that setup names none.
    Store::Setup store = setup.store ? std::move(*setup.store) : Store::Setup::fromProcess();
    if (!store.defaults)
        store.defaults = setup.defaults;
    return store;
}

// Makes a window that exists once at most, shows it and brings it forward.
template <class Window, class Make>
void present(QPointer<Window> &window, Make make)
{
    // The make function runs only when no window exists or the last one was deleted; otherwise the
    // existing window is shown and raised.
    if (!window)
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Setup{}) {}

AppDelegate::AppDelegate(Setup setup, QObject *parent)
    : QObject(parent),
      m_environment(setup.environment),
      m_flags(setup.flags ? *setup.flags : FeatureFlags::shared()),
      m_defaults(setup.defaults ? *setup.defaults : Defaults::shared()),
      m_isActive(setup.isActive),
      m_quit(setup.quit),
      m_syncInterval(setup.syncInterval),
      m_quitFlushLimit(setup.quitFlushLimit),
      m_screenshotTiming(setup.screenshotTiming),
      m_screenshotFinish(setup.screenshotFinish),
      m_desktopBus(std::move(setup.desktopBus))
{
    a11y::installMenuAccessibility();
    m_store = std::make_unique<Store>(storeSetup(setup));
    WidgetManager::Setup widgets = std::move(setup.widgets);
    // The widget manager gets the same flags and defaults the application holds, whether they were
    // injected or shared.
    widgets.flags = &m_flags;
    widgets.defaults = &m_defaults;
    widgets.environment.screenshot = m_environment.screenshotMode();
    widgets.environment.openWidget = m_environment.widget;
    widgets.openMainWindow = [this] { bringForward(); };
    m_widgets = std::make_unique<WidgetManager>(std::move(widgets));
    connect(&WindowRegistry::shared(), &WindowRegistry::windowClosed, this, &AppDelegate::windowClosed);
    connect(m_store.get(), &Store::dataNoticeChanged, this, &AppDelegate::showDataNotice);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &AppDelegate::aboutToQuit);
}

void AppDelegate::aboutToQuit()
{
    // Blocks until the store's quit work finishes, within the given limit or the store's own. The
    // defaults are synced after it, so anything written during that work reaches the disk too.
    QCoro::waitFor(m_quitFlushLimit ? m_store->prepareToQuit(*m_quitFlushLimit) : m_store->prepareToQuit());
    m_defaults.sync();
}

AppDelegate::~AppDelegate()
{
    // QPointers to windows that are already gone give null, and deleting null does nothing.
    for (const auto &window : m_mainWindows)
        delete window.data();
    delete m_tour.data();
    delete m_settings.data();
    for (const auto &box : m_loneNotices)
        delete box.data();
}

Updater *AppDelegate::updater() const { return m_environment.screenshotMode() ? nullptr : Updater::shared(); }

void AppDelegate::applicationDidFinishLaunching()
{
    m_widgets->attach(*m_store);
    updater();
    // Appearance is handled only under a widget application; under other application types this
    // step is skipped.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (m_environment.forcesDark()) {
            Appearance::forceDark(*app);
        } else {
            // The desktop's light or dark choice, now and whenever it changes.
            m_appearance = new DesktopAppearance(m_desktopBus.value_or(QDBusConnection::sessionBus()), this);
            connect(m_appearance, &DesktopAppearance::schemeChanged, this, [app](DesktopAppearance::Scheme scheme) {
                Appearance::follow(*app, scheme == DesktopAppearance::Scheme::dark);
            });
        }
    }

    MainWindow *window = openMainWindow();
    if (!m_environment.screenshotMode()) {
        window->raise();
        window->activateWindow();
    }
    // Set before showDataNotice(), which holds back notices until this flag is true, so a notice
    // raised during construction shows now.
    m_launched = true;
    showDataNotice();

    if (m_environment.snapshot) {
        m_screenshot = new ScreenshotMode(*m_environment.snapshot, WindowRegistry::shared(), m_screenshotTiming,
                                          m_screenshotFinish, this);
        m_screenshot->schedule();
    }
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    // Closing the last window ends the process only when no floating panels are open.
    return m_widgets->panels().isEmpty();
}

bool AppDelegate::isActive() const
{
    // An injected function overrides the real application state.
    if (m_isActive)
        return m_isActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void AppDelegate::quit()
{
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
}

MainWindow *AppDelegate::openMainWindow()
{
    // Each call makes a new window; the list tracks them all for mainWindow() and the destructor.
    auto *window = new MainWindow(*this);
    m_mainWindows.append(window);
    window->show();
    return window;
}

void AppDelegate::bringForward()
{
    MainWindow *window = mainWindow();
    if (!window)
        window = openMainWindow();
    // A minimized window is restored first, because show() alone leaves it minimized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

MainWindow *AppDelegate::mainWindow() const
{
    // Windows that were deleted or hidden are skipped, so a closed main window is never returned.
    for (const auto &window : m_mainWindows)
        if (window && window->isVisible())
            return window;
    return nullptr;
}

void AppDelegate::openTour()
{
    WindowRegistry &windows = WindowRegistry::shared();
    // Tour::open is given a way to present the tour window (made once) and the shared registry.
    // Its last argument is false only in screenshot mode.
    Tour::open(
        [this, &windows] {
            present(m_tour, [this, &windows] {
                return new TourWindow(m_flags,
                                      [this, &windows] { Tour::showComparison(windows, [this] { bringForward(); }); });
            });
        },
        windows, !m_environment.screenshotMode());
}

void AppDelegate::openSettings()
{
    // Measured before the window is made. The window is centred only if it was not already on
    // screen, so one the user has moved stays put.
    const bool shown = m_settings && m_settings->isVisible();
    if (!m_settings) {
        m_settings = new SettingsWindow(*m_store, {.defaults = &m_defaults, .flags = &m_flags});
        m_settings->adjustSize();
    }
    // A settings window that opens stands in the middle of the main window,
    // as far as the screen has room.
    const auto centre = [this] {
        if (MainWindow *main = mainWindow()) {
            QRect frame(QPoint(), m_settings->size());
            frame.moveCenter(main->geometry().center());
            placeOnScreen(*m_settings, frame, main);
        }
    };
    // Centred once before it shows so it appears in place, and again afterwards in case its size
    // changed. Without a main window it keeps the position it has.
    if (!shown)
        centre();
    present(m_settings, [this] { return new SettingsWindow(*m_store, {.defaults = &m_defaults, .flags = &m_flags}); });
    // Its layout may have settled on another size as it showed.
    if (!shown)
        centre();
}

void AppDelegate::showDataNotice()
{
    // Held until the launch has a main window to show it on.
    const std::optional<QString> notice = m_store->dataNotice();
    if (!m_launched || !notice)
        return;
    // One window for failures that come together (a read-only data folder
    // fails the lists and the cached curated lists): the one on screen tells
    // the next too.
    if (m_dataNoticeBox && m_dataNoticeBox->isVisible()) {
        // The flags are or-ed, so the title covers every kind of failure the window now reports.
        m_dataNoticeOfSettings = m_dataNoticeOfSettings || m_store->dataNoticeOfSettings();
        m_dataNoticeOfData = m_dataNoticeOfData || m_store->dataNoticeOfData();
        m_dataNoticeBox->setText(m_dataNoticeBox->text() + QStringLiteral("\n\n") + *notice);
        m_dataNoticeBox->setWindowTitle(Store::dataNoticeTitle(m_dataNoticeOfSettings, m_dataNoticeOfData));
        m_store->clearDataNotice();
        return;
    }
    // The flags and title are read before the notice is cleared, so they describe this notice.
    m_dataNoticeOfSettings = m_store->dataNoticeOfSettings();
    m_dataNoticeOfData = m_store->dataNoticeOfData();
    const QString title = m_store->dataNoticeTitle();
    m_store->clearDataNotice();
    MainWindow *window = mainWindow();
    auto *box = new QMessageBox(QMessageBox::Warning, title, *notice, QMessageBox::Ok, window);
    m_dataNoticeBox = box;
    box->setTextFormat(Qt::PlainText);
    // The window deletes itself on close, which nulls m_dataNoticeBox, so the next notice opens a
    // new window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (window) {
        box->setWindowModality(Qt::WindowModal);
        box->open();
        return;
    }
    // Above the widgets, which float above other windows.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Kept so the destructor can delete it if it is still open, since it has no parent window.
    m_loneNotices.append(box);
    box->show();
    box->raise();
    box->activateWindow();
}

void AppDelegate::windowClosed()
{
    // The last window is gone when nothing but floating panels remains on screen.
    for (const auto &entry : WindowRegistry::shared().entries())
        if (entry.window && entry.window->isVisible() && entry.kind != WindowKind::widget &&
            entry.kind != WindowKind::readout)
            return;
    if (applicationShouldTerminateAfterLastWindowClosed())
        quit();
}

} // namespace kv
