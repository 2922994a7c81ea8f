// Proof key values, the sign-in page address and the service origins.
#include "account/BrowserSignIn.h"
#include "account/Endpoints.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace kv;

// Checks the browser sign-in helpers and the service endpoint settings through their results
// alone. Each slot ending in _data adds rows, and QTest runs the slot of the same name without the
// suffix once per row. The proof key slots check the challenge, and the length, alphabet and
// spread of random values. The page address slots check scheme, host, path, and the order and
// escaping of four query items. The environment slots set one variable per pass and give the other
// a good local origin, so each variable's error can be seen on its own.
class TestBrowserSignIn : public QObject {
    Q_OBJECT
private slots:
    void challengeFollowsS256()
    {
        // The worked example of RFC 7636, appendix B.
        QCOMPARE(browserSignIn::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void randomValuesAreUnpaddedBase64Url_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("length");
        // 32 bytes make ten full 3-byte groups (40 characters) plus 2 bytes left over, which take
        // 3 more characters once padding is dropped, giving 43.
        QTest::newRow("verifier") << 32 << 43;
        // 24 bytes are exactly eight 3-byte groups, so the result is 32 characters and padding
        // would never have appeared.
        QTest::newRow("state") << 24 << 32;
    }

    void randomValuesAreUnpaddedBase64Url()
    {
        QFETCH(int, bytes);
        QFETCH(int, length);
        // The pattern is anchored at both ends, so a single '=', '+' or '/' anywhere in the value
        // fails the match.
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString value = browserSignIn::randomURLSafe(bytes);
            QCOMPARE(value.size(), length);
            QVERIFY2(alphabet.match(value).hasMatch(), qPrintable(value));
            seen.insert(value);
        }
        // A repeated value would shrink the set below 200 and fail this comparison.
        QCOMPARE(seen.size(), 200);
        // The value is the encoding of exactly `bytes` bytes.
        QCOMPARE(QByteArray::fromBase64(browserSignIn::randomURLSafe(bytes).toLatin1(),
                                        QByteArray::Base64UrlEncoding).size(),
                 bytes);
    }

    void pageAddressCarriesFourItemsInOrder_data()
    {
        QTest::addColumn<QUrl>("web");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("origin") << QUrl(QStringLiteral("https://web.example")) << QStringLiteral("/connect/mac");
        // The base path's trailing slash appears once: /base/ with connect/mac gives
        // /base/connect/mac, not a doubled slash.
        QTest::newRow("origin with a path") << QUrl(QStringLiteral("http://127.0.0.1:8080/base/"))
                                            << QStringLiteral("/base/connect/mac");
    }

    void pageAddressCarriesFourItemsInOrder()
    {
        QFETCH(QUrl, web);
        QFETCH(QString, expectedPath);
        // Holds an apostrophe, space, ampersand, plus, equals, a non-ASCII letter, slash and
        // question mark, any of which could split or bend a query item if left unescaped.
        const QString name = QStringLiteral("Anna's PC & co+1 = ü/x?");
        const QUrl url = browserSignIn::pageUrl(web, QStringLiteral("CH"), QStringLiteral("ST"), 49152, name);
        QCOMPARE(url.scheme(), web.scheme());
        QCOMPARE(url.host(), web.host());
        QCOMPARE(url.path(), expectedPath);
        const QUrlQuery query(url);
        // FullyDecoded turns the escapes back, so the name can be compared with the original
        // string.
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0], qMakePair(QStringLiteral("challenge"), QStringLiteral("CH")));
        QCOMPARE(items[1], qMakePair(QStringLiteral("state"), QStringLiteral("ST")));
        QCOMPARE(items[2], qMakePair(QStringLiteral("port"), QStringLiteral("49152")));
        QCOMPARE(items[3], qMakePair(QStringLiteral("name"), name));
        // What the browser is given: the name is escaped, nothing else needs it.
        const QByteArray encoded = url.toEncoded();
        // Compared on the raw bytes to pin the exact escaping, including the plus as %2B, which
        // form decoding would otherwise read as a space.
        QVERIFY2(encoded.endsWith("?challenge=CH&state=ST&port=49152&name=Anna%27s%20PC%20%26%20co%2B1%20%3D%20%C3%BC%2Fx%3F"),
                 encoded.constData());
    }

    void computerNameIsNeverEmpty() { QVERIFY(!browserSignIn::computerName().isEmpty()); }

    void endpointsFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QUrl>("expected"); // empty: a configuration error
        // An unset variable gives the built-in origin, while each row with an empty expected URL
        // must produce an error instead.
        QTest::newRow("unset") << QByteArray() << false << Endpoints::builtInSessionAPI();
        QTest::newRow("local") << QByteArray("http://127.0.0.1:9000") << true << QUrl(QStringLiteral("http://127.0.0.1:9000"));
        QTest::newRow("not absolute") << QByteArray("localhost/api") << true << QUrl();
        QTest::newRow("empty") << QByteArray("") << true << QUrl();
        QTest::newRow("not http") << QByteArray("ftp://127.0.0.1/") << true << QUrl();
        QTest::newRow("malformed") << QByteArray("http://exa mple.com") << true << QUrl();
    }

    // A malformed origin is a configuration error that names the variable,
    // never a silent fall back to the built-in origin; each variable on its own.
    void endpointsFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(QUrl, expected);
        // Each row runs twice, once per variable, so both variables are held to the same rules.
        for (const char *name : {"KESTRELVIEW_SESSION_API", "KESTRELVIEW_WEB"}) {
            const bool isSession = qstrcmp(name, "KESTRELVIEW_SESSION_API") == 0;
            const char *other = isSession ? "KESTRELVIEW_WEB" : "KESTRELVIEW_SESSION_API";
            // Kept in an optional so a guard is only created when the row sets a value; the unset
            // row calls qunsetenv instead.
            std::optional<test::ScopedEnv> tested;
            if (set)
                tested.emplace(name, value);
            else
                qunsetenv(name);
            // The other variable gets a valid local origin, so any error seen here can only come
            // from the variable under test.
            const test::ScopedEnv good(other, "http://127.0.0.1:9001");
            const Endpoints endpoints = Endpoints::fromEnvironment();
            const QUrl builtIn = isSession ? Endpoints::builtInSessionAPI() : Endpoints::builtInWeb();
            // The unset row stores the built-in session origin as a marker; on the web pass it is
            // swapped for the built-in web origin.
            const QUrl wanted = expected == Endpoints::builtInSessionAPI() ? builtIn : expected;
            QCOMPARE(isSession ? endpoints.sessionAPI : endpoints.web, wanted);
            QCOMPARE(isSession ? endpoints.web : endpoints.sessionAPI, QUrl(QStringLiteral("http://127.0.0.1:9001")));
            const auto error = isSession ? endpoints.sessionAPIError : endpoints.webError;
            // The other variable's error must stay empty, which shows errors are kept per
            // variable.
            QVERIFY(!(isSession ? endpoints.webError : endpoints.sessionAPIError));
            // An error is present exactly when the expected URL is empty, which holds for the four
            // bad-value rows.
            QCOMPARE(error.has_value(), expected.isEmpty());
            if (error)
                QVERIFY2(error->contains(QLatin1String(name)) && error->contains(QString::fromUtf8(value)),
                         qPrintable(*error));
        }
    }

    void builtInOriginsAreHttps()
    {
        for (const QUrl &url : {Endpoints::builtInSessionAPI(), Endpoints::builtInWeb()}) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QVERIFY(url.path().isEmpty());
        }
    }

    void appendingPath_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare origin") << QUrl(QStringLiteral("http://h:1")) << QStringLiteral("account/info")
                                     << QStringLiteral("http://h:1/account/info");
        // A trailing slash on the origin does not lead to a double slash.
        QTest::newRow("slash origin") << QUrl(QStringLiteral("http://h/")) << QStringLiteral("device/token")
                                      << QStringLiteral("http://h/device/token");
        QTest::newRow("origin with path") << QUrl(QStringLiteral("https://h/api/v1")) << QStringLiteral("account/info")
                                          << QStringLiteral("https://h/api/v1/account/info");
        // The appended text is treated purely as path, so its '?' becomes %3F instead of starting
        // a query.
        QTest::newRow("question mark is a path character")
            << QUrl(QStringLiteral("http://h")) << QStringLiteral("a?b") << QStringLiteral("http://h/a%3Fb");
    }

    void appendingPath()
    {
        QFETCH(QUrl, origin);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // FullyEncoded makes the expected strings show every escape exactly.
        QCOMPARE(kv::appendingPath(origin, path).toString(QUrl::FullyEncoded), expected);
    }
};

QTEST_GUILESS_MAIN(TestBrowserSignIn)
#include "tst_browsersignin.moc"
