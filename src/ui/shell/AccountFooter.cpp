/*
 * Shows the account strip as one of three pages (signed out, waiting for the browser, signed in),
 * picked from the account service's status. The constructor builds all three pages in one column,
 * wires the buttons to the store's and account's operations, and connects every account and sync
 * change to refresh(). refresh() is the one place that reads state: it shows the page
 * layoutShown() picks and rewrites every label, colour and tooltip. The account menu is made on
 * demand by showMenu() and held in a QPointer, so it reads as null once it is gone.
 */
#include "ui/shell/AccountFooter.h"

#include "model/Palette.h"
#include "store/Store.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SidebarStyle.h"
#include "ui/common/Spinner.h"
#include "ui/common/SymbolButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// The signed-in account's initial on a brand-coloured disc.
class Avatar : public QWidget {
public:
    explicit Avatar(QWidget *parent) : QWidget(parent) { setFixedSize(26, 26); }

    void setLetter(const QString &letter)
    {
        // The letter is kept as a dynamic property, which paintEvent reads back; update()
        // schedules the repaint that draws it.
        setProperty("letter", letter);
        setAccessibleName(letter);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(rect());
        painter.setPen(Qt::NoPen);
        // The disc fills the whole 26 by 26 widget, and the letter is centred on it in white.
        painter.setBrush(sidebar::gradient(Palette::brand(), disc));
        painter.drawEllipse(disc);
        painter.setFont(sidebar::font(12, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter, property("letter").toString());
    }
};

// Work the store records in its own state: the button does not wait for it.
void start(QCoro::Task<void> task) { Q_UNUSED(task); }

// Wraps a layout in a child widget with no margins, so each page's contents line up with the outer
// layout's 16 and 10 point margins.
QWidget *page(QWidget *parent, QLayout *layout)
{
    auto *widget = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

} // namespace

AccountFooter::AccountFooter(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // The three pages are stacked in this column, and refresh() keeps just one of them visible.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 10);
    outer->setSpacing(0);

    // Signed out: the sign-in button, and under it the last failure.
    auto *signedOut = new QVBoxLayout;
    signedOut->setSpacing(4);
    m_signedOutPage = page(this, signedOut);
    m_signIn = new SymbolButton(u"person.crop.circle"_s, 15, [](const QPalette &) { return Palette::brand(); },
                                m_signedOutPage);
    m_signIn->setText(u"Sign in to sync"_s);
    m_signIn->setFont(sidebar::font(13));
    m_signIn->setTitleColour([](const QPalette &palette) { return sidebar::primary(palette); });
    m_signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_error = new ElidedLabel(QString(), sidebar::caption2Font(), [](const QPalette &) { return Palette::negative(); },
                              m_signedOutPage);
    // Shows at most two lines of the failure; refresh() puts the whole message in the tooltip.
    m_error->setMaxLines(2);
    signedOut->addWidget(m_signIn);
    signedOut->addWidget(m_error);

    // Waiting for the browser: a spinner, the hint and Cancel; when no
    // browser could be opened, the sign-in address to copy under them.
    auto *waitingColumn = new QVBoxLayout;
    waitingColumn->setSpacing(6);
    m_waitingPage = page(this, waitingColumn);
    auto *waiting = new QHBoxLayout;
    waiting->setSpacing(10);
    waitingColumn->addLayout(waiting);
    m_spinner = new Spinner(14, m_waitingPage);
    m_waiting = new ElidedLabel(waitingText(), sidebar::captionFont(),
                                [](const QPalette &palette) { return sidebar::secondary(palette); }, m_waitingPage);
    // The text wraps rather than losing its end.
    m_waiting->setMaxLines(3);
    m_cancel = new QPushButton(u"Cancel"_s, m_waitingPage);
    m_cancel->setFont(sidebar::font(11));
    m_cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A small control: as wide as its title needs, not a dialog button's minimum.
    m_cancel->setFixedWidth(m_cancel->fontMetrics().horizontalAdvance(m_cancel->text()) + 20);
    waiting->addWidget(m_spinner, 0, Qt::AlignVCenter);
    waiting->addWidget(m_waiting, 1, Qt::AlignVCenter);
    waiting->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_copyAddress = new QPushButton(copyAddressTitle(), m_waitingPage);
    m_copyAddress->setObjectName(u"copySignInAddress"_s);
    m_copyAddress->setFont(sidebar::font(11));
    // Keeps the button from acting as the default one, so Return does not press it.
    m_copyAddress->setAutoDefault(false);
    m_copyAddress->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_copyAddress->setToolTip(u"Copy the sign-in page's address to open it in a browser yourself"_s);
    // Hidden until refresh() finds an address that no browser opened.
    m_copyAddress->hide();
    waitingColumn->addWidget(m_copyAddress, 0, Qt::AlignLeft);

    // Signed in: avatar, address and sync state, and the account menu.
    auto *signedIn = new QHBoxLayout;
    signedIn->setSpacing(10);
    m_signedInPage = page(this, signedIn);
    m_avatar = new Avatar(m_signedInPage);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_name = new ElidedLabel(QString(), sidebar::font(12, QFont::Medium),
                             [](const QPalette &palette) { return sidebar::primary(palette); }, m_signedInPage);
    m_name->setElideMode(Qt::ElideMiddle);
    m_sync = new ElidedLabel(QString(), sidebar::caption2Font(), {}, m_signedInPage);
    lines->addWidget(m_name);
    lines->addWidget(m_sync);
    m_menuButton = new SymbolButton(u"ellipsis.circle"_s, 14,
                                    [](const QPalette &palette) { return sidebar::secondary(palette); }, m_signedInPage);
    m_menuButton->setToolTip(u"Account"_s);
    m_menuButton->setAccessibleName(u"Account"_s);
    signedIn->addWidget(m_avatar, 0, Qt::AlignVCenter);
    signedIn->addLayout(lines, 1);
    signedIn->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    // All three pages are added here; refresh() below decides which one shows.
    for (QWidget *p : {m_signedOutPage, m_waitingPage, m_signedInPage})
        outer->addWidget(p);

    connect(m_signIn, &QAbstractButton::clicked, this, [this] { start(m_store.signIn()); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_store.account().cancelSignIn(); });
    // Copies the address fully percent-encoded. The title stays "Address Copied" until refresh()
    // sees the button's visibility change, and then puts the title back. If the address is already
    // gone, the click does nothing.
    connect(m_copyAddress, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QUrl> &address = m_store.account().unopenedAddress()) {
            QGuiApplication::clipboard()->setText(address->toString(QUrl::FullyEncoded));
            m_copyAddress->setText(u"Address Copied"_s);
        }
    });
    // Bound to pressed rather than clicked, so the menu opens on the press itself.
    connect(m_menuButton, &QAbstractButton::pressed, this, &AccountFooter::showMenu);

    AccountService &account = store.account();
    // Any change to status, e-mail, last error or the unopened address rebuilds the whole strip.
    for (auto signal : {&AccountService::statusChanged, &AccountService::emailChanged, &AccountService::lastErrorChanged,
                        &AccountService::unopenedAddressChanged})
        connect(&account, signal, this, &AccountFooter::refresh);
    connect(&store, &Store::isSyncingChanged, this, &AccountFooter::refresh);
    connect(&store, &Store::syncErrorChanged, this, &AccountFooter::refresh);
    // Brings the pages into line with the state at construction, since none of the signals has
    // fired yet.
    refresh();
}

QString AccountFooter::waitingText() { return u"Finish signing in in your browser…"_s; }

QString AccountFooter::noBrowserText()
{
    return u"No browser could be opened. Copy the sign-in address and open it in a browser."_s;
}

QString AccountFooter::copyAddressTitle() { return u"Copy Sign-in Address"_s; }

QString AccountFooter::avatarLetter(const std::optional<QString> &email)
{
    if (!email || email->isEmpty())
        return u"?"_s;
    // The first character as the reader sees it, surrogate pairs included.
    const qsizetype length = email->at(0).isHighSurrogate() && email->size() > 1 ? 2 : 1;
    return email->first(length).toUpper();
}

AccountFooter::Layout AccountFooter::layoutShown() const
{
    // Only the signed-out and waiting statuses pick their own pages. Every other status falls
    // through to the signed-in layout.
    switch (m_store.account().status()) {
    case AccountService::Status::signedOut:
        return Layout::signedOut;
    case AccountService::Status::waitingForBrowser:
        return Layout::waitingForBrowser;
    case AccountService::Status::signedIn:
        break;
    }
    return Layout::signedIn;
}

void AccountFooter::refresh()
{
    const AccountService &account = m_store.account();
    const Layout layout = layoutShown();
    m_signedOutPage->setVisible(layout == Layout::signedOut);
    m_waitingPage->setVisible(layout == Layout::waitingForBrowser);
    m_signedInPage->setVisible(layout == Layout::signedIn);

    const bool unopened = account.unopenedAddress().has_value();
    m_waiting->setText(unopened ? noBrowserText() : waitingText());
    // The visibility is measured relative to the waiting page, so it is correct even while that
    // page is hidden. The title is reset only when the button is about to appear or disappear,
    // which clears a leftover "Address Copied".
    if (unopened != m_copyAddress->isVisibleTo(m_waitingPage))
        m_copyAddress->setText(copyAddressTitle());
    m_copyAddress->setVisible(unopened);
    a11y::setRichToolTip(m_copyAddress, unopened ? sidebar::plainToolTip(account.unopenedAddress()->toString()) : QString());

    // Two lines show; the whole message is the tooltip.
    const QString error = account.lastError().value_or(QString());
    m_error->setText(error);
    a11y::setRichToolTip(m_error, sidebar::plainToolTip(error));
    // The label shows whenever an error is present, even an empty one. The text and tooltip are
    // set whether or not it shows.
    m_error->setVisible(account.lastError().has_value());

    static_cast<Avatar *>(m_avatar)->setLetter(avatarLetter(account.email()));
    // Falls back to "Signed in" when no e-mail is known; the avatar then shows "?".
    m_name->setText(account.email().value_or(u"Signed in"_s));
    a11y::setRichToolTip(m_name, account.email() ? sidebar::plainToolTip(*account.email()) : QString());

    // A sync error outranks the syncing and synced states. It turns the line negative and puts the
    // full text in the tooltip, and the other branch clears that tooltip again.
    if (const std::optional<QString> &error = m_store.syncError()) {
        m_sync->setText(*error);
        m_sync->setColour([](const QPalette &) { return Palette::negative(); });
        a11y::setRichToolTip(m_sync, sidebar::plainToolTip(*error));
    } else {
        m_sync->setText(m_store.isSyncing() ? u"Syncing…"_s : u"Synced"_s);
        m_sync->setColour([](const QPalette &palette) { return sidebar::secondary(palette); });
        m_sync->setToolTip(QString());
    }
    // Closes an open account menu once the strip leaves the signed-in layout, for example after a
    // sign-out from elsewhere.
    if (layout != Layout::signedIn && m_menu)
        m_menu->close();
}

void AccountFooter::showMenu()
{
    // A second press while the menu is open does nothing, so only one menu exists at a time.
    if (m_menu)
        return;
    m_menu = new QMenu;
    // The actions check this guarded pointer, so a trigger that comes after the store is destroyed
    // does nothing. The store is also the connection's context object.
    QPointer<Store> store(&m_store);
    connect(m_menu->addAction(u"Sync Now"_s), &QAction::triggered, &m_store, [store] {
        if (store)
            start(store->syncNow());
    });
    m_menu->addSeparator();
    connect(m_menu->addAction(u"Sign Out"_s), &QAction::triggered, &m_store, [store] {
        if (store)
            start(store->signOut());
    });
    // Clears the down state the press left on the button before the menu pops up under it.
    m_menuButton->setDown(false);
    sidebar::popUnder(m_menu, m_menuButton);
}

} // namespace kv
