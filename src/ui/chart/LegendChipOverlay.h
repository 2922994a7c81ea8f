#pragma once

#include "ui/chart/LegendLayout.h"

#include <QAbstractButton>
#include <QColor>
#include <QSet>
#include <QWidget>

#include <functional>

class QMenu;

namespace kv {

class ChartFocus;
class Store;

namespace legend {

// One item of a chip's menu.
struct MenuItem {
    enum class Kind { pin, makeBenchmark, divider, remove };
    Kind kind;
    QString text;
    bool operator==(const MenuItem &) const = default;
};
// The chip menu of `ticker`: pin or unpin, and on own lists make it the
// benchmark and remove it.
QList<MenuItem> chipMenu(const QString &ticker, const QSet<QString> &pinned, bool removable);

} // namespace legend

// The small round button on a hovered chip's corner that removes its ticker.
// Its widget is the circle grown by 4 on every side, its hit area.
class LegendRemoveButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LegendRemoveButton(QWidget *parent = nullptr);
    void setTicker(const QString &ticker);
    const QString &ticker() const { return m_ticker; }
    bool hovering() const { return m_hovering; }
    // Places the button for a chip's frame, in its parent's coordinates.
    void place(const QRectF &chip);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_ticker;
    bool m_hovering = false;
};

// The live look of the hovered chip over the legend's canvas: a faint
// highlight in the chip's colour that takes the chip's click (pin) and
// secondary click (the chip menu).
class LegendChipOverlay : public QWidget {
    Q_OBJECT
public:
    // Room around the chip for the shadow.
    static constexpr int margin = 8;

    LegendChipOverlay(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    // The hovered chip, or none (an empty ticker): the overlay hides.
    void setChip(const QString &ticker, const QColor &colour, const QRectF &frame);
    // Present on own lists only.
    void setRemove(std::function<void(const QString &)> remove) { m_remove = std::move(remove); }
    void setFocusRing(bool on);
    const QString &ticker() const { return m_ticker; }
    QRectF chipFrame() const { return m_frame; }
    // Builds the chip menu for the shown chip; the caller owns it.
    QMenu *menu(QWidget *parent);
    void showMenu(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool onChip(const QPointF &pos) const;

    Store &m_store;
    ChartFocus &m_focus;
    QString m_ticker;
    QColor m_colour;
    QRectF m_frame;
    bool m_pressed = false;
    bool m_focusRing = false;
    std::function<void(const QString &)> m_remove;
};

} // namespace kv
