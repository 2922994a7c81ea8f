#pragma once

#include "store/SidebarItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace kv {

class FeatureFlags;
class Store;
class WidgetPanelPlaceholder;

// Stands in for the floating-widget manager: opens a plain panel per list
// while the "floatingWidget" feature is on and closes them all when it goes
// off. Saved widgets, the reload loop and the global hot key come with the
// real manager.
class WidgetManagerPlaceholder : public QObject {
    Q_OBJECT
public:
    explicit WidgetManagerPlaceholder(FeatureFlags &flags, QObject *parent = nullptr);
    ~WidgetManagerPlaceholder() override;

    // Takes the first store it is given; later calls change nothing.
    void attach(Store &store);
    Store *store() const { return m_store; }

    bool isEnabled() const;
    // Opens a panel for the item while enabled.
    void open(const SidebarItem &item);
    // While enabled: opens one for the selection (or the first list) when
    // none is open, then raises every panel.
    void bringToFront();
    QList<WidgetPanelPlaceholder *> panels() const;

private:
    void followFeatureFlag();

    FeatureFlags &m_flags;
    Store *m_store = nullptr;
    QList<QPointer<WidgetPanelPlaceholder>> m_panels;
};

} // namespace kv
