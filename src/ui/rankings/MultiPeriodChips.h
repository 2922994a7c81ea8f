#pragma once

#include "model/Timeframe.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace kv {

class Defaults;

// Gives the chips their accessible interface: a check box per preset.
void installMultiPeriodChipsAccessibility();

// Every period preset as a chip in a grid of equal columns (at least 46
// wide); the presets the multi-period grid compares are filled. A click
// switches its preset on or off in the user defaults ("multiPeriods"), and
// any change of that key, from here or elsewhere, shows at once. The arrow
// keys move through the chips and Space switches the one with the focus ring.
class MultiPeriodChips : public QWidget {
    Q_OBJECT
public:
    explicit MultiPeriodChips(QWidget *parent = nullptr);
    explicit MultiPeriodChips(Defaults &defaults, QWidget *parent = nullptr);

    // The presets shown as chosen.
    QList<Timeframe> chosen() const;
    // Where a preset's chip lies in this widget.
    QRectF chipRect(Timeframe period) const;
    // The index of the chip the keyboard is on.
    int current() const { return m_current; }
    // Switches a preset on or off in the user defaults.
    void toggle(Timeframe period);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString storedValue() const;
    int columns(int width) const;
    qreal chipHeight() const;
    std::optional<Timeframe> chipAt(QPointF point) const;

    Defaults &m_defaults;
    std::optional<Timeframe> m_pressed;
    // The chip the keyboard is on.
    int m_current = 0;
};

} // namespace kv
