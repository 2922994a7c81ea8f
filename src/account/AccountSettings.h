#pragma once

#include "model/ComparisonList.h"
#include "model/EpochTime.h"
#include "model/Timeframe.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

// The account's settings document and the list edits replayed onto it. The
// document is kept as a generic JSON object so that every key the web front
// end writes (and every explicit null) goes back to the server unchanged.
namespace kv::accountsync {

// One queued edit of an account list. `id` is the list's local id; `at` is
// the time of the edit in epoch milliseconds.
struct Create {
    QUuid id;
    QString name;
    QStringList tickers;
    Timeframe preset = Timeframe::oneYear;
    QString benchmark;
    double at = 0;
    bool operator==(const Create &) const = default;
};
struct Rename {
    QUuid id;
    QString name;
    double at = 0;
    bool operator==(const Rename &) const = default;
};
struct SetTickers {
    QUuid id;
    QStringList tickers;
    double at = 0;
    bool operator==(const SetTickers &) const = default;
};
struct SetPreset {
    QUuid id;
    Timeframe preset = Timeframe::oneYear;
    double at = 0;
    bool operator==(const SetPreset &) const = default;
};
// A scenario's range, or a custom range when `scenario` is absent.
struct SetScenario {
    QUuid id;
    std::optional<QString> scenario = {};
    QString start;
    QString end;
    double at = 0;
    bool operator==(const SetScenario &) const = default;
};
struct SetBenchmark {
    QUuid id;
    QString benchmark;
    double at = 0;
    bool operator==(const SetBenchmark &) const = default;
};
struct Touch {
    QUuid id;
    double at = 0;
    bool operator==(const Touch &) const = default;
};
struct Delete {
    QUuid id;
    bool operator==(const Delete &) const = default;
};

using Op = std::variant<Create, Rename, SetTickers, SetPreset, SetScenario, SetBenchmark, Touch, Delete>;

// The two directions between local list ids and the document's set ids.
// Pairs are entered into both maps at once and never removed.
class IdMaps {
public:
    // "set_mac_" and the first eight hex digits of the id, made on first use.
    QString remoteID(const QUuid &local);
    // A new random id for a set id not seen before.
    QUuid localID(const QString &remote);
    // Looks up without making one.
    std::optional<QString> knownRemoteID(const QUuid &local) const;

private:
    void enter(const QUuid &local, const QString &remote);

    QHash<QUuid, QString> m_remoteIDs;
    QHash<QString, QUuid> m_localIDs;
};

// The web front end's content of a new set.
const QJsonObject &webSetDefaults();

// The document with `ops` replayed in order; with no ops, the document as it is.
QJsonObject apply(const QList<Op> &ops, const QJsonObject &document, IdMaps &ids,
                  double now = epochMillisNow());

// The document's sets as lists, most recently accessed first. Values of the
// wrong type read as their defaults; nothing fails.
QList<ComparisonList> lists(const QJsonObject &document, IdMaps &ids);

} // namespace kv::accountsync
