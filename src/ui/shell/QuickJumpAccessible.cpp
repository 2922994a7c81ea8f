/*
 * Gives assistive technology a view of the quick-jump palette's painted result list, where each
 * row becomes a list item. The item's name, description, state, rectangle and press action are
 * read back from the enclosing QuickJumpPalette on every query rather than kept here. The
 * accessible finds its palette by walking up from the list widget. The palette calls
 * installQuickJumpAccessibility in its constructor, before it builds the list.
 */
#include "ui/common/PaintedAccessible.h"
#include "ui/shell/QuickJumpPalette.h"

#include <QLineEdit>

namespace kv {

namespace {

// The palette's results: a list of named items, the highlighted one
// selected and, while the field has the keyboard, focused.
class ResultListAccessible : public a11y::PaintedViewAccessible {
public:
    explicit ResultListAccessible(QWidget *list) : PaintedViewAccessible(list, QAccessible::List) {}

    // Walks up from the list's parent, since the list sits inside a scroll area rather than
    // directly in the palette; null when no palette encloses it.
    const QuickJumpPalette *palette() const
    {
        for (QObject *o = widget()->parent(); o; o = o->parent())
            if (auto *p = qobject_cast<const QuickJumpPalette *>(o))
                return p;
        return nullptr;
    }

    // Counts both sections together, the same flat indices the list gives its rows; zero without a
    // palette.
    int itemCount() const override { return palette() ? int(palette()->flatResults().size()) : 0; }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::ListItem; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        const QuickJumpPalette *p = palette();
        const QList<JumpTarget> flat = p->flatResults();
        const JumpTarget &target = flat.at(item.row);
        if (t == QAccessible::Name)
            return target.name;
        if (t == QAccessible::Description) {
            // Rows before the end of the own-lists section take the first title and later rows
            // take the second. When one section is empty there is only one title, and index 0
            // covers it. Example: with 3 own lists, row 3 is the first curated row and reads as
            // "CURATED LISTS, <its detail>".
            const bool mine = item.row < p->results().mine.size();
            const QStringList titles = p->sectionTitles();
            const QString section = titles.value(mine || titles.size() < 2 ? 0 : 1);
            return target.detail.isEmpty() ? section : section + QStringLiteral(", ") + target.detail;
        }
        return {};
    }
    QAccessible::State itemState(a11y::Item item) const override
    {
        QAccessible::State s = PaintedViewAccessible::itemState(item);
        s.selectable = true;
        s.selected = palette()->highlight() == item.row;
        s.focusable = true;
        // Focused also needs the search field to hold the keyboard, since the field, not the list,
        // takes the keys.
        s.focused = s.selected && palette()->field()->hasFocus();
        return s;
    }
    QRect itemRect(a11y::Item item) const override
    {
        const QRect inPalette = palette()->rowRect(item.row);
        // A row scrolled fully out of view comes back empty from the palette and is reported with
        // no rectangle; a shown part is moved from palette coordinates into the list widget's.
        return inPalette.isEmpty() ? QRect()
                                   : QRect(widget()->mapFrom(palette(), inPalette.topLeft()), inPalette.size());
    }
    QStringList itemActions(a11y::Item) const override { return {QAccessibleActionInterface::pressAction()}; }
    void doItemAction(a11y::Item item, const QString &) override
    {
        auto *p = const_cast<QuickJumpPalette *>(palette());
        const QList<JumpTarget> flat = p->flatResults();
        p->open(&flat[item.row]);
    }
    std::optional<a11y::Item> focusedItem() const override
    {
        const QuickJumpPalette *p = palette();
        // No focused item when the highlight lies past the rows, e.g. highlight 0 with no results
        // at all.
        return p && p->highlight() < itemCount() ? std::optional(a11y::Item{p->highlight()}) : std::nullopt;
    }
};

} // namespace

void installQuickJumpAccessibility() { a11y::registerViewOnce<QWidget, ResultListAccessible>("kv::quickjump::ResultList"); }

} // namespace kv
