#pragma once

#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class Defaults;
class FeatureFlags;
class Store;

// What the settings form reads besides the store.
struct SettingsOptions {
    Defaults *defaults = nullptr;  // the compared periods; none: Defaults::shared()
    FeatureFlags *flags = nullptr; // none: FeatureFlags::shared(); its build decides the flag section
};

// The settings window's form, 460 wide: the build's name and version, the
// account (sign in, or who is signed in with sync and sign-out), the periods
// the multi-period grid compares, the support address with a copy button
// and the support mail, and in the development build the feature flags.
// The account part follows the sign-in as it proceeds.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 460;
    // How long the copy button shows its check mark.
    static constexpr std::chrono::milliseconds copyMarkDuration{1500};

    explicit SettingsView(Store &store, SettingsOptions options = {}, QWidget *parent = nullptr);

    // The check mark after the support address was copied.
    bool copiedEmail() const { return m_copiedEmail; }
    // Puts the support address on the clipboard as plain text.
    void copyEmail();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showAccount();
    void setCopiedEmail(bool copied);

    Store &m_store;
    QWidget *m_signedIn = nullptr;
    QWidget *m_signedOut = nullptr;
    QLabel *m_email = nullptr;
    QPushButton *m_signIn = nullptr;
    QToolButton *m_copy = nullptr;
    bool m_copiedEmail = false;
};

} // namespace kv
