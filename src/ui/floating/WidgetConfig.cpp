/*
 * Encodes floating-widget records as compact JSON and reads a stored array back one entry at a
 * time, so that entries this code cannot read still keep their exact text. encodeOne writes one
 * object, and encode and join wrap such texts in brackets. read first parses the whole document to
 * check it. It then splits the raw bytes into each element's text by scanning brackets, braces,
 * commas and strings, and passes each text to readConfig. decode keeps only the entries readConfig
 * accepted.
 */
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

// True only when all four coordinates are finite; encodeOne uses it to leave out a frame that JSON
// cannot carry.
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// [[x, y], [width, height]], every element a number.
std::optional<QRectF> readFrame(const QJsonValue &value)
{
    const QJsonArray outer = value.toArray();
    // toArray on a non-array gives an empty array, so the isArray test is what rejects an object;
    // the size tests reject shapes such as [[1, 2]] or an outer array of three.
    if (!value.isArray() || outer.size() != 2 || !outer[0].isArray() || !outer[1].isArray())
        return std::nullopt;
    const QJsonArray origin = outer[0].toArray();
    const QJsonArray size = outer[1].toArray();
    if (origin.size() != 2 || size.size() != 2)
        return std::nullopt;
    // Each of the four must be a JSON number: a numeric string such as "1" rejects the frame.
    for (const QJsonValue &n : {origin[0], origin[1], size[0], size[1]})
        if (!n.isDouble())
            return std::nullopt;
    return QRectF(origin[0].toDouble(), origin[1].toDouble(), size[0].toDouble(), size[1].toDouble());
}

// All five keys must be present with these exact types, but frame and dataFolder are optional;
// extra keys are never looked at.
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
    // An unparsable id, an unknown preset or a count that json::isIntegral rejects makes only this
    // entry unreadable.
    if (!uuid || !preset || !json::isIntegral(count))
        return std::nullopt;
    WidgetConfig config{.id = *uuid, .item = item.toString(), .timeframe = *preset, .topN = qint64(count),
                        .pinned = pinned.toBool()};
    const QJsonValue frame = o.value("frame"_L1);
    // An absent or null frame leaves the record with none, but a frame that is present and
    // malformed rejects the whole record rather than being dropped.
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

QByteArray WidgetConfig::encodeOne(const WidgetConfig &c)
{
    QJsonObject o{{u"id"_s, uuidText(c.id)},
                  {u"item"_s, c.item},
                  {u"timeframe"_s, rawValue(c.timeframe)},
                  {u"topN"_s, c.topN},
                  {u"pinned"_s, c.pinned}};
    // JSON has no infinity: such a frame would come back as null and make
    // the record unreadable at the next start.
    if (c.frame && finite(*c.frame))
        o.insert(u"frame"_s, QJsonArray{QJsonArray{c.frame->x(), c.frame->y()},
                                        QJsonArray{c.frame->width(), c.frame->height()}});
    if (c.dataFolder)
        o.insert(u"dataFolder"_s, *c.dataFolder);
    return json::write(QJsonDocument(o));
}

QByteArray WidgetConfig::encode(const QList<WidgetConfig> &configs)
{
    QList<QByteArray> texts;
    for (const WidgetConfig &c : configs)
        texts.append(encodeOne(c));
    return join(texts);
}

// The texts are joined exactly as given, so each must already be valid JSON value text; an empty
// list gives "[]".
QByteArray WidgetConfig::join(const QList<QByteArray> &texts) { return '[' + texts.join(',') + ']'; }

std::optional<QList<StoredWidget>> WidgetConfig::read(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = json::parse(bytes, &error);
    // Because the whole document parsed as an array, the scanner below can rely on balanced
    // brackets and terminated strings.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    // The document is a valid array: its elements are found by their
    // brackets and commas alone, strings skipped.
    const auto space = [&bytes](qsizetype at) {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
            ++at;
        return at;
    };
    QList<StoredWidget> entries;
    // Skips leading whitespace and then the opening bracket.
    qsizetype at = space(0) + 1; // past '['
    for (;;) {
        at = space(at);
        // Stops at the outer array's closing bracket, so "[ ]" gives no entries.
        if (at >= bytes.size() || bytes[at] == ']')
            break;
        const qsizetype start = at;
        int depth = 0;
        bool inString = false;
        // Example: for [{"a":[1,2]}, 3], the first scan raises depth at '{' and '[' and lowers it
        // at ']' and '}', then stops at the comma at depth 0. The second scan meets ']' at depth 0
        // and stops there. A backslash inside a string skips the next byte, so \" does not end the
        // string.
        for (; at < bytes.size(); ++at) {
            const char c = bytes[at];
            if (inString) {
                if (c == '\\')
                    ++at;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && depth-- == 0) {
                break;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        qsizetype end = at;
        // Trailing whitespace is trimmed so that the stored text is exactly the element.
        while (end > start && QByteArrayView(" \t\n\r").contains(bytes[end - 1]))
            --end;
        const QByteArray text = bytes.mid(start, end - start);
        // The element is wrapped in brackets so that a bare scalar also parses as a document.
        const QJsonDocument one = json::parse('[' + text + ']', &error);
        // An entry that is not valid JSON on its own, or that readConfig rejects, is still kept
        // with its text and no record.
        entries.append({text, error.error == QJsonParseError::NoError ? readConfig(one.array().at(0)) : std::nullopt});
        if (at < bytes.size() && bytes[at] == ',')
            ++at;
    }
    if (entries.size() != document.array().size())
        return std::nullopt; // never met in a valid array; not to be written back half
    return entries;
}

// Returns nothing only when read does; otherwise it returns the readable records in stored order,
// possibly none.
std::optional<QList<WidgetConfig>> WidgetConfig::decode(const QByteArray &bytes)
{
    const auto entries = read(bytes);
    if (!entries)
        return std::nullopt;
    QList<WidgetConfig> configs;
    for (const StoredWidget &entry : *entries)
        if (entry.config)
            configs.append(*entry.config);
    return configs;
}

} // namespace kv
