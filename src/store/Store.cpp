#include "store/Store.h"

#include "store/ComparisonBuilder.h"

#include "account/AccountSync.h"
#include "model/AtomicFile.h"
#include "model/Json.h"
#include "platform/DataDirectory.h"
#include "store/Defaults.h"
#include "store/Tips.h"
#include "platform/Memory.h"
#include "platform/WorkerPool.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QString logScaleKey = u"logScale"_s;
const QString highlightsKey = u"highlights"_s;

Result<QList<ComparisonList>> decodeLists(const QByteArray &bytes)
{
    const auto array = json::parseArray(bytes);
    if (!array)
        return fail(array.error());
    QList<ComparisonList> lists;
    lists.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
        const QJsonValue element = array->at(i);
        if (!element.isObject())
            return fail(Failure::unreadable(json::unreadableText(u"[%1]"_s.arg(i), u"is not an object"_s)));
        auto list = ComparisonList::fromJson(element.toObject());
        if (!list)
            return fail(list.error());
        lists.append(std::move(*list));
    }
    return lists;
}

// The map from item keys to arrays of texts, or nothing when any value has
// another shape.
std::optional<QHash<QString, QSet<QString>>> decodeHighlights(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QHash<QString, QSet<QString>> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        QSet<QString> tickers;
        for (const QJsonValue &ticker : it.value().toArray()) {
            if (!ticker.isString())
                return std::nullopt;
            tickers.insert(ticker.toString());
        }
        map.insert(it.key(), tickers);
    }
    return map;
}

// A name beside the real file `path` that nothing holds yet.
QByteArray asideName(const QByteArray &path)
{
    const QByteArray base = path + ".unreadable";
    QByteArray candidate = base;
    struct stat info{};
    for (int n = 1; ::lstat(candidate.constData(), &info) == 0; ++n)
        candidate = base + '.' + QByteArray::number(n);
    return candidate;
}

} // namespace

Store::Setup Store::Setup::fromProcess()
{
    Setup setup{.api = APIClient(), .endpoints = Endpoints::shared(), .credentials = CredentialStore()};
    if (qEnvironmentVariableIsSet("KESTRELVIEW_ADDED"))
        setup.added = qEnvironmentVariable("KESTRELVIEW_ADDED");
    return setup;
}

Store::Store(QObject *parent) : Store(Setup::fromProcess(), parent) {}

Store::Store(Setup setup, QObject *parent)
    : QObject(parent),
      m_defaults(setup.defaults ? *setup.defaults : Defaults::shared()),
      m_tips(setup.tips ? *setup.tips : Tips::shared()),
      m_account(std::make_unique<AccountService>(setup.endpoints, setup.credentials)),
      m_api(std::move(setup.api))
{
    m_writer = std::make_unique<BackgroundFileWriter>(this, [this](const QString &path, const Result<void> &written) {
        // A failed write is dropped: the lists stay in memory and the next change tries again.
        if (written)
            noteWritten(path);
        else
            notifyNotWritten(path, failureReason(written.error()));
    });
    // Leftovers of interrupted writes go, also of the files written in place.
    for (const QString &name : {listsFileName, catalogFileName, AccountService::fileName})
        m_writer->tidy(dataFilePath(name));
    connect(m_account.get(), &AccountService::accountFileNotWritten, this, &Store::notifyNotWritten);
    connect(m_account.get(), &AccountService::accountFileWritten, this, &Store::noteWritten);
    connect(&m_defaults, &Defaults::fileNotWritten, this, &Store::notifyNotWritten);
    connect(&m_defaults, &Defaults::fileWritten, this, &Store::noteWritten);
    if (m_defaults.notWritten())
        notifyNotWritten(m_defaults.fileName(), m_defaults.notWrittenReason());
    connect(m_account.get(), &AccountService::statusChanged, this, &Store::listsChanged);
    connect(m_account.get(), &AccountService::statusChanged, this, &Store::accountStatusChanged);

    m_logScale = m_defaults.boolValue(logScaleKey);
    // Read, not written back: the stored pins stay as they are until one changes.
    if (auto highlights = decodeHighlights(m_defaults.jsonValue(highlightsKey)))
        m_highlights = std::move(*highlights);

    readLocalLists();

    QFile catalogFile(dataFilePath(catalogFileName));
    if (catalogFile.open(QIODevice::ReadOnly)) {
        if (auto catalog = FeaturedCatalog::fromJson(catalogFile.readAll()))
            m_catalog = std::move(*catalog);
    }

    // The keyring answers the stored sign-in asynchronously; until it has,
    // it is not known whether local or account lists are shown.
    if (m_account->isRestoring())
        connect(m_account.get(), &AccountService::restoreFinished, this, &Store::selectFirstList,
                Qt::SingleShotConnection);
    else
        selectFirstList();

    if (setup.added) {
        QSet<QString> added;
        for (const QString &piece : setup.added->split(u','))
            if (!piece.isEmpty())
                added.insert(piece);
        m_justAdded = added;
    }
}

Store::~Store()
{
    m_loadCancel.cancel();
    // The engine refers to the account, which goes before the children do.
    delete detachSync();
    // Tasks still waiting for the stored sign-in end now, while every member
    // they may look at is still here.
    m_account->endRestoreWaits();
}

// --- Saved lists -------------------------------------------------------------

QSet<QUuid> Store::listIdsIn(const QString &folder)
{
    QSet<QUuid> ids;
    QFile file(QDir(folder).filePath(listsFileName));
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    const auto array = json::parseArray(file.readAll());
    for (const QJsonValue &element : array.value_or(QJsonArray()))
        if (const auto id = parseUuid(element[u"id"_s].toString()))
            ids.insert(*id);
    return ids;
}

void Store::readLocalLists()
{
    const QString path = dataFilePath(listsFileName);
    // As the system follows a link: one to no file yet holds no lists, and
    // the first save writes through it. One into a folder that is not there
    // or round in a loop holds none either; its save fails and is told.
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 &&
        (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) {
        m_listsFileAbsentAtStart->store(true);
        return;
    }
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
        if (auto lists = decodeLists(file.readAll())) {
            setLocalLists(std::move(*lists));
            return;
        }
        file.close();
    }
    // The lists it holds cannot be read here, but they may still be mended
    // by hand: keep the file beside, so that the next save does not destroy
    // it. Through a link, the file it leads to, so that the link stays.
    const QByteArray real = realFilePath(path).value_or(QFile::encodeName(path));
    const QByteArray aside = asideName(real);
    if (::rename(real.constData(), aside.constData()) == 0) {
        m_listsFileAbsentAtStart->store(true);
        notifyData(path, u"Your saved lists could not be read. The file was kept as “%1” and Kestrelview starts "
                   "without them."_s.arg(QDir::toNativeSeparators(QFile::decodeName(aside))));
        return;
    }
    m_localSaveBlocked = true;
    notifyData(path, u"Your saved lists in “%1” could not be read or moved aside. Changes to your lists are not "
               "being saved."_s.arg(QDir::toNativeSeparators(path)));
}

void Store::notifyData(const QString &path, const QString &text)
{
    if (m_dataNoticesGiven.contains(path))
        return;
    m_dataNoticesGiven.insert(path);
    // One not shown yet is kept: both are told together.
    m_dataNotice = m_dataNotice ? *m_dataNotice + u"\n\n"_s + text : text;
    (path == m_defaults.fileName() ? m_dataNoticeOfSettings : m_dataNoticeOfData) = true;
    emit dataNoticeChanged();
}

QString Store::dataNoticeTitle(bool ofSettings, bool ofData)
{
    if (!ofSettings)
        return u"Your Lists"_s;
    return ofData ? u"Your Lists and Settings"_s : u"Your Settings"_s;
}

void Store::noteWritten(const QString &path)
{
    // The next failure of the file is a new one, told again.
    m_dataNoticesGiven.remove(path);
}

void Store::notifyNotWritten(const QString &path, const QString &reason)
{
    if (path == m_defaults.fileName()) {
        notifyData(path, u"Kestrelview cannot write its settings file “%1”: %2. The file keeps your earlier settings. "
                         "Your changes to widgets and view settings stay in effect until you quit, and are saved as "
                         "soon as a write succeeds."_s.arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    const QString lost = name == listsFileName
                             ? u"Changes to your lists are not being saved; your lists as saved before are kept."_s
                         : name == catalogFileName
                             ? u"The curated lists are not being kept for the next start."_s
                             : u"Your account’s e-mail address is not being kept for the next start."_s;
    notifyData(path, u"Kestrelview cannot write “%1”: %2. %3"_s.arg(QDir::toNativeSeparators(path), reason, lost));
}

void Store::clearDataNotice()
{
    if (!m_dataNotice)
        return;
    m_dataNotice.reset();
    m_dataNoticeOfSettings = m_dataNoticeOfData = false;
    emit dataNoticeChanged();
}

void Store::saveLocal()
{
    if (m_localSaveBlocked)
        return;
    // Turned into JSON on the writer's thread, from a copy of the lists,
    // while the file's lock is held.
    const QString path = dataFilePath(listsFileName);
    m_writer->write(
        path,
        [lists = m_localLists, path, absentAtStart = m_listsFileAbsentAtStart]() -> Result<QByteArray> {
            if (absentAtStart->load()) {
                // Lists begun without a file must not replace one that came since.
                struct stat info{};
                if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                    return fail(Failure::file(u"it was not there when Kestrelview started, and the file there now "
                                              "is kept as it is for the next start"_s));
                absentAtStart->store(false);
            }
            QJsonArray array;
            for (const ComparisonList &list : lists)
                array.append(list.toJson());
            return json::write(QJsonDocument(array));
        },
        {});
}

void Store::waitForSaves() { m_writer->flush(); }

void Store::setLocalLists(QList<ComparisonList> lists)
{
    m_localLists = std::move(lists);
    saveLocal();
    emit localListsChanged();
    if (!signedIn())
        emit listsChanged();
}

void Store::setAccountLists(QList<ComparisonList> lists)
{
    if (m_accountLists == lists)
        return;
    m_accountLists = std::move(lists);
    emit accountListsChanged();
    if (signedIn())
        emit listsChanged();
}

std::optional<qsizetype> Store::indexOf(const QList<ComparisonList> &lists, const QUuid &id)
{
    for (qsizetype i = 0; i < lists.size(); ++i)
        if (lists[i].id == id)
            return i;
    return std::nullopt;
}

bool Store::signedIn() const { return m_account->status() == AccountService::Status::signedIn; }

bool Store::accountPath() const { return m_sync && signedIn(); }

QList<ComparisonList> Store::lists() const
{
    if (signedIn())
        return m_accountLists;
    QList<ComparisonList> sorted = m_localLists;
    sortByRecentAccess(sorted);
    return sorted;
}

// --- Selection ---------------------------------------------------------------

void Store::setSelection(std::optional<SidebarItem> item)
{
    if (m_selection == item)
        return;
    m_selection = std::move(item);
    emit selectionChanged();
    if (m_selection && m_selection->isList())
        touch(*m_selection->listId());
}

void Store::touch(const QUuid &id)
{
    if (accountPath()) {
        enqueue(accountsync::Touch{.id = id, .at = epochMillisNow()});
        return;
    }
    const auto index = indexOf(m_localLists, id);
    if (!index)
        return;
    QList<ComparisonList> lists = m_localLists;
    lists[*index].lastAccessedAt = epochMillisNow();
    setLocalLists(std::move(lists));
}

void Store::selectFallback()
{
    const QList<ComparisonList> shown = lists();
    setSelection(shown.isEmpty() ? std::nullopt : std::optional(SidebarItem::list(shown.first().id)));
}

void Store::selectFirstList()
{
    // Something chosen while the sign-in was being restored stays.
    if (!m_selection)
        selectFallback();
}

// --- Plain fields ------------------------------------------------------------

void Store::setRenamingListID(std::optional<QUuid> id)
{
    if (m_renamingListID == id)
        return;
    m_renamingListID = id;
    emit renamingListIDChanged();
}

void Store::setHelpTopic(std::optional<HelpTopic> topic)
{
    if (m_helpTopic == topic)
        return;
    m_helpTopic = topic;
    emit helpTopicChanged();
}

void Store::setImportOffer(std::optional<int> count)
{
    if (m_importOffer == count)
        return;
    m_importOffer = count;
    emit importOfferChanged();
}

void Store::setLogScale(bool on)
{
    m_defaults.setValue(logScaleKey, on);
    if (m_logScale == on)
        return;
    m_logScale = on;
    emit logScaleChanged();
}

void Store::setHighlights(QHash<QString, QSet<QString>> highlights)
{
    if (m_highlights == highlights)
        return;
    QSet<QString> keys(highlights.keyBegin(), highlights.keyEnd());
    keys.unite(QSet<QString>(m_highlights.keyBegin(), m_highlights.keyEnd()));
    for (const QString &key : std::as_const(keys))
        if (highlights.value(key) != m_highlights.value(key))
            writeHighlights(key, highlights.value(key));
    m_highlights = std::move(highlights);
    emit highlightsChanged();
}

void Store::setHighlights(const QString &itemKey, const QSet<QString> &tickers)
{
    QHash<QString, QSet<QString>> highlights = m_highlights;
    if (tickers.isEmpty())
        highlights.remove(itemKey);
    else
        highlights.insert(itemKey, tickers);
    setHighlights(std::move(highlights));
}

void Store::writeHighlights(const QString &itemKey, const QSet<QString> &tickers)
{
    // The pins of every list of every data folder share one key: only this
    // item's entry is written, onto the value as the file has it then.
    QStringList sorted(tickers.begin(), tickers.end());
    sorted.sort(); // the order carries no meaning; sorted, the stored text is stable
    m_defaults.editValue(highlightsKey, itemKey, [itemKey, sorted](const QVariant &stored) {
        // A value that cannot be read as a whole is read as no pins at all:
        // it is replaced, so that the pins written here can be read back.
        const QJsonValue value = Defaults::jsonOf(stored);
        QJsonObject object = decodeHighlights(value) ? value.toObject() : QJsonObject();
        if (sorted.isEmpty())
            object.remove(itemKey);
        else
            object.insert(itemKey, QJsonArray::fromStringList(sorted));
        return QVariant(Defaults::jsonText(object));
    });
}

void Store::setCatalog(FeaturedCatalog catalog)
{
    if (m_catalog == catalog)
        return;
    m_catalog = std::move(catalog);
    emit catalogChanged();
}

void Store::setUniverse(Universe universe)
{
    m_universe = std::move(universe);
    emit universeChanged();
    // A comparison that arrived first shows tickers as their own names
    // until now: it takes the names as a new build would.
    for (Comparison &cached : m_cache)
        if (fillNames(cached, m_universe))
            cached.id = QUuid::createUuid();
    if (m_comparison) {
        Comparison named = *m_comparison;
        if (fillNames(named, m_universe)) {
            named.id = QUuid::createUuid();
            setComparison(std::move(named));
        }
    }
}

void Store::setComparison(std::optional<Comparison> comparison)
{
    const auto id = [](const std::optional<Comparison> &c) { return c ? std::optional(c->id) : std::nullopt; };
    if (id(m_comparison) == id(comparison))
        return;
    m_comparison = std::move(comparison);
    emit comparisonChanged();
    // The decoding and the views' pictures of the last comparison are freed
    // by now or soon after; glibc keeps such memory resident unless asked.
    if (!m_releaseMemory) {
        m_releaseMemory = new QTimer(this);
        m_releaseMemory->setSingleShot(true);
        m_releaseMemory->setInterval(2000);
        connect(m_releaseMemory, &QTimer::timeout, this, [] { runInBackground([] { releaseFreedMemory(); }); });
    }
    m_releaseMemory->start();
}

void Store::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void Store::setLoadError(std::optional<QString> text, std::optional<QString> detail)
{
    if (!text)
        detail.reset();
    if (m_loadError == text && m_loadErrorDetail == detail)
        return;
    m_loadError = std::move(text);
    m_loadErrorDetail = std::move(detail);
    emit loadErrorChanged();
}

void Store::setIsSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    emit isSyncingChanged();
}

void Store::setSyncError(std::optional<QString> text)
{
    if (m_syncError == text)
        return;
    m_syncError = std::move(text);
    emit syncErrorChanged();
}

void Store::setJustAdded(QSet<QString> tickers)
{
    if (m_justAdded == tickers)
        return;
    m_justAdded = std::move(tickers);
    emit justAddedChanged();
}

// --- Sidebar items -------------------------------------------------------------

QUuid Store::stableUUID(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QUuid::fromRfc4122(digest.first(16));
}

std::optional<ComparisonList> Store::list(const SidebarItem &item) const
{
    if (const auto id = item.listId()) {
        const QList<ComparisonList> shown = lists();
        const auto index = indexOf(shown, *id);
        return index ? std::optional(shown[*index]) : std::nullopt;
    }
    const QString cid = *item.featuredId();
    const auto collection = std::ranges::find(m_catalog.collections, cid, &FeaturedCatalog::Collection::id);
    if (collection == m_catalog.collections.end())
        return std::nullopt;
    ComparisonList list = ComparisonList::make(stableUUID(cid), collection->name, collection->tickers, u"SPY"_s,
                                               Timeframe::oneYear);
    if (const auto period = m_viewPeriods.constFind(cid); period != m_viewPeriods.constEnd()) {
        list.preset = period->preset;
        list.scenario = period->scenario;
        list.rangeStart = period->start;
        list.rangeEnd = period->end;
    }
    return list;
}

ListAccess Store::access(const ComparisonList &) const { return ListAccess::editable; }

ListAccess Store::currentAccess() const
{
    if (!m_selection)
        return ListAccess::editable;
    if (m_selection->isFeatured())
        return ListAccess::featured;
    const QList<ComparisonList> shown = lists();
    const auto index = indexOf(shown, *m_selection->listId());
    return index ? access(shown[*index]) : ListAccess::editable;
}

std::optional<FeaturedCatalog::Collection> Store::currentFeatured() const
{
    if (!m_selection || !m_selection->isFeatured())
        return std::nullopt;
    const auto it = std::ranges::find(m_catalog.collections, *m_selection->featuredId(),
                                      &FeaturedCatalog::Collection::id);
    return it == m_catalog.collections.end() ? std::nullopt : std::optional(*it);
}

QList<FeaturedGroup> Store::featuredGroups() const
{
    QList<FeaturedCatalog::Category> categories = m_catalog.categories;
    std::ranges::stable_sort(categories, std::less{}, [](const auto &c) { return c.order.value_or(0); });
    QList<FeaturedGroup> groups;
    for (const FeaturedCatalog::Category &category : categories) {
        QList<FeaturedCatalog::Collection> members;
        for (const FeaturedCatalog::Collection &collection : m_catalog.collections)
            if (collection.category == category.id)
                members.append(collection);
        if (members.isEmpty())
            continue;
        std::ranges::stable_sort(members, std::less{}, [](const auto &c) { return c.displayOrder.value_or(0); });
        groups.append({category, std::move(members)});
    }
    return groups;
}

} // namespace kv
