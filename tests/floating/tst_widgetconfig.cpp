/*
 * Tests how widget records are turned from stored JSON bytes into WidgetConfig values and back.
 * Data-driven rows feed byte arrays through WidgetConfig::decode and compare the result with
 * configs built field by field. Other cases check three more things. Decode skips a single
 * unreadable record without losing its neighbours. WidgetConfig::read keeps each entry's raw text
 * so that WidgetConfig::join can rebuild the array. Encoding round-trips through decode and omits
 * frames that JSON cannot hold.
 */
#include "ui/floating/WidgetConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Upper-case ids: id1 is the readable record, id2 appears only in records meant to be skipped, and
// id3 is the readable record that follows them.
const QString id1 = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
const QString id2 = u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s;
const QString id3 = u"16FD2706-8BAF-433B-82EB-8C7FADA847DA"_s;

// Wraps comma-joined record texts in brackets to make one stored array, as UTF-8 bytes.
QByteArray record(const QString &fields) { return ("[" + fields + "]").toUtf8(); }

// A fully readable record; the rows expect it to equal a config with only id and item set.
QString good(const QString &id = id1)
{
    return uR"({"id":"%1","item":"featured:abc","timeframe":"1D","topN":10,"pinned":true})"_s.arg(id);
}

} // namespace

class WidgetConfigTest : public QObject {
    Q_OBJECT
private slots:
    void readsRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<WidgetConfig>>("expected");

        // Since good() decodes to this, a WidgetConfig's default timeframe, topN and pinned must
        // be 1D, 10 and true, with no frame and no data folder.
        const WidgetConfig plain{.id = QUuid(id1), .item = u"featured:abc"_s};
        QTest::newRow("empty array") << QByteArray("[]") << QList<WidgetConfig>{};
        QTest::newRow("no frame") << record(good()) << QList<WidgetConfig>{plain};
        // An unknown key is ignored, and a null frame reads the same as no frame.
        QTest::newRow("null frame, extra key")
            << record(uR"({"note":"hi","id":"%1","item":"featured:abc","timeframe":"1D","topN":10,"pinned":true,"frame":null})"_s.arg(id1))
            << QList<WidgetConfig>{plain};
        WidgetConfig framed = plain;
        framed.frame = QRectF(10.5, 20, 380, 260);
        framed.timeframe = Timeframe::ytd;
        framed.topN = 1000;
        framed.pinned = false;
        // The id is accepted in lower case, and frame [[10.5,20],[380,260]] becomes x 10.5, y 20,
        // width 380, height 260.
        QTest::newRow("frame, lower-case id, any item, big topN")
            << record(uR"({"id":"%1","item":"featured:abc","timeframe":"YTD","topN":1000,"pinned":false,"frame":[[10.5,20],[380,260]]})"_s.arg(id1.toLower()))
            << QList<WidgetConfig>{framed};
        WidgetConfig odd = plain;
        odd.item = u"list:not-a-uuid"_s;
        odd.topN = 0;
        // The item text is not checked for the form after its prefix, and a topN of 0 is kept as
        // it is.
        QTest::newRow("unparsable item, topN 0 carried")
            << record(uR"({"id":"%1","item":"list:not-a-uuid","timeframe":"1D","topN":0,"pinned":true})"_s.arg(id1))
            << QList<WidgetConfig>{odd};
        WidgetConfig placed = plain;
        placed.dataFolder = u"/home/me/other data"_s;
        QTest::newRow("data folder")
            << record(uR"({"id":"%1","item":"featured:abc","timeframe":"1D","topN":10,"pinned":true,"dataFolder":"/home/me/other data"})"_s.arg(id1))
            << QList<WidgetConfig>{placed};
        // A null data folder reads the same as an absent one.
        QTest::newRow("null data folder")
            << record(uR"({"id":"%1","item":"featured:abc","timeframe":"1D","topN":10,"pinned":true,"dataFolder":null})"_s.arg(id1))
            << QList<WidgetConfig>{plain};
    }
    void readsRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<WidgetConfig>, expected);
        // decode gives an optional that is empty only when the whole value is rejected.
        const auto configs = WidgetConfig::decode(bytes);
        QVERIFY(configs);
        QCOMPARE(*configs, expected);
    }

    // A record this version cannot read is passed over, and only it: the
    // readable records before and after it are read.
    void readsEachRecordOnItsOwn_data()
    {
        QTest::addColumn<QString>("bad");
        const QString base = uR"("item":"featured:abc","timeframe":"1D","topN":10,"pinned":true)"_s;
        // Each row is a record decode must skip; because it uses id2, a record wrongly accepted
        // would show up as an extra element in the comparison.
        QTest::newRow("unknown preset 2W") << uR"({"id":"%1","item":"x","timeframe":"2W","topN":10,"pinned":true})"_s.arg(id2);
        QTest::newRow("id not UUID") << (uR"({"id":"abc",)"_s + base + u"}"_s);
        QTest::newRow("id in braces") << (uR"({"id":"{%1}",)"_s.arg(id2) + base + u"}"_s);
        QTest::newRow("id missing") << (u"{"_s + base + u"}"_s);
        QTest::newRow("topN fraction") << uR"({"id":"%1","item":"x","timeframe":"1D","topN":2.5,"pinned":true})"_s.arg(id2);
        QTest::newRow("topN text") << uR"({"id":"%1","item":"x","timeframe":"1D","topN":"10","pinned":true})"_s.arg(id2);
        QTest::newRow("pinned number") << uR"({"id":"%1","item":"x","timeframe":"1D","topN":10,"pinned":1})"_s.arg(id2);
        QTest::newRow("item null") << uR"({"id":"%1","item":null,"timeframe":"1D","topN":10,"pinned":true})"_s.arg(id2);
        QTest::newRow("frame flat") << (uR"({"id":"%1",)"_s.arg(id2) + base + uR"(,"frame":[1,2,3,4]})"_s);
        QTest::newRow("frame short") << (uR"({"id":"%1",)"_s.arg(id2) + base + uR"(,"frame":[[1,2],[3]]})"_s);
        QTest::newRow("frame text") << (uR"({"id":"%1",)"_s.arg(id2) + base + uR"(,"frame":[[1,"2"],[3,4]]})"_s);
        QTest::newRow("frame object") << (uR"({"id":"%1",)"_s.arg(id2) + base + uR"(,"frame":{}})"_s);
        QTest::newRow("data folder number") << (uR"({"id":"%1",)"_s.arg(id2) + base + uR"(,"dataFolder":1})"_s);
        QTest::newRow("not an object") << u"42"_s;
        // Brackets, braces and an escaped quote inside strings test that the entry boundary is
        // found outside string text.
        QTest::newRow("an array with a bracket in a text") << u"[{\"id\":\"]},{\"}, \"\\\"]\"]"_s;
    }
    void readsEachRecordOnItsOwn()
    {
        QFETCH(QString, bad);
        // The bad record sits between two readable ones, with a space before its comma and a
        // newline after it.
        const auto configs = WidgetConfig::decode(record(good() + u","_s + bad + u" ,\n"_s + good(id3)));
        QVERIFY(configs);
        QCOMPARE(*configs, (QList<WidgetConfig>{{.id = QUuid(id1), .item = u"featured:abc"_s},
                                                {.id = QUuid(id3), .item = u"featured:abc"_s}}));
    }

    // Each entry's text is kept as it was stored, spaces inside it and all;
    // a readable one carries its record.
    void keepsEachEntrysText()
    {
        // Holds commas, a closing brace and a bracket inside a string, plus a nested array; its id
        // "x" is not a UUID, so it keeps its text but gets no config.
        const QByteArray odd = "{ \"id\" : \"x\", \"note\": \"a, b ] }\", \"n\": [1, {\"c\": 2}] }";
        // Whitespace around entries is dropped, while spaces inside an entry stay in its text.
        const QByteArray text = " [ " + good().toUtf8() + " , " + odd + "\t,\n" + "7" + " ] ";
        const auto entries = WidgetConfig::read(text);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 3);
        QCOMPARE(entries->at(0).text, good().toUtf8());
        QCOMPARE(entries->at(0).config, std::optional(WidgetConfig{.id = QUuid(id1), .item = u"featured:abc"_s}));
        QCOMPARE(entries->at(1).text, odd);
        QVERIFY(!entries->at(1).config);
        QCOMPARE(entries->at(2).text, QByteArray("7"));
        QVERIFY(!entries->at(2).config);
        QList<QByteArray> texts;
        for (const StoredWidget &entry : *entries)
            texts.append(entry.text);
        // Joining the kept texts gives an array that reads back as the same three entries.
        QCOMPARE(WidgetConfig::read(WidgetConfig::join(texts))->size(), 3);
        // A top level that is not an array yields no entries at all.
        QVERIFY(!WidgetConfig::read("{}"));
    }

    void rejectsWhatIsNotAnArray()
    {
        QVERIFY(!WidgetConfig::decode("{}"));
        // Malformed JSON rejects the whole value instead of skipping one record.
        QVERIFY(!WidgetConfig::decode("[{]"));
        QVERIFY(!WidgetConfig::decode(""));
    }

    void writesWhatItReads()
    {
        const QList<WidgetConfig> configs{
            {.id = QUuid(id1), .item = u"list:7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s, .timeframe = Timeframe::fortyYear,
             .topN = 25, .pinned = false, .frame = QRectF(-300, 12, 380.5, 260)},
            {.id = QUuid(id2), .item = u"featured:"_s, .dataFolder = u"/data/ünï"_s}};
        const QByteArray bytes = WidgetConfig::encode(configs);
        QVERIFY(!bytes.contains('\n')); // compact
        const QJsonArray array = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(array.at(0)[u"id"_s].toString(), id1); // upper case
        QCOMPARE(array.at(0)[u"frame"_s].toArray(), (QJsonArray{QJsonArray{-300, 12}, QJsonArray{380.5, 260}}));
        QVERIFY(!array.at(1).toObject().contains(u"frame"_s));
        QVERIFY(!array.at(0).toObject().contains(u"dataFolder"_s));
        // Decoding the encoded bytes gives back equal configs, including the negative x,
        // fractional width and non-ASCII folder.
        QCOMPARE(WidgetConfig::decode(bytes).value_or(QList<WidgetConfig>{}), configs);
        QCOMPARE(WidgetConfig::encode({}), QByteArray("[]"));
    }

    // A frame JSON cannot hold would come back as null and lose every widget.
    void neverWritesAFrameThatIsNotFinite()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Each rectangle has one coordinate or size that is NaN or infinite.
        for (const QRectF &frame : {QRectF(nan, 0, 380, 260), QRectF(0, inf, 380, 260), QRectF(0, 0, -inf, 260)}) {
            const QByteArray bytes = WidgetConfig::encode({{.id = QUuid(id1), .item = u"x"_s, .frame = frame}});
            QVERIFY2(!bytes.contains("\"frame\""), bytes.constData());
            // The record is still written, only without its frame, so decoding succeeds.
            QVERIFY(WidgetConfig::decode(bytes));
        }
    }
};

} // namespace kv

// Runs without a GUI application, since only value types are tested.
QTEST_GUILESS_MAIN(kv::WidgetConfigTest)
#include "tst_widgetconfig.moc"
