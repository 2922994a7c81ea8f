#include "ui/common/PaintedAccessible.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace kv::a11y {

namespace {

std::map<QByteArray, Create> &creators()
{
    static std::map<QByteArray, Create> map;
    return map;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    const auto &map = creators();
    const auto it = map.find(className.toLatin1());
    return it == map.end() || !object || !object->isWidgetType() ? nullptr : it->second(object);
}

constexpr const char *decorativeKey = "kvAccessibleDecorative";
constexpr const char *focusPendingKey = "kvFocusAnnouncementPending";

quint64 key(Item item) { return (quint64(quint32(item.row + 1)) << 32) | quint32(item.cell + 1); }
int rowOfKey(quint64 key) { return int(quint32(key >> 32)) - 1; }

// One painted item; everything it says is asked of its view when asked.
// A data cell of a table also says where it lies in the table.
class ItemAccessible : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleTableCellInterface {
public:
    ItemAccessible(const PaintedViewAccessible *view, Item item) : m_view(view), m_item(item) {}

    bool isValid() const override { return m_view->isValid() && m_view->validItem(m_item); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view->window(); }
    QAccessibleInterface *parent() const override
    {
        return m_item.cell < 0 ? const_cast<PaintedViewAccessible *>(m_view) : m_view->item({m_item.row});
    }
    int childCount() const override { return m_item.cell < 0 ? m_view->cellCount(m_item.row) : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return m_item.cell < 0 && index >= 0 && index < childCount() ? m_view->item({m_item.row, index}) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *other = dynamic_cast<const ItemAccessible *>(child);
        if (!other || other->m_view != m_view || m_item.cell >= 0 || other->m_item.row != m_item.row)
            return -1;
        return other->m_item.cell;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *cell = child(i); cell && cell->rect().contains(x, y))
                return cell;
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const auto focused = m_view->focusedItem();
        if (m_item.cell < 0 && focused && focused->row == m_item.row && focused->cell >= 0)
            return m_view->item(*focused);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override { return isValid() ? m_view->itemText(m_item, t) : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->itemRect(m_item);
        const auto *widget = static_cast<const QWidget *>(m_view->object());
        return local.isEmpty() ? QRect() : QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return m_view->itemRole(m_item); }
    QAccessible::State state() const override
    {
        if (!isValid()) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        QAccessible::State s = m_view->itemState(m_item);
        const auto focused = m_view->focusedItem();
        if (focused && *focused == m_item && static_cast<const QWidget *>(m_view->object())->hasFocus())
            s.focused = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        if (type == QAccessible::TableCellInterface && m_item.cell >= 0 && m_item.row > 0 && tableView())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return isValid() ? m_view->itemActions(m_item) : QStringList(); }
    void doAction(const QString &name) override
    {
        if (isValid() && actionNames().contains(name))
            const_cast<PaintedViewAccessible *>(m_view)->doItemAction(m_item, name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override { return isValid() && m_view->itemState({m_item.row}).selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *header = m_view->item({0, m_item.cell});
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_item.cell; }
    int rowIndex() const override { return m_item.row - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return const_cast<PaintedViewAccessible *>(m_view); }

    const PaintedViewAccessible *view() const { return m_view; }
    Item item() const { return m_item; }

private:
    const PaintedTableAccessible *tableView() const { return dynamic_cast<const PaintedTableAccessible *>(m_view); }

    const PaintedViewAccessible *m_view;
    Item m_item;
};

Observer &observer()
{
    static Observer current;
    return current;
}

void send(QAccessibleEvent *event)
{
    observe(event);
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(event);
}

PaintedViewAccessible *paintedOf(QWidget *view)
{
    return dynamic_cast<PaintedViewAccessible *>(QAccessible::queryAccessibleInterface(view));
}

static_assert(sizeof(QAccessible::State) == sizeof(quint64));

quint64 bitsOf(QAccessible::State state)
{
    quint64 bits = 0;
    std::memcpy(&bits, &state, sizeof bits);
    return bits;
}

QAccessible::State stateOf(quint64 bits)
{
    QAccessible::State state;
    std::memcpy(static_cast<void *>(&state), &bits, sizeof bits);
    return state;
}

// The states whose change is told by comparing: those a reader keeps,
// whether data, the keyboard or a tab changes them. The focused state is
// told by the focus event as the keyboard moves, and what scrolls into
// sight is no change of the object.
quint64 followedStates()
{
    QAccessible::State s;
    s.checked = true;
    s.expanded = true;
    s.collapsed = true;
    s.disabled = true;
    s.selected = true;
    return bitsOf(s);
}

// Sends a change event per state set in `changed` (the bridge reads one).
// Qt 6.4's bridge drops a state change of selected: a selection event
// carries it, the bridge reading the state it has then.
void sendStates(QAccessibleInterface *object, QAccessible::State changed)
{
    for (quint64 bits = bitsOf(changed); bits; bits &= bits - 1) {
        const QAccessible::State one = stateOf(bits & ~(bits - 1));
        if (one.selected) {
            QAccessibleEvent event(object, object->state().selected ? QAccessible::SelectionAdd
                                                                    : QAccessible::SelectionRemove);
            send(&event);
        } else {
            QAccessibleStateChangeEvent event(object, one);
            send(&event);
        }
    }
}

// Sends what differs between `before` and `now` of `object`: a name or
// description change, and its changed states.
void tell(QAccessibleInterface *object, const Said &before, const Said &now)
{
    if (!listened())
        return;
    if (before.name != now.name) {
        QAccessibleEvent event(object, QAccessible::NameChanged);
        send(&event);
    }
    if (before.description != now.description) {
        QAccessibleEvent event(object, QAccessible::DescriptionChanged);
        send(&event);
    }
    sendStates(object, stateOf(before.states ^ now.states));
}

constexpr const char *saidNameKey = "kvSaidName";
constexpr const char *saidDescriptionKey = "kvSaidDescription";
constexpr const char *saidStatesKey = "kvSaidStates";

// What Qt does not tell screen readers of every widget, told here:
// - A widget with no description of its own is read by its tooltip, and Qt
//   says nothing when a tooltip changes ("Latest price: ..." after a
//   refresh). One whose texts are compared (tellChanges) is told what
//   differs, once.
// - A painted view that takes the keyboard is announced by Qt as the view;
//   the item it has ringed (a chip under a resting pointer, the chosen
//   segment) is what a key acts on, so that item is announced after it.
// Each event's type is checked before asking whether anyone listens: the
// first such question under X11 builds Qt's bridge, whose own objects would
// come back through this filter.
class ReaderTeller : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ToolTipChange && type != QEvent::FocusIn)
            return false;
        if (!watched->isWidgetType() || !listened())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::FocusIn) {
            if (PaintedViewAccessible *painted = paintedOf(widget))
                if (const std::optional<Item> ringed = painted->focusedItem(); ringed && painted->validItem(*ringed))
                    announceFocus(widget);
            return false;
        }
        if (widget->property(saidStatesKey).isValid()) {
            tellChanges(widget);
        } else if (widget->accessibleDescription().isEmpty()) {
            QAccessibleEvent told(widget, QAccessible::DescriptionChanged);
            send(&told);
        }
        return false;
    }
};

} // namespace

void registerView(const char *className, Create create)
{
    static bool installed = false;
    creators()[QByteArray(className)] = create;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(new ReaderTeller(app));
    }
}

PaintedViewAccessible::PaintedViewAccessible(QWidget *widget, QAccessible::Role role, const QString &name)
    : QAccessibleWidget(widget, role, name)
{
}

PaintedViewAccessible::~PaintedViewAccessible() { renewItems(0); }

Said said(QAccessibleInterface *object)
{
    return {object->text(QAccessible::Name), object->text(QAccessible::Description),
            bitsOf(object->state()) & followedStates()};
}

void PaintedViewAccessible::renewItems(int fromRow)
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (rowOfKey(it.key()) < fromRow) {
            ++it;
            continue;
        }
        if (QAccessible::accessibleInterface(*it))
            QAccessible::deleteAccessibleInterface(*it);
        m_said.remove(it.key());
        it = m_items.erase(it);
    }
}

void PaintedViewAccessible::tellChanges()
{
    // Only the items that are objects: a reader has read nothing else, and
    // a table of 200 lines seldom has more than a few. All are compared
    // before any is told: a screen reader asks for more as it is told.
    struct Change {
        QAccessibleInterface *object;
        Said before;
        Said now;
    };
    QList<Change> changes;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        QAccessibleInterface *object = QAccessible::accessibleInterface(*it);
        if (!object || !object->isValid())
            continue;
        Said now = said(object);
        Said &before = m_said[it.key()];
        if (now != before)
            changes.append({object, std::exchange(before, now), now});
    }
    for (const Change &change : std::as_const(changes))
        tell(change.object, change.before, change.now);
}

QAccessible::State PaintedViewAccessible::itemState(Item item) const
{
    // Scrolled out of view, an item is still there to read (as the rows of
    // a table are), only not showing.
    QAccessible::State s;
    s.offscreen = itemRect(item).isEmpty();
    return s;
}

QString PaintedViewAccessible::viewText(QAccessible::Text t) const { return QAccessibleWidget::text(t); }

bool PaintedViewAccessible::validItem(Item item) const
{
    if (item.row < 0 || item.row >= itemCount())
        return false;
    return item.cell < 0 || item.cell < cellCount(item.row);
}

QAccessibleInterface *PaintedViewAccessible::item(Item item) const
{
    if (!validItem(item))
        return nullptr;
    const quint64 k = key(item);
    if (const auto it = m_items.constFind(k); it != m_items.constEnd())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
            return known;
    auto *made = new ItemAccessible(this, item);
    m_items.insert(k, QAccessible::registerAccessibleInterface(made));
    m_said.insert(k, said(made));
    return made;
}

QList<QWidget *> PaintedViewAccessible::childWidgets() const
{
    QList<QWidget *> out;
    for (QObject *child : widget()->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !w->isHidden() && !w->property(decorativeKey).toBool())
            out.append(w);
    }
    return out;
}

int PaintedViewAccessible::childCount() const { return itemCount() + int(childWidgets().size()); }

QAccessibleInterface *PaintedViewAccessible::child(int index) const
{
    const int items = itemCount();
    if (index < 0)
        return nullptr;
    if (index < items)
        return item({index});
    const QList<QWidget *> widgets = childWidgets();
    return index - items < widgets.size() ? QAccessible::queryAccessibleInterface(widgets.at(index - items)) : nullptr;
}

int PaintedViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (const auto *painted = dynamic_cast<const ItemAccessible *>(child))
        return painted->view() == this && painted->item().cell < 0 ? painted->item().row : -1;
    const auto *w = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
    const qsizetype index = w ? childWidgets().indexOf(w) : -1;
    return index < 0 ? -1 : int(index) + itemCount();
}

QAccessibleInterface *PaintedViewAccessible::childAt(int x, int y) const
{
    // Child widgets lie over the painting.
    for (QWidget *w : childWidgets())
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(w);
    for (int i = 0; i < itemCount(); ++i)
        if (QAccessibleInterface *row = item({i}); row && row->rect().contains(x, y))
            return row;
    return nullptr;
}

QAccessible::State PaintedViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // While one of its items has the keyboard, that item is the focused
    // object, and the view is not: the bridge tells that the focus left
    // only the object it last said had it, and a reader would keep the
    // view focused when it is hidden or the keyboard leaves.
    if (const auto focused = focusedItem(); s.focused && focused && validItem(*focused))
        s.focused = false;
    return s;
}

QAccessibleInterface *PaintedViewAccessible::focusChild() const
{
    if (const auto focused = focusedItem(); focused && widget()->hasFocus())
        return item(*focused);
    return QAccessibleWidget::focusChild();
}

QString PaintedViewAccessible::text(QAccessible::Text t) const { return viewText(t); }

void *PaintedTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return PaintedViewAccessible::interface_cast(type);
}

int PaintedTableAccessible::rowCount() const { return std::max(0, itemCount() - 1); }

QAccessibleInterface *PaintedTableAccessible::cellAt(int row, int column) const { return item({row + 1, column}); }

QString PaintedTableAccessible::columnDescription(int column) const
{
    return validItem({0, column}) ? itemText({0, column}, QAccessible::Name) : QString();
}

QString PaintedTableAccessible::rowDescription(int row) const
{
    return validItem({row + 1}) ? itemText({row + 1}, QAccessible::Name) : QString();
}

bool PaintedTableAccessible::isRowSelected(int row) const
{
    return row >= 0 && validItem({row + 1}) && itemState({row + 1}).selected;
}

QList<int> PaintedTableAccessible::selectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (isRowSelected(row))
            rows.append(row);
    return rows;
}

int PaintedTableAccessible::selectedRowCount() const { return int(selectedRows().size()); }

QString sentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    static const QString closing = QStringLiteral(".!?…");
    return closing.contains(trimmed.back()) ? trimmed : trimmed + u'.';
}

void setDecorative(QWidget *widget) { widget->setProperty(decorativeKey, true); }

void setRichToolTip(QWidget *widget, const QString &html)
{
    const QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    // Markup around nothing would show an empty bubble, and be read out.
    widget->setToolTip(plain.trimmed().isEmpty() ? QString() : html);
    widget->setAccessibleDescription(plain);
}

void announceFocus(QWidget *view, bool steered)
{
    if (!listened())
        return;
    // Keys that arrive together are heard once, on the item they end on.
    const int pending = view->property(focusPendingKey).toInt();
    view->setProperty(focusPendingKey, std::max(pending, steered ? 2 : 1));
    if (pending)
        return;
    // Read when delivered: Qt announces the view itself only after its
    // focus-in handler, where the keyboard often takes its first item.
    QTimer::singleShot(0, view, [view] {
        const bool steered = view->property(focusPendingKey).toInt() == 2;
        view->setProperty(focusPendingKey, QVariant());
        PaintedViewAccessible *painted = paintedOf(view);
        if (!painted) {
            // A plain widget (a field a list stood in for) has it again.
            if (!steered && view->hasFocus()) {
                QAccessibleEvent event(view, QAccessible::Focus);
                send(&event);
            }
            return;
        }
        // What moved with the keyboard (the item it left is no longer
        // selected) is told before the focus.
        painted->tellChanges();
        const std::optional<Item> focused = painted->focusedItem();
        QAccessibleInterface *target = nullptr;
        if (focused && (steered || view->hasFocus()))
            target = painted->item(*focused);
        // The keyboard left the items but not the view: the view has it again.
        else if (!steered && view->hasFocus())
            target = painted;
        if (!target)
            return;
        QAccessibleEvent event(target, QAccessible::Focus);
        send(&event);
    });
}

void tellChanges(QWidget *widget)
{
    if (PaintedViewAccessible *painted = paintedOf(widget)) {
        painted->tellChanges();
        return;
    }
    QAccessibleInterface *object = QAccessible::queryAccessibleInterface(widget);
    if (!object)
        return;
    Said now = said(object);
    const QVariant states = widget->property(saidStatesKey);
    if (states.isValid()) {
        const Said before{widget->property(saidNameKey).toString(), widget->property(saidDescriptionKey).toString(),
                          states.toULongLong()};
        if (before == now)
            return;
        tell(object, before, now);
    }
    widget->setProperty(saidNameKey, now.name);
    widget->setProperty(saidDescriptionKey, now.description);
    widget->setProperty(saidStatesKey, now.states);
}

void announceItemsChanged(QWidget *view)
{
    tellChanges(view);
    if (!listened())
        return;
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    send(&event);
}

void renewItems(QWidget *view, int fromRow)
{
    if (PaintedViewAccessible *painted = paintedOf(view))
        painted->renewItems(fromRow);
}

void announceState(QWidget *widget, QAccessible::State changed)
{
    if (!listened())
        return;
    if (QAccessibleInterface *object = QAccessible::queryAccessibleInterface(widget))
        sendStates(object, changed);
}

void announceText(QWidget *view, QAccessible::Event kind)
{
    if (!listened())
        return;
    QAccessibleEvent event(view, kind);
    send(&event);
}

bool listened() { return QAccessible::isActive() || observer(); }

void observe(QAccessibleEvent *event)
{
    if (observer())
        observer()(event);
}

Observer observeAnnouncements(Observer next) { return std::exchange(observer(), std::move(next)); }

} // namespace kv::a11y
