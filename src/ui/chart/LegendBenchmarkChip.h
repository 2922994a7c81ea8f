#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace kv {

class ChartFocus;
class Store;

// The benchmark chip's editor: a field and five quick picks. Whatever was
// chosen goes to the store as it is; the store checks it.
class LegendBenchmarkEditor : public QFrame {
    Q_OBJECT
public:
    static inline const QStringList quickPicks{QStringLiteral("SPY"), QStringLiteral("QQQ"), QStringLiteral("VT"),
                                               QStringLiteral("DIA"), QStringLiteral("IWM")};

    explicit LegendBenchmarkEditor(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *pick(const QString &ticker) const;

signals:
    void chosen(const QString &text);
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QLineEdit *m_field;
    QList<QPushButton *> m_picks;
};

// The benchmark's chip among the legend's chips: its flag, symbol and
// return; a click pins it, the pointer over it hovers it, and on an own
// list a chevron opens the editor.
class LegendBenchmarkChip : public QWidget {
    Q_OBJECT
public:
    // Room left of the ticker text for the flag.
    static constexpr qreal iconWidth = 12;

    LegendBenchmarkChip(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    void setChip(const QString &benchmark, std::optional<double> value, bool editable);
    const QString &benchmark() const { return m_benchmark; }
    std::optional<double> value() const { return m_value; }
    bool pinned() const;
    // Pins the benchmark's line, or unpins it: what a click does.
    void togglePin();
    bool hovering() const { return m_hovering; }
    bool editing() const { return m_editor && m_editor->isVisible(); }
    QAbstractButton *chevron() const { return m_chevron; }
    LegendBenchmarkEditor *editor() const { return m_editor; }
    // The chip's drawn rectangle; it rises by a point while hovered.
    QRectF chipRect() const;
    void openEditor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool on);
    void choose(const QString &text);

    Store &m_store;
    ChartFocus &m_focus;
    QString m_benchmark;
    std::optional<double> m_value;
    bool m_editable = false;
    bool m_hovering = false;
    bool m_pressed = false;
    qreal m_lift = 0;
    QVariantAnimation *m_liftAnimation;
    QAbstractButton *m_chevron;
    LegendBenchmarkEditor *m_editor = nullptr;
};

} // namespace kv
