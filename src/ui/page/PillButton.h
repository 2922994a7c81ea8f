#pragma once

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace kv {

// A borderless button drawn as a text (with an optional leading and
// trailing mark) on a capsule; the whole capsule takes clicks. The page's
// presets, scenario button, chips and jump items are made of it.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor text;                     // invalid: the palette's text, read when painting
        QBrush fill = Qt::NoBrush;       // the capsule; none: transparent
        QColor stroke = {};              // the capsule's inner outline; invalid: none
        QMargins padding{9, 6, 9, 6};
        bool shadow = false;             // a soft shadow below the capsule
        // The text in a tint of its colour that reads under the fill on the
        // page and on cards (a fixed colour that falls short in an appearance).
        bool readable = false;
    };

    explicit PillButton(const QString &text, QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    // Marks drawn before and after the title in the title's colour, in their
    // own font: a symbol's name draws the symbol at the font's size, any
    // other text is drawn as text.
    void setLeading(const QString &mark, const QFont &font);
    void setTrailing(const QString &mark, const QFont &font);
    // A badge after the title: white on the brand gradient.
    void setBadge(const QString &badge);
    // Fill while the pointer is over the button (invalid: the normal fill).
    void setHoverFill(const QBrush &fill) { m_hoverFill = fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // The title's colour; the look's, or the palette's text when it has none.
    virtual QColor textColour() const;

private:
    struct Part {
        QString text;
        QFont font;
        bool badge = false;
        bool operator==(const Part &) const = default;
    };
    struct Measured {
        qreal width = 0;
        bool symbol = false;
    };
    QList<Part> parts() const;
    // Each part's width and whether it names a symbol, measured again only
    // when a part changes: measuring shapes the text, and the presets'
    // pills all repaint together whenever the page moves them.
    const QList<Measured> &measured(const QList<Part> &parts) const;

    Look m_look;
    QString m_leading, m_trailing, m_badge;
    QFont m_leadingFont, m_trailingFont;
    QBrush m_hoverFill = Qt::NoBrush;
    bool m_hovering = false;
    mutable QList<Part> m_measuredParts;
    mutable QList<Measured> m_measured;
};

} // namespace kv
