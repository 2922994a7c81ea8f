/*
 * Builds, reads, writes and orders the user's saved comparison lists. make stamps a new list's
 * three times with the same moment. read fills a list from a JSON reader and uses defaults for
 * absent optional keys; fromJson wraps it for a lone object. toJson writes the list back, leaving
 * absent options out. The UUID helpers read ids strictly and write them in upper case, and
 * sortByRecentAccess orders lists for display.
 */
#include "model/ComparisonList.h"

#include "model/EpochTime.h"
#include "model/TextOrder.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

bool ComparisonList::sameButAccess(const ComparisonList &other) const
{
    // The copy takes the other's access time, so the defaulted == compares every other field.
    ComparisonList stamped = *this;
    stamped.lastAccessedAt = other.lastAccessedAt;
    return stamped == other;
}

ComparisonList ComparisonList::make(const QUuid &id, QString name, QStringList tickers, QString benchmark,
                                    Timeframe preset)
{
    ComparisonList list;
    list.id = id;
    list.name = std::move(name);
    list.tickers = std::move(tickers);
    list.benchmark = std::move(benchmark);
    list.preset = preset;
    list.createdAt = epochMillisNow();
    list.lastModifiedAt = epochMillisNow();
    list.lastAccessedAt = epochMillisNow();
    return list;
}

Result<ComparisonList> ComparisonList::fromJson(const QJsonObject &object)
{
    return json::readObject<ComparisonList>(object, &ComparisonList::read);
}

ComparisonList ComparisonList::read(const json::Object &o)
{
    ComparisonList list;
    const QString idText = o.string("id"_L1);
    // The UUID check runs only while the reader has recorded no failure.
    if (o.ok()) {
        if (const auto id = parseUuid(idText))
            list.id = *id;
        else
            o.context().fail(o.keyPath(u"id"), u"is not a UUID"_s);
    }
    list.name = o.string("name"_L1);
    const json::Array tickers = o.array("tickers"_L1);
    // Stops at the first failure, so the elements after a bad one are not read.
    for (qsizetype i = 0; i < tickers.size() && o.ok(); ++i)
        list.tickers.append(tickers.string(i));
    list.benchmark = o.optString("benchmark"_L1).value_or(u"SPY"_s);
    const auto preset = o.optString("preset"_L1);
    list.preset = preset ? storedTimeframe(*preset) : Timeframe::oneYear;
    list.scenario = o.optString("scenario"_L1);
    list.rangeStart = o.optString("rangeStart"_L1);
    list.rangeEnd = o.optString("rangeEnd"_L1);
    list.createdAt = o.optNumber("createdAt"_L1).value_or(0);
    // Absent times fall back down the chain: a list with only createdAt 5 reads with all three
    // times 5, and a list with none reads all three as 0.
    list.lastModifiedAt = o.optNumber("lastModifiedAt"_L1).value_or(list.createdAt);
    list.lastAccessedAt = o.optNumber("lastAccessedAt"_L1).value_or(list.lastModifiedAt);
    return list;
}

QJsonObject ComparisonList::toJson() const
{
    QJsonObject o{
        {u"id"_s, uuidText(id)},
        {u"name"_s, name},
        {u"tickers"_s, QJsonArray::fromStringList(tickers)},
        {u"benchmark"_s, benchmark},
        {u"preset"_s, rawValue(preset)},
        {u"createdAt"_s, createdAt},
        {u"lastModifiedAt"_s, lastModifiedAt},
        {u"lastAccessedAt"_s, lastAccessedAt},
    };
    if (scenario)
        o.insert(u"scenario"_s, *scenario);
    if (rangeStart)
        o.insert(u"rangeStart"_s, *rangeStart);
    if (rangeEnd)
        o.insert(u"rangeEnd"_s, *rangeEnd);
    return o;
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // QUuid::fromString also takes braces and ignores what it cannot read.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    // By here the text is exactly 36 characters, with dashes at 8, 13, 18 and 23 and hex digits
    // elsewhere, so fromString reads all of it.
    return QUuid::fromString(text);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void sortByRecentAccess(QList<ComparisonList> &lists)
{
    std::stable_sort(lists.begin(), lists.end(), [](const ComparisonList &a, const ComparisonList &b) {
        if (a.lastAccessedAt != b.lastAccessedAt)
            return a.lastAccessedAt > b.lastAccessedAt;
        // Equal access times fall back on the code-point order of names; equal names keep their
        // input order because the sort is stable.
        return codePointLess(a.name, b.name);
    });
}

} // namespace kv
