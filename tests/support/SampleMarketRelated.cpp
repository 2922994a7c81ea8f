// The "tickergraph/related" reply: tickers related to a set of tickers.
#include "SampleMarket.h"

#include "JsonWriter.h"

#include <QMap>

#include <algorithm>

namespace kv::test {

namespace {

// Result count used when the query has no limit item. A given limit is capped at maxLimit, so
// limit=80 returns at most 50 entries.
constexpr int defaultLimit = 10;
constexpr int maxLimit = 50;

// Listings that follow the same index or hold the same asset.
constexpr const char *substituteGroups[] = {
    "SPY VOO IVV SPLG VFIAX FXAIX SWPPX", "VTI ITOT VTSAX FSKAX", "QQQ QQQM", "GLD IAU", "IBIT BITO",
    "VEA EFA VXUS VTIAX", "VWO EEM", "AGG BND VBTLX", "SMH SOXX", "VUG SCHG VIGAX", "IWM IJR",
    "IJH MDY", "SCHD VIG VYM", "GOOGL GOOG", "XLK VGT", "XLRE VNQ",
};
// Funds and their largest holdings, largest first.
constexpr const char *holdingLists[] = {
    "QQQ QQQM: AAPL MSFT NVDA AMZN AVGO META GOOGL TSLA",
    "SPY VOO IVV SPLG VFIAX FXAIX SWPPX VTI ITOT VTSAX FSKAX RSP: AAPL NVDA MSFT AMZN META GOOGL BRK.B AVGO",
    "SMH SOXX: NVDA TSM AVGO AMD QCOM ASML TXN MU",
    "VUG SCHG VIGAX MTUM AGTHX FCNTX PRGFX: AAPL MSFT NVDA AMZN META GOOGL",
    "ARKK: TSLA COIN ROKU PLTR RBLX HOOD SHOP",
    "DIA: GS MSFT HD CAT V UNH",
    "SCHD VYM: KO PEP ABBV CVX TXN VZ",
    "XBI: VRTX REGN MRNA GILD AMGN",
    "KWEB: BABA PDD",
};
// Added on every request with an empty source. Entry i scores 0.5 - 0.01*i, so the first scores
// 0.5 and the twelfth 0.39. The lowest score of any other relation is 0.7 (the fourth sector
// peer), so a popular-only entry ranks below every ticker with another link.
constexpr const char *popular[] = {"SPY", "QQQ", "NVDA", "AAPL", "MSFT", "VTI", "TSLA", "AMZN", "SCHD", "VOO", "META", "GOOGL"};

// Maps a stock's sector text to its sector fund symbol by exact match. The map is built once, on
// the first call, as a function-local static. An unknown sector yields an empty QString, so no
// benchmark is added.
const QMap<QString, QString> &sectorFunds()
{
    static const QMap<QString, QString> funds = {
        {QStringLiteral("Technology"), QStringLiteral("XLK")}, {QStringLiteral("Healthcare"), QStringLiteral("XLV")},
        {QStringLiteral("Financial Services"), QStringLiteral("XLF")}, {QStringLiteral("Consumer Cyclical"), QStringLiteral("XLY")},
        {QStringLiteral("Consumer Defensive"), QStringLiteral("XLP")}, {QStringLiteral("Communication Services"), QStringLiteral("XLC")},
        {QStringLiteral("Industrials"), QStringLiteral("XLI")}, {QStringLiteral("Energy"), QStringLiteral("XLE")},
        {QStringLiteral("Utilities"), QStringLiteral("XLU")}, {QStringLiteral("Real Estate"), QStringLiteral("XLRE")},
        {QStringLiteral("Basic Materials"), QStringLiteral("XLB")},
    };
    return funds;
}

// Splits a space-separated list, skipping empty parts so doubled spaces never produce an empty
// symbol.
QStringList words(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The kinds of relation, in the order their groups are listed.
enum Kind { Substitute, Underlying, CategoryBenchmark, Peer, Popular, KindCount };
// These three arrays are indexed by Kind, so each must keep the enum order and hold KindCount
// entries. kindNames fill the "kind" fields, kindLabels each entry's label and groupLabels each
// group's label.
constexpr const char *kindNames[] = {"substitute", "underlying", "category_benchmark", "peer", "popular"};
constexpr const char *kindLabels[] = {"Alternative", "Holding", "Sector ETF", "Peer", "Popular"};
constexpr const char *groupLabels[] = {"Alternative to", "Held by", "Sector ETF for", "Peer of", "Popular"};

// One related ticker being scored. score sums every add() call for it, and kindScore splits that
// sum by Kind. sources[k] lists the requested tickers that linked it through kind k, without
// repeats, in first-seen order. theme keeps the first non-empty theme given.
struct Candidate {
    const SampleTicker *ticker = nullptr;
    double score = 0;
    std::array<double, KindCount> kindScore{};
    std::array<QStringList, KindCount> sources;
    QString theme;
};

} // namespace

// Checks limit, collects the distinct requested symbols, and scores candidates from substitute
// groups, fund holdings, sector funds, peers and the popular list. It then sorts them, cuts the
// list to limit and writes the JSON body.
HttpResponse SampleMarket::relatedReply(const QUrlQuery &query)
{
    int limit = defaultLimit;
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        limit = query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt(&ok);
        // A non-integer such as "2.5" or "abc", zero or a negative value is rejected with status
        // 400 before any scoring.
        if (!ok || limit < 1) {
            JsonWriter e;
            e.beginObject().key("error").value("limit must be a positive whole number").endObject();
            return HttpResponse::json(e.take(), 400);
        }
        limit = std::min(limit, maxLimit);
    }
    // Request order is kept and repeats are dropped, so "A,,B,A" becomes A, B. Matching is exact
    // and case-sensitive.
    QStringList requested;
    for (const QString &s : query.queryItemValue(QStringLiteral("tickers"), QUrl::FullyDecoded)
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!requested.contains(s))
            requested.append(s);

    std::vector<Candidate> candidates;
    // Maps a symbol to its index in candidates. It stores indexes rather than pointers, so the
    // vector growing does not invalidate them.
    QHash<QString, size_t> at;
    // Symbols missing from the universe or present in the request are ignored, so a requested
    // ticker never lists itself. Scores add up: a ticker that is both a substitute (5) and a top
    // holding (3) scores 8, and one linked from two requested tickers collects both links.
    const auto add = [&](const QString &symbol, Kind kind, const QString &source, double score, const QString &theme = {}) {
        const SampleTicker *t = find(symbol);
        if (!t || requested.contains(symbol))
            return;
        if (!at.contains(symbol)) {
            at.insert(symbol, candidates.size());
            candidates.emplace_back().ticker = t;
        }
        Candidate &c = candidates[at.value(symbol)];
        c.score += score;
        c.kindScore[kind] += score;
        if (!source.isEmpty() && !c.sources[kind].contains(source))
            c.sources[kind].append(source);
        if (c.theme.isEmpty())
            c.theme = theme;
    };

    // Requested symbols found in the universe, in request order; only these drive the label.
    QStringList known;
    for (const QString &symbol : requested) {
        const SampleTicker *s = find(symbol);
        if (!s)
            continue;
        known.append(symbol);
        // Every other member of each group containing the symbol scores 5 as a substitute.
        for (const char *group : substituteGroups) {
            const QStringList members = words(group);
            if (members.contains(symbol))
                for (const QString &m : members)
                    if (m != symbol)
                        add(m, Substitute, symbol, 5);
        }
        for (const char *list : holdingLists) {
            const QString text = QString::fromLatin1(list);
            const qsizetype colon = text.indexOf(QLatin1Char(':'));
            // Each list has the form "funds: holdings". The part before the colon is matched
            // against the symbol. Holding i scores 3 - 0.2*i, so the first gets 3.0, the second
            // 2.8 and the eighth 1.6.
            if (!text.left(colon).split(QLatin1Char(' ')).contains(symbol))
                continue;
            const QStringList holdings = text.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < holdings.size(); ++i)
                add(holdings[i], Underlying, symbol, 3 - 0.2 * double(i));
        }
        // ETFs, funds and stocks with no sector or an empty one stop here, so only stocks with a
        // sector get a sector fund and peers. An unset isFund counts as not a fund.
        if (s->isEtf || s->isFund.value_or(false) || !s->sector || s->sector->isEmpty())
            continue;
        // The sector fund scores 2.5 and carries the sector name as its theme.
        if (const QString fund = sectorFunds().value(*s->sector); !fund.isEmpty())
            add(fund, CategoryBenchmark, symbol, 2.5, *s->sector);
        // Peers: the largest listings of its industry, else of its sector.
        const auto peers = [&](auto &&same, int count, double top, const QString &theme) {
            std::vector<const SampleTicker *> found;
            for (const SampleTicker &t : m_universe)
                if (&t != s && !t.isEtf && !t.isFund.value_or(false) && same(t))
                    found.push_back(&t);
            std::stable_sort(found.begin(), found.end(), [](const SampleTicker *a, const SampleTicker *b) {
                return a->marketCap.value_or(0) > b->marketCap.value_or(0);
            });
            for (int i = 0; i < count && i < int(found.size()); ++i)
                add(found[size_t(i)]->symbol, Peer, symbol, top - 0.1 * i, theme);
            return int(found.size());
        };
        // Up to 6 industry peers score 2.0 down to 1.5. With fewer than 3 industry matches, or no
        // industry, up to 4 sector peers also score 1.0 down to 0.7. An industry with only 2 other
        // stocks yields both at 2.0 and 1.9, and sector peers that include them add to their
        // scores.
        const int inIndustry = s->industry ? peers([&](const SampleTicker &t) { return t.industry == s->industry; }, 6, 2, *s->industry) : 0;
        if (inIndustry < 3)
            peers([&](const SampleTicker &t) { return t.sector == s->sector; }, 4, 1, *s->sector);
    }
    for (int i = 0; i < int(std::size(popular)); ++i)
        add(QString::fromLatin1(popular[i]), Popular, {}, 0.5 - 0.01 * i);

    // Sorts by total score, highest first, then by market cap, largest first, with a missing cap
    // counted as 0, then by symbol in ascending order. Symbols are unique among candidates, so the
    // order is fully determined.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.ticker->marketCap.value_or(0) != b.ticker->marketCap.value_or(0))
            return a.ticker->marketCap.value_or(0) > b.ticker->marketCap.value_or(0);
        return a.ticker->symbol < b.ticker->symbol;
    });
    if (int(candidates.size()) > limit)
        candidates.resize(size_t(limit));

    JsonWriter w;
    w.beginObject().key("label");
    // No known symbol gives a fixed popular label, and one to three known symbols are joined with
    // ", ". More than three show the first two and a count, so five known A to E give "Related to
    // A, B and 3 more".
    if (known.isEmpty())
        w.value("Popular on Kestrelview");
    else if (known.size() <= 3)
        w.value(QStringLiteral("Related to %1").arg(known.join(QStringLiteral(", "))));
    else
        w.value(QStringLiteral("Related to %1, %2 and %3 more").arg(known[0], known[1]).arg(known.size() - 2));
    w.key("related").beginArray();
    for (const Candidate &c : candidates) {
        const SampleTicker &t = *c.ticker;
        // The reported kind is the one with the largest kindScore. max_element returns the first
        // of equal maxima, so ties go to the earlier Kind. A ticker with 3.0 as a holding and 2.0
        // as a peer is reported as Underlying.
        const Kind kind = Kind(std::max_element(c.kindScore.begin(), c.kindScore.end()) - c.kindScore.begin());
        const QString sources = c.sources[kind].join(QStringLiteral(", "));
        w.beginObject().key("ticker").value(t.symbol);
        if (t.name)
            w.key("name").value(*t.name);
        w.key("kind").value(kindNames[kind]).key("label").value(kindLabels[kind]).key("reason");
        switch (kind) {
        case Substitute: w.value(QStringLiteral("Tracks the same index or asset as %1").arg(sources)); break;
        case Underlying: w.value(QStringLiteral("A top holding of %1").arg(sources)); break;
        // Uses the first non-empty theme recorded for this ticker, whichever relation set it.
        case CategoryBenchmark: w.value(QStringLiteral("Benchmark for %1 stocks").arg(c.theme)); break;
        case Peer: w.value(QStringLiteral("In the same business as %1: %2").arg(sources, c.theme)); break;
        default: w.value("A popular choice to compare with"); break;
        }
        // Popular entries get a fixed detail line and end after the categories, with no themes or
        // groups.
        if (kind == Popular)
            w.key("detail").value("Among the tickers compared most often on Kestrelview");
        if (t.sector && !t.sector->isEmpty())
            w.key("category").value(*t.sector);
        if (t.industry && !t.industry->isEmpty())
            w.key("subcategory").value(*t.industry);
        if (kind == Popular) {
            w.endObject();
            continue;
        }
        w.key("shared_themes").beginArray();
        if (!c.theme.isEmpty())
            w.value(c.theme);
        w.endArray().key("groups").beginArray();
        // Writes one group for each kind that has sources, in enum order, so a ticker linked
        // several ways lists every way. Each source's name is looked up again through find().
        for (int k = 0; k < KindCount; ++k) {
            if (c.sources[size_t(k)].isEmpty())
                continue;
            w.beginObject().key("kind").value(kindNames[k]).key("label").value(groupLabels[k]).key("tickers").beginArray();
            for (const QString &source : c.sources[size_t(k)]) {
                w.beginObject().key("ticker").value(source);
                if (const SampleTicker *st = find(source); st && st->name)
                    w.key("name").value(*st->name);
                w.endObject();
            }
            w.endArray().endObject();
        }
        w.endArray().endObject();
    }
    w.endArray().endObject();
    return HttpResponse::json(w.take());
}

} // namespace kv::test
