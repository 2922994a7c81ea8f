#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

namespace kv {

// A scroll bar that keeps its picture while nothing about it changes. A
// page repaint repaints the bar over it, and the style's drawing of a tall
// bar hands its fills to Qt's thread pool, which on busy cores costs far
// more than the fills. The picture is made in short pieces, each under the
// pool's threshold, and then copied as it is. Under the pointer or pressed
// the bar draws itself as usual. When only the slider moved (a scroll step),
// only the pieces it leaves and enters are drawn again.
class PicturedScrollBar : public QScrollBar {
public:
    explicit PicturedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Rows of a piece, in device pixels.
    static constexpr int pieceRows = 64;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the picture shows: it is drawn again when this differs.
    struct Shown {
        QRect rect;
        int minimum = 0, maximum = 0, position = 0, pageStep = 0;
        bool upsideDown = false;
        QStyle::State state;
        qint64 palette = 0;
        qreal ratio = 0;
        bool operator==(const Shown &) const = default;
    };
    static Shown shownBy(const QStyleOptionSlider &option, qreal ratio);

    QImage m_picture;
    Shown m_shown;
    QRect m_slider; // where the picture has the slider
    bool m_pressed = false;
};

} // namespace kv
