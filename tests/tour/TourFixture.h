#pragma once

#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "ui/tour/TourWidgets.h"

#include <QStringList>

#include <QTemporaryDir>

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

} // namespace kv::test
