#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace kv {

class ChartFocus;
class Defaults;
class FeatureFlags;
class Store;

// Stand-ins for the page's views that are built elsewhere. Each slot is one
// small class named after the view it holds the place of, built once by the
// page with what the real view needs, and following the store itself, so
// swapping in the real view touches one line of the page. A stand-in shows
// its name and what it follows as plain text.
class SlotPlaceholder : public QFrame {
    Q_OBJECT
public:
    SlotPlaceholder(const QString &name, int height, QWidget *parent = nullptr);
    // What the stand-in shows, for tests and screenshots.
    QString text() const;

protected:
    void setDetail(const QString &detail);

private:
    QString m_name;
    QLabel *m_label;
};

class MultiPeriodGridSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    MultiPeriodGridSlot(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

private:
    void follow();
    Store &m_store;
};

class MultiPeriodMenuSlot : public SlotPlaceholder {
    Q_OBJECT
public:
    explicit MultiPeriodMenuSlot(Defaults &defaults, QWidget *parent = nullptr);
};

} // namespace kv
