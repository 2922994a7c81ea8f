#include "ui/common/MenuItems.h"

#include "model/Contrast.h"
#include "model/Palette.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace kv {

namespace {

constexpr const char *destructiveProperty = "kvDestructive";

// Draws the menu's destructive items in the negative colour, and their
// highlight in that colour too; every other item as the style does.
class DestructiveItemStyle : public QProxyStyle {
public:
    explicit DestructiveItemStyle(QStyle *base) : QProxyStyle(base) {}

    void add(const QString &text) { m_texts.insert(text); }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || !m_texts.contains(item->text))
            return QProxyStyle::drawControl(element, option, painter, widget);
        QStyleOptionMenuItem tinted = *item;
        // The red as small text that reads on the menu, and as a highlight
        // that white reads on.
        QColor ink = Palette::negative();
        for (QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button})
            ink = Contrast::readable(ink, item->palette.color(ground));
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            tinted.palette.setColor(role, ink);
        tinted.palette.setColor(QPalette::Highlight, Contrast::readable(Palette::negative(), Qt::white));
        tinted.palette.setColor(QPalette::HighlightedText, Qt::white);
        QProxyStyle::drawControl(element, &tinted, painter, widget);
    }

private:
    QSet<QString> m_texts;
};

} // namespace

QString menuText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void markDestructive(QMenu &menu, QAction &action)
{
    auto *style = dynamic_cast<DestructiveItemStyle *>(menu.style());
    if (!style || style->parent() != &menu) {
        // A style of the application's kind made now, so that a menu opened
        // after a switch to the dark look draws in it.
        style = new DestructiveItemStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(&menu);
        menu.setStyle(style);
    }
    // The style sees an item's text, shortcut letters and all.
    style->add(action.text());
    action.setProperty(destructiveProperty, true);
}

bool isDestructive(const QAction &action) { return action.property(destructiveProperty).toBool(); }

} // namespace kv
