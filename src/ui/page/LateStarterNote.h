#pragma once

#include "model/Comparison.h"
#include "store/Store.h"

#include <QWidget>

#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace kv {


// The tinted note shown while the comparison has late starters: how late
// they begin, and a chip per starter (the six latest; the rest in a "+N more"
// menu) that moves the period's start to that ticker's first day.
// Follows the store's comparison; hidden without late starters.
class LateStarterNote : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxChips = 6;

    explicit LateStarterNote(Store &store, QWidget *parent = nullptr);

    // `periodStart`: the comparison's start text ("yyyy-MM-dd…").
    static QString summary(const QList<Comparison::LateStarter> &starters, const std::optional<QString> &periodStart);
    // The starter's first day as the page writes days ("Jan 6, 2025").
    static QString dayLabel(const Comparison::LateStarter &starter);
    static QString chipTooltip(const Comparison::LateStarter &starter);
    // A starter's item in the overflow menu, its ticker shown literally.
    static QString menuItem(const Comparison::LateStarter &starter);

    QString summaryText() const;
    // The chips, in the order shown; reached with Tab, pressed with Space or
    // Return.
    QList<QAbstractButton *> chips() const { return m_chips; }
    // The "+N more" button; hidden when every starter has a chip. Its menu
    // is filled as it opens.
    QToolButton *overflow() const { return m_overflow; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void fillMenu();

    Store &m_store;
    QWidget *m_message = nullptr;
    QLabel *m_summary = nullptr;
    QList<QAbstractButton *> m_chips;
    QToolButton *m_overflow = nullptr;
    QWidget *m_help = nullptr;
    // What is shown: the starters, latest first, and the period's start.
    std::optional<std::pair<QList<Comparison::LateStarter>, std::optional<QString>>> m_shown;
};

} // namespace kv
