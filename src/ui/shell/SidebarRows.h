#pragma once

#include "model/ComparisonList.h"
#include "model/FeaturedCatalog.h"
#include "ui/shell/SidebarTexts.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace kv {

class ListActionsButton;
class Store;

namespace sidebar {

// The overlapping dots of a list's first three tickers, the first on top,
// at the leading edge of `frame` (26 by 14).
// `ring` is the background the dots stand on, drawn between them.
void paintSwatches(QPainter &painter, const QRectF &frame, const QStringList &tickers, const QColor &ring);
// The colours of those dots from the leading edge: each ticker takes the
// series colour of its first position in the list.
QList<QColor> swatchColours(const QStringList &tickers);

} // namespace sidebar

// Gives the sidebar's rows and headers their accessible interfaces: list
// items with their selection, headers that say whether they are open.
void installSidebarAccessibility();

// A row that can carry the selection: it draws the highlight and reports
// presses; whether it is selected is the sidebar's to say.
class SelectableRow : public QWidget {
    Q_OBJECT
public:
    explicit SelectableRow(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Selected on the emphasised highlight (the window is active): texts turn white.
    bool isProminent() const;

signals:
    void activated();

protected:
    virtual void selectedChanged() { update(); }
    void paintHighlight(QPainter &painter) const;
    // The opaque colour under the row's texts: the highlight on the list.
    QColor textGround() const;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_selected = false;
};

// One of the user's own lists: colour dots, name, count and period, and the
// actions button while hovered or selected.
class SidebarRow : public SelectableRow {
    Q_OBJECT
public:
    SidebarRow(Store &store, const ComparisonList &list, QWidget *parent = nullptr);

    const ComparisonList &list() const { return m_list; }
    void setList(const ComparisonList &list);
    bool isHovering() const { return m_hovering; }
    QString detailText() const { return sidebar::listDetail(m_list); }
    ListActionsButton *actionsButton() const { return m_actions; }

    QSize sizeHint() const override;

protected:
    void selectedChanged() override { refresh(); }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    Store &m_store;
    ComparisonList m_list;
    bool m_hovering = false;
    ListActionsButton *m_actions;
};

// One curated collection: emoji, name and ticker count.
class FeaturedRow : public SelectableRow {
    Q_OBJECT
public:
    explicit FeaturedRow(const FeaturedCatalog::Collection &collection, QWidget *parent = nullptr);

    const FeaturedCatalog::Collection &collection() const { return m_collection; }
    void setCollection(const FeaturedCatalog::Collection &collection);
    QString emojiText() const;
    QString detailText() const { return sidebar::collectionDetail(m_collection); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FeaturedCatalog::Collection m_collection;
};

// A button that redraws when the pointer enters or leaves it.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;
    bool isHovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

// The button that expands and collapses the curated section.
class CuratedHeader : public HoverButton {
    Q_OBJECT
public:
    explicit CuratedHeader(QWidget *parent = nullptr);

    int count() const { return m_count; }
    bool isExpanded() const { return m_expanded; }
    void setState(int count, bool expanded);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    bool m_expanded = false;
};

// One curated category: opens and closes to show its collections.
class CategoryRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit CategoryRow(QWidget *parent = nullptr);

    QString label() const { return m_label; }
    int count() const { return m_count; }
    bool isExpanded() const { return m_expanded; }
    void setState(const QString &label, int count, bool expanded);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_count = 0;
    bool m_expanded = false;
};

// The row that creates a new list.
class AddListRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddListRow(QWidget *parent = nullptr);

    static QString label() { return QStringLiteral("Add Comparison List"); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Press / for quick search": opens the quick-jump palette.
class QuickSearchHint : public HoverButton {
    Q_OBJECT
public:
    explicit QuickSearchHint(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The wordmark: the brand mark and "Kestrelview", scaled together to fill
// the width, between 20 and 48 points tall.
class SidebarBrand : public QWidget {
    Q_OBJECT
public:
    explicit SidebarBrand(QWidget *parent = nullptr);

    // Width of mark, gap and text per point of height.
    static qreal widthPerHeight();
    static qreal heightFor(qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kv
