#pragma once

#include "store/SidebarItem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AccountFooter;
class AddListRow;
class CategoryRow;
class CuratedHeader;
class Defaults;
class ElidedLabel;
class FeaturedRow;
class QuickSearchHint;
class SidebarBrand;
class SidebarRow;
class Store;

// The left column of the main window: the brand and the quick-search hint
// above; the user's lists ("My Lists") with the add row, and the curated
// catalogue by category behind a collapsible header; the account footer
// below. Clicking a list or curated row selects it in the store; the other
// rows never change the selection. It also owns the "Rename List" alert,
// opened whenever the store asks for a rename. The curated section's open
// state lives in the user defaults and follows writes made elsewhere.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(Store &store, Defaults &defaults, QWidget *parent = nullptr);
    ~SidebarView() override;

    // The tour row, shown between the wordmark and the quick-search hint.
    void setTourButton(QWidget *button);

    // Whether the curated category `id` shows its lists, and opening or
    // closing it (written to the user defaults).
    bool categoryExpanded(const QString &id) const;
    void setCategoryExpanded(const QString &id, bool open);

    // The parts as shown, in display order.
    SidebarBrand *brand() const { return m_brand; }
    QuickSearchHint *quickSearchHint() const { return m_hint; }
    AddListRow *addListRow() const { return m_addRow; }
    // The empty-state text of "My Lists"; empty while lists are shown.
    QString emptyText() const;
    const QList<SidebarRow *> &listRows() const { return m_listOrder; }
    // Nothing while the catalogue has no categories with collections.
    CuratedHeader *curatedHeader() const;
    // While no catalogue can be shown: its state and Retry (when it failed).
    QWidget *curatedNotice() const { return m_curatedNotice; }
    QPushButton *curatedRetryButton() const { return m_curatedRetry; }
    const QList<CategoryRow *> &categoryRows() const { return m_categoryOrder; }
    const QList<FeaturedRow *> &featuredRows() const { return m_featuredOrder; }
    AccountFooter *accountFooter() const { return m_footer; }

    // The rename alert while it is open, its field (none before the alert
    // was first opened), and the text it keeps.
    QDialog *renameAlert() const;
    QLineEdit *renameField() const { return m_renameField; }
    QString draftName() const { return m_draftName; }

    QSize sizeHint() const override;

    // The rows the arrow keys move through, in display order.
    const QList<QWidget *> &keyOrder() const { return m_keyOrder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Backtab follow the rows as they stand on screen.
    bool focusNextPrevChild(bool next) override;

private:
    bool rowKey(QWidget *row, QKeyEvent *event);
    void rebuild();
    void select(const SidebarItem &item);
    void renameRequested();
    void openRenameAlert();
    void makeRenameAlert();
    void arrange(const QList<QWidget *> &order);
    void retire(QWidget *row);
    void toggleCurated(bool expanded);
    void toggleCategory(const QString &id, bool open);

    Store &m_store;
    Defaults &m_defaults;

    QVBoxLayout *m_headerLayout;
    SidebarBrand *m_brand;
    QuickSearchHint *m_hint;
    QPointer<QWidget> m_tourButton;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_listLayout;
    QWidget *m_myListsHeader;
    AddListRow *m_addRow;
    ElidedLabel *m_empty;
    QWidget *m_curatedSection;
    CuratedHeader *m_curatedHeader;
    QWidget *m_curatedNotice;
    ElidedLabel *m_curatedNoticeText;
    QPushButton *m_curatedRetry;
    AccountFooter *m_footer;

    QHash<QString, SidebarRow *> m_listRows;
    QHash<QString, CategoryRow *> m_categoryRows;
    QHash<QString, FeaturedRow *> m_featuredRows;
    QList<SidebarRow *> m_listOrder;
    QList<CategoryRow *> m_categoryOrder;
    QList<FeaturedRow *> m_featuredOrder;
    QList<QWidget *> m_keyOrder;
    // What the list section shows, and rows still closing.
    QList<QWidget *> m_order;
    QList<QPointer<QWidget>> m_closing;
    // The duration of the next rebuild's opening and closing, set by the
    // curated toggles; 0 for changes that come from elsewhere.
    int m_revealMs = 0;

    QDialog *m_renameAlert = nullptr;
    QLineEdit *m_renameField = nullptr;
    QString m_draftName;
};

} // namespace kv
