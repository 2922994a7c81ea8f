// The ticker input driven by keys and clicks against a real store.
#include "model/Contrast.h"
#include "model/Format.h"
#include "page/PageHarness.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"
#include "ui/common/Appearance.h"
#include "ui/page/TickerInput.h"

#include "ui/common/AppNotifier.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Keys that the field lets through reach the window.
struct KeyRecorder : QObject {
    // Key codes of the key presses that reach the window, in arrival order; `build` and some tests
    // clear it before comparing exact lists.
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // Returning false lets every event carry on, so the recorder only watches and never
        // changes what the window does with a key.
        return false;
    }
};

} // namespace

// Each test builds a fresh harness and window through `build` or `buildScrolled`; `cleanup` tears
// both down after every test function and data row.
class TestTickerInput : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;
    // Holds either a plain widget or a `QScrollArea`; it owns the layout, the input and, for
    // scrolled pages, the content widget.
    std::unique_ptr<QWidget> window;
    // Not owned here: the window deletes it, so it is only valid between a build and `cleanup`.
    TickerInput *input = nullptr;
    // One recorder for the whole test object; each new window gets it as an event filter.
    KeyRecorder recorder;

    // Defaults to a list of AAPL and MSFT; `prefill` goes to the input unchanged. The wait for an
    // active window lets the focus requests and key clicks that follow reach the field.
    void build(const QStringList &tickers = {u"AAPL"_s, u"MSFT"_s}, std::optional<QString> prefill = {})
    {
        // Keys recorded by an earlier test would otherwise count against this one.
        recorder.keys.clear();
        p = std::make_unique<PageHarness>(tickers);
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        input = new TickerInput(p->store(), prefill, window.get());
        column->addWidget(input);
        column->addStretch();
        // The filter sees only the key presses that the field leaves unaccepted and that propagate
        // up to the window.
        window->installEventFilter(&recorder);
        // 720 by 420 leaves room below the field for the suggestion list to open downward.
        window->resize(720, 420);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Focus comes from the window system and may arrive late, so this waits up to 10 s before
    // clicking keys into the field.
    void type(const QString &text)
    {
        input->field()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        QTest::keyClicks(input->field(), text);
    }

    // The tickers of the list the harness currently shows, read back from the store after each
    // change.
    QStringList tickers() { return p->current().tickers; }

    // The input inside a scrolling page, `above` from its top.
    QScrollArea *buildScrolled(int above, QSize size)
    {
        // A harness built with its default tickers, since these tests only look at placement and
        // focus.
        p = std::make_unique<PageHarness>();
        // The scroll area is itself the window, so tests can scroll the page around the input.
        window = std::make_unique<QScrollArea>();
        auto *area = static_cast<QScrollArea *>(window.get());
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addSpacing(above);
        input = new TickerInput(p->store(), {}, content);
        column->addWidget(input);
        // 1500 px below the input make the content taller than any view used here, so the page can
        // always scroll.
        column->addSpacing(1500);
        area->setWidget(content);
        // With a resizable widget the content follows the area's width and the input spans it.
        area->setWidgetResizable(true);
        area->resize(size);
        area->show();
        // Null when the area never becomes active; callers check it with `QVERIFY`.
        return QTest::qWaitForWindowActive(area) ? area : nullptr;
    }

private slots:
    // The window goes first: the input was built on `p->store()`, so it must be deleted before the
    // harness that owns the store.
    void cleanup()
    {
        window.reset();
        p.reset();
    }

    // Separators are commas, spaces, tabs, LF and CRLF line breaks, a no-break space and a line
    // separator; tokens keep their case and duplicates stay.
    void tokens_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("empty") << u""_s << QStringList{};
        QTest::newRow("separators") << u" ,, , "_s << QStringList{};
        QTest::newRow("comma space") << u"nvda, avgo"_s << QStringList{u"nvda"_s, u"avgo"_s};
        QTest::newRow("tab") << u"a\tb,c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("spreadsheet column") << u"MAR\nRCL\r\nCCL\n"_s
                                            << QStringList{u"MAR"_s, u"RCL"_s, u"CCL"_s};
        QTest::newRow("unicode spaces") << u"MAR\u00a0RCL\u2028CCL"_s
                                        << QStringList{u"MAR"_s, u"RCL"_s, u"CCL"_s};
        QTest::newRow("duplicates") << u"X X"_s << QStringList{u"X"_s, u"X"_s};
    }
    // `tokens` is static, so no window is built for these rows.
    void tokens()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, tokens);
        QCOMPARE(TickerInput::tokens(query), tokens);
    }

    // What Return adds: nothing; every token when the last is a known
    // symbol; the highlighted suggestion with the earlier tokens; else all.
    void returnKey_data()
    {
        // `downs` is the number of Down presses before Return; `added` is what lands after AAPL
        // and MSFT; an empty `notice` means no notice at all.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("queryAfter");
        QTest::newRow("nothing") << u""_s << 0 << QStringList{} << QString() << u""_s;
        // With only separators nothing is added and the query stays exactly as typed.
        QTest::newRow("separators only") << u" , "_s << 0 << QStringList{} << QString() << u" , "_s;
        QTest::newRow("last known: all as typed") << u"nvda, avgo"_s << 0 << QStringList{u"NVDA"_s, u"AVGO"_s}
                                                  << QString() << u""_s;
        // AVGO is a complete known symbol, so the two Down presses are ignored and both tokens go
        // in as typed.
        QTest::newRow("last known beats highlight") << u"NVDA AVGO"_s << 2 << QStringList{u"NVDA"_s, u"AVGO"_s}
                                                     << QString() << u""_s;
        QTest::newRow("highlighted suggestion") << u"NVDA AVG"_s << 0 << QStringList{u"NVDA"_s, u"AVGO"_s}
                                                << QString() << u""_s;
        // ZZZZQ has no suggestion: NVDA is still added, the unknown token is reported in upper
        // case and the query is emptied.
        QTest::newRow("no suggestion: all") << u"NVDA ZZZZQ"_s << 1 << QStringList{u"NVDA"_s}
                                            << u"Not found: ZZZZQ"_s << u""_s;
    }
    void returnKey()
    {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(QStringList, added);
        QFETCH(QString, notice);
        QFETCH(QString, queryAfter);
        build();
        // An empty `type` would still focus the field; the Return must reach a focused field for
        // the focus check at the end.
        if (query.isEmpty())
            input->field()->setFocus();
        else
            type(query);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(input->field(), Qt::Key_Down);
        QTest::keyClick(input->field(), Qt::Key_Return);
        // The expected list is the two starting tickers followed by `added`, in that order.
        QCOMPARE(tickers(), QStringList({u"AAPL"_s, u"MSFT"_s}) + added);
        // `value_or(QString())` maps a missing notice onto the empty string used by the rows with
        // no notice.
        QCOMPARE(input->notice().value_or(QString()), notice);
        QCOMPARE(input->query(), queryAfter);
        // Adding keeps the focus in the field, so the user can type the next batch at once.
        QVERIFY(input->field()->hasFocus());
    }

    // "AM" is not a symbol in the universe, so Return takes the highlight, which one Down moves
    // from row 0 to row 1.
    void highlightedSecondSuggestion()
    {
        build();
        type(u"NVDA AM"_s);
        const QList<TickerInfo> found = input->suggestions();
        // At least two suggestions are needed for `found.at(1)` below.
        QVERIFY(found.size() >= 2);
        QVERIFY(!p->store().universe().contains(u"AM"_s));
        QTest::keyClick(input->field(), Qt::Key_Down);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(tickers(), QStringList({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, found.at(1).symbol}));
    }

    // SPY is the list's benchmark and MSFT is already in the default list; both picks are refused
    // with a notice.
    void refusals_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("notice");
        QTest::newRow("benchmark") << u"SPY"_s << u"SPY is this list's benchmark"_s;
        QTest::newRow("in list") << u"MSFT"_s << u"MSFT is already in this list"_s;
    }
    void refusals()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, notice);
        build();
        // Only the first two letters are typed, so the query ends in a partial token when `pick`
        // is called directly with the universe entry.
        type(u"NVDA "_s + symbol.left(2));
        input->pick(p->store().universe().value(symbol));
        QCOMPARE(input->notice(), std::optional(notice));
        // A refused pick changes nothing: the query, including the earlier NVDA token, stays and
        // no ticker is added.
        QCOMPARE(input->query(), u"NVDA "_s + symbol.left(2));
        QCOMPARE(tickers(), QStringList({u"AAPL"_s, u"MSFT"_s}));
        QVERIFY(input->field()->hasFocus());
        // The next clean add clears the notice.
        input->setQuery(u"KO"_s);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(input->notice(), std::nullopt);
    }

    // The notice under the field, in the negative colour, reads at 4.5 : 1
    // on the page.
    void noticeReads_data() { lightAndDarkRows(); }
    // Dark rows use `Appearance::darkPalette()`, light rows the default `QPalette`, set on the
    // whole window.
    void noticeReads()
    {
        QFETCH(bool, dark);
        build();
        window->setPalette(dark ? Appearance::darkPalette() : QPalette());
        // Picked without typing: no suggestions open over the notice.
        input->pick(p->store().universe().value(u"SPY"_s));
        QCOMPARE(input->notice(), std::optional(u"SPY is this list's benchmark"_s));
        // Until the fade ends the notice is partly transparent and would measure lower, so the
        // opacity must be exactly 1 before the grab.
        finishAnimations(window.get());
        QCOMPARE(input->noticeOpacity(), 1.0);
        const QWidget *line = input->noticeLine();
        // The notice line's rectangle is mapped into window coordinates, since the grab covers the
        // whole window.
        const PaintedText text = paintedText(window->grab().toImage(), QRect(line->mapTo(window.get(), QPoint()), line->size()));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    // The faint texts read at 4.5 : 1 too: the empty field's hint, the
    // shortcut hint beside the field, and in the suggestions (on the field
    // colour, the highlighted row on its tint) the names and market caps.
    void faintTextsRead_data() { lightAndDarkRows(); }
    void faintTextsRead()
    {
        QFETCH(bool, dark);
        // ABT among the first suggestions for "A", and in the list: a badged row.
        build({u"ABT"_s, u"MSFT"_s});
        window->setPalette(dark ? Appearance::darkPalette() : QPalette());
        // The empty field's hint, clear of the text cursor at its start.
        const QLineEdit *field = input->field();
        // The area starts 8 px into the field and is 160 px wide, enough for the start of the
        // placeholder.
        const QRect hintArea(field->mapTo(window.get(), QPoint(8, 0)), QSize(160, field->height()));
        // Grabbed before anything is typed, so the placeholder is what is painted there.
        const PaintedText hintText = paintedText(window->grab().toImage(), hintArea);
        QVERIFY2(hintText.ratio >= Contrast::smallText, qPrintable(u"field hint: "_s + hintText.describe()));
        type(u"A"_s);
        QVERIFY(input->suggestionsShown());
        const QImage image = window->grab().toImage();
        const auto *hint = window->findChild<QLabel *>(u"shortcutHint"_s);
        QVERIFY(hint);
        QList<std::pair<QString, QRect>> texts{
            {u"shortcut hint"_s, QRect(hint->mapTo(window.get(), QPoint()), hint->size()).adjusted(2, 2, -2, -2)}};
        const QWidget *list = input->suggestionList();
        const QList<TickerInfo> found = input->suggestions();
        bool badged = false, capped = false;
        for (qsizetype i = 0; i < found.size(); ++i) {
            // The list's box starts 12 in (its shadow); rows of 30 from 4 below its top.
            const QRect row(list->mapTo(window.get(), QPoint(12, 12 + 4 + int(i) * 30)), QSize(list->width() - 24, 30));
            // Tickers already in the list show a badge in place of a market cap, so their cap is
            // not measured.
            const bool added = tickers().contains(found[i].symbol);
            badged |= added;
            // The name sits 12 px padding plus an 80 px symbol column in from the row's left edge,
            // 7 px down, measured over 60 by 16 px.
            texts.append({found[i].symbol + u" name"_s, QRect(row.left() + 12 + 80, row.top() + 7, 60, 16)});
            // `Format::marketCap` returns an optional; only rows that get a formatted cap have one
            // measured.
            if (!added && Format::marketCap(found[i].marketCap)) {
                capped = true;
                texts.append({found[i].symbol + u" market cap"_s, QRect(row.right() - 12 - 24, row.top() + 7, 24, 16)});
            }
        }
        // Both kinds of rows were looked at.
        QStringList shown;
        // Each suggestion with its cap, or "-" for none, so a failure shows which kinds of row
        // were present.
        for (const TickerInfo &info : found)
            shown << info.symbol + u' ' + Format::marketCap(info.marketCap).value_or(u"-"_s);
        QVERIFY2(badged && capped, qPrintable(shown.join(u", "_s)));
        // Every area is measured on the one image grabbed after typing, while the list is open.
        for (const auto &[what, area] : texts) {
            const PaintedText text = paintedText(image, area);
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(what + u": "_s + text.describe()));
        }
    }

    // A column pasted from a spreadsheet adds each line; the notice stays one
    // line, with no control character drawn.
    void pastedColumnAddsEachLine()
    {
        build();
        input->field()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        // The last line holds a BEL control character between letters, so that token is not found
        // and its notice must not draw the control.
        QApplication::clipboard()->setText(u"MAR\nRCL\r\nzz\u0007q\n"_s);
        QTest::keyClick(input->field(), Qt::Key_V, Qt::ControlModifier);
        // RCL in the field shows that the paste reached past the first line break.
        QVERIFY(input->field()->text().contains(u"RCL"_s));
        QTest::keyClick(input->field(), Qt::Key_Return);
        // Only MAR and RCL are added; the control-laden token is reported instead.
        QCOMPARE(tickers(), (QStringList{u"AAPL"_s, u"MSFT"_s, u"MAR"_s, u"RCL"_s}));
        QVERIFY(input->notice().has_value());
        // The notice starts with the upper-cased letters before the control; the rest of the text
        // is not pinned.
        QVERIFY2(input->notice()->startsWith(u"Not found: ZZ"_s), qPrintable(*input->notice()));
        // The notice line's accessible name is the text it draws, checked here for any
        // `Other_Control` character.
        const QString drawn = input->noticeLine()->accessibleName();
        QVERIFY(drawn.startsWith(u"Not found: ZZ"_s));
        for (const QChar c : drawn)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(drawn));
        PageHarness::snapshot(*window, u"tickerinput-pasted-column"_s);
    }

    void noticeJoinsNotFoundAndOverLimit()
    {
        QStringList full;
        // 199 tickers T0 to T198 leave room for exactly one more under the 200 limit.
        for (int i = 0; i < 199; ++i)
            full.append(u"T%1"_s.arg(i));
        build(full);
        QCOMPARE(input->counterText(), u"199/200"_s);
        // NVDA takes the last place, AVGO is skipped for the limit and zzzzq is not found; the
        // notice joins both reasons with " · ".
        type(u"NVDA AVGO zzzzq"_s);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(input->notice(),
                 std::optional(u"Not found: ZZZZQ · 1 skipped — lists hold up to 200 tickers"_s));
        QCOMPARE(tickers().size(), 200);
        // The counter may update after Return, so the check waits up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(input->counterText(), u"200/200"_s, 10000);
        PageHarness::snapshot(*window, u"tickerinput-notice"_s);
    }

    void suggestionListNeverTakesFocus()
    {
        build();
        type(u"A"_s);
        QVERIFY(input->suggestionsShown());
        QWidget *list = input->suggestionList();
        // A plain child of the window rather than a popup window, so opening it never moves the
        // focus.
        QCOMPARE(list->windowType(), Qt::Widget);
        QCOMPARE(list->parentWidget(), window.get());
        QVERIFY(!(list->focusPolicy() & Qt::TabFocus));
        QCOMPARE(list->focusProxy(), input->field());
        // A single "A" fills the list up to `suggestionLimit` entries.
        QCOMPARE(input->suggestions().size(), TickerInput::suggestionLimit);
        QCOMPARE(QApplication::focusWidget(), input->field());
        // Drawn over what lies below, not inside the input.
        QVERIFY(list->geometry().bottom() > input->geometry().bottom());
        PageHarness::snapshot(*window, u"tickerinput-suggestions"_s);

        // The pointer highlights a row; a click picks it with the earlier tokens.
        const QPoint third(60, 12 + 4 + 2 * 30 + 15);
        QTest::mouseMove(list, third);
        // The pointer move reaches the list as an event, so the highlight is polled for up to 10
        // s.
        QTRY_COMPARE_WITH_TIMEOUT(input->highlight(), 2, 10000);
        const QString symbol = input->suggestions().at(2).symbol;
        QTest::mouseClick(list, Qt::LeftButton, {}, third);
        QVERIFY(tickers().contains(symbol));
        // A click clears the query, closes the list and leaves the focus in the field.
        QCOMPARE(input->query(), QString());
        QVERIFY(!input->suggestionsShown());
        QCOMPARE(QApplication::focusWidget(), input->field());

        // Focus leaving the field closes the list.
        type(u"A"_s);
        QVERIFY(input->suggestionsShown());
        // The list closes as soon as the focus leaves, with no wait needed.
        input->field()->clearFocus();
        QVERIFY(!input->suggestionsShown());
    }

    void listFollowsTheFieldWhenScrolled()
    {
        // The field sits 300 px down a 700 px view; after a 120 px scroll the list must keep the
        // same vertical offset from the field on screen.
        QScrollArea *area = buildScrolled(300, QSize(700, 700));
        QVERIFY(area);
        type(u"A"_s);
        QVERIFY(input->suggestionsShown());
        const auto offset = [this] {
            return input->suggestionList()->mapToGlobal(QPoint()).y() - input->field()->mapToGlobal(QPoint()).y();
        };
        const int before = offset();
        area->verticalScrollBar()->setValue(120);
        QCOMPARE(offset(), before);
    }

    // The list stays inside the page's visible area: below the field when
    // there is room, above it when there is room there, else on the roomier
    // side with fewer rows that follow the highlight.
    void listStaysInsideThePage_data()
    {
        // `above` is the space above the field, `scroll` the scroll bar value before typing,
        // `rows` how many suggestion rows the list shows.
        QTest::addColumn<int>("above");     // page above the field
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QString>("side");
        QTest::addColumn<int>("rows");
        // E.g. "short page": a 220 px view leaves room for only 3 rows below the field, so the box
        // is 3·30 + 8 = 98 px tall.
        QTest::newRow("room below") << 20 << 640 << 0 << u"below"_s << 8;
        QTest::newRow("flips above") << 400 << 640 << 0 << u"above"_s << 8;
        QTest::newRow("scrolled near the bottom") << 700 << 640 << 260 << u"above"_s << 8;
        QTest::newRow("short page: fewer rows") << 60 << 220 << 0 << u"below"_s << 3;
    }
    void listStaysInsideThePage()
    {
        QFETCH(int, above);
        QFETCH(int, viewHeight);
        QFETCH(int, scroll);
        QFETCH(QString, side);
        QFETCH(int, rows);
        QScrollArea *area = buildScrolled(above, QSize(720, viewHeight));
        QVERIFY(area);
        // Scrolled before typing, so the list is placed for the scrolled position when it opens.
        area->verticalScrollBar()->setValue(scroll);
        type(u"A"_s);
        QVERIFY(input->suggestionsShown());
        QWidget *list = input->suggestionList();
        const QRect view(area->viewport()->mapToGlobal(QPoint()), area->viewport()->size());
        const int shadow = 12; // the list's shadow around its box
        // The list's box, without the 12 px shadow on each side, is what must stay inside the
        // view.
        const QRect box(list->mapToGlobal(QPoint(shadow, shadow)), list->size() - QSize(2 * shadow, 2 * shadow));
        // The field's frame, its parent widget, is the rectangle the list must not cover.
        const QRect field(input->field()->parentWidget()->mapToGlobal(QPoint()), input->field()->parentWidget()->size());
        QVERIFY2(view.contains(box), qPrintable(u"%1 not in %2"_s.arg(QDebug::toString(box), QDebug::toString(view))));
        QCOMPARE(box.top() > field.top() ? u"below"_s : u"above"_s, side);
        QVERIFY(!box.intersects(field));
        // 30 px per row plus 4 px padding above and below, e.g. 8 rows give 248 px.
        QCOMPARE(box.height(), rows * 30 + 8);
        // The data tag with spaces turned into dashes names each row's snapshot.
        PageHarness::snapshot(*window, u"tickerinput-list-%1"_s.arg(QTest::currentDataTag()).replace(u' ', u'-'));

        // The highlight moved past the shown rows brings its row into view,
        // where the pointer finds it.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(input->field(), Qt::Key_Down);
        // Seven Downs go past the 3 rows of the short page, so the list must scroll the
        // highlighted row into view as its last shown row.
        QCOMPARE(input->highlight(), 7);
        // The middle of the last shown row: for 3 rows, x 72 and y 12 + 4 + 60 + 15 = 91.
        const QPoint lastRow(shadow + 60, shadow + 4 + (rows - 1) * 30 + 15);
        // Moving first to the row above, or in place when only one row shows, makes the next move
        // a real change of row for the hover to register.
        QTest::mouseMove(list, lastRow - QPoint(0, 30 * (rows > 1)));
        QTest::mouseMove(list, lastRow);
        QTRY_COMPARE_WITH_TIMEOUT(input->highlight(), 7, 10000);
        // Row 7 is both highlighted and under the pointer, so the click must add that suggestion.
        const QString symbol = input->suggestions().at(7).symbol;
        QTest::mouseClick(list, Qt::LeftButton, {}, lastRow);
        QVERIFY(tickers().contains(symbol));
    }

    // The notice fades in and out and takes its line's room while shown.
    void noticeFades()
    {
        build();
        // The input's height with no notice, the baseline the height must return to.
        const int bare = input->sizeHint().height();
        type(u"NVDA zzzzq"_s);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(input->notice(), std::optional(u"Not found: ZZZZQ"_s));
        // Right after Return the fade has just started: the line is shown but nearly transparent.
        QVERIFY(input->noticeOpacity() < 0.2);
        QVERIFY(input->noticeLine()->isVisible());
        // While shown the notice adds its line's height plus 10 px of spacing to the input.
        QTRY_COMPARE_WITH_TIMEOUT(input->sizeHint().height(), bare + 10 + input->noticeLine()->height(), 10000);
        // The fade, stepped by hand: halfway, then to its end.
        auto *fade = input->findChild<QVariantAnimation *>(u"noticeFade"_s);
        QVERIFY(fade);
        fade->setCurrentTime(fade->duration() / 2);
        QVERIFY(input->noticeOpacity() > 0.1 && input->noticeOpacity() < 0.9);
        fade->setCurrentTime(fade->duration());
        QCOMPARE(input->noticeOpacity(), 1.0);
        PageHarness::snapshot(*window, u"tickerinput-notice-shown"_s);

        // A clean add clears it: it fades out keeping its text, then goes.
        type(u"KO"_s);
        // KO is a clean add, so the notice is cleared while its line stays visible and fades out
        // from near full opacity.
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(input->notice(), std::nullopt);
        QVERIFY(input->noticeLine()->isVisible());
        QVERIFY(input->noticeOpacity() > 0.8);
        QTRY_VERIFY_WITH_TIMEOUT(!input->noticeLine()->isVisible(), 10000);
        QCOMPARE(input->noticeOpacity(), 0.0);
        // Once the line is hidden the input shrinks back to its bare height.
        QTRY_COMPARE_WITH_TIMEOUT(input->sizeHint().height(), bare, 10000);
    }

    // The add-tickers command scrolls the field into sight, then focuses it.
    void ctrlKRevealsTheField()
    {
        // The field is 100 px down and the view 400 px tall; scrolling to 900 takes it out of
        // sight above.
        QScrollArea *area = buildScrolled(100, QSize(720, 400));
        QVERIFY(area);
        area->verticalScrollBar()->setValue(900);
        const auto shown = [&] {
            QWidget *frame = input->field()->parentWidget();
            const QRect field(frame->mapTo(area->viewport(), QPoint()), frame->size());
            return area->viewport()->rect().contains(field);
        };
        QVERIFY(!shown());
        // Checked straight after posting, with no wait: the scroll and focus take effect during
        // the call.
        AppNotifier::shared().postFocusTickerField();
        QVERIFY(shown());
        QVERIFY(input->field()->hasFocus());
    }

    void arrowsClampAndPassThrough()
    {
        build();
        type(u"A"_s);
        // Twelve Downs are more than the suggestions, so the highlight stops at the last row.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(input->field(), Qt::Key_Down);
        QCOMPARE(input->highlight(), TickerInput::suggestionLimit - 1);
        // Ctrl+Down and Alt+Up leave the highlight where it was.
        QTest::keyClick(input->field(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(input->field(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(input->highlight(), TickerInput::suggestionLimit - 1);
        // Alt+Up went by the field unhandled, on to the window.
        QVERIFY(recorder.keys.contains(Qt::Key_Up));
        // Shift does not stop the Up key from moving the highlight.
        QTest::keyClick(input->field(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(input->highlight(), TickerInput::suggestionLimit - 2);
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(input->field(), Qt::Key_Up);
        QCOMPARE(input->highlight(), 0);
        QTest::keyClick(input->field(), Qt::Key_Down);
        // Any typed character puts the highlight back on the first row.
        QTest::keyClicks(input->field(), u"A"_s); // typing resets it
        QCOMPARE(input->highlight(), 0);

        // Without suggestions the arrows reach the field and beyond.
        recorder.keys.clear();
        // ZZZZQ gives no suggestions, so the Down key is not taken by the input and reaches the
        // window exactly once.
        input->setQuery(u"ZZZZQ"_s);
        QTest::keyClick(input->field(), Qt::Key_Down);
        QCOMPARE(recorder.keys, QList<int>({Qt::Key_Down}));
    }

    // Once Return has added (or reported "Not found: …"), the old rows are
    // gone: a move or resize of the page does not bring them back over the
    // notice, Escape goes on to the window, and nothing is there to click.
    void noStaleSuggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("notice");
        QTest::newRow("added") << u"NVDA"_s << QString();
        QTest::newRow("not found") << u"NVDA ZZZZQ"_s << u"Not found: ZZZZQ"_s;
    }

    void noStaleSuggestions()
    {
        QFETCH(QString, query);
        QFETCH(QString, notice);
        build();
        // The first two letters of the first word, e.g. "NV", open the list before the full query
        // is typed and sent.
        type(query.section(u' ', 0, 0).left(2));
        QVERIFY(input->suggestionsShown());
        input->field()->clear();
        type(query);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QCOMPARE(input->query(), QString());
        QCOMPARE(input->notice().value_or(QString()), notice);
        QVERIFY(!input->suggestionsShown());

        // A resize and a move make the input lay out and place its list again, which must not
        // bring old rows back.
        window->resize(window->width() + 40, window->height() + 30);
        input->move(input->pos() + QPoint(0, 4));
        QCoreApplication::processEvents();
        QVERIFY(!input->suggestionsShown());
        const QList<QString> before = tickers();
        // Any list left behind may be null; a click in the middle of its first row must not add
        // anything.
        if (QWidget *list = input->suggestionList())
            QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(60, 12 + 4 + 15));
        QCOMPARE(tickers(), before);
        recorder.keys.clear();
        // With the query empty and no list open, Escape goes on to the window.
        QTest::keyClick(input->field(), Qt::Key_Escape);
        QCOMPARE(recorder.keys, QList<int>({Qt::Key_Escape}));
        // Typing again opens the list for the new query only.
        type(u"M"_s);
        QVERIFY(input->suggestionsShown());
    }

    void escape()
    {
        build();
        type(u"NVDA"_s);
        // The first Escape clears the query and is taken by the input; only the second reaches the
        // window.
        QTest::keyClick(input->field(), Qt::Key_Escape);
        QCOMPARE(input->query(), QString());
        QVERIFY(recorder.keys.isEmpty());
        QTest::keyClick(input->field(), Qt::Key_Escape);
        QCOMPARE(recorder.keys, QList<int>({Qt::Key_Escape}));
    }

    void counterAndPlaceholder()
    {
        build();
        // The counter shows the default list's two tickers against the 200 limit.
        QCOMPARE(input->counterText(), u"2/200"_s);
        QCOMPARE(input->field()->placeholderText(),
                 u"Search %1 stocks & ETFs — type or paste NVDA AVGO SMH…"_s
                     .arg(QLocale().toString(qlonglong(p->store().universe().size()))));
        // Making the input read-only hides the field altogether.
        input->setEditable(false);
        QVERIFY(!input->field()->isVisible());
        PageHarness::snapshot(*window, u"tickerinput-idle"_s);
    }

    void selectionChangeClears()
    {
        build();
        type(u"NVDA zzzzq"_s);
        QTest::keyClick(input->field(), Qt::Key_Return);
        QVERIFY(input->notice());
        input->setQuery(u"MS"_s);
        // Switching to the harness's other list clears the query and the notice; the counter then
        // reads that list's single ticker.
        p->store().setSelection(SidebarItem::list(p->other.id));
        QCOMPARE(input->query(), QString());
        QCOMPARE(input->notice(), std::nullopt);
        QCOMPARE(input->counterText(), u"1/200"_s);
    }

    // The add-tickers command posts the notification; the field takes the focus.
    void ctrlKFocusesTheField()
    {
        build();
        auto *elsewhere = new QLineEdit(window.get());
        window->layout()->addWidget(elsewhere);
        // A window action bound to Ctrl+K posts the focus notification, as the add-tickers command
        // does.
        auto *command = new QAction(window.get());
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window->addAction(command);
        connect(command, &QAction::triggered, [] { AppNotifier::shared().postFocusTickerField(); });
        // Tab reaches the field from its neighbour.
        elsewhere->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere->hasFocus(), 10000);
        // The neighbour is added after the input, so Backtab moves the focus back onto the field.
        QTest::keyClick(elsewhere, Qt::Key_Backtab);
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        elsewhere->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere->hasFocus(), 10000);
        QTest::keyClick(elsewhere, Qt::Key_K, Qt::ControlModifier);
        // Checked right after the key press: the notification focuses the field during the key's
        // handling.
        QVERIFY(input->field()->hasFocus());
        QCOMPARE(input->findChild<QLabel *>(u"shortcutHint"_s)->text(), u"Ctrl+K"_s);
    }

    void prefillAfterDelay()
    {
        // One ticker and a prefill of "NVDA AV" that must not appear until the delay ends.
        build({u"AAPL"_s}, u"NVDA AV"_s);
        const auto *delay = input->findChild<QTimer *>(u"prefillDelay"_s);
        QVERIFY(delay && delay->isActive());
        // The delay's object name and 1500 ms interval are read from the input itself.
        QCOMPARE(delay->interval(), 1500);
        QCOMPARE(input->query(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(input->query(), u"NVDA AV"_s, 10000);
        // When the prefill lands the field takes the focus and the suggestions for "AV" open.
        QVERIFY(input->field()->hasFocus());
        QVERIFY(input->suggestionsShown());
    }

    void prefillReadsTheEnvironment()
    {
        {
            // A variable set to the empty string yields an empty query, which differs from an
            // unset variable, which yields no query.
            ScopedEnv env("KESTRELVIEW_TICKER_QUERY", "");
            QCOMPARE(TickerInput::queryFromEnvironment(), std::optional(QString()));
        }
        qunsetenv("KESTRELVIEW_TICKER_QUERY");
        QCOMPARE(TickerInput::queryFromEnvironment(), std::nullopt);
    }
};

// `QTEST_MAIN` builds the application object, runs every private slot as a test with its data
// rows, then returns the result.
QTEST_MAIN(TestTickerInput)
#include "tst_tickerinput.moc"
