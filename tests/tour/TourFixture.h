#pragma once

#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "ui/tour/TourWidgets.h"

#include <QAccessible>
#include <QStringList>

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kv::test {

// A feature registry made from a feature list's text, with its own defaults.
struct TourFlags {
    explicit TourFlags(const QString &list)
        : defaults(dir.filePath(QStringLiteral("defaults.ini"))),
          flags(FeatureFlags::rowsFromText(list), false, defaults, FeatureFlags::Environment{})
    {
    }

    static QString list(const QString &rows) { return QStringLiteral("key,access,category,title,description\n") + rows; }
    static QString allOn()
    {
        return list(QStringLiteral("floatingWidget,free,,,\nrelatedTickers,free,,,\nchartExport,free,,,\n"));
    }

    QTemporaryDir dir;
    Defaults defaults;
    FeatureFlags flags;
};

// The texts of the tour labels under `root`, in creation order.
inline QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (auto *label : root->findChildren<tour::TourLabel *>())
        texts << label->text();
    return texts;
}

// What a screen reader finds under `root`: the names of the static texts in
// its accessibility tree, in tree order.
inline QStringList accessibleTexts(QWidget *root)
{
    QStringList texts;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node)
            return;
        if (node->role() == QAccessible::StaticText)
            texts << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return texts;
}

} // namespace kv::test
