// Renaming a list in place from the page title.
#include "page/PageHarness.h"
#include "ui/page/ListTitle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Each test builds a window holding the title above a second line edit, which serves only as a
// place to move the focus to.
class TestListTitle : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;
    std::unique_ptr<QWidget> window;
    ListTitle *title = nullptr;
    QLineEdit *elsewhere = nullptr;

    // A double-click opens the editor. Its focus arrives later, so it is awaited. The draft starts
    // out as the current name, and the new text is typed in without being committed.
    void edit(const QString &text)
    {
        QTest::mouseDClick(title->title(), Qt::LeftButton);
        QVERIFY(title->editing());
        QTRY_VERIFY_WITH_TIMEOUT(title->field()->hasFocus(), 10000);
        QCOMPARE(title->draft(), p->current().name);
        title->field()->setText(text);
    }

private slots:
    void init()
    {
        p = std::make_unique<PageHarness>();
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        title = new ListTitle(p->store(), true, window.get());
        elsewhere = new QLineEdit(window.get());
        column->addWidget(title);
        column->addWidget(elsewhere);
        window->resize(600, 140);
        window->show();
        // The window must be active for the focus changes below to take effect.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        window.reset();
        p.reset();
    }

    void rename_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("name");
        // Surrounding whitespace is trimmed, while markup is kept as literal text. A blank or
        // empty draft keeps the old name, Tech, and 60 characters are cut to 50.
        QTest::newRow("trimmed") << u"  \tGrowth <b>names</b> \t"_s << u"Growth <b>names</b>"_s;
        QTest::newRow("blank keeps") << u" \t "_s << u"Tech"_s;
        QTest::newRow("empty keeps") << u""_s << u"Tech"_s;
        QTest::newRow("60 to 50") << QString(60, u'x') << QString(50, u'x');
    }
    void rename()
    {
        QFETCH(QString, draft);
        QFETCH(QString, name);
        edit(draft);
        QTest::keyClick(title->field(), Qt::Key_Return);
        QVERIFY(!title->editing());
        QCOMPARE(p->current().name, name);
        QCOMPARE(title->title()->text(), name);
        // The label shows the name as plain text, so markup in a name is never rendered.
        QCOMPARE(title->title()->textFormat(), Qt::PlainText);
        QCOMPARE(title->tooltipText(), name + u"\nDouble-click to rename"_s);
    }

    // Return commits and ends editing, so the focus loss that follows must not rename a second
    // time: exactly one listsChanged is emitted.
    void returnThenFocusLossRenamesOnce()
    {
        QSignalSpy lists(&p->store(), &Store::listsChanged);
        edit(u"Once"_s);
        QTest::keyClick(title->field(), Qt::Key_Return);
        elsewhere->setFocus();
        QCOMPARE(p->current().name, u"Once"_s);
        QCOMPARE(lists.size(), 1);
    }

    void focusLossCommits()
    {
        edit(u"Blurred"_s);
        elsewhere->setFocus(Qt::TabFocusReason);
        // The commit on focus loss is not immediate, so the test waits for editing to end.
        QTRY_VERIFY_WITH_TIMEOUT(!title->editing(), 10000);
        QCOMPARE(p->current().name, u"Blurred"_s);
    }

    void escapeGivesUp()
    {
        edit(u"Never"_s);
        PageHarness::snapshot(*window, u"listtitle-editing"_s);
        QTest::keyClick(title->field(), Qt::Key_Escape);
        QVERIFY(!title->editing());
        // Moving the focus after Escape checks that the abandoned draft is not committed by the
        // focus loss.
        elsewhere->setFocus();
        QCOMPARE(p->current().name, u"Tech"_s);
    }

    void switchingListsEndsEditing()
    {
        edit(u"Never"_s);
        // Selecting another list ends editing and drops the draft. The old list keeps its name,
        // and the title now shows the new selection.
        p->store().setSelection(SidebarItem::list(p->other.id));
        QVERIFY(!title->editing());
        elsewhere->setFocus();
        QCOMPARE(p->current().name, u"Other"_s);
        QCOMPARE(p->store().list(SidebarItem::list(p->list.id))->name, u"Tech"_s);
        QCOMPARE(title->title()->text(), u"Other"_s);
    }

    // A click on another list in the sidebar takes the focus before it
    // selects: neither list is renamed.
    void clickingAnotherListRenamesNeither()
    {
        auto *row = new QPushButton(u"Other"_s, window.get());
        window->layout()->addWidget(row);
        connect(row, &QPushButton::clicked, this, [this] { p->store().setSelection(SidebarItem::list(p->other.id)); });
        // The test waits until the button is laid out so that the click lands on it.
        QTRY_VERIFY_WITH_TIMEOUT(row->isVisible() && !row->geometry().isEmpty(), 10000); // laid out
        edit(u"Never"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!title->editing(), 10000);
        // Any rename posted during the click is delivered here, before the names are checked.
        QCoreApplication::sendPostedEvents(); // a rename still on its way arrives
        QCOMPARE(p->store().list(SidebarItem::list(p->list.id))->name, u"Tech"_s);
        QCOMPARE(p->store().list(SidebarItem::list(p->other.id))->name, u"Other"_s);

        // A click elsewhere on the same list still saves.
        edit(u"Renamed"_s);
        // Moving the focus to a widget that does not change the selection still commits the draft.
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p->current().name, u"Renamed"_s, 10000);
    }

    // The title asks for the room of its text only, and gives it up with "…".
    void widthFollowsTheText()
    {
        // The title's preferred width is exactly its label's, while its minimum stays small so it
        // can shrink.
        QCOMPARE(title->sizeHint().width(), title->title()->sizeHint().width());
        QVERIFY(title->minimumSizeHint().width() < 80);
        // Fifty W characters cannot fit in 200 px, which forces the elided form shown in the
        // snapshot.
        p->store().rename(p->list.id, QString(50, u'W'));
        title->setFixedWidth(200);
        const QImage shot = PageHarness::snapshot(*title, u"listtitle-elided"_s);
        QVERIFY(!shot.isNull());
    }

    void notEditable()
    {
        title->setEditable(false);
        // Without editing, the tooltip is just the name, with no rename hint, and a double-click
        // does nothing.
        QCOMPARE(title->tooltipText(), u"Tech"_s);
        QTest::mouseDClick(title->title(), Qt::LeftButton);
        QVERIFY(!title->editing());
    }
};

QTEST_MAIN(TestListTitle)
#include "tst_listtitle.moc"
