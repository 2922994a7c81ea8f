#pragma once

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace kv {

class BackdropGradient;
class ElidedLabel;
class Spinner;

// The page's rounded container: its content inset by `padding`, on a card
// with continuous corners that fills the space offered. The content is
// clipped to the card's shape and the card's rim is drawn over it. The card
// casts its shadow on the BackdropGradient behind it.
class Card : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 16;
    static constexpr qreal fillOpacity = 0.82;
    static constexpr qreal rimOpacity = 0.07;
    static constexpr qreal shadowOpacity = 0.06;
    static constexpr qreal shadowBlur = 14;
    static constexpr QPointF shadowOffset{0, 6};

    explicit Card(int padding, QWidget *content = nullptr, QWidget *parent = nullptr);
    ~Card() override;
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // How a card fades: whole, its content with it through an off-screen
    // picture; or only its own fill, rim and shadow, for content that fades
    // itself (an animated content would otherwise be pictured anew at every
    // frame of its animation).
    enum class Fade { whole, ownParts };
    // The card (and with Fade::whole its content) at `opacity`, 1 by default.
    void setOpacity(qreal opacity, Fade fade = Fade::whole);
    qreal opacity() const { return m_opacity; }
    Fade fade() const { return m_fade; }

    // The area the card's shadow may darken, in the card's coordinates.
    QRect shadowBounds() const;
    // The same for a card placed at `card`.
    static QRect shadowBoundsOf(const QRect &card);
    // Paints the shadow of the card placed at `rect`, at `opacity`.
    static void paintShadow(QPainter &painter, const QRectF &rect, qreal opacity);

    // Where, in the card's coordinates at pixel ratio `ratio`, the card's
    // fill and its shadow's middle are each one colour all over, and those
    // two colours: there a backdrop can draw the card's tint, shadow and
    // fill at once from a picture composed of them.
    struct PlainInside {
        QRect rect;
        QColor shade;
        QColor fill;
    };
    std::optional<PlainInside> plainInside(qreal ratio) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks the window to repaint where the shadow fell and where it falls now.
    void updateShadow();
    void watchAncestors();

    QWidget *m_host;
    QWidget *m_rim;
    QWidget *m_veil = nullptr; // fades the card whole over a backdrop
    QWidget *m_content = nullptr;
    qreal m_opacity = 1;
    Fade m_fade = Fade::whole;
    QList<QPointer<QWidget>> m_ancestors;
    // What the shadow falls on, if anything. Held as a plain widget: the card
    // can be hidden while the backdrop is half destroyed.
    QPointer<QWidget> m_backdrop;
    QRect m_shadowAt; // in the window, where the shadow was last asked to show
};

// The orange warning strip: one line of text, cut to fit, and a "Retry"
// button only when there is an action.
class Banner : public QWidget {
    Q_OBJECT
public:
    explicit Banner(const QString &text, std::function<void()> action = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    // `detail` (what the toolkit said about a failure) joins the text in
    // the tooltip, under it.
    void setText(const QString &text, const QString &detail = {});
    QString toolTipText() const;
    void setAction(std::function<void()> action);
    QPushButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::function<void()> m_action;
    QWidget *m_textView = nullptr;
    QPushButton *m_retry = nullptr;
};

// The skeleton shown while a list's first comparison loads. The whole stack
// pulses between opacity 0.6 and 1 while it is shown.
class LoadingPlaceholder : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMs = 900;
    static constexpr qreal dimmed = 0.6;

    explicit LoadingPlaceholder(int count, QWidget *parent = nullptr);
    void setCount(int count);
    static QString text(int count);
    QString shownText() const;
    qreal pulseOpacity() const { return m_opacity; }
    const QVariantAnimation *pulse() const { return m_pulse; }
    Card *card() const { return m_card; }
    Spinner *spinner() const { return m_spinner; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setPulseOpacity(qreal opacity);

    ElidedLabel *m_label = nullptr;
    Card *m_card = nullptr;
    Spinner *m_spinner = nullptr;
    QList<QWidget *> m_tiles;
    QVariantAnimation *m_pulse = nullptr;
    qreal m_opacity = dimmed;
};

// The tinted backdrop behind the whole page. It stays put behind the
// scrolled page and carries the shadows of the page's cards: those of every
// Card under its parent (or under itself when it has none).
class BackdropGradient : public QWidget {
    Q_OBJECT
public:
    explicit BackdropGradient(QWidget *parent = nullptr);
    ~BackdropGradient() override;

    // Paints the backdrop (tint and shadows) of `area`, in its own
    // coordinates: what shows through a fading card.
    void paintArea(QPainter &painter, const QRegion &area);
    // Whether the tint's picture for the current size and colours is built;
    // until it is, the backdrop draws the tint itself, to the same pixels.
    // Frames wait for it at a new pixel ratio and while the size changes.
    bool tintReady() const;
    // Whether the tints of the two corners under their glows are built for
    // the current pixel ratio and colours: while the size changes the
    // backdrop copies their rows rather than blend the glows at every frame.
    bool cornersReady() const;
    // Whether the tint with a card's shadow and fill over it is built for
    // the current size and colours: from then on the plain insides of cards
    // at rest are laid with it, their shadow and fill at once.
    bool insideTintReady() const;
    // Where the last paint laid `card`'s fill along with the backdrop, in the
    // card's coordinates, when it painted through the same device as
    // `painter`: the card leaves its fill out there. Asked once per paint.
    QRegion takeLaidInside(const Card &card, const QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the tint's picture is drawn for.
    struct TintKey {
        QSize size;
        qreal ratio = 0;
        QColor window;
        bool operator==(const TintKey &) const = default;
    };
    TintKey tintKey() const;
    void ensureGlows();
    // Whether the glows are built at the current pixel ratio.
    bool sharpGlows() const;
    // The glows to draw: sharpened ones once built for the current ratio.
    const std::pair<QImage, QImage> &glows() const;
    void ensureTint();
    // Builds the glows at the device's resolution off the GUI thread, at
    // once: they do not depend on the size, and the first frames blend them
    // rather than scale the low-resolution ones up.
    void buildGlows();
    // Builds the glows at the device's resolution and the tint's picture off
    // the GUI thread, once the size has settled.
    void buildTint();
    // Copies the tint of `area` into the painter's image row by row, where it
    // can; false where the painter must draw it.
    bool copyTint(QPainter &painter, const QRegion &area) const;
    // Builds the corners' tints off the GUI thread from the sharpened glows.
    void buildCorners();
    // Paints the tint of `r` from the corners' tints, copying their rows
    // where it can; false where the painter must draw it from the glows.
    bool paintFromCorners(QPainter &painter, const QRect &r) const;

    // The tint with a card's shadow middle and fill over it, for the plain
    // insides of cards at rest: a scroll step copies it instead of blending
    // the shade and the fill over the tint, each over most of the window.
    struct InsideKey {
        TintKey tint;
        QColor shade;
        QColor fill;
        bool operator==(const InsideKey &) const = default;
    };
    void buildInsideTint(const InsideKey &key);
    // A card whose shadow falls where a paint draws: where it lies, and the
    // opacity it shows at.
    struct ShownCard {
        const Card *card;
        QRect at;
        qreal opacity;
    };
    // The plain insides of the cards this paint lays with the backdrop.
    QList<std::pair<const Card *, QRect>> laidInsides(const QPainter &painter, const QRegion &area,
                                                       const QList<ShownCard> &cards);

    // The tint under each glow, opaque and as large as its glow: it does not
    // depend on the backdrop's size.
    struct Corners {
        QImage first, second;
        qreal ratio = 0;
        QColor window;
    };

    // The tint without the shadows, drawn once per size and colours: its
    // large translucent fills cost a few milliseconds at every frame. Only
    // its top-left, m_tintKey's size in device pixels, is the backdrop's.
    QImage m_tint;
    std::optional<TintKey> m_tintKey;
    std::pair<QImage, QImage> m_glows; // the top-left and bottom-right glows, at a low resolution
    std::pair<QImage, QImage> m_sharpGlows; // the same at the device's resolution, built with the tint
    QTimer *m_settle = nullptr;
    QFuture<std::pair<QImage, std::pair<QImage, QImage>>> m_tintJob;
    bool m_tintJobRunning = false;
    QFuture<std::pair<QImage, QImage>> m_glowJob;
    bool m_glowJobRunning = false;
    Corners m_corners;
    QFuture<Corners> m_cornerJob;
    bool m_cornerJobRunning = false;
    QImage m_insideTint;
    std::optional<InsideKey> m_insideKey;
    QFuture<QImage> m_insideJob;
    bool m_insideJobRunning = false;
    // Per card, the device and the device pixels where its inside was laid.
    QHash<const Card *, std::pair<const QPaintDevice *, QRegion>> m_laid;
};

} // namespace kv
