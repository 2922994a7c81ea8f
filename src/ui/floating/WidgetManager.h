#pragma once

#include "platform/GlobalHotKey.h"
#include "store/SidebarItem.h"
#include "ui/floating/WidgetConfig.h"
#include "ui/floating/WidgetModel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class Defaults;
class FeatureFlags;
class Store;
class WidgetManager;
class WindowRegistry;

// What the manager needs of a widget's panel. The real one is a floating
// window; tests give the manager panels without windows.
class WidgetPanelHandle {
public:
    virtual ~WidgetPanelHandle() = default;
    virtual WidgetModel &model() const = 0;
    // The panel's frame in screen coordinates (top-left origin).
    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Floats above ordinary windows, on every desktop, while pinned.
    virtual void applyPinned(bool pinned) = 0;
    // Shows it and puts it in front on the current desktop, without
    // activating the application's other windows.
    virtual void orderFront() = 0;
    // Gives it the keyboard (the hot key's panel), no other window raised.
    virtual void takeKeyboard() = 0;
    // Hides the readout, closes the panel and lets it go (with its model).
    virtual void closePanel() = 0;
};

// The one owner of the floating widgets: follows the "floatingWidget"
// feature (hot key registered and stored widgets reopened while it is on),
// opens, places, closes and brings forward the panels, and stores their
// configurations under "floatingWidgets". Instances with other data folders
// keep theirs under the same key: each record names its data folder (the
// default folder's name none, as earlier versions wrote every record), and
// an instance replaces only its own records, keeping every other entry as
// its text is. A record naming no folder reopens on a named folder whose
// lists hold its list (and the default folder's do not), which names itself
// in it at once, and on the default folder unless another named folder
// holds its list. Main thread only.
class WidgetManager : public QObject {
    Q_OBJECT
public:
    // Makes a panel for a new model; the panel takes the model.
    using PanelFactory = std::function<WidgetPanelHandle *(WidgetModel *model, Store &store, WidgetManager &manager)>;
    // The visible frames of the screens, in the window system's order, and the main one's.
    struct Screens {
        QList<QRect> visibleFrames;
        std::optional<QRect> main;
    };

    // The automation variables the manager reads.
    struct Environment {
        bool screenshot = false; // KESTRELVIEW_SNAPSHOT present
        bool openWidget = false; // KESTRELVIEW_WIDGET present
        bool hover = false;      // KESTRELVIEW_WIDGET_HOVER present: widgets start hovered
        std::optional<double> hoverPosition = std::nullopt; // and its value as a number
        static Environment from(const QProcessEnvironment &environment);
    };

    struct Setup {
        FeatureFlags *flags = nullptr;        // none: the shared registry
        Defaults *defaults = nullptr;         // none: the shared user defaults
        Environment environment = Environment::from(QProcessEnvironment::systemEnvironment());
        std::shared_ptr<HotKey> hotKey = nullptr; // none: the X11 hot key
        PanelFactory panels = nullptr;        // none: floating windows
        std::function<Screens()> screens = nullptr; // none: the desktop's screens
        WindowRegistry *windows = nullptr;    // none: the shared registry
        // Opens a main window when none is open; none: only an open one is brought forward.
        std::function<void()> openMainWindow = nullptr;
        WidgetModel::Timing timing = {};
        std::chrono::milliseconds openDelay = std::chrono::seconds(1);
    };

    // The cascade's offsets: from the visible frame's top-right corner, and per open panel.
    static constexpr int cascadeInset = 24;
    static constexpr int cascadeStep = 28;
    // The smallest frame a panel takes.
    static constexpr QSize minimumFrame{300, 200};

    WidgetManager();
    explicit WidgetManager(Setup setup, QObject *parent = nullptr);
    ~WidgetManager() override;

    // Takes the first store it is given and follows the feature from then on.
    void attach(Store &store);
    Store *store() const { return m_store; }
    bool enabled() const { return m_enabled; }
    const QMap<QUuid, WidgetPanelHandle *> &panels() const { return m_panels; }
    HotKey &hotKey() const { return *m_hotKey; }
    Defaults &defaults() const { return m_defaults; }
    const Environment &environment() const { return m_environment; }

    // A new widget for the item: preset "1D", top 10, pinned, placed by the cascade.
    void open(const SidebarItem &item);
    // Opens a widget for a record: at its frame, fitted into the screen it
    // mostly lies on, when it meets a screen; else by the cascade.
    void show(const WidgetConfig &config);
    void close(const QUuid &id);
    // Selects the item and brings a main window forward, opening one when none is open.
    void openInApp(const SidebarItem &item);
    // Opens one for the selection (or the first list) when none is open,
    // then puts every panel in front on the current desktop and gives one
    // of them the keyboard, raising no other window of the application.
    void bringToFront();
    // The panel that had the keyboard last: the one the hot key gives it to.
    void setKeyboardPanel(const QUuid &id) { m_keyboardPanel = id; }

    // Stores every open widget's record with its frame, in place of this
    // instance's records as the settings file has them then: those naming
    // its folder and those naming none that it has shown.
    void save();
    // Opens a widget for every stored record this data folder reopens.
    void restore();

    // Where the cascade puts the top-left corner of a panel `width` wide.
    static QPoint cascade(const QRect &visible, int width, qsizetype open);
    // A stored frame that meets one of the screens, moved and sized into the
    // visible area of the one it mostly lies on (header on screen, size
    // between the minimum and that area); none when it meets no screen.
    static std::optional<QRect> fit(const QRectF &frame, const QList<QRect> &visibleFrames);

signals:
    void panelsChanged();

private:
    void followFeatureFlag();
    void registerHotKey();
    void place(WidgetPanelHandle &panel, const std::optional<QRectF> &frame) const;
    // The ids of the lists in a data folder's lists file.
    using ListIds = std::function<QSet<QUuid>(const QString &folder)>;
    // Whether a stored record is reopened here, among the stored readable ones.
    bool reopens(const WidgetConfig &record, const QList<WidgetConfig> &stored, const ListIds &listIds) const;
    // Names this instance's folder in the stored records of these ids that name none.
    void nameFolderIn(const QSet<QUuid> &ids);
    // Whether a save of the instance on `folder` that has shown `shown` replaces the record.
    static bool ownedBy(const std::optional<WidgetConfig> &record, const std::optional<QString> &folder,
                        const QSet<QUuid> &shown);

    FeatureFlags &m_flags;
    Defaults &m_defaults;
    Environment m_environment;
    std::shared_ptr<HotKey> m_hotKey;
    PanelFactory m_factory;
    std::function<Screens()> m_screens;
    WindowRegistry &m_windows;
    std::function<void()> m_openMainWindow;
    WidgetModel::Timing m_timing;
    std::chrono::milliseconds m_openDelay;

    // The data folder's full path as this instance's records name it; none
    // for the default folder.
    std::optional<QString> m_dataFolder;
    Store *m_store = nullptr;
    QMap<QUuid, WidgetPanelHandle *> m_panels;
    // Every widget shown in this run: records of theirs that name no folder are this instance's.
    QSet<QUuid> m_shown;
    bool m_enabled = false;
    int m_holdSaves = 0;
    QUuid m_keyboardPanel;
};

} // namespace kv
