// The related-tickers reply: strict decoding and memberwise equality.
#include "model/RelatedCache.h"
#include "model/RelatedResponse.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// more is spliced in after the related array inside the same object, so it must start with a
// comma.
QByteArray reply(const QByteArray &related, const QByteArray &more = {})
{
    return "{\"related\":[" + related + "]" + more + "}";
}
// One complete, valid entry, reused to show that good entries do not save a reply with a bad one.
const QByteArray entry = R"({"ticker":"QQQ","kind":"peer","reason":"Same index family"})"_ba;
} // namespace

class TestRelatedResponse : public QObject {
    Q_OBJECT

private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // A fragment the error text must contain; paths name each field with dots and indexes
        // inside curly quotes.
        QTest::addColumn<QString>("error");  // empty when readable

        QTest::newRow("empty, no label") << "{\"related\":[]}"_ba << QString();
        QTest::newRow("label null") << reply(entry, ",\"label\":null") << QString();
        QTest::newRow("no related") << "{\"label\":\"x\"}"_ba << u"“related” is missing"_s;
        QTest::newRow("related null") << "{\"related\":null}"_ba << u"“related” is missing"_s;
        // One bad entry fails the whole reply; the error points at the second entry's index.
        QTest::newRow("entry without reason fails the valid ones too")
            << reply(entry + R"(,{"ticker":"X","kind":"peer"})") << u"“related[1].reason” is missing"_s;
        QTest::newRow("kind null") << reply(R"({"ticker":"X","kind":null,"reason":"r"})") << u"“related[0].kind” is missing"_s;
        QTest::newRow("name of another type") << reply(R"({"ticker":"X","name":5,"kind":"k","reason":"r"})")
                                              << u"“related[0].name” expected a string, found a number"_s;
        // The decoder checks kind before reason, so kind's error is reported even though reason
        // comes first in the text.
        QTest::newRow("first key in read order wins") << reply(R"({"reason":1,"kind":2,"ticker":"X"})")
                                                      << u"“related[0].kind” expected a string, found a number"_s;
        QTest::newRow("group without label")
            << reply(R"({"ticker":"X","kind":"k","reason":"r","groups":[{"kind":"g","tickers":[]}]})")
            << u"“related[0].groups[0].label” is missing"_s;
        QTest::newRow("source without ticker")
            << reply(R"({"ticker":"X","kind":"k","reason":"r","groups":[{"kind":"g","label":"l","tickers":[{"name":"n"}]}]})")
            << u"“related[0].groups[0].tickers[0].ticker” is missing"_s;
        QTest::newRow("theme of another type") << reply(R"({"ticker":"X","kind":"k","reason":"r","shared_themes":["a",1]})")
                                               << u"“related[0].shared_themes[1]” expected a string, found a number"_s;
        QTest::newRow("entry not an object") << reply(entry + ",\"QQQ\"") << u"“related[1]” expected an object, found a string"_s;
        // A top-level array is refused; only the word object is checked in the message.
        QTest::newRow("not an object") << "[]"_ba << u"object"_s;
        QTest::newRow("groups of another type") << reply(R"({"ticker":"X","kind":"k","reason":"r","groups":{}})")
                                                << u"“related[0].groups” expected an array, found an object"_s;
    }

    void decoding()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, error);
        const auto r = RelatedResponse::fromJson(doc);
        if (error.isEmpty()) {
            QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
            // Every readable row has a null or missing label, and both must decode to an empty
            // optional.
            QVERIFY(!r->label);
        } else {
            QVERIFY(!r);
            // Every decoding failure, whatever the cause, is of the Unreadable kind.
            QCOMPARE(r.error().kind, Failure::Kind::Unreadable);
            QVERIFY2(r.error().text.contains(error), qPrintable(r.error().text));
        }
    }

    void fieldsAsSent()
    {
        // Shows that null decodes as missing, empty strings and lists are kept, and the camel-case
        // key is ignored.
        const auto r = RelatedResponse::fromJson(R"({"label":"","related":[
            {"ticker":"QQQ","name":"Invesco QQQ","kind":"substitute","label":"alt","reason":"r","detail":null,
             "category":"Large Growth","subcategory":"","sharedThemes":["ignored"],
             "groups":[{"kind":"holding","label":"Top holdings","tickers":[{"ticker":"AAPL"},{"ticker":"MSFT","name":"Microsoft"}]}]},
            {"ticker":"VOO","kind":"popular","reason":"r","shared_themes":[]}]})"_ba);
        QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
        QCOMPARE(r->label, std::optional(QString()));  // an empty label is kept
        QCOMPARE(r->related.size(), 2);
        const RelatedTicker &qqq = r->related[0];
        QCOMPARE(qqq.name, std::optional(u"Invesco QQQ"_s));
        QVERIFY(!qqq.detail);
        QCOMPARE(qqq.subcategory, std::optional(QString()));
        QVERIFY(!qqq.sharedThemes);  // only "shared_themes" counts
        const RelatedTicker::Group group{u"holding"_s, u"Top holdings"_s,
                                         {{u"AAPL"_s, std::nullopt}, {u"MSFT"_s, u"Microsoft"_s}}};
        // Groups compare memberwise, down to each nested ticker's optional name.
        QCOMPARE(qqq.groups, std::optional(QList<RelatedTicker::Group>{group}));
        QCOMPARE(r->related[1].sharedThemes, std::optional(QStringList()));
        QVERIFY(!r->related[1].groups);
    }

    void identityAndEquality()
    {
        const RelatedTicker a{.ticker = u"QQQ"_s, .kind = u"peer"_s, .reason = u"one"_s};
        RelatedTicker b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.reason = u"two"_s;
        // id ignores reason, while equality compares every member.
        QCOMPARE(a.id(), b.id());
        QVERIFY(a != b);
        b = a;
        b.sharedThemes = QStringList();  // an empty list differs from none
        QVERIFY(a != b);
        b = a;
        b.groups = QList<RelatedTicker::Group>{{u"g"_s, u"l"_s, {{u"X"_s, std::nullopt}}}};
        RelatedTicker c = b;
        QVERIFY(b == c);
        (*c.groups)[0].tickers[0].name = u"X Corp"_s;
        QVERIFY(b != c);
    }

    // The kind picks the colour by exact, case-sensitive match; anything else, empty included, is
    // grey.
    void tint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("colour");
        const QColor blue(0x4C6EF5), green(0x12B886), amber(0xF59F00), grey(0x94A3B8);
        QTest::newRow("substitute") << u"substitute"_s << blue;
        QTest::newRow("underlying") << u"underlying"_s << blue;
        QTest::newRow("peer") << u"peer"_s << green;
        QTest::newRow("category_benchmark") << u"category_benchmark"_s << green;
        QTest::newRow("popular") << u"popular"_s << amber;
        QTest::newRow("case differs") << u"Peer"_s << grey;
        QTest::newRow("unknown") << u"holding"_s << grey;
        QTest::newRow("empty") << QString() << grey;
    }

    void tint()
    {
        QFETCH(QString, kind);
        QFETCH(QColor, colour);
        const RelatedTicker entry{.ticker = u"X"_s, .kind = kind, .reason = u"r"_s};
        QCOMPARE(entry.tint(), colour);
        // Every tint is fully opaque.
        QCOMPARE(entry.tint().alpha(), 255);
    }

    void cacheKey_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("key");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("sorted, order of the list ignored") << QStringList{u"MSFT"_s, u"AAPL"_s, u"BRK.B"_s}
                                                           << u"AAPL,BRK.B,MSFT"_s;
        // Sorting uses plain character values, so a leading space sorts before capitals and
        // capitals before lower case.
        QTest::newRow("case-sensitive, no trimming") << QStringList{u"b"_s, u"A"_s, u" C"_s} << u" C,A,b"_s;
    }

    void cacheKey()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, key);
        QCOMPARE(RelatedCache::key(tickers), key);
    }
};

// Builds a main that runs every private slot under a core application, which is enough for colours
// and JSON.
QTEST_GUILESS_MAIN(TestRelatedResponse)
#include "tst_relatedresponse.moc"
