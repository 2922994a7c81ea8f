/*
 * Checks the quick-jump matching: query normalisation, word and initials scores, how an entry
 * combines them, building targets from the user's lists and from curated groups, and ranking.
 * quickjump::normalizedQuery trims, collapses spaces and folds case, and JumpTarget::score then
 * rates an entry against that text. quickjump::results splits matches into own and curated lists
 * ordered by score. The expected scores are consistent with a tier minus the name's length in
 * grapheme clusters: "Tech Giants" (11) gives 989, 789 and 589 for prefix, run start and
 * substring.
 */
#include "ui/shell/QuickJumpMatch.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Builds a target listed under its own name; the category is set only when one is given, and the
// other fields stay empty.
JumpTarget target(const QString &name, const QString &category = {})
{
    JumpTarget t{SidebarItem::featured(name), name, {}, std::nullopt, std::nullopt, {}};
    if (!category.isEmpty())
        t.category = category;
    return t;
}

// Reduces targets to their names so order can be compared.
QStringList names(const QList<JumpTarget> &targets)
{
    QStringList out;
    for (const JumpTarget &t : targets)
        out << t.name;
    return out;
}

} // namespace

class TestQuickJumpMatch : public QObject {
    Q_OBJECT

private slots:
    // The score of one entry for a typed text; -1 means no match.
    void entryScore_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");

        const QString tg = u"Tech Giants"_s;
        QTest::newRow("prefix") << tg << QString() << u"tech"_s << 989;
        QTest::newRow("prefix of the whole query") << tg << QString() << u"tech gi"_s << 989;
        QTest::newRow("run start") << tg << QString() << u"giants"_s << 789;
        QTest::newRow("two run starts") << tg << QString() << u"gi te"_s << 789;
        QTest::newRow("substring") << tg << QString() << u"ant"_s << 589;
        // The static initials score for "tg" is 216 (see wordAndInitialsScores), and 216 − 11 =
        // 205.
        QTest::newRow("initials") << tg << QString() << u"tg"_s << 205;
        // Every query word must match somewhere, or the whole entry is dropped.
        QTest::newRow("second word matches nothing") << tg << QString() << u"gi zz"_s << -1;
        QTest::newRow("two words never use initials") << tg << QString() << u"tg x"_s << -1;
        QTest::newRow("initials with a run start beside") << tg << QString() << u"tg gi"_s << -1;
        // "Dividend Aristocrats" is 20 long: 224 − 20 = 204 and 216 − 20 = 196.
        QTest::newRow("initials continue") << u"Dividend Aristocrats"_s << QString() << u"diar"_s << 204;
        QTest::newRow("initials jump") << u"Dividend Aristocrats"_s << QString() << u"da"_s << 196;
        QTest::newRow("initials after punctuation and digits") << u"S&P 500 Leaders"_s << QString() << u"p5"_s << 201;
        QTest::newRow("digits form runs") << u"S&P 500 Leaders"_s << QString() << u"500"_s << 785;
        QTest::newRow("separator inside a word is a substring") << u"S&P 500 Leaders"_s << QString() << u"&p"_s << 585;
        QTest::newRow("prefix across separators") << u"S&P 500 Leaders"_s << QString() << u"s&p 5"_s << 985;
        // "Magnificent Seven" is 17 long, so these rows give 400 − 17 for a category run start and
        // 200 − 17 for a category substring, below the matching name tiers.
        QTest::newRow("category run start") << u"Magnificent Seven"_s << u"Technology"_s << u"tech"_s << 383;
        QTest::newRow("category and name") << u"Magnificent Seven"_s << u"Technology"_s << u"tech seven"_s << 583;
        QTest::newRow("category substring") << u"Magnificent Seven"_s << u"Technology"_s << u"nolo"_s << 183;
        QTest::newRow("name beats category") << u"Technology Leaders"_s << u"Technology"_s << u"tech"_s << 982;
        QTest::newRow("word in neither drops the entry") << u"Magnificent Seven"_s << u"Technology"_s << u"tech zz"_s << -1;
        // Initials are taken only from the name.
        QTest::newRow("no initials from the category") << u"Magnificent Seven"_s << u"Technology"_s << u"ty"_s << -1;
        // Empty and blank queries score 0, with no length penalty.
        QTest::newRow("empty query") << tg << QString() << QString() << 0;
        QTest::newRow("blank query") << tg << QString() << u" \t  "_s << 0;
        QTest::newRow("outer blanks, inner spaces and case") << tg << QString() << u"  Tech   GIANTS "_s << 989;
        QTest::newRow("inner spaces of a prefix") << tg << QString() << u"tech   gi"_s << 989;
        QTest::newRow("unicode blanks are trimmed") << tg << QString() << u"\u2003tech\u00A0"_s << 989;
        // Only blanks are trimmed, so the trailing line break stays and matches nothing.
        QTest::newRow("a line break is kept") << tg << QString() << u"tech\n"_s << -1;
        // Names longer than 99 count as 99: 1000 − 99 = 901.
        QTest::newRow("long name counts as 99") << u"Alpha "_s + QString(144, u'x') << QString() << u"alpha"_s << 901;
        QTest::newRow("long name run start") << u"Alpha "_s + QString(144, u'x') << QString() << u"xxx"_s << 701;
        // Case is folded and composed and decomposed forms match ("äpfel Fund" is 10 long, hence
        // 990).
        QTest::newRow("upper case typed") << u"äpfel Fund"_s << QString() << u"ÄPFEL"_s << 990;
        QTest::newRow("upper case name") << u"ÄPFEL FUND"_s << QString() << u"äpfel"_s << 990;
        QTest::newRow("decomposed name, composed query") << u"A\u0308pfel Fund"_s << QString() << u"äpfel"_s << 990;
        QTest::newRow("composed name, decomposed query") << u"Äpfel Fund"_s << QString() << u"a\u0308"_s << 990;
        // No accents are stripped, in either direction.
        QTest::newRow("a base letter is not its accented form") << u"Éclair"_s << QString() << u"e"_s << -1;
        QTest::newRow("accented letter matches only itself") << u"Café Fund"_s << QString() << u"cafe"_s << -1;
        // Capital sigma folds to σ, so the lower-case query matches.
        QTest::newRow("final sigma") << u"ΟΔΟΣ Fund"_s << QString() << u"οδος"_s << 991;
        QTest::newRow("inner sigma") << u"ΣΟΦΙΑ"_s << QString() << u"σοφ"_s << 995;
        // The family emoji is one cluster, so the name counts as 5: 800 − 5 = 795.
        QTest::newRow("length in grapheme clusters") << u"👨‍👩‍👧 Fam"_s << QString() << u"fam"_s << 795;
        QTest::newRow("emoji cluster as one initial") << u"👨‍👩‍👧 Fam"_s << QString() << u"👨‍👩‍👧"_s << 995;
        // A single code point from inside a cluster does not match the cluster.
        QTest::newRow("part of an emoji cluster is no match") << u"👨‍👩‍👧 Fam"_s << QString() << u"👨"_s << -1;
    }

    void entryScore()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        // The typed text goes through normalizedQuery first, so these rows test normalisation and
        // scoring together.
        const auto score = target(name, category).score(quickjump::normalizedQuery(typed));
        QCOMPARE(score.value_or(-1), expected);
    }

    // The static scorers take text as it is, without folding, and apply no length penalty: 800 for
    // a run start and 600 for a substring; initials are scored separately.
    void wordAndInitialsScores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("word_score");
        QTest::addColumn<int>("initials");

        QTest::newRow("run start") << u"tech giants"_s << u"gi"_s << 800 << 212;
        QTest::newRow("whole run") << u"tech giants"_s << u"giants"_s << 800 << 228;
        QTest::newRow("word longer than its run") << u"tech giants"_s << u"tech g"_s << 600 << 228;
        QTest::newRow("across a separator") << u"tech giants"_s << u"ch g"_s << 600 << -1;
        QTest::newRow("initials") << u"tech giants"_s << u"tg"_s << -1 << 216;
        // Initials move only forward through the text.
        QTest::newRow("initials never go back") << u"b a"_s << u"ab"_s << -1 << -1;
        QTest::newRow("first character at a word start") << u"xa a"_s << u"a"_s << 800 << 208;
        QTest::newRow("continue, then jump") << u"dividend aristocrats"_s << u"diar"_s << -1 << 224;
        QTest::newRow("jump when the next character differs") << u"ab cd"_s << u"ac"_s << -1 << 216;
        // After the first a, c is neither the next character nor a word start, so there are no
        // initials, although "ac" is a run start.
        QTest::newRow("a jump lands only on a word start") << u"ab ac"_s << u"ac"_s << 800 << -1;
        QTest::newRow("empty text") << QString() << u"x"_s << -1 << -1;
        QTest::newRow("no case folding here") << u"Tech"_s << u"te"_s << -1 << -1;
    }

    void wordAndInitialsScores()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(int, word_score);
        QFETCH(int, initials);
        QCOMPARE(JumpTarget::score(text, word).value_or(-1), word_score);
        QCOMPARE(JumpTarget::initials(text, word).value_or(-1), initials);
    }

    // Blanks, including Unicode spaces, are trimmed at the ends and inner spaces collapse to one,
    // while tabs and line breaks inside are kept. Case folding can lengthen text: İ becomes i plus
    // a combining dot. An all-blank input gives a null string.
    void normalizedQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and case") << u"  Tech   GIANTS "_s << u"tech giants"_s;
        QTest::newRow("tabs and unicode spaces at the ends") << u"\t\u3000Tech\u202F"_s << u"tech"_s;
        QTest::newRow("line breaks kept") << u"\nTech\n"_s << u"\ntech\n"_s;
        QTest::newRow("inner tab kept") << u"a\tb"_s << u"a\tb"_s;
        QTest::newRow("blank") << u"   "_s << QString();
        QTest::newRow("dotted capital I") << u"İ"_s << u"i\u0307"_s;
        QTest::newRow("final sigma") << u"ΟΔΟΣ ΟΔΟΣ."_s << u"οδος οδος."_s;
    }

    void normalizedQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(quickjump::normalizedQuery(typed), expected);
    }

    // In these rows the ticker count includes the benchmark when the list lacks it: "Core" holds
    // SPY, so 3, and "Outside" does not, so 4. "Year" with benchmark "spy" gives 2, so the match
    // is on exact text. An empty list reads "Empty". A known scenario shows its label cut before "
    // (", an unknown one reads "Scenario", and a start date without a scenario reads "Custom
    // range".
    void ownListEntries()
    {
        const QUuid id = QUuid::createUuid();
        const auto lists = QList<quickjump::ListSource>{
            {id, u"Core"_s, {u"AAPL"_s, u"MSFT"_s, u"SPY"_s}, u"SPY"_s, Timeframe::oneYear, {}, {}},
            {QUuid::createUuid(), u"Outside"_s, {u"AAPL"_s, u"MSFT"_s, u"NVDA"_s}, u"SPY"_s, Timeframe::oneYear, {}, {}},
            {QUuid::createUuid(), u"Nothing yet"_s, {}, u"SPY"_s, Timeframe::oneYear, {}, {}},
            {QUuid::createUuid(), u"Crash"_s, {u"AAPL"_s}, u"AAPL"_s, Timeframe::oneYear, u"covid"_s, u"2020-02-19"_s},
            {QUuid::createUuid(), u"Lost"_s, {u"AAPL"_s}, u"AAPL"_s, Timeframe::oneYear, u"gone"_s, u"2020-02-19"_s},
            {QUuid::createUuid(), u"Range"_s, {u"AAPL"_s}, u"AAPL"_s, Timeframe::fiveYear, {}, u"2021-01-04"_s},
            {QUuid::createUuid(), u"Year"_s, {u"SPY"_s}, u"spy"_s, Timeframe::ytd, {}, {}},
        };
        // Returns nullopt for any id it doesn't know.
        const auto labels = [](const QString &scenarioId) -> std::optional<QString> {
            if (scenarioId == u"covid"_s)
                return u"COVID Crash (Feb-Mar 2020)"_s;
            return std::nullopt;
        };
        const auto targets = quickjump::myTargets(lists, labels);
        QStringList details;
        for (const JumpTarget &t : targets)
            details << t.detail;
        QCOMPARE(details, (QStringList{u"3 tickers · 1Y"_s, u"4 tickers · 1Y"_s, u"Empty"_s, u"1 ticker · COVID Crash"_s,
                                       u"1 ticker · Scenario"_s, u"1 ticker · Custom range"_s, u"2 tickers · YTD"_s}));
        QCOMPARE(targets[0].item, SidebarItem::list(id));
        // The id is "list:" plus the upper-case uuid without braces.
        QCOMPARE(targets[0].id(), u"list:"_s + id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(targets[0].name, u"Core"_s);
        QCOMPARE(targets[0].tickers, lists[0].tickers);
        QVERIFY(!targets[0].category && !targets[0].emoji);
        // Without a scenario table every scenario reads as unknown.
        QCOMPARE(quickjump::myTargets({lists[3]}, {}).first().detail, u"1 ticker · Scenario"_s);
    }

    // The counts are consistent with SPY being counted when a group lacks it exactly: 7 + 1 = 8,
    // "Index Funds" stays at 2, and "spy" in "Dividends" gives 3 + 1 = 4. The stored tickers stay
    // as given. A missing emoji becomes 📈, and "%1" in a category name appears literally.
    void curatedEntries()
    {
        const QList<quickjump::GroupSource> groups{
            {u"Technology"_s,
             {{u"mag7"_s, u"Magnificent Seven"_s, u"🚀"_s, {u"AAPL"_s, u"MSFT"_s, u"GOOGL"_s, u"AMZN"_s, u"META"_s, u"NVDA"_s, u"TSLA"_s}},
              {u"idx"_s, u"Index Funds"_s, std::nullopt, {u"SPY"_s, u"QQQ"_s}}}},
            {u"Income %1"_s, {{u"div"_s, u"Dividends"_s, std::nullopt, {u"KO"_s, u"PEP"_s, u"spy"_s}}}},
        };
        const auto targets = quickjump::curatedTargets(groups);
        QCOMPARE(names(targets), (QStringList{u"Magnificent Seven"_s, u"Index Funds"_s, u"Dividends"_s}));
        QCOMPARE(targets[0].detail, u"Technology · 8 tickers"_s);
        QCOMPARE(targets[1].detail, u"Technology · 2 tickers"_s);
        QCOMPARE(targets[2].detail, u"Income %1 · 4 tickers"_s);
        QCOMPARE(targets[0].emoji, u"🚀"_s);
        QCOMPARE(targets[1].emoji, u"📈"_s);
        QCOMPARE(targets[2].category, u"Income %1"_s);
        QCOMPARE(targets[1].item, SidebarItem::featured(u"idx"_s));
        QCOMPARE(targets[1].id(), u"featured:idx"_s);
        QCOMPARE(targets[1].tickers, (QStringList{u"SPY"_s, u"QQQ"_s}));
    }

    // "  TECH" becomes "tech": Tech (4) scores 996, Tech A and Tech B 994, and Big Tech 792 as a
    // run start; Energy does not match. On the curated side, Tech Giants scores 989 ahead of
    // Magnificent Seven's category match at 383.
    void rankingOrder()
    {
        const QList<JumpTarget> mine{target(u"Tech B"_s), target(u"Energy"_s), target(u"Big Tech"_s),
                                     target(u"Tech A"_s), target(u"Tech"_s)};
        const QList<JumpTarget> curated{target(u"Magnificent Seven"_s, u"Technology"_s), target(u"Tech Giants"_s),
                                        target(u"Healthcare"_s, u"Health"_s)};

        auto r = quickjump::results(mine, curated, u"  TECH"_s);
        // Equal scores (Tech B, Tech A) keep their source order.
        QCOMPARE(names(r.mine), (QStringList{u"Tech"_s, u"Tech B"_s, u"Tech A"_s, u"Big Tech"_s}));
        QCOMPARE(names(r.curated), (QStringList{u"Tech Giants"_s, u"Magnificent Seven"_s}));

        // A blank query returns both inputs unchanged, in their order.
        r = quickjump::results(mine, curated, u"   "_s);
        QCOMPARE(r.mine, mine);
        QCOMPARE(r.curated, curated);

        r = quickjump::results(mine, curated, u"zzz"_s);
        QVERIFY(r.mine.isEmpty() && r.curated.isEmpty());
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestQuickJumpMatch)
#include "tst_quickjumpmatch.moc"
