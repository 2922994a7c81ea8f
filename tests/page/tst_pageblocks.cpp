// The page's card, banner, loading skeleton and backdrop.
#include "page/PageHarness.h"
#include "ui/page/PageBlocks.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestPageBlocks : public QObject {
    Q_OBJECT

private slots:
    void loadingText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"Loading 0 tickers…"_s;
        QTest::newRow("1") << 1 << u"Loading 1 ticker…"_s;
        QTest::newRow("2") << 2 << u"Loading 2 tickers…"_s;
    }
    void loadingText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(LoadingPlaceholder::text(count), text);
        LoadingPlaceholder placeholder(count);
        QCOMPARE(placeholder.shownText(), text);
    }

    void bannerRetryOnlyWithAnAction()
    {
        int retried = 0;
        Banner withAction(u"Couldn't refresh: <b>Server returned 503</b>"_s, [&retried] { ++retried; });
        withAction.resize(420, 34);
        withAction.show();
        QVERIFY(withAction.retryButton()->isVisible());
        QTest::mouseClick(withAction.retryButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);
        Banner without(u"No price data for "_s + QStringList(40, u"ZZZZ"_s).join(u", "_s));
        without.resize(420, 34);
        without.show();
        QVERIFY(!without.retryButton()->isVisible());
        PageHarness::snapshot(withAction, u"banner-retry"_s);
        PageHarness::snapshot(without, u"banner-long"_s);
    }

    void pageLook()
    {
        BackdropGradient page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new Banner(u"No price data for ZZZZ"_s, {}, &page));
        column->addWidget(new LoadingPlaceholder(3, &page));
        auto *content = new QLabel(u"chart"_s);
        column->addWidget(new Card(16, content, &page));
        page.resize(800, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = PageHarness::snapshot(page, u"pageblocks"_s);
        // The brand glow at the top-left corner, none at the top-right.
        QVERIFY(image.pixelColor(2, 2) != image.pixelColor(image.width() - 3, 2));
    }
};

QTEST_MAIN(TestPageBlocks)
#include "tst_pageblocks.moc"
