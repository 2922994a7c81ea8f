#pragma once

#include <QWidget>

class QPainter;

namespace kv {

// The brand mark, scaled to fit the space it is given (aspect 92 : 76),
// centred, on a transparent background.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(QWidget *parent = nullptr);

    // Draws the mark fitted and centred in `canvas`.
    static void paint(QPainter &painter, const QRectF &canvas);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The mark on a square tile with continuous corners and a soft gradient.
class BrandTile : public QWidget {
    Q_OBJECT
public:
    explicit BrandTile(qreal size = 64, QWidget *parent = nullptr);

    qreal tileSize() const { return m_size; }
    void setTileSize(qreal size);

    // Draws a tile of `size` points with its top-left corner at `origin`.
    static void paint(QPainter &painter, QPointF origin, qreal size);

    static constexpr qreal cornerRadius(qreal size) { return 0.225 * size; }
    static constexpr qreal borderWidth(qreal size) { return size / 200; }
    static constexpr qreal markInset(qreal size) { return 0.17 * size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

} // namespace kv
