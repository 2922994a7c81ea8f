#pragma once

#include "model/ChartFocus.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;

namespace kv {

class ChartExportMenu;
class ElidedLabel;

// Gives the scale control its accessible interface: two radio buttons.
void installScaleToggleAccessibility();

// The two-segment "Linear" / "Log" switch bound to Store::logScale: one
// control, reached with Tab; the arrow keys pick a segment, Space and Return
// switch to the other.
class ScaleToggle : public QWidget {
    Q_OBJECT
    friend class ScaleToggleAccessible;

public:
    explicit ScaleToggle(Store &store, QWidget *parent = nullptr);

    bool isLog() const;
    // Where a segment lies, for the pointer.
    QRect segmentRect(bool log) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QString title(bool log);
    QFont segmentFont(bool chosen) const;
    qreal segmentWidth(bool log) const;
    void choose(bool log);

    Store &m_store;
};

// The row above the chart: which period it covers (chip and exact dates,
// a click brings the presets into view), the benchmark, the last quote,
// the scale switch and, while "chartExport" is on, the export menu.
// Follows the store's selection and comparison; the page shows it only while
// a comparison is shown.
class PeriodBar : public QWidget {
    Q_OBJECT
public:
    // `findPeriods`: the page's action that scrolls to the presets.
    PeriodBar(Store &store, ChartFocus &focus, std::function<void()> findPeriods, FeatureFlags *flags = nullptr,
              QWidget *parent = nullptr);

    // What the row reads, for tests and accessibility.
    QString chipText() const;
    bool chipHasScenarioMark() const;
    QString datesText() const;
    QString benchmarkText() const;
    std::optional<QString> lastQuoteText() const;
    QAbstractButton *periodButton() const { return m_period; }
    bool isWrapped() const { return wrapped(); }
    ScaleToggle *scaleToggle() const { return m_scale; }
    // The export menu, shown while "chartExport" is on.
    ChartExportMenu *exportMenu() const { return m_export; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    // Dates and the last quote keep every character: when one row runs
    // short the benchmark's name gives way, then the last quote, the scale
    // and the export go to a second row.
    void fitTexts();
    // Whether the bar shows on two rows.
    bool wrapped() const;

    // What the bar shows, to tell when it changes.
    struct Shown {
        QString chip;
        bool scenario = false;
        QString dates;
        QString benchmark;
        std::optional<QString> quote;
        bool exportable = false;
        bool operator==(const Shown &) const = default;
    };

    Store &m_store;
    ChartFocus &m_focus;
    FeatureFlags &m_flags;
    std::function<void()> m_findPeriods;
    QAbstractButton *m_period = nullptr;
    ElidedLabel *m_benchmark = nullptr;
    QWidget *m_lastQuote = nullptr;
    QBoxLayout *m_rows = nullptr;
    QHBoxLayout *m_lead = nullptr;
    QHBoxLayout *m_trail = nullptr;
    ScaleToggle *m_scale = nullptr;
    ChartExportMenu *m_export = nullptr;
    std::optional<Shown> m_shown;
};

} // namespace kv
