#pragma once

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/Endpoints.h"
#include "model/AtomicFile.h"
#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "model/FeaturedCatalog.h"
#include "model/HelpTopic.h"
#include "model/ListPeriod.h"
#include "model/MarketRecords.h"
#include "model/Scenario.h"
#include "model/Timeframe.h"
#include "platform/CredentialStore.h"
#include "service/APIClient.h"
#include "service/Cancellation.h"
#include "store/ListAccess.h"
#include "store/SidebarItem.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTimer;

namespace kv {

class AccountSync;
class Defaults;
class Tips;

// The ticker universe, keyed by symbol.
using Universe = QHash<QString, TickerInfo>;

// One category of the curated catalogue with its collections, never empty.
struct FeaturedGroup {
    FeaturedCatalog::Category category;
    QList<FeaturedCatalog::Collection> collections;
    bool operator==(const FeaturedGroup &) const = default;
};

// The one application state object: the local and account lists, the
// selection, the curated catalogue, the ticker universe, the comparison of
// the selection with its cache, list editing and the account sync. Every
// observable field has a change signal; views read the fields and call the
// operations. Main thread only.
class Store : public QObject {
    Q_OBJECT
public:
    // What a store talks to and reads at start. The application takes
    // fromProcess(); tests point each part at their own services and files.
    struct Setup {
        APIClient api;                 // the market-data client
        Endpoints endpoints;           // the session API and the web origin
        CredentialStore credentials;   // where the sign-in token lies
        Defaults *defaults = nullptr;  // user defaults; none: Defaults::shared()
        Tips *tips = nullptr;          // the tip registry; none: Tips::shared()
        std::optional<QString> added = {}; // KESTRELVIEW_ADDED: tickers shown as just added

        // The process environment and the shared registries.
        static Setup fromProcess();
    };
    // The data folder's files: the local lists and the curated catalogue's last copy.
    static inline const QString listsFileName = QStringLiteral("lists.json");
    static inline const QString catalogFileName = QStringLiteral("collections.json");
    // The ids of the lists in a data folder's lists file, each list read on
    // its own; none when the file cannot be read.
    static QSet<QUuid> listIdsIn(const QString &folder);

    // The result of adding tickers: symbols the universe does not know, in
    // input order (once per occurrence), and how many did not fit.
    struct AddResult {
        QStringList unknown;
        int overLimit = 0;
        bool operator==(const AddResult &) const = default;
    };

    static constexpr qsizetype maxTickers = 200;
    static inline const QStringList starterTickers{QStringLiteral("AAPL"), QStringLiteral("MSFT"),
                                                  QStringLiteral("NVDA"), QStringLiteral("AMZN")};
    static constexpr qsizetype maxNameLength = 50;
    static constexpr std::chrono::milliseconds justAddedDuration{1200};

    explicit Store(QObject *parent = nullptr);
    explicit Store(Setup setup, QObject *parent = nullptr);
    ~Store() override;

    // The saved lists are written in the background; this returns once the
    // latest change is on disk.
    void waitForSaves();

    // --- State -------------------------------------------------------------

    AccountService &account() const { return *m_account; }
    // The tip registry the store offers tips in; views show the same one.
    Tips &tips() const { return m_tips; }
    const QList<ComparisonList> &localLists() const { return m_localLists; }
    const QList<ComparisonList> &accountLists() const { return m_accountLists; }
    const FeaturedCatalog &catalog() const { return m_catalog; }
    // Why the last load of the curated catalogue failed, in plain words;
    // none once one succeeds. Matters while no catalogue is kept.
    const std::optional<QString> &catalogError() const { return m_catalogError; }
    bool isCatalogLoading() const { return m_catalogLoading; }
    const std::optional<QUuid> &renamingListID() const { return m_renamingListID; }
    void setRenamingListID(std::optional<QUuid> id);
    const std::optional<SidebarItem> &selection() const { return m_selection; }
    // Selecting another own list marks it as accessed.
    void setSelection(std::optional<SidebarItem> item);
    const Universe &universe() const { return m_universe; }
    const std::optional<Comparison> &comparison() const { return m_comparison; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    // What the toolkit said about that failure, when the text tells it in
    // plain words (a tooltip shows it).
    const std::optional<QString> &loadErrorDetail() const { return m_loadErrorDetail; }
    const std::optional<HelpTopic> &helpTopic() const { return m_helpTopic; }
    void setHelpTopic(std::optional<HelpTopic> topic);
    const QSet<QString> &justAdded() const { return m_justAdded; }
    bool isSyncing() const { return m_isSyncing; }
    // A notice for the user when the saved lists cannot be read or a data or
    // settings file cannot be written: once for each failure of a file, also
    // when a later one follows a write that succeeded. Cleared once shown.
    const std::optional<QString> &dataNotice() const { return m_dataNotice; }
    // What the notice is about: "Your Lists", "Your Settings" or both.
    QString dataNoticeTitle() const { return dataNoticeTitle(m_dataNoticeOfSettings, m_dataNoticeOfData); }
    static QString dataNoticeTitle(bool ofSettings, bool ofData);
    bool dataNoticeOfSettings() const { return m_dataNoticeOfSettings; }
    bool dataNoticeOfData() const { return m_dataNoticeOfData; }
    void clearDataNotice();
    const std::optional<QString> &syncError() const { return m_syncError; }
    const std::optional<int> &importOffer() const { return m_importOffer; }
    void setImportOffer(std::optional<int> count);
    bool logScale() const { return m_logScale; }
    // Written to the user defaults ("logScale") at once.
    void setLogScale(bool on);
    // Pinned tickers by sidebar-item key, as read at start and changed since;
    // each item's changed entry is written to the user defaults
    // ("highlights") at once, beside the entries other instances keep there.
    const QHash<QString, QSet<QString>> &highlights() const { return m_highlights; }
    void setHighlights(QHash<QString, QSet<QString>> highlights);
    // One item's pins; an empty set removes the item's entry.
    void setHighlights(const QString &itemKey, const QSet<QString> &tickers);

    // The lists the sidebar shows: the account's while signed in, else the
    // local ones by most recent access, then by name.
    QList<ComparisonList> lists() const;

    // --- Sidebar items ---------------------------------------------------------

    // The list to compare for an item; a curated collection becomes a list
    // with a stable id, made anew on every call, over its view period.
    std::optional<ComparisonList> list(const SidebarItem &item) const;
    ListAccess access(const ComparisonList &list) const;
    ListAccess currentAccess() const;
    // The first 16 bytes of the SHA-256 of the text's UTF-8 bytes.
    static QUuid stableUUID(const QString &text);
    // The selected curated collection, if any.
    std::optional<FeaturedCatalog::Collection> currentFeatured() const;
    // The catalogue's categories by order, each with its collections by order.
    QList<FeaturedGroup> featuredGroups() const;

    // Known tickers matching what was typed, best first (see tickerSuggestions).
    QList<TickerInfo> suggestions(const QString &query, const QSet<QString> &excluding, qsizetype limit) const;

    // --- Comparison -----------------------------------------------------------

    // Brings `comparison`, `isLoading` and `loadError` in line with the
    // selection: cancels the load in flight, answers from the cache unless
    // forced, and otherwise starts one load. Returns at once.
    void refresh(bool force = false);
    // The dates a period asks for: a scenario's or the custom range, at most
    // 40 years; none for a preset.
    static std::optional<Scenario::Clamped> effectiveRange(const ListPeriod &period);
    // A list's current period.
    static ListPeriod periodOf(const ComparisonList &list);
    // The cache key of a list's comparison.
    static QString cacheKey(const ComparisonList &list);
    // A comparison for a floating widget over `timeframe`; touches no state.
    // None for an item without a list or a list without tickers.
    using WidgetResult = std::optional<std::pair<Comparison, Timeframe>>;
    QCoro::Task<Result<WidgetResult>> widgetComparison(SidebarItem item, Timeframe timeframe,
                                                       Cancellation cancel = {});

    // --- Start-up -----------------------------------------------------------

    // Loads the universe and the catalogue, starts the account sync when
    // signed in, selects a fallback when nothing is selected and refreshes.
    QCoro::Task<void> start();
    // Asks for the curated catalogue again (after it failed to load).
    QCoro::Task<void> reloadCatalog();

    // --- Account --------------------------------------------------------------

    QCoro::Task<void> syncNow();
    QCoro::Task<void> signIn();
    QCoro::Task<void> signOut();
    // Copies the local lists with tickers into the account as new lists.
    void importLocalLists();
    // Pushes queued account edits before the application quits, waiting at
    // most `limit`. Best effort: a failure is dropped.
    QCoro::Task<void> prepareToQuit(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // --- Editing lists -----------------------------------------------------------

    void addList();
    void duplicate(const QUuid &id);
    void saveFeaturedAsList();
    // By value: a caller may pass a reference into the lists this replaces.
    void deleteList(QUuid id);
    void rename(const QUuid &id, const QString &name);

    AddResult addTickers(const QStringList &symbols);
    void removeTickers(const QSet<QString> &tickers);
    void makeBenchmark(QString ticker);
    void setBenchmark(const QString &text);

    void setTimeframe(Timeframe preset);
    void setScenario(const Scenario &scenario);
    void alignStart(const Comparison::LateStarter &starter);
    // The list's address on the web origin; none without tickers.
    std::optional<QUrl> webURL(const ComparisonList &list) const;

signals:
    void localListsChanged();
    void accountListsChanged();
    // `lists` may read differently: local or account lists or the sign-in changed.
    void listsChanged();
    void catalogChanged();
    // catalogError or isCatalogLoading changed.
    void catalogStateChanged();
    void renamingListIDChanged();
    void selectionChanged();
    void universeChanged();
    void comparisonChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void helpTopicChanged();
    void justAddedChanged();
    void isSyncingChanged();
    void dataNoticeChanged();
    void syncErrorChanged();
    void importOfferChanged();
    void logScaleChanged();
    void highlightsChanged();
    // A curated collection's view period changed (list(for:) reads it).
    void viewPeriodsChanged();

private:
    using Change = std::function<void(ComparisonList &)>;

    // The position of the first list with the id. (Never an iterator: a
    // copy of the shared list would detach under it.)
    static std::optional<qsizetype> indexOf(const QList<ComparisonList> &lists, const QUuid &id);
    bool signedIn() const;
    bool accountPath() const;
    void setLocalLists(QList<ComparisonList> lists);
    void keepUnsavedLists();
    bool m_signingOut = false;
    void setAccountLists(QList<ComparisonList> lists);
    void setCatalog(FeaturedCatalog catalog);
    void setCatalogState(bool loading, std::optional<QString> error);
    void setUniverse(Universe universe);
    void setComparison(std::optional<Comparison> comparison);
    void setIsLoading(bool loading);
    void setLoadError(std::optional<QString> text, std::optional<QString> detail = std::nullopt);
    void setIsSyncing(bool syncing);
    void setSyncError(std::optional<QString> text);
    void setJustAdded(QSet<QString> tickers);
    void saveLocal();
    void readLocalLists();
    void writeHighlights(const QString &itemKey, const QSet<QString> &tickers);
    void touch(const QUuid &id);
    void selectFallback();
    void selectFirstList();
    // A load of the selected list as it is now has been sent already.
    bool selectionAskedFor() const;

    QCoro::Task<void> load(APIClient api, QStringList request, Timeframe preset,
                           std::optional<Scenario::Clamped> range, QStringList compared, QString benchmark,
                           QString key, Cancellation cancel);

    QCoro::Task<void> loadUniverse();
    QCoro::Task<void> loadCatalog();

    QCoro::Task<void> startSync(bool newSignIn);
    void handleSignedOut();
    // The sign-in ended while the account's lists were shown (a 401 on any request).
    void accountStatusChanged();
    // Queues an edit with the engine; the lists it reports meanwhile come from the store's own edit.
    void enqueue(accountsync::Op op);
    // Told once for each file until a write of it succeeds: retries of one
    // failure stay quiet, a later fault of the same or another file is heard of.
    void notifyData(const QString &path, const QString &text);
    // A data or settings file was written.
    void noteWritten(const QString &path);
    // A data or settings file that could not be written (the one before it stays).
    void notifyNotWritten(const QString &path, const QString &reason);
    // Stops the engine and cuts its callbacks; the caller deletes it.
    AccountSync *detachSync();
    void dropSync();
    void accountListsArrived(const QList<ComparisonList> &lists);

    void create(const QString &name, const QStringList &tickers, Timeframe preset, const QString &benchmark);
    void edit(const QUuid &id, accountsync::Op op, const Change &change);
    // The selected list when it may be edited.
    std::optional<ComparisonList> editableSelection() const;
    void markAdded(const QSet<QString> &tickers);
    void choosePeriod(const ComparisonList &list, const ListPeriod &period, accountsync::Op op);
    bool setViewPeriod(const ListPeriod &period, const ComparisonList &list);

    Defaults &m_defaults;
    Tips &m_tips;
    std::unique_ptr<AccountService> m_account;

    QList<ComparisonList> m_localLists;
    QList<ComparisonList> m_accountLists;
    FeaturedCatalog m_catalog;
    std::optional<QString> m_catalogError;
    bool m_catalogLoading = false;
    std::optional<QUuid> m_renamingListID;
    std::optional<SidebarItem> m_selection;
    Universe m_universe;
    std::optional<Comparison> m_comparison;
    // Hands freed memory back a little after the comparison changes.
    QTimer *m_releaseMemory = nullptr;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_loadErrorDetail;
    std::optional<HelpTopic> m_helpTopic;
    QSet<QString> m_justAdded;
    bool m_isSyncing = false;
    std::optional<QString> m_syncError;
    std::optional<int> m_importOffer;
    bool m_logScale = false;
    APIClient m_api;
    // Owned; dropped engines are stopped and deleted later, so that a pull
    // or push they are running unwinds safely.
    AccountSync *m_sync = nullptr;
    // The account copies this engine's import made, by the local list each
    // copies: a copy the server never took stands for its list, not beside it.
    QHash<QUuid, QUuid> m_importedFrom;
    QHash<QString, Comparison> m_cache;
    Cancellation m_loadCancel;
    // What the load in flight is for: the list, and its key and compared
    // tickers (a benchmark added as a ticker asks the same but compares more).
    std::optional<std::pair<QUuid, QString>> m_loading;
    // The last load sent, finished or not: the start asks only for what
    // nothing has asked for yet (a fast failure leaves no load under way).
    std::optional<std::pair<QUuid, QString>> m_lastSent;
    std::optional<QUuid> m_comparisonListID;
    QHash<QString, ListPeriod> m_viewPeriods;
    QHash<QString, QSet<QString>> m_highlights;

    // Set when lists.json could not be read and could not be kept aside
    // either: it is then never overwritten.
    bool m_localSaveBlocked = false;
    // The start found no lists file: a file there before the first save
    // (a disk mounted behind a link, a copy put in place) was never read,
    // and is kept. Read and cleared on the writer's thread.
    std::shared_ptr<std::atomic<bool>> m_listsFileAbsentAtStart = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<BackgroundFileWriter> m_writer;
    // The last list address made, and what it was made from.
    struct WebURL {
        QStringList tickers;
        Timeframe preset;
        QUrl web;
        std::optional<QUrl> url;
    };
    mutable std::optional<WebURL> m_webURL;
    std::optional<QString> m_dataNotice;
    bool m_dataNoticeOfSettings = false; // the notice tells of the settings file
    bool m_dataNoticeOfData = false;     // ... of a file in the data folder
    QSet<QString> m_dataNoticesGiven; // the files told of since their last write
    bool m_enqueueing = false;
};

} // namespace kv
