#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPalette>

#include <functional>

namespace kv {

// A borderless button: a symbol, optionally followed by a title, at the
// leading edge of its rectangle, the whole of which takes clicks.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const QPalette &)>;

    SymbolButton(const QString &symbol, qreal symbolSize, Colour tint, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    qreal symbolSize() const { return m_symbolSize; }
    QColor tint() const { return m_tint(palette()); }
    void setTint(Colour tint);
    // The title's colour; none: the tint.
    void setTitleColour(Colour colour);
    // Room left around the symbol on every side, so that the focus ring at
    // the edge stands clear of a round symbol.
    void setMargin(int margin);
    int margin() const { return m_margin; }
    // The colour the button is drawn on, where it is not the window's (a
    // selected row's highlight): the focus ring stands out from it.
    void setFocusGround(std::function<QColor()> ground);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal titleGap = 6;
    QString m_symbol;
    qreal m_symbolSize;
    Colour m_tint;
    Colour m_titleColour;
    std::function<QColor()> m_focusGround;
    int m_margin = 0;
};

} // namespace kv
