#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace kv {

class FeatureFlags;

// The prominent brand-tinted button that closes the tour page.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The guided tour: one scrolling page in a centred column of at most 940
// points, padded 48 at the sides, under a brand-tinted backdrop that stays
// at the top. It shows the headline features whose feature is on and
// follows changes of the feature switches. Escape and Ctrl+W close its
// window; each time the window is shown it starts at the top.
class TourView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxColumnWidth = 940;
    static constexpr int sidePadding = 48;
    static constexpr int verticalPadding = 56;

    TourView(const FeatureFlags &flags, std::function<void()> showComparison, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    // The column that holds the sections.
    QWidget *column() const { return m_column; }
    // Lays the page out again from the tables and the feature switches.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *hero();
    QWidget *why();
    QWidget *closing();

    const FeatureFlags &m_flags;
    std::function<void()> m_showComparison;
    QScrollArea *m_scroll;
    QWidget *m_page;
    QWidget *m_column = nullptr;
};

} // namespace kv
