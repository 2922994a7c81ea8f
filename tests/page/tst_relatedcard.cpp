// The hover card of a related ticker and the pills of the related strip.
#include "model/Contrast.h"
#include "model/RelatedCardContent.h"
#include "model/RelatedResponse.h"
#include "ui/common/Appearance.h"
#include "ui/page/MorePill.h"
#include "ui/page/RelatedCard.h"
#include "ui/page/RelatedPill.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Wraps one object in a "related" array and parses it with RelatedResponse::fromJson, as the app
// would. If parsing fails or does not give exactly one entry, qFatal stops the whole run. A broken
// fixture therefore shows up as such, not as a row mismatch further on.
RelatedTicker entry(const QByteArray &json)
{
    const auto r = RelatedResponse::fromJson("{\"related\":[" + json + "]}");
    if (!r || r->related.size() != 1)
        qFatal("bad test entry: %s", json.constData());
    return r->related.first();
}

// The card's rows as "CAPTION=value"; a group's value lists its sources as
// "TICKER name", joined with "|", then its "+n more".
QStringList rowTexts(const RelatedCardContent &card)
{
    QStringList out;
    // Rows are visited in the card's own order, so every expected list in content_data is
    // order-sensitive.
    for (const RelatedCardContent::Row &row : card.rows) {
        QString value = row.text;
        if (row.isGroup) {
            QStringList sources;
            for (const auto &s : row.sources)
                sources << (s.name ? s.ticker + u' ' + *s.name : s.ticker);
            // The overflow text, such as "+2 more", always comes after the listed sources.
            if (row.moreSources)
                sources << *row.moreSources;
            value = sources.join(u'|');
        }
        out << row.caption + u'=' + value;
    }
    return out;
}

// Images from badgeReads and render are saved under this temp path for checking by eye.
// initTestCase creates it before any test writes there.
const QString outDir = QDir::temp().filePath(u"kv-related-card"_s);

} // namespace

class TestRelatedCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QDir().mkpath(outDir); }

    void content_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("rows");
        // Badge and name are optionals; content maps an absent one to "-" through value_or, so "-"
        // here means "no value".
        QTest::addColumn<QString>("badge");  // "-" for none
        QTest::addColumn<QString>("name");   // "-" for none

        // Captions come out upper-case. A popular entry without detail gets no WHY row, even
        // though it has a reason.
        QTest::newRow("popular without detail: only category and themes")
            << R"({"ticker":"SPY","kind":"popular","reason":"r","category":"Funds","shared_themes":["Broad"]})"_ba
            << QStringList{u"CATEGORY=Funds"_s, u"THEMES=Broad"_s} << u"-"_s << u"-"_s;
        // With a detail present, the card shows only that detail as WHY. The groups and the reason
        // do not appear.
        QTest::newRow("popular with detail shows it, not the reason or groups")
            << R"({"ticker":"SPY","kind":"popular","reason":"r","detail":"Often compared",
                  "groups":[{"kind":"g","label":"Held by","tickers":[{"ticker":"A"}]}]})"_ba
            << QStringList{u"WHY=Often compared"_s} << u"-"_s << u"-"_s;
        // Each group becomes one row captioned by its upper-cased label ("Peer of" → "PEER OF").
        // When groups are present, no WHY row is added. The entry label "Peer" becomes the badge
        // "PEER".
        QTest::newRow("peer with two groups, no why")
            << R"({"ticker":"AMD","name":"Advanced Micro Devices","kind":"peer","label":"Peer","reason":"r",
                  "groups":[{"kind":"peer","label":"Peer of","tickers":[{"ticker":"NVDA","name":"NVIDIA"}]},
                            {"kind":"underlying","label":"Held by","tickers":[{"ticker":"SMH"},{"ticker":"SOXX","name":""}]}]})"_ba
            << QStringList{u"PEER OF=NVDA NVIDIA"_s, u"HELD BY=SMH|SOXX "_s} << u"PEER"_s << u"Advanced Micro Devices"_s;
        // An empty label still gives a badge, an empty string, which the null QString compares
        // equal to. An empty name gives no name at all, hence "-".
        QTest::newRow("empty groups fall back to the reason; empty name and empty label")
            << R"({"ticker":"X","name":"","kind":"peer","label":"","reason":"Same business","groups":[]})"_ba
            << QStringList{u"WHY=Same business"_s} << QString() << u"-"_s;
        QTest::newRow("three sources, no more line")
            << R"({"ticker":"X","kind":"underlying","reason":"r","groups":[{"kind":"u","label":"In",
                  "tickers":[{"ticker":"A"},{"ticker":"B"},{"ticker":"C"}]}]})"_ba
            << QStringList{u"IN=A|B|C"_s} << u"-"_s << u"-"_s;
        // At most three sources are listed. The rest are counted: 5 − 3 gives "+2 more".
        QTest::newRow("five sources: three and +2 more")
            << R"({"ticker":"X","kind":"underlying","reason":"r","groups":[{"kind":"u","label":"In",
                  "tickers":[{"ticker":"A"},{"ticker":"B"},{"ticker":"C"},{"ticker":"D"},{"ticker":"E"}]}]})"_ba
            << QStringList{u"IN=A|B|C|+2 more"_s} << u"-"_s << u"-"_s;
        // A different subcategory is appended to the category with " › ".
        QTest::newRow("subcategory differs")
            << R"({"ticker":"X","kind":"k","reason":"r","category":"Technology","subcategory":"Semiconductors"})"_ba
            << QStringList{u"WHY=r"_s, u"CATEGORY=Technology › Semiconductors"_s} << u"-"_s << u"-"_s;
        QTest::newRow("subcategory equal or empty: category alone")
            << R"({"ticker":"X","kind":"k","reason":"r","category":"Tech","subcategory":"Tech"})"_ba
            << QStringList{u"WHY=r"_s, u"CATEGORY=Tech"_s} << u"-"_s << u"-"_s;
        // Without a category there is no CATEGORY row, so the subcategory alone never shows. An
        // empty theme list adds no THEMES row.
        QTest::newRow("empty category hides the row whatever the subcategory")
            << R"({"ticker":"X","kind":"k","reason":"r","category":"","subcategory":"Semis","shared_themes":[]})"_ba
            << QStringList{u"WHY=r"_s} << u"-"_s << u"-"_s;
        // Themes are joined with " · ". The label "alt" shows as the badge "ALT".
        QTest::newRow("no category, two themes")
            << R"({"ticker":"X","kind":"k","label":"alt","reason":"r","subcategory":"Semis","shared_themes":["AI","Chips"]})"_ba
            << QStringList{u"WHY=r"_s, u"THEMES=AI · Chips"_s} << u"ALT"_s << u"-"_s;
    }

    void content()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, rows);
        QFETCH(QString, badge);
        QFETCH(QString, name);
        // All three parts of the card come from the same RelatedCardContent::of call on the parsed
        // entry.
        const RelatedCardContent card = RelatedCardContent::of(entry(json));
        QCOMPARE(rowTexts(card), rows);
        QCOMPARE(card.badge.value_or(u"-"_s), badge);
        QCOMPARE(card.name.value_or(u"-"_s), name);
    }

    // The card keeps its width and grows in height for long text, and lets
    // the pointer through.
    void cardWrapsAndIsTransparent()
    {
        // Six repeats give a reason long enough to wrap over several lines at the fixed card
        // width.
        const QString reason = u"A long explanation of why this ticker is related, "_s.repeated(6);
        RelatedCard shortCard(entry(R"({"ticker":"QQQ","kind":"substitute","reason":"Same index"})"));
        // The reason is spliced into the JSON unescaped. This works only because the text has no
        // quotes or backslashes.
        RelatedCard longCard(entry("{\"ticker\":\"QQQ\",\"kind\":\"substitute\",\"reason\":\"" + reason.toUtf8() + "\"}"));
        QCOMPARE(shortCard.frame()->width(), RelatedCard::cardWidth);
        QCOMPARE(longCard.frame()->width(), RelatedCard::cardWidth);
        // The 40 px margin requires real extra lines, not a small layout difference.
        QVERIFY(longCard.frame()->height() > shortCard.frame()->height() + 40);
        QVERIFY(longCard.testAttribute(Qt::WA_TransparentForMouseEvents));
        // Every label of the value column stays inside the card.
        longCard.show();
        for (QLabel *label : longCard.findChildren<QLabel *>()) {
            // QRect::right() is left + width − 1, so a label that ends exactly at the card edge
            // still passes the strict check.
            const QRect r(label->mapTo(longCard.frame(), QPoint(0, 0)), label->size());
            QVERIFY2(r.right() < RelatedCard::cardWidth, qPrintable(label->text()));
        }
    }

    void pillClickAndHover()
    {
        // A real window holding the pill and a line edit. It must be active for hover and focus
        // events to reach them.
        QWidget window;
        window.resize(400, 300);
        auto *pill = new RelatedPill(entry(R"({"ticker":"MSFT","name":"Microsoft","kind":"peer","reason":"Peer of AAPL"})"),
                                     &window);
        pill->move(20, 20);
        pill->resize(pill->sizeHint());
        auto *field = new QLineEdit(&window);
        field->move(20, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(pill->height(), 24);
        // The accessible name is "Add ", the name, ". ", then the reason.
        QCOMPARE(pill->accessibleName(), u"Add Microsoft. Peer of AAPL"_s);
        // A name's own full stop is not doubled.
        RelatedPill inc(entry(R"({"ticker":"TSLA","name":"Tesla, Inc.","kind":"peer","reason":"Peer of AAPL"})"));
        QCOMPARE(inc.accessibleName(), u"Add Tesla, Inc. Peer of AAPL"_s);

        QSignalSpy clicks(pill, &QAbstractButton::clicked);
        QSignalSpy hovers(pill, &RelatedPill::hoverChanged);
        // The pointer starts outside the pill, so the next move is a real entry into it.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(pill, pill->rect().center());
        // Hover arrives through the event loop, so the test waits. One signal, carrying true, is
        // expected.
        QTRY_COMPARE_WITH_TIMEOUT(hovers.size(), 1, 10000);
        QCOMPARE(hovers.last().first().toBool(), true);
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        QCOMPARE(clicks.size(), 1);
        QVERIFY(field->hasFocus());  // a click leaves the focus where it was

        // Calling setHovering directly opens the card without a real pointer. The card belongs to
        // the top-level window, not to the pill.
        pill->setHovering(true);
        QVERIFY(pill->card());
        QVERIFY(pill->card()->isVisible());
        QCOMPARE(pill->card()->parentWidget(), &window);
        // cardOrigin is where the visible frame sits inside the card widget. Adding it to the
        // card's position places the frame cardOffset pixels below the pill's top-left corner.
        QCOMPARE(pill->card()->pos() + pill->card()->cardOrigin(), pill->pos() + QPoint(0, RelatedPill::cardOffset));
        pill->setHovering(false);
        // Hiding is not immediate, so the test polls until the card is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(pill->card()->isHidden(), 10000);

        // Leaving the pill emits the second hoverChanged, this time false.
        QTest::mouseMove(&window, QPoint(300, 250));
        QTRY_COMPARE_WITH_TIMEOUT(hovers.size(), 2, 10000);
        QCOMPARE(hovers.last().first().toBool(), false);
    }

    void morePill()
    {
        MorePill more(u"+3 more"_s, MorePill::Symbol::chevronDown);
        QSignalSpy clicks(&more, &QAbstractButton::clicked);
        more.resize(more.sizeHint());
        more.show();
        QVERIFY(QTest::qWaitForWindowExposed(&more));
        // Same 24 px height as RelatedPill.
        QCOMPARE(more.sizeHint().height(), 24);
        // widthFor measures a label without setting it. A longer count must give a wider pill.
        QVERIFY(more.widthFor(u"+12 more"_s) > more.widthFor(u"+3 more"_s));
        QTest::mouseClick(&more, Qt::LeftButton, {}, more.rect().center());
        QCOMPARE(clicks.size(), 1);
    }

    // The kind's badge reads at 4.5 : 1 on its tinted capsule, each kind's
    // colour in both appearances (the capsule keeps the colour itself).
    void badgeReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("kind");
        // Two appearances by four kinds give eight rows, tagged like "dark peer".
        for (const bool dark : {false, true})
            for (const char *kind : {"substitute", "peer", "popular", "theme"})
                QTest::addRow("%s %s", dark ? "dark" : "light", kind) << dark << QString::fromLatin1(kind);
    }
    void badgeReads()
    {
        QFETCH(bool, dark);
        QFETCH(QString, kind);
        // The kind is spliced into the JSON. The label "Kind" makes sure a badge is drawn.
        const RelatedTicker item = entry(R"({"ticker":"QQQM","kind":")" + kind.toLatin1()
                                         + R"(","label":"Kind","reason":"r","category":"Funds"})");
        RelatedCard card(item);
        // The dark palette is set on this card only, not on the application.
        card.setPalette(dark ? Appearance::darkPalette() : QPalette());
        const QWidget *badge = card.frame()->findChild<QWidget *>(u"kindBadge"_s);
        QVERIFY(badge);
        const QImage image = card.frame()->grab().toImage();
        image.save(QDir(outDir).filePath(u"badge-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
        // The rectangle is inset 5 px on each side and 2 px at top and bottom. This samples the
        // inside of the capsule rather than its rim.
        const kv::test::PaintedText text = kv::test::paintedText(image, badge->geometry().adjusted(5, 2, -5, -2));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
        // Only the text moves off the kind's colour.
        QVERIFY(text.ink.hsvHue() < 0 || std::abs(text.ink.hsvHue() - item.tint().hsvHue()) <= 6);
    }

    // Looked at by eye: a peer card with groups, category and themes.
    void render()
    {
        QWidget window;
        window.resize(420, 360);
        // The window paints its own Window colour, which the pixel checks at 247 and 269 compare
        // against.
        window.setAutoFillBackground(true);
        auto *pill = new RelatedPill(entry(R"({"ticker":"AMD","name":"Advanced Micro Devices, Inc.","kind":"peer",
            "label":"Peer","reason":"In the same business as NVDA","category":"Technology","subcategory":"Semiconductors",
            "shared_themes":["Semiconductors","AI"],"groups":[
              {"kind":"peer","label":"Peer of","tickers":[{"ticker":"NVDA","name":"NVIDIA Corporation"}]},
              {"kind":"underlying","label":"Held by","tickers":[{"ticker":"SMH","name":"VanEck Semiconductor ETF"},
                {"ticker":"SOXX"},{"ticker":"QQQ","name":"Invesco QQQ Trust"},{"ticker":"XLK"}]}]})"),
                                     &window);
        pill->move(16, 16);
        pill->resize(pill->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pill->setHovering(true);
        // The test waits until the card exists and its fade-in has stopped, so the grab shows it
        // fully opaque.
        QTRY_VERIFY_WITH_TIMEOUT(pill->card() && !kv::test::animationsRunning(pill->card()), 10000);  // the fade-in
        const QImage image = window.grab().toImage();
        QVERIFY(image.save(QDir(outDir).filePath(u"card.png"_s)));
        // The card's background covers the area below the pill.
        const QPoint inside = pill->pos() + QPoint(RelatedCard::cardWidth - 20, RelatedPill::cardOffset + 40);
        // grab() works in device pixels, so the logical point is scaled by the image's device
        // pixel ratio.
        QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()).rgb(), window.palette().color(QPalette::Window).rgb());

        // Every text on it reads at 4.5 : 1, "+1 more" in the faintest grey among them.
        const QList<QLabel *> labels = pill->card()->findChildren<QLabel *>();
        // Four "Held by" sources give three names and "+1 more", by the three-source limit.
        QVERIFY(std::ranges::any_of(labels, [](const QLabel *l) { return l->text() == u"+1 more"_s; }));
        const auto labelsRead = [&] {
            const QColor ground = window.palette().color(QPalette::Window);
            for (const QLabel *label : labels) {
                // Contrast::over blends a possibly translucent text colour onto the ground before
                // the ratio is measured.
                const double ratio = Contrast::ratio(Contrast::over(label->palette().color(QPalette::WindowText), ground), ground);
                QVERIFY2(ratio >= Contrast::smallText, qPrintable(label->text() + u": %1"_s.arg(ratio)));
            }
        };
        labelsRead();
        // A failed QVERIFY2 inside the lambda returns only from the lambda, so the failure is
        // checked here.
        if (QTest::currentTestFailed())
            return;

        // A switch to dark while the card is open turns its texts light.
        const QPalette light = QApplication::palette();
        QApplication::setPalette(Appearance::darkPalette());
        // Lets the palette-change events reach the open card before the grab.
        QCoreApplication::processEvents();
        const QImage dark = window.grab().toImage();
        QVERIFY(dark.save(QDir(outDir).filePath(u"card-dark.png"_s)));
        QCOMPARE(dark.pixelColor(inside * dark.devicePixelRatio()).rgb(), window.palette().color(QPalette::Window).rgb());
        // More than five labels, so the lightness loop checks the whole card and not a handful.
        QVERIFY(labels.size() > 5);
        for (QLabel *label : labels)
            QVERIFY2(label->palette().color(QPalette::WindowText).lightness() > 128, qPrintable(label->text()));
        labelsRead();
        QApplication::setPalette(light);
    }
};

QTEST_MAIN(TestRelatedCard)
#include "tst_relatedcard.moc"
