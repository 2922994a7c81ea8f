#pragma once

#include "model/Timeframe.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

struct StoredWidget;

// One open floating widget as it is stored: what it shows (a sidebar item's
// key, carried unchecked), over which preset, how many top tickers, whether
// it floats, where its panel stands (screen coordinates, top-left origin),
// and the data folder of the instance that shows it (none in a record
// written before records named it).
struct WidgetConfig {
    QUuid id;
    QString item;
    Timeframe timeframe = Timeframe::oneDay;
    qint64 topN = 10;
    bool pinned = true;
    std::optional<QRectF> frame = std::nullopt;
    std::optional<QString> dataFolder = std::nullopt;

    bool operator==(const WidgetConfig &) const = default;

    // The user-defaults key of the stored array.
    static inline const QString defaultsKey = QStringLiteral("floatingWidgets");

    // Compact JSON: an array of {"id", "item", "timeframe", "topN", "pinned",
    // "frame": [[x, y], [width, height]], "dataFolder"}; a frame that is not
    // finite is left out rather than written as null, and so is no folder.
    static QByteArray encode(const QList<WidgetConfig> &configs);
    // One record's object, as encode() writes it in the array.
    static QByteArray encodeOne(const WidgetConfig &config);
    // The array of these entries' texts, as they are.
    static QByteArray join(const QList<QByteArray> &texts);
    // Each entry of the array on its own, in order: a missing or mistyped
    // key, an unknown preset, an id that is not UUID text, a malformed frame
    // or a folder that is not text makes that one entry unreadable, and no
    // other. Other keys are ignored; a null frame or folder is none. Nothing
    // when the bytes are not a JSON array.
    static std::optional<QList<StoredWidget>> read(const QByteArray &bytes);
    // The readable records of read().
    static std::optional<QList<WidgetConfig>> decode(const QByteArray &bytes);
};

// One entry of the stored array: its exact JSON text, and the record when
// this version can read it.
struct StoredWidget {
    QByteArray text;
    std::optional<WidgetConfig> config;
};

} // namespace kv
