#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>

#include <functional>
#include <memory>

namespace kv {

// A key combination that reaches the application whatever application has
// the keyboard. The widget manager is given one; tests give it their own.
class HotKey {
public:
    virtual ~HotKey() = default;
    // Starts listening; `pressed` runs on the main thread at each press.
    // False when the combination could not be taken (another client holds
    // it, or there is no X11 display); nothing else is reported.
    virtual bool registerHotKey(std::function<void()> pressed) = 0;
    // Stops listening; harmless when not registered.
    virtual void unregisterHotKey() = 0;
    virtual bool isRegistered() const = 0;
};

// Ctrl+Alt+Super+E as a passive grab on the X11 root window, taken once for
// every combination of NumLock and CapsLock, so that the locks do not hide
// it. Under Wayland or without an X11 connection it cannot register.
class GlobalHotKey : public HotKey, private QAbstractNativeEventFilter {
public:
    // The combination: ⌃⌥⌘E in the host's naming.
    static QKeySequence sequence();

    GlobalHotKey();
    ~GlobalHotKey() override;

    bool registerHotKey(std::function<void()> pressed) override;
    void unregisterHotKey() override;
    bool isRegistered() const override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    struct Grab;
    std::unique_ptr<Grab> m_grab;
    std::function<void()> m_pressed;
};

} // namespace kv
