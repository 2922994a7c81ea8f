#pragma once

#include "store/FeatureFlags.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kv {

// One investing bias of the tour's why section.
struct Bias {
    QUuid id;
    QString symbol;
    QString title;
    QString text;
    QStringList helps;
    bool operator==(const Bias &) const = default;
};

// One headline feature of the tour.
struct TourFeature {
    enum class Layout { stacked, imageLeading, widget };

    QUuid id;
    QString symbol;
    QString eyebrow;
    QString title;
    QString text;
    QStringList points;
    QStringList images;
    Layout layout = Layout::stacked;
    bool showsMetrics = false;
    std::optional<Feature> feature; // none: always shown
    bool operator==(const TourFeature &) const = default;
};

// The tour's fixed tables, built once on first use (ids drawn then).
namespace TourContent {
const QList<Bias> &biases();
const QList<TourFeature> &features();
} // namespace TourContent

// One smaller feature of the details grid.
struct TourDetail {
    QString symbol;
    QString title;
    QString text;
    bool operator==(const TourDetail &) const = default;
};

// One keyboard shortcut of the shortcuts card.
struct TourShortcut {
    QString keys;
    QString action;
    std::optional<Feature> feature = std::nullopt;
    bool operator==(const TourShortcut &) const = default;
};

namespace TourDetails {
// The web address the "Synced with the web" detail names.
inline constexpr auto webDomain = "kestrelview.com";
const QList<TourDetail> &allDetails();
const QList<TourShortcut> &allShortcuts();
// What the tour shows with these flags: the details (the widget detail only
// while floating widgets are on, and the highlights text without widgets when
// they are off) and the shortcuts whose feature is on.
QList<TourDetail> details(const FeatureFlags &flags);
QList<TourShortcut> shortcuts(const FeatureFlags &flags);
} // namespace TourDetails

// The headline features the tour shows: those without a feature, and those
// whose feature is on; in table order.
QList<TourFeature> shownFeatures(const FeatureFlags &flags);
// The count as a number word ("eight"); `capitalised` gives "Eight".
QString countWord(int count, bool capitalised);

} // namespace kv
