#pragma once

#include "store/StoreHarness.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace kv::test {

// A started store over one own list, with the universe loaded, for driving
// the page's controls.
struct PageHarness {
    explicit PageHarness(const QStringList &tickers = {QStringLiteral("AAPL"), QStringLiteral("MSFT")},
                         const QString &benchmark = QStringLiteral("SPY"))
    {
        list = StoreHarness::makeList(QStringLiteral("Tech"), tickers, 9, benchmark);
        other = StoreHarness::makeList(QStringLiteral("Other"), {QStringLiteral("KO")}, 1);
        h.writeLists({list, other});
        Store &s = h.openAndStart();
        QTRY_VERIFY_WITH_TIMEOUT(!s.universe().isEmpty(), backgroundLimitMs);
        QCOMPARE(s.selection(), std::optional(SidebarItem::list(list.id)));
    }

    Store &store() { return *h.store; }
    ComparisonList current() { return *store().list(*store().selection()); }
    void loaded()
    {
        QTRY_VERIFY_WITH_TIMEOUT(store().comparison().has_value(), backgroundLimitMs);
        h.settle();
    }

    // Saves the widget as it draws into KV_TEST_PNG_DIR (a temporary folder
    // when unset), to be looked at.
    static QImage snapshot(QWidget &widget, const QString &name)
    {
        const QImage image = widget.grab().toImage();
        QString dir = qEnvironmentVariable("KV_TEST_PNG_DIR");
        if (dir.isEmpty())
            dir = QDir::temp().filePath(QStringLiteral("kv-page-png"));
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")), "PNG");
        return image;
    }

    StoreHarness h;
    ComparisonList list;
    ComparisonList other;
};

} // namespace kv::test
