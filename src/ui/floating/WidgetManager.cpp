#include "ui/floating/WidgetManager.h"

#include "platform/DataDirectory.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/common/NamedTimer.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/WidgetChart.h"
#include "ui/floating/WidgetPanel.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

WidgetManager::Screens desktopScreens()
{
    WidgetManager::Screens screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.visibleFrames.append(screen->availableGeometry());
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.main = primary->availableGeometry();
    return screens;
}

// A stored frame a window can take: finite, positive and of sane size.
std::optional<QRect> usableFrame(const QRectF &frame)
{
    constexpr double limit = 1e6;
    for (double v : {frame.x(), frame.y(), frame.width(), frame.height()})
        if (!std::isfinite(v) || std::abs(v) > limit)
            return std::nullopt;
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return frame.toRect();
}

qint64 area(const QRect &r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

// A folder by its full path, one name however the folder was given.
QString folderName(const QString &path)
{
    const QFileInfo folder(path);
    const QString canonical = folder.canonicalFilePath();
    return canonical.isEmpty() ? folder.absoluteFilePath() : canonical;
}

// How this instance's records name its data folder: the default folder's
// name none, as records were written before they named one, so that those
// stay the default folder's and read as they did.
std::optional<QString> ownFolderName()
{
    const QString own = folderName(dataDirectory());
    if (own == folderName(defaultDataDirectory()))
        return std::nullopt;
    return own;
}

} // namespace

WidgetManager::Environment WidgetManager::Environment::from(const QProcessEnvironment &environment)
{
    const QString hover = QStringLiteral("KESTRELVIEW_WIDGET_HOVER");
    return {.screenshot = environment.contains(QStringLiteral("KESTRELVIEW_SNAPSHOT")),
            .openWidget = environment.contains(QStringLiteral("KESTRELVIEW_WIDGET")),
            .hover = environment.contains(hover),
            .hoverPosition = WidgetChart::hoverSeed(environment)};
}

WidgetManager::WidgetManager() : WidgetManager(Setup{}) {}

WidgetManager::WidgetManager(Setup setup, QObject *parent)
    : QObject(parent),
      m_flags(setup.flags ? *setup.flags : FeatureFlags::shared()),
      m_defaults(setup.defaults ? *setup.defaults : Defaults::shared()),
      m_environment(setup.environment),
      m_hotKey(setup.hotKey ? setup.hotKey : std::make_shared<GlobalHotKey>()),
      m_factory(setup.panels ? setup.panels : WidgetPanel::factory()),
      m_screens(setup.screens ? setup.screens : desktopScreens),
      m_windows(setup.windows ? *setup.windows : WindowRegistry::shared()),
      m_openMainWindow(std::move(setup.openMainWindow)),
      m_timing(setup.timing),
      m_openDelay(setup.openDelay),
      m_dataFolder(ownFolderName())
{
}

WidgetManager::~WidgetManager()
{
    m_hotKey->unregisterHotKey();
    const auto panels = std::exchange(m_panels, {});
    for (WidgetPanelHandle *panel : panels)
        panel->closePanel();
}

void WidgetManager::attach(Store &store)
{
    if (m_store)
        return;
    m_store = &store;
    // Answers may change with the development build's switches.
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &WidgetManager::followFeatureFlag);
    followFeatureFlag();
    if (m_environment.openWidget)
        startNamedSingleShot(this, QStringLiteral("launchOpen"), m_openDelay, [this] {
            if (m_store->selection())
                open(*m_store->selection());
        });
}

void WidgetManager::followFeatureFlag()
{
    if (!m_store)
        return;
    const bool on = m_flags.isEnabled(Feature::floatingWidget);
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        registerHotKey();
        if (!m_environment.screenshot)
            restore();
        return;
    }
    m_hotKey->unregisterHotKey();
    // Closed without a save: the stored widgets come back when the feature does.
    const auto panels = std::exchange(m_panels, {});
    for (WidgetPanelHandle *panel : panels)
        panel->closePanel();
    if (!panels.isEmpty())
        emit panelsChanged();
}

void WidgetManager::registerHotKey()
{
    // Not reported when it cannot be had: the menu command still works.
    m_hotKey->registerHotKey([self = QPointer(this)] {
        if (self)
            self->bringToFront();
    });
}

void WidgetManager::open(const SidebarItem &item)
{
    if (!m_enabled)
        return;
    show({.id = QUuid::createUuid(), .item = item.key(), .timeframe = Timeframe::oneDay, .topN = 10, .pinned = true});
    save();
}

void WidgetManager::show(const WidgetConfig &config)
{
    // A second record with an open id would orphan the first panel.
    if (!m_store || m_panels.contains(config.id))
        return;
    ++m_holdSaves; // placing may report moves before the panel is counted
    auto *model = new WidgetModel(config, m_timing);
    WidgetPanelHandle *panel = m_factory(model, *m_store, *this);
    const QUuid id = config.id;
    model->onChange = [this, id] {
        if (WidgetPanelHandle *open = m_panels.value(id)) {
            open->applyPinned(open->model().pinned());
            save();
        }
    };
    place(*panel, config.frame);
    m_panels.insert(id, panel);
    m_shown.insert(id);
    panel->orderFront();
    --m_holdSaves;
    emit panelsChanged();
}

void WidgetManager::place(WidgetPanelHandle &panel, const std::optional<QRectF> &frame) const
{
    const Screens screens = m_screens();
    if (const auto fitted = frame ? fit(*frame, screens.visibleFrames) : std::nullopt) {
        panel.setFrame(*fitted);
        return;
    }
    if (!screens.main)
        return;
    const QRect current = panel.frame();
    // Many open panels would cascade off the bottom of the screen.
    panel.setFrame(fitInto(QRect(cascade(*screens.main, current.width(), m_panels.size()), current.size()),
                           *screens.main, minimumFrame));
}

QPoint WidgetManager::cascade(const QRect &visible, int width, qsizetype open)
{
    return {visible.x() + visible.width() - width - cascadeInset, visible.y() + cascadeInset + int(cascadeStep * open)};
}

std::optional<QRect> WidgetManager::fit(const QRectF &frame, const QList<QRect> &visibleFrames)
{
    const auto saved = usableFrame(frame);
    if (!saved)
        return std::nullopt;
    // Only overlapping the screen is not enough: a huge frame would cover it
    // with its header off-screen, a corner one would come back as a sliver.
    const QRect *home = nullptr;
    for (const QRect &visible : visibleFrames)
        if (visible.intersects(*saved) && (!home || area(visible & *saved) > area(*home & *saved)))
            home = &visible;
    if (!home)
        return std::nullopt;
    return fitInto(*saved, *home, minimumFrame);
}

void WidgetManager::close(const QUuid &id)
{
    if (WidgetPanelHandle *panel = m_panels.take(id)) {
        panel->closePanel();
        emit panelsChanged();
    }
    save();
}

void WidgetManager::openInApp(const SidebarItem &item)
{
    if (m_store)
        m_store->setSelection(item);
    for (const WindowRegistry::Entry &entry : m_windows.entries())
        if (entry.window && entry.kind == WindowKind::main && entry.window->isVisible()) {
            entry.window->raise();
            entry.window->activateWindow();
            return;
        }
    // With widgets only, the application still runs: the item opens in a new window.
    if (m_openMainWindow)
        m_openMainWindow();
}

void WidgetManager::bringToFront()
{
    if (!m_enabled)
        return;
    if (m_panels.isEmpty() && m_store) {
        if (m_store->selection())
            open(*m_store->selection());
        else if (const auto lists = m_store->lists(); !lists.isEmpty())
            open(SidebarItem::list(lists.first().id));
    }
    for (WidgetPanelHandle *panel : std::as_const(m_panels))
        panel->orderFront();
    // The keyboard goes to a widget, so that it can be used without the pointer.
    if (WidgetPanelHandle *panel = m_panels.value(m_keyboardPanel, m_panels.isEmpty() ? nullptr : m_panels.first()))
        panel->takeKeyboard();
}

void WidgetManager::save()
{
    if (!m_enabled || m_environment.screenshot || m_holdSaves > 0)
        return;
    QList<QByteArray> own;
    for (WidgetPanelHandle *panel : std::as_const(m_panels)) {
        WidgetConfig config = panel->model().config();
        config.frame = QRectF(panel->frame());
        config.dataFolder = m_dataFolder;
        own.append(WidgetConfig::encodeOne(config));
    }
    // Applied to the file as it is when written: every record this instance
    // does not own stays as its text is, unreadable ones included.
    m_defaults.editValue(WidgetConfig::defaultsKey, m_dataFolder.value_or(QString()),
                         [folder = m_dataFolder, shown = m_shown, own](const QVariant &stored) {
                             QList<QByteArray> texts;
                             const auto entries = stored.typeId() == QMetaType::QByteArray
                                                      ? WidgetConfig::read(stored.toByteArray())
                                                      : std::nullopt;
                             for (const StoredWidget &entry : entries.value_or(QList<StoredWidget>()))
                                 if (!ownedBy(entry.config, folder, shown))
                                     texts.append(entry.text);
                             texts.append(own);
                             return QVariant(WidgetConfig::join(texts));
                         });
}

bool WidgetManager::ownedBy(const std::optional<WidgetConfig> &record, const std::optional<QString> &folder,
                            const QSet<QUuid> &shown)
{
    if (!record)
        return false;
    if (record->dataFolder)
        return record->dataFolder == folder;
    // A record naming no folder is this instance's once it has shown it.
    return shown.contains(record->id);
}

bool WidgetManager::reopens(const WidgetConfig &record, const QList<WidgetConfig> &stored, const ListIds &listIds) const
{
    if (record.dataFolder)
        return record.dataFolder == m_dataFolder;
    // Earlier versions named no folder: the record's list says which folder's it is.
    const auto item = SidebarItem::fromKey(record.item);
    const std::optional<QUuid> list = item ? item->listId() : std::nullopt;
    if (m_dataFolder) {
        // Not a list the default folder holds too: a folder copied from it
        // would take the default folder's widgets.
        return list && listIds(*m_dataFolder).contains(*list) && !listIds(defaultDataDirectory()).contains(*list);
    }
    if (!list || listIds(dataDirectory()).contains(*list))
        return true;
    // Not one whose list a folder named by another record holds.
    QSet<QString> folders;
    for (const WidgetConfig &other : stored)
        if (other.dataFolder)
            folders.insert(*other.dataFolder);
    return std::none_of(folders.begin(), folders.end(),
                        [&](const QString &folder) { return listIds(folder).contains(*list); });
}

void WidgetManager::restore()
{
    const QVariant stored = m_defaults.value(WidgetConfig::defaultsKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    const auto configs = WidgetConfig::decode(stored.toByteArray());
    if (!configs)
        return;
    // Restoring stores nothing but the folder's name in the earlier form's
    // records a named folder takes: the records stay as they were until the
    // user changes something (a frame fitted to today's screens included).
    ++m_holdSaves;
    // Each folder's lists file is read once, however many records ask.
    QHash<QString, QSet<QUuid>> idsByFolder;
    // A shared copy, not a reference: a later insert may move the hash's values.
    const ListIds listIds = [&idsByFolder](const QString &folder) {
        auto found = idsByFolder.find(folder);
        if (found == idsByFolder.end())
            found = idsByFolder.insert(folder, Store::listIdsIn(folder));
        return *found;
    };
    QSet<QUuid> claimed;
    for (const WidgetConfig &config : *configs)
        if (reopens(config, *configs, listIds)) {
            show(config);
            if (m_dataFolder && !config.dataFolder)
                claimed.insert(config.id);
        }
    --m_holdSaves;
    nameFolderIn(claimed);
}

void WidgetManager::nameFolderIn(const QSet<QUuid> &ids)
{
    if (ids.isEmpty() || !m_dataFolder)
        return;
    // At once, not with the next change: an instance on the default folder
    // started meanwhile would take a record naming no folder for its own.
    // Only the folder is added; the record stays as stored otherwise. The
    // next save, of the same part, takes its place.
    m_defaults.editValue(WidgetConfig::defaultsKey, *m_dataFolder,
                         [folder = *m_dataFolder, ids](const QVariant &stored) {
                             const auto entries = stored.typeId() == QMetaType::QByteArray
                                                      ? WidgetConfig::read(stored.toByteArray())
                                                      : std::nullopt;
                             if (!entries)
                                 return stored;
                             QList<QByteArray> texts;
                             for (const StoredWidget &entry : *entries) {
                                 if (entry.config && !entry.config->dataFolder && ids.contains(entry.config->id)) {
                                     WidgetConfig named = *entry.config;
                                     named.dataFolder = folder;
                                     texts.append(WidgetConfig::encodeOne(named));
                                 } else {
                                     texts.append(entry.text);
                                 }
                             }
                             return QVariant(WidgetConfig::join(texts));
                         });
}

} // namespace kv
