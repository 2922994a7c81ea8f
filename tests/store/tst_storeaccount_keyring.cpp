// Signing in and out, the account sync and list edits on the account path:
// a real Store against the fake session API with the settings document, the
// fake market and a throw-away keyring.
#include "account/AccountSync.h"
#include "store/StoreHarness.h"
#include "support/FakeSessionApi.h"
#include "support/FakeSettingsDocument.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Status = AccountService::Status;

namespace {

// What quitting waits for an upload: the application's few seconds are too
// short for a loaded machine, where only a hang should reach the limit.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(60);

QJsonObject set(const QString &name, const QStringList &tickers, double accessed)
{
    return {{u"name"_s, name},
            {u"selectedTickers"_s, QJsonArray::fromStringList(tickers)},
            {u"preset"_s, u"1Y"_s},
            {u"benchmark"_s, u"SPY"_s},
            {u"createdAt"_s, accessed},
            {u"lastModifiedAt"_s, accessed},
            {u"lastAccessedAt"_s, accessed}};
}

QStringList names(const QList<ComparisonList> &lists)
{
    QStringList out;
    for (const auto &list : lists)
        out.append(list.name);
    return out;
}

// The names of the document's sets, sorted.
QStringList setNames(const QJsonObject &document)
{
    QStringList out;
    for (const QJsonValue &set : document.value(u"comparisonSets"_s).toObject())
        out.append(set.toObject().value(u"name"_s).toString());
    out.sort();
    return out;
}

QJsonObject setNamed(const QJsonObject &document, const QString &name)
{
    for (const QJsonValue &set : document.value(u"comparisonSets"_s).toObject())
        if (set.toObject().value(u"name"_s).toString() == name)
            return set.toObject();
    return {};
}

} // namespace

// The system browser: signs in on the page it is sent to, or stays away.
class Browser : public QObject {
    Q_OBJECT
public:
    FakeSessionApi *session = nullptr;
    bool comesBack = true;
    std::function<void()> onOpen;
    int opened = 0;

public slots:
    void open(const QUrl &url)
    {
        ++opened;
        if (onOpen)
            onOpen();
        if (!comesBack)
            return;
        const QUrlQuery page(url);
        const QString code = u"code-%1"_s.arg(opened);
        session->expectExchange(code, page.queryItemValue(u"challenge"_s), u"tok-browser"_s);
        QUrl callback(u"http://127.0.0.1/callback"_s);
        callback.setPort(page.queryItemValue(u"port"_s).toInt());
        callback.setQuery(u"state=%1&code=%2"_s.arg(page.queryItemValue(u"state"_s), code));
        QTimer::singleShot(20, this, [this, callback] {
            QNetworkReply *reply = m_network.get(QNetworkRequest(callback));
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

private:
    QNetworkAccessManager m_network;
};

class TestStoreAccount : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSessionApi> session;
    std::unique_ptr<FakeSettingsDocument> document;
    std::unique_ptr<StoreHarness> h;
    std::unique_ptr<Browser> browser;
    ComparisonList local1, local2, emptyLocal;

    void storeSignIn()
    {
        QVERIFY(await(CredentialStore(h->keyringService).write(u"tok-stored"_s))->has_value());
        session->issueToken(u"tok-stored"_s);
    }

    // Signed in from an earlier run, started, with the first comparison shown.
    Store &signedInStart()
    {
        storeSignIn();
        Store &store = h->openAndStart();
        h->settle();
        return store;
    }

    int puts() const { return int(document->received("PUT").size()); }

private slots:
    void init()
    {
        session = std::make_unique<FakeSessionApi>();
        QVERIFY(session->listen());
        session->setEmail(u"me@example.com"_s);
        document = std::make_unique<FakeSettingsDocument>(session->server(), [this](HttpTestServer::Handler next) {
            return session->authorised([next](const HttpRequest &request, const QString &) { return next(request); });
        });
        document->setDocument({{u"comparisonSets"_s, QJsonObject{{u"set_web_a"_s, set(u"Web A"_s, {u"AAPL"_s}, 9)},
                                                                   {u"set_web_b"_s, set(u"Web B"_s, {u"MSFT"_s}, 5)}}}});
        h = std::make_unique<StoreHarness>();
        h->sessionAPI = session->origin();
        QVERIFY(await(CredentialStore(h->keyringService).remove())->has_value());
        local1 = StoreHarness::makeList(u"Local 1"_s, {u"NVDA"_s}, 3);
        local2 = StoreHarness::makeList(u"Local 2"_s, {u"AMZN"_s, u"AAPL"_s}, 2);
        emptyLocal = StoreHarness::makeList(u"Empty"_s, {}, 1);
        h->writeLists({local1, local2, emptyLocal});
        browser = std::make_unique<Browser>();
        browser->session = session.get();
        QDesktopServices::setUrlHandler(u"http"_s, browser.get(), "open");
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(u"http"_s);
        h.reset();
        browser.reset();
        document.reset();
        session.reset();
    }

    // A stored sign-in selects nothing until the account's lists arrive and
    // never touches the local lists.
    void signedInStartShowsTheAccountLists()
    {
        storeSignIn();
        Store &store = h->open();
        QCOMPARE(store.account().status(), Status::signedIn);
        QVERIFY(!store.selection());
        QVERIFY(store.lists().isEmpty());
        QCOMPARE(h->savedLists(), (QList{local1, local2, emptyLocal}));
        const QByteArray file = readFile(h->listsPath());

        await(store.start());
        QCOMPARE(names(store.lists()), (QStringList{u"Web A"_s, u"Web B"_s}));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.lists().first().id)));
        h->settle();
        QCOMPARE(h->market.requests(FakeMarket::pricesPath).last().queryValue(u"tickers"_s), u"AAPL,SPY"_s);

        // Selecting queues a touch for the account; the local file stays as it was.
        // (The start's own touch of the first list may go up on its own first.)
        store.setSelection(SidebarItem::list(store.lists()[1].id));
        QTRY_VERIFY_WITH_TIMEOUT(setNamed(document->document(), u"Web B"_s).value(u"lastAccessedAt"_s).toDouble() > 9,
                                 backgroundLimitMs);
        QCOMPARE(readFile(h->listsPath()), file);
    }

    // A repeated start keeps the running engine and the edits it has queued.
    void repeatedStartKeepsTheEngine()
    {
        Store &store = signedInStart();
        store.rename(store.lists().first().id, u"Renamed"_s);
        await(store.start());
        QCOMPARE(document->received("GET").size(), 2);
        // The start's touch may have gone up before the rename, in an upload of its own.
        QTRY_COMPARE_WITH_TIMEOUT(setNames(document->document()), (QStringList{u"Renamed"_s, u"Web B"_s}), backgroundLimitMs);
        QCOMPARE(names(store.lists()), (QStringList{u"Renamed"_s, u"Web B"_s}));
    }

    // Every edit goes to the account while signed in: at once into the lists
    // shown, to the server on quit without waiting for the debounce.
    void editsGoToTheAccount()
    {
        Store &store = signedInStart();
        QTRY_VERIFY_WITH_TIMEOUT(!store.universe().isEmpty(), backgroundLimitMs);
        QVERIFY(await(store.prepareToQuit(quitLimit))); // the touch of the start
        const int before = puts();
        const QByteArray file = readFile(h->listsPath());
        const QUuid webA = store.lists().first().id;
        const QUuid webB = store.lists()[1].id;

        store.addTickers({u"msft"_s});
        store.setTimeframe(Timeframe::fiveYear);
        store.deleteList(webB);
        store.addList();
        QCOMPARE(store.lists().size(), 2);
        const ComparisonList added = store.lists().first();
        QCOMPARE(added.name, u"My List 2"_s);
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(added.id)));
        store.rename(added.id, u"  Fresh  "_s);
        QCOMPARE(names(store.lists()), (QStringList{u"Fresh"_s, u"Web A"_s}));
        QCOMPARE(store.lists()[1].tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));
        QCOMPARE(store.lists()[1].id, webA);
        QCOMPARE(puts(), before);

        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(puts(), before + 1);
        const QJsonObject server = document->document();
        QCOMPARE(setNames(server), (QStringList{u"Fresh"_s, u"Web A"_s}));
        QCOMPARE(setNamed(server, u"Web A"_s).value(u"selectedTickers"_s).toArray(),
                 (QJsonArray{u"AAPL"_s, u"MSFT"_s}));
        QCOMPARE(setNamed(server, u"Web A"_s).value(u"preset"_s).toString(), u"5Y"_s);
        QCOMPARE(readFile(h->listsPath()), file);

        // Quitting does not wait for a server that does not answer.
        document->failNext("PUT", FakeSettingsDocument::Fault::Stall);
        store.rename(webA, u"Never"_s);
        QVERIFY(await(store.prepareToQuit(std::chrono::milliseconds(300))));
    }

    // Signing in through the browser shows the account's lists and offers the
    // local lists that hold tickers; importing copies them under new ids.
    void signInOffersTheLocalLists()
    {
        Store &store = h->openAndStart();
        h->settle();
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(local1.id)));
        const QByteArray file = readFile(h->listsPath());

        await(store.signIn());
        QCOMPARE(store.account().status(), Status::signedIn);
        QCOMPARE(names(store.lists()), (QStringList{u"Web A"_s, u"Web B"_s}));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.lists().first().id)));
        QCOMPARE(store.importOffer(), std::optional(2));

        store.importLocalLists();
        QVERIFY(!store.importOffer());
        QCOMPARE(store.lists().size(), 4);
        QSet<QUuid> ids;
        QSet<double> stamps;
        for (const ComparisonList &list : store.lists()) {
            ids.insert(list.id);
            if (list.name.startsWith(u"Local"_s))
                stamps.insert(list.createdAt);
        }
        QVERIFY(!ids.contains(local1.id) && !ids.contains(local2.id));
        QCOMPARE(stamps.size(), 1);
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(setNamed(document->document(), u"Local 2"_s).value(u"selectedTickers"_s).toArray(),
                 (QJsonArray{u"AMZN"_s, u"AAPL"_s}));
        QVERIFY(setNamed(document->document(), u"Empty"_s).isEmpty());
        QCOMPARE(readFile(h->listsPath()), file);

        // Signing out stops the engine: an edit it had queued never goes out,
        // and no failure of it lands in the store afterwards.
        store.rename(store.lists().first().id, u"Queued"_s);
        await(store.signOut());
        QCOMPARE(store.account().status(), Status::signedOut);
        QVERIFY(store.accountLists().isEmpty());
        QCOMPARE(names(store.lists()), (QStringList{u"Local 1"_s, u"Local 2"_s, u"Empty"_s}));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(local1.id)));
        // Stopped, an engine sends nothing more, and nothing is on its way.
        const auto engines = store.findChildren<AccountSync *>();
        QVERIFY(std::ranges::all_of(engines, &AccountSync::isStopped));
        const auto toTheAccount = [this](const QNetworkReply *reply) { return reply->url().port() == session->origin().port(); };
        QVERIFY(std::ranges::none_of(requestsInFlight(), toTheAccount));
        QVERIFY(!store.syncError());
        QVERIFY(!store.isSyncing());
        store.importLocalLists(); // no engine: nothing, not even the offer
        QVERIFY(!store.importOffer());
    }

    // A sign-in that got its token but not the account information reports
    // false yet leaves the account signed in: its lists still need an engine.
    void signInWithoutAccountInformation()
    {
        session->server().route("GET", u"/account/info"_s,
                                [](const HttpRequest &) { return HttpResponse::json("{}", 500); });
        Store &store = h->open();
        await(store.signIn());
        QCOMPARE(store.account().status(), Status::signedIn);
        QCOMPARE(names(store.lists()), (QStringList{u"Web A"_s, u"Web B"_s}));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.lists().first().id)));
        QCOMPARE(store.importOffer(), std::optional(2));
        store.addList();
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(setNames(document->document()), (QStringList{u"My List 3"_s, u"Web A"_s, u"Web B"_s}));
    }

    void abandonedSignInChangesNothing()
    {
        Store &store = h->openAndStart();
        const auto selection = store.selection();
        const QByteArray file = readFile(h->listsPath());
        browser->comesBack = false;
        browser->onOpen = [&store] { QTimer::singleShot(50, &store, [&store] { store.account().cancelSignIn(); }); };
        await(store.signIn());
        QCOMPARE(browser->opened, 1);
        QCOMPARE(store.account().status(), Status::signedOut);
        QCOMPARE(store.selection(), selection);
        QVERIFY(!store.importOffer());
        QCOMPARE(readFile(h->listsPath()), file);

        // Signed out, a sync sends nothing.
        const auto requests = session->server().requests().size();
        await(store.syncNow());
        QCOMPARE(session->server().requests().size(), requests);
    }

    // A pull that no longer holds the selected list moves the selection; a
    // curated selection never moves.
    void accountChangesMoveAGoneSelection()
    {
        Store &store = signedInStart();
        store.setSelection(SidebarItem::list(store.lists()[1].id));
        store.refresh(false);
        h->settle();
        QCOMPARE(store.comparison()->rows.first().ticker, u"MSFT"_s);
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        document->editOnWeb([](QJsonObject &doc) {
            QJsonObject sets = doc.value(u"comparisonSets"_s).toObject();
            sets.remove(u"set_web_b"_s);
            doc.insert(u"comparisonSets"_s, sets);
        });
        await(store.syncNow());
        QCOMPARE(names(store.lists()), QStringList{u"Web A"_s});
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.lists().first().id)));
        h->settle();
        QCOMPARE(store.comparison()->rows.first().ticker, u"AAPL"_s);
        // The new selection's touch goes up now, not in the middle of the next pull.
        QVERIFY(await(store.prepareToQuit(quitLimit)));

        const SidebarItem curated = SidebarItem::featured(u"magnificent-seven"_s);
        store.setSelection(curated);
        document->editOnWeb([](QJsonObject &doc) { doc.insert(u"comparisonSets"_s, QJsonObject()); });
        await(store.syncNow());
        QVERIFY(store.lists().isEmpty());
        QCOMPARE(store.selection(), std::optional(curated));
    }

    // Tickers, benchmark or period of the list on screen changed on the web:
    // the pull reloads its comparison; a new name alone does not.
    void webEditsReloadTheListOnScreen()
    {
        Store &store = signedInStart();
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(store.comparison()->rows.first().ticker, u"AAPL"_s);
        const auto editSet = [this](const std::function<void(QJsonObject &)> &edit) {
            document->editOnWeb([&edit](QJsonObject &doc) {
                QJsonObject sets = doc.value(u"comparisonSets"_s).toObject();
                QJsonObject set = sets.value(u"set_web_a"_s).toObject();
                edit(set);
                sets.insert(u"set_web_a"_s, set);
                doc.insert(u"comparisonSets"_s, sets);
            });
        };
        const auto lastPrices = [this] { return h->market.requests(FakeMarket::pricesPath).last(); };

        int loads = h->prices();
        editSet([](QJsonObject &set) { set.insert(u"name"_s, u"Renamed on the web"_s); });
        await(store.syncNow());
        QCOMPARE(store.lists().first().name, u"Renamed on the web"_s);
        QVERIFY(!store.isLoading());
        QCOMPARE(h->prices(), loads);

        editSet([](QJsonObject &set) {
            set.insert(u"selectedTickers"_s, QJsonArray{u"AAPL"_s, u"NVDA"_s});
        });
        await(store.syncNow());
        h->settle();
        QCOMPARE(h->prices(), ++loads);
        QCOMPARE(lastPrices().queryValue(u"tickers"_s), u"AAPL,NVDA,SPY"_s);
        QCOMPARE(store.comparison()->rows.size(), 2);

        editSet([](QJsonObject &set) { set.insert(u"benchmark"_s, u"QQQ"_s); });
        await(store.syncNow());
        h->settle();
        QCOMPARE(h->prices(), ++loads);
        QCOMPARE(store.comparison()->benchmarkRow->ticker, u"QQQ"_s);

        editSet([](QJsonObject &set) { set.insert(u"preset"_s, u"5Y"_s); });
        await(store.syncNow());
        h->settle();
        QCOMPARE(h->prices(), ++loads);
        QCOMPARE(lastPrices().queryValue(u"preset"_s), u"5Y"_s);
    }

    void signedOutElsewhere_data()
    {
        QTest::addColumn<bool>("onUpload");
        QTest::newRow("401 on a sync") << false;
        QTest::newRow("401 on an upload") << true;
    }

    // Signed out elsewhere (a 401 on a sync, or on an upload): fully back to
    // the local lists, the engine stopped and not syncing. A list whose edit
    // the server never accepted stays on this computer as last seen.
    void signedOutElsewhere()
    {
        QFETCH(bool, onUpload);
        Store &store = signedInStart();
        QStringList shown{u"Local 1"_s, u"Local 2"_s, u"Empty"_s};
        if (onUpload) {
            QVERIFY(await(store.prepareToQuit(quitLimit)));
            document->failNext("PUT", FakeSettingsDocument::Fault::Status, 401);
            store.rename(store.lists().first().id, u"Refused"_s);
            QVERIFY(await(store.prepareToQuit(quitLimit)));
            shown.prepend(u"Refused"_s); // accessed last, on the web
        } else {
            session->setRejectAll(true);
            await(store.syncNow());
        }
        QCOMPARE(store.account().status(), Status::signedOut);
        QVERIFY(store.accountLists().isEmpty());
        QVERIFY(!store.isSyncing());
        QCOMPARE(names(store.lists()), shown);
        QCOMPARE(names(h->savedLists()).size(), shown.size());
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.lists().first().id)));
        h->settle();
        const QString first = onUpload ? u"AAPL"_s : u"NVDA"_s;
        QCOMPARE(h->market.requests(FakeMarket::pricesPath).last().queryValue(u"tickers"_s), first + u",SPY"_s);
        QCOMPARE(store.comparison()->rows.first().ticker, first);

        // Edits are local again.
        store.rename(local1.id, u"Mine again"_s);
        QVERIFY(names(h->savedLists()).contains(u"Mine again"_s));
    }

    // An account file that cannot be written leaves the sign-in in place
    // for this run, and the user hears of it.
    void anAccountFileNotWrittenIsTold()
    {
        QVERIFY(QDir().mkpath(h->data.file(u"account.json"_s)));
        Store &store = h->open();
        await(store.signIn());
        QCOMPARE(store.account().status(), Status::signedIn);
        QTRY_VERIFY_WITH_TIMEOUT(store.dataNotice(), backgroundLimitMs);
        QVERIFY2(store.dataNotice()->contains(u"e-mail address is not being kept"_s), qPrintable(*store.dataNotice()));
        QVERIFY(QFileInfo(h->data.file(u"account.json"_s)).isDir());
    }

    void anImportThatMeetsA401KeepsEachListOnce_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("as imported") << false;
        QTest::newRow("renamed after the import") << true;
    }

    // An import whose upload meets a 401 leaves each local list once, as the
    // user last saw it, and the next sign-in offers the same lists again.
    void anImportThatMeetsA401KeepsEachListOnce()
    {
        QFETCH(bool, renamed);
        Store &store = h->openAndStart();
        h->settle();
        await(store.signIn());
        QCOMPARE(store.importOffer(), std::optional(2));
        document->failNext("PUT", FakeSettingsDocument::Fault::Status, 401);
        store.importLocalLists();
        QCOMPARE(store.lists().size(), 4);
        if (renamed) {
            const QList<ComparisonList> shown = store.lists();
            const auto copy = std::ranges::find(shown, u"Local 1"_s, &ComparisonList::name);
            QVERIFY(copy != shown.end() && copy->id != local1.id);
            store.rename(copy->id, u"Renamed"_s);
        }
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(store.account().status(), Status::signedOut);
        QCOMPARE(setNames(document->document()), (QStringList{u"Web A"_s, u"Web B"_s}));

        const QStringList expected{renamed ? u"Renamed"_s : u"Local 1"_s, u"Local 2"_s, u"Empty"_s};
        QCOMPARE(names(store.localLists()), expected);
        QCOMPARE(names(h->savedLists()), expected);
        QCOMPARE(store.localLists().at(0).id, local1.id);
        QCOMPARE(store.localLists().at(1).id, local2.id);
        QCOMPARE(store.localLists().at(1).tickers, local2.tickers);

        await(store.signIn());
        QCOMPARE(store.account().status(), Status::signedIn);
        QCOMPARE(store.importOffer(), std::optional(2));
    }

    // A list made just before a 401 answers its upload is not lost: it stays
    // in lists.json, and the next sign-in offers it with the other local lists.
    void aListMadeBeforeA401IsOfferedAgain()
    {
        Store &store = signedInStart();
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        document->failNext("PUT", FakeSettingsDocument::Fault::Status, 401);
        store.addList();
        QCOMPARE(store.addTickers({u"AMZN"_s}), Store::AddResult{});
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(store.account().status(), Status::signedOut);
        QCOMPARE(setNames(document->document()), (QStringList{u"Web A"_s, u"Web B"_s}));
        const auto saved = h->savedLists();
        const auto made = std::ranges::find(saved, u"My List 3"_s, &ComparisonList::name);
        QVERIFY(made != saved.end());
        QCOMPARE(made->tickers, QStringList{u"AMZN"_s});

        await(store.signIn());
        QCOMPARE(store.account().status(), Status::signedIn);
        QCOMPARE(store.importOffer(), std::optional(3));
        store.importLocalLists();
        QVERIFY(await(store.prepareToQuit(quitLimit)));
        QCOMPARE(setNamed(document->document(), u"My List 3"_s).value(u"selectedTickers"_s).toArray(),
                 QJsonArray{u"AMZN"_s});
    }
};

QTEST_MAIN(TestStoreAccount)
#include "tst_storeaccount_keyring.moc"
