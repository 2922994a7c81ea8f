#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "model/HelpTopic.h"
#include "model/Timeframe.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kv {

class Store;

// Stand-ins for the page's controls that are built elsewhere. Each slot is
// one small class named after the control it holds the place of, so that
// swapping in the real control touches one line of the page. A stand-in
// shows its name and the values it was given as plain text.
class SlotPlaceholder : public QFrame {
    Q_OBJECT
public:
    SlotPlaceholder(const QString &name, const QString &detail, int height, QWidget *parent = nullptr);
    // What the stand-in shows, for tests and screenshots.
    QString text() const;

protected:
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_label;
    QVBoxLayout *m_body;
};

class TickerInputSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit TickerInputSlot(const ComparisonList &list, QWidget *parent = nullptr);
};

class TickerLegendSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    TickerLegendSlot(const ComparisonList &list, const std::optional<Comparison> &comparison, bool editable,
                     QWidget *parent = nullptr);
};

class TimeframeBarSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    TimeframeBarSlot(std::optional<Timeframe> selected, std::optional<QString> scenario, QWidget *parent = nullptr);
};

class ListTitleSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    ListTitleSlot(const ComparisonList &list, bool editable, QWidget *parent = nullptr);
};

class ListActionsSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit ListActionsSlot(const ComparisonList &list, QWidget *parent = nullptr);
};

// Calls `jump` with 1 (chart), 2 (rankings) or 3 (multi-period), and
// `openWidget` when given.
class JumpBarSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    JumpBarSlot(qsizetype rankings, std::function<void(int)> jump, std::function<void()> openWidget,
                QWidget *parent = nullptr);
};

class HelpButtonSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    HelpButtonSlot(Store &store, HelpTopic topic, QWidget *parent = nullptr);
};

class BannerSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    BannerSlot(const QString &text, std::function<void()> action, QWidget *parent = nullptr);
};

class LoadingPlaceholderSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit LoadingPlaceholderSlot(qsizetype count, QWidget *parent = nullptr);
};

class AlignmentNoteSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit AlignmentNoteSlot(const QList<Comparison::LateStarter> &starters, QWidget *parent = nullptr);
};

class StatStripSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    StatStripSlot(const Comparison &comparison, const QString &benchmark, QWidget *parent = nullptr);
};

// Its period chip calls `findPeriods`.
class PeriodBarSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    PeriodBarSlot(const ComparisonList &list, const Comparison &comparison, std::function<void()> findPeriods,
                  QWidget *parent = nullptr);
};

class ComparisonChartSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    ComparisonChartSlot(const Comparison &comparison, const ComparisonList &list, bool intraday, bool logScale,
                        bool zoomsToPinned, QWidget *parent = nullptr);
    bool intraday() const { return m_intraday; }
    bool zoomsToPinned() const { return m_zoomsToPinned; }

private:
    bool m_intraday;
    bool m_zoomsToPinned;
};

class RankingsTabsSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    // `multiPeriod` tells which tab is chosen; `choose` gets the new choice.
    RankingsTabsSlot(bool multiPeriod, std::function<void(bool)> choose, QWidget *parent = nullptr);
};

class RankingTableSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    RankingTableSlot(const Comparison &comparison, bool editable, QWidget *parent = nullptr);
    bool editable() const { return m_editable; }

private:
    bool m_editable;
};

class MultiPeriodGridSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit MultiPeriodGridSlot(const Comparison &comparison, QWidget *parent = nullptr);
};

class MultiPeriodMenuSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit MultiPeriodMenuSlot(QWidget *parent = nullptr);
};

// The rounded card the chart and the rankings sit in.
class CardSlot : public QFrame {
    Q_OBJECT
public:
    CardSlot(int padding, QWidget *content, QWidget *parent = nullptr);
};

class RefreshButtonSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit RefreshButtonSlot(Store &store, QWidget *parent = nullptr);
};

} // namespace kv
