/*
 * Tests the layer that turns local list edits into changes to the account's shared JSON settings
 * document, and reads that document back as lists. IdMaps pairs local UUIDs with remote set id
 * strings. webSetDefaults supplies the template for a new set. apply folds a list of edit
 * operations onto a document and stamps it with a time, and lists converts the comparisonSets
 * object back into ComparisonList values. Most tests build a document from JSON text, run apply
 * with a fresh IdMaps, then check either the raw JSON through setOf or the lists read back through
 * the same map, since the ids minted depend on that map instance.
 */
#include "account/AccountSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kv;
using namespace kv::accountsync;
using namespace Qt::StringLiterals;

namespace {
// Stops the whole run with qFatal on a malformed fixture, so a typo in test JSON cannot pass for a
// failure of the code under test. A top-level array parses without error but yields an empty
// object here.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Each toObject in the chain yields an empty object when its input is absent or not an object, so
// a deleted or malformed set compares equal to QJsonObject() rather than to null.
QJsonObject setOf(const QJsonObject &doc, const QString &id)
{
    return doc.value("comparisonSets"_L1).toObject().value(id).toObject();
}

// Fixed ids keep the derived remote ids predictable; listA is expected to map to
// "set_mac_e621e1f8" below.
const QUuid listA = QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
const QUuid listB = QUuid::fromString(u"0B1C2D3E-0000-4000-8000-000000000001"_s);
} // namespace

class TestAccountSettings : public QObject {
    Q_OBJECT

private slots:
    // Mapping is lazy. knownRemoteID stays empty until remoteID has assigned an id for that UUID.
    // localID on an unseen remote string mints a fresh non-null UUID and returns the same one on
    // every later call.
    void remoteAndLocalIds()
    {
        IdMaps ids;
        QVERIFY(!ids.knownRemoteID(listA));
        QCOMPARE(ids.remoteID(listA), u"set_mac_e621e1f8"_s);
        QCOMPARE(ids.knownRemoteID(listA), u"set_mac_e621e1f8"_s);
        QCOMPARE(ids.localID(u"set_mac_e621e1f8"_s), listA);

        const QUuid web = ids.localID(u"set_web_1"_s);
        QVERIFY(!web.isNull());
        QCOMPARE(ids.localID(u"set_web_1"_s), web);
        QCOMPARE(ids.remoteID(web), u"set_web_1"_s);
        // A set id is never parsed: another engine gives another id.
        IdMaps other;
        // A second IdMaps mints its own UUID for the same string, which shows the local id is made
        // up and not derived from the remote text.
        QVERIFY(other.localID(u"set_mac_e621e1f8"_s) != listA);

        // Another list whose first eight digits collide does not take the same set.
        const QUuid twin = QUuid::fromString(u"E621E1F8-0000-4000-8000-000000000000"_s);
        // When the short eight-digit form is already held by listA, the twin gets the full
        // lowercase UUID after the prefix. listA keeps its short id.
        QCOMPARE(ids.remoteID(twin), u"set_mac_e621e1f8-0000-4000-8000-000000000000"_s);
        QCOMPARE(ids.remoteID(listA), u"set_mac_e621e1f8"_s);
    }

    // The template for a new set holds exactly 24 keys. Several of them must be present with
    // explicit null values rather than left out, which the loop checks key by key.
    void webDefaults()
    {
        const QJsonObject &d = webSetDefaults();
        QCOMPARE(d.size(), 24);
        QCOMPARE(d.value("preset"_L1), QJsonValue(u"1Y"_s));
        QCOMPARE(d.value("benchmark"_L1), QJsonValue(u"SPY"_s));
        for (auto key : {"start", "end", "importantPeriod", "rankHeatmapAveragePeriods", "baseline", "rebaseTicker"})
            QVERIFY2(d.contains(QLatin1StringView(key)) && d.value(QLatin1StringView(key)).isNull(), key);
        // The value must be held as an integer, not a double, so it is written back to JSON in
        // integral form.
        QCOMPARE(d.value("topPerformersLimit"_L1).toVariant().typeId(), QMetaType::LongLong); // integer 25
        QCOMPARE(d.value("topPerformersLimit"_L1).toInteger(), 25);
        QCOMPARE(d.value("selectedMetrics"_L1).toArray().size(), 12);
        QCOMPARE(d.value("selectedMetrics"_L1).toArray().first(), QJsonValue(u"market_cap"_s));
        QCOMPARE(d.value("selectedMetrics"_L1).toArray().last(), QJsonValue(u"efficient_return"_s));
        QCOMPARE(d.value("selectedPresetReturns"_L1).toArray(),
                 QJsonArray({"1D", "1W", "1M", "6M", "1Y", "3Y", "5Y", "10Y"}));
        QCOMPARE(d.value("pinnedColumns"_L1), QJsonValue(QJsonArray()));
        QCOMPARE(d.value("legendStates"_L1), QJsonValue(QJsonObject()));
        QCOMPARE(d.value("multiPeriodLogScale"_L1), QJsonValue(false));
        QCOMPARE(d.value("scatterLegendSort"_L1), QJsonValue(u"x"_s));
        QCOMPARE(d.value("multiPeriodYScale"_L1), QJsonValue(u"scaled"_s));
    }

    // With no operations the input comes back unchanged. updatedAt is not restamped to 99, and a
    // comparisonSets that is a number rather than an object is left as it is.
    void noOpsLeavesDocumentAlone()
    {
        const QJsonObject doc = parse(R"({"activeSetId": null, "updatedAt": 5, "comparisonSets": 3, "x": null})");
        IdMaps ids;
        QCOMPARE(apply({}, doc, ids, 99), doc);
    }

    // Values this layer does not model must survive an edit and a text round trip.
    // 9007199254740993 is above 2^53, so any pass through a double would change its last digit.
    void unknownKeysAndNullsSurvive()
    {
        const QByteArray original = R"({
            "theme": "dark", "nothing": null, "big": 9007199254740993, "ratio": 0.1, "flags": [true, null, {"a": []}],
            "activeSetId": "set_web",
            "comparisonSets": {
                "set_web": {"id": "set_web", "name": "Web", "selectedTickers": ["A"], "preset": "1Y",
                            "legendStates": {"A": false}, "baseline": null, "topPerformersLimit": 10},
                "set_other": {"name": "Other", "custom": {"deep": [1, 2.5, "x"]}}
            }
        })";
        const QJsonObject doc = parse(original);
        IdMaps ids;
        const QUuid web = ids.localID(u"set_web"_s);
        // The rename carries its own time, 1000.25. The document stamp 2000.5 goes only into the
        // top-level updatedAt.
        const QJsonObject out = apply({Rename{web, u"Renamed"_s, 1000.25}}, doc, ids, 2000.5);

        // Through text and back, as it is uploaded.
        const QJsonObject sent = parse(QJsonDocument(out).toJson(QJsonDocument::Compact));
        QCOMPARE(sent, out);
        // Every top-level key other than comparisonSets, including the explicit null and the large
        // integer, must match the input exactly.
        for (const QString &key : doc.keys()) {
            if (key != "comparisonSets"_L1)
                QCOMPARE(sent.value(key), doc.value(key));
        }
        QVERIFY(sent.contains("nothing"_L1) && sent.value("nothing"_L1).isNull());
        QVERIFY(QJsonDocument(out).toJson().contains("9007199254740993"));
        // A set that was not edited, including its nested custom data, is carried over unchanged.
        QCOMPARE(setOf(sent, u"set_other"_s), setOf(doc, u"set_other"_s));

        // The expected set is the input plus three keys. This proves a rename does not merge in
        // template defaults and keeps baseline as an explicit null.
        QJsonObject expectedSet = setOf(doc, u"set_web"_s);
        expectedSet.insert("name"_L1, u"Renamed"_s);
        expectedSet.insert("lastModifiedAt"_L1, 1000.25);
        expectedSet.insert("lastAccessedAt"_L1, 1000.25);
        QCOMPARE(setOf(sent, u"set_web"_s), expectedSet);
        QVERIFY(setOf(sent, u"set_web"_s).value("baseline"_L1).isNull());
        QCOMPARE(sent.value("updatedAt"_L1).toDouble(), 2000.5);
        // activeSetId is left alone because the set it names still exists.
        QCOMPARE(sent.value("activeSetId"_L1), QJsonValue(u"set_web"_s));
    }

    // A Create into an empty document writes the whole template, overlays the given fields, and
    // makes the new set active. Timeframe::ytd is written as "YTD", and the later Rename moves
    // lastModifiedAt and lastAccessedAt to 200.75 while createdAt stays 100.5.
    void createThenRename()
    {
        IdMaps ids;
        const QJsonObject out = apply({Create{listA, u"Tech"_s, {u"AAPL"_s, u"MSFT"_s}, Timeframe::ytd, u"QQQ"_s, 100.5},
                                       Rename{listA, u"Big Tech"_s, 200.75}},
                                      QJsonObject(), ids, 300.125);
        const QString setId = u"set_mac_e621e1f8"_s;
        QCOMPARE(out.value("comparisonSets"_L1).toObject().keys(), QStringList{setId});
        QCOMPARE(out.value("activeSetId"_L1), QJsonValue(setId));
        QCOMPARE(out.value("updatedAt"_L1).toDouble(), 300.125);

        QJsonObject expected = webSetDefaults();
        expected.insert("id"_L1, setId);
        expected.insert("name"_L1, u"Big Tech"_s);
        expected.insert("selectedTickers"_L1, QJsonArray({"AAPL", "MSFT"}));
        expected.insert("preset"_L1, u"YTD"_s);
        expected.insert("benchmark"_L1, u"QQQ"_s);
        expected.insert("createdAt"_L1, 100.5);
        expected.insert("lastModifiedAt"_L1, 200.75);
        expected.insert("lastAccessedAt"_L1, 200.75);
        QCOMPARE(setOf(out, setId), expected);
        // updatedAt belongs only to the document, never to a set.
        QVERIFY(!setOf(out, setId).contains("updatedAt"_L1));

        // The set reads back as the list it was made from.
        const auto read = lists(out, ids);
        QCOMPARE(read.size(), 1);
        ComparisonList want;
        want.id = listA;
        want.name = u"Big Tech"_s;
        want.tickers = {u"AAPL"_s, u"MSFT"_s};
        want.benchmark = u"QQQ"_s;
        want.preset = Timeframe::ytd;
        want.createdAt = 100.5;
        want.lastModifiedAt = 200.75;
        want.lastAccessedAt = 200.75;
        QCOMPARE(read.first(), want);
    }

    void fieldEdits()
    {
        IdMaps ids;
        QJsonObject doc = apply({Create{listA, u"L"_s, {}, Timeframe::oneYear, u"SPY"_s, 1}}, QJsonObject(), ids, 1);
        const QString setId = ids.remoteID(listA);

        // A scenario writes importantPeriod, start and end, and sets preset to an explicit null.
        // The null preset is what makes the range take effect when the set is read.
        doc = apply({SetScenario{listA, u"covid-crash"_s, u"2020-02-19"_s, u"2020-03-23"_s, 2}}, doc, ids, 2);
        QJsonObject set = setOf(doc, setId);
        QCOMPARE(set.value("importantPeriod"_L1), QJsonValue(u"covid-crash"_s));
        QCOMPARE(set.value("start"_L1), QJsonValue(u"2020-02-19"_s));
        QCOMPARE(set.value("end"_L1), QJsonValue(u"2020-03-23"_s));
        QVERIFY(set.contains("preset"_L1) && set.value("preset"_L1).isNull());
        auto read = lists(doc, ids).first();
        QCOMPARE(read.scenario, u"covid-crash"_s);
        QCOMPARE(read.rangeStart, u"2020-02-19"_s);
        QCOMPARE(read.rangeEnd, u"2020-03-23"_s);

        // A nullopt scenario writes importantPeriod as null but keeps the custom range.
        doc = apply({SetScenario{listA, std::nullopt, u"2019-01-01"_s, u"2019-06-30"_s, 3}}, doc, ids, 3);
        QVERIFY(setOf(doc, setId).value("importantPeriod"_L1).isNull());
        read = lists(doc, ids).first();
        QVERIFY(!read.scenario);
        QCOMPARE(read.rangeStart, u"2019-01-01"_s);

        // A preset clears a named scenario the set had just before.
        doc = apply({SetScenario{listA, u"dotcom-bust"_s, u"2000-03-10"_s, u"2002-10-09"_s, 4},
                     SetPreset{listA, Timeframe::fiveYear, 4}, SetTickers{listA, {u"X"_s}, 5},
                     SetBenchmark{listA, u"DIA"_s, 6}, Touch{listA, 7}},
                    doc, ids, 8);
        set = setOf(doc, setId);
        QCOMPARE(set.value("preset"_L1), QJsonValue(u"5Y"_s));
        for (auto key : {"start", "end", "importantPeriod"})
            QVERIFY2(set.contains(QLatin1StringView(key)) && set.value(QLatin1StringView(key)).isNull(), key);
        QCOMPARE(set.value("selectedTickers"_L1), QJsonValue(QJsonArray({"X"})));
        QCOMPARE(set.value("benchmark"_L1), QJsonValue(u"DIA"_s));
        QCOMPARE(set.value("createdAt"_L1).toDouble(), 1.0);
        // createdAt keeps the Create's time of 1. lastModifiedAt comes from SetBenchmark at 6, and
        // Touch at 7 moves only lastAccessedAt.
        QCOMPARE(set.value("lastModifiedAt"_L1).toDouble(), 6.0); // touch leaves it
        QCOMPARE(set.value("lastAccessedAt"_L1).toDouble(), 7.0);
        read = lists(doc, ids).first();
        QCOMPARE(read.preset, Timeframe::fiveYear);
        QVERIFY(!read.rangeStart && !read.rangeEnd && !read.scenario);
    }

    // Operations on a UUID with no remote id are skipped, yet apply still restamps updatedAt to
    // 50. It also sets a null activeSetId to the smallest key, "bad", even though that entry is
    // the number 4 and not a set.
    void unmappedEditsStillStampTheDocument()
    {
        const QJsonObject doc = parse(R"({"comparisonSets": {"s2": {"name": "B"}, "s1": {"name": "A"}, "bad": 4},
                                          "activeSetId": null, "updatedAt": 1})");
        IdMaps ids;
        const QUuid stranger = QUuid::createUuid();
        const QJsonObject out = apply({Rename{stranger, u"x"_s, 5}, Touch{stranger, 5}, Delete{stranger}}, doc, ids, 50);
        QCOMPARE(out.value("comparisonSets"_L1), doc.value("comparisonSets"_L1));
        QCOMPARE(out.value("activeSetId"_L1), QJsonValue(u"bad"_s)); // smallest id, whatever its value
        QCOMPARE(out.value("updatedAt"_L1).toDouble(), 50.0);
        // Edits look ids up and never mint them; only remoteID and localID do.
        QVERIFY(!ids.knownRemoteID(stranger)); // edits never make an id

        // An edit of a mapped id whose set is gone or not an object does nothing.
        const QUuid badSet = ids.localID(u"bad"_s);
        const QJsonObject again = apply({Rename{badSet, u"x"_s, 5}}, doc, ids, 60);
        QCOMPARE(again.value("comparisonSets"_L1), doc.value("comparisonSets"_L1));
    }

    // Each row deletes one set and states the activeSetId expected afterwards. A deleted active
    // set is replaced by the smallest remaining key by code point: "B" (U+0042) sorts before "b"
    // and "é". A stale active id that does not name the deleted set is kept. An absent active id
    // is filled in with "k". With no sets left, or when comparisonSets was an array, the active id
    // becomes null.
    void activeSetRepair_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("deleteSet");
        QTest::addColumn<QJsonValue>("active");
        QTest::newRow("deleted active picks smallest by code point")
            << R"({"activeSetId": "m", "comparisonSets": {"m": {}, "b": {}, "B": {}, "é": {}}})"_ba << u"m"_s
            << QJsonValue(u"B"_s);
        QTest::newRow("deleted only set") << R"({"activeSetId": "m", "comparisonSets": {"m": {}}})"_ba << u"m"_s
                                          << QJsonValue(QJsonValue::Null);
        QTest::newRow("stale active survives") << R"({"activeSetId": "gone", "comparisonSets": {"m": {}, "a": {}}})"_ba
                                               << u"m"_s << QJsonValue(u"gone"_s);
        QTest::newRow("missing active is set") << R"({"comparisonSets": {"m": {}, "z": {}, "k": {}}})"_ba << u"m"_s
                                               << QJsonValue(u"k"_s);
        QTest::newRow("comparisonSets not an object") << R"({"comparisonSets": [1], "activeSetId": null})"_ba
                                                      << u"m"_s << QJsonValue(QJsonValue::Null);
    }

    // localID registers the remote key before the Delete so the operation can find it. The checks
    // require comparisonSets to be an object afterwards, even for the array row, and activeSetId
    // to be present, null rather than absent.
    void activeSetRepair()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, deleteSet);
        QFETCH(QJsonValue, active);
        IdMaps ids;
        const QJsonObject in = parse(doc);
        const QUuid id = ids.localID(deleteSet);
        const QJsonObject out = apply({Delete{id}}, in, ids, 1);
        QVERIFY(out.value("comparisonSets"_L1).isObject());
        QVERIFY(!out.value("comparisonSets"_L1).toObject().contains(deleteSet));
        QCOMPARE(out.value("activeSetId"_L1), active);
        QVERIFY(out.contains("activeSetId"_L1));
    }

    // An empty document reads as no lists. A second Create of the same UUID replaces the whole set
    // rather than merging, so the earlier "DIA" benchmark goes back to "SPY" and lastModifiedAt
    // becomes the new create's time of 9.
    void createIntoEmptyDocumentAndReplace()
    {
        IdMaps ids;
        const QJsonObject empty;
        QVERIFY(lists(empty, ids).isEmpty());
        QJsonObject doc = apply({Create{listB, u"First"_s, {u"A"_s}, Timeframe::oneYear, u"SPY"_s, 1},
                                 SetBenchmark{listB, u"DIA"_s, 2}},
                                empty, ids, 3);
        const QString setId = ids.remoteID(listB);
        QCOMPARE(doc.value("activeSetId"_L1), QJsonValue(setId));
        // A second create of the same list replaces the whole set.
        doc = apply({Create{listB, u"Again"_s, {}, Timeframe::twoYear, u"SPY"_s, 9}}, doc, ids, 10);
        QCOMPARE(setOf(doc, setId).value("benchmark"_L1), QJsonValue(u"SPY"_s));
        QCOMPARE(setOf(doc, setId).value("lastModifiedAt"_L1).toDouble(), 9.0);
        QCOMPARE(lists(doc, ids).size(), 1);
    }

    // Each row is one stored set and the list expected from it. Absent or wrongly typed fields
    // fall back to "Untitled List", no tickers, "SPY", oneYear and zero times, and a single
    // non-string ticker empties the whole ticker list. A string preset, even lower-case or
    // unknown, leaves the range unread. A non-string preset lets start, end and a string
    // importantPeriod through. A blank start counts as absent. lastAccessedAt falls back to
    // lastModifiedAt, as the 42.5 row shows. An empty benchmark string is kept, and tickers keep
    // their stored order.
    void readingSets_data()
    {
        QTest::addColumn<QByteArray>("set");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("benchmark");
        QTest::addColumn<Timeframe>("preset");
        QTest::addColumn<QStringList>("range"); // scenario, start, end; "-" for absent
        QTest::addColumn<QList<double>>("times");
        const QStringList noRange{u"-"_s, u"-"_s, u"-"_s};
        QTest::newRow("empty set") << "{}"_ba << u"Untitled List"_s << QStringList() << u"SPY"_s << Timeframe::oneYear
                                   << noRange << QList<double>{0, 0, 0};
        QTest::newRow("wrong types") << R"({"name": 1, "selectedTickers": "A", "benchmark": false, "preset": 3,
                                            "createdAt": "1"})"_ba
                                     << u"Untitled List"_s << QStringList() << u"SPY"_s << Timeframe::oneYear << noRange
                                     << QList<double>{0, 0, 0};
        QTest::newRow("number among tickers") << R"({"selectedTickers": ["A", 1, "B"]})"_ba << u"Untitled List"_s
                                              << QStringList() << u"SPY"_s << Timeframe::oneYear << noRange
                                              << QList<double>{0, 0, 0};
        QTest::newRow("lower-case preset") << R"({"preset": "ytd", "start": "2020-01-01"})"_ba << u"Untitled List"_s
                                           << QStringList() << u"SPY"_s << Timeframe::ytd << noRange
                                           << QList<double>{0, 0, 0};
        QTest::newRow("unknown preset ignores range")
            << R"({"preset": "6Y", "start": "2020-01-01", "end": "2021-01-01", "importantPeriod": "x"})"_ba
            << u"Untitled List"_s << QStringList() << u"SPY"_s << Timeframe::oneYear << noRange << QList<double>{0, 0, 0};
        QTest::newRow("null preset, empty start") << R"({"preset": null, "start": ""})"_ba << u"Untitled List"_s
                                                  << QStringList() << u"SPY"_s << Timeframe::oneYear << noRange
                                                  << QList<double>{0, 0, 0};
        QTest::newRow("open range with scenario")
            << R"({"name": "AI", "preset": null, "start": "2023-01-01", "importantPeriod": "ai-boom"})"_ba << u"AI"_s
            << QStringList() << u"SPY"_s << Timeframe::oneYear
            << QStringList{u"ai-boom"_s, u"2023-01-01"_s, u"-"_s} << QList<double>{0, 0, 0};
        QTest::newRow("range with numeric preset")
            << R"({"preset": 5, "start": "2020-01-01", "end": "2020-02-01", "importantPeriod": 7})"_ba
            << u"Untitled List"_s << QStringList() << u"SPY"_s << Timeframe::oneYear
            << QStringList{u"-"_s, u"2020-01-01"_s, u"2020-02-01"_s} << QList<double>{0, 0, 0};
        QTest::newRow("only modified") << R"({"lastModifiedAt": 42.5})"_ba << u"Untitled List"_s << QStringList()
                                       << u"SPY"_s << Timeframe::oneYear << noRange << QList<double>{0, 42.5, 42.5};
        QTest::newRow("all times") << R"({"createdAt": 1, "lastModifiedAt": 2, "lastAccessedAt": 3,
                                          "selectedTickers": ["B", "A"], "benchmark": ""})"_ba
                                   << u"Untitled List"_s << QStringList{u"B"_s, u"A"_s} << u""_s << Timeframe::oneYear
                                   << noRange << QList<double>{1, 2, 3};
    }

    void readingSets()
    {
        QFETCH(QByteArray, set);
        QFETCH(QString, name);
        QFETCH(QStringList, tickers);
        QFETCH(QString, benchmark);
        QFETCH(Timeframe, preset);
        QFETCH(QStringList, range);
        QFETCH(QList<double>, times);
        IdMaps ids;
        // The row's set is stored under the key "s" of an otherwise bare document.
        const QJsonObject doc = parse(R"({"comparisonSets": {"s": )" + set + "}}");
        const auto read = lists(doc, ids);
        QCOMPARE(read.size(), 1);
        const ComparisonList &l = read.first();
        // lists mints local ids through the given map, so the id must equal what the same map
        // returns for "s".
        QCOMPARE(l.id, ids.localID(u"s"_s));
        QCOMPARE(l.name, name);
        QCOMPARE(l.tickers, tickers);
        QCOMPARE(l.benchmark, benchmark);
        QCOMPARE(l.preset, preset);
        // An absent optional is shown as "-", matching the placeholder used in the range column.
        auto text = [](const std::optional<QString> &v) { return v.value_or(u"-"_s); };
        QCOMPARE((QStringList{text(l.scenario), text(l.rangeStart), text(l.rangeEnd)}), range);
        QCOMPARE((QList<double>{l.createdAt, l.lastModifiedAt, l.lastAccessedAt}), times);
    }

    // Entries that are not objects are skipped. Lists come out newest lastAccessedAt first, and
    // the tie at 5 between "alpha" and "Zeta" must put "Zeta" first. A comparisonSets array reads
    // as no lists at all.
    void listOrderAndSkips()
    {
        IdMaps ids;
        const QJsonObject doc = parse(R"({"comparisonSets": {
            "1": {"name": "alpha", "lastAccessedAt": 5},
            "2": {"name": "Zeta", "lastAccessedAt": 5},
            "3": {"name": "newest", "lastAccessedAt": 9},
            "4": "not a set",
            "5": null
        }})");
        QStringList names;
        for (const auto &l : lists(doc, ids))
            names << l.name;
        QCOMPARE(names, (QStringList{u"newest"_s, u"Zeta"_s, u"alpha"_s}));
        QVERIFY(lists(parse(R"({"comparisonSets": []})"), ids).isEmpty());
    }
};

// The tests need no GUI, so a non-GUI application object is enough to run them.
QTEST_GUILESS_MAIN(TestAccountSettings)
#include "tst_accountsettings.moc"
