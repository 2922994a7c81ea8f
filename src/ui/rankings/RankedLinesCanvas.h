#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

class QScrollBar;

namespace kv {

class ChartFocus;
class PicturedScrollBar;

// What the rankings table and the multi-period grid share: a painted header,
// the benchmark's line fixed under it, then the other lines, all drawn per
// visible line. Each line is drawn once into a picture that later paints
// copy (scrolling the page repaints every visible line) until the lines,
// the width, the palette, the font or the pins change. The pointer's line
// among the other lines is the hover index (a faint band over it); a click
// on a line pins or unpins its ticker in the page's ChartFocus. Scrolling
// the page clears the hover. The leading columns (frozenWidth) stay in place
// while the others scroll sideways by scrollX under them. From the keyboard:
// Up and Down move through the header and the lines, Left and Right through
// the header cells or the cells of a line (Left from its first cell goes
// back to the whole line), Space or Return sorts by a header cell or pins a
// line, and the menu key opens a line's menu. The keyboard stays on its
// ticker (and cell) when the lines change; when its ticker goes, it takes
// the line now at its place.
class RankedLinesCanvas : public QWidget {
    Q_OBJECT
    friend class RankedLinesAccessible;

public:
    RankedLinesCanvas(ChartFocus &focus, qreal rowHeight, QWidget *parent = nullptr);

    qreal rowHeight() const { return m_rowHeight; }
    // The hovered line among the other lines; may equal their count at the
    // bottom edge, where no line shows as hovered.
    const std::optional<int> &hoverIndex() const { return m_hover; }
    // The hovered line when it exists.
    std::optional<int> hoveredLine() const;

    // Where things lie, in the canvas.
    QRectF headerRect() const;
    std::optional<QRectF> benchmarkLineRect() const;
    QRectF lineRect(int index) const;
    // Top of the other lines.
    qreal stackTop() const;

    // The width the content is laid out for: the canvas's own width.
    qreal measuredWidth() const { return m_measuredWidth; }
    void setMeasuredWidth(qreal width);
    // The width the columns need (at least the measured width) and the height.
    virtual qreal contentWidth() const = 0;
    // The same in whole pixels, as the canvas needs them.
    int wholeContentWidth() const;
    int contentHeight() const;
    QSize sizeHint() const override;

    // The leading columns that never scroll sideways, in the canvas.
    qreal frozenWidth() const;
    // How far the other columns are scrolled, 0 to maxScrollX().
    qreal scrollX() const { return m_scrollX; }
    qreal maxScrollX() const;
    void setScrollX(qreal x);
    // A point or rectangle of the canvas in content coordinates (where the
    // columns lie unscrolled), and back.
    QPointF toContent(QPointF point) const;
    QRectF toCanvas(const QRectF &content) const;

signals:
    void contentChanged();
    void hoverIndexChanged();
    void scrollXChanged(qreal x);

protected:
    // Called by subclasses after their lines changed.
    void setLines(bool benchmarkLine, int otherCount);
    bool hasBenchmarkLine() const { return m_benchmarkLine; }
    int otherCount() const { return m_otherCount; }
    void setHoverIndex(std::optional<int> index);
    // Drops the pictures: what the lines show changed.
    void redrawLines();
    ChartFocus &focus() const { return m_focus; }

    virtual qreal headerHeight() const = 0;
    // The natural width of the columns that stay in place.
    virtual qreal frozenColumnsWidth() const = 0;
    // Painting, in content coordinates: the rectangles span all the columns.
    virtual void paintHeader(QPainter &p, const QRectF &header) = 0;
    virtual void paintBenchmarkLine(QPainter &p, const QRectF &line) = 0;
    virtual void paintLine(QPainter &p, int index, const QRectF &line) = 0;
    virtual QString benchmarkTicker() const = 0;
    virtual QString lineTicker(int index) const = 0;
    // Header cells that take clicks, in keyboard order; content coordinates.
    virtual int headerCellCount() const = 0;
    virtual QRectF headerCellRect(int cell) const = 0;
    virtual void activateHeaderCell(int cell) = 0;
    // A header cell's title ("vs SPY"), and the cell the lines are sorted by.
    virtual QString headerTitle(int cell) const = 0;
    struct SortedBy {
        int cell = 0;
        bool ascending = false; // the values shown go up down the screen
    };
    virtual SortedBy sortedBy() const = 0;
    // The cells of a line, left to right, and where each lies across
    // (content coordinates): one under each header cell unless a subclass
    // has more.
    virtual int lineCellCount() const { return headerCellCount(); }
    virtual QRectF lineCellSpan(int cell) const { return headerCellRect(cell); }
    // The tooltip of a hovered line at a point (canvas coordinates).
    virtual QString lineTooltip(int index, QPointF point) const = 0;
    // Where that tooltip holds, in content coordinates; the whole line
    // unless the text changes within it.
    virtual QRectF tooltipRect(int index, QPointF point) const;
    // Pointer moves inside the other lines: x in content coordinates, y from their top.
    virtual void pointerInLines(QPointF) {}
    virtual void showLineMenu(int, QPoint) {}
    virtual void layoutChanged() {}
    // After a sideways scroll: children over scrolled columns follow.
    virtual void scrolledSideways() {}
    // A line's rectangle in content coordinates.
    QRectF contentLineRect(const QRectF &line) const;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Shift with the wheel, or a sideways wheel, scrolls the columns.
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    // What a point or the keyboard is on.
    struct Target {
        enum Kind { none, header, benchmark, line } kind = none;
        int index = 0;
        int cell = -1; // on a line: one of its cells, or the whole line
        bool operator==(const Target &) const = default;
    };
    Target targetAt(QPointF point) const;
    std::optional<QRectF> targetRect(const Target &target) const;
    void activate(const Target &target);
    void moveKey(int step);
    // Left (-1) or Right (1) along the keyboard's line.
    void moveCell(int step);
    // The menu of the keyboard's line; false when it is on none.
    bool keyboardMenu();
    void setKeyTarget(Target target);
    // Scrolls the keyboard's place into sight, sideways and in the page.
    void showKeyTarget();
    // The same once the page has laid out what just changed.
    void showKeyTargetLater();
    // Where a line lies among the lines the keyboard goes through, the
    // benchmark's first; -1 for anything else.
    int placeOf(const Target &target) const;
    Target lineAtPlace(int place, int cell) const;
    // After the lines changed: the keyboard, which was at `place` on
    // `ticker`, goes on with that ticker, or takes its place.
    void keepKeyOnItsTicker(int place, const QString &ticker);
    void followScrolling();
    void updateBand(std::optional<int> index);
    // Paints `part` (content coordinates) into the canvas: the frozen
    // columns in place, the others moved by the sideways scroll.
    template <typename Part> void paintColumns(QPainter &p, const QRectF &dirty, Part part);
    // Paints a line (content coordinates) from its picture, drawing the
    // picture first when there is none; `key` is its index, -1 for the
    // benchmark's.
    using DrawLine = std::function<void(QPainter &, const QRectF &)>;
    void paintPictured(QPainter &p, int key, const QRectF &line, const DrawLine &draw);
    // The picture of a line, drawn now with the painter state `like` has
    // (or the last paint's, without one) when there is none; null when it
    // cannot be kept.
    QImage *picture(int key, const QRectF &line, const DrawLine &draw, const QPainter *like, qreal ratio);
    // Keeps the pictures of about twice the lines the window shows.
    void keepPictures(int shown);
    // Between frames, draws the pictures of the few lines just beyond those
    // shown, so that a scroll step copies them rather than drawing them.
    void drawAhead();
    void ensureVisibleSideways(const QRectF &content);

    ChartFocus &m_focus;
    qreal m_rowHeight;
    qreal m_measuredWidth = 900;
    qreal m_scrollX = 0;
    bool m_benchmarkLine = false;
    int m_otherCount = 0;
    std::optional<int> m_hover;
    Target m_pressed;
    Target m_key;
    bool m_keyScrolling = false;
    bool m_showKeyPending = false;
    // What the lines and header cells stood for when last set: the
    // benchmark's ticker first, then the other lines'.
    QStringList m_lineTickers;
    QStringList m_headerTitles;
    QList<QPointer<QObject>> m_followed;
    QCache<int, QImage> m_pictures;
    // How the last paint's painter drew its pictures.
    QPainter::RenderHints m_pictureHints;
    QFont m_pictureFont;
    QPen m_picturePen;
    QTimer *m_drawAhead = nullptr;
};

// Holds a canvas at its own width and scrolls the canvas's columns sideways
// with a bar that stays at the bottom of the part of the canvas the window
// shows, so it can be reached without scrolling the page to the last line.
class HorizontalScroller : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalScroller(RankedLinesCanvas *canvas, QWidget *parent = nullptr);
    RankedLinesCanvas *canvas() const { return m_canvas; }
    QScrollBar *scrollBar() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refit();
    void placeBar();
    void watchAncestors();
    RankedLinesCanvas *m_canvas;
    PicturedScrollBar *m_bar;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace kv
