/*
 * Checks FeaturedCatalog::fromJson, which reads raw bytes into categories (id, label, optional
 * whole-number order) and collections (id, name, tickers, and optional description, category,
 * emoji and display order). Extra keys such as version and icon are ignored, and null optionals
 * read as absent. Any malformed or missing required value rejects the whole catalogue with an
 * Unreadable failure naming the offending path.
 */
#include "model/FeaturedCatalog.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestFeaturedCatalog : public QObject {
    Q_OBJECT

private slots:
    void readsCatalogue()
    {
        // Collections keep their file order.
        const auto catalog = FeaturedCatalog::fromJson(R"({
            "version": 3,
            "categories": [
                {"id": "themes", "label": "Themes", "order": 2},
                {"id": "income", "label": "Income", "order": null, "icon": "x"}
            ],
            "collections": [
                {"id": "ai", "name": "AI Leaders", "description": "Chips and clouds", "category": "themes",
                 "emoji": "🤖", "tickers": ["NVDA", "MSFT"], "displayOrder": 1},
                {"id": "loose", "name": "Loose", "category": "nowhere", "tickers": []},
                {"id": "bare", "name": "Bare", "tickers": ["T"], "description": null}
            ]
        })"_ba);
        QVERIFY2(catalog, catalog ? "" : qPrintable(catalog.error().text));
        QCOMPARE(catalog->categories.size(), 2);
        // Categories compare by value, so id, label and order must all match; the null order reads
        // as nullopt.
        QCOMPARE(catalog->categories[0], (FeaturedCatalog::Category{u"themes"_s, u"Themes"_s, 2}));
        QCOMPARE(catalog->categories[1], (FeaturedCatalog::Category{u"income"_s, u"Income"_s, std::nullopt}));
        QCOMPARE(catalog->collections.size(), 3);
        const auto &ai = catalog->collections[0];
        QCOMPARE(ai.id, u"ai"_s);
        QCOMPARE(ai.name, u"AI Leaders"_s);
        QCOMPARE(ai.description, u"Chips and clouds"_s);
        QCOMPARE(ai.category, u"themes"_s);
        QCOMPARE(ai.emoji, u"🤖"_s);
        QCOMPARE(ai.tickers, (QStringList{u"NVDA"_s, u"MSFT"_s}));
        QCOMPARE(ai.displayOrder, 1);
        QCOMPARE(catalog->collections[1].category, u"nowhere"_s); // kept; the store decides
        const auto &bare = catalog->collections[2];
        // A null description reads the same as a missing one.
        QVERIFY(!bare.description && !bare.category && !bare.emoji && !bare.displayOrder);
    }

    void emptyCatalogue()
    {
        const auto catalog = FeaturedCatalog::fromJson(R"({"categories": [], "collections": []})"_ba);
        QVERIFY(catalog);
        // Empty arrays give a catalogue equal to empty().
        QCOMPARE(*catalog, FeaturedCatalog::empty());
        QVERIFY(FeaturedCatalog::empty().categories.isEmpty() && FeaturedCatalog::empty().collections.isEmpty());
    }

    void malformedFailsWhole_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("no collections") << R"({"categories": []})"_ba << u"“collections” is missing"_s;
        // A null array is reported as missing, not as the wrong type.
        QTest::newRow("null categories") << R"({"categories": null, "collections": []})"_ba << u"“categories” is missing"_s;
        QTest::newRow("category without label")
            << R"({"categories": [{"id": "a"}], "collections": []})"_ba << u"“categories[0].label” is missing"_s;
        // order must be a whole JSON number: 2.5 and the text "2" both fail.
        QTest::newRow("fractional order")
            << R"({"categories": [{"id": "a", "label": "A", "order": 2.5}], "collections": []})"_ba << u"“categories[0].order”"_s;
        QTest::newRow("text order")
            << R"({"categories": [{"id": "a", "label": "A", "order": "2"}], "collections": []})"_ba << u"“categories[0].order”"_s;
        // The first bad collection is reported by index, even though the next one is valid.
        QTest::newRow("collection without tickers")
            << R"({"categories": [], "collections": [{"id": "c", "name": "C"}, {"id": "d", "name": "D", "tickers": []}]})"_ba
            << u"“collections[0].tickers” is missing"_s;
        QTest::newRow("number among tickers")
            << R"({"categories": [], "collections": [{"id": "c", "name": "C", "tickers": ["A", 5]}]})"_ba
            << u"“collections[0].tickers[1]”"_s;
        QTest::newRow("numeric emoji")
            << R"({"categories": [], "collections": [{"id": "c", "name": "C", "tickers": [], "emoji": 1}]})"_ba
            << u"“collections[0].emoji”"_s;
        QTest::newRow("collection not an object") << R"({"categories": [], "collections": ["c"]})"_ba << u"“collections[0]”"_s;
        // Bytes that are not JSON at all fail with a parse message rather than a field path.
        QTest::newRow("not json") << "<!doctype html>"_ba << u"not valid JSON"_s;
    }

    void malformedFailsWhole()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, errorPart);
        const auto catalog = FeaturedCatalog::fromJson(doc);
        // A failure yields no catalogue at all, never a partial one.
        QVERIFY(!catalog);
        QCOMPARE(catalog.error().kind, Failure::Kind::Unreadable);
        QVERIFY2(catalog.error().text.contains(errorPart), qPrintable(catalog.error().text));
    }
};

QTEST_GUILESS_MAIN(TestFeaturedCatalog)
#include "tst_featuredcatalog.moc"
