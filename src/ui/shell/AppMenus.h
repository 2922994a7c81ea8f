#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace kv {

class AppDelegate;

// The menu commands of a main window. File: "New Comparison List" (Ctrl+N),
// settings, close and quit. "Compare": jump to a list, add tickers (Ctrl+K),
// refresh (Ctrl+R), the twelve short periods (Ctrl+1 … Ctrl+9 for the first
// nine), "Log Scale" (Ctrl+Shift+L), and the commands of the chart export
// and floating widget features, present only while their feature is on.
// Help: the tour, support mail, about and the update check.
// Every action is named (objectName) for whoever needs to find it.
class AppMenus : public QObject {
    Q_OBJECT
public:
    AppMenus(QMenuBar &bar, QMainWindow &window, AppDelegate &app);

    QMenu *fileMenu() const { return m_file; }
    QMenu *compareMenu() const { return m_compare; }
    QMenu *helpMenu() const { return m_help; }
    // The action of that name, whether or not its menu shows it now.
    QAction *action(const QString &name) const;

    static QKeySequence periodShortcut(qsizetype position);

private:
    QAction *make(const QString &name, const QString &text, const QKeySequence &keys = {});
    void buildCompare();
    void updateStates();

    AppDelegate &m_app;
    QMainWindow &m_window;
    QMenu *m_file;
    QMenu *m_compare;
    QMenu *m_help;
    QList<QAction *> m_actions;
    QList<QAction *> m_periods;
};

} // namespace kv
