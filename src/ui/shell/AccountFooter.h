#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <QMenu>
class QPushButton;

namespace kv {

class ElidedLabel;
class Spinner;
class Store;
class SymbolButton;

// The strip under the sidebar: sign in, follow a sign-in that waits for the
// browser, or see the signed-in account with its sync state, sync and sign out.
// It only shows the account's and the store's state and calls their operations.
class AccountFooter : public QWidget {
    Q_OBJECT
public:
    explicit AccountFooter(Store &store, QWidget *parent = nullptr);

    enum class Layout { signedOut, waitingForBrowser, signedIn };
    Layout layoutShown() const;

    // The parts, for the window's tests and tips.
    SymbolButton *signInButton() const { return m_signIn; }
    ElidedLabel *errorLabel() const { return m_error; }
    QPushButton *cancelButton() const { return m_cancel; }
    ElidedLabel *waitingLabel() const { return m_waiting; }
    // Shown while a sign-in waits and no browser could be opened.
    QPushButton *copyAddressButton() const { return m_copyAddress; }
    static QString waitingText();
    static QString noBrowserText();
    static QString copyAddressTitle();
    QWidget *avatar() const { return m_avatar; }
    ElidedLabel *nameLabel() const { return m_name; }
    ElidedLabel *syncLabel() const { return m_sync; }
    SymbolButton *menuButton() const { return m_menuButton; }
    // The account menu while it is open.
    QMenu *openMenu() const { return m_menu; }

    // The letter in the avatar: the e-mail's first character upper-cased, or "?".
    static QString avatarLetter(const std::optional<QString> &email);

private:
    void refresh();
    void showMenu();

    Store &m_store;
    QWidget *m_signedOutPage;
    QWidget *m_waitingPage;
    QWidget *m_signedInPage;
    SymbolButton *m_signIn;
    ElidedLabel *m_error;
    Spinner *m_spinner;
    ElidedLabel *m_waiting;
    QPushButton *m_cancel;
    QPushButton *m_copyAddress;
    QWidget *m_avatar;
    ElidedLabel *m_name;
    ElidedLabel *m_sync;
    SymbolButton *m_menuButton;
    QPointer<QMenu> m_menu;
};

} // namespace kv
