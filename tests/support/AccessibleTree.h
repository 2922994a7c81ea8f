#pragma once

#include <QAccessible>
#include <QDebug>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

// The accessible tree that Qt serves to AT-SPI, walked in process through
// the same interfaces a screen reader asks.
namespace kv::test::tree {

// Every interface under `root` that shows, depth first.
inline QList<QAccessibleInterface *> walk(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> out;
    if (!root || root->state().invisible)
        return out;
    out.append(root);
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child) {
            qWarning() << "child" << i << "of" << root->text(QAccessible::Name) << "is missing";
            continue;
        }
        if (child->parent() != root
            && !(child->parent() && root->object() && child->parent()->object() == root->object()))
            qWarning() << "child" << child->text(QAccessible::Name) << "does not name its parent";
        out.append(walk(child));
    }
    return out;
}

inline QList<QAccessibleInterface *> walk(QObject *root) { return walk(QAccessible::queryAccessibleInterface(root)); }

// One line naming an interface: its role, class, name and description.
inline QString describe(QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    return QStringLiteral("%1 %2 \"%3\" %4")
        .arg(QString::number(iface->role(), 16),
             object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item"),
             iface->text(QAccessible::Name), iface->text(QAccessible::Description));
}

// The tree under `root` as indented lines, for reading it.
inline QStringList dump(QAccessibleInterface *root, int depth = 0)
{
    QStringList lines;
    if (!root || root->state().invisible)
        return lines;
    lines.append(QString(depth * 2, u' ') + describe(root));
    for (int i = 0; i < root->childCount(); ++i)
        lines.append(dump(root->child(i), depth + 1));
    return lines;
}

// What a keyboard can reach under `root` but a screen reader cannot name.
inline QStringList unnamedFocusable(QObject *root)
{
    QStringList unnamed;
    for (QAccessibleInterface *iface : walk(root))
        if (iface->state().focusable && iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(iface));
    return unnamed;
}

} // namespace kv::test::tree
