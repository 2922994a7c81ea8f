#pragma once

#include "model/ChartFocus.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace kv {

class ChartExportMenu;

// The two-segment "Linear" / "Log" switch bound to Store::logScale.
class ScaleToggle : public QWidget {
    Q_OBJECT
public:
    explicit ScaleToggle(Store &store, QWidget *parent = nullptr);
    QAbstractButton *linearButton() const { return m_linear; }
    QAbstractButton *logButton() const { return m_log; }

private:
    void follow();
    Store &m_store;
    QAbstractButton *m_linear = nullptr;
    QAbstractButton *m_log = nullptr;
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
    ScaleToggle *scaleToggle() const { return m_scale; }
    // The export menu, shown while "chartExport" is on.
    ChartExportMenu *exportMenu() const { return m_export; }

private:
    void follow();

    Store &m_store;
    ChartFocus &m_focus;
    FeatureFlags &m_flags;
    std::function<void()> m_findPeriods;
    QAbstractButton *m_period = nullptr;
    QLabel *m_benchmark = nullptr;
    QWidget *m_lastQuote = nullptr;
    QLabel *m_lastQuoteText = nullptr;
    ScaleToggle *m_scale = nullptr;
    ChartExportMenu *m_export = nullptr;
};

} // namespace kv
