#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace kv {

// One chevron button of the label pager: a plain 18 × 14 symbol, dimmed
// while disabled, with a focus ring for the keyboard.
class PagerButton : public QAbstractButton {
    Q_OBJECT
public:
    PagerButton(const QString &symbol, const QString &help, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {18, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// Turns the pages of the end-label column: previous, "page/pages", next.
// Steps from the page shown and asks `select` for the target page.
class LabelPager : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(int)>;
    explicit LabelPager(Select select, QWidget *parent = nullptr);

    void setPages(int page, int pages);
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    QString text() const;
    PagerButton *previousButton() const { return m_previous; }
    PagerButton *nextButton() const { return m_next; }
    // Centres the pager's natural size on `center` of its parent.
    void centerAt(const QPointF &center);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    Select m_select;
    PagerButton *m_previous;
    PagerButton *m_next;
    int m_page = 0;
    int m_pages = 1;
};

} // namespace kv
