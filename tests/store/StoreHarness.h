#pragma once

#include "model/ComparisonList.h"
#include "service/NetworkAccess.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "store/Tips.h"
#include "support/FakeMarket.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kv::test {

// A real Store against the fake market and web origin on 127.0.0.1, with a
// temporary data folder and temporary user defaults. The session API and
// the keyring item are the caller's to choose (the default reaches neither).
class StoreHarness {
public:
    explicit StoreHarness(FakeMarket::Options options = {.now = fixedNow()}) : market(options)
    {
        QVERIFY(market.listen());
        defaults = std::make_unique<Defaults>(defaultsDir.filePath(QStringLiteral("defaults.ini")));
        tips = std::make_unique<Tips>(*defaults);
    }

    // Qt's HTTP thread, torn down as the application goes, can leave the
    // objects of its connections and requests behind (the leak checker sees
    // them). The harness closes Qt's connections, and that thread, while the
    // application is alive; requests still running end as cancelled.
    ~StoreHarness()
    {
        store.reset();
        networkAccessManager()->clearConnectionCache();
    }
    StoreHarness(const StoreHarness &) = delete;
    StoreHarness &operator=(const StoreHarness &) = delete;

    static QDateTime fixedNow() { return QDateTime(QDate(2025, 6, 18), QTime(20, 0), Qt::UTC); }

    Store::Setup setup() const
    {
        return {.api = APIClient(market.origin().toString()),
                .endpoints = {.sessionAPI = sessionAPI, .web = market.origin()},
                .credentials = CredentialStore(keyringService),
                .defaults = defaults.get(),
                .tips = tips.get(),
                .added = added};
    }

    // A new store, once its stored sign-in has been looked at.
    Store &open()
    {
        store.reset();
        store = std::make_unique<Store>(setup());
        await(store->account().restored());
        return *store;
    }

    // A new store, started: the universe and catalogue are loaded and the
    // first refresh has been asked for.
    Store &openAndStart()
    {
        open();
        await(store->start());
        return *store;
    }

    void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!store->isLoading(), backgroundLimitMs); }

    // lists.json, once every save the store has asked for is on disk.
    QString listsPath() const
    {
        if (store)
            store->waitForSaves();
        return data.file(QStringLiteral("lists.json"));
    }

    void writeLists(const QList<ComparisonList> &lists) const
    {
        QJsonArray array;
        for (const ComparisonList &list : lists)
            array.append(list.toJson());
        writeFile(listsPath(), QJsonDocument(array).toJson());
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // lists.json as the store wrote it.
    QList<ComparisonList> savedLists() const
    {
        QList<ComparisonList> lists;
        const QJsonArray array = QJsonDocument::fromJson(readFile(listsPath())).array();
        for (const QJsonValue &value : array)
            lists.append(*ComparisonList::fromJson(value.toObject()));
        return lists;
    }

    static ComparisonList makeList(const QString &name, const QStringList &tickers, double accessed = 0,
                                   const QString &benchmark = QStringLiteral("SPY"))
    {
        ComparisonList list = ComparisonList::make(QUuid::createUuid(), name, tickers, benchmark, Timeframe::oneYear);
        list.createdAt = list.lastModifiedAt = list.lastAccessedAt = accessed;
        return list;
    }

    int prices() const { return market.requestCount(FakeMarket::pricesPath); }

    TempDataDir data;
    QTemporaryDir defaultsDir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Tips> tips;
    FakeMarket market;
    QUrl sessionAPI = QUrl(QStringLiteral("http://127.0.0.1:9"));
    QString keyringService = QStringLiteral("Kestrelview-store-test");
    std::optional<QString> added;
    std::unique_ptr<Store> store;
};

} // namespace kv::test
