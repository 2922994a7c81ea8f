#pragma once

#include "ui/tour/TourContent.h"
#include "ui/tour/TourWidgets.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace kv {

class FeatureFlags;

namespace tour {
// A capsule label: text on a tinted capsule.
TourCard *stepPill(const QString &text, Ink ink, const QColor &tint);
// A card whose content is a vertical stack with `padding` on every side,
// pinned to the top.
TourCard *stackCard(int spacing, QMargins padding, const QList<QWidget *> &content, bool pinTop = true);
} // namespace tour

// The heading above a group of the tour: eyebrow, title and an optional paragraph.
class TourHeading : public QWidget {
    Q_OBJECT
public:
    TourHeading(const QString &eyebrow, const QString &title, std::optional<QString> text = std::nullopt,
                QWidget *parent = nullptr);
};

// The grid of the headline features' symbols and short names.
class FeatureOverview : public QWidget {
    Q_OBJECT
public:
    explicit FeatureOverview(const QList<TourFeature> &features, QWidget *parent = nullptr);
};

// One headline feature at length: intro, ticked points, screenshots and,
// for the metrics feature, the glossary.
class FeatureSection : public QWidget {
    Q_OBJECT
public:
    explicit FeatureSection(const TourFeature &feature, QWidget *parent = nullptr);
    const TourFeature &feature() const { return m_feature; }

private:
    QWidget *intro();
    QWidget *points();
    QWidget *images();

    TourFeature m_feature;
};

// One investing bias with how the application helps against it.
class BiasCard : public tour::TourCard {
    Q_OBJECT
public:
    explicit BiasCard(const Bias &bias, QWidget *parent = nullptr);
};

// The six ranking metrics, named and explained as their help topics do.
class MetricsGlossary : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString what;
        QString why;
        bool operator==(const Row &) const = default;
    };
    explicit MetricsGlossary(QWidget *parent = nullptr);
    // The glossary's rows, from the metric help topics.
    static QList<Row> rows();
};

// The numbered claim cards of the hero.
class HeroBadges : public QWidget {
    Q_OBJECT
public:
    using Badge = std::pair<QString, QString>; // lead, rest
    explicit HeroBadges(const QList<Badge> &badges, QWidget *parent = nullptr);
    static const QList<Badge> &tourBadges();
    // "01", "02", … "10", "100".
    static QString number(int position);
};

// The three-step workflow section.
class TourWorkflow : public QWidget {
    Q_OBJECT
public:
    explicit TourWorkflow(const FeatureFlags &flags, QWidget *parent = nullptr);
};

// The twelve smaller features and the late-starter example.
class DetailsGrid : public QWidget {
    Q_OBJECT
public:
    explicit DetailsGrid(const FeatureFlags &flags, QWidget *parent = nullptr);
};

// The keyboard shortcuts.
class ShortcutsCard : public tour::TourCard {
    Q_OBJECT
public:
    explicit ShortcutsCard(const FeatureFlags &flags, QWidget *parent = nullptr);
    static constexpr int chipMinimumWidth = 78;
};

} // namespace kv
