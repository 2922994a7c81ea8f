// The sidebar driven as a user would, against a real Store with a temporary
// data folder (lists and the cached catalogue written there) and temporary
// user defaults; signed out.
#include "model/Contrast.h"
#include "model/Palette.h"
#include "store/StoreHarness.h"
#include "support/PaintedText.h"
#include "support/UrlRecorder.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/Appearance.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/ListActions.h"
#include "ui/shell/AccountFooter.h"
#include "ui/shell/CuratedSections.h"
#include "ui/shell/SidebarRows.h"
#include "ui/shell/SidebarView.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

QJsonObject category(const QString &id, const QString &label, int order)
{
    return {{u"id"_s, id}, {u"label"_s, label}, {u"order"_s, order}};
}

QJsonObject collection(const QString &id, const QString &name, const QString &category, const QStringList &tickers,
                       std::optional<QString> emoji = std::nullopt)
{
    QJsonObject o{{u"id"_s, id}, {u"name"_s, name}, {u"category"_s, category},
                  {u"tickers"_s, QJsonArray::fromStringList(tickers)}};
    if (emoji)
        o.insert(u"emoji"_s, *emoji);
    return o;
}

// Two categories labelled alike, and one without collections.
QByteArray sampleCatalog()
{
    const QJsonObject root{
        {u"categories"_s, QJsonArray{category(u"growth"_s, u"Themes"_s, 2), category(u"value"_s, u"Themes"_s, 1),
                                     category(u"unused"_s, u"Unused"_s, 0)}},
        {u"collections"_s,
         QJsonArray{collection(u"ai"_s, u"AI Leaders"_s, u"growth"_s, {u"NVDA"_s, u"MSFT"_s, u"GOOGL"_s, u"AMD"_s}),
                    collection(u"chips"_s, u"<i>Chips</i>"_s, u"growth"_s, {u"NVDA"_s, u"SPY"_s}, u"🔌"_s),
                    collection(u"div"_s, u"Dividends"_s, u"value"_s, {u"KO"_s, u"PG"_s})}}};
    return QJsonDocument(root).toJson();
}

QStringList actionTexts(const QMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList rowNames(const SidebarView &view)
{
    QStringList out;
    for (const SidebarRow *row : view.listRows())
        out.append(row->list().name);
    return out;
}

void click(QWidget *widget)
{
    // A row opening under a curated toggle takes clicks once it is open, as
    // it does for a user.
    QTRY_COMPARE_WITH_TIMEOUT(widget->maximumHeight(), QWIDGETSIZE_MAX, 10000);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestSidebar : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> h;
    std::unique_ptr<SidebarView> view;
    ComparisonList tech, solo, empty;

    Store &store() { return *h->store; }

    // The store opened on the lists and catalogue written so far, with the
    // sidebar shown in an active window.
    SidebarView &show(int width = 260)
    {
        h->open();
        view = std::make_unique<SidebarView>(store(), *h->defaults);
        view->resize(width, 760);
        view->show();
        view->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(view.get());
        return *view;
    }

    void writeCatalog(const QByteArray &bytes) { StoreHarness::writeFile(h->data.file(u"collections.json"_s), bytes); }

    SidebarRow *rowOf(const QUuid &id)
    {
        for (SidebarRow *row : view->listRows())
            if (row->list().id == id)
                return row;
        return nullptr;
    }

    // The menu of a row's actions button, opened by clicking it.
    QMenu *openActions(SidebarRow *row)
    {
        QTest::mouseMove(row);
        if (!row->actionsButton()->isVisible())
            return nullptr;
        click(row->actionsButton());
        return row->actionsButton()->openMenu();
    }

private slots:
    void init()
    {
        h = std::make_unique<StoreHarness>();
        tech = StoreHarness::makeList(u"Tech"_s, {u"AAPL"_s, u"MSFT"_s}, 3);
        solo = StoreHarness::makeList(u"<b>x</b>"_s, {u"SPY"_s}, 2);
        empty = StoreHarness::makeList(u"Nothing"_s, {}, 1);
        h->writeLists({tech, solo, empty});
    }

    void cleanup()
    {
        view.reset();
        h.reset();
    }

    // Rows in the store's order with their texts; outside text stays text.
    void listRows()
    {
        SidebarView &v = show();
        QCOMPARE(rowNames(v), (QStringList{u"Tech"_s, u"<b>x</b>"_s, u"Nothing"_s}));
        QCOMPARE(v.emptyText(), QString());
        QStringList details;
        for (const SidebarRow *row : v.listRows())
            details.append(row->detailText());
        QCOMPARE(details, (QStringList{u"3 tickers · 1Y"_s, u"1 ticker · 1Y"_s, u"Empty"_s}));
        QCOMPARE(rowOf(solo.id)->accessibleName(), u"<b>x</b>"_s);
        QCOMPARE(rowOf(solo.id)->toolTip(), u"<p>&lt;b&gt;x&lt;/b&gt;</p>"_s);
        // The store selected the first list at start; its actions button
        // shows without the pointer.
        QTest::mouseMove(v.addListRow());
        QVERIFY(rowOf(tech.id)->isSelected());
        QVERIFY(rowOf(tech.id)->actionsButton()->isVisible());
        QVERIFY(!rowOf(solo.id)->actionsButton()->isVisible());
        QVERIFY(rowOf(tech.id)->isProminent());
        QVERIFY(!rowOf(solo.id)->isSelected());
        QVERIFY(v.addListRow()->isVisible());
        QCOMPARE(v.addListRow()->toolTip(), u"Create a new comparison list (Ctrl+N)"_s);
    }

    void swatches_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("ten tickers, three dots") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s,
                                                                u"G"_s, u"H"_s, u"I"_s, u"J"_s}
                                                 << QList<int>{0, 1, 2};
        QTest::newRow("one ticker") << QStringList{u"A"_s} << QList<int>{0};
        QTest::newRow("repeat keeps its colour") << QStringList{u"A"_s, u"B"_s, u"A"_s} << QList<int>{0, 1, 0};
    }

    void swatches()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QList<int>, positions);
        QList<QColor> expected;
        for (int p : positions)
            expected.append(Palette::seriesColor(p));
        QCOMPARE(sidebar::swatchColours(tickers), expected);

        // Drawn: the first dot on top at the leading edge, one dot per colour.
        QImage image(26, 14, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        sidebar::paintSwatches(painter, QRectF(0, 0, 26, 14), tickers, Qt::white);
        painter.end();
        QCOMPARE(image.pixelColor(4, 7), expected[0]);
        QCOMPARE(image.pixelColor(21, 7) == Qt::white, expected.size() < 3);
    }

    // A click selects the list, which moves to the top and stays selected.
    void clickSelectsAndMovesToTop()
    {
        SidebarView &v = show();
        SidebarRow *row = rowOf(empty.id);
        QVERIFY(!row->actionsButton()->isVisible());
        click(row);
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(empty.id)));
        QCOMPARE(v.listRows().first(), row);
        QVERIFY(row->isSelected());
        QVERIFY(!rowOf(tech.id)->isSelected());
        QVERIFY(row->actionsButton()->isVisible());
        QCOMPARE(rowNames(v), (QStringList{u"Nothing"_s, u"Tech"_s, u"<b>x</b>"_s}));
    }

    // Hovering brings the actions button on an unselected row; leaving takes it away.
    void actionsButtonFollowsHover()
    {
        show();
        SidebarRow *row = rowOf(solo.id);
        QTest::mouseMove(row);
        QTRY_VERIFY_WITH_TIMEOUT(row->isHovering(), 10000);
        QVERIFY(row->actionsButton()->isVisible());
        QTest::mouseMove(rowOf(tech.id));
        QTRY_VERIFY_WITH_TIMEOUT(!row->isHovering(), 10000);
        QVERIFY(!row->actionsButton()->isVisible());
        QVERIFY(rowOf(tech.id)->actionsButton()->isVisible());
    }

    void noLists()
    {
        h->writeLists({});
        SidebarView &v = show();
        QVERIFY(v.listRows().isEmpty());
        QCOMPARE(v.emptyText(), u"No lists yet"_s);
        click(v.addListRow());
        QCOMPARE(store().lists().size(), 1);
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(store().lists().first().id)));
        QCOMPARE(v.emptyText(), QString());
        QCOMPARE(v.listRows().size(), 1);
        QVERIFY(v.listRows().first()->isSelected());
    }

    // Header and category rows open and close; only curated rows select.
    void curatedSection()
    {
        writeCatalog(sampleCatalog());
        SidebarView &v = show();
        const auto selected = store().selection();
        CuratedHeader *header = v.curatedHeader();
        QVERIFY(header);
        QCOMPARE(header->count(), 3);
        QVERIFY(!header->isExpanded());
        QCOMPARE(header->toolTip(), u"Browse ready-made lists curated by Kestrelview"_s);
        QVERIFY(v.categoryRows().isEmpty());
        // Screen readers hear whether the section is open, first in its
        // description (Qt 6.4's bridge passes no change of the expanded
        // state, so none is offered).
        QAccessibleInterface *headerRead = QAccessible::queryAccessibleInterface(header);
        const auto offersNoExpansion = [](QAccessibleInterface *read) {
            return !read->state().expandable && !read->state().expanded && !read->state().collapsed;
        };
        QVERIFY(offersNoExpansion(headerRead));
        QCOMPARE(headerRead->text(QAccessible::Description), u"Collapsed · Browse ready-made lists curated by Kestrelview"_s);
        QTest::mouseMove(header);
        QTRY_VERIFY_WITH_TIMEOUT(header->isHovering(), 10000);

        click(header);
        QVERIFY(curated::isExpanded(*h->defaults));
        QVERIFY(header->isExpanded());
        QCOMPARE(header->toolTip(), u"Hide curated lists"_s);
        QCOMPARE(headerRead->text(QAccessible::Description), u"Expanded · Hide curated lists"_s);
        QVERIFY(offersNoExpansion(headerRead));
        QCOMPARE(v.categoryRows().size(), 2); // the category without collections is left out
        CategoryRow *value = v.categoryRows()[0];
        CategoryRow *growth = v.categoryRows()[1];
        QCOMPARE(value->label(), u"Themes"_s);
        QCOMPARE(growth->count(), 2);
        QVERIFY(v.featuredRows().isEmpty());

        // Alike labels, different ids: each opens on its own.
        click(growth);
        QCOMPARE(h->defaults->stringValue(QString(curated::openCategoriesKey)), u"growth"_s);
        QVERIFY(v.categoryExpanded(u"growth"_s));
        QVERIFY(!v.categoryExpanded(u"value"_s));
        QAccessibleInterface *growthRead = QAccessible::queryAccessibleInterface(growth);
        QAccessibleInterface *valueRead = QAccessible::queryAccessibleInterface(value);
        QCOMPARE(growthRead->text(QAccessible::Description), u"Expanded · "_s + growth->accessibleDescription());
        QCOMPARE(valueRead->text(QAccessible::Description), u"Collapsed · "_s + value->accessibleDescription());
        QVERIFY(!growth->accessibleDescription().isEmpty());
        QVERIFY(offersNoExpansion(growthRead) && offersNoExpansion(valueRead));
        QCOMPARE(v.featuredRows().size(), 2);
        FeaturedRow *ai = v.featuredRows()[0];
        FeaturedRow *chips = v.featuredRows()[1];
        QCOMPARE(ai->emojiText(), u"📈"_s);
        QCOMPARE(ai->detailText(), u"5 tickers"_s);
        QCOMPARE(chips->emojiText(), u"🔌"_s);
        QCOMPARE(chips->detailText(), u"2 tickers"_s);
        QCOMPARE(chips->toolTip(), u"<p>&lt;i&gt;Chips&lt;/i&gt;</p>"_s);
        QCOMPARE(store().selection(), selected);

        // Rows are list items with the selection; a collection opens when a
        // screen reader presses it.
        QAccessibleInterface *chipsRead = QAccessible::queryAccessibleInterface(chips);
        QAccessibleInterface *techRead = QAccessible::queryAccessibleInterface(rowOf(tech.id));
        QCOMPARE(chipsRead->role(), QAccessible::ListItem);
        QCOMPARE(techRead->role(), QAccessible::ListItem);
        QCOMPARE(techRead->text(QAccessible::Name), u"Tech"_s);
        QVERIFY(techRead->state().selectable && techRead->state().selected);
        QVERIFY(!chipsRead->state().selected);
        chipsRead->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(store().selection(), std::optional(SidebarItem::featured(u"chips"_s)));
        QVERIFY(chips->isSelected());
        QVERIFY(chipsRead->state().selected);
        QVERIFY(!rowOf(tech.id)->isSelected());
        QVERIFY(!techRead->state().selected);

        // Collapsing keeps which categories are open.
        click(header);
        QVERIFY(v.categoryRows().isEmpty());
        QVERIFY(v.featuredRows().isEmpty());
        QCOMPARE(h->defaults->stringValue(QString(curated::openCategoriesKey)), u"growth"_s);
        QCOMPARE(store().selection(), std::optional(SidebarItem::featured(u"chips"_s)));
    }

    void curatedAbsent_data()
    {
        QTest::addColumn<QByteArray>("catalog");
        QTest::newRow("no catalogue") << QByteArray();
        QTest::newRow("categories without collections")
            << QJsonDocument(QJsonObject{{u"categories"_s, QJsonArray{category(u"a"_s, u"A"_s, 0)}},
                                         {u"collections"_s, QJsonArray{}}})
                   .toJson();
    }

    void curatedAbsent()
    {
        QFETCH(QByteArray, catalog);
        if (!catalog.isEmpty())
            writeCatalog(catalog);
        curated::setExpanded(*h->defaults, true);
        SidebarView &v = show();
        QVERIFY(!v.curatedHeader());
        QVERIFY(v.categoryRows().isEmpty());
    }

    // Two windows and the palette share the open states through the defaults.
    void curatedStateShared()
    {
        writeCatalog(sampleCatalog());
        SidebarView &first = show();
        SidebarView second(store(), *h->defaults);
        second.resize(260, 760);
        second.show();
        click(first.curatedHeader());
        QVERIFY(second.curatedHeader()->isExpanded());
        QCOMPARE(second.categoryRows().size(), 2);
        // The palette opens a category by writing the text itself.
        h->defaults->setValue(QString(curated::openCategoriesKey), u",value,"_s);
        QCOMPARE(first.featuredRows().size(), 1);
        QCOMPARE(second.featuredRows().first()->collection().id, u"div"_s);
        click(second.categoryRows()[0]);
        QVERIFY(first.featuredRows().isEmpty());
        QCOMPARE(h->defaults->stringValue(QString(curated::openCategoriesKey)), QString());
    }

    void listActionsItems_data()
    {
        QTest::addColumn<bool>("withTickers");
        QTest::newRow("with tickers") << true;
        QTest::newRow("without tickers") << false;
    }

    // The row's button opens the items; the web item only for a list with tickers.
    void listActionsItems()
    {
        QFETCH(bool, withTickers);
        show();
        const ComparisonList list = withTickers ? tech : empty;
        QMenu *menu = openActions(rowOf(list.id));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        const QString web = u"Open on 127.0.0.1"_s;
        QStringList expected{u"Rename…"_s, u"Duplicate"_s, web, u"-"_s, u"Delete"_s};
        if (!withTickers)
            expected.removeAll(web);
        QCOMPARE(actionTexts(*menu), expected);
        QCOMPARE(rowOf(list.id)->actionsButton()->toolTip(), u"List actions"_s);

        if (withTickers) {
            UrlRecorder browser(u"http"_s);
            actionNamed(*menu, web)->trigger();
            QCOMPARE(browser.urls, QList<QUrl>{*store().webURL(tech)});
        }
        menu->close();
    }

    // "Duplicate" makes and selects "Tech Copy" at the top.
    void duplicate()
    {
        SidebarView &v = show();
        click(rowOf(solo.id));
        QMenu *menu = ListActions::menu(store(), tech);
        actionNamed(*menu, u"Duplicate"_s)->trigger();
        delete menu;
        QCOMPARE(rowNames(v).first(), u"Tech Copy"_s);
        QVERIFY(v.listRows().first()->isSelected());
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(v.listRows().first()->list().id)));
        QCOMPARE(v.listRows().first()->list().tickers, tech.tickers);
    }

    // "Delete" from a row's context menu removes the row at once; the
    // selection stays unless it was that list.
    void deleteRow()
    {
        SidebarView &v = show();
        SidebarRow *row = rowOf(solo.id);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(row, &event);
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu).size(), 5);
        actionNamed(*menu, u"Delete"_s)->trigger();
        menu->close();
        QCOMPARE(rowNames(v), (QStringList{u"Tech"_s, u"Nothing"_s}));
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(tech.id)));

        menu = openActions(rowOf(tech.id));
        actionNamed(*menu, u"Delete"_s)->trigger();
        menu->close();
        QCOMPARE(rowNames(v), QStringList{u"Nothing"_s});
        QVERIFY(store().selection() != std::optional(SidebarItem::list(tech.id)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the removed rows go away later
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");
        QTest::newRow("trimmed") << u"  Chips  "_s << true << u"Chips"_s;
        QTest::newRow("blank ignored") << u"   "_s << true << u"Tech"_s;
        QTest::newRow("cut to 50") << QString(60, u'n') << true << QString(50, u'n');
        QTest::newRow("markup kept as text") << u"<b>y</b>"_s << true << u"<b>y</b>"_s;
        QTest::newRow("cancel") << u"Other"_s << false << u"Tech"_s;
    }

    // "Rename…" opens the alert with the current name; Save hands the text
    // to the store, which trims, cuts and ignores a blank name.
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, name);
        SidebarView &v = show();
        QMenu *menu = openActions(rowOf(tech.id));
        QVERIFY(menu);
        actionNamed(*menu, u"Rename…"_s)->trigger();
        menu->close();
        QCOMPARE(store().renamingListID(), std::optional(tech.id));
        QDialog *alert = v.renameAlert();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), u"Rename List"_s);
        QCOMPARE(v.renameField()->text(), u"Tech"_s);

        v.renameField()->clear();
        QTest::keyClicks(v.renameField(), typed);
        auto *buttons = alert->findChild<QDialogButtonBox *>();
        click(buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel));
        QVERIFY(!v.renameAlert());
        QCOMPARE(store().renamingListID(), std::nullopt);
        QCOMPARE(rowOf(tech.id)->list().name, name);
        QCOMPARE(v.draftName(), typed); // kept until the next request
    }

    // A rename asked for elsewhere (the page header) opens the same alert.
    // The alert is made only then: the sidebar's first show builds none.
    void renameFromElsewhere()
    {
        SidebarView &v = show();
        QVERIFY(!v.findChild<QDialog *>());
        store().setRenamingListID(solo.id);
        QVERIFY(v.renameAlert());
        QCOMPARE(v.renameField()->text(), u"<b>x</b>"_s);
        QTest::keyClick(v.renameField(), Qt::Key_Escape);
        QVERIFY(!v.renameAlert());
        QCOMPARE(store().renamingListID(), std::nullopt);
        QCOMPARE(rowOf(solo.id)->list().name, u"<b>x</b>"_s);
    }

    void quickSearchHint()
    {
        SidebarView &v = show();
        QSignalSpy posted(&AppNotifier::shared(), &AppNotifier::openQuickJump);
        click(v.quickSearchHint());
        QCOMPARE(posted.size(), 1);
        QCOMPARE(v.quickSearchHint()->toolTip(), u"Search your lists and the curated lists"_s);
    }

    void avatarLetter_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("letter");
        QTest::newRow("lower case") << std::optional(u"me@example.com"_s) << u"M"_s;
        QTest::newRow("none") << std::optional<QString>() << u"?"_s;
        QTest::newRow("empty") << std::optional(QString()) << u"?"_s;
        QTest::newRow("outside the basic plane") << std::optional(u"𝐚b@example.com"_s) << u"𝐚"_s;
    }

    void avatarLetter()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, letter);
        QCOMPARE(AccountFooter::avatarLetter(email), letter);
    }

    void render_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("narrowest") << 220 << false;
        QTest::newRow("widest, dark") << 340 << true;
    }

    // The whole sidebar drawn offscreen (saved beside the test for a look):
    // the wordmark fills its width, the selected row is highlighted.
    void render()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        writeCatalog(sampleCatalog());
        curated::setExpanded(*h->defaults, true);
        curated::setCategoryOpen(*h->defaults, u"growth"_s, true);
        SidebarView &v = show(width);
        if (dark)
            v.setPalette(Appearance::darkPalette());
        QTest::mouseMove(rowOf(solo.id));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(solo.id)->actionsButton()->isVisible(), 10000);
        const QImage image = v.grab().toImage();
        QCOMPARE(image.size(), v.size() * image.devicePixelRatio());
        image.save(QCoreApplication::applicationDirPath() + u"/sidebar-%1%2.png"_s.arg(width).arg(dark ? "-dark" : ""));

        SidebarBrand *brand = v.brand();
        QCOMPARE(brand->height(), brand->heightForWidth(brand->width()));
        QCOMPARE(brand->height(), int(std::ceil(SidebarBrand::heightFor(width - 36))));
        SidebarRow *selected = rowOf(tech.id);
        const QPoint inside = selected->mapTo(&v, QPoint(3, selected->height() / 2));
        // The highlight's hue, as deep as white text on it needs.
        const QColor fill = image.pixelColor(inside * image.devicePixelRatio());
        const QColor highlight = v.palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY2(std::abs(fill.hsvHue() - highlight.hsvHue()) <= 6, qPrintable(fill.name()));
        QVERIFY2(Contrast::ratio(fill, Qt::white) >= Contrast::smallText, qPrintable(fill.name()));
        // The names follow the appearance.
        const SidebarRow *other = rowOf(empty.id);
        QCOMPARE(Palette::isDark(other->palette()), dark);

        // The small texts read at 4.5 : 1 on the sidebar and on the selected
        // row's highlight: a category's count (at the row's end, clear of
        // its short name) and the detail lines under the names.
        QCOMPARE(v.categoryRows().size(), 2);
        QVERIFY(!v.featuredRows().isEmpty());
        QVERIFY(selected->isProminent());
        QList<std::pair<const QWidget *, QRect>> texts;
        for (const CategoryRow *row : v.categoryRows())
            texts.append({row, QRect(row->width() - 6 - 20, 8, 20, row->height() - 11)});
        const auto detail = [](const QWidget *row) { return QRect(44, row->height() / 2 + 3, 60, row->height() / 2 - 6); };
        for (const SidebarRow *row : QList<const SidebarRow *>{selected, other, rowOf(solo.id)})
            texts.append({row, detail(row)});
        for (const FeaturedRow *row : v.featuredRows())
            texts.append({row, detail(row)});
        const QImage sharp = sharpImage(v);
        for (const auto &[row, area] : texts) {
            const PaintedText text = paintedText(sharp, area.translated(row->mapTo(&v, QPoint())));
            QVERIFY2(text.ratio >= Contrast::smallText,
                     qPrintable(row->metaObject()->className() + u" "_s + row->accessibleName() + u": "_s + text.describe()));
        }
    }

    void listActionsRingShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The selected row's "List actions" shows a ring from the keyboard that
    // stands out at 3 : 1 from the highlight it lies on, clear of the symbol.
    void listActionsRingShows()
    {
        QFETCH(bool, dark);
        SidebarView &v = show();
        if (dark)
            v.setPalette(Appearance::darkPalette());
        // The highlight is the emphasised one only while the window is active.
        QTRY_VERIFY_WITH_TIMEOUT(v.isActiveWindow(), 10000);
        SidebarRow *selected = rowOf(tech.id);
        QVERIFY(selected->isProminent());
        ListActionsButton *button = selected->actionsButton();
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), 10000);
        const QRect box = button->geometry();
        // The pixels of a circle just inside the button's edge, where the
        // ring lies, against the highlight beside the row's leading edge.
        const auto standingOut = [&] {
            const QImage image = selected->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QColor ground = image.pixelColor((QPointF(3, selected->height() / 2.0) * ratio).toPoint());
            const QPointF centre = QRectF(box).center();
            const qreal outer = box.height() / 2.0;
            int band = 0, strong = 0;
            for (int y = 0; y < int(box.height() * ratio); ++y)
                for (int x = 0; x < int(box.width() * ratio); ++x) {
                    const QPointF at = QPointF(box.topLeft()) + QPointF(x + 0.5, y + 0.5) / ratio;
                    const qreal distance = std::hypot(at.x() - centre.x(), at.y() - centre.y());
                    if (distance < outer - 1.6 || distance > outer - 0.6)
                        continue;
                    ++band;
                    strong += Contrast::ratio(image.pixelColor(int(at.x() * ratio), int(at.y() * ratio)), ground) >= 3;
                }
            return std::pair{strong, band};
        };
        const auto [before, band] = standingOut();
        QVERIFY(band > 20);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(hasKeyboardFocus(*button), 10000);
        const int after = standingOut().first;
        if (const QString shots = qEnvironmentVariable("KV_TEST_SHOTS"); !shots.isEmpty())
            v.grab().save(shots + u"/sidebar-ring-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);
        const QString counts = u"%1 → %2 of %3"_s.arg(before).arg(after).arg(band);
        QVERIFY2(before * 10 < band, qPrintable(counts));
        QVERIFY2(after * 10 >= band * 9, qPrintable(counts));
        // Back to no ring once the keyboard leaves, for the row's own ring,
        // which stands out from its highlight too.
        selected->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(hasKeyboardFocus(*selected), 10000);
        QCOMPARE(standingOut().first, before);
        const QImage row = selected->grab().toImage();
        const qreal ratio = row.devicePixelRatio();
        const QColor ground = row.pixelColor((QPointF(4, selected->height() / 2.0) * ratio).toPoint());
        const QColor ring = row.pixelColor((QPointF(1, selected->height() / 2.0) * ratio).toPoint());
        QVERIFY2(Contrast::ratio(ring, ground) >= 3, qPrintable(ring.name() + u" on "_s + ground.name()));
    }

    // The arrows move the keyboard through the rows in display order,
    // Return and Space select, Left and Right close and open the curated
    // section and its categories; the focused row draws a ring.
    void keyboard()
    {
        writeCatalog(sampleCatalog());
        curated::setExpanded(*h->defaults, true);
        curated::setCategoryOpen(*h->defaults, u"growth"_s, true);
        SidebarView &v = show();
        QCOMPARE(v.keyOrder().first(), static_cast<QWidget *>(v.addListRow()));
        v.addListRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v.addListRow(), Qt::Key_Down);
        QVERIFY(rowOf(tech.id)->hasFocus());
        QTest::keyClick(rowOf(tech.id), Qt::Key_Down);
        SidebarRow *second = rowOf(solo.id);
        QVERIFY(second->hasFocus());
        // Moving does not select; Return does.
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(tech.id)));
        const QImage ring = second->grab().toImage();
        QCOMPARE(ring.pixelColor(1, second->height() / 2), second->palette().color(QPalette::Active, QPalette::Highlight));
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(store().selection(), std::optional(SidebarItem::list(solo.id)));

        // Down to the curated header, the categories and a collection.
        QWidget *focus = QApplication::focusWidget();
        while (focus != v.curatedHeader()) {
            QTest::keyClick(focus, Qt::Key_Down);
            QVERIFY(QApplication::focusWidget() != focus);
            focus = QApplication::focusWidget();
        }
        QTest::keyClick(focus, Qt::Key_Down);
        CategoryRow *valueRow = v.categoryRows()[0];
        QCOMPARE(QApplication::focusWidget(), valueRow);
        QTest::keyClick(valueRow, Qt::Key_Right);
        QVERIFY(v.categoryExpanded(u"value"_s));
        QTest::keyClick(valueRow, Qt::Key_Down);
        auto *dividends = qobject_cast<FeaturedRow *>(QApplication::focusWidget());
        QVERIFY(dividends);
        QCOMPARE(dividends->collection().id, u"div"_s);
        QTest::keyClick(dividends, Qt::Key_Space);
        QCOMPARE(store().selection(), std::optional(SidebarItem::featured(u"div"_s)));
        QTest::keyClick(dividends, Qt::Key_Up);
        QTest::keyClick(valueRow, Qt::Key_Left);
        QVERIFY(!v.categoryExpanded(u"value"_s));
        // Left on the header collapses the section; keys with a modifier pass.
        valueRow = v.categoryRows()[0];
        QTest::keyClick(valueRow, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), v.curatedHeader());
        QTest::keyClick(v.curatedHeader(), Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(curated::isExpanded(*h->defaults));
        QTest::keyClick(v.curatedHeader(), Qt::Key_Left);
        QVERIFY(!curated::isExpanded(*h->defaults));
    }

    // Tab goes through the sidebar as it reads: top to bottom, the lists
    // before the curated section, the account's button last.
    void tabFollowsTheScreen()
    {
        writeCatalog(sampleCatalog());
        curated::setExpanded(*h->defaults, true);
        SidebarView &v = show();
        auto *tour = new QPushButton(u"Take the Tour"_s);
        v.setTourButton(tour);
        QTRY_VERIFY_WITH_TIMEOUT(v.curatedHeader()->isVisible() && tour->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(tour->y() > v.findChild<SidebarBrand *>()->y(), 10000);
        // From the top: the tour button.
        QWidget *first = tour;
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited{first};
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!now || visited.contains(now) || !v.isAncestorOf(now))
                break;
            visited.append(now);
        }
        const auto top = [&](QWidget *w) { return w->mapTo(&v, QPoint(0, w->height() / 2)).y(); };
        for (qsizetype i = 1; i < visited.size(); ++i)
            QVERIFY2(top(visited[i]) >= top(visited[i - 1]) - 4, qPrintable(visited[i]->metaObject()->className()));
        QVERIFY(visited.indexOf(rowOf(empty.id)) > 0);
        QVERIFY(visited.indexOf(rowOf(empty.id)) < visited.indexOf(v.curatedHeader()));
        QVERIFY(v.accountFooter()->isAncestorOf(visited.last()));
        QVERIFY(visited.contains(v.findChild<QuickSearchHint *>()));
        // Backtab goes the same way up.
        v.addListRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v.addListRow(), Qt::Key_Backtab);
        QVERIFY(top(QApplication::focusWidget()) < top(v.addListRow()));
    }

    // Opening a category eases its rows in over 0.18 s; closing keeps the
    // rows in place while they close, then removes them.
    void curatedTogglesAnimate()
    {
        writeCatalog(sampleCatalog());
        curated::setExpanded(*h->defaults, true);
        SidebarView &v = show();
        CategoryRow *growth = v.categoryRows()[1];
        click(growth);
        QCOMPARE(v.featuredRows().size(), 2);
        FeaturedRow *ai = v.featuredRows()[0];
        QVERIFY(ai->maximumHeight() < ai->sizeHint().height());
        QTRY_COMPARE_WITH_TIMEOUT(ai->maximumHeight(), QWIDGETSIZE_MAX, 10000);
        // The layout takes the last step at its next pass.
        QTRY_COMPARE_WITH_TIMEOUT(ai->height(), ai->sizeHint().height(), 10000);

        click(growth);
        QVERIFY(v.featuredRows().isEmpty());
        QPointer<FeaturedRow> closing = ai;
        QVERIFY(closing->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), 10000);

        // A change from elsewhere (another window, the palette) is not animated.
        curated::setCategoryOpen(*h->defaults, u"growth"_s, true);
        QCOMPARE(v.featuredRows()[0]->maximumHeight(), QWIDGETSIZE_MAX);
    }

    // "Delete" is drawn in the negative colour.
    void deleteIsDestructive()
    {
        SidebarView &v = show();
        std::unique_ptr<QMenu> menu(ListActions::menu(store(), tech));
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        menu->popup(v.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        const QImage image = menu->grab().toImage();
        const QRect deleteRect = menu->actionGeometry(actionNamed(*menu, u"Delete"_s));
        const QRect renameRect = menu->actionGeometry(actionNamed(*menu, u"Rename…"_s));
        const auto hasNegative = [&image](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 180 && c.green() < 140 && c.blue() < 160)
                        return true;
                }
            return false;
        };
        QVERIFY(hasNegative(deleteRect));
        QVERIFY(!hasNegative(renameRect));
        menu->close();
    }
};

QTEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"
