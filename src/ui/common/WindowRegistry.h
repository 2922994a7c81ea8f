#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>

namespace kv {

// What a window of the application is, as automation names it.
enum class WindowKind {
    main,     // the main window, and any window that is none of the others
    tour,     // the tour window
    widget,   // a floating widget panel
    readout,  // a floating widget's hover readout
    settings, // the settings window: never a main window; automation calls it "main"
};

QString rawValue(WindowKind kind);
// Exact match: "main", "tour", "widget", "readout".
std::optional<WindowKind> windowKindFromRaw(QStringView raw);

// The application's windows in the order they were registered, with their
// kinds. Qt keeps no defined order of top-level widgets; everything that asks
// for "the first window" asks here. Every window of the application
// registers itself when it is made; a window leaves when it is destroyed.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QPointer<QWidget> window;
        WindowKind kind;
    };

    static WindowRegistry &shared();
    explicit WindowRegistry(QObject *parent = nullptr);

    // Adds a top-level window at the end; adding it again changes its kind only.
    void add(QWidget *window, WindowKind kind);
    void remove(QWidget *window);

    // The living windows, in order.
    QList<Entry> entries() const;
    std::optional<WindowKind> kind(const QWidget *window) const;
    // The first visible window, of any kind or of `kind`.
    QWidget *firstVisible() const;
    QWidget *firstVisible(WindowKind kind) const;
    // Whether a window of that kind is open (visible).
    bool isOpen(WindowKind kind) const;

signals:
    // A registered window accepted a close request and is gone from the
    // screen. A window deleted on close may be null here, or deleted soon after.
    void windowClosed(QWidget *window, kv::WindowKind kind);
    void windowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Entry> m_entries;
};

} // namespace kv
