/*
 * Opens floating panels for sidebar items and closes them all when the floatingWidget feature goes
 * off. Nothing works until attach supplies a store, because isEnabled needs both a store and the
 * flag. Panels are held through QPointer, and each panel deletes itself on close, so a closed
 * panel turns null and drops out of panels() without bookkeeping.
 */
#include "ui/shell/placeholder/WidgetManagerPlaceholder.h"

#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/shell/placeholder/WidgetPanelPlaceholder.h"

namespace kv {

WidgetManagerPlaceholder::WidgetManagerPlaceholder(FeatureFlags &flags, QObject *parent)
    : QObject(parent), m_flags(flags)
{
}

WidgetManagerPlaceholder::~WidgetManagerPlaceholder()
{
    // Panels are made without a parent, so the manager deletes those still open; closed ones are
    // already null here.
    for (const auto &panel : m_panels)
        delete panel.data();
}

void WidgetManagerPlaceholder::attach(Store &store)
{
    // The early return also keeps a second attach from connecting the flag signal twice.
    if (m_store)
        return;
    m_store = &store;
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &WidgetManagerPlaceholder::followFeatureFlag);
}

bool WidgetManagerPlaceholder::isEnabled() const { return m_store && m_flags.isEnabled(Feature::floatingWidget); }

void WidgetManagerPlaceholder::open(const SidebarItem &item)
{
    if (!isEnabled())
        return;
    const auto list = m_store->list(item);
    // When the store finds no list for the item, the panel gets an empty name.
    auto *panel = new WidgetPanelPlaceholder(item, list ? list->name : QString());
    m_panels.append(panel);
    panel->resize(panel->sizeHint());
    panel->show();
}

void WidgetManagerPlaceholder::bringToFront()
{
    if (!isEnabled())
        return;
    // Opens one only when none is open, so repeated calls never stack new panels. With no
    // selection and no lists, nothing opens and nothing is raised.
    if (panels().isEmpty()) {
        if (m_store->selection())
            open(*m_store->selection());
        else if (const auto lists = m_store->lists(); !lists.isEmpty())
            open(SidebarItem::list(lists.first().id));
    }
    for (WidgetPanelPlaceholder *panel : panels())
        panel->raise();
}

QList<WidgetPanelPlaceholder *> WidgetManagerPlaceholder::panels() const
{
    QList<WidgetPanelPlaceholder *> open;
    for (const auto &panel : m_panels)
        if (panel)
            open.append(panel);
    return open;
}

void WidgetManagerPlaceholder::followFeatureFlag()
{
    if (isEnabled())
        return;
    for (WidgetPanelPlaceholder *panel : panels())
        panel->close();
}

} // namespace kv
