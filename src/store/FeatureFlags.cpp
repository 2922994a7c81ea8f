/*
 * Decides which switchable features are on, from a bundled CSV feature list and two switches.
 * load() reads the list from the resources, decodes it as UTF-8 and passes it to rowsFromText(),
 * which finds the header's columns and builds a Row from each line that has a key, using parse()
 * to split the CSV. Each switch starts from its environment variable when that is set, otherwise
 * from the user defaults; setSwitch() stores every assignment and signals only real changes.
 * isEnabled() finds a feature's first row and turns its access into on or off.
 */
#include "store/FeatureFlags.h"

#include "BuildInfo.h"
#include "store/Defaults.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>

// The resources of kv_core live in a static library: make sure they are linked in.
static void initCoreResources() { Q_INIT_RESOURCE(core); }

namespace kv {

namespace {

const QString betaKey = QStringLiteral("featureFlags.beta");
const QString internalKey = QStringLiteral("featureFlags.internal");

// The order must follow the Feature enum, because rawValue() indexes this array by the enum's
// value.
constexpr std::array<const char16_t *, 5> featureKeys = {
    u"floatingWidget", u"relatedTickers", u"chartExport", u"benchmarkMultiple", u"highlightZoom",
};
// The order follows FeatureAccess, so accessFromText() casts the matching index back to the enum.
constexpr std::array<const char16_t *, 4> accessValues = {u"free", u"beta", u"internal", u"off"};

FeatureAccess accessFromText(const QString &text)
{
    // Matching ignores case, so "Beta" gives beta; unknown or empty text gives off.
    const QString lower = text.toLower();
    for (size_t i = 0; i < accessValues.size(); ++i)
        if (lower == QStringView(accessValues[i]))
            return static_cast<FeatureAccess>(i);
    return FeatureAccess::off;
}

// A switch is on from the environment only for the exact text "1".
bool initialSwitch(const std::optional<QString> &variable, Defaults &defaults, const QString &key)
{
    // A set variable wins over the stored switch even when it is not "1", so KESTRELVIEW_BETA=true
    // turns beta off.
    if (variable)
        return *variable == u"1";
    return defaults.boolValue(key, false);
}

std::optional<QString> environmentValue(const char *name)
{
    // Tells an unset variable apart from one set to empty text, which initialSwitch() treats as
    // off.
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

} // namespace

QString rawValue(Feature feature) { return QString::fromUtf16(featureKeys[static_cast<size_t>(feature)]); }

QString rawValue(FeatureAccess access) { return QString::fromUtf16(accessValues[static_cast<size_t>(access)]); }

FeatureFlags::Environment FeatureFlags::Environment::fromProcess()
{
    return {environmentValue("KESTRELVIEW_BETA"), environmentValue("KESTRELVIEW_INTERNAL")};
}

FeatureFlags &FeatureFlags::shared()
{
    // Made once on first use and never deleted; it keeps a reference to the shared defaults.
    static FeatureFlags *instance =
        new FeatureFlags(load(), isDevApp(), Defaults::shared(), Environment::fromProcess());
    return *instance;
}

FeatureFlags::FeatureFlags(std::vector<Row> rows, bool developmentBuild, Defaults &defaults,
                           const Environment &environment, QObject *parent)
    : QObject(parent),
      m_rows(std::move(rows)),
      m_developmentBuild(developmentBuild),
      m_defaults(defaults),
      m_beta(initialSwitch(environment.beta, defaults, betaKey)),
      m_internal(initialSwitch(environment.internal, defaults, internalKey))
{
}

bool FeatureFlags::isDevApp()
{
    return build::developmentBuild;
}

bool FeatureFlags::isEnabled(FeatureAccess access) const
{
    switch (access) {
    case FeatureAccess::free:
        return true;
    case FeatureAccess::beta:
        return m_developmentBuild && m_beta;
    case FeatureAccess::internal:
        return m_developmentBuild && m_internal;
    case FeatureAccess::off:
        // Off, like any value outside the enum, falls through to false.
        break;
    }
    return false;
}

bool FeatureFlags::isEnabled(Feature feature) const
{
    const QString key = rawValue(feature);
    for (const Row &row : m_rows)
        if (row.key == key)
            return isEnabled(row.access);
    return false;
}

void FeatureFlags::setBetaEnabled(bool on) { setSwitch(m_beta, betaKey, on); }

void FeatureFlags::setInternalEnabled(bool on) { setSwitch(m_internal, internalKey, on); }

void FeatureFlags::setSwitch(bool &field, const QString &key, bool on)
{
    // The value is stored even when it is unchanged, but switchesChanged() fires only on a real
    // change.
    const bool changed = on != field;
    field = on;
    m_defaults.setValue(key, on);
    if (changed)
        emit switchesChanged();
}

std::vector<FeatureFlags::Row> FeatureFlags::load(const QString &path)
{
    initCoreResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Invalid UTF-8 gives no rows rather than text with replacement characters.
    if (decoder.hasError())
        return {};
    return rowsFromText(text);
}

std::vector<FeatureFlags::Row> FeatureFlags::rowsFromText(QStringView text)
{
    const QList<QStringList> table = parse(text);
    if (table.isEmpty())
        return {};
    const QStringList &header = table.first();
    // Columns are found by their header name, so their order in the file does not matter; key and
    // access are required and the rest are optional.
    const auto keyColumn = header.indexOf(QStringLiteral("key"));
    const auto accessColumn = header.indexOf(QStringLiteral("access"));
    if (keyColumn < 0 || accessColumn < 0)
        return {};
    const auto categoryColumn = header.indexOf(QStringLiteral("category"));
    const auto titleColumn = header.indexOf(QStringLiteral("title"));
    const auto descriptionColumn = header.indexOf(QStringLiteral("description"));

    auto field = [](const QStringList &fields, qsizetype column) {
        // A short row gives empty text for the columns it lacks, and a missing optional column
        // (index -1) always gives empty text.
        return column >= 0 && column < fields.size() ? fields[column] : QString();
    };
    std::vector<Row> rows;
    for (qsizetype i = 1; i < table.size(); ++i) {
        const QStringList &fields = table[i];
        Row row{field(fields, keyColumn), accessFromText(field(fields, accessColumn)),
                field(fields, categoryColumn), field(fields, titleColumn), field(fields, descriptionColumn)};
        if (row.key.isEmpty())
            continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

QList<QStringList> FeatureFlags::parse(QStringView text)
{
    // Walk user-perceived characters, so CR LF is one line end.
    QList<QStringView> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // Each grapheme becomes one view into the text, so a CR LF pair is a single element.
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary())
        characters.append(text.mid(start, end - start));

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    auto endRow = [&] {
        row.append(field);
        field.clear();
        // A row is kept only when some field is non-empty, so blank lines disappear.
        if (std::any_of(row.cbegin(), row.cend(), [](const QString &f) { return !f.isEmpty(); }))
            rows.append(row);
        row.clear();
    };

    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QStringView c = characters[i];
        if (inQuotes) {
            if (c != u"\"") {
                field += c;
                continue;
            }
            // A quote as the very last character closes the field and ends the scan; the final
            // endRow() still runs.
            if (i + 1 == characters.size()) {
                inQuotes = false;
                break;
            }
            // A doubled quote inside quotes gives one literal quote, so "a""b" reads as a"b.
            if (characters[i + 1] == u"\"") {
                field += u'"';
                ++i;
                continue;
            }
            // The quotes end; the next character is read as outside quotes.
            inQuotes = false;
            continue;
        }
        // A quote starts quoting anywhere in a field, so ab"c,d" reads as the single field abc,d.
        if (c == u"\"")
            inQuotes = true;
        else if (c == u",") {
            row.append(field);
            field.clear();
        } else if (c == u"\n" || c == u"\r" || c == u"\r\n")
            endRow();
        else
            field += c;
    }
    // The last row needs no line end.
    endRow();
    return rows;
}

} // namespace kv
