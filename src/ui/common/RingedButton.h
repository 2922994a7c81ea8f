#pragma once

#include <QPushButton>

namespace kv {

// A flat push button that shows where the keyboard is: the style draws a
// flat button the same focused or not, so this one adds the page's focus
// ring when the keyboard brought the focus.
class RingedButton : public QPushButton {
    Q_OBJECT
public:
    explicit RingedButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kv
