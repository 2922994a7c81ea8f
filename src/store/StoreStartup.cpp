#include "store/Store.h"

#include "model/AtomicFile.h"
#include "platform/DataDirectory.h"
#include "service/NetworkAccess.h"
#include "store/TickerSuggestions.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

QCoro::Task<void> Store::start()
{
    QPointer self(this);
    auto universe = loadUniverse();
    auto catalog = loadCatalog();

    // False when the store (and its account) goes before the keyring answers.
    const bool restored = co_await m_account->restored();
    if (!restored || !self)
        co_return;
    if (signedIn())
        co_await startSync(false);

    co_await std::move(universe);
    co_await std::move(catalog);
    if (!self)
        co_return;
    if (!m_selection)
        selectFallback();
    // The selection made while the sign-in was restored (or the fallback
    // just now) has asked already; a fast failure must not be asked again.
    if (!selectionAskedFor())
        refresh(false);
}

QCoro::Task<void> Store::loadUniverse()
{
    if (!m_universe.isEmpty())
        co_return;
    QPointer self(this);
    const auto rows = co_await m_api.tickers();
    if (!self || !rows)
        co_return;
    Universe universe;
    universe.reserve(rows->size());
    for (const TickerInfo &row : *rows)
        if (!universe.contains(row.symbol)) // the first row of a symbol wins
            universe.insert(row.symbol, row);
    setUniverse(std::move(universe));
}

QList<TickerInfo> Store::suggestions(const QString &query, const QSet<QString> &excluding, qsizetype limit) const
{
    return tickerSuggestions(m_universe, query, excluding, limit);
}

QCoro::Task<void> Store::reloadCatalog()
{
    if (!m_catalogLoading)
        co_await loadCatalog();
}

void Store::setCatalogState(bool loading, std::optional<QString> error)
{
    if (m_catalogLoading == loading && m_catalogError == error)
        return;
    m_catalogLoading = loading;
    m_catalogError = std::move(error);
    emit catalogStateChanged();
}

QCoro::Task<void> Store::loadCatalog()
{
    QPointer self(this);
    // The cached catalogue stays whatever happens; the failure is told for
    // when there is none.
    if (const auto &error = m_account->endpoints().webError) {
        setCatalogState(false, *error);
        co_return;
    }
    setCatalogState(true, m_catalogError);
    QNetworkRequest request(appendingPath(m_account->endpoints().web, u"data/collections.json"_s));
    request.setTransferTimeout(60000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    ReplyBody::prepare(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(networkAccessManager()->get(request),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    ReplyBody reader(reply.get(), ReplyLimits::catalogue());
    co_await reply.get();
    if (!self)
        co_return;
    if (reader.refusal()) {
        setCatalogState(false, *reader.refusal());
        co_return;
    }
    // Any status will do as long as the body is a catalogue; a reply without
    // a status never reached the server.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        setCatalogState(false, networkFailure(*reply, u"the Kestrelview website"_s).text);
        co_return;
    }
    const QByteArray body = reader.take(reply.get());
    auto catalog = FeaturedCatalog::fromJson(body);
    if (!catalog) {
        setCatalogState(false, u"The curated lists from %1 could not be read."_s.arg(reply->url().host()));
        co_return;
    }
    setCatalog(std::move(*catalog));
    setCatalogState(false, std::nullopt);
    // The reply's own bytes, so that keys this version does not read survive.
    const QString path = dataFilePath(catalogFileName);
    if (const Result<void> written = writeFileLocked(path, body))
        noteWritten(path);
    else
        notifyNotWritten(path, failureReason(written.error()));
}

} // namespace kv
