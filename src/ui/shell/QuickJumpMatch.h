#pragma once

#include "model/Timeframe.h"
#include "store/SidebarItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

// One entry of the quick-jump palette: an own list or a curated collection.
struct JumpTarget {
    SidebarItem item;
    QString name;
    QString detail;                  // the row's second line
    std::optional<QString> category; // catalogue category label; absent for own lists
    std::optional<QString> emoji;    // absent for own lists
    QStringList tickers;

    // The row's identity: the item's key.
    QString id() const { return item.key(); }

    // Score for an already normalised query (see quickjump::normalizedQuery);
    // nothing means no match. Prefix matches score above 900, other matches
    // at most 800, each less the name's length (capped at 99).
    std::optional<int> score(const QString &query) const;

    // Word score: 800 when a run of letters and digits of `text` starts with
    // `word`, 600 when `text` contains it anywhere, else nothing.
    static std::optional<int> score(const QString &text, const QString &word);
    // Initials score: 200 plus 8 for each character of `word` placed at a
    // word start of `text` and 4 for each one that directly follows the
    // previous match; nothing when `word` cannot be placed so.
    static std::optional<int> initials(const QString &text, const QString &word);

    bool operator==(const JumpTarget &) const = default;
};

namespace quickjump {

// What the palette needs of one of the user's lists.
struct ListSource {
    QUuid id;
    QString name;
    QStringList tickers;
    QString benchmark;
    Timeframe preset = Timeframe::oneYear;
    std::optional<QString> scenario; // scenario id
    std::optional<QString> rangeStart;
};

// What the palette needs of one curated collection.
struct CollectionSource {
    QString id;
    QString name;
    std::optional<QString> emoji;
    QStringList tickers;
};

// One catalogue category (its label) with its collections, in display order.
struct GroupSource {
    QString label;
    QList<CollectionSource> collections;
};

// Looks up a scenario's label by id; nothing when no scenario has that id.
using ScenarioLabel = std::function<std::optional<QString>(const QString &scenarioId)>;

// One entry per list, in the given order. The detail is "Empty", or
// "N tickers · <period>" with the benchmark counted when it is not listed.
QList<JumpTarget> myTargets(const QList<ListSource> &lists, const ScenarioLabel &scenarioLabel);
// One entry per collection, group after group. The detail is
// "<category> · N tickers", with "SPY" counted when it is not listed.
QList<JumpTarget> curatedTargets(const QList<GroupSource> &groups);

// Trims horizontal white space (not line breaks), lower-cases, and joins
// the space-separated words with single spaces.
QString normalizedQuery(const QString &typed);

// The entries that match an already normalised query, best score first;
// equal scores keep their order in `targets`.
QList<JumpTarget> ranked(const QList<JumpTarget> &targets, const QString &query);

struct Results {
    QList<JumpTarget> mine;
    QList<JumpTarget> curated;
};
// Normalises the typed text and ranks each source on its own.
Results results(const QList<JumpTarget> &mine, const QList<JumpTarget> &curated, const QString &typed);

} // namespace quickjump
} // namespace kv
