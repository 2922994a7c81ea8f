#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace kv::a11y {

// Makes the accessible interface of a class (its Q_OBJECT class name, with
// the namespace) come from `create`; subclasses without their own get it
// too. The one factory behind it is installed on the first call.
using Create = QAccessibleInterface *(*)(QObject *object);
void registerView(const char *className, Create create);

// Registers `Accessible` (constructed from a `View *`) for a class, once.
template <class View, class Accessible>
void registerViewOnce(const char *className)
{
    static const bool once = (registerView(className,
                                           [](QObject *object) -> QAccessibleInterface * {
                                               return new Accessible(static_cast<View *>(object));
                                           }),
                              true);
    Q_UNUSED(once);
}

// What a screen reader keeps of an object once it has read it, until an
// event says it changed: its name, its description and the states it
// follows (checked, expanded, collapsed, disabled, selected; the focus is
// told as it moves).
struct Said {
    QString name;
    QString description;
    quint64 states = 0;
    bool operator==(const Said &) const = default;
};
Said said(QAccessibleInterface *object);

// One item of a painted view: a top-level item (`cell` < 0) or a cell of
// one. Tables make their rows items and their cells the cells.
struct Item {
    int row = 0;
    int cell = -1;
    bool operator==(const Item &) const = default;
};

// The accessible side of a view that paints its own items: they appear as
// its first children (then its child widgets), each with a role, texts,
// states, a place and actions read from the view when asked, so nothing
// is kept that could go stale. Subclasses say what the items are.
class PaintedViewAccessible : public QAccessibleWidget {
public:
    PaintedViewAccessible(QWidget *widget, QAccessible::Role role, const QString &name = {});
    ~PaintedViewAccessible() override;

    virtual int itemCount() const = 0;
    virtual int cellCount(int /*row*/) const { return 0; }
    virtual QAccessible::Role itemRole(Item item) const = 0;
    virtual QString itemText(Item item, QAccessible::Text t) const = 0;
    virtual QAccessible::State itemState(Item item) const;
    // In the view's coordinates; empty when the item is not on screen.
    virtual QRect itemRect(Item item) const = 0;
    virtual QStringList itemActions(Item) const { return {}; }
    virtual void doItemAction(Item, const QString &) {}
    // The item that has the keyboard inside the view.
    virtual std::optional<Item> focusedItem() const { return std::nullopt; }

    // The view's own name, description and value, when they are computed.
    virtual QString viewText(QAccessible::Text t) const;

    // The child widgets screen readers see: all but hidden and decorative ones.
    QList<QWidget *> childWidgets() const;

    QAccessibleInterface *item(Item item) const;
    bool validItem(Item item) const;
    // Makes the items from `fromRow` on new objects: the ones read so far
    // stand for what those rows held before, and a screen reader that kept
    // their names must not read them for what the rows hold now.
    void renewItems(int fromRow);
    // Tells screen readers each text and state of the items read so far
    // (those that are objects) that is not what it was when last told.
    void tellChanges();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    mutable QHash<quint64, QAccessible::Id> m_items;
    // What each of them said when last told, or when it was made.
    mutable QHash<quint64, Said> m_said;
};

// `text` as a sentence for screen readers: a full stop after it, unless
// it ends in its own ("Tesla, Inc.") or in other closing punctuation.
QString sentence(const QString &text);

// Sets a rich-text tooltip, and its words without the markup as what
// screen readers read for the widget: with no description of its own, Qt
// reads out the tooltip, tags and all.
void setRichToolTip(QWidget *widget, const QString &html);

// A widget read in a fixed role by its accessible name, rather than as an
// empty container: a drawn text as a label, a drawn logo as an image, a
// top-level window of plain widgets as a window.
template <QAccessible::Role R>
class RoleAccessible : public QAccessibleWidget {
public:
    explicit RoleAccessible(QWidget *widget) : QAccessibleWidget(widget, R) {}
};

// Reads every `Widget` in role `R`; registered once, however many are made.
template <QAccessible::Role R, class Widget>
void readAs()
{
    registerViewOnce<Widget, RoleAccessible<R>>(Widget::staticMetaObject.className());
}

// A painted view read as a table: its first item is the row of column
// headers, each further item a row of data with a cell per column. Screen
// readers get the table's own interface too (its size, a cell by its row
// and column, a cell's column header, the selected rows), through which
// they move about a table and say where they are.
class PaintedTableAccessible : public PaintedViewAccessible, public QAccessibleTableInterface {
public:
    using PaintedViewAccessible::PaintedViewAccessible;

    void *interface_cast(QAccessible::InterfaceType type) override;

    // Rows and columns of data; the header row is not one of them.
    int rowCount() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    bool isRowSelected(int row) const override;
    int selectedRowCount() const override;
    QList<int> selectedRows() const override;

    // Nothing else is chosen in a painted table, nor chosen from outside.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}
};

// Leaves `widget` (a picture layer of a painted view) out of the
// accessible children of its view.
void setDecorative(QWidget *widget);

// Announces that the keyboard moved to another item of `view` (its
// focusedItem()): screen readers are told what changed with it
// (tellChanges), then read that item as the focused object, or the view
// when the keyboard is on none of its items; a widget that paints no items
// is read itself while it has the keyboard. A list that a text field
// steers (`steered`) announces its item while the field keeps the
// keyboard focus.
void announceFocus(QWidget *view, bool steered = false);
// Tells screen readers what changed in the texts and states of `widget`
// since it was last told: of each item read so far of a painted view, or of
// a plain widget itself (whose first call only notes what it says).
void tellChanges(QWidget *widget);
// Announces that the items of `view` were replaced or changed, and tells
// what changed in those read so far (tellChanges).
void announceItemsChanged(QWidget *view);
// Gives the items of `view` from `fromRow` on new objects (renewItems).
void renewItems(QWidget *view, int fromRow);
// Announces that states of `widget` changed (those set in `changed`).
void announceState(QWidget *widget, QAccessible::State changed);
// Announces a new name or description of `view`.
void announceText(QWidget *view, QAccessible::Event event);

// Sees every announcement above as it is sent, and the showing of each
// message a window says (announce), whether or not a screen reader listens
// (with none, Qt drops them before any update handler).
// Returns the observer it replaces.
using Observer = std::function<void(QAccessibleEvent *event)>;
Observer observeAnnouncements(Observer observer);
// Whether anyone hears announcements: a screen reader, or the observer.
bool listened();
// Hands the observer `event`, which Qt itself sends screen readers.
void observe(QAccessibleEvent *event);

} // namespace kv::a11y
