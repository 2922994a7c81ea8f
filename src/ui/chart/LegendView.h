#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "ui/chart/LegendLayout.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace kv {

class ChartFocus;
class LegendAddedRing;
class LegendBenchmarkChip;
class LegendCanvas;
class LegendChipOverlay;
class LegendHeader;
class LegendRemoveButton;
class Store;

// The capsule under a long legend that shows all its chips or fewer.
class LegendShowAllButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LegendShowAllButton(QWidget *parent = nullptr);
    // Collapsed: "Show all N tickers" and "+M more"; expanded: "Show fewer".
    void setState(bool expanded, qsizetype count, qsizetype hidden);
    QString label() const;
    QString more() const { return m_more; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_expanded = false;
    QString m_more;
};

// The legend of the comparison page: a header line, then one chip per ticker
// of the selected list ranked by return with the benchmark's chip among
// them, wrapped to the width; long legends collapse to three rows. Built
// once with the store and the page's focus, it follows the selected list,
// its comparison and its access itself. Hovering a chip hovers its ticker
// in the focus, clicking pins it, and its menu edits own lists. The arrow
// keys move a keyboard chip that Space pins; it stays on its ticker when the
// chips are laid out anew, and takes the chip now at its place when its
// ticker goes.
class TickerLegend : public QWidget {
    Q_OBJECT
    friend class LegendAccessible;

public:
    TickerLegend(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    const std::optional<ComparisonList> &list() const { return m_list; }
    bool editable() const { return m_editable; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const QList<LegendEntry> &entries() const { return m_entries; }
    const ChipLayout &chipLayout() const { return m_layout; }
    const QList<ChipItem> &visible() const { return m_visible; }
    bool collapsed() const;
    std::optional<int> hoverIndex() const { return m_hover; }
    // Positions in visible() of the chips the keyboard moves through: all
    // but the benchmark's, which is a control of its own.
    const QList<int> &keyboardChips() const { return m_keyboardChips; }
    // The chip area's top-left in the legend.
    QPointF chipOrigin() const;
    // Height of the chip area without its padding, as laid out now.
    qreal chipAreaHeight() const;

    LegendHeader *header() const { return m_header; }
    LegendCanvas *canvas() const { return m_canvas; }
    LegendAddedRing *ring() const { return m_ring; }
    LegendChipOverlay *overlay() const { return m_overlay; }
    LegendRemoveButton *removeButton() const { return m_removeButton; }
    LegendBenchmarkChip *benchmarkChip() const { return m_benchmarkChip; }
    LegendShowAllButton *showAllButton() const { return m_showAll; }
    QWidget *fade() const { return m_fade; }

    // The pointer at `pos` in the legend's coordinates, or gone.
    void pointerAt(std::optional<QPointF> pos);
    // Removes a ticker from an own list, forgetting its pins first.
    void remove(const QString &ticker);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void relayout();
    void place();
    void setHover(std::optional<int> index);
    void showHover();
    void justAddedChanged();
    // The width chips wrap at for a legend `width` wide.
    qreal chipWidth(qreal width) const;
    qreal heightFor(const ChipLayout &layout, qreal shownArea) const;
    void moveKeyboard(int step);
    // After the chips were laid out anew: the keyboard, which was at
    // `place` among the keyboard chips, goes on with its ticker, or takes
    // the chip now at its place.
    void keepKeyboardOnItsTicker(qsizetype place);

    Store &m_store;
    ChartFocus &m_focus;
    std::optional<ComparisonList> m_list;
    bool m_editable = false;
    bool m_followed = false;
    std::optional<QUuid> m_comparisonId; // the comparison the entries were made from
    bool m_expanded = false;
    // The focus ring shows once the keyboard is used on the legend.
    bool m_keyboardFocus = false;
    qreal m_width = 0;
    std::optional<int> m_hover;
    // The ticker of the chip the keyboard is on, the hovered one; empty
    // while the hover is the pointer's, or none.
    QString m_keyTicker;
    // The keyboard chips' tickers as last laid out, in their order.
    QStringList m_chipTickers;
    QList<LegendEntry> m_entries;
    QList<ChipLayout::Size> m_sizes; // measured at the last layout
    // What m_sizes were measured for: a new width only flows the chips anew.
    struct Sized {
        QList<LegendEntry> entries;
        bool editable = false;
        QString fonts;
    } m_sized;
    ChipLayout m_layout;
    // Heights at widths other than the present one, until the next layout.
    mutable QHash<int, int> m_heightAt;
    QList<ChipItem> m_visible;
    // Kept with m_visible: a screen reader's every question about a chip
    // asks for them.
    QList<int> m_keyboardChips;
    QList<QColor> m_colors;
    // 0 … 1 while the legend opens itself for a just-added ticker.
    qreal m_reveal = 1;
    QVariantAnimation *m_revealAnimation;

    LegendHeader *m_header;
    LegendCanvas *m_canvas;
    LegendAddedRing *m_ring;
    LegendChipOverlay *m_overlay;
    LegendRemoveButton *m_removeButton;
    LegendBenchmarkChip *m_benchmarkChip;
    QWidget *m_fade;
    LegendShowAllButton *m_showAll;
};

} // namespace kv
