#include "ui/floating/WidgetConfig.h"

#include "model/ComparisonList.h"
#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// [[x, y], [width, height]], every element a number.
std::optional<QRectF> readFrame(const QJsonValue &value)
{
    const QJsonArray outer = value.toArray();
    if (!value.isArray() || outer.size() != 2 || !outer[0].isArray() || !outer[1].isArray())
        return std::nullopt;
    const QJsonArray origin = outer[0].toArray();
    const QJsonArray size = outer[1].toArray();
    if (origin.size() != 2 || size.size() != 2)
        return std::nullopt;
    for (const QJsonValue &n : {origin[0], origin[1], size[0], size[1]})
        if (!n.isDouble())
            return std::nullopt;
    return QRectF(origin[0].toDouble(), origin[1].toDouble(), size[0].toDouble(), size[1].toDouble());
}

std::optional<WidgetConfig> readConfig(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value("id"_L1), item = o.value("item"_L1), timeframe = o.value("timeframe"_L1),
                     topN = o.value("topN"_L1), pinned = o.value("pinned"_L1);
    if (!id.isString() || !item.isString() || !timeframe.isString() || !topN.isDouble() || !pinned.isBool())
        return std::nullopt;
    const auto uuid = parseUuid(id.toString());
    const auto preset = timeframeFromRaw(timeframe.toString());
    const double count = topN.toDouble();
    if (!uuid || !preset || !json::isIntegral(count))
        return std::nullopt;
    WidgetConfig config{.id = *uuid, .item = item.toString(), .timeframe = *preset, .topN = qint64(count),
                        .pinned = pinned.toBool()};
    const QJsonValue frame = o.value("frame"_L1);
    if (!frame.isUndefined() && !frame.isNull()) {
        config.frame = readFrame(frame);
        if (!config.frame)
            return std::nullopt;
    }
    const QJsonValue folder = o.value("dataFolder"_L1);
    if (folder.isString())
        config.dataFolder = folder.toString();
    else if (!folder.isUndefined() && !folder.isNull())
        return std::nullopt;
    return config;
}

} // namespace

QByteArray WidgetConfig::encode(const QList<WidgetConfig> &configs)
{
    QJsonArray array;
    for (const WidgetConfig &c : configs) {
        QJsonObject o{{u"id"_s, uuidText(c.id)},
                      {u"item"_s, c.item},
                      {u"timeframe"_s, rawValue(c.timeframe)},
                      {u"topN"_s, c.topN},
                      {u"pinned"_s, c.pinned}};
        // JSON has no infinity: such a frame would come back as null and
        // reject every record at the next start.
        if (c.frame && finite(*c.frame))
            o.insert(u"frame"_s, QJsonArray{QJsonArray{c.frame->x(), c.frame->y()},
                                            QJsonArray{c.frame->width(), c.frame->height()}});
        if (c.dataFolder)
            o.insert(u"dataFolder"_s, *c.dataFolder);
        array.append(o);
    }
    return json::write(QJsonDocument(array));
}

std::optional<QList<WidgetConfig>> WidgetConfig::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = json::parse(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WidgetConfig> configs;
    for (const QJsonValue &value : document.array()) {
        const auto config = readConfig(value);
        if (!config)
            return std::nullopt;
        configs.append(*config);
    }
    return configs;
}

} // namespace kv
