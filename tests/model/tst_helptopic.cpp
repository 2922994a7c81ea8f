/*
 * Checks the help-topic catalogue: raw names round-trip through rawValue and helpTopicFromRaw, the
 * metric topics come in a fixed order, every topic's content has the expected shape, and a few
 * texts match exactly. kv::content builds each topic's content and takes a function that writes
 * key sequences as text. Every test goes through the local wrapper, which passes a portable
 * writer, so shortcut text reads the same on every platform.
 */
#include "model/HelpTopic.h"

#include <QSet>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// Keys as the portable text writes them: the catalogue takes the writer it is given.
QString portable(const QKeySequence &keys) { return keys.toString(QKeySequence::PortableText); }
// With the portable writer, the last logScale detail reads "Press Ctrl+Shift+L to switch." on any
// platform.
HelpTopicContent content(HelpTopic topic) { return kv::content(topic, portable); }
} // namespace

class TestHelpTopic : public QObject {
    Q_OBJECT

private slots:
    void rawValuesAreCaseNames()
    {
        QStringList raw;
        for (HelpTopic t : helpTopic::allCases) {
            raw << rawValue(t);
            // Each raw name must parse back to the very case that produced it.
            QCOMPARE(helpTopicFromRaw(rawValue(t)), t);
        }
        // This list also fixes the position that detailCounts in catalogueShape relies on.
        QCOMPARE(raw, (QStringList{u"netReturn"_s, u"vsBenchmark"_s, u"cagr"_s, u"volatility"_s, u"sharpe"_s,
                                   u"maxDrawdown"_s, u"rankings"_s, u"benchmark"_s, u"periods"_s, u"scenarios"_s,
                                   u"logScale"_s, u"lateStarters"_s, u"highlighting"_s, u"curatedLists"_s,
                                   u"multiPeriod"_s}));
        // Parsing is exact: a change of case, an empty text or a leading space yields no topic.
        QVERIFY(!helpTopicFromRaw(u"Sharpe"));
        QVERIFY(!helpTopicFromRaw(u""));
        QVERIFY(!helpTopicFromRaw(u"MaxDrawdown"));
        QVERIFY(!helpTopicFromRaw(u" maxDrawdown"));
        QCOMPARE(helpTopicFromRaw(u"maxDrawdown"), HelpTopic::maxDrawdown);
    }

    void metricsInOrder()
    {
        QStringList titles;
        for (HelpTopic t : helpTopic::metrics)
            titles << content(t).title;
        QCOMPARE(titles, (QStringList{u"Return"_s, u"vs Benchmark"_s, u"CAGR"_s, u"Volatility"_s, u"Sharpe ratio"_s,
                                      u"Max drawdown"_s}));
    }

    void catalogueShape()
    {
        // Entry i belongs to allCases[i]; for example, netReturn has 2 details and multiPeriod has
        // 2.
        const QList<int> detailCounts = {2, 1, 1, 3, 2, 1, 3, 2, 3, 2, 3, 2, 3, 1, 2};
        // These eight topics have no example, and the other seven must each have a non-empty one.
        const QSet<HelpTopic> withoutExample = {HelpTopic::volatility, HelpTopic::rankings, HelpTopic::benchmark,
                                                HelpTopic::periods, HelpTopic::scenarios, HelpTopic::lateStarters,
                                                HelpTopic::highlighting, HelpTopic::curatedLists};
        QSet<QString> titles;
        for (qsizetype i = 0; i < qsizetype(helpTopic::allCases.size()); ++i) {
            const HelpTopic t = helpTopic::allCases[i];
            const HelpTopicContent c = content(t);
            QCOMPARE(c.details.size(), detailCounts[i]);
            QCOMPARE(c.example.has_value(), !withoutExample.contains(t));
            if (c.example)
                QVERIFY(!c.example->isEmpty());
            QVERIFY(c.why && !c.why->isEmpty());
            QVERIFY(!c.summary.isEmpty() && !c.symbol.isEmpty());
            for (const QString &detail : c.details)
                QVERIFY(!detail.isEmpty());
            titles.insert(c.title);
            // A second build is compared with the first, so content that changes between calls
            // fails here.
            QCOMPARE(content(t), c); // built the same on every call
        }
        // Fifteen distinct titles across the fifteen topics means no two topics share a title.
        QCOMPARE(titles.size(), 15);
        // Symbols may repeat, unlike titles.
        QCOMPARE(content(HelpTopic::vsBenchmark).symbol, content(HelpTopic::benchmark).symbol);
    }

    void textsKeepTheirCharacters()
    {
        // The escapes must survive as the real ×, ≈ and − characters; 1.145 cubed is about 1.501.
        QCOMPARE(*content(HelpTopic::cagr).example,
                 u"+50% over 3 years is a CAGR of about 14.5%, because 1.145 \u00D7 1.145 \u00D7 1.145 \u2248 1.50."_s);
        QCOMPARE(*content(HelpTopic::maxDrawdown).example,
                 u"A fall from $100 to $60 is a max drawdown of \u221240%. Getting back to $100 then takes a gain of "
                 u"about 67%."_s);
        QCOMPARE(content(HelpTopic::logScale).details.last(), u"Press Ctrl+Shift+L to switch."_s);
        QCOMPARE(content(HelpTopic::vsBenchmark).summary,
                 u"The ticker's return minus the benchmark's return over the same period."_s);
        QCOMPARE(content(HelpTopic::curatedLists).symbol, u"sparkles"_s);
        QCOMPARE(content(HelpTopic::rankings).title, u"Reading the rankings table"_s);
    }
};

QTEST_GUILESS_MAIN(TestHelpTopic)
#include "tst_helptopic.moc"
