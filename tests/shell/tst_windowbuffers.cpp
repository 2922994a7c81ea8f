#include "platform/Memory.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>

using namespace kv;

namespace {

// Pages the system has handed this thread so far.
long faults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Paints every pixel of every frame, as the main window does.
class OpaqueWindow : public QWidget {
public:
    OpaqueWindow() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), Qt::darkCyan);
    }
};

// The flags the system keeps for the mapping that holds `address`.
QByteArray mappingFlags(const void *address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool from = false, to = false;
        if (dash > 0 && space > dash) {
            const std::uintptr_t start = line.left(dash).toULongLong(&from, 16);
            const std::uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&to, 16);
            if (from && to) {
                inside = start <= at && at < end;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8).trimmed();
    }
    return {};
}

} // namespace

class TestWindowBuffers : public QObject {
    Q_OBJECT

private slots:
    // As main() does, before anything else.
    void initTestCase()
    {
        if (!test::heapIsTheCLibrarys())
            QSKIP("the sanitizer's allocator keeps its own pages");
        keepLargeBlocks();
    }

    // A window dragged wider gets a larger buffer at every step. Its pages
    // come from the buffers freed before it, not new from the system: each
    // new page costs a fault, a whole buffer's worth per step otherwise.
    void aGrowingWindowReusesFreedPages()
    {
        OpaqueWindow window;
        window.resize(1020, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        long from = 0;
        const int steps = 24;
        for (int step = 1; step <= steps; ++step) {
            // The first steps lay the heap out.
            if (step == 5)
                from = faults();
            window.resize(1020 + 12 * step, 700);
            QCoreApplication::processEvents();
            window.repaint();
        }
        const long pages = faults() - from;
        const long bufferPages = long(window.width()) * window.height() * 4 / 4096;
        QVERIFY2(pages < bufferPages, qPrintable(QStringLiteral("%1 pages new from the system over %2 steps, a buffer is %3")
                                                     .arg(pages)
                                                     .arg(steps - 4)
                                                     .arg(bufferPages)));
    }

    // The room readied for a window's first buffers is where the next large
    // blocks are carved, and it is advised for 2-MB pages.
    void largeBlocksLieInTheReadiedRoom()
    {
        const std::size_t room = std::size_t(24) << 20;
        prepareLargeRoom(room);
        void *block = std::malloc(room / 2);
        QVERIFY(block);
        const auto middle = reinterpret_cast<const char *>(block) + room / 4;
        const QByteArray flags = mappingFlags(middle);
        std::free(block);
        QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
    }
};

QTEST_MAIN(TestWindowBuffers)
#include "tst_windowbuffers.moc"
