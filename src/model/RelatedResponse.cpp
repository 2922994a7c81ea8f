/*
 * Turns a parsed "tickergraph/related" reply into RelatedResponse and RelatedTicker values, and
 * hashes them. fromJson hands the bytes to json::read with RelatedResponse::read. That reads the
 * "related" array through readObjects and RelatedTicker::read, which reads groups and their
 * sources the same way. The loops check the accessors' ok() state and stop reading once it turns
 * false. The qHash overloads fold every field, so they agree with the memberwise equality declared
 * in the header.
 */
#include "model/RelatedResponse.h"

#include "model/Hashing.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Reads each object of `array` with `read`, in array order. ok() is checked before each index, so
// after a fault no further objects are read; the list keeps what was appended up to that point.
template <class T, class Read>
QList<T> readObjects(const json::Array &array, Read read)
{
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size() && array.ok(); ++i)
        out.append(read(array.object(i)));
    return out;
}

RelatedTicker::Group::Source readSource(const json::Object &o)
{
    RelatedTicker::Group::Source s;
    s.ticker = o.string("ticker"_L1);
    s.name = o.optString("name"_L1);
    return s;
}

RelatedTicker::Group readGroup(const json::Object &o)
{
    RelatedTicker::Group g;
    g.kind = o.string("kind"_L1);
    g.label = o.string("label"_L1);
    g.tickers = readObjects<RelatedTicker::Group::Source>(o.array("tickers"_L1), readSource);
    return g;
}

} // namespace

RelatedTicker RelatedTicker::read(const json::Object &o)
{
    // Keys in this order, so that the first fault is always the same one.
    RelatedTicker r;
    r.ticker = o.string("ticker"_L1);
    r.name = o.optString("name"_L1);
    r.kind = o.string("kind"_L1);
    r.label = o.optString("label"_L1);
    r.reason = o.string("reason"_L1);
    r.detail = o.optString("detail"_L1);
    r.category = o.optString("category"_L1);
    r.subcategory = o.optString("subcategory"_L1);
    // "groups" and "shared_themes" are optional keys. An absent key leaves the field nullopt,
    // while a present empty array gives an empty list, which compares unequal to nullopt.
    if (const auto groups = o.optArray("groups"_L1))
        r.groups = readObjects<Group>(*groups, readGroup);
    if (const auto themes = o.optArray("shared_themes"_L1)) {
        QStringList list;
        // The loop stops at the first index checked after the object reports a fault.
        for (qsizetype i = 0; i < themes->size() && o.ok(); ++i)
            list.append(themes->string(i));
        r.sharedThemes = std::move(list);
    }
    return r;
}

// Several kinds share one colour. Any kind not named here, whatever its case, falls through to the
// last colour.
QColor RelatedTicker::tint(QStringView kind)
{
    if (kind == u"substitute" || kind == u"underlying")
        return QColor(0x4C, 0x6E, 0xF5);
    if (kind == u"peer" || kind == u"category_benchmark")
        return QColor(0x12, 0xB8, 0x86);
    if (kind == u"popular")
        return QColor(0xF5, 0x9F, 0x00);
    return QColor(0x94, 0xA3, 0xB8);
}

RelatedResponse RelatedResponse::read(const json::Object &o)
{
    RelatedResponse r;
    r.label = o.optString("label"_L1);
    r.related = readObjects<RelatedTicker>(o.array("related"_L1), &RelatedTicker::read);
    return r;
}

Result<RelatedResponse> RelatedResponse::fromJson(QByteArray bytes)
{
    return json::read<RelatedResponse>(std::move(bytes), &RelatedResponse::read);
}

size_t qHash(const RelatedTicker::Group::Source &source, size_t seed) noexcept
{
    // Folds the ticker first and then the optional name, so swapping the two texts changes the
    // hash.
    return hashCombine(hashCombine(seed, source.ticker), source.name);
}

size_t qHash(const RelatedTicker::Group &group, size_t seed) noexcept
{
    // qHashRange folds the sources in list order, so the same sources in another order hash
    // differently, matching the list equality.
    return qHashMulti(seed, group.kind, group.label, qHashRange(group.tickers.cbegin(), group.tickers.cend()));
}

size_t qHash(const RelatedTicker &ticker, size_t seed) noexcept
{
    seed = hashCombine(seed, ticker.ticker);
    seed = hashCombine(seed, ticker.name);
    seed = hashCombine(seed, ticker.kind);
    seed = hashCombine(seed, ticker.label);
    seed = hashCombine(seed, ticker.reason);
    for (const auto *text : {&ticker.detail, &ticker.category, &ticker.subcategory})
        seed = hashCombine(seed, *text);
    seed = hashCombine(seed, ticker.sharedThemes);
    // The presence flag is folded before the contents, so an absent groups list and an empty one
    // hash apart, as they compare apart.
    seed = hashCombine(seed, ticker.groups.has_value());
    if (ticker.groups)
        seed = hashCombine(seed, qHashRange(ticker.groups->cbegin(), ticker.groups->cend()));
    return seed;
}

} // namespace kv
