// Tab walks a loaded page's controls in reading order.
#include "page/PageHarness.h"
#include "store/FeatureFlags.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/PeriodBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <functional>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Whether `widget` is, or lies inside, a widget of class `className`.
bool within(const QWidget *widget, const char *className)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->inherits(className))
            return true;
    return false;
}

} // namespace

class TestPageTabOrder : public QObject {
    Q_OBJECT

private slots:
    void tabVisitsThePageInReadingOrder()
    {
        PageHarness p({u"KO"_s, u"ARM"_s, u"PLTR"_s});
        ScopedEnv api("KESTRELVIEW_API", p.h.market.origin().toString().toUtf8());
        p.store().setTimeframe(Timeframe::tenYear);
        p.loaded();
        QTRY_VERIFY_WITH_TIMEOUT(!p.store().comparison()->lateStarters.isEmpty(), backgroundLimitMs);
        FeatureFlags flags(FeatureFlags::rowsFromText(u"key,access\nrelatedTickers,free\nchartExport,free\n"_s), false,
                           *p.h.defaults, FeatureFlags::Environment{});
        ComparisonView page(p.store(), ComparisonView::Services{
                                           .defaults = p.h.defaults.get(), .tips = p.h.tips.get(), .flags = &flags, .automation = {}});
        page.resize(1020 - 220 - 1, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QWidget *host = page.scrollArea()->widget();
        // The related bar answers after its delay.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(page.tabOrder(), [](QWidget *w) { return w->inherits("kv::RelatedPill"); }),
                                 backgroundLimitMs);
        PeriodBar *periodBar = host->findChild<PeriodBar *>();

        // The kinds of control, in the order they read on the page.
        struct Kind {
            const char *name;
            std::function<bool(const QWidget *)> is;
        };
        const QList<Kind> kinds{
            {"jump items", [](const QWidget *w) { return within(w, "kv::SectionJumpBar"); }},
            {"related pills", [](const QWidget *w) { return w->inherits("kv::RelatedPill"); }},
            {"ticker field", [](const QWidget *w) { return within(w, "kv::TickerInput"); }},
            {"scenario menu", [](const QWidget *w) { return within(w, "kv::ScenarioMenu"); }},
            {"presets",
             [](const QWidget *w) { return within(w, "kv::PresetsBar") && !within(w, "kv::ScenarioMenu"); }},
            {"late-starter chips", [](const QWidget *w) { return within(w, "kv::LateStarterNote"); }},
            {"period chip", [periodBar](const QWidget *w) { return w == static_cast<const QWidget *>(periodBar->periodButton()); }},
            {"scale toggle", [](const QWidget *w) { return w->inherits("kv::ScaleToggle"); }},
            {"rankings tabs", [](const QWidget *w) { return within(w, "kv::RankingsTabs"); }},
        };

        // Tab from the ticker field round the window and back to it.
        const QList<QWidget *> expected = page.tabOrder();
        QWidget *start = nullptr;
        for (QWidget *w : expected)
            if (within(w, "kv::TickerInput"))
                start = start ? start : w;
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited;
        // The pinned copy of the presets shows while the walk is down the
        // page, and adds no second set of stops.
        bool pinnedShown = false;
        for (int i = 0; i < 400; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            pinnedShown = pinnedShown || page.pinnedBar()->isVisible();
            QVERIFY2(!page.pinnedBar()->isAncestorOf(focused), focused->metaObject()->className());
            if (host->isAncestorOf(focused) && !visited.contains(focused))
                visited.append(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), start);
        QVERIFY(pinnedShown);
        // From the field on, then round to the top of the page.
        const qsizetype at = expected.indexOf(start);
        QCOMPARE(visited, expected.mid(at) + expected.mid(0, at));

        // Every kind is reached, the kinds in their order, the help buttons too.
        qsizetype last = -1;
        for (const Kind &kind : kinds) {
            const auto first = std::ranges::find_if(expected, kind.is);
            QVERIFY2(first != expected.end(), kind.name);
            const qsizetype index = first - expected.begin();
            QVERIFY2(index > last, kind.name);
            last = index;
        }
        QVERIFY(std::ranges::count_if(expected, [](QWidget *w) { return w->inherits("kv::HelpButton"); }) >= 5);

        // Each next control lies further along the page: below the one
        // before, beside it on its right, or inside it.
        for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
            if (expected[i]->isAncestorOf(expected[i + 1]))
                continue;
            const QRect a(expected[i]->mapTo(host, QPoint()), expected[i]->size());
            const QRect b(expected[i + 1]->mapTo(host, QPoint()), expected[i + 1]->size());
            const bool sameRow = b.center().y() <= a.bottom() && b.center().y() >= a.top();
            const auto name = [](QWidget *w) {
                return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
            };
            QVERIFY2(sameRow ? b.left() > a.left() : b.top() > a.top(),
                     qPrintable(name(expected[i]) + u" then "_s + name(expected[i + 1])));
        }
    }
};

QTEST_MAIN(TestPageTabOrder)
#include "tst_pagetaborder.moc"
