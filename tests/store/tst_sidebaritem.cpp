/*
 * Checks that a SidebarItem survives a trip through its text key, that fromKey turns down
 * malformed keys, and that equality and hashing keep list items apart from featured collections.
 * keyRoundTrip builds an item from each data row, parses its key() back, and expects the same key,
 * equality and qHash. keyText pins the exact key text. rejectedKeys expects an empty result for
 * every bad key. equalityAndHashing checks that QHash, QSet and std::unordered_set each count
 * equal items once.
 */
#include "store/SidebarItem.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <unordered_set>

using namespace kv;
using namespace Qt::StringLiterals;

class TestSidebarItem : public QObject {
    Q_OBJECT

private slots:
    void keyRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payload");
        // The UUID is new on every run; the row carries its text so that QUuid::fromString
        // rebuilds the same id.
        QTest::newRow("fresh list id") << u"list"_s << QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTest::newRow("collection id") << u"featured"_s << u"mag7"_s;
        QTest::newRow("empty collection id") << u"featured"_s << QString();
        QTest::newRow("collection id with colons") << u"featured"_s << u"a:b::c:"_s;
        // The payload itself looks like a list key, yet the round trip must still give back a
        // featured item and not a list.
        QTest::newRow("collection id that looks like a list key") << u"featured"_s << u"list:x"_s;
    }

    void keyRoundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payload);
        // A "list" row parses its payload as a UUID; any other row passes the payload as the
        // collection id as it stands.
        const SidebarItem item = kind == u"list"_s ? SidebarItem::list(QUuid::fromString(payload))
                                                    : SidebarItem::featured(payload);
        const auto back = SidebarItem::fromKey(item.key());
        QVERIFY(back);
        QCOMPARE(back->key(), item.key());
        QVERIFY(*back == item);
        QCOMPARE(qHash(*back), qHash(item));
    }

    void keyText()
    {
        const QUuid id = QUuid::fromString(u"ba7816bf-8f01-cfea-4141-40de5dae2223"_s);
        // The key writes the UUID in upper case without braces, so the lower-case input ba7816bf…
        // appears as BA7816BF….
        QCOMPARE(SidebarItem::list(id).key(), u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s);
        QCOMPARE(SidebarItem::featured(u"Dividend Kings"_s).key(), u"featured:Dividend Kings"_s);
    }

    void lowerCaseUuidParsesToTheSameItem()
    {
        // Lower-case hex is accepted on parsing, and the key built from it comes out in upper
        // case.
        const auto lower = SidebarItem::fromKey(u"list:ba7816bf-8f01-cfea-4141-40de5dae2223"_s);
        const auto upper = SidebarItem::fromKey(u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s);
        QVERIFY(lower && upper);
        QVERIFY(*lower == *upper);
        QCOMPARE(lower->key(), u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s);
        QCOMPARE(lower->listId(), QUuid::fromString(u"BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s));
        QVERIFY(!lower->featuredId());
    }

    void rejectedKeys_data()
    {
        QTest::addColumn<QString>("key");
        // The list payload must be exactly a dashed 36-character UUID with nothing around it, and
        // each prefix matches only in lower case at the very start of the key.
        QTest::newRow("list without id") << u"list:"_s;
        QTest::newRow("braced uuid") << u"list:{BA7816BF-8F01-CFEA-4141-40DE5DAE2223}"_s;
        QTest::newRow("uuid without dashes") << u"list:BA7816BF8F01CFEA414140DE5DAE2223"_s;
        QTest::newRow("uuid with trailing text") << u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE2223x"_s;
        QTest::newRow("uuid with blank") << u"list: BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s;
        QTest::newRow("non-hex digit") << u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE222G"_s;
        QTest::newRow("dash misplaced") << u"list:BA7816B-F8F01-CFEA-4141-40DE5DAE2223"_s;
        QTest::newRow("two uuids") << u"list:BA7816BF-8F01-CFEA-4141-40DE5DAE2223BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s;
        QTest::newRow("list prefix upper case") << u"LIST:BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s;
        QTest::newRow("featured prefix in other case") << u"Featured:mag7"_s;
        QTest::newRow("blank before prefix") << u" featured:mag7"_s;
        QTest::newRow("no colon") << u"featured"_s;
        QTest::newRow("unknown prefix") << u"curated:mag7"_s;
        QTest::newRow("empty") << QString();
    }

    void rejectedKeys()
    {
        QFETCH(QString, key);
        QVERIFY(!SidebarItem::fromKey(key));
    }

    void equalityAndHashing()
    {
        const QUuid id = QUuid::createUuid();
        const auto a = SidebarItem::list(id);
        const auto b = SidebarItem::featured(u"tech"_s);
        QVERIFY(a == SidebarItem::list(id));
        QVERIFY(!(a == SidebarItem::list(QUuid::createUuid())));
        // Collection ids compare case-sensitively, so "tech" and "Tech" are different items.
        QVERIFY(!(b == SidebarItem::featured(u"Tech"_s)));
        // A collection whose id is a list's key text is still another item.
        QVERIFY(!(SidebarItem::featured(a.key()) == a));
        // The null UUID as a list is not the empty collection.
        QVERIFY(!(SidebarItem::list(QUuid()) == SidebarItem::featured(QString())));

        // QHash and QSet find items through qHash, so equal items must hash alike.
        QHash<SidebarItem, int> map{{a, 1}, {b, 2}};
        QCOMPARE(map.value(SidebarItem::list(id)), 1);
        QCOMPARE(map.value(SidebarItem::featured(u"tech"_s)), 2);
        QVERIFY(!map.contains(SidebarItem::featured(u"TECH"_s)));
        const QSet<SidebarItem> set{a, b, SidebarItem::list(id), SidebarItem::featured(u"tech"_s)};
        // Four items go in, but only two of them are distinct.
        QCOMPARE(set.size(), 2);
        // std::unordered_set needs a std::hash specialisation for SidebarItem; this line checks
        // that it exists and agrees with equality.
        const std::unordered_set<SidebarItem> stdSet{a, b, SidebarItem::featured(u"tech"_s)};
        QCOMPARE(stdSet.size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestSidebarItem)
#include "tst_sidebaritem.moc"
