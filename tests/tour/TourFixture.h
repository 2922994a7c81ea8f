#pragma once

#include "store/Defaults.h"
#include "store/FeatureFlags.h"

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

} // namespace kv::test
