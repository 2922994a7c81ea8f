#include "store/ComparisonBuilder.h"
#include "store/Store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The tickers compared: the list's first 200.
QStringList comparedTickers(const ComparisonList &list) { return list.tickers.mid(0, Store::maxTickers); }

// The tickers asked for: the compared ones and the benchmark unless listed.
QStringList requestTickers(const QStringList &compared, const QString &benchmark)
{
    QStringList request = compared;
    if (!compared.contains(benchmark))
        request.append(benchmark);
    return request;
}

// What one load of a list fetches: its comparison key and the tickers compared.
std::pair<QUuid, QString> loadIdentity(const ComparisonList &list)
{
    return {list.id, Store::cacheKey(list) + u'|' + comparedTickers(list).join(u',')};
}

} // namespace

bool Store::selectionAskedFor() const
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    return list && m_lastSent == loadIdentity(*list);
}

ListPeriod Store::periodOf(const ComparisonList &list)
{
    return {.preset = list.preset, .scenario = list.scenario, .start = list.rangeStart, .end = list.rangeEnd};
}

std::optional<Scenario::Clamped> Store::effectiveRange(const ListPeriod &period)
{
    if (!period.start)
        return std::nullopt;
    if (period.scenario) {
        if (const auto scenario = Scenario::find(*period.scenario))
            return Scenario::clamp(scenario->start, scenario->end, 40);
    }
    return Scenario::clamp(*period.start, period.end, 40);
}

QString Store::cacheKey(const ComparisonList &list)
{
    const auto range = effectiveRange(periodOf(list));
    const QString period = range ? range->start + QChar(0x2026) + range->end : rawValue(list.preset);
    // Which ticker is the benchmark changes the comparison (its row, its
    // line, every "versus benchmark"), also when it is one of the tickers.
    return requestTickers(comparedTickers(list), list.benchmark).join(u',') + u'|' + period + u'|'
        + list.benchmark;
}

void Store::refresh(bool force)
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    // Asking again for the load already under way keeps it: at launch the
    // selection and the start both ask, and a restarted load would fetch
    // the whole reply twice.
    if (!force && list && m_loading == loadIdentity(*list) && !m_loadCancel.isCancelled())
        return;
    m_loadCancel.cancel();
    m_loading.reset();

    if (!list) {
        setComparison(std::nullopt);
        setIsLoading(false);
        return;
    }

    const auto range = effectiveRange(periodOf(*list));
    const QStringList compared = comparedTickers(*list);
    const QStringList request = requestTickers(compared, list->benchmark);
    const QString key = cacheKey(*list);

    if (!force) {
        if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd()) {
            setComparison(*cached);
            m_comparisonListID = list->id;
            setLoadError(std::nullopt);
            setIsLoading(false);
            return;
        }
    }

    if (m_comparisonListID != list->id) {
        setComparison(std::nullopt);
        m_comparisonListID = list->id;
    }

    if (compared.isEmpty()) {
        setComparison(std::nullopt);
        setLoadError(std::nullopt);
        setIsLoading(false);
        return;
    }

    setIsLoading(true);
    m_loadCancel = Cancellation();
    m_loading = loadIdentity(*list);
    m_lastSent = m_loading;
    load(m_api, request, list->preset, range, compared, list->benchmark, key, m_loadCancel);
}

QCoro::Task<void> Store::load(APIClient api, QStringList request, Timeframe preset,
                              std::optional<Scenario::Clamped> range, QStringList compared, QString benchmark,
                              QString key, Cancellation cancel)
{
    QPointer self(this);
    const auto dates = range ? std::optional(APIClient::Range{range->start, range->end}) : std::nullopt;
    auto reply = co_await api.prices(request, preset, dates, isIntraday(preset), cancel);
    // A superseded or cancelled load changes nothing, whatever its outcome.
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        if (reply.error().isCancelled())
            co_return;
        m_loading.reset();
        setLoadError(reply.error().text, reply.error().detail);
        setIsLoading(false);
        co_return;
    }
    Comparison comparison = co_await buildComparisonInBackground(std::move(*reply), compared, benchmark, m_universe);
    if (!self || cancel.isCancelled())
        co_return;
    // The universe may have arrived while the comparison was built.
    fillNames(comparison, m_universe);
    m_loading.reset();
    m_cache.insert(key, comparison);
    setComparison(std::move(comparison));
    setLoadError(std::nullopt);
    setIsLoading(false);
}

QCoro::Task<Result<Store::WidgetResult>> Store::widgetComparison(SidebarItem item, Timeframe timeframe,
                                                                 Cancellation cancel)
{
    const auto list = this->list(item);
    if (!list || list->tickers.isEmpty())
        co_return WidgetResult();
    QPointer self(this);
    const QStringList compared = comparedTickers(*list);
    const QString benchmark = list->benchmark;
    auto reply = co_await m_api.prices(requestTickers(compared, benchmark), timeframe, std::nullopt,
                                       isIntraday(timeframe), cancel);
    if (!reply)
        co_return fail(reply.error());
    if (!self)
        co_return fail(Failure::cancelled());
    Comparison comparison = co_await buildComparisonInBackground(std::move(*reply), compared, benchmark, self->m_universe);
    if (cancel.isCancelled())
        co_return fail(Failure::cancelled());
    co_return WidgetResult(std::pair(std::move(comparison), timeframe));
}

} // namespace kv
