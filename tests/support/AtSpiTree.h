#pragma once

#include "support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

// What a screen reader reads of this process: the tree that Qt's AT-SPI
// bridge serves on the accessibility bus, read over D-Bus from another
// connection, as a screen reader reads it.
namespace kv::test::atspi {

// Roles and states as AT-SPI numbers them (atspi-constants.h).
enum class Role : uint {
    invalid = 0,
    checkBox = 7,
    columnHeader = 10,
    comboBox = 11,
    dialog = 16,
    filler = 20,
    frame = 23,
    image = 27,
    label = 29,
    list = 31,
    listItem = 32,
    menu = 33,
    menuBar = 34,
    menuItem = 35,
    pageTab = 37,
    pageTabList = 38,
    panel = 39,
    pushButton = 43,
    radioButton = 44,
    scrollBar = 48,
    scrollPane = 49,
    separator = 50,
    splitPane = 53,
    table = 55,
    tableCell = 56,
    tableColumnHeader = 57,
    text = 61,
    toggleButton = 62,
    toolBar = 63,
    toolTip = 64,
    unknown = 67,
    window = 69,
    application = 75,
    chart = 80,
    heading = 83,
    link = 88,
    tableRow = 90,
    notification = 101,
};

enum class State : uint {
    active = 1,
    busy = 3,
    checked = 4,
    collapsed = 5,
    defunct = 6,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    modal = 16,
    pressed = 20,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    visible = 30,
    indeterminate = 32,
    readOnly = 43,
};

// One accessible object as the bus tells it.
struct Node {
    QString path;
    uint role = 0;
    QString roleName; // the bridge's own name for the role
    QString name;
    QString description;
    quint64 states = 0;
    QStringList interfaces;
    QStringList actions;
    QStringList keyBindings;      // the key of each action, "" where it has none
    QString text;                 // its Text interface's contents, if it has one
    int rows = -1, columns = -1; // its Table interface's size, if it has one
    QList<QStringList> cells;     // and the path of each cell it gives, by row and column
    QStringList columnHeaders;    // and of each column's header
    QList<Node> children;

    bool is(Role r) const { return role == uint(r); }
    bool has(State s) const { return states & (quint64(1) << uint(s)); }
    bool hasInterface(const QString &name) const { return interfaces.contains(QStringLiteral("org.a11y.atspi.") + name); }

    // This node and everything under it, depth first.
    QList<const Node *> all() const;
    // The first node (depth first) for which `match` holds.
    const Node *find(const std::function<bool(const Node &)> &match) const;
    QList<const Node *> findAll(const std::function<bool(const Node &)> &match) const;
    // The children with role `r`.
    QList<const Node *> childrenWith(Role r) const;

    // One line: "role 'name' [states]" with the description after a dash.
    QString line() const;
    // The tree under this node as indented lines, for reading it.
    QStringList dump(int depth = 0) const;
};

// Stands in for at-spi-bus-launcher on the test's private session bus,
// from a thread of its own: owns "org.a11y.Bus", says that accessibility
// and a screen reader are on, and gives the session bus itself as the
// accessibility bus. Qt's bridge watches for that name and then serves
// the application's tree there. Made after the QApplication.
// It stands in for the registry too ("org.a11y.atspi.Registry"): it says
// that a screen reader listens to the events a screen reader follows
// (focus, states, names and descriptions, children, selection), so the
// bridge sends them, and lets every key through as a screen reader that
// has no key bound does.
class BusLauncher {
public:
    BusLauncher();
    ~BusLauncher();
    BusLauncher(const BusLauncher &) = delete;
    BusLauncher &operator=(const BusLauncher &) = delete;

    // Why it could not take the name, if it could not.
    std::optional<QString> error() const { return m_error; }

private:
    struct Running;
    std::unique_ptr<Running> m_running;
    std::optional<QString> m_error;
};

// One event the bridge sent on the bus, as a listener receives it.
struct Event {
    QString interface; // "org.a11y.atspi.Event.Object", ".Focus", ...
    QString member;    // "PropertyChange", "StateChanged", "Focus", ...
    QString kind;      // its first argument: "accessible-name", "focused", ...
    int detail1 = 0;
    QString path;      // the object it is about
    QString signature;
    std::optional<QString> text; // its value, when that is a text
    // Whether libatspi takes it: it drops any other signature ("Got invalid
    // signature ... for signal ..."), and a screen reader never hears it.
    bool intact() const;
    QString line() const;
};

// Listens to the events of this process's bridge from a connection of its
// own, from when it is made; they arrive while this thread runs its loop.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    QList<Event> events() const;
    void clear();
    // The events so far as lines, for a failure message.
    QString dump() const;
    // Calls `follow` with each event as it arrives.
    void follow(std::function<void(const Event &)> follow);

    class Receiver;

private:
    std::unique_ptr<Receiver> m_receiver;
};

// A screen reader's memory, kept as libatspi keeps it while its event loop
// runs (as a screen reader runs it): the name, description and states of
// an object are asked for the first time they are read, then kept; only an
// event changes them: a name or description change (taking the text it
// carries, or forgetting the kept one when it carries none, so the next
// reading asks again) and a state change (setting that one state of the
// states kept). Children are asked for each time: Qt's bridge hands out no
// list of its objects to keep. An object in the transient state is never
// kept.
class Reader {
public:
    Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The application's tree as the reader hears it: what it kept, and
    // everything else read now (and kept from now on).
    std::optional<Node> application();
    // The object at `path` alone, the same way.
    std::optional<Node> object(const QString &path);

    // What the reader keeps that is not what the bus says now: name,
    // description, and the checked, expanded, collapsed, selected and
    // focused states, of each object it read that is still in the tree.
    // One line per difference.
    QStringList stale();

    // The events it heard, for a failure message.
    const Listener &listener() const { return m_listener; }

private:
    struct Kept {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<quint64> states;
    };
    void hear(const Event &event);
    void keep(Node &node);

    QHash<QString, Kept> m_kept;
    Listener m_listener;
};

// The object at `path` alone (its children left out), as the bus tells it now.
std::optional<Node> readObject(const QString &path);

// The names of those objects at `paths` that are in role `role`, in order,
// as the bus tells them now: over one connection, asking each its role and
// only then its name. One that is gone is left out.
QStringList namesInRole(const QStringList &paths, Role role);

// Reads the tree of this process's application from the bus, from a
// worker thread with its own connection while this thread keeps serving
// the bridge; nothing (and a failed check) when it cannot be read.
std::optional<Node> readApplication();

// Does the action called `action` on the object at `path`, as a screen
// reader's command does; false when the bridge refuses or has no such action.
bool doAction(const Node &node, const QString &action);

// The first top-level window of `application` named `name`.
const Node *window(const Node &application, const QString &name);

// Every object a keyboard can reach under `root` that has no name.
QStringList unnamedFocusable(const Node &root);

// Writes `root`'s dump to `<KV_ATSPI_DUMP>/<file>.txt` when that folder is set.
void dumpIfAsked(const Node &root, const QString &file);

} // namespace kv::test::atspi

// The main() of a test that reads the tree, as QTEST_MAIN is for others:
// the application, the stand-in bus launcher, and Qt's bridge turned on
// (asking wakes it; it turns on once it has found the bus) before `Test`
// runs. Its teardown ends within the hang limit (see teardown::start).
// Listing the test functions (-functions) needs none of it.
#define KV_ATSPI_TEST_MAIN(Test)                                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        const auto lists = [](const char *a) { return std::strcmp(a, "-functions") == 0; };         \
        if (std::any_of(argv + 1, argv + argc, lists)) {                                           \
            QApplication app(argc, argv);                                                          \
            Test test;                                                                             \
            return QTest::qExec(&test, argc, argv);                                                \
        }                                                                                          \
        int status = 1;                                                                            \
        {                                                                                          \
            QApplication app(argc, argv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
            std::optional<kv::test::atspi::BusLauncher> launcher(std::in_place);                   \
            if (launcher->error()) {                                                               \
                qCritical().noquote() << "no accessibility bus:" << *launcher->error();            \
            } else if (!QTest::qWaitFor([] { return QAccessible::isActive(); },                    \
                                        kv::test::backgroundLimitMs)) {                            \
                qCritical() << "Qt's AT-SPI bridge did not turn on";                               \
            } else {                                                                               \
                Test test;                                                                         \
                QTEST_SET_MAIN_SOURCE_PATH                                                         \
                status = QTest::qExec(&test, argc, argv);                                          \
                kv::test::teardown::start();                                                       \
            }                                                                                      \
            kv::test::teardown::start();                                                           \
            kv::test::teardown::step("the bus launcher's end");                                    \
            launcher.reset();                                                                      \
            kv::test::teardown::step("the application's end");                                     \
        }                                                                                          \
        kv::test::teardown::step("the process's exit");                                            \
        return status;                                                                             \
    }
