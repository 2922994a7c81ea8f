// The settings form against a real store, the fake session API on 127.0.0.1
// and a throw-away keyring.
#include "model/Contrast.h"
#include "platform/CredentialStore.h"
#include "store/FeatureFlags.h"
#include "store/StoreHarness.h"
#include "support/FakeSessionApi.h"
#include "support/PaintedText.h"
#include "support/UrlRecorder.h"
#include "ui/rankings/MultiPeriodChips.h"
#include "ui/shell/FeatureFlagsSection.h"
#include "ui/shell/SceneWindows.h"
#include "ui/shell/SettingsView.h"
#include "ui/shell/Support.h"
#include "ui/common/Appearance.h"

#include <QApplication>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Status = AccountService::Status;

namespace {

// Feature rows as comma-separated text: a header naming the columns key, access, title and
// description, then one row for floatingWidget with free access and an empty description.
const QString featureList = u"key,access,title,description\nfloatingWidget,free,Floating widgets,\n"_s;

// Gathers the text of every QLabel and then every QPushButton that would be visible if the view
// were shown, so widgets hidden by the form's state drop out. Callers only test membership, so the
// order does not matter.
QStringList visibleTexts(const QWidget &view)
{
    QStringList texts;
    for (auto *label : view.findChildren<QLabel *>())
        if (label->isVisibleTo(&view))
            texts << label->text();
    for (auto *button : view.findChildren<QPushButton *>())
        if (button->isVisibleTo(&view))
            texts << button->text();
    return texts;
}

// Looks the button up by object name among all descendants; it yields null when no child has that
// name.
QPushButton *button(const QWidget &view, const QString &name) { return view.findChild<QPushButton *>(name); }

// Writes a rendering of the widget as a PNG in the system temp folder and logs its path. A failed
// write fails the running test, but QVERIFY only returns from this helper.
void save(QWidget &view, const QString &name)
{
    const QString path = QDir::temp().filePath(name);
    QVERIFY(view.grab().save(path));
    qInfo("rendered %s", qPrintable(path));
}

} // namespace

// init gives each test function its own store harness and fake session server, and cleanup drops
// both, so no state carries from one test to the next.
class TestSettingsView : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    // Its origin becomes the harness's sessionAPI in init, so the store's account talks to this
    // local server.
    std::unique_ptr<FakeSessionApi> m_api;

    // The registry is built from featureList over the harness's defaults. The view is handed only
    // a raw pointer to it, so callers keep the returned object alive for as long as the view.
    std::unique_ptr<FeatureFlags> flags(bool developmentBuild) const
    {
        return std::make_unique<FeatureFlags>(FeatureFlags::rowsFromText(featureList), developmentBuild,
                                              *m_harness->defaults, FeatureFlags::Environment{});
    }

    // A sign-in as an earlier run left it: the token in the keyring, the
    // address (when known) in the account file.
    Store &openSignedIn(const std::optional<QString> &email)
    {
        const QString token = u"tok-settings"_s;
        // The fake server knows this token, so the stored sign-in opens as signedIn, and
        // revokedTokens can report it after a sign-out.
        m_api->issueToken(token);
        m_api->setEmail(email);
        // QVERIFY returns from the enclosing function, which here must return a Store&. Inside a
        // void lambda, a failure leaves only the lambda and marks the test failed.
        [&] { QVERIFY(await(CredentialStore(m_harness->keyringService).write(token))->has_value()); }();
        // Without an address no account.json is written, so the store starts signed in but knows
        // no email.
        if (email)
            StoreHarness::writeFile(m_harness->data.file(u"account.json"_s),
                                    QJsonDocument(QJsonObject{{u"email"_s, *email}}).toJson());
        // The store opens only after the keyring and the account file are in place, so it reads
        // both at start.
        return m_harness->open();
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_api = std::make_unique<FakeSessionApi>();
        // The server must be listening before origin() names a usable address.
        QVERIFY(m_api->listen());
        m_harness->sessionAPI = m_api->origin();
        // Clears any token this keyring service holds, so tests that expect a signed-out start do
        // not pick up a sign-in left by another run.
        QVERIFY(await(CredentialStore(m_harness->keyringService).remove())->has_value());
    }
    void cleanup()
    {
        m_harness.reset();
        m_api.reset();
    }

    // The settings window closes from the keyboard: Escape, and Ctrl+W.
    void windowClosesWithItsKeys_data()
    {
        // QTest data travels as QVariant, so keys and modifiers are stored as int and cast back
        // when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("ctrl+w") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void windowClosesWithItsKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Store &store = m_harness->open();
        auto registry = flags(false);
        SettingsWindow window(store, {.defaults = m_harness->defaults.get(), .flags = registry.get()});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key goes to the focused widget when there is one, as a real keypress would, and to
        // the window otherwise.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Closing may happen through queued events, so the check polls for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    }

    void sections_data()
    {
        QTest::addColumn<bool>("developmentBuild");
        QTest::newRow("release build") << false;
        QTest::newRow("development build") << true;
    }
    void sections()
    {
        QFETCH(bool, developmentBuild);
        Store &store = m_harness->open();
        auto registry = flags(developmentBuild);
        SettingsView view(store, {.defaults = m_harness->defaults.get(), .flags = registry.get()});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.adjustSize();
        // After adjustSize, the form's own preferred width must come out at exactly 460 pixels.
        QCOMPARE(view.width(), 460);

        const QStringList texts = visibleTexts(view);
        for (const QString &text :
             {u"Kestrelview"_s, Support::versionLine(), u"Account"_s, u"Multi-period grid"_s,
              u"The periods compared side by side under the rankings."_s, u"Support"_s, u"Email"_s,
              QString(Support::address), u"Questions, bug reports or feature ideas."_s, u"Email Support…"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QCOMPARE(view.findChild<QLabel *>(u"versionLine"_s)->text(), Support::versionLine());
        QCOMPARE(view.findChild<QLabel *>(u"supportAddress"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(view.findChild<FeatureFlagsSection *>() != nullptr, developmentBuild);

        // The chips edit the compared periods.
        auto *chips = view.findChild<MultiPeriodChips *>();
        QVERIFY(chips && chips->width() >= 300);
        // Clicking the centre of the 40Y chip adds that period; the stored list must then end with
        // 40Y after 10Y.
        QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRect(Timeframe::fortyYear).center().toPoint());
        QCOMPARE(m_harness->defaults->stringValue(u"multiPeriods"_s), u"1D,1W,1M,6M,1Y,3Y,5Y,10Y,40Y"_s);

        // Catches mailto URLs the view asks to open, so no mail client starts; the URL's path is
        // the recipient address.
        UrlRecorder mail(u"mailto"_s);
        button(view, u"emailSupport"_s)->click();
        QCOMPARE(mail.urls.size(), 1);
        QCOMPARE(mail.urls.first().path(), QString(Support::address));

        // Each data row saves under its own name, so both builds' renderings are kept.
        save(view, developmentBuild ? u"kv-settings-dev.png"_s : u"kv-settings.png"_s);
    }

    void accountFollowsTheSignIn()
    {
        // Records the sign-in page URL instead of launching a browser, so the sign-in never
        // completes and stays waitingForBrowser until it is cancelled.
        UrlRecorder browser(u"http"_s); // opened on the sign-in page, never coming back
        Store &store = m_harness->open();
        SettingsView view(store, {.defaults = m_harness->defaults.get()});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.adjustSize();

        QPushButton *signIn = button(view, u"signIn"_s);
        auto signedOutForm = [&] {
            const QStringList texts = visibleTexts(view);
            // The caption names the web origin the application is set to use.
            QVERIFY(texts.contains(u"Sign in with your Kestrelview account to sync your comparison lists with "_s
                                   + store.account().endpoints().web.host() + u"."_s));
            QVERIFY(!texts.contains(u"Signed in as"_s));
            QVERIFY(!button(view, u"syncNow"_s)->isVisible() && !button(view, u"signOut"_s)->isVisible());
        };
        signedOutForm();
        QCOMPARE(signIn->text(), u"Sign In…"_s);
        QVERIFY(signIn->isEnabled());

        signIn->click();
        // The sign-in starts in the background, so both the status and the opened URL are polled
        // within backgroundLimitMs.
        QTRY_COMPARE_WITH_TIMEOUT(store.account().status(), Status::waitingForBrowser, backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, backgroundLimitMs);
        signedOutForm();
        QCOMPARE(signIn->text(), u"Waiting for Browser…"_s);
        QVERIFY(!signIn->isEnabled());
        save(view, u"kv-settings-waiting.png"_s);

        // Cancelling from the store, not the form, must still bring the button back to its idle
        // text and state.
        store.account().cancelSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(store.account().status(), Status::signedOut, backgroundLimitMs);
        QCOMPARE(signIn->text(), u"Sign In…"_s);
        QVERIFY(signIn->isEnabled());
    }

    void signedIn_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("shown");
        // The address carries markup; the label must show it literally, which the PlainText check
        // below confirms.
        QTest::newRow("address known") << std::optional(u"<i>ann</i>@example.com"_s) << u"<i>ann</i>@example.com"_s;
        // With no address known, the label shows an em dash.
        QTest::newRow("no address yet") << std::optional<QString>() << u"—"_s;
    }
    void signedIn()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, shown);
        // The status is already signedIn before any view exists, from the token and the file
        // alone.
        Store &store = openSignedIn(email);
        QCOMPARE(store.account().status(), Status::signedIn);
        SettingsView view(store, {.defaults = m_harness->defaults.get()});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.adjustSize();

        QVERIFY(visibleTexts(view).contains(u"Signed in as"_s));
        auto *address = view.findChild<QLabel *>(u"accountEmail"_s);
        QCOMPARE(address->text(), shown);
        QCOMPARE(address->textFormat(), Qt::PlainText);
        QVERIFY(!button(view, u"signIn"_s)->isVisible());
        if (email)
            save(view, u"kv-settings-signedin.png"_s);

        // Sync Now reads the account again (and so learns a missing address).
        m_api->setEmail(u"new@example.com"_s);
        // The fake server now answers with another address, so the label changing proves the
        // account was fetched again.
        button(view, u"syncNow"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(address->text(), u"new@example.com"_s, backgroundLimitMs);

        button(view, u"signOut"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(store.account().status(), Status::signedOut, backgroundLimitMs);
        QVERIFY(button(view, u"signIn"_s)->isVisible());
        QVERIFY(!visibleTexts(view).contains(u"Signed in as"_s));
        // Signing out revokes the stored token at the server exactly once.
        QCOMPARE(m_api->revokedTokens(), QStringList{u"tok-settings"_s});
    }

    // Switched to dark while open, the form looks as one opened in dark.
    void followsALightDarkSwitch()
    {
        Store &store = m_harness->open();
        // The application palette is global; it is kept here and restored below so later tests do
        // not run in dark.
        const QPalette light = QApplication::palette();
        // A form made now, in the palette of the moment.
        const auto render = [&store, this] {
            SettingsView fresh(store, {.defaults = m_harness->defaults.get()});
            fresh.resize(SettingsView::formWidth, 700);
            fresh.show();
            return fresh.grab().toImage();
        };
        SettingsView view(store, {.defaults = m_harness->defaults.get()});
        view.resize(SettingsView::formWidth, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage before = view.grab().toImage();
        QApplication::setPalette(Appearance::darkPalette());
        // Lets the palette-change events reach the view before it is grabbed again.
        QCoreApplication::processEvents();
        const QImage switched = view.grab().toImage();
        const QImage fresh = render();
        // Restored before any assertion, so a failure cannot leave the dark palette in place.
        QApplication::setPalette(light);
        QVERIFY(switched != before);
        // Counts pixels that differ between the switched view and the fresh one; both are
        // formWidth by 700, so the loop over the fresh image stays within the switched one.
        qsizetype differing = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                differing += switched.pixel(x, y) != fresh.pixel(x, y);
        // The picture is saved before the final check, so it exists when the check fails.
        save(view, u"kv-settings-switched.png"_s);
        QVERIFY2(differing == 0, qPrintable(QString::number(differing)));
    }

    // Every text of the form reads at 4.5 : 1 on what it lies on, the
    // secondary ones in the placeholder grey included (the development
    // build's feature flags too), light and dark.
    void textsRead_data() { kv::test::lightAndDarkRows(); }
    void textsRead()
    {
        QFETCH(bool, dark);
        Store &store = m_harness->open();
        auto registry = flags(true);
        SettingsView view(store, {.defaults = m_harness->defaults.get(), .flags = registry.get()});
        QVERIFY(view.findChild<FeatureFlagsSection *>());
        view.setPalette(dark ? Appearance::darkPalette() : QPalette());
        // Tall enough that every label lies inside the view, which the containment check below
        // requires.
        view.resize(SettingsView::formWidth, 2000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = kv::test::sharpImage(view);
        int measured = 0;
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            // Hidden labels and labels with only whitespace paint no text to measure.
            if (!label->isVisibleTo(&view) || label->text().trimmed().isEmpty())
                continue;
            const QRect area(label->mapTo(&view, QPoint()), label->size());
            QVERIFY2(view.rect().contains(area), qPrintable(label->text()));
            const kv::test::PaintedText text = kv::test::paintedText(image, area);
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(label->text() + u": "_s + text.describe()));
            ++measured;
        }
        // More than five labels must have been measured, so a run that finds almost no labels
        // cannot pass.
        QVERIFY(measured > 5);
    }

    void copiesTheSupportAddress()
    {
        Store &store = m_harness->open();
        SettingsView view(store, {.defaults = m_harness->defaults.get()});
        auto *copy = view.findChild<QToolButton *>(u"copyEmail"_s);
        QCOMPARE(copy->toolTip(), u"Copy email address"_s);
        // A 14-pixel rendering of the idle icon, used to tell when the copied mark shows and when
        // it is gone.
        const QImage idle = copy->icon().pixmap(14).toImage();
        // Empty mime data stands in for earlier clipboard content; the copy must replace it with
        // plain text only.
        QGuiApplication::clipboard()->setMimeData(new QMimeData); // something else was there

        copy->click();
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->formats(), QStringList{u"text/plain"_s});
        QCOMPARE(copied->text(), QString(Support::address));
        QVERIFY(view.copiedEmail());
        QVERIFY(copy->icon().pixmap(14).toImage() != idle);

        // A second copy does not keep the mark longer than the first one's
        // 1.5 s: the first one's end (brought forward here) ends it.
        const auto ends = [&view] { return view.findChildren<QTimer *>(u"copyMarkEnd"_s); };
        // Each copy makes its own copyMarkEnd timer, so one copy leaves exactly one.
        QCOMPARE(ends().size(), 1);
        QTimer *first = ends().first();
        QCOMPARE(std::chrono::milliseconds(first->interval()), SettingsView::copyMarkDuration);
        copy->click();
        QVERIFY(view.copiedEmail());
        // The second copy adds a second timer and leaves the first one running with its interval
        // unchanged.
        QCOMPARE(ends().size(), 2);
        QVERIFY(first->isActive());
        QCOMPARE(std::chrono::milliseconds(first->interval()), SettingsView::copyMarkDuration);
        // Restarting with a zero interval makes the first timer fire at once while the second is
        // still pending.
        first->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!view.copiedEmail(), 10000);
        // Once the mark ends, the icon renders the same as before the first copy.
        QCOMPARE(copy->icon().pixmap(14).toImage(), idle);
    }
};

// Builds the application object and runs every private slot of TestSettingsView as a test.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview_keyring.moc"
