// Records of the market-data replies: the universe's columns, freshness, and
// the prices reply through both of its readers.
#include "model/MarketRecords.h"
#include "model/PricesReader.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Every reply built by prices() opens with this well-formed range, so a row's fault comes from its
// body; pricesValues reads its interval back as "1D".
const QByteArray rangeJson = R"("range":{"actual_start":"2024-01-02","actual_end":"2024-12-31","interval":"1D"})"_ba;

// A prices reply with `body` after its range.
QByteArray prices(const QByteArray &body) { return "{" + rangeJson + "," + body + "}"; }

// Collapses a result to the word "readable" or to its fault text, so two results compare as
// strings and a failing QCOMPARE shows the fault; the table's expected column uses the same word.
QString resultText(const Result<PricesResponse> &r) { return r ? u"readable"_s : r.error().text; }

} // namespace

// Each reader of a market-data reply is checked against fixed rows and against random replies; the
// prices tests compare the streaming reader with the document reader on values and on fault text.
class TestMarketRecords : public QObject {
    Q_OBJECT

private slots:
    // Columns shorter than the symbol column fill the missing places: a null or absent company
    // name falls back to the symbol, an absent flag is false, and a null or empty text or number
    // is absent.
    void columnsBecomeRows()
    {
        auto r = TickersResponse::fromJson(R"({"tickers":{
            "tickers":["A","B","C"], "companyNames":["Alpha",null], "isEtf":[true],
            "isFund":[false,true], "marketCaps":[1.5e9,null,3],
            "industries":["",null,"Software"], "exchanges":["NYSE"]}})"_ba);
        // The ternary keeps error() from being called on a readable result, while a failure still
        // prints its fault text.
        QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
        // The row count follows the symbol column, three here, though most other columns hold
        // fewer entries.
        const QList<TickerInfo> rows = r->tickers.rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (TickerInfo{u"A"_s, u"Alpha"_s, true, false, 1.5e9, {}, {}, u"NYSE"_s}));
        // Row B has a null company name, so its name is the symbol; its isFund comes from the
        // second entry of that column.
        QCOMPARE(rows[1], (TickerInfo{u"B"_s, u"B"_s, false, true, {}, {}, {}, {}}));
        // Row C lies past the end of companyNames and isEtf, so its name is "C" and its flag
        // false; its third market cap (3) and third industry survive.
        QCOMPARE(rows[2], (TickerInfo{u"C"_s, u"C"_s, false, false, 3.0, {}, u"Software"_s, {}}));
        // Equal rows must hash equally, so rows can serve as keys in Qt's hashed containers.
        QCOMPARE(qHash(rows[1]), qHash(TickerInfo{u"B"_s, u"B"_s, false, true, {}, {}, {}, {}}));
    }

    // The symbol is taken as sent, leading space and case included, and an empty name stays empty,
    // while a null name falls back to the symbol.
    void emptyTextsAndSymbolsAsSent()
    {
        auto r = TickersResponse::fromJson(
            R"({"tickers":{"tickers":[" brk.b","X"],"companyNames":["",null],"isEtf":[],"sectors":["","Tech"]}})"_ba);
        QVERIFY(r);
        const QList<TickerInfo> rows = r->tickers.rows();
        QCOMPARE(rows[0].symbol, u" brk.b"_s);
        QCOMPARE(rows[0].name, QString());  // an empty name stays empty
        QCOMPARE(rows[1].name, u"X"_s);
        // Unlike the name, an empty sector text reads as absent.
        QVERIFY(!rows[0].sector);           // an empty sector is absent
        QCOMPARE(rows[1].sector, std::optional(u"Tech"_s));
    }

    // The tickers object needs tickers, companyNames and isEtf; the other columns are optional,
    // but a wrong type in any of them makes the reply unreadable.
    void tickersReadability_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // The error column holds only a fragment: a path in curly quotes, with an index where one
        // applies, followed by the problem.
        QTest::addColumn<QString>("error");  // empty when readable
        QTest::newRow("only required columns") << R"({"tickers":{"tickers":["A"],"companyNames":[],"isEtf":[]}})"_ba << QString();
        QTest::newRow("no companyNames") << R"({"tickers":{"tickers":["A"],"isEtf":[]}})"_ba << u"“tickers.companyNames” is missing"_s;
        QTest::newRow("no isEtf") << R"({"tickers":{"tickers":["A"],"companyNames":[]}})"_ba << u"“tickers.isEtf” is missing"_s;
        QTest::newRow("null symbol") << R"({"tickers":{"tickers":[null],"companyNames":[],"isEtf":[]}})"_ba
                                     << u"“tickers.tickers[0]” expected a string, found null"_s;
        QTest::newRow("flag as text") << R"({"tickers":{"tickers":["A"],"companyNames":[],"isEtf":["yes"]}})"_ba
                                      << u"“tickers.isEtf[0]” expected a boolean, found a string"_s;
        QTest::newRow("market cap as text")
            << R"({"tickers":{"tickers":["A"],"companyNames":[],"isEtf":[],"marketCaps":["1"]}})"_ba
            << u"“tickers.marketCaps[0]” expected a number, found a string"_s;
        // Other top-level keys are not searched, so a reply without "tickers" fails on that key.
        QTest::newRow("no columns") << R"({"universe":{}})"_ba << u"“tickers” is missing"_s;
    }

    // Readable rows need a result; faulty rows need an Unreadable failure whose text contains the
    // fragment, so wording around it may vary.
    void tickersReadability()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, error);
        const auto r = TickersResponse::fromJson(doc);
        if (error.isEmpty()) {
            QVERIFY2(r, qPrintable(r ? QString() : r.error().text));
        } else {
            QVERIFY(!r);
            QCOMPARE(r.error().kind, Failure::Kind::Unreadable);
            QVERIFY2(r.error().text.contains(error), qPrintable(r.error().text));
        }
    }

    // The quote is the later of the two stamps that are not after now; a stamp with fractional
    // seconds or without a zone is skipped, and none remains when neither qualifies.
    void lastQuote_data()
    {
        QTest::addColumn<std::optional<QString>>("historical");
        QTest::addColumn<std::optional<QString>>("live");
        QTest::addColumn<std::optional<QString>>("expected");
        // "now" is 2025-01-02T22:00:00Z.
        QTest::newRow("live in the future") << std::optional(u"2025-01-02T21:00:00Z"_s)
                                            << std::optional(u"2025-01-02T23:00:00Z"_s) << std::optional(u"2025-01-02T21:00:00Z"_s);
        QTest::newRow("newer live") << std::optional(u"2025-01-02T21:00:00Z"_s) << std::optional(u"2025-01-02T21:30:00Z"_s)
                                    << std::optional(u"2025-01-02T21:30:00Z"_s);
        // The historical stamp, 16:45 at offset −05:00, is 21:45Z, later than the live 21:30Z, so
        // it wins and compares equal to the Z form.
        QTest::newRow("newer historical, with an offset")
            << std::optional(u"2025-01-02T16:45:00-05:00"_s) << std::optional(u"2025-01-02T21:30:00Z"_s)
            << std::optional(u"2025-01-02T21:45:00Z"_s);
        // A stamp exactly at now is not in the future, so it is kept.
        QTest::newRow("equal to now stays") << std::optional(u"2025-01-02T22:00:00Z"_s) << std::optional<QString>()
                                            << std::optional(u"2025-01-02T22:00:00Z"_s);
        // The fractional historical stamp is skipped even though it is later, leaving the live
        // stamp.
        QTest::newRow("fractional seconds skipped") << std::optional(u"2025-01-02T21:00:00.5Z"_s)
                                                    << std::optional(u"2025-01-02T20:00:00Z"_s) << std::optional(u"2025-01-02T20:00:00Z"_s);
        QTest::newRow("only a fractional stamp") << std::optional(u"2025-01-02T21:00:00.123Z"_s) << std::optional<QString>()
                                                 << std::optional<QString>();
        QTest::newRow("local time skipped") << std::optional(u"2025-01-02T21:00:00"_s) << std::optional<QString>()
                                            << std::optional<QString>();
        QTest::newRow("both absent") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>();
        // Both stamps lie after now, so no quote is reported.
        QTest::newRow("both in the future") << std::optional(u"2025-01-03T00:00:00Z"_s) << std::optional(u"2026-01-01T00:00:00Z"_s)
                                            << std::optional<QString>();
    }

    void lastQuote()
    {
        QFETCH(std::optional<QString>, historical);
        QFETCH(std::optional<QString>, live);
        QFETCH(std::optional<QString>, expected);
        // Now is fixed at 22:00 UTC, so every row is independent of the clock.
        const QDateTime now(QDate(2025, 1, 2), QTime(22, 0), Qt::UTC);
        const auto quote = DataFreshness{historical, live}.lastQuote(now);
        QCOMPARE(quote.has_value(), expected.has_value());
        // QDateTime equality compares instants, so an expected Z stamp matches a quote read from
        // an offset stamp.
        if (expected)
            QCOMPARE(*quote, QDateTime::fromString(*expected, Qt::ISODate));
    }

    // One table for both readers of the prices reply: the streaming reader
    // must agree with the document reader on every value and every fault, and
    // must read the plain documents itself ("streamed").
    void pricesReaders_data()
    {
        // Every row runs through both readers and through fromJson.
        QTest::addColumn<QByteArray>("doc");
        // An empty expected text accepts any Unreadable fault; this is used where the wording
        // comes from Qt's parser or where only agreement matters.
        QTest::addColumn<QString>("expected");  // "readable" or the whole fault text
        QTest::addColumn<bool>("streamed");

        // Builds the exact fault text from a path and a problem through the same function the
        // readers use, so rows state only those two parts.
        const auto fault = [](const char *path, const char *what) {
            return json::unreadableText(QString::fromUtf8(path), QString::fromUtf8(what));
        };
        // A valid series reused by rows that need a good element before a faulty one.
        const QByteArray series = R"({"ticker":"A","dates":[1,2],"performance":[0,0.1]})"_ba;

        QTest::newRow("minimal") << prices(R"("series":[],"rankings":[])") << u"readable"_s << true;
        // Unknown members ("extra", the preset "XYZ"), nulls inside number arrays and a null live
        // stamp must all leave the reply readable.
        QTest::newRow("complete") << prices(R"("series":[{"ticker":"SPY","dates":[1704153600000,1704240000000,1704326400000],
            "performance":[0,null,0.1],"adjClose":[470.5,null,471],"extra":{"x":[1,{"y":null}]}}],
            "rankings":[{"ticker":"SPY","net_return":0.25,"cagr":0.1,"volatility":0.2,"sharpe_ratio":1.3,
            "period_max_drawdown":-0.1,"start_date":"2024-01-02","end_value":471,"market_cap":5e11,
            "preset_returns":{"1Y":0.2,"5Y":null,"XYZ":1}},{"ticker":"QQQ"}],
            "skipped_tickers":["ZZZ"],"data_freshness":{"latest_historical_timestamp":"2025-01-02T21:00:00Z",
            "latest_live_timestamp":null})")
                                  << u"readable"_s << true;
        QTest::newRow("whitespace, escapes and non-ASCII")
            << "\r\n { \"range\" : {\"actual_start\":\"2024-01-02\",\"actual_end\":\"2024\\/12\\/31\",\"interval\":\"1D\"} ,"
               "\t\"series\" : [ {\"tick\\u0065r\":\"\\u00c9T\\uD83D\\uDE00\xc3\xa9\",\"dates\":[ ],\"performance\":[]} ] ,"
               "\"rankings\":[] }\n"_ba
            << u"readable"_s << true;
        // Integral values written as 1.0, 1e3, -0 or 2E+2 are accepted as dates, and a 24-digit
        // performance value is still a number.
        QTest::newRow("integral numbers in other forms") << prices(R"("series":[{"ticker":"A","dates":[1.0,1e3,-0,2E+2],
            "performance":[-0.0,1e-2,123456789012345678901234]}],"rankings":[])")
                                                         << u"readable"_s << true;
        // Both "series" and "range" appear twice; only the last value counts, so the early 5 and
        // the first range are never checked.
        QTest::newRow("a repeated key counts with its last value")
            << prices(R"("series":5,"rankings":[],"series":[)" + series + R"(],"range":{"actual_start":"a","actual_end":"b","interval":"c"})")
            << u"readable"_s << true;

        QTest::newRow("no range") << R"({"series":[],"rankings":[]})"_ba << fault("range", "is missing") << true;
        // A null range is reported as missing, the same as an absent one.
        QTest::newRow("range null") << R"({"range":null,"series":[],"rankings":[]})"_ba << fault("range", "is missing") << true;
        QTest::newRow("no rankings") << prices(R"("series":[])") << fault("rankings", "is missing") << true;
        // The first "series" is a valid array, but the last value, null, is the one that counts,
        // so the key is missing.
        QTest::newRow("a repeated key whose last value is null")
            << prices(R"("series":[],"rankings":[],"series":null)") << fault("series", "is missing") << true;
        QTest::newRow("interval as number") << R"({"range":{"actual_start":"a","actual_end":"b","interval":1},"series":[],"rankings":[]})"_ba
                                            << fault("range.interval", "expected a string, found a number") << true;
        // The fault path counts from zero: second series, third date; the fractional value is
        // quoted in the text as 2.5.
        QTest::newRow("fractional date") << prices(R"("series":[)" + series + R"(,{"ticker":"B","dates":[1,2,2.5],"performance":[]}],"rankings":[])")
                                         << fault("series[1].dates[2]", "expected an integer, found 2.5") << true;
        // 9223372036854775808 is 2^63, one past the largest qint64; the number's wording comes
        // from notIntegerText so both readers word it alike.
        QTest::newRow("date beyond 64 bits") << prices(R"("series":[{"ticker":"B","dates":[9223372036854775808],"performance":[]}],"rankings":[])")
                                             << json::unreadableText(u"series[0].dates[0]"_s, json::notIntegerText(9223372036854775808.0)) << true;
        QTest::newRow("null date") << prices(R"("series":[{"ticker":"B","dates":[null],"performance":[]}],"rankings":[])")
                                   << fault("series[0].dates[0]", "expected an integer, found null") << true;
        QTest::newRow("performance as text") << prices(R"("series":[{"ticker":"B","dates":[],"performance":[1,"x"]}],"rankings":[])")
                                             << fault("series[0].performance[1]", "expected a number, found a string") << true;
        QTest::newRow("adjClose as object") << prices(R"("series":[{"ticker":"B","dates":[],"performance":[],"adjClose":{}}],"rankings":[])")
                                            << fault("series[0].adjClose", "expected an array, found an object") << true;
        QTest::newRow("series element not an object") << prices(R"("series":[[]],"rankings":[])")
                                                      << fault("series[0]", "expected an object, found an array") << true;
        QTest::newRow("return as text") << prices(R"("series":[],"rankings":[{"ticker":"A","net_return":"0.1"}])")
                                        << fault("rankings[0].net_return", "expected a number, found a string") << true;
        // The first ranking is valid, so the fault points at the second one's missing ticker.
        QTest::newRow("ranking without ticker") << prices(R"("series":[],"rankings":[{"ticker":"A"},{"cagr":1}])")
                                                << fault("rankings[1].ticker", "is missing") << true;
        // 5Y comes first in the text, but the fault named is 1Y's: preset keys are checked in
        // sorted key order, not in the order written.
        QTest::newRow("preset faults in key order") << prices(R"("series":[],"rankings":[{"ticker":"A","preset_returns":{"5Y":"x","1Y":true}}])")
                                                    << fault("rankings[0].preset_returns.1Y", "expected a number, found a boolean") << true;
        // The repeated 1Y ends as 0.1, so its earlier text value is no fault, and 2Y's array is
        // the one reported.
        QTest::newRow("preset fault overwritten by a repeated key")
            << prices(R"("series":[],"rankings":[{"ticker":"A","preset_returns":{"1Y":"x","2Y":[],"1Y":0.1}}])")
            << fault("rankings[0].preset_returns.2Y", "expected a number, found an array") << true;
        QTest::newRow("null skipped ticker") << prices(R"("series":[],"rankings":[],"skipped_tickers":["A",null])")
                                             << fault("skipped_tickers[1]", "expected a string, found null") << true;
        QTest::newRow("freshness as number") << prices(R"("series":[],"rankings":[],"data_freshness":3)")
                                             << fault("data_freshness", "expected an object, found a number") << true;
        QTest::newRow("stamp as boolean") << prices(R"("series":[],"rankings":[],"data_freshness":{"latest_live_timestamp":false})")
                                          << fault("data_freshness.latest_live_timestamp", "expected a string, found a boolean") << true;
        // The series fault comes first in the text, yet the range fault is reported, because range
        // is read before series.
        QTest::newRow("range is read before the series before it")
            << R"({"series":[{"ticker":1}],"rankings":[],"range":{"actual_start":2}})"_ba
            << fault("range.actual_start", "expected a string, found a number") << true;
        // Within a series the missing ticker is reported ahead of the performance fault written
        // before it.
        QTest::newRow("ticker is read before the performance before it")
            << prices(R"("series":[{"performance":["x"],"dates":[]}],"rankings":[])") << fault("series[0].ticker", "is missing") << true;
        // The second series also has a faulty ticker, but the fault of the first element is the
        // one reported.
        QTest::newRow("first faulty element wins") << prices(R"("series":[{"ticker":"A","dates":[],"performance":[true]},{"ticker":2}],"rankings":[])")
                                                   << fault("series[0].performance[0]", "expected a number, found a boolean") << true;

        // Both readers name the fault of the same key: keys above U+FFFF
        // (written raw or escaped) against keys just below and above the surrogates.
        QTest::newRow("preset keys above U+FFFF")
            << prices("\"series\":[],\"rankings\":[{\"ticker\":\"A\",\"preset_returns\":{\"\xee\x80\x80\":\"x\",\"\xf0\x9f\x98\x80\":\"y\"}}]")
            << QString() << true;
        QTest::newRow("escaped preset keys above U+FFFF")
            << prices(R"("series":[],"rankings":[{"ticker":"A","preset_returns":{"\ud83d\ude00":true,"\uffff":"x","\ud7ff":[]}}])")
            << QString() << true;

        // Outside the tokenizer's plain JSON: read (and worded) by Qt's parser.
        QTest::newRow("not JSON") << "<html><body>Bad gateway</body></html>"_ba << QString() << false;
        QTest::newRow("top-level array") << "[1]"_ba << QString() << false;
        QTest::newRow("truncated") << prices(R"("series":[)" + series) << QString() << false;
        QTest::newRow("trailing garbage") << prices(R"("series":[],"rankings":[])") + " x" << QString() << false;
        // The range value would be a fault, but the trailing comma makes the text invalid, so the
        // streaming reader defers instead of reporting range.
        QTest::newRow("fault before a syntax error") << R"({"range":5,"series":[],"rankings":[],})"_ba << QString() << false;
        // 1e400 overflows a double; the reply is unreadable in Qt's words.
        QTest::newRow("number out of range") << prices(R"("series":[],"rankings":[{"ticker":"A","cagr":1e400}])") << QString() << false;
        // "1." is not valid JSON, so streaming defers, but Qt reads it and the reply is readable.
        QTest::newRow("number Qt accepts and JSON does not") << prices(R"("series":[],"rankings":[{"ticker":"A","cagr":1.}])")
                                                             << u"readable"_s << false;
        // A byte order mark before the document is left to Qt and accepted, unlike the mark inside
        // strings that pricesKeepALeadingMark checks.
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + prices(R"("series":[],"rankings":[])") << u"readable"_s << false;
        QTest::newRow("lone surrogate") << prices(R"("series":[],"rankings":[{"ticker":"\ud800"}])") << u"readable"_s << false;
        QTest::newRow("raw tab in a string") << prices("\"series\":[],\"rankings\":[{\"ticker\":\"A\tB\"}]") << u"readable"_s << false;
        QTest::newRow("invalid UTF-8") << prices("\"series\":[],\"rankings\":[{\"ticker\":\"\xed\xa0\x80\"}]") << QString() << false;
        // 600 nested arrays in an unknown member are deferred to Qt, which reads the reply.
        QTest::newRow("deep nesting") << prices(R"("series":[],"rankings":[],"x":)" + QByteArray(600, '[') + QByteArray(600, ']'))
                                      << u"readable"_s << false;
    }

    void pricesReaders()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, expected);
        QFETCH(bool, streamed);

        // The document reader is the reference that the other two results must match.
        const Result<PricesResponse> dom = PricesResponse::fromJsonDocument(doc);
        // An absent optional means the streaming reader declined the input; it must decline
        // exactly the rows marked as not streamed.
        const std::optional<Result<PricesResponse>> stream = readPricesStreaming(doc, PricesResponse::maxDecodedBytes);
        QCOMPARE(stream.has_value(), streamed);
        const Result<PricesResponse> fast = PricesResponse::fromJson(doc);
        // Text is compared first so a mismatch prints both faults; the equality check that follows
        // also covers the values.
        QCOMPARE(resultText(fast), resultText(dom));
        QVERIFY(fast == dom);
        // The expected text is checked on the document reader alone; fromJson already had to match
        // that reader.
        if (!expected.isEmpty())
            QCOMPARE(resultText(dom), expected);
        else
            QVERIFY(!dom && dom.error().kind == Failure::Kind::Unreadable);
    }

    // Records that would hold more than the reader's budget are refused for
    // that, in words that name it, not the reply's own size.
    void refusalNamesTheBudget()
    {
        // 200001 dates take about 400 KB as text, but read as 8-byte integers they need about 1.6
        // MB, more than the 1 MB budget.
        const QByteArray doc = prices(R"("series":[{"ticker":"A","performance":[],"dates":[)" + QByteArray("0,").repeated(200000)
                                      + R"(0]}],"rankings":[])");
        // A budget of 1 << 20 bytes, 1048576, is worded as "1 MB" in the refusal.
        const auto stream = readPricesStreaming(doc, 1 << 20);
        // The streaming reader refuses the reply itself, with a failure, rather than deferring to
        // Qt.
        QVERIFY(stream && !*stream);
        QCOMPARE(stream->error().text, u"The server's reply would take more than 1 MB of memory once read; it was refused."_s);
    }

    // A U+FEFF that opens a string is part of it (a name may start with
    // one): both readers keep it, written raw or escaped, in values and keys.
    void pricesKeepALeadingMark_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("raw") << "\xef\xbb\xbf"_ba;
        QTest::newRow("escaped") << R"(\ufeff)"_ba;
    }

    void pricesKeepALeadingMark()
    {
        QFETCH(QByteArray, mark);
        // The mark opens a series ticker, a ranking ticker, a preset key and a skipped ticker,
        // covering string values and keys in both readers.
        const QByteArray doc = prices(R"("series":[{"ticker":")" + mark + R"(A","dates":[],"performance":[]}],)"
                                      R"("rankings":[{"ticker":")" + mark + R"(A","preset_returns":{")" + mark
                                      + R"(1Y":0.5}}],"skipped_tickers":[")" + mark + R"(B"])");
        const QString marked = QChar(0xFEFF) + u"A"_s;
        const auto dom = PricesResponse::fromJsonDocument(doc);
        const auto stream = readPricesStreaming(doc, PricesResponse::maxDecodedBytes);
        // Both readers must read the reply; stream must hold a value and that value must be
        // readable.
        QVERIFY(dom && stream && *stream);
        // The same checks run on each reader's result in turn.
        for (const PricesResponse &r : {*dom, **stream}) {
            QCOMPARE(r.series.at(0).ticker, marked);
            QCOMPARE(r.rankings.at(0).ticker, marked);
            QCOMPARE(r.rankings.at(0).presetReturns->keys(), QStringList{QChar(0xFEFF) + u"1Y"_s});
            QCOMPARE(r.skippedTickers, std::optional(QStringList{QChar(0xFEFF) + u"B"_s}));
        }
        // Beyond the marked texts, the two readers must agree on the whole record.
        QVERIFY(**stream == *dom);
    }

    void pricesValues()
    {
        // adjClose has two entries for three dates, and the second ranking has only a ticker; both
        // are accepted as written.
        const auto r = PricesResponse::fromJson(prices(R"("series":[{"ticker":"SPY","dates":[1704153600000,1704240000000,1704326400000],
            "performance":[0,null,0.1],"adjClose":[470.5,null]}],
            "rankings":[{"ticker":"SPY","net_return":0.25,"preset_returns":{"1Y":0.2,"5Y":null}},{"ticker":"QQQ"}])"));
        QVERIFY(r);
        QCOMPARE(r->range.interval, u"1D"_s);
        QCOMPARE(r->series.size(), size_t(1));
        const TickerSeries &s = r->series[0];
        QCOMPARE(s.dates, (std::vector<qint64>{1704153600000, 1704240000000, 1704326400000}));
        // A null in performance stays as an empty entry in its place, so positions still line up
        // with dates.
        QCOMPARE(s.performance, (std::vector<OptionalNumber>{0.0, std::nullopt, 0.1}));
        QCOMPARE(*s.adjClose, (std::vector<OptionalNumber>{470.5, std::nullopt}));
        QCOMPARE(r->rankings[0].presetReturns->value(u"1Y"_s), std::optional(0.2));
        // 5Y is null yet kept as a key, so a null return is told apart from one that was never
        // sent.
        QVERIFY(r->rankings[0].presetReturns->contains(u"5Y"_s));
        // Every optional field of a ranking that sends only a ticker stays absent.
        QCOMPARE(r->rankings[1], TickerRanking{u"QQQ"_s});
        // Absent skipped tickers and freshness stay absent rather than empty.
        QVERIFY(!r->skippedTickers && !r->dataFreshness);
    }

    // Numbers in every written form come out bit for bit as Qt reads them.
    void numbersReadAsQtReadsThem()
    {
        // A fixed seed makes every run read the same 60000 numbers, so a failure repeats.
        QRandomGenerator rng(42);
        QByteArray values;
        for (int i = 0; i < 60000; ++i) {
            // The exponent runs from −40 to 39, so magnitudes span from about 1e-40 to below 1e39.
            const double magnitude = std::pow(10.0, int(rng.bounded(80)) - 40) * rng.generateDouble();
            const char format = "gef"[rng.bounded(3)];
            // Precision runs from 0 to 17 digits, in plain, exponent or shortest form, with a
            // random sign.
            QByteArray text = QByteArray::number(rng.bounded(2) ? -magnitude : magnitude, format, int(rng.bounded(18)));
            // One value in ten is instead a 64-bit integer shifted right by 0 to 63 bits, covering
            // integers of every length.
            if (rng.bounded(10) == 0)
                text = QByteArray::number(qint64(rng.generate64()) >> rng.bounded(64));
            values += (i ? "," : "") + text;
        }
        const QByteArray doc = prices(R"("series":[{"ticker":"A","dates":[],"performance":[)" + values + "]}],\"rankings\":[]");
        const auto dom = PricesResponse::fromJsonDocument(doc);
        const auto stream = readPricesStreaming(doc, PricesResponse::maxDecodedBytes);
        QVERIFY(dom && stream && *stream);
        const auto &expected = dom->series[0].performance;
        const auto &actual = (*stream)->series[0].performance;
        QCOMPARE(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Bit patterns are compared, which is stricter than QCOMPARE's fuzzy double comparison
            // and catches a sign of zero or a last-bit rounding difference; the message prints the
            // index and both values to 17 digits.
            if (std::bit_cast<quint64>(*actual[i]) != std::bit_cast<quint64>(*expected[i]))
                QFAIL(qPrintable(u"%1: %2 read as %3"_s.arg(i).arg(*expected[i], 0, 'g', 17).arg(*actual[i], 0, 'g', 17)));
        }
    }

    // Random replies, mostly well-formed with faults of every kind in every
    // place, some broken byte by byte: both readers must always agree.
    void pricesReadersAgreeOnRandomReplies()
    {
        // A fixed seed keeps the 10000 replies, and so the counts checked at the end, the same on
        // every run.
        QRandomGenerator rng(20250102);
        int streamedFaults = 0, streamedReadable = 0, deferred = 0;
        for (int n = 0; n < 10000; ++n) {
            QByteArray doc = randomReply(rng);
            // One reply in six is broken by a byte removed, a byte inserted or the tail cut off.
            if (rng.bounded(6) == 0)
                doc = corrupt(doc, rng);
            const auto dom = PricesResponse::fromJsonDocument(doc);
            const auto stream = readPricesStreaming(doc, PricesResponse::maxDecodedBytes);
            // A deferred reply has no streaming result to compare, so it is only counted.
            if (!stream) {
                ++deferred;
                continue;
            }
            // Both the fault text and the full records must match, so agreeing faults alone are
            // not enough.
            if (resultText(*stream) != resultText(dom) || !(*stream == dom))
                QFAIL(qPrintable(u"readers disagree on %1\nstreaming: %2\ndocument:  %3"_s.arg(QString::fromUtf8(doc),
                                                                                               resultText(*stream), resultText(dom))));
            // Each compared reply is counted by the document reader's outcome.
            ++(dom ? streamedReadable : streamedFaults);
        }
        qInfo("streamed: %d readable, %d faulty; left to Qt: %d", streamedReadable, streamedFaults, deferred);
        // The floors show that the generator drives the streaming reader through many readable
        // replies and through many faults, not only through deferrals.
        QVERIFY(streamedReadable > 500);
        QVERIFY(streamedFaults > 5000);
    }

private:
    // Picks one of the options with equal odds.
    static QByteArray pick(QRandomGenerator &rng, std::initializer_list<const char *> options)
    {
        return QByteArray(*(options.begin() + rng.bounded(int(options.size()))));
    }

    // Plain numbers, edge cases, and rarely one that is not plain JSON.
    static QByteArray randomNumber(QRandomGenerator &rng)
    {
        // One call in 40 gives a number that is out of range or not written as plain JSON.
        if (rng.bounded(40) == 0)
            return pick(rng, {"1e400", "1e-400", "2e-324", "1.", ".5", "01", "-", "1e", "+1", "0x10", "1.5.2"});
        // Two calls in three give an integer from −1000000 to 999999, half of them with up to
        // three digits after a point, such as -12.5.
        if (rng.bounded(3))
            return QByteArray::number(rng.bounded(2000000) - 1000000) + (rng.bounded(2) ? "" : "." + QByteArray::number(rng.bounded(1000)));
        // The rest sit at the edges: the 64-bit integer limits and one past them, subnormals, the
        // largest double and signed zeros.
        return pick(rng, {"0", "-0", "-0.0", "1e3", "1E-2", "2.5e+1", "9223372036854775807", "9223372036854775808",
                          "-9223372036854775808", "-9223372036854775809", "123456789012345678901234", "5e-324", "3e-324",
                          "1e-310", "1.0", "0.1", "1.7976931348623157e308"});
    }

    static QByteArray randomString(QRandomGenerator &rng)
    {
        // One call in 40 gives a malformed string: lone surrogates, a raw tab, a bad escape,
        // invalid UTF-8 or no closing quote.
        if (rng.bounded(40) == 0)
            return pick(rng, {"\"\\ud800\"", "\"\\udc00\"", "\"tab\there\"", "\"\\x\"", "\"\xff\"", "\"\xed\xa0\x80\"",
                              "\"\xc0\xaf\"", "\"unterminated"});
        return pick(rng, {"\"SPY\"", "\"\"", "\"2024-01-02\"", "\"\\u0041\\n\\\"\\/\"", "\"\xc3\xa9\"", "\"\\ud83d\\ude00\"",
                          "\"\xf0\x9f\x98\x80\"", "\"\xef\xbf\xbe\"", "\"\\u0000\"", "\"\\uFFFF\""});
    }

    // Past depth 2 only cases 0–4 can come up, so no arrays or objects are nested deeper; numbers
    // take two of the cases and so are twice as likely as any other scalar.
    static QByteArray randomValue(QRandomGenerator &rng, int depth = 0)
    {
        switch (rng.bounded(depth > 2 ? 5 : 7)) {
        case 0: return "null";
        case 1: return rng.bounded(2) ? "true" : "false";
        case 2:
        case 3: return randomNumber(rng);
        case 4: return randomString(rng);
        case 5: {
            QByteArray out = "[";
            for (int i = 0, n = int(rng.bounded(3)); i < n; ++i)
                out += (i ? "," : "") + randomValue(rng, depth + 1);
            return out + "]";
        }
        default: {
            QByteArray out = "{";
            for (int i = 0, n = int(rng.bounded(3)); i < n; ++i)
                out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + randomValue(rng, depth + 1);
            return out + "}";
        }
        }
    }

    // A member that is mostly right: sometimes null, missing, of another
    // type, repeated, or under an escaped key.
    static QByteArray member(QRandomGenerator &rng, const QByteArray &key, const QByteArray &good)
    {
        // 35 calls in 40 give the good member; the rest test the readers' handling of each
        // departure.
        const QByteArray name = "\"" + key + "\":";
        switch (rng.bounded(40)) {
        // An empty member is dropped by object(), so the key goes missing.
        case 0: return {};
        case 1: return name + "null";
        case 2: return name + randomValue(rng);
        // The bad value comes first and the good one last, so the member should still read as
        // good.
        case 3: return name + randomValue(rng) + "," + name + good;
        case 4: return name + good + "," + name + randomValue(rng);
        case 5: // the same key with its second character escaped
            if (uchar(key.at(1)) < 0x80)
                return "\"" + key.left(1) + "\\u00" + QByteArray::number(uchar(key.at(1)), 16) + key.mid(2) + "\":" + good;
            return name + good;
        default: return name + good;
        }
    }

    // Builds an object from the members that are present, sometimes adding an unknown member and
    // mixing up the key order.
    static QByteArray object(QRandomGenerator &rng, const QList<QByteArray> &members)
    {
        QList<QByteArray> present;
        for (const QByteArray &m : members) {
            if (!m.isEmpty())
                present.append(m);
        }
        if (rng.bounded(8) == 0)
            present.append("\"unknown\":" + randomValue(rng));
        // Each position from the end is swapped, one time in three, with a random position at or
        // before it.
        for (qsizetype i = present.size() - 1; i > 0; --i) // keys in any order
            if (rng.bounded(3) == 0)
                present.swapItemsAt(i, rng.bounded(int(i + 1)));
        return "{" + present.join(',') + "}";
    }

    // An array of up to five entries: one in 20 is any value (a type fault), nulls take rolls 1–3
    // when allowed, and otherwise rolls up to 5 give a random number.
    static QByteArray numbers(QRandomGenerator &rng, bool integers, bool nulls)
    {
        QByteArray out = "[";
        for (int i = 0, n = int(rng.bounded(6)); i < n; ++i) {
            out += i ? "," : "";
            const int roll = int(rng.bounded(20));
            if (roll == 0)
                out += randomValue(rng);
            else if (nulls && roll < 4)
                out += "null";
            else if (roll < 6)
                out += randomNumber(rng);
            else
                out += QByteArray::number(integers ? qint64(1704153600000) + i * 86400000 : rng.generateDouble(), 'g', 17);
        }
        return out + "]";
    }

    // Up to three elements, with one in 30 replaced by a random value of any type.
    static QByteArray list(QRandomGenerator &rng, const std::function<QByteArray()> &element)
    {
        QByteArray out = "[";
        for (int i = 0, n = int(rng.bounded(4)); i < n; ++i)
            out += (i ? "," : "") + (rng.bounded(30) == 0 ? randomValue(rng) : element());
        return out + "]";
    }

    static QByteArray randomReply(QRandomGenerator &rng)
    {
        // Nine texts in ten are a plain "X" and nine numbers in ten are 0.5, so most replies are
        // readable and faults stay rare enough to be compared one by one.
        const auto text = [&] { return rng.bounded(10) ? QByteArray("\"X\"") : randomString(rng); };
        const auto number = [&] { return rng.bounded(10) ? QByteArray("0.5") : randomNumber(rng); };
        const QByteArray range = object(rng, {member(rng, "actual_start", text()), member(rng, "actual_end", text()),
                                              member(rng, "interval", text())});
        const QByteArray series = list(rng, [&] {
            return object(rng, {member(rng, "ticker", text()), member(rng, "dates", numbers(rng, true, false)),
                                member(rng, "performance", numbers(rng, false, true)),
                                member(rng, "adjClose", numbers(rng, false, true))});
        });
        const QByteArray rankings = list(rng, [&] {
            // The last preset key is non-ASCII, which member() never escapes.
            const QByteArray presets = object(rng, {member(rng, "1Y", number()), member(rng, "5Y", number()),
                                                    member(rng, "YTD", number()), member(rng, "\xc3\xa9", number())});
            return object(rng, {member(rng, "ticker", text()), member(rng, "net_return", number()),
                                member(rng, "cagr", number()), member(rng, "sharpe_ratio", number()),
                                member(rng, "start_date", text()), member(rng, "preset_returns", presets)});
        });
        const QByteArray freshness = object(rng, {member(rng, "latest_historical_timestamp", text()),
                                                  member(rng, "latest_live_timestamp", text())});
        // Each top-level member goes through member() like the inner ones, so the range, series or
        // rankings themselves may be missing, null or repeated.
        return object(rng, {member(rng, "range", range), member(rng, "series", series),
                            member(rng, "rankings", rankings), member(rng, "skipped_tickers", list(rng, text)),
                            member(rng, "data_freshness", freshness)});
    }

    static QByteArray corrupt(QByteArray doc, QRandomGenerator &rng)
    {
        // Generated replies are at least "{}", so the size passed to bounded() is never zero.
        const int at = int(rng.bounded(int(doc.size())));
        switch (rng.bounded(3)) {
        // The three cases remove one byte, insert a token that often breaks the syntax, or keep
        // only the first bytes, which truncates the reply.
        case 0: return doc.remove(at, 1);
        case 1: return doc.insert(at, pick(rng, {",", "]", "}", "\"", ":", " ", "\\", "x", "0", "\x01"}));
        default: return doc.left(at);
        }
    }
};

// These tests only read bytes and records, so no GUI application is created.
QTEST_GUILESS_MAIN(TestMarketRecords)
#include "tst_marketrecords.moc"
