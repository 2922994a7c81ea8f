// The main window tells the user once when the saved lists could not be read.
#include "ShellHarness.h"

#include <QMessageBox>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestDataNotice : public QObject {
    Q_OBJECT

private slots:
    void unreadableListsAreToldOnce()
    {
        ShellHarness shell;
        StoreHarness::writeFile(shell.backend.listsPath(), "<not lists>");
        shell.launch();
        const auto boxes = shell.window().findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
        QVERIFY(boxes.first()->text().contains(shell.backend.listsPath() + u".unreadable"_s));
        QVERIFY(!shell.store().dataNotice());
        boxes.first()->accept();
        QTRY_VERIFY_WITH_TIMEOUT(shell.window().findChildren<QMessageBox *>().isEmpty(), 10000);
        QVERIFY(QFile::exists(shell.backend.listsPath() + u".unreadable"_s));
    }
};

QTEST_MAIN(TestDataNotice)
#include "tst_datanotice.moc"
