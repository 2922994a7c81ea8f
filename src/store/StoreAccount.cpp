#include "store/Store.h"

#include "account/AccountSync.h"
#include "model/EpochTime.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace kv {

QCoro::Task<void> Store::startSync(bool newSignIn)
{
    QPointer self(this);
    // One engine per sign-in: a repeated start keeps the engine, and with it
    // the edits it has queued; a new sign-in gets an engine of its own. (An
    // engine stops by itself once its sign-in has ended.)
    if (!m_sync || m_sync->isStopped() || newSignIn) {
        dropSync();
        m_sync = new AccountSync(*m_account, this);
        m_sync->onChange = [self](const QList<ComparisonList> &lists) {
            if (self)
                self->accountListsArrived(lists);
        };
        m_sync->onStatus = [self](bool busy, const std::optional<QString> &error) {
            if (!self)
                return;
            self->setIsSyncing(busy);
            self->setSyncError(error);
        };
    }
    QPointer engine(m_sync);

    (void)co_await m_account->refreshInfo();
    if (!self)
        co_return;
    if (engine)
        (void)co_await engine->pull();
    if (!self)
        co_return;
    if (!signedIn() && (m_sync || !m_accountLists.isEmpty()))
        handleSignedOut();
}

void Store::enqueue(accountsync::Op op)
{
    const bool outer = !std::exchange(m_enqueueing, true);
    m_sync->enqueue(std::move(op));
    if (outer)
        m_enqueueing = false;
}

void Store::accountListsArrived(const QList<ComparisonList> &lists)
{
    const auto selected = [this](const QList<ComparisonList> &from) -> std::optional<QString> {
        if (!m_selection || !m_selection->isList())
            return std::nullopt;
        const auto index = indexOf(from, *m_selection->listId());
        return index ? std::optional(cacheKey(from[*index])) : std::nullopt;
    };
    const auto before = selected(m_accountLists);
    setAccountLists(lists);
    if (m_selection && m_selection->isList() && !indexOf(lists, *m_selection->listId())) {
        selectFallback();
        refresh(false);
        return;
    }
    // Changed elsewhere (on the web, or by a conflict's merge): the list on
    // screen compares other tickers or another period. An edit made here asks
    // for its own refresh.
    if (!m_enqueueing && selected(lists) != before)
        refresh(false);
}

void Store::accountStatusChanged()
{
    if (m_account->status() == AccountService::Status::signedOut && (m_sync || !m_accountLists.isEmpty()))
        handleSignedOut();
}

AccountSync *Store::detachSync()
{
    AccountSync *engine = std::exchange(m_sync, nullptr);
    m_importedFrom.clear();
    if (engine)
        engine->stop(); // sends nothing more and calls nobody
    return engine;
}

void Store::dropSync()
{
    // Later: a pull or push of the engine may be on the stack.
    if (AccountSync *engine = detachSync())
        engine->deleteLater();
}

QCoro::Task<void> Store::syncNow()
{
    if (!signedIn())
        co_return;
    // Pulls with the running engine; signed in without one, starts one, so
    // that edits do not go to the local lists unseen.
    co_await startSync(false);
}

QCoro::Task<void> Store::signIn()
{
    QPointer self(this);
    const auto withTickers = std::ranges::count_if(m_localLists, [](const auto &l) { return !l.tickers.isEmpty(); });
    const bool engineRan = m_sync && !m_sync->isStopped();
    const bool done = co_await m_account->signIn();
    if (!self)
        co_return;
    // The sign-in may end signed in yet report false (the account information
    // could not be fetched): the account's lists still need their engine.
    if (!done && (!signedIn() || engineRan))
        co_return;
    co_await startSync(done);
    if (!self)
        co_return;
    selectFallback();
    refresh(false);
    if (withTickers > 0)
        setImportOffer(int(withTickers));
}

QCoro::Task<void> Store::signOut()
{
    QPointer self(this);
    m_signingOut = true;
    co_await m_account->signOut();
    if (!self)
        co_return;
    m_signingOut = false;
    dropSync();
    setIsSyncing(false);
    setAccountLists({});
    setSyncError(std::nullopt);
    selectFallback();
    refresh(false);
}

void Store::handleSignedOut()
{
    keepUnsavedLists();
    dropSync();
    // The stopped engine reports no end of what it was doing.
    setIsSyncing(false);
    setAccountLists({});
    selectFallback();
    refresh(false);
}

void Store::keepUnsavedLists()
{
    // Signing out on purpose drops what the server has not taken.
    if (m_signingOut || !m_sync || m_sync->pending().isEmpty())
        return;
    // Lists the server never accepted an edit of stay on this computer as the
    // user last saw them, so that the next sign-in offers them for import.
    QSet<QUuid> edited;
    for (const accountsync::Op &op : m_sync->pending()) {
        std::visit(
            [&edited](const auto &edit) {
                using Edit = std::decay_t<decltype(edit)>;
                if constexpr (!std::is_same_v<Edit, accountsync::Touch> && !std::is_same_v<Edit, accountsync::Delete>)
                    edited.insert(edit.id);
            },
            op);
    }
    QList<ComparisonList> local = m_localLists;
    for (ComparisonList list : m_sync->currentLists()) {
        if (!edited.contains(list.id))
            continue;
        // An imported copy takes the place of the local list it copies.
        list.id = m_importedFrom.value(list.id, list.id);
        if (const auto index = indexOf(local, list.id))
            local[*index] = list;
        else
            local.append(list);
    }
    if (local != m_localLists)
        setLocalLists(std::move(local));
}

void Store::importLocalLists()
{
    if (!m_sync)
        return;
    const double now = epochMillisNow();
    for (const ComparisonList &list : m_localLists) {
        if (list.tickers.isEmpty())
            continue;
        const QUuid copy = QUuid::createUuid();
        m_importedFrom.insert(copy, list.id);
        enqueue(accountsync::Create{.id = copy, .name = list.name, .tickers = list.tickers, .preset = list.preset,
                                    .benchmark = list.benchmark, .at = now});
    }
    setImportOffer(std::nullopt);
}

namespace {

// Opened by whichever comes first, the flush or the time limit. (A signal of
// our own: QCoro hands QTimer::timeout's private tag on as a null reference.)
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

QCoro::Task<void> flushThenOpen(QPointer<AccountSync> engine, QPointer<Gate> gate)
{
    if (engine)
        co_await engine->flush();
    if (gate)
        emit gate->opened();
}

} // namespace

QCoro::Task<void> Store::prepareToQuit(std::chrono::milliseconds limit)
{
    if (!accountPath())
        co_return;
    // The debounce would upload the last edits after the process has gone.
    Gate gate;
    auto flushing = flushThenOpen(m_sync, &gate);
    if (flushing.isReady())
        co_return;
    QTimer::singleShot(limit, &gate, [&gate] { emit gate.opened(); });
    co_await qCoro(&gate, &Gate::opened);
}

} // namespace kv

#include "StoreAccount.moc"
