// Chart export: the card's texts and picture, the file name, the clipboard,
// the save dialog, atomic writes, the menu's confirmation, the
// application's copy command and the automation export.
#include "page/PageHarness.h"
#include "support/UrlRecorder.h"
#include "shell/ShellHarness.h"
#include "model/ChartFocus.h"
#include "ui/chart/ChartExportCard.h"
#include "ui/chart/ChartExportMenu.h"
#include "ui/chart/ChartExporter.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/Appearance.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kv::ComparisonList)

namespace {

ComparisonList list(const QString &name = u"Tech"_s)
{
    ComparisonList l;
    l.name = name;
    l.tickers = {u"AAPL"_s, u"MSFT"_s};
    l.benchmark = u"SPY"_s;
    return l;
}

std::unique_ptr<FeatureFlags> flags(PageHarness &page)
{
    return std::make_unique<FeatureFlags>(
        std::vector<FeatureFlags::Row>{{.key = u"chartExport"_s, .access = FeatureAccess::free}}, false,
        *page.h.defaults, FeatureFlags::Environment{});
}

QImage solid(QColor colour = Qt::red)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestChartExport : public QObject {
    Q_OBJECT

private slots:
    void fileName()
    {
        QCOMPARE(ChartExporter::fileName(u"Tech: Big/Small"_s, QDate(2025, 1, 31)),
                 u"Kestrelview – Tech- Big-Small – 2025-01-31.png"_s);
        QCOMPARE(ChartExporter::fileName(u"a\\b*"_s, QDate(2025, 1, 1)), u"Kestrelview – a\\b* – 2025-01-01.png"_s);
    }

    void cardTexts_data()
    {
        QTest::addColumn<ComparisonList>("list");
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("scenario");
        QTest::addColumn<QString>("benchmark");
        ComparisonList preset = list();
        preset.preset = Timeframe::oneYear;
        QTest::newRow("preset") << preset << false << u"1Y"_s << false << u"· vs SPY"_s;
        ComparisonList custom = list();
        custom.rangeStart = u"2024-01-02"_s;
        custom.rangeEnd = u"2024-03-01"_s;
        QTest::newRow("custom range, log") << custom << true << u"Custom range"_s << false
                                           << u"· vs SPY · Log scale"_s;
        ComparisonList scenario = list();
        scenario.scenario = Scenario::groups().first().scenarios.first().id;
        const QString label = ListPeriod{scenario.preset, scenario.scenario, {}, {}}.label();
        QTest::newRow("scenario") << scenario << false << label << true << u"· vs SPY"_s;
    }
    void cardTexts()
    {
        QFETCH(ComparisonList, list);
        QFETCH(bool, log);
        QFETCH(QString, period);
        QFETCH(bool, scenario);
        QFETCH(QString, benchmark);
        Comparison c;
        c.start = u"2024-01-02"_s;
        c.end = u"2024-12-31T21:00:00Z"_s;
        c.rows = {RankRow{.ticker = u"AAPL"_s, .name = {}}, RankRow{.ticker = u"MSFT"_s, .name = {}}};
        c.benchmarkRow = RankRow{.ticker = u"SPY"_s, .name = {}};
        const auto t = ChartExportCard::texts(list, c, log, QDateTime(QDate(2025, 1, 31), QTime(12, 0)));
        QCOMPARE(t.title, list.name);
        QCOMPARE(t.period, period);
        QVERIFY(!period.contains(u'(')); // a scenario's label without its dates
        QCOMPARE(t.scenario, scenario);
        QCOMPARE(t.dates, u"Jan 2, 2024 → Dec 31, 2024"_s);
        QCOMPARE(t.benchmark, benchmark);
        QCOMPARE(t.count, u"3 tickers · Total return over the period"_s); // the separate benchmark counts
        QCOMPARE(t.site, u"kestrelview.com · Jan 31, 2025"_s);
    }

    void exportDate()
    {
        Comparison c;
        QCOMPARE(ChartExportCard::exportDate(c), std::nullopt);
        c.series = {ChartSeries{u"A"_s, {{100, 0}, {300, 0.1}}, false}, ChartSeries{u"B"_s, {{100, 0}, {200, 0.2}}, false},
                    ChartSeries{u"C"_s, {}, false}};
        QCOMPARE(ChartExportCard::exportDate(c), std::optional<qint64>(300));
    }

    // MARK: files and clipboard

    void writesAtomically()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"chart.png"_s);
        QCOMPARE(ChartExporter::write(path, "new"), std::nullopt);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        file.close();
        // A write that cannot happen says why and leaves what was there.
        QFile proc(u"/proc/version"_s);
        QVERIFY(proc.open(QIODevice::ReadOnly));
        const QByteArray before = proc.readAll();
        proc.close();
        const auto error = ChartExporter::write(u"/proc/version"_s, "overwritten");
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QVERIFY(proc.open(QIODevice::ReadOnly));
        QCOMPARE(proc.readAll(), before);
        QVERIFY(ChartExporter::write(dir.filePath(u"missing/folder/chart.png"_s), "x").has_value());
    }

    void copiesImageAndPng()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        ChartExporter::copy(solid());
        const QMimeData *data = clipboard->mimeData();
        QVERIFY(data->hasImage());
        QVERIFY(data->hasFormat(u"image/png"_s));
        QImage back;
        QVERIFY(back.loadFromData(data->data(u"image/png"_s), "PNG"));
        QCOMPARE(back.size(), QSize(40, 20));
        QCOMPARE(back.pixelColor(3, 3), QColor(Qt::red));
    }

    void saveDialog()
    {
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        QTemporaryDir dir;
        auto page = std::make_unique<QWidget>();
        page->show();
        ChartExporter::save(page.get(), solid(Qt::blue), u"Tech: Big/Small"_s);
        auto *dialog = page->findChild<QFileDialog *>(u"chartExportSaveDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).canonicalPath());
        QVERIFY(dialog->nameFilters().join(u' ').contains(u"*.png"_s));
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 ChartExporter::fileName(u"Tech: Big/Small"_s));
        // Cancel writes nothing.
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QFileDialog *>(u"chartExportSaveDialog"_s), 10000);
        QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::NoDotAndDotDot));

        // Accept writes the PNG.
        ChartExporter::save(page.get(), solid(Qt::blue), u"Tech"_s);
        dialog = page->findChild<QFileDialog *>(u"chartExportSaveDialog"_s);
        const QString path = dir.filePath(u"saved.png"_s);
        emit dialog->fileSelected(path);
        QImage saved(path);
        QCOMPARE(saved.pixelColor(1, 1), QColor(Qt::blue));
        dialog->reject();

        // A failed write says so in one line.
        ChartExporter::save(page.get(), solid(), u"Tech"_s);
        dialog = page->findChild<QFileDialog *>(u"chartExportSaveDialog"_s);
        emit dialog->fileSelected(dir.filePath(u"no/such/folder/x.png"_s));
        auto *failure = page->findChild<QMessageBox *>(u"chartExportSaveFailure"_s);
        QVERIFY(failure);
        QVERIFY(failure->text().startsWith(u"Couldn't save the chart image: "_s));
        QVERIFY(!failure->text().contains(u'\n'));

        // The page goes away while a dialog is open: nothing crashes.
        ChartExporter::save(page.get(), solid(), u"Tech"_s);
        page.reset();
        QTest::qWait(20);
    }

    // MARK: the card

    void cardIsLightAndWide()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s});
        page.loaded();
        ChartFocus focus;
        const auto flags = ::flags(page);
        qApp->setPalette(Appearance::darkPalette());
        const QImage image = ChartExporter::image(page.current(), *page.store().comparison(), false, focus,
                                                  page.store(), *flags);
        qApp->setPalette(QPalette());
        QCOMPARE(image.width(), 2400);
        QVERIFY(image.height() > 1200);
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::white));
        image.save(QDir::temp().filePath(u"kv-page-png/export-card.png"_s));
    }

    // MARK: the menu

    void menuCopiesAndFlashes()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto f = flags(page);
        ChartExportMenu menu(page.store(), focus, *f);
        int renders = 0;
        QString rendered;
        menu.setRenderer([&](const ComparisonList &l, const Comparison &, bool) {
            ++renders;
            rendered = l.name;
            return solid();
        });
        QVERIFY(menu.toolTip().contains(u"(Ctrl+Shift+C copies it)"_s));
        // The item shows the application command's key without taking it.
        QCOMPARE(menu.exportMenu()->actions().first()->text(), u"Copy Chart Image\tCtrl+Shift+C"_s);
        QVERIFY(menu.copyAction()->shortcut().isEmpty());
        QCOMPARE(menu.saveAction()->text(), u"Save as PNG…"_s);
        QCOMPARE(menu.shareMenu()->title(), u"Share…"_s);
        QCOMPARE(renders, 0); // nothing renders before it is asked

        // The application's command does nothing while the menu is not on screen.
        AppNotifier::shared().postCopyChartImage();
        QCOMPARE(renders, 0);
        menu.show();
        QGuiApplication::clipboard()->clear();
        AppNotifier::shared().postCopyChartImage();
        QCOMPARE(renders, 1);
        QCOMPARE(rendered, u"Tech"_s);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(u"image/png"_s));
        QVERIFY(menu.copied());
        QCOMPARE(menu.toolTip(), u"Copied to clipboard"_s);
        // A second copy a moment later: the checkmark still ends 1.5 s after
        // the first. The event loop does not run in the moment between, so
        // the first reset is still to come; a witness due between the two
        // resets (timers fire in the order they are due, however late) finds
        // the checkmark gone.
        QThread::msleep(300);
        menu.copyAction()->trigger();
        QCOMPARE(renders, 2);
        std::optional<bool> copiedAtWitness;
        QTimer::singleShot(1350, Qt::PreciseTimer, &menu, [&] { copiedAtWitness = menu.copied(); });
        QTRY_VERIFY_WITH_TIMEOUT(copiedAtWitness, 10000);
        QCOMPARE(*copiedAtWitness, false);
        QVERIFY(menu.toolTip().contains(u"copies it"_s));

        // While the menu is open it holds the keyboard: the key copies from there.
        QTimer::singleShot(0, &menu, [&menu] {
            QTest::keyClick(menu.exportMenu(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        });
        menu.exportMenu()->exec(QPoint(0, 0));
        QCOMPARE(renders, 3);
        QVERIFY(!menu.exportMenu()->isVisible());
    }

    // Share offers what the menu does not: the picture in the desktop's image
    // application. When that fails the user learns where the file is, and
    // can save it instead.
    void shareOpensTheImageViewer()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto f = flags(page);
        QWidget window;
        auto *menu = new ChartExportMenu(page.store(), focus, *f, &window);
        int renders = 0;
        menu->setRenderer([&](const ComparisonList &, const Comparison &, bool) {
            ++renders;
            return solid(Qt::blue);
        });
        window.show();
        emit menu->shareMenu()->aboutToShow();
        QStringList items;
        for (QAction *a : menu->shareMenu()->actions())
            items << a->text();
        QCOMPARE(items, QStringList{u"Open in Image Viewer"_s});
        QCOMPARE(renders, 0); // nothing renders before it is chosen

        {
            UrlRecorder opened(u"file"_s);
            menu->shareMenu()->actions().first()->trigger();
            QCOMPARE(renders, 1);
            QCOMPARE(opened.urls.size(), 1);
            const QString path = opened.urls.first().toLocalFile();
            QVERIFY(path.endsWith(ChartExporter::fileName(u"Tech"_s)));
            QCOMPARE(QImage(path).pixelColor(1, 1), QColor(Qt::blue));
            QVERIFY(!window.findChild<QMessageBox *>(u"chartShareFailure"_s));
        }

        // No image application here (the offscreen platform opens nothing).
        menu->shareMenu()->actions().first()->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = window.findChild<QMessageBox *>(u"chartShareFailure"_s)), 10000);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        const QString shown = box->text();
        const QString written = shown.section(u"The picture is at "_s, 1).section(u'\n', 0, 0);
        QVERIFY2(QFile::exists(written), qPrintable(shown));
        QVERIFY(shown.contains(u"save it as a PNG file"_s));
        // Its button saves the picture instead.
        QPushButton *save = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == u"Save as PNG…"_s)
                save = qobject_cast<QPushButton *>(b);
        QVERIFY(save);
        save->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QFileDialog *>(u"chartExportSaveDialog"_s), 10000);
        window.findChild<QFileDialog *>(u"chartExportSaveDialog"_s)->reject();
    }

    // The camera button shows the camera alone: no menu arrow.
    void cameraWithoutMenuArrow()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto f = flags(page);
        ChartExportMenu menu(page.store(), focus, *f);
        menu.resize(menu.sizeHint());
        const QImage picture = menu.grab().toImage();
        // Everything drawn stays within the icon's square, centred.
        const QRect icon(QPoint((menu.width() - 16) / 2, (menu.height() - 16) / 2), QSize(16, 16));
        const QColor ground = picture.pixelColor(0, 0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (!icon.adjusted(-1, -1, 1, 1).contains(x, y))
                    QVERIFY2(picture.pixelColor(x, y) == ground, qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        QVERIFY(menu.width() < 40);
    }

    // After the export menu has been used, the application's key still
    // copies the chart: one action owns it.
    void copyKeyAfterTheMenu()
    {
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s})});
        shell.setFeatures(true);
        shell.launch();
        QVERIFY(QTest::qWaitForWindowActive(&shell.window()));
        QTRY_VERIFY_WITH_TIMEOUT(shell.store().comparison().has_value(), backgroundLimitMs);
        shell.settle();
        ChartExportMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = shell.window().findChild<ChartExportMenu *>(u"chartExportMenu"_s)) && menu->isVisible(), 10000);

        // Closed as a user would: once it is on screen and has the keyboard. A
        // menu closed before its activation arrives would be left the active
        // window, and the shortcut would find no window to act in.
        QTimer closer;
        QElapsedTimer open;
        open.start();
        connect(&closer, &QTimer::timeout, menu, [menu, &open] {
            QMenu *popup = menu->exportMenu();
            const bool active = popup->isVisible() && QGuiApplication::focusWindow() == popup->windowHandle();
            if (active || (popup->isVisible() && open.elapsed() > 10000))
                popup->close();
        });
        closer.start(20);
        QTest::mouseClick(menu, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->exportMenu()->isVisible(), 10000);
        closer.stop();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &shell.window(), 10000);

        const auto hasPng = [] {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(u"image/png"_s);
        };
        QGuiApplication::clipboard()->clear();
        QVERIFY(!hasPng());
        QTest::keyClick(&shell.window(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(hasPng(), 10000);
        QImage copied;
        QVERIFY(copied.loadFromData(QGuiApplication::clipboard()->mimeData()->data(u"image/png"_s), "PNG"));
        QCOMPARE(copied.width(), 2400);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->copied(), 10000);
    }

    void menuWithoutImage()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto f = flags(page);
        ChartExportMenu menu(page.store(), focus, *f);
        menu.setRenderer([](const ComparisonList &, const Comparison &, bool) { return QImage(); });
        menu.show();
        menu.copyChart();
        QVERIFY(!menu.copied());
    }

    void automationExport()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"card.png"_s);
        {
            const auto f = flags(page);
        ChartExportMenu menu(page.store(), focus, *f);
            menu.setRenderer([](const ComparisonList &, const Comparison &, bool) { return solid(Qt::green); });
            menu.setAutomationPath(path);
            QElapsedTimer waited;
            waited.start();
            menu.show();
            QVERIFY(!QFile::exists(path));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
            // A timer may end up to 5 % early, never more.
            QCOMPARE_GE(waited.elapsed(), 1900);
            QCOMPARE(QImage(path).pixelColor(1, 1), QColor(Qt::green));
            QFile::remove(path);
            // Hidden before its 2 s: written at once.
            menu.hide();
            menu.show();
            menu.hide();
            QVERIFY(QFile::exists(path));
            QFile::remove(path);
        }
        // The list switched during the wait: the card is of the list shown
        // when the wait began.
        {
            const auto f = flags(page);
            ChartExportMenu menu(page.store(), focus, *f);
            QString rendered;
            menu.setRenderer([&](const ComparisonList &l, const Comparison &, bool) {
                rendered = l.name;
                return solid();
            });
            menu.setAutomationPath(path);
            menu.show();
            page.store().setSelection(SidebarItem::list(page.other.id));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
            QCOMPARE(rendered, u"Tech"_s);
            QFile::remove(path);
        }
        // Never shown (the feature is off): nothing. A menu shown after it
        // writes its own file; had the hidden one waited too, its wait would
        // have ended first.
        {
            const auto f = flags(page);
            ChartExportMenu menu(page.store(), focus, *f);
            menu.setRenderer([](const ComparisonList &, const Comparison &, bool) { return solid(); });
            menu.setAutomationPath(path);
            const QString witnessPath = dir.filePath(u"witness.png"_s);
            ChartExportMenu witness(page.store(), focus, *f);
            witness.setRenderer([](const ComparisonList &, const Comparison &, bool) { return solid(); });
            witness.setAutomationPath(witnessPath);
            witness.show();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(witnessPath), 10000);
            QVERIFY(!QFile::exists(path));
        }
    }
};

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
