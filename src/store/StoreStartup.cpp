#include "store/Store.h"

#include "model/AtomicFile.h"
#include "service/NetworkAccess.h"
#include "store/DataDirectory.h"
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

    co_await m_account->restored();
    if (!self)
        co_return;
    if (signedIn())
        co_await startSync(false);

    co_await std::move(universe);
    co_await std::move(catalog);
    if (!self)
        co_return;
    if (!m_selection)
        selectFallback();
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

QCoro::Task<void> Store::loadCatalog()
{
    QPointer self(this);
    if (m_account->endpoints().webError)
        co_return; // the cached catalogue stays
    QNetworkRequest request(appendingPath(m_account->endpoints().web, u"data/collections.json"_s));
    request.setTransferTimeout(60000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(networkAccessManager()->get(request),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    ReplyBody reader(reply.get(), ReplyLimits::catalogue());
    co_await reply.get();
    if (!self || reader.refusal())
        co_return;
    // Any status will do as long as the body is a catalogue; a reply without
    // a status never reached the server.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return;
    const QByteArray body = reader.take(reply.get());
    auto catalog = FeaturedCatalog::fromJson(body);
    if (!catalog)
        co_return;
    setCatalog(std::move(*catalog));
    // The reply's own bytes, so that keys this version does not read survive.
    (void)writeFileAtomically(dataFilePath(u"collections.json"_s), body);
}

} // namespace kv
