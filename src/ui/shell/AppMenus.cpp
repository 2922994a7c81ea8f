/*
 * Builds the File, Compare and Help menus of one main window and connects each command to the
 * store, the app delegate or the shared notifier. Each action is made once by make, named by
 * objectName and parented to this object, then found again by that name through action. Only the
 * Compare menu is rebuilt: buildCompare runs whenever the feature switches change and adds just
 * the items whose feature is on. updateStates then copies enabled and checked states from the
 * store whenever the comparison, selection or log scale changes. The object is a child of the
 * window, so it is destroyed with it.
 */
#include "ui/shell/AppMenus.h"

#include "model/Timeframe.h"
#include "platform/Updater.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/common/AppNotifier.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/Support.h"
#include "ui/common/ShortcutText.h"
#include "ui/floating/WidgetManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalBlocker>

namespace kv {

AppMenus::AppMenus(QMenuBar &bar, QMainWindow &window, AppDelegate &app)
    : QObject(&window), m_app(app), m_window(window)
{
    Store &store = app.store();

    m_file = bar.addMenu(QStringLiteral("&File"));
    m_file->addAction(make(QStringLiteral("newList"), QStringLiteral("New Comparison List"), Qt::CTRL | Qt::Key_N));
    m_file->addSeparator();
    m_file->addAction(make(QStringLiteral("settings"), QStringLiteral("Settings…"), Qt::CTRL | Qt::Key_Comma));
    m_file->addSeparator();
    m_file->addAction(make(QStringLiteral("closeWindow"), QStringLiteral("Close Window"), Qt::CTRL | Qt::Key_W));
    m_file->addAction(make(QStringLiteral("quit"), QStringLiteral("Quit Kestrelview"), Qt::CTRL | Qt::Key_Q));

    m_compare = bar.addMenu(QStringLiteral("&Compare"));
    // The Compare items are only made here, not added to the menu; buildCompare at the end adds
    // them, so the menu's contents follow the feature switches.
    make(QStringLiteral("jumpToList"), QStringLiteral("Jump to List…"));
    make(QStringLiteral("addTickers"), QStringLiteral("Add Tickers…"), Qt::CTRL | Qt::Key_K);
    make(QStringLiteral("refresh"), QStringLiteral("Refresh"), Qt::CTRL | Qt::Key_R);
    // One action per primary timeframe, in order. The preset is captured by value so each item
    // sets its own period, and its position picks the shortcut: for example, the third preset (p =
    // 2) gets Ctrl+3.
    for (qsizetype p = 0; p < qsizetype(timeframe::primary.size()); ++p) {
        const Timeframe preset = timeframe::primary[p];
        QAction *item = make(QStringLiteral("period.") + rawValue(preset), rawValue(preset), periodShortcut(p));
        connect(item, &QAction::triggered, this, [&store, preset] { store.setTimeframe(preset); });
        m_periods.append(item);
    }
    QAction *logScale = make(QStringLiteral("logScale"), QStringLiteral("Log Scale"), Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    logScale->setCheckable(true);
    make(QStringLiteral("copyChartImage"), QStringLiteral("Copy Chart Image"), Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    make(QStringLiteral("newWidget"), QStringLiteral("New Floating Widget"), Qt::CTRL | Qt::ALT | Qt::Key_N);
    make(QStringLiteral("showWidgets"), QStringLiteral("Show Widgets from Any App"),
         Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_E);

    m_help = bar.addMenu(QStringLiteral("&Help"));
    m_help->addAction(make(QStringLiteral("tour"), QStringLiteral("Kestrelview Tour")));
    m_help->addAction(make(QStringLiteral("contactSupport"), QStringLiteral("Contact Support…")));
    m_help->addSeparator();
    m_help->addAction(make(QStringLiteral("about"), QStringLiteral("About Kestrelview")));
    m_help->addAction(make(QStringLiteral("checkForUpdates"), QStringLiteral("Check for Updates…")));

    connect(action(QStringLiteral("newList")), &QAction::triggered, &store, [&store] { store.addList(); });
    connect(action(QStringLiteral("settings")), &QAction::triggered, this, [&app] { app.openSettings(); });
    connect(action(QStringLiteral("closeWindow")), &QAction::triggered, &window, &QWidget::close);
    connect(action(QStringLiteral("quit")), &QAction::triggered, this, [&app] { app.quit(); });
    connect(action(QStringLiteral("jumpToList")), &QAction::triggered, this,
            [] { AppNotifier::shared().postOpenQuickJump(); });
    connect(action(QStringLiteral("addTickers")), &QAction::triggered, this,
            [] { AppNotifier::shared().postFocusTickerField(); });
    connect(action(QStringLiteral("refresh")), &QAction::triggered, &store, [&store] { store.refresh(true); });
    // The comparison stops a loop: updateStates blocks this action's signals while it copies the
    // store's value, and a toggle that already matches the store writes nothing.
    connect(logScale, &QAction::toggled, &store, [&store](bool on) {
        if (store.logScale() != on)
            store.setLogScale(on);
    });
    connect(action(QStringLiteral("copyChartImage")), &QAction::triggered, this,
            [] { AppNotifier::shared().postCopyChartImage(); });
    connect(action(QStringLiteral("newWidget")), &QAction::triggered, this, [&app] {
        // Does nothing when there is no selection; updateStates also disables the item in that
        // case.
        if (const auto selection = app.store().selection())
            app.widgets().open(*selection);
    });
    connect(action(QStringLiteral("showWidgets")), &QAction::triggered, this, [&app] { app.widgets().bringToFront(); });
    connect(action(QStringLiteral("tour")), &QAction::triggered, this, [&app] { app.openTour(); });
    connect(action(QStringLiteral("contactSupport")), &QAction::triggered, this, [] { Support::compose(); });
    connect(action(QStringLiteral("about")), &QAction::triggered, this, [&window] {
        QMessageBox::about(&window, QStringLiteral("About Kestrelview"),
                           QStringLiteral("Kestrelview\n") + Support::versionLine());
    });
    connect(action(QStringLiteral("checkForUpdates")), &QAction::triggered, this, [&app] {
        if (Updater *updater = app.updater())
            updater->checkForUpdates();
    });

    // A switch change rebuilds Compare, which ends in updateStates; the store's signals only need
    // the states redone.
    connect(&app.flags(), &FeatureFlags::switchesChanged, this, &AppMenus::buildCompare);
    connect(&store, &Store::comparisonChanged, this, &AppMenus::updateStates);
    connect(&store, &Store::selectionChanged, this, &AppMenus::updateStates);
    connect(&store, &Store::logScaleChanged, this, &AppMenus::updateStates);
    buildCompare();
}

// Searches every made action in turn by objectName and returns nullptr for a name never passed to
// make.
QAction *AppMenus::action(const QString &name) const
{
    for (QAction *item : m_actions)
        if (item->objectName() == name)
            return item;
    return nullptr;
}

// Positions 0 to 8 map to Ctrl+1 to Ctrl+9 by adding the position to Qt::Key_1, since the digit
// key codes are consecutive. A negative position, or one from the tenth preset on, gets an empty
// sequence and so no shortcut.
QKeySequence AppMenus::periodShortcut(qsizetype position)
{
    if (position < 0 || position > 8)
        return {};
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position));
}

QAction *AppMenus::make(const QString &name, const QString &text, const QKeySequence &keys)
{
    // A menu writes a Super key Qt's way ("Meta+Ctrl+Alt+E"); text after a tab is shown instead.
    const bool super = keys.count() == 1 && keys[0].keyboardModifiers().testFlag(Qt::MetaModifier);
    // Parented to this object rather than to a menu, so QMenu::clear in buildCompare removes the
    // action without deleting it and it can be added again.
    auto *item = new QAction(super ? text + QLatin1Char('\t') + shortcutText(keys) : text, this);
    item->setObjectName(name);
    item->setShortcut(keys);
    m_actions.append(item);
    return item;
}

void AppMenus::buildCompare()
{
    // Items of a feature that is off are left out, not disabled, so their
    // keys are free; the menu is built again whenever an answer may change.
    m_compare->clear();
    // Every name looked up here was passed to make in the constructor, so none of these lookups
    // returns null.
    m_compare->addAction(action(QStringLiteral("jumpToList")));
    m_compare->addAction(action(QStringLiteral("addTickers")));
    m_compare->addAction(action(QStringLiteral("refresh")));
    m_compare->addSeparator();
    m_compare->addActions(m_periods);
    m_compare->addSeparator();
    m_compare->addAction(action(QStringLiteral("logScale")));
    if (m_app.flags().isEnabled(Feature::chartExport))
        m_compare->addAction(action(QStringLiteral("copyChartImage")));
    if (m_app.flags().isEnabled(Feature::floatingWidget)) {
        m_compare->addSeparator();
        m_compare->addAction(action(QStringLiteral("newWidget")));
        m_compare->addAction(action(QStringLiteral("showWidgets")));
    }
    updateStates();
}

void AppMenus::updateStates()
{
    const Store &store = m_app.store();
    // Enabled states follow the store: copying the chart needs a comparison, a new widget needs a
    // selection, and the update check needs an updater from the app delegate.
    action(QStringLiteral("copyChartImage"))->setEnabled(store.comparison().has_value());
    action(QStringLiteral("newWidget"))->setEnabled(store.selection().has_value());
    action(QStringLiteral("checkForUpdates"))->setEnabled(m_app.updater() != nullptr);
    QAction *logScale = action(QStringLiteral("logScale"));
    // The blocker stops setChecked from emitting toggled until the function returns, so copying
    // the store's value here never calls setLogScale back.
    const QSignalBlocker blocker(logScale);
    logScale->setChecked(store.logScale());
}

} // namespace kv
