#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kv {

class Defaults;

// The switchable features; the raw value is the key in the feature list.
enum class Feature { floatingWidget, relatedTickers, chartExport, benchmarkMultiple, highlightZoom };

namespace feature {
inline constexpr std::array<Feature, 5> allCases = {
    Feature::floatingWidget, Feature::relatedTickers, Feature::chartExport,
    Feature::benchmarkMultiple, Feature::highlightZoom,
};
} // namespace feature

QString rawValue(Feature feature);

// Who gets a feature: everyone, the development build with a switch on, or nobody.
enum class FeatureAccess { free, beta, internal, off };

QString rawValue(FeatureAccess access);

// The registry of switchable features: the rows of the bundled feature list
// and the development build's beta and internal switches. Main thread only.
class FeatureFlags : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString key;
        FeatureAccess access = FeatureAccess::off;
        QString category;
        QString title;
        QString description;
        bool operator==(const Row &) const = default;
    };

    // The switch variables as the process has them; absent when unset.
    struct Environment {
        std::optional<QString> beta;     // KESTRELVIEW_BETA
        std::optional<QString> internal; // KESTRELVIEW_INTERNAL
        static Environment fromProcess();
    };

    // The application's registry, made on first use from the bundled list,
    // the user defaults, the process environment and the build.
    static FeatureFlags &shared();
    // A registry of its own (tests): `developmentBuild` stands for the build.
    FeatureFlags(std::vector<Row> rows, bool developmentBuild, Defaults &defaults,
                 const Environment &environment, QObject *parent = nullptr);

    // Whether this binary is the development build.
    static bool isDevApp();
    // Whether this registry treats the build as the development build.
    bool developmentBuild() const { return m_developmentBuild; }

    const std::vector<Row> &rows() const { return m_rows; }

    bool isEnabled(FeatureAccess access) const;
    // The access of the first row with the feature's key (off without one), made on or off.
    bool isEnabled(Feature feature) const;

    bool betaEnabled() const { return m_beta; }
    bool internalEnabled() const { return m_internal; }
    // Every assignment is stored in the user defaults at once.
    void setBetaEnabled(bool on);
    void setInternalEnabled(bool on);

    // The rows of a feature list file; none when it is missing, not UTF-8 or
    // has no "key" and "access" columns.
    static std::vector<Row> load(const QString &path = QStringLiteral(":/features.csv"));
    // The rows of a feature list's text.
    static std::vector<Row> rowsFromText(QStringView text);
    // Comma-separated values: quotes, doubled quotes, LF, CR and CR LF line
    // ends; rows whose fields are all empty are dropped.
    static QList<QStringList> parse(QStringView text);

signals:
    // Either switch changed: whatever asked for a beta or internal feature asks again.
    void switchesChanged();

private:
    void setSwitch(bool &field, const QString &key, bool on);

    std::vector<Row> m_rows;
    bool m_developmentBuild;
    Defaults &m_defaults;
    bool m_beta = false;
    bool m_internal = false;
};

} // namespace kv
