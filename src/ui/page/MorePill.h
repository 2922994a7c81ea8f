#pragma once

#include <QAbstractButton>

namespace kv {

// The pill that opens or closes the several-line strip: a title and a
// chevron in the brand colour on a faint brand capsule.
class MorePill : public QAbstractButton {
    Q_OBJECT
public:
    enum class Symbol { chevronDown, chevronUp };

    MorePill(const QString &title, Symbol symbol, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    bool hovering() const { return m_hovering; }

    // The width the pill takes with `title`, without changing it.
    int widthFor(const QString &title) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;

    Symbol m_symbol;
    bool m_hovering = false;
};

} // namespace kv
