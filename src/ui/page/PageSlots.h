#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace kv {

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

} // namespace kv
