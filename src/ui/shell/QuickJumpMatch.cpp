/*
 * Scores and ranks quick-jump entries against a typed query, and builds those entries from the
 * user's lists and the curated collections. Texts are compared as NFC-composed grapheme clusters
 * after full lower-casing, so a query only ever matches whole user-perceived characters.
 * JumpTarget::score first tries the whole query as a prefix of the name. Otherwise it scores each
 * word against the name, then the category, then, for a one-word query, the name's initials, and
 * averages the word scores. ranked sorts by that score, and results applies it to both sections
 * after normalizedQuery.
 */
#include "ui/shell/QuickJumpMatch.h"

#include "ui/shell/SidebarTexts.h"
#include "model/TextTrim.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A text as user-perceived characters: composed (so that canonically
// equivalent texts compare equal), then cut into grapheme clusters.
struct Chars {
    QStringList clusters;
    std::vector<bool> wordChar; // letter or number, judged by the cluster's first code point

    explicit Chars(const QString &text)
    {
        const QString composed = text.normalized(QString::NormalizationForm_C);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composed);
        qsizetype start = 0;
        // toNextBoundary gives -1 past the last boundary; a boundary not beyond the current start
        // is skipped so that no empty cluster is made.
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end <= start)
                continue;
            const QStringView cluster = QStringView(composed).sliced(start, end - start);
            clusters.append(cluster.toString());
            // A first character outside the BMP is joined from its surrogate pair, so its
            // letter/number class is judged on the real code point.
            const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate()
                                       ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                                       : char32_t(cluster[0].unicode());
            wordChar.push_back(QChar::isLetterOrNumber(first));
            start = end;
        }
    }

    qsizetype size() const { return clusters.size(); }
    // A word starts at the first cluster or after any cluster that is not a letter or number: in
    // "s&p 500", clusters 0, 2 and 4 start words.
    bool wordStart(qsizetype j) const { return j == 0 || !wordChar[size_t(j - 1)]; }

    // Compares whole clusters, so "e" never matches the start of a composed "é"; false when the
    // word would run past the end.
    bool matchesAt(qsizetype at, const Chars &word) const
    {
        if (at + word.size() > size())
            return false;
        for (qsizetype k = 0; k < word.size(); ++k)
            if (clusters[at + k] != word.clusters[k])
                return false;
        return true;
    }
};

bool isCased(char32_t c)
{
    return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c);
}

// Characters skipped when looking for the cased letters around a capital sigma: marks, format
// characters and modifiers by category, plus the listed in-word punctuation.
bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    // Apostrophes, full stops, colons and middle dots inside words.
    static constexpr char32_t inWord[] = {0x27, 0x2E, 0x3A, 0xB7, 0x387, 0x55F, 0x5F4, 0x2018, 0x2019,
                                          0x2024, 0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
    return std::ranges::find(inWord, c) != std::end(inWord);
}

// Capital sigma lower-cases to the final form at the end of a word.
bool isFinalSigma(std::u32string_view cps, qsizetype at)
{
    // Steps from `from` in direction `step` past case-ignorable characters and reports whether the
    // first other character is cased; false when the text ends first.
    auto casedNeighbour = [&](qsizetype from, qsizetype step) {
        for (qsizetype i = from; i >= 0 && i < qsizetype(cps.size()); i += step) {
            if (!isCaseIgnorable(cps[i]))
                return isCased(cps[i]);
        }
        return false;
    };
    // Final only with a cased letter before and none after: the last sigma of "ΟΔΟΣ" is final, the
    // sigma of "ΣΑ" is not.
    return casedNeighbour(at - 1, -1) && !casedNeighbour(at + 1, 1);
}

// Full Unicode lower-casing. Qt maps every code point on its own (special
// casing included) but knows no context, so the final sigma is done here.
QString lowerCased(const QString &text)
{
    constexpr char16_t capitalSigma = 0x03A3;
    if (!text.contains(QChar(capitalSigma)))
        return text.toLower();
    const QList<uint> ucs4 = text.toUcs4();
    const std::u32string cps(ucs4.begin(), ucs4.end());
    QString out;
    qsizetype runStart = 0;
    // Lower-cases the run between the previous sigma and `end`; each sigma itself is written by
    // the loop.
    auto flush = [&](qsizetype end) { out += QString::fromUcs4(cps.data() + runStart, end - runStart).toLower(); };
    for (qsizetype i = 0; i < qsizetype(cps.size()); ++i) {
        if (cps[i] != capitalSigma)
            continue;
        flush(i);
        // The final small form when isFinalSigma holds, otherwise the ordinary small sigma.
        out += QChar(isFinalSigma(cps, i) ? 0x03C2 : 0x03C3);
        runStart = i + 1;
    }
    flush(qsizetype(cps.size()));
    return out;
}

// Tries every position where the word occurs and returns 800 at the first one that starts a word
// and lies wholly within letters and numbers; otherwise 600 if it occurred at all. Example: "pp"
// in "apple" gives 600, and "500" in "s&p 500" gives 800.
std::optional<int> wordScore(const Chars &text, const Chars &word)
{
    bool contained = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.matchesAt(i, word))
            continue;
        contained = true;
        // Every matched cluster must be a letter or number, so "s&p" inside "s&p 500" is only
        // contained (600).
        const bool insideOneRun = std::all_of(text.wordChar.begin() + i, text.wordChar.begin() + i + word.size(),
                                              [](bool w) { return w; });
        if (text.wordChar[size_t(i)] && text.wordStart(i) && insideOneRun)
            return 800;
    }
    return contained ? std::optional(600) : std::nullopt;
}

// Places the word's characters in order. A character that directly follows the previous match is
// taken there for 4; otherwise the next word start holding it is sought, for 8. A character that
// cannot be placed rejects the word. Example: "ts" on "tech stocks" puts t at 0 (8), finds "e"
// rather than "s" next, and finds s at word start 5 (8), giving 216.
std::optional<int> initialsScore(const Chars &text, const Chars &word)
{
    qsizetype pos = 0;
    int bonus = 0;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const QString &ch = word.clusters[k];
        // The first character always needs a word start; only later ones may continue the previous
        // match directly.
        if (k > 0 && pos < text.size() && text.clusters[pos] == ch) {
            bonus += 4;
            ++pos;
            continue;
        }
        qsizetype j = pos;
        while (j < text.size() && !(text.clusters[j] == ch && text.wordStart(j)))
            ++j;
        if (j == text.size())
            return std::nullopt;
        bonus += 8;
        pos = j + 1;
    }
    return 200 + bonus;
}

QString tickerCount(const QStringList &tickers, const QString &benchmark)
{
    return sidebar::tickerCountText(sidebar::comparedCount(tickers, benchmark));
}

QString periodText(const quickjump::ListSource &list, const quickjump::ScenarioLabel &scenarioLabel)
{
    // A scenario wins over a custom range and the preset, and one whose label is not found reads
    // "Scenario". A trailing parenthesised note is dropped from the label: "Label (note)" becomes
    // "Label".
    if (list.scenario) {
        const auto label = scenarioLabel ? scenarioLabel(*list.scenario) : std::nullopt;
        if (!label)
            return u"Scenario"_s;
        static const QRegularExpression trailingParens(uR"(\s*\([^)]*\)\s*$)"_s,
                                                       QRegularExpression::UseUnicodePropertiesOption);
        return QString(*label).remove(trailingParens);
    }
    if (list.rangeStart)
        return u"Custom range"_s;
    return rawValue(list.preset);
}

} // namespace

std::optional<int> JumpTarget::score(const QString &query) const
{
    const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
    // An empty query matches every entry with score 0, so ranked keeps the given order.
    if (words.isEmpty())
        return 0;
    const Chars n(lowerCased(name));
    const Chars c(category ? lowerCased(*category) : QString());
    // Longer names lose up to 99 points, so of two equal matches the shorter name ranks first.
    // Example: "tech" on "Tech Giants" (11 clusters) is a prefix match worth 1000 − 11 = 989.
    const int penalty = int(std::min<qsizetype>(n.size(), 99));
    // The whole query, spaces included, is compared against the name's start, so "tech gi" is
    // still a prefix match.
    if (n.matchesAt(0, Chars(query)))
        return 1000 - penalty;

    int sum = 0;
    // Each word must match somewhere: in the name, in the category at 400 less, or, for a one-word
    // query only, as the name's initials. One unmatched word rejects the entry.
    for (const QString &w : words) {
        const Chars word(w);
        if (const auto s = wordScore(n, word))
            sum += *s;
        else if (const auto s = wordScore(c, word))
            sum += *s - 400;
        else if (const auto s = words.size() == 1 ? initialsScore(n, word) : std::nullopt)
            sum += *s;
        else
            return std::nullopt;
    }
    // The average word score less the name penalty. Example: "giants tech" on "Tech Giants" is no
    // prefix, but both words start word runs (800 each), so the score is 800 − 11 = 789.
    return sum / int(words.size()) - penalty;
}

std::optional<int> JumpTarget::score(const QString &text, const QString &word)
{
    return wordScore(Chars(text), Chars(word));
}

std::optional<int> JumpTarget::initials(const QString &text, const QString &word)
{
    return initialsScore(Chars(text), Chars(word));
}

namespace quickjump {

QList<JumpTarget> myTargets(const QList<ListSource> &lists, const ScenarioLabel &scenarioLabel)
{
    QList<JumpTarget> out;
    out.reserve(lists.size());
    for (const ListSource &list : lists) {
        const QString detail = list.tickers.isEmpty()
                                   ? u"Empty"_s
                                   : tickerCount(list.tickers, list.benchmark) + u" · "_s + periodText(list, scenarioLabel);
        // Own lists carry no category and no emoji, which keeps the "Curated" badge and the emoji
        // off their rows.
        out.append({SidebarItem::list(list.id), list.name, detail, std::nullopt, std::nullopt, list.tickers});
    }
    return out;
}

QList<JumpTarget> curatedTargets(const QList<GroupSource> &groups)
{
    QList<JumpTarget> out;
    for (const GroupSource &group : groups) {
        for (const CollectionSource &collection : group.collections) {
            // Curated entries always carry their group label as category, so category words match
            // them at 400 less; a collection without an emoji gets a default one.
            out.append({SidebarItem::featured(collection.id), collection.name,
                        group.label + u" · "_s + tickerCount(collection.tickers, u"SPY"_s), group.label,
                        collection.emoji.value_or(u"📈"_s), collection.tickers});
        }
    }
    return out;
}

QString normalizedQuery(const QString &typed)
{
    const QString lowered = lowerCased(trimmedSpaces(typed, false));
    // Splitting on spaces and skipping empty parts collapses runs of spaces: "  Tech   Giants "
    // becomes "tech giants".
    return lowered.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

QList<JumpTarget> ranked(const QList<JumpTarget> &targets, const QString &query)
{
    struct Scored {
        qsizetype index;
        int score;
    };
    std::vector<Scored> scored;
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (const auto s = targets[i].score(query))
            scored.push_back({i, *s});
    // Higher scores come first; ties fall back to the original index, which keeps the order stable
    // under std::ranges::sort.
    std::ranges::sort(scored, [](const Scored &a, const Scored &b) {
        return a.score != b.score ? a.score > b.score : a.index < b.index;
    });
    QList<JumpTarget> out;
    out.reserve(qsizetype(scored.size()));
    for (const Scored &s : scored)
        out.append(targets[s.index]);
    return out;
}

Results results(const QList<JumpTarget> &mine, const QList<JumpTarget> &curated, const QString &typed)
{
    const QString query = normalizedQuery(typed);
    return {ranked(mine, query), ranked(curated, query)};
}

} // namespace quickjump
} // namespace kv
