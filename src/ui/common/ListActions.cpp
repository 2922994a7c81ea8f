#include "ui/common/ListActions.h"

#include "store/Store.h"
#include "ui/common/SidebarStyle.h"

#include "model/Palette.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace kv {

namespace {

// Draws the menu's destructive item in the negative colour, and its
// highlight in that colour too; every other item as the style does.
class DestructiveItemStyle : public QProxyStyle {
public:
    DestructiveItemStyle(QString text, QStyle *base) : QProxyStyle(base), m_text(std::move(text)) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || item->text != m_text)
            return QProxyStyle::drawControl(element, option, painter, widget);
        QStyleOptionMenuItem tinted = *item;
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            tinted.palette.setColor(role, Palette::negative());
        tinted.palette.setColor(QPalette::Highlight, Palette::negative());
        tinted.palette.setColor(QPalette::HighlightedText, Qt::white);
        QProxyStyle::drawControl(element, &tinted, painter, widget);
    }

private:
    QString m_text;
};

void markDestructive(QMenu &menu, const QString &text)
{
    // A style of the application's kind made now, so that a menu opened
    // after a switch to the dark look draws in it.
    auto *style = new DestructiveItemStyle(text, QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&menu);
    menu.setStyle(style);
}

} // namespace

namespace ListActions {

QString siteName(const Store &store)
{
    const QUrl web = store.account().endpoints().web;
    const QString host = web.host();
    return host.isEmpty() ? web.toString() : host;
}

void addTo(QMenu &menu, Store &store, const ComparisonList &list)
{
    const QUuid id = list.id;
    QPointer<Store> target(&store);
    QObject::connect(menu.addAction(QStringLiteral("Rename…")), &QAction::triggered, &store, [target, id] {
        if (target)
            target->setRenamingListID(id);
    });
    QObject::connect(menu.addAction(QStringLiteral("Duplicate")), &QAction::triggered, &store, [target, id] {
        if (target)
            target->duplicate(id);
    });
    if (const std::optional<QUrl> url = store.webURL(list)) {
        QAction *web = menu.addAction(QStringLiteral("Open on %1").arg(siteName(store)));
        QObject::connect(web, &QAction::triggered, &store, [url = *url] { QDesktopServices::openUrl(url); });
    }
    menu.addSeparator();
    markDestructive(menu, QStringLiteral("Delete"));
    QObject::connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, &store, [target, id] {
        if (target)
            target->deleteList(id);
    });
}

QMenu *menu(Store &store, const ComparisonList &list)
{
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addTo(*menu, store, list);
    return menu;
}

} // namespace ListActions

namespace {

SymbolButton::Colour tintFor(std::optional<QColor> tint)
{
    if (tint)
        return [colour = *tint](const QPalette &) { return colour; };
    return [](const QPalette &palette) { return sidebar::secondary(palette); };
}

} // namespace

ListActionsButton::ListActionsButton(Store &store, const ComparisonList &list, qreal size, std::optional<QColor> tint,
                                     QWidget *parent)
    : SymbolButton(QStringLiteral("ellipsis.circle"), size, tintFor(tint), parent), m_store(store), m_list(list)
{
    setToolTip(QStringLiteral("List actions"));
    setAccessibleName(QStringLiteral("List actions"));
    connect(this, &QAbstractButton::pressed, this, &ListActionsButton::showMenu);
}

void ListActionsButton::setTintColour(std::optional<QColor> tint) { setTint(tintFor(tint)); }

void ListActionsButton::showMenu()
{
    if (m_menu)
        return;
    m_menu = ListActions::menu(m_store, m_list);
    // The press that opened the menu is over once it shows.
    setDown(false);
    sidebar::popUnder(m_menu, this);
}

} // namespace kv
