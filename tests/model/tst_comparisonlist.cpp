/*
 * Checks ComparisonList's JSON form, its make factory, its equality, and the recent-access sort
 * with its code-point string order. fromJson returns a result that is either a list or a Failure
 * with a kind and a text. Optional fields fall back to defaults, while any wrong type or missing
 * required field rejects the whole object. toJson output is read back through compact JSON text to
 * show every field survives. Timestamps are epoch milliseconds held as doubles, fractions
 * included.
 */
#include "model/ComparisonList.h"
#include "model/EpochTime.h"
#include "model/TextOrder.h"

#include <QJsonDocument>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// Canonical upper-case form of the id; reads are compared against it, and toJson must write it
// back this way.
const QString idText = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;

QJsonObject parse(const QByteArray &json)
{
    // Invalid JSON yields a null document, whose object() is empty.
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestComparisonList : public QObject {
    Q_OBJECT

private slots:
    void minimalObjectTakesDefaults()
    {
        const auto list = ComparisonList::fromJson(
            parse(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"Tech","tickers":["AAPL","msft "]})"));
        QVERIFY(list);
        QCOMPARE(list->id, QUuid::fromString(idText));
        QCOMPARE(list->name, u"Tech"_s);
        QCOMPARE(list->tickers, (QStringList{u"AAPL"_s, u"msft "_s})); // taken as they stand
        // Absent benchmark and preset default to SPY and oneYear; absent scenario and range stay
        // unset, and absent timestamps read as 0.
        QCOMPARE(list->benchmark, u"SPY"_s);
        QCOMPARE(list->preset, Timeframe::oneYear);
        QVERIFY(!list->scenario && !list->rangeStart && !list->rangeEnd);
        QCOMPARE(list->createdAt, 0.0);
        QCOMPARE(list->lastModifiedAt, 0.0);
        QCOMPARE(list->lastAccessedAt, 0.0);
    }

    void optionalFields_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("benchmark");
        QTest::addColumn<Timeframe>("preset");
        QTest::addColumn<QList<double>>("times");
        // null counts as absent and takes SPY, while an empty string is kept as given.
        QTest::newRow("null benchmark") << R"("benchmark":null)"_ba << u"SPY"_s << Timeframe::oneYear << QList<double>{0, 0, 0};
        QTest::newRow("empty benchmark") << R"("benchmark":"")"_ba << u""_s << Timeframe::oneYear << QList<double>{0, 0, 0};
        QTest::newRow("ytd") << R"("preset":"ytd")"_ba << u"SPY"_s << Timeframe::ytd << QList<double>{0, 0, 0};
        // Both 3d and 15D are accepted as preset text; 15D is also the form toJson writes.
        QTest::newRow("3d") << R"("preset":"3d")"_ba << u"SPY"_s << Timeframe::threeDay << QList<double>{0, 0, 0};
        QTest::newRow("15D") << R"("preset":"15D")"_ba << u"SPY"_s << Timeframe::fifteenDay << QList<double>{0, 0, 0};
        // An unknown, empty or null preset falls back to oneYear instead of failing.
        QTest::newRow("unknown preset") << R"("preset":"6Y")"_ba << u"SPY"_s << Timeframe::oneYear << QList<double>{0, 0, 0};
        QTest::newRow("empty preset") << R"("preset":"")"_ba << u"SPY"_s << Timeframe::oneYear << QList<double>{0, 0, 0};
        QTest::newRow("null preset") << R"("preset":null)"_ba << u"SPY"_s << Timeframe::oneYear << QList<double>{0, 0, 0};
        // Missing times are filled in a chain: lastModifiedAt from createdAt, then lastAccessedAt
        // from lastModifiedAt. So createdAt 10 with lastAccessedAt 30 gives 10, 10, 30, and a null
        // createdAt with lastModifiedAt 20 gives 0, 20, 20.
        QTest::newRow("only created") << R"("createdAt":1700000000000.5)"_ba << u"SPY"_s << Timeframe::oneYear
                                      << QList<double>{1700000000000.5, 1700000000000.5, 1700000000000.5};
        QTest::newRow("created and accessed") << R"("createdAt":10,"lastAccessedAt":30)"_ba << u"SPY"_s
                                              << Timeframe::oneYear << QList<double>{10, 10, 30};
        QTest::newRow("only modified") << R"("lastModifiedAt":20,"createdAt":null)"_ba << u"SPY"_s
                                       << Timeframe::oneYear << QList<double>{0, 20, 20};
        // Keys the reader does not know are ignored.
        QTest::newRow("unknown keys") << R"("colour":[1,2],"pinned":{"a":1})"_ba << u"SPY"_s << Timeframe::oneYear
                                      << QList<double>{0, 0, 0};
    }

    void optionalFields()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, benchmark);
        QFETCH(Timeframe, preset);
        QFETCH(QList<double>, times);
        // A minimal valid object, with the row's fields appended after tickers.
        const QByteArray doc = "{\"id\":\"" + idText.toLatin1() + "\",\"name\":\"N\",\"tickers\":[]," + extra + "}";
        const auto list = ComparisonList::fromJson(parse(doc));
        // error() is touched only when the read failed, to print its text.
        QVERIFY2(list, list ? "" : qPrintable(list.error().text));
        QCOMPARE(list->benchmark, benchmark);
        QCOMPARE(list->preset, preset);
        QCOMPARE((QList<double>{list->createdAt, list->lastModifiedAt, list->lastAccessedAt}), times);
    }

    void malformedFailsWhole_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("errorPart");
        const QByteArray id = "\"id\":\"" + idText.toLatin1() + "\"";
        // Error texts name the field in curly quotes, and array entries by index, as in
        // “tickers[1]”.
        QTest::newRow("no id") << R"({"name":"N","tickers":[]})"_ba << u"“id” is missing"_s;
        // A null required field is reported as missing.
        QTest::newRow("null name") << "{" + id + R"(,"name":null,"tickers":[]})" << u"“name” is missing"_s;
        QTest::newRow("no tickers") << "{" + id + R"(,"name":"N"})" << u"“tickers” is missing"_s;
        QTest::newRow("number ticker") << "{" + id + R"(,"name":"N","tickers":["A",1]})" << u"“tickers[1]”"_s;
        QTest::newRow("tickers not array") << "{" + id + R"(,"name":"N","tickers":"A"})" << u"“tickers”"_s;
        QTest::newRow("numeric benchmark") << "{" + id + R"(,"name":"N","tickers":[],"benchmark":5})" << u"“benchmark”"_s;
        QTest::newRow("numeric preset") << "{" + id + R"(,"name":"N","tickers":[],"preset":1})" << u"“preset”"_s;
        QTest::newRow("text time") << "{" + id + R"(,"name":"N","tickers":[],"createdAt":"1"})" << u"“createdAt”"_s;
        QTest::newRow("numeric scenario") << "{" + id + R"(,"name":"N","tickers":[],"scenario":1})" << u"“scenario”"_s;
        // Only the bare dashed 36-character form is a valid id: braces, a dropped digit, a non-hex
        // digit or no dashes all fail.
        QTest::newRow("braced uuid") << "{\"id\":\"{" + idText.toLatin1() + "}\",\"name\":\"N\",\"tickers\":[]}"
                                     << u"“id” is not a UUID"_s;
        QTest::newRow("short uuid") << R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5","name":"N","tickers":[]})"_ba
                                    << u"“id” is not a UUID"_s;
        QTest::newRow("non-hex uuid") << R"({"id":"G621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"N","tickers":[]})"_ba
                                      << u"“id” is not a UUID"_s;
        QTest::newRow("uuid without dashes") << R"({"id":"E621E1F8C36C495A93FC0C247A3E6E5F0000","name":"N","tickers":[]})"_ba
                                             << u"“id” is not a UUID"_s;
        QTest::newRow("numeric id") << R"({"id":7,"name":"N","tickers":[]})"_ba << u"“id”"_s;
    }

    void malformedFailsWhole()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, errorPart);
        const auto list = ComparisonList::fromJson(parse(doc));
        QVERIFY(!list);
        // Every rejection here has kind Unreadable.
        QCOMPARE(list.error().kind, Failure::Kind::Unreadable);
        QVERIFY2(list.error().text.contains(errorPart), qPrintable(list.error().text));
    }

    void writesAndReadsBack()
    {
        ComparisonList full;
        full.id = QUuid::fromString(idText.toLower());
        // Non-ASCII letters, an ampersand and quotes check escaping on the way through JSON text.
        full.name = u"Ünïcode & \"quotes\""_s;
        full.tickers = {u"AAPL"_s, u"BRK.B"_s};
        full.benchmark = u"QQQ"_s;
        full.preset = Timeframe::fifteenDay;
        full.scenario = u"covid-crash"_s;
        full.rangeStart = u"2020-02-19"_s;
        full.rangeEnd = u"2020-03-23"_s;
        // Fractional milliseconds must come back exactly.
        full.createdAt = 1736179200123.456;
        full.lastModifiedAt = 1736179200124.5;
        full.lastAccessedAt = 1736179299999.999;

        const QJsonObject written = full.toJson();
        QCOMPARE(written.value("id"_L1).toString(), idText); // upper case
        QCOMPARE(written.value("preset"_L1).toString(), u"15D"_s);
        QCOMPARE(written.value("createdAt"_L1).toDouble(), 1736179200123.456);
        // Through the text form, as in the saved file.
        const QByteArray text = QJsonDocument(written).toJson(QJsonDocument::Compact);
        const auto back = ComparisonList::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(*back, full);

        ComparisonList plain = full;
        plain.scenario.reset();
        plain.rangeStart.reset();
        plain.rangeEnd.reset();
        const QJsonObject plainJson = plain.toJson();
        // Absent optionals leave no key behind; QJsonObject lists keys sorted, hence the
        // alphabetical order.
        QCOMPARE(plainJson.keys(), (QStringList{u"benchmark"_s, u"createdAt"_s, u"id"_s, u"lastAccessedAt"_s,
                                                u"lastModifiedAt"_s, u"name"_s, u"preset"_s, u"tickers"_s}));
        // value() unwraps the read result before comparing.
        QCOMPARE(ComparisonList::fromJson(plainJson).value(), plain);
    }

    void makeStampsNow()
    {
        // Reading the clock before and after brackets the stamps that make sets.
        const double before = epochMillisNow();
        const auto list = ComparisonList::make(QUuid::createUuid(), u"New"_s, {u"A"_s}, u"SPY"_s, Timeframe::ytd);
        const double after = epochMillisNow();
        // make leaves scenario and range unset, and each of the three times falls between the two
        // clock readings.
        QVERIFY(!list.scenario && !list.rangeStart && !list.rangeEnd);
        for (double t : {list.createdAt, list.lastModifiedAt, list.lastAccessedAt})
            QVERIFY(t >= before && t <= after);
        QVERIFY(before > 1.7e12); // milliseconds, not seconds
        QCOMPARE(list.preset, Timeframe::ytd);
    }

    void equalityComparesEveryField()
    {
        auto a = ComparisonList::make(QUuid::createUuid(), u"L"_s, {u"A"_s}, u"SPY"_s, Timeframe::oneYear);
        auto b = a;
        QCOMPARE(a, b);
        b.lastAccessedAt += 1;
        QVERIFY(a != b);
    }

    void recentAccessOrder()
    {
        // Only name and access time matter to the sort; other fields keep their defaults.
        auto make = [](QString name, double accessed) {
            ComparisonList l;
            l.name = std::move(name);
            l.lastAccessedAt = accessed;
            return l;
        };
        QList<ComparisonList> lists = {make(u"alpha"_s, 5), make(u"Zeta"_s, 5), make(u"old"_s, 1),
                                       make(u"\U0001F600"_s, 9), make(u"\uFF21"_s, 9), make(u"Zeta"_s, 5)};
        // Marks the later Zeta, so its place after the first one shows the sort is stable.
        lists[5].benchmark = u"second"_s;
        // In UTF-16 units the emoji's first unit 0xD83D is below 0xFF21, so a unit-wise compare
        // would swap the first two names.
        sortByRecentAccess(lists);
        QStringList names;
        for (const auto &l : lists)
            names << l.name;
        // Code-point order puts U+FF21 before U+1F600; upper case before lower.
        QCOMPARE(names, (QStringList{u"\uFF21"_s, u"\U0001F600"_s, u"Zeta"_s, u"Zeta"_s, u"alpha"_s, u"old"_s}));
        QCOMPARE(lists[3].benchmark, u"second"_s); // stable
        // A proper prefix sorts first; equal text is not less.
        QVERIFY(codePointLess(u"a", u"ab"));
        QVERIFY(!codePointLess(u"ab", u"ab"));
    }
};

QTEST_GUILESS_MAIN(TestComparisonList)
#include "tst_comparisonlist.moc"
