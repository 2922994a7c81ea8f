/*
 * Keeps a list widget and the store's selection in step both ways. Rows are rebuilt from the
 * store's lists, then every featured group's collections, and each row stores its SidebarItem key
 * under a user data role. Picking a row turns that key back into a SidebarItem and sets the
 * store's selection. The store's selection signal then marks the matching row. The list's signals
 * are blocked while this code changes rows or the current row, so those changes never echo back
 * into the store.
 */
#include "ui/shell/placeholder/SidebarPlaceholder.h"

#include "store/Store.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {
// Role that holds each row's SidebarItem key, the only link from a row back to the store.
constexpr int keyRole = Qt::UserRole;
} // namespace

SidebarPlaceholder::SidebarPlaceholder(Store &store, QWidget *parent)
    : PlaceholderView(QStringLiteral("Sidebar"), parent), m_store(store)
{
    setDetail(QStringLiteral("Lists and curated collections"));
    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("sidebarItems"));
    content()->addWidget(m_items);
    setContentExpands();

    connect(m_items, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // A null current item leaves the selection untouched, and so does a key that fromKey
        // cannot parse.
        if (!item)
            return;
        if (const auto selected = SidebarItem::fromKey(item->data(keyRole).toString()))
            m_store.setSelection(*selected);
    });
    // Changes to lists or the catalog rebuild every row; a selection change only moves the current
    // row.
    connect(&m_store, &Store::listsChanged, this, &SidebarPlaceholder::rebuild);
    connect(&m_store, &Store::catalogChanged, this, &SidebarPlaceholder::rebuild);
    connect(&m_store, &Store::selectionChanged, this, &SidebarPlaceholder::showSelection);
    // Fills the rows from the store as it is now, since the connections only cover later changes.
    rebuild();
}

void SidebarPlaceholder::rebuild()
{
    const QSignalBlocker blocker(m_items);
    m_items->clear();
    auto add = [this](const QString &name, const SidebarItem &item) {
        auto *row = new QListWidgetItem(name, m_items);
        row->setData(keyRole, item.key());
    };
    for (const ComparisonList &list : m_store.lists())
        add(list.name, SidebarItem::list(list.id));
    for (const FeaturedGroup &group : m_store.featuredGroups())
        for (const FeaturedCatalog::Collection &collection : group.collections)
            add(collection.name, SidebarItem::featured(collection.id));
    // Clearing dropped the current row, so the store's selection is marked again.
    showSelection();
}

void SidebarPlaceholder::showSelection()
{
    const QSignalBlocker blocker(m_items);
    const QString key = m_store.selection() ? m_store.selection()->key() : QString();
    // Cleared first, so a null selection, or a key with no row, leaves no row current. If several
    // rows share the key, the last one ends up current.
    m_items->setCurrentItem(nullptr);
    for (int i = 0; i < m_items->count(); ++i)
        if (m_items->item(i)->data(keyRole).toString() == key)
            m_items->setCurrentRow(i);
}

} // namespace kv
