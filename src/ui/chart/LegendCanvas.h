#pragma once

#include "ui/chart/LegendLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QTimer;

namespace kv {

class ChartFocus;

namespace legend {

// One colour per entry; an invalid colour stands for the secondary text
// colour, resolved when painting so that it follows the appearance.
QList<QColor> chipColors(const QList<LegendEntry> &entries, const QStringList &tickers);

// The colour of a return on a chip: gains and losses in theirs, zero and
// non-numbers in the secondary colour of `widget`'s appearance.
QColor valueColour(double value, const QWidget *widget);
// A chip is faded while something else is pinned and it is neither pinned
// nor hovered.
bool fades(const QString &ticker, const QSet<QString> &pinned, const std::optional<QString> &hovered);
// The rank's text size: smaller from three digits on.
qreal rankTextSize(int rank);
// The ring's opacity at `seconds` on an absolute clock: 0.35 to 1, twice a second.
qreal pulseOpacity(double seconds);
// The frames of visible ordinary chips whose tickers were just added.
QList<QRectF> ringFrames(const QList<LegendEntry> &entries, const QList<ChipItem> &items,
                         const QSet<QString> &justAdded);

} // namespace legend

// Draws every ordinary chip of the legend in one picture, kept until the
// chips, the pins, the appearance or (only while something is pinned) the
// hovered ticker change, so that pointer movement over an unpinned legend
// draws no chip again. Takes no pointer input.
class LegendCanvas : public QWidget {
    Q_OBJECT
public:
    LegendCanvas(ChartFocus &focus, QWidget *parent = nullptr);

    void setChips(const QList<LegendEntry> &entries, const QList<ChipItem> &items, const QList<QColor> &colors);
    // How many times the chips were drawn, for tests.
    int renders() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void invalidate();
    void render();
    void renderSlice(bool sliced);
    void continueLater();
    bool fitsLastPicture() const;
    bool holdsChips() const;

    ChartFocus &m_focus;
    QList<LegendEntry> m_entries;
    QList<ChipItem> m_items;
    QList<QColor> m_colors;
    QImage m_image;    // the last whole picture
    QImage m_building; // the picture being drawn, a slice at a time
    bool m_newChips = false; // the chips changed since the last drawing began
    bool m_dirty = true;
    qsizetype m_next = 0; // the first chip not drawn yet
    int m_renders = 0;
};

// The pulsing outline around chips of tickers added a moment ago. Its
// frame timer runs only while it has a ring to draw.
class LegendAddedRing : public QWidget {
    Q_OBJECT
public:
    explicit LegendAddedRing(QWidget *parent = nullptr);

    void setRings(const QList<QRectF> &frames);
    const QList<QRectF> &rings() const { return m_rings; }
    bool animating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRectF> m_rings;
    QTimer *m_frames;
};

} // namespace kv
