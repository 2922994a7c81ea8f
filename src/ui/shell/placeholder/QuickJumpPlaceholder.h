#pragma once

#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

// Stands in for the quick-jump palette over the main window. It asks to
// close with its button or Escape.
class QuickJumpPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit QuickJumpPlaceholder(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {520, 160}; }

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kv
