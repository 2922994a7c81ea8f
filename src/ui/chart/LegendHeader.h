#pragma once

#include <QAbstractButton>
#include <QWidget>

class QShortcut;

namespace kv {

class ChartFocus;
class ElidedLabel;
class Store;

// A borderless button of a symbol and a short text in the brand colour,
// with a focus ring when it has the keyboard.
class LegendTextButton : public QAbstractButton {
    Q_OBJECT
public:
    LegendTextButton(const QString &symbol, const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// The legend's title line: how many tickers and how they are ordered, the
// usage hints, the help button and, while something is pinned, how many
// are highlighted with a Reset button that Escape also presses.
class LegendHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 22;

    LegendHeader(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    void setEditable(bool editable);

    // "1 ticker · ranked by return", "12 tickers · ranked by return".
    static QString countText(qsizetype count);

    // What is shown, for tests.
    QString shownCount() const;
    bool benchmarkHintShown() const;
    QString highlightedText() const;
    bool resetShown() const;
    LegendTextButton *resetButton() const { return m_reset; }

private:
    void followPins();

    ChartFocus &m_focus;
    ElidedLabel *m_count;
    QWidget *m_benchmarkHint;
    ElidedLabel *m_highlighted;
    LegendTextButton *m_reset;
    QShortcut *m_escape;
};

} // namespace kv
