/*
 * Checks the support helpers: the version line built from a short version, a build number and a
 * commit; the mail address that writes to support; opening that address through desktop services;
 * and when an updater exists. UrlRecorder catches opens of one scheme, so no real mail application
 * or browser starts. Some tests use fixed inputs, and others use the values this build was
 * configured with.
 */
#include "platform/Updater.h"
#include "ui/shell/Support.h"

#include "support/UrlRecorder.h"

#include "BuildInfo.h"

#include <QDesktopServices>
#include <QSysInfo>
#include <QTest>
#include <QUrlQuery>

using namespace kv;
using kv::test::UrlRecorder;
using namespace Qt::StringLiterals;

namespace {

std::optional<QString> opt(const char *text)
{
    // A null pointer becomes no value and anything else becomes its UTF-8 text, so a row can say
    // which parts are missing.
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestSupport : public QObject {
    Q_OBJECT

private slots:
    void versionLine_data()
    {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<std::optional<QString>>("commit");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << opt("2.1") << opt("57") << opt("9b0e") << u"Version 2.1 (57, 9b0e)"_s;
        // Without a commit, only the build number stays in the parentheses.
        QTest::newRow("no commit") << opt("2.1") << opt("57") << opt(nullptr) << u"Version 2.1 (57)"_s;
        // The build number decides whether the parentheses appear at all; without it, the commit
        // is dropped too.
        QTest::newRow("no build hides the commit") << opt("2.1") << opt(nullptr) << opt("9b0e") << u"Version 2.1"_s;
        QTest::newRow("nothing") << opt(nullptr) << opt(nullptr) << opt(nullptr) << u"Version dev"_s;
        // Without a short version, the word dev stands in, and a build number still shows.
        QTest::newRow("build without version") << opt(nullptr) << opt("57") << opt(nullptr) << u"Version dev (57)"_s;
    }
    void versionLine()
    {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        QFETCH(std::optional<QString>, commit);
        QFETCH(QString, line);
        QCOMPARE(Support::versionLine({shortVersion, build, commit}), line);
    }

    void thisBuildsVersion()
    {
        const auto version = Support::BuildVersion::current();
        // The current short version is this build's configured version text.
        QCOMPARE(version.shortVersion, QString::fromUtf8(build::version));
        QVERIFY(Support::versionLine().startsWith(u"Version "_s + QString::fromUtf8(build::version)));
        // Empty configure values count as missing, never as "()".
        QVERIFY(!Support::versionLine().contains(u"()"_s));
        QVERIFY(!Support::versionLine().contains(u", )"_s));
    }

    void mailIsAddressedAndSigned()
    {
        // The first argument is the version line and the second is the system description that
        // ends the body.
        const QUrl url = Support::mailUrl(u"Version 2.1 (57, 9b0e)"_s, u"Debian GNU/Linux 12 (bookworm)"_s);
        QCOMPARE(url.scheme(), u"mailto"_s);
        QCOMPARE(url.path(), u"support@kestrelview.com"_s);
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].first, u"subject"_s);
        QCOMPARE(items[0].second, u"Kestrelview"_s);
        QCOMPARE(items[1].first, u"body"_s);
        // The body has two empty lines for the user to write in, a line with an em dash, the
        // product name followed by the version line, and then the system.
        QCOMPARE(items[1].second,
                 u"\n\n\u2014\nKestrelview Version 2.1 (57, 9b0e)\nDebian GNU/Linux 12 (bookworm)"_s);
        QVERIFY(!url.toString().contains(u"Mac"_s));
    }

    void mailSurvivesCharactersThatMeanSomethingInAnAddress()
    {
        const QString system = u"Some OS & Co = 1+1 #5 %20 ?"_s;
        const QUrl url = Support::mailUrl(u"Version dev"_s, system);
        // The address is encoded and parsed again, as a mail application would receive it; the &,
        // =, +, #, % and ? in the system text must come back unchanged and must not add query
        // items.
        const QUrl reread(QString::fromUtf8(url.toEncoded()));
        const QString body = QUrlQuery(reread).queryItemValue(u"body"_s, QUrl::FullyDecoded);
        QVERIFY2(body.endsWith(u'\n' + system), qPrintable(body));
        QCOMPARE(QUrlQuery(reread).queryItems().size(), 2);
    }

    void composeOpensTheMailApplication()
    {
        UrlRecorder opened(u"mailto"_s);
        Support::compose();

        // compose opens exactly one mailto address.
        QCOMPARE(opened.urls.size(), 1);
        const QUrl &url = opened.urls.first();
        QCOMPARE(url.path(), QString(Support::address));
        const QString body = QUrlQuery(url).queryItemValue(u"body"_s, QUrl::FullyDecoded);
        const QStringList lines = body.split(u'\n');
        // The body has five lines: two empty ones, the dash, the version and the system.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].isEmpty() && lines[1].isEmpty());
        QCOMPARE(lines[2], u"\u2014"_s);
        QCOMPARE(lines[3], u"Kestrelview "_s + Support::versionLine());
        // The last line is the running system's pretty product name.
        QCOMPARE(lines[4], QSysInfo::prettyProductName());
    }

    void updaterOnlyForANamedFeed_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("screenshot");
        QTest::addColumn<bool>("exists");
        // Only an http or https feed gives an updater, and never in screenshot mode; an empty
        // feed, a bare word or a file address gives none.
        QTest::newRow("no feed") << QString() << false << false;
        QTest::newRow("feed") << u"https://kestrelview.com/releases/linux"_s << false << true;
        QTest::newRow("feed in screenshot mode") << u"https://kestrelview.com/releases/linux"_s << true << false;
        QTest::newRow("not an address") << u"releases"_s << false << false;
        QTest::newRow("not the web") << u"file:///etc/passwd"_s << false << false;
    }
    void updaterOnlyForANamedFeed()
    {
        QFETCH(QString, feed);
        QFETCH(bool, screenshot);
        QFETCH(bool, exists);
        const auto updater = Updater::make(feed, screenshot);
        QCOMPARE(bool(updater), exists);
        if (!updater)
            return;
        UrlRecorder opened(u"https"_s);
        // Checking for updates opens the feed address itself, caught here by the https recorder.
        updater->checkForUpdates();
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(feed)});
    }

    void thisBuildHasAnUpdaterOnlyWhenItNamesAFeed()
    {
        // Whether the shared updater exists follows whether this build's configured feed starts
        // with http.
        QCOMPARE(Updater::shared() != nullptr, QString::fromUtf8(build::updateFeed).startsWith(u"http"_s));
    }
};

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
