#pragma once

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QList>
#include <QWidget>

#include <functional>

class QPainter;

namespace kv::tour {

// Where a text or symbol takes its colour from, resolved at paint time.
enum class Ink { primary, body, secondary, brand, white, green, darkGreen, violet, heroGradient };
QBrush inkBrush(Ink ink, const QPalette &palette, const QRectF &span);

// One run of a text: its own font and ink.
struct Run {
    QString text;
    QFont font;
    Ink ink = Ink::primary;
};

// Text of one or more runs that wraps to the width it is given and always
// takes its full wrapped height (height for width), never elided. The text is
// plain; its colours come from the palette when it paints.
class TourLabel : public QWidget {
    Q_OBJECT
public:
    TourLabel(QList<Run> runs, QWidget *parent = nullptr);
    TourLabel(const QString &text, const QFont &font, Ink ink, QWidget *parent = nullptr);

    QString text() const;
    const QList<Run> &runs() const { return m_runs; }
    // Extra space between lines, in points.
    void setLineSpacing(qreal extra);
    // Lines laid out no wider than this; the block sits at the leading edge
    // or centred, as the alignment says.
    void setMaxTextWidth(int width);
    void setCentred(bool centred);
    // Asks for the width of its text on one line (captions, pills), rather
    // than the little a wrapping paragraph asks for.
    void setHugsText(bool hugs);
    // The height of the first line (for rows aligned on it).
    int firstLineHeight() const;
    // The number of lines at the current width.
    int lineCount() const;
    // How `run` is drawn across `span`: its ink, and for a single colour the
    // tint of it that reads on what lies behind the label.
    QBrush brushOf(const Run &run, const QRectF &span) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid;
    // With `inks`, the runs carry their colours too.
    Laid layout(int width, const QPalette *inks = nullptr) const;
    void invalidate();

    QList<Run> m_runs;
    qreal m_extraSpacing = 0;
    int m_maxTextWidth = QWIDGETSIZE_MAX;
    bool m_centred = false;
    bool m_hugs = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

// A system symbol in a box of its own; the symbol is `points` tall.
class TourSymbol : public QWidget {
    Q_OBJECT
public:
    TourSymbol(const QString &name, qreal points, Ink ink, QSize box, QWidget *parent = nullptr);
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_points;
    Ink m_ink;
};

// Something that casts a soft shadow, painted by the surface behind it.
class Shadowed {
public:
    virtual ~Shadowed() = default;
    virtual void paintShadow(QPainter &painter, const QRectF &rect) const = 0;
};

// Paints the shadows of the shadowed widgets that lie on `host` (not those
// on another surface inside it).
void paintShadows(QWidget *host, QPainter &painter);

// A surface behind padded content: the tour card by default, or any other
// fill. It lays out its content with the layout it is given and paints the
// shadows of what lies on it.
class TourCard : public QWidget, public Shadowed {
    Q_OBJECT
public:
    using Background = std::function<void(QPainter &, const QRectF &, const QPalette &)>;

    explicit TourCard(QWidget *parent = nullptr);
    TourCard(Background background, bool castsShadow, QWidget *parent = nullptr);

    void paintShadow(QPainter &painter, const QRectF &rect) const override;
    // The colour at the card's centre with its surface laid over `under`.
    QColor surface(const QColor &under) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Background m_background;
    bool m_castsShadow;
};

// The colour behind `widget`: the tour cards it lies on over the page's backdrop.
QColor groundOf(const QWidget *widget);

// A screenshot from the resources (":/tour/<name>.png"), scaled to the width
// it is given (at most its maximum width, and never beyond its natural size,
// so it stays sharp), keeping its aspect ratio, with rounded corners, a faint
// border and a shadow. A missing or unreadable file hides the view: nothing
// is drawn and nothing is reported.
class TourImage : public QWidget, public Shadowed {
    Q_OBJECT
public:
    // The pictures are taken at twice their size (tools/tour-pictures), so
    // that they are sharp on a screen of twice the density too.
    static constexpr qreal pictureScale = 2;

    TourImage(const QString &name, qreal cornerRadius, QWidget *parent = nullptr);

    static QString resourcePath(const QString &name);

    QString name() const { return m_name; }
    bool hasImage() const { return !m_image.isNull(); }
    // The picture's size in points: its pixels over pictureScale.
    QSizeF naturalSize() const;
    // Where the picture is drawn inside the view.
    QRectF imageRect() const;

    void paintShadow(QPainter &painter, const QRectF &rect) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width the picture is drawn at in a view `width` wide.
    int shownWidth(int width) const;

    QString m_name;
    qreal m_radius;
    QImage m_image;
    // The picture scaled to the device pixels it last covered.
    mutable QImage m_scaled;
};

// Cells in `columns` equal columns, filled row by row; every cell takes the
// whole width of its column and the whole height of its row, so the cells of
// one row are equally tall.
class GridLayout : public QLayout {
public:
    GridLayout(int columns, int hSpacing, int vSpacing, QWidget *parent = nullptr);
    ~GridLayout() override;

    int columns() const { return m_columns; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // The rows' heights at `width` (content width, without margins).
    QList<int> rowHeights(int width) const;

private:
    int columnWidth(int width) const;

    QList<QLayoutItem *> m_items;
    int m_columns;
    int m_hSpacing;
    int m_vSpacing;
};

// A vertical box with no margins; helpers for the stacks of the tour.
QVBoxLayout *vstack(QWidget *owner, int spacing, QMargins margins = {});
QHBoxLayout *hstack(QWidget *owner, int spacing, QMargins margins = {});
// A widget holding a vertical stack.
QWidget *column(int spacing, const QList<QWidget *> &children, QWidget *parent = nullptr);

// A symbol beside a text, the symbol centred on the text's first line.
QWidget *symbolRow(const QString &symbol, qreal symbolPoints, Ink symbolInk, TourLabel *label, int spacing,
                   QWidget *parent = nullptr);

} // namespace kv::tour
