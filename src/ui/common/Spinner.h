#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>

namespace kv {

// An indeterminate progress indicator: an arc that turns while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int side = 16, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_side, m_side}; }
    // Drawn at `opacity`, for a fading container that does not fade it.
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_angle = 0;
    qreal m_opacity = 1;
    QTimer m_timer;
    QImage m_track;       // the ring under the arc
    QColor m_trackColour;
    // The arc at each of its twelve places, drawn when first shown there.
    std::array<QImage, 12> m_arcs;
    QColor m_arcColour;
};

} // namespace kv
