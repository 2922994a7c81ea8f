#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>

namespace kv {

class ReadoutPanel;

// The hover readout beside a widget: for the bar under the pointer, every
// drawn ticker's return, best first, in a click-through panel of its own
// that may reach past the widget's edges. One per widget panel.
class WidgetReadout {
public:
    struct Row {
        QString ticker;
        double value = 0; // not finite: listed last, as "—"
        QColor color;
        bool isBenchmark = false;
        bool operator==(const Row &o) const
        {
            // NaN values compare equal here, so a bar without data does not re-show the panel.
            const bool sameValue = value == o.value || (value != value && o.value != o.value);
            return ticker == o.ticker && sameValue && color == o.color && isBenchmark == o.isBenchmark;
        }
    };
    struct Content {
        QString title;
        QList<Row> rows;
        bool operator==(const Content &) const = default;
    };

    // The margin between the panel's frame and the widget's card, where a
    // compositor draws the screen: it holds the card's shadow.
    static constexpr int cardInset = 14;
    // The margin as drawn now: none without a compositor, where transparent
    // pixels would show black.
    static int panelInset();
    static constexpr int cardWidth = 168;

    WidgetReadout();
    ~WidgetReadout();
    WidgetReadout(const WidgetReadout &) = delete;
    WidgetReadout &operator=(const WidgetReadout &) = delete;

    // The widget panel beside which the readout shows.
    void setParent(QWidget *parent) { m_parent = parent; }
    // Shows and places the panel for content with rows; hides it otherwise.
    void show(const std::optional<Content> &content);
    void hide();
    // Follows the widget panel when it moves while the readout shows.
    void reposition();
    ReadoutPanel *panel() const { return m_window.data(); }
    bool isShown() const;

    // Where a readout of `size` goes beside a widget panel's `frame`, within
    // `visible` (screen coordinates, top-left origin): right of the card,
    // else left of it; its top level with the card's but inside the visible
    // area, moved up to stay above its bottom.
    static QRect placement(QSize size, const QRect &frame, const QRect &visible, int inset = cardInset);

private:
    ReadoutPanel *existingOrNew();

    QPointer<QWidget> m_parent;
    QPointer<ReadoutPanel> m_window;
};

// The readout's window: frameless, click-through, never focused; it draws
// the card.
class ReadoutPanel : public QWidget {
    Q_OBJECT
public:
    // Room around the card for its shadow, inside the window.
    static constexpr int shadowMargin = 12;

    explicit ReadoutPanel(QWidget *parent);

    // The room around the card in the window: the shadow's where a
    // compositor draws the screen, none without one.
    int margin() const { return m_margin; }

    const WidgetReadout::Content &content() const { return m_content; }
    void setContent(const WidgetReadout::Content &content);
    // The card's size for the content: fixed width, as tall as its rows.
    QSize cardSize() const;
    // Where the card stands on the screen (the window less its shadow margin).
    QRect cardGeometry() const;
    void setCardGeometry(const QRect &card);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followCompositor(bool composited);

    WidgetReadout::Content m_content;
    int m_margin = shadowMargin;
};

// The shape of a card of `size` with continuous corners, as a window mask:
// rounded corners where transparent pixels would show black.
QRegion cardMask(QSize size, qreal radius);

} // namespace kv
