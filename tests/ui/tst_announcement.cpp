// What a window says to screen readers without moving the keyboard: each
// message an object of its own in the notification role, kept a while.
#include "ui/common/Announcement.h"
#include "ui/common/PaintedAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace Qt::StringLiterals;

class TestAnnouncement : public QObject {
    Q_OBJECT
    // The notifications screen readers were told of as they showed, by name.
    QStringList shown;

    static QStringList names(const QList<a11y::Announcement *> &kept)
    {
        QStringList out;
        for (const a11y::Announcement *said : kept)
            out.append(said->accessibleName());
        return out;
    }

private slots:
    void init()
    {
        shown.clear();
        a11y::observeAnnouncements([this](QAccessibleEvent *event) {
            if (event->type() == QAccessible::ObjectShow
                && event->accessibleInterface()->role() == QAccessible::Notification)
                shown.append(event->accessibleInterface()->text(QAccessible::Name));
        });
    }
    void cleanup() { a11y::observeAnnouncements({}); }

    // Messages said one right after another are each an object of their
    // own that keeps its words, the same words twice being two; nothing is
    // drawn, and the keyboard stays where it was.
    void eachMessageIsAnObjectOfItsOwn()
    {
        QWidget window;
        auto *button = new QPushButton(u"Add"_s, &window);
        (new QHBoxLayout(&window))->addWidget(button);
        window.resize(240, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(button->hasFocus(), 10000);
        const QImage before = window.grab().toImage();

        const QStringList messages{u"Not found: ZZZQ"_s, u"3 tickers, leader NFLX +4.2%"_s,
                                   u"3 tickers, leader NFLX +4.2%"_s};
        for (const QString &message : messages)
            a11y::announce(button, message);
        QCOMPARE(shown, messages);
        const QList<a11y::Announcement *> kept = a11y::Announcement::kept(&window);
        QCOMPARE(names(kept), messages);
        for (a11y::Announcement *said : kept) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(said);
            QCOMPARE(read->role(), QAccessible::Notification);
            QVERIFY(said->isVisible() && !read->state().invisible);
            QCOMPARE(said->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(window.grab().toImage(), before);
    }

    // A message goes once it has stayed its while; a window keeps only the
    // latest few, the oldest going first. Unheard, nothing is made.
    void messagesGo()
    {
        QWidget window;
        window.resize(240, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            const a11y::Observer observing = a11y::observeAnnouncements({});
            a11y::announce(&window, u"unheard"_s);
            a11y::observeAnnouncements(observing);
        }
        QVERIFY(a11y::Announcement::kept(&window).isEmpty());

        QStringList said;
        for (int i = 0; i < a11y::Announcement::mostKept + 3; ++i) {
            said.append(u"message %1"_s.arg(i));
            a11y::announce(&window, said.constLast());
        }
        QCOMPARE(shown, said);
        const QList<a11y::Announcement *> kept = a11y::Announcement::kept(&window);
        QCOMPARE(names(kept), said.last(a11y::Announcement::mostKept));
        for (const a11y::Announcement *message : kept) {
            QVERIFY(message->stay()->isActive());
            QCOMPARE(message->stay()->intervalAsDuration().count(), a11y::Announcement::keptFor.count());
        }
        const QPointer<a11y::Announcement> oldest = kept.first();
        QVERIFY(QMetaObject::invokeMethod(oldest->stay(), "timeout"));
        QTRY_VERIFY_WITH_TIMEOUT(oldest.isNull(), 10000);
        QCOMPARE(names(a11y::Announcement::kept(&window)), said.last(a11y::Announcement::mostKept - 1));
    }
};

QTEST_MAIN(TestAnnouncement)

#include "tst_announcement.moc"
