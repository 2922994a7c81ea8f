// The account footer and the signed-in sidebar against the fake session API
// with its settings document, a real loopback listener and a throw-away
// keyring; the test plays the browser.
#include "store/StoreHarness.h"
#include "support/FakeSessionApi.h"
#include "support/FakeSettingsDocument.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/SymbolButton.h"
#include "ui/shell/AccountFooter.h"
#include "ui/shell/SidebarView.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QUrlQuery>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Layout = AccountFooter::Layout;

namespace {

// The system browser: comes back to the listener with a callback of the
// page's port and the given query, or stays away.
class Browser : public QObject {
    Q_OBJECT
public:
    // When empty, open only counts the call and never calls back, so the sign-in keeps waiting;
    // when set, whatever it returns becomes the whole query of the callback, which lets a test
    // send any state and code it likes.
    std::function<QString(const QUrlQuery &page)> comeBack;
    // Counts every call to open, including calls that do not come back; the tests wait on it to
    // know the sign-in reached the browser step.
    int opened = 0;

public slots:
    // Registered by its name as a string through QDesktopServices::setUrlHandler, so when the
    // application asks to open an http address, this slot receives it and no real browser starts.
    void open(const QUrl &url)
    {
        ++opened;
        if (!comeBack)
            return;
        const QUrlQuery page(url);
        QUrl callback(u"http://127.0.0.1/callback"_s);
        callback.setPort(page.queryItemValue(u"port"_s).toInt());
        callback.setQuery(comeBack(page));
        // The request is sent from a 10 ms single-shot on the event loop, not inside open, so it
        // goes out after open has returned to the code that asked for the address.
        QTimer::singleShot(10, this, [this, callback] {
            QNetworkReply *reply = m_network.get(QNetworkRequest(callback));
            // The reply deletes itself once it finishes and its body is never read; only the
            // listener's handling of the request matters.
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

private:
    // Held by value, so it lives exactly as long as the Browser, which cleanup resets after the
    // view and the harness.
    QNetworkAccessManager m_network;
};

// Saved beside the test for a look.
void save(QWidget &widget, const QString &name)
{
    // Writes sidebar-<name>.png next to the test binary for a person to look at; the result of
    // save is not checked.
    widget.grab().save(QCoreApplication::applicationDirPath() + u"/sidebar-%1.png"_s.arg(name));
}

// Left-button click with no modifiers at the centre of the widget's own rectangle.
void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

QStringList actionTexts(const QMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

} // namespace

// init builds a fresh fake session server, settings document, store harness and browser for each
// test, and cleanup tears them down; show then opens the harness and puts a SidebarView on screen,
// so footer and the view are usable only after show.
class TestSidebarAccount : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSessionApi> session;
    std::unique_ptr<FakeSettingsDocument> document;
    std::unique_ptr<StoreHarness> h;
    std::unique_ptr<Browser> browser;
    // Reset first in cleanup, before the harness whose store and defaults it was built from.
    std::unique_ptr<SidebarView> view;

    // Dereferences view, so it may only be called after show has created it.
    AccountFooter &footer() { return *view->accountFooter(); }

    SidebarView &show()
    {
        // The harness is opened before the view is constructed, because the view is built from the
        // opened harness's store and defaults.
        h->open();
        view = std::make_unique<SidebarView>(*h->store, *h->defaults);
        view->resize(260, 700);
        view->show();
        // The exposure result is deliberately ignored; each test relies on its own timed waits
        // instead.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(view.get());
        return *view;
    }

    // Signed in from an earlier run.
    void storeSignIn()
    {
        // The token goes into the throw-away keyring first and is then registered with the fake
        // server, so the store opened by show starts signed in and its requests are accepted.
        QVERIFY(await(CredentialStore(h->keyringService).write(u"tok-stored"_s))->has_value());
        session->issueToken(u"tok-stored"_s);
    }

private slots:
    void init()
    {
        session = std::make_unique<FakeSessionApi>();
        // listen must succeed before the session's origin and server are handed to the document
        // and the harness.
        QVERIFY(session->listen());
        session->setEmail(u"me@example.com"_s);
        // Every settings-document request first passes the session's authorisation check; the
        // wrapper drops the second argument and hands only the request on to the document's own
        // handler.
        document = std::make_unique<FakeSettingsDocument>(session->server(), [this](HttpTestServer::Handler next) {
            return session->authorised([next](const HttpRequest &request, const QString &) { return next(request); });
        });
        // Each test starts with an empty comparisonSets array, which is why the signed-in sidebar
        // shows its text for an account with no lists.
        document->setDocument({{u"comparisonSets"_s, QJsonArray{}}});
        h = std::make_unique<StoreHarness>();
        // Points the harness at the fake session server before show opens it.
        h->sessionAPI = session->origin();
        // Clears any token an earlier test left in the keyring, so every test starts signed out
        // unless it calls storeSignIn.
        QVERIFY(await(CredentialStore(h->keyringService).remove())->has_value());
        browser = std::make_unique<Browser>();
        // From here on, every http address the application opens reaches Browser::open.
        QDesktopServices::setUrlHandler(u"http"_s, browser.get(), "open");
    }

    void cleanup()
    {
        // The handler is removed before the browser is destroyed, so no later open can reach a
        // deleted object.
        QDesktopServices::unsetUrlHandler(u"http"_s);
        view.reset();
        h.reset();
        browser.reset();
        document.reset();
        session.reset();
    }

    // Waiting for the browser shows the spinner line and Cancel; Cancel
    // goes back to "Sign in to sync" without an error.
    void cancelWhileWaiting()
    {
        SidebarView &v = show();
        QCOMPARE(footer().layoutShown(), Layout::signedOut);
        QCOMPARE(footer().signInButton()->text(), u"Sign in to sync"_s);
        QVERIFY(footer().signInButton()->isVisible());
        QVERIFY(!footer().errorLabel()->isVisible());

        click(footer().signInButton());
        // comeBack is empty in this test, so the browser is opened but no callback ever arrives
        // and the footer stays waiting.
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened, 1, backgroundLimitMs);
        QCOMPARE(footer().layoutShown(), Layout::waitingForBrowser);
        QVERIFY(footer().cancelButton()->isVisible());
        QVERIFY(!footer().signInButton()->isVisible());
        QCOMPARE(footer().waitingLabel()->text(), u"Finish signing in in your browser…"_s);
        QCOMPARE(v.emptyText(), u"No lists yet"_s);
        save(footer(), u"waiting"_s);

        click(footer().cancelButton());
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
        QVERIFY(footer().signInButton()->isVisible());
        QVERIFY(!footer().errorLabel()->isVisible());
        // Cancelling is not recorded as an error in the account state.
        QCOMPARE(h->store->account().lastError(), std::nullopt);
    }

    // With no browser to open, the footer says so and offers the sign-in
    // address to copy; the wait goes on, and Cancel still ends it.
    void noBrowserOffersTheAddress()
    {
        // Without a handler the open has nowhere to go, and the test expects the store to keep the
        // address as unopened.
        QDesktopServices::unsetUrlHandler(u"http"_s);
        show();
        click(footer().signInButton());
        QTRY_VERIFY_WITH_TIMEOUT(h->store->account().unopenedAddress().has_value(), backgroundLimitMs);
        QCOMPARE(footer().layoutShown(), Layout::waitingForBrowser);
        QCOMPARE(footer().waitingLabel()->text(), AccountFooter::noBrowserText());
        QPushButton *copy = footer().copyAddressButton();
        QVERIFY(copy->isVisible());
        QVERIFY(footer().cancelButton()->isVisible());
        save(footer(), u"no browser"_s);

        click(copy);
        const QUrl address = *h->store->account().unopenedAddress();
        // The copy button puts exactly the store's address, fully encoded, on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), address.toString(QUrl::FullyEncoded));
        QVERIFY(address.path().endsWith(u"connect/mac"_s));
        // The address must name the loopback listener's port, which is positive once the listener
        // is up.
        QCOMPARE(QUrlQuery(address).queryItemValue(u"port"_s).toInt() > 0, true);

        click(footer().cancelButton());
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
        QCOMPARE(h->store->account().lastError(), std::nullopt);
        // Cancelling also forgets the unopened address.
        QCOMPARE(h->store->account().unopenedAddress(), std::nullopt);

        // With a browser again, the usual wait shows.
        QDesktopServices::setUrlHandler(u"http"_s, browser.get(), "open");
        click(footer().signInButton());
        QTRY_COMPARE_WITH_TIMEOUT(browser->opened, 1, backgroundLimitMs);
        // With the handler back, the plain waiting text returns and the copy button is hidden
        // again.
        QCOMPARE(footer().waitingLabel()->text(), AccountFooter::waitingText());
        QVERIFY(!footer().copyAddressButton()->isVisible());
        click(footer().cancelButton());
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
    }

    // A failed sign-in leaves its text under the button, on two lines at most;
    // the next sign-in clears it.
    void failedSignInShowsError()
    {
        // The callback carries a state value that does not match the one the sign-in sent, so the
        // sign-in ends with an error.
        browser->comeBack = [](const QUrlQuery &) { return u"state=forged&code=c"_s; };
        show();
        click(footer().signInButton());
        QTRY_VERIFY_WITH_TIMEOUT(h->store->account().lastError().has_value(), backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
        QVERIFY(footer().errorLabel()->isVisible());
        QCOMPARE(footer().errorLabel()->text(), *h->store->account().lastError());
        // The whole message is there to read when the two lines cut it short.
        QCOMPARE(footer().errorLabel()->toolTip(), u"<p>"_s + h->store->account().lastError()->toHtmlEscaped() + u"</p>"_s);
        // It gets the height of the lines it shows.
        QCOMPARE(footer().errorLabel()->height(), footer().errorLabel()->heightForWidth(footer().errorLabel()->width()));
        save(footer(), u"sign-in-error"_s);

        // Setting 400 characters straight on the label checks the cut-off: exactly two lines are
        // shown and the last one ends in an ellipsis.
        footer().errorLabel()->setText(QString(400, u'x'));
        QCOMPARE(footer().errorLabel()->shownLines().size(), 2);
        QVERIFY(footer().errorLabel()->shownLines().last().endsWith(u'…'));

        // With comeBack cleared the next sign-in only waits, and starting it hides the old error.
        browser->comeBack = {};
        click(footer().signInButton());
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::waitingForBrowser, backgroundLimitMs);
        QVERIFY(!footer().errorLabel()->isVisible());
        click(footer().cancelButton());
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
    }

    // Signed in: avatar, address, sync state and the account menu; signing
    // out returns to the local lists.
    void signedIn()
    {
        storeSignIn();
        // Holding the first GET of the settings document for 600 ms keeps the Syncing… text up
        // long enough to be seen before it turns to Synced.
        document->delayNext("GET", 600);
        SidebarView &v = show();
        QCOMPARE(footer().layoutShown(), Layout::signedIn);
        auto syncStart = h->store->start();
        QTRY_COMPARE_WITH_TIMEOUT(footer().syncLabel()->text(), u"Syncing…"_s, backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(footer().syncLabel()->text(), u"Synced"_s, backgroundLimitMs);
        // For this account's address, the avatar shows the letter M.
        QCOMPARE(footer().avatar()->property("letter").toString(), u"M"_s);
        QTRY_COMPARE_WITH_TIMEOUT(footer().nameLabel()->text(), u"me@example.com"_s, backgroundLimitMs);
        QCOMPARE(v.emptyText(), u"No lists in your account yet"_s);
        save(v, u"signed-in"_s);

        click(footer().menuButton());
        QMenu *menu = footer().openMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu), (QStringList{u"Sync Now"_s, u"-"_s, u"Sign Out"_s}));
        // Counts the GET requests so far, because Sync Now must add exactly one.
        const auto gets = document->received("GET").size();
        // The first action is Sync Now, as the layout check above fixed the order.
        menu->actions().first()->trigger();
        menu->close();
        QTRY_COMPARE_WITH_TIMEOUT(document->received("GET").size(), gets + 1, backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!h->store->isSyncing(), backgroundLimitMs);

        click(footer().menuButton());
        menu = footer().openMenu();
        QVERIFY(menu);
        // The last action is Sign Out; the server must then list the stored token as revoked, and
        // the sidebar goes back to the empty text for local lists.
        menu->actions().last()->trigger();
        menu->close();
        QTRY_COMPARE_WITH_TIMEOUT(footer().layoutShown(), Layout::signedOut, backgroundLimitMs);
        QCOMPARE(session->revokedTokens(), QStringList{u"tok-stored"_s});
        QCOMPARE(v.emptyText(), u"No lists yet"_s);
    }

    // A failed sync replaces the status with its text, whole in the tooltip.
    void syncErrorAndNoAddress()
    {
        storeSignIn();
        // With no email, the footer falls back to a ? avatar and the words Signed in.
        session->setEmail(std::nullopt);
        // The first GET answers with status 500, so the sync that start runs fails, and its
        // message replaces the status line.
        document->failNext("GET", FakeSettingsDocument::Fault::Status, 500);
        show();
        // The awaited result of start must be true; the sync error is then waited for separately.
        QVERIFY(await(h->store->start()));
        QTRY_VERIFY_WITH_TIMEOUT(h->store->syncError().has_value(), backgroundLimitMs);
        const QString error = *h->store->syncError();
        QCOMPARE(footer().syncLabel()->text(), error);
        // The tooltip wraps the HTML-escaped message in a paragraph, so any markup inside the
        // error shows as text.
        QCOMPARE(footer().syncLabel()->toolTip(), u"<p>%1</p>"_s.arg(error.toHtmlEscaped()));
        QCOMPARE(footer().avatar()->property("letter").toString(), u"?"_s);
        QCOMPARE(footer().nameLabel()->text(), u"Signed in"_s);
        save(footer(), u"sync-error"_s);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets, the clipboard and the desktop-services
// handler need.
QTEST_MAIN(TestSidebarAccount)
#include "tst_sidebar_account_keyring.moc"
