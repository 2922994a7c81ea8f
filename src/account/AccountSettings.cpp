/*
 * Replays queued list edits onto the account's JSON settings document and reads the document's
 * sets back as lists. apply copies the document, takes out its "comparisonSets" object, visits
 * each op with a Replay that edits that copy, then puts the sets back, fills a missing active set
 * id and stamps updatedAt. lists walks the same sets object, reads each set with defaults for
 * missing or mistyped values and gives it a local id. IdMaps is the state both directions share:
 * remoteID makes set ids for new lists, localID makes local ids for sets first seen in a document,
 * and since pairs are never removed a list keeps its ids across calls.
 */
#include "account/AccountSettings.h"

#include "model/TextOrder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::accountsync {

namespace {

const QString comparisonSetsKey = u"comparisonSets"_s;
const QString activeSetIdKey = u"activeSetId"_s;

// The set id that sorts first by code point; null when there is none.
QJsonValue smallestSetId(const QJsonObject &sets)
{
    // Picking the smallest id makes the choice depend only on which ids are present: of "set_b"
    // and "set_a" it gives "set_a".
    const QStringList ids = sets.keys();
    if (ids.isEmpty())
        return QJsonValue::Null;
    return *std::min_element(ids.cbegin(), ids.cend(), [](const QString &a, const QString &b) {
        return codePointLess(a, b);
    });
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Writes an op's own keys into its set; no-op for anything but field edits.
struct FieldWriter {
    QJsonObject &set;
    void operator()(const Rename &op) { set.insert(u"name"_s, op.name); }
    void operator()(const SetTickers &op) { set.insert(u"selectedTickers"_s, QJsonArray::fromStringList(op.tickers)); }
    // Clearing start, end and importantPeriod drops any range, so the list reads back with only
    // the preset.
    void operator()(const SetPreset &op)
    {
        set.insert(u"preset"_s, rawValue(op.preset));
        set.insert(u"start"_s, QJsonValue::Null);
        set.insert(u"end"_s, QJsonValue::Null);
        set.insert(u"importantPeriod"_s, QJsonValue::Null);
    }
    // Setting preset to null is what makes readSet take start, end and importantPeriod as the
    // list's range.
    void operator()(const SetScenario &op)
    {
        set.insert(u"importantPeriod"_s, optionalText(op.scenario));
        set.insert(u"start"_s, op.start);
        set.insert(u"end"_s, op.end);
        set.insert(u"preset"_s, QJsonValue::Null);
    }
    void operator()(const SetBenchmark &op) { set.insert(u"benchmark"_s, op.benchmark); }
    // Takes every other op type and changes nothing. Create, Touch and Delete match Replay's own
    // non-template overloads first, so Replay never calls this.
    void operator()(const auto &) {}
};

// The visitor given to std::visit. It holds references to apply's working copies of the document
// and its sets, so each op sees the edits of the ops before it.
class Replay {
public:
    Replay(QJsonObject &document, QJsonObject &sets, IdMaps &ids) : m_doc(document), m_sets(sets), m_ids(ids) {}

    // remoteID makes the set id on first use. Inserting under that id replaces any set already
    // there.
    void operator()(const Create &op)
    {
        const QString setId = m_ids.remoteID(op.id);
        // Starting from the web defaults gives the new set every key the web front end expects.
        // The fields below then override the defaults, such as preset and benchmark.
        QJsonObject set = webSetDefaults();
        set.insert(u"id"_s, setId);
        set.insert(u"name"_s, op.name);
        set.insert(u"selectedTickers"_s, QJsonArray::fromStringList(op.tickers));
        set.insert(u"preset"_s, rawValue(op.preset));
        set.insert(u"benchmark"_s, op.benchmark);
        set.insert(u"createdAt"_s, op.at);
        set.insert(u"lastModifiedAt"_s, op.at);
        set.insert(u"lastAccessedAt"_s, op.at);
        m_sets.insert(setId, set);
    }

    // A touch stamps only lastAccessedAt; lastModifiedAt stays.
    void operator()(const Touch &op)
    {
        edit(op.id, [&](QJsonObject &set) { set.insert(u"lastAccessedAt"_s, op.at); });
    }

    void operator()(const Delete &op)
    {
        // knownRemoteID does not make a mapping, so a list with no set id is skipped.
        const auto setId = m_ids.knownRemoteID(op.id);
        if (!setId)
            return;
        m_sets.remove(*setId);
        const QJsonValue active = m_doc.value(activeSetIdKey);
        // When the deleted set was the active one, the active id moves to the smallest remaining
        // id, or to null when no set is left.
        if (active.isString() && active.toString() == *setId)
            m_doc.insert(activeSetIdKey, smallestSetId(m_sets));
    }

    // The field edits.
    template <class FieldEdit>
    void operator()(const FieldEdit &op)
    {
        // Every field edit stamps both lastModifiedAt and lastAccessedAt with the edit's time.
        edit(op.id, [&](QJsonObject &set) {
            FieldWriter{set}(op);
            set.insert(u"lastModifiedAt"_s, op.at);
            set.insert(u"lastAccessedAt"_s, op.at);
        });
    }

private:
    // Runs `change` on the set of a list this engine has mapped, if the document holds it.
    template <class Change>
    void edit(const QUuid &id, Change &&change)
    {
        // A list with no mapping, or whose set is gone or is not an object, is skipped, so an edit
        // never recreates a set deleted on the server.
        const auto setId = m_ids.knownRemoteID(id);
        if (!setId)
            return;
        const QJsonValue value = m_sets.value(*setId);
        if (!value.isObject())
            return;
        // QJsonObject hands out copies, so the set is edited as a copy and inserted back.
        QJsonObject set = value.toObject();
        change(set);
        m_sets.insert(*setId, set);
    }

    QJsonObject &m_doc;
    QJsonObject &m_sets;
    IdMaps &m_ids;
};

std::optional<QString> textValue(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // Anything but a string, null included, reads as absent.
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<double> numberValue(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

QStringList textArray(const QJsonValue &value)
{
    QStringList out;
    // A value that is not an array gives an empty array here, and one non-string element empties
    // the whole list.
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return {};
        out.append(element.toString());
    }
    return out;
}

ComparisonList readSet(const QJsonObject &set)
{
    ComparisonList list;
    list.name = textValue(set, u"name"_s).value_or(u"Untitled List"_s);
    list.tickers = textArray(set.value(u"selectedTickers"_s));
    list.benchmark = textValue(set, u"benchmark"_s).value_or(u"SPY"_s);
    const auto preset = textValue(set, u"preset"_s);
    // A null or missing preset falls back to one year.
    list.preset = preset ? storedTimeframe(*preset) : Timeframe::oneYear;
    // A range counts only when the web front end cleared the preset.
    const auto start = textValue(set, u"start"_s);
    // With preset null and start "2020-01-01" the range is read. With preset "1Y" and any start
    // the range is ignored, and an empty start counts as no range.
    if (!preset && start && !start->isEmpty()) {
        list.rangeStart = start;
        list.rangeEnd = textValue(set, u"end"_s);
        list.scenario = textValue(set, u"importantPeriod"_s);
    }
    // The timestamps cascade. With only createdAt 1000 present, all three read as 1000, and with
    // none present all three read as 0.
    list.createdAt = numberValue(set, u"createdAt"_s).value_or(0);
    list.lastModifiedAt = numberValue(set, u"lastModifiedAt"_s).value_or(list.createdAt);
    list.lastAccessedAt = numberValue(set, u"lastAccessedAt"_s).value_or(list.lastModifiedAt);
    return list;
}

} // namespace

QString IdMaps::remoteID(const QUuid &local)
{
    if (const auto known = knownRemoteID(local))
        return *known;
    // Braces are removed and the text is lowercased, so the eight characters are the first eight
    // hex digits. For 1234ABCD-… the set id is "set_mac_1234abcd".
    const QString canonical = local.toString(QUuid::WithoutBraces).toLower();
    QString remote = u"set_mac_"_s + canonical.left(8);
    // Eight digits are only 32 bits: a set id already taken by another list
    // would make a create overwrite that list's set, so take the whole id then.
    if (m_localIDs.contains(remote))
        remote = u"set_mac_"_s + canonical;
    enter(local, remote);
    return remote;
}

QUuid IdMaps::localID(const QString &remote)
{
    // A set id already known keeps its local id, so lists() called again gives the same ids.
    if (const auto it = m_localIDs.constFind(remote); it != m_localIDs.cend())
        return *it;
    // The new id is random and lasts only as long as this IdMaps holds it.
    const QUuid local = QUuid::createUuid();
    enter(local, remote);
    return local;
}

std::optional<QString> IdMaps::knownRemoteID(const QUuid &local) const
{
    if (const auto it = m_remoteIDs.constFind(local); it != m_remoteIDs.cend())
        return *it;
    return std::nullopt;
}

void IdMaps::enter(const QUuid &local, const QString &remote)
{
    // Both directions are written together so each lookup agrees with the other.
    m_remoteIDs.insert(local, remote);
    m_localIDs.insert(remote, local);
}

const QJsonObject &webSetDefaults()
{
    // A function-local static is parsed once, on the first call.
    static const QJsonObject defaults = QJsonDocument::fromJson(R"({
        "preset": "1Y",
        "start": null,
        "end": null,
        "importantPeriod": null,
        "topPerformersLimit": 25,
        "selectedMetrics": ["market_cap", "range", "trend_ath_atl", "volatility", "sharpe", "drawdown",
                            "spy_correlation", "ath_trend_return", "loss_profile", "recommended_allocation",
                            "path_efficiency", "efficient_return"],
        "selectedPresetReturns": ["1D", "1W", "1M", "6M", "1Y", "3Y", "5Y", "10Y"],
        "rankHeatmapAveragePeriods": null,
        "pinnedColumns": [],
        "baseline": null,
        "benchmark": "SPY",
        "rebaseTicker": null,
        "legendStates": {},
        "chartView": "line",
        "scatterYMetric": "net_return",
        "scatterXMetric": "trend_ath_atl",
        "scatterReferenceLines": "median",
        "scatterYScale": "linear",
        "scatterXScale": "linear",
        "scatterLegendSort": "x",
        "multiPeriodYMode": "returns",
        "multiPeriodPeriodScope": "all",
        "multiPeriodYScale": "scaled",
        "multiPeriodLogScale": false
    })").object();
    return defaults;
}

QJsonObject apply(const QList<Op> &ops, const QJsonObject &document, IdMaps &ids, double now)
{
    // With no ops the document is returned untouched, without a new updatedAt.
    if (ops.isEmpty())
        return document;
    QJsonObject doc = document;
    QJsonObject sets = doc.value(comparisonSetsKey).toObject(); // empty unless an object
    Replay replay(doc, sets, ids);
    for (const Op &op : ops)
        std::visit(replay, op);
    // Replay edited a copy of the sets, so the copy is written back into the document.
    doc.insert(comparisonSetsKey, sets);
    const QJsonValue active = doc.value(activeSetIdKey);
    // Only a missing or null active id is filled in; a string is left as it is.
    if ((active.isUndefined() || active.isNull()) && !sets.isEmpty())
        doc.insert(activeSetIdKey, smallestSetId(sets));
    doc.insert(u"updatedAt"_s, now);
    return doc;
}

QList<ComparisonList> lists(const QJsonObject &document, IdMaps &ids)
{
    const QJsonObject sets = document.value(comparisonSetsKey).toObject();
    QList<ComparisonList> out;
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        // Entries that are not objects are skipped instead of read as defaults.
        if (!it->isObject())
            continue;
        ComparisonList list = readSet(it->toObject());
        // The id comes from the shared map, so a set keeps the same local id across reads.
        list.id = ids.localID(it.key());
        out.append(std::move(list));
    }
    sortByRecentAccess(out);
    return out;
}

} // namespace kv::accountsync
