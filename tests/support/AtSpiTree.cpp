/*
 * Reads this process's accessible tree over the AT-SPI D-Bus interfaces, as a screen reader would,
 * from a worker thread on its own bus connection while the GUI thread goes on answering.
 * BusLauncher serves the launcher's and the registry's objects on the session bus, reporting
 * accessibility as on and listing the events a listener wants, so the bridge answers there and
 * sends its events. Session reads objects into a Node tree; Listener records the event signals;
 * Reader joins the two, keeping for each path the name, description and states that a listener
 * would have heard, and stale compares them with a fresh reading. Node offers searching and
 * one-line descriptions of the result.
 */
#include "support/AtSpiTree.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <QDBusMetaType>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv::test::atspi {

namespace {

// Root of an application's accessible objects on its own connection, and the path AT-SPI uses for
// no object.
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString nullPath = u"/org/a11y/atspi/null"_s;
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
// A busy machine, or the sanitizers, can keep the GUI thread from
// answering for a long while; a hang still ends.
constexpr int callTimeoutMs = backgroundLimitMs;
// Deeper than any window of ours: only a loop in the tree gets there.
constexpr int maxDepth = 64;

// A reference to an accessible object: the bus name serving it and its object path.
struct Ref {
    QString service;
    QString path;
};

// An answer still to be read, or nothing when the call failed (noted).
bool composite(const QVariant &value) { return value.userType() == qMetaTypeId<QDBusArgument>(); }

// Reads one (so) reference and returns only its path, dropping the bus name; a failed call gives
// an empty path.
QString refPath(const QVariant &value)
{
    if (!composite(value))
        return {};
    const auto arg = value.value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    return path.path();
}

// Reads an array of (so) references such as GetChildren returns; a failed call gives an empty
// list.
QList<Ref> refs(const QVariant &value)
{
    QList<Ref> out;
    if (!composite(value))
        return out;
    const auto arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Ref ref;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> ref.service >> path;
        arg.endStructure();
        ref.path = path.path();
        out.append(ref);
    }
    arg.endArray();
    return out;
}

// A screen reader's own connection to the bus; used in one worker thread.
class Session {
public:
    // The connection name includes the thread's id, so sessions in different threads never share a
    // named connection.
    explicit Session(const QString &address)
        : m_name(u"kv-atspi-reader-%1"_s.arg(quintptr(QThread::currentThreadId())))
    {
        m_bus.emplace(QDBusConnection::connectToBus(address, m_name));
        if (!m_bus->isConnected())
            fail(u"cannot connect to the bus at "_s + address + u": "_s + m_bus->lastError().message());
    }
    // The connection object is dropped before the name is disconnected, so no handle to it
    // outlives the connection.
    ~Session()
    {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // A session stays usable after an error; ok only says whether any error has been noted so far.
    bool ok() const { return m_errors.isEmpty(); }
    const QStringList &errors() const { return m_errors; }
    void fail(const QString &error) { m_errors.append(error); }

    // Blocks until the reply or the time-out; a failure comes back as an error message, not an
    // exception.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_bus->call(message, QDBus::Block, callTimeoutMs);
    }

    // The first argument of a reply; an error is noted.
    QVariant answer(const QString &service, const QString &path, const QString &interface, const QString &method,
                    const QVariantList &arguments = {})
    {
        const QDBusMessage reply = call(service, path, interface, method, arguments);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            fail(u"%1 %2.%3: %4"_s.arg(path, interface, method, reply.errorMessage()));
            return {};
        }
        return reply.arguments().constFirst();
    }

    // Properties.Get wraps the value in a variant, which is unwrapped here; on a failed call the
    // result is an invalid QVariant.
    QVariant property(const QString &service, const QString &path, const QString &interface, const QString &name)
    {
        return answer(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, name})
            .value<QDBusVariant>()
            .variant();
    }

    // The unique name of the one connection on the bus that serves an
    // accessible application root: this process's bridge.
    QString findApplication()
    {
        // Only unique names, starting with a colon, are asked, and this session's own connection
        // is skipped.
        const QStringList names =
            answer(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"ListNames"_s)
                .toStringList();
        QStringList found;
        for (const QString &name : names) {
            if (!name.startsWith(u':') || name == m_bus->baseService())
                continue;
            const QDBusMessage reply = call(name, rootPath, accessibleInterface, u"GetRole"_s);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toUInt() == uint(Role::application))
                found.append(name);
        }
        // None or several applications are noted as one error; the first found is still returned.
        if (found.size() != 1)
            fail(u"applications on the bus: "_s + found.join(u", "_s));
        return found.value(0);
    }

    // The object at `path` and, unless `alone`, everything under it.
    Node read(const QString &service, const QString &path, int depth = 0, bool alone = false)
    {
        Node node;
        node.path = path;
        // The paths seen last for the life of the session, so a loop or a shared child is noted
        // rather than read twice.
        if (!m_seen.contains(path))
            m_seen.insert(path);
        else
            fail(path + u" appears twice in the tree"_s);
        const auto ask = [&](const QString &method, const QVariantList &arguments = {}) {
            return answer(service, path, accessibleInterface, method, arguments);
        };
        node.role = ask(u"GetRole"_s).toUInt();
        node.roleName = ask(u"GetRoleName"_s).toString();
        node.name = property(service, path, accessibleInterface, u"Name"_s).toString();
        node.description = property(service, path, accessibleInterface, u"Description"_s).toString();
        QList<uint> words;
        // The state set arrives as 32-bit words, the first holding states 0 to 31; a state
        // numbered 35 arrives as bit 3 of the second word and ends up as bit 35.
        if (const QVariant state = ask(u"GetState"_s); composite(state))
            state.value<QDBusArgument>() >> words;
        for (qsizetype i = 0; i < words.size() && i < 2; ++i)
            node.states |= quint64(words.at(i)) << (32 * i);
        node.interfaces = ask(u"GetInterfaces"_s).toStringList();
        // Each action is a (name, description, key binding) structure; only names and bindings are
        // kept, position for position.
        if (const QVariant list = node.hasInterface(u"Action"_s)
                                      ? answer(service, path, u"org.a11y.atspi.Action"_s, u"GetActions"_s)
                                      : QVariant();
            composite(list)) {
            const auto actions = list.value<QDBusArgument>();
            actions.beginArray();
            while (!actions.atEnd()) {
                QString name, description, keys;
                actions.beginStructure();
                actions >> name >> description >> keys;
                actions.endStructure();
                node.actions.append(name);
                node.keyBindings.append(keys);
            }
            actions.endArray();
        }
        if (node.hasInterface(u"Text"_s)) {
            const QString text = u"org.a11y.atspi.Text"_s;
            // The whole text is read, from offset 0 over the character count.
            const int length = property(service, path, text, u"CharacterCount"_s).toInt();
            node.text = answer(service, path, text, u"GetText"_s, {0, length}).toString();
        }
        // Each cell is kept as its object's path, row by row; a cell or header that cannot be read
        // becomes an empty path.
        if (node.hasInterface(u"Table"_s)) {
            const QString table = u"org.a11y.atspi.Table"_s;
            node.rows = property(service, path, table, u"NRows"_s).toInt();
            node.columns = property(service, path, table, u"NColumns"_s).toInt();
            for (int row = 0; row < node.rows; ++row) {
                QStringList cells;
                for (int column = 0; column < node.columns; ++column)
                    cells.append(refPath(answer(service, path, table, u"GetAccessibleAt"_s, {row, column})));
                node.cells.append(cells);
            }
            for (int column = 0; column < node.columns; ++column)
                node.columnHeaders.append(refPath(answer(service, path, table, u"GetColumnHeader"_s, {column})));
        }
        if (alone)
            return node;
        // Children are asked for before the depth check, so an object too deep still gets its own
        // fields and the note, but none of its children.
        const QList<Ref> children = refs(ask(u"GetChildren"_s));
        if (depth >= maxDepth) {
            fail(path + u" lies deeper than any window"_s);
            return node;
        }
        for (const Ref &child : children) {
            // A null child or one served by another connection is noted and skipped; only the
            // application's own objects are read.
            if (child.path == nullPath || child.service != service) {
                fail(u"child of "_s + node.line() + u" is "_s + child.service + u' ' + child.path);
                continue;
            }
            node.children.append(read(service, child.path, depth + 1));
        }
        return node;
    }

private:
    QString m_name;
    std::optional<QDBusConnection> m_bus;
    QStringList m_errors;
    QSet<QString> m_seen;
};

// Runs `work` in a worker thread on its own connection to the session
// bus, while this thread goes on serving the bridge; returns its errors.
QStringList onBus(const std::function<void(Session &)> &work)
{
    // Without a session bus there is nothing to read, and that is the one error returned.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return {u"no session bus"_s};
    QStringList errors;
    // The worker captures errors by reference and fills it before it ends; it is read only after
    // the wait below.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        Session session(address);
        if (session.ok())
            work(session);
        errors = session.errors();
    }));
    // Each call on the bus ends within its time-out, so this loop ends too.
    QEventLoop loop;
    // The local loop keeps this thread handling events, so the bridge's answers to the worker's
    // calls are not blocked by this wait.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    return errors;
}

// A state's value paired with the name line() prints for it.
struct Named {
    uint value;
    const char *name;
};

// The order here is the order in which line() lists the states.
constexpr Named stateNames[] = {
    {uint(State::active), "active"},       {uint(State::busy), "busy"},
    {uint(State::checked), "checked"},     {uint(State::collapsed), "collapsed"},
    {uint(State::editable), "editable"},   {uint(State::expandable), "expandable"},
    {uint(State::expanded), "expanded"},   {uint(State::focusable), "focusable"},
    {uint(State::focused), "focused"},     {uint(State::modal), "modal"},
    {uint(State::pressed), "pressed"},     {uint(State::selectable), "selectable"},
    {uint(State::selected), "selected"},   {uint(State::indeterminate), "indeterminate"},
    {uint(State::readOnly), "read-only"},
};

} // namespace

// Every node of the tree, this one first, in depth-first order.
QList<const Node *> Node::all() const { return findAll([](const Node &) { return true; }); }

// Depth first, parents before children: returns the first node that matches, or null.
const Node *Node::find(const std::function<bool(const Node &)> &match) const
{
    if (match(*this))
        return this;
    for (const Node &child : children)
        if (const Node *found = child.find(match))
            return found;
    return nullptr;
}

QList<const Node *> Node::findAll(const std::function<bool(const Node &)> &match) const
{
    QList<const Node *> out;
    if (match(*this))
        out.append(this);
    for (const Node &child : children)
        out.append(child.findAll(match));
    return out;
}

// Looks only one level down, not at grandchildren.
QList<const Node *> Node::childrenWith(Role r) const
{
    QList<const Node *> out;
    for (const Node &child : children)
        if (child.is(r))
            out.append(&child);
    return out;
}

// States are shown as deviations: hidden when not showing, disabled when not enabled, then each
// set state from stateNames.
QString Node::line() const
{
    QStringList states;
    if (!has(State::showing))
        states.append(u"hidden"_s);
    if (!has(State::enabled))
        states.append(u"disabled"_s);
    for (const Named &state : stateNames)
        if (has(State(state.value)))
            states.append(QString::fromLatin1(state.name));
    QString out = u"%1 '%2'"_s.arg(roleName, name);
    if (!states.isEmpty())
        out += u" ["_s + states.join(u", "_s) + u']';
    if (!description.isEmpty())
        out += u" - "_s + description;
    if (!text.isEmpty() && text != name)
        out += u" text '"_s + text + u'\'';
    if (rows >= 0)
        out += u" table %1x%2"_s.arg(rows).arg(columns);
    if (!actions.isEmpty())
        out += u" actions "_s + actions.join(u'/');
    // Bindings are only printed when at least one is not empty, joined with slashes.
    if (const QString keys = keyBindings.join(QString()); !keys.isEmpty())
        out += u" keys "_s + keyBindings.join(u'/');
    return out;
}

// Two spaces of indent per level below the node dump starts from.
QStringList Node::dump(int depth) const
{
    QStringList lines{QString(depth * 2, u' ') + line()};
    for (const Node &child : children)
        lines.append(child.dump(depth + 1));
    return lines;
}

namespace {

// One fixed connection name, so the destructor finds the connection the constructor opened.
const QString launcherConnection = u"kv-a11y-bus-launcher"_s;

// The launcher's one object: the bus's address and the two switches.
class LauncherObject : public QDBusVirtualObject {
public:
    explicit LauncherObject(const QString &address) : m_address(address) {}

    QString introspect(const QString &) const override { return {}; }
    // GetAddress answers with the session bus itself, so the bridge serves its objects there;
    // IsEnabled and ScreenReaderEnabled are always true, alone or through GetAll. Anything else is
    // declined by returning false.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString status = u"org.a11y.Status"_s;
        const QStringList switches{u"IsEnabled"_s, u"ScreenReaderEnabled"_s};
        const QVariantList arguments = message.arguments();
        if (message.interface() == u"org.a11y.Bus"_s && message.member() == u"GetAddress"_s)
            return connection.send(message.createReply(m_address));
        if (message.interface() != u"org.freedesktop.DBus.Properties"_s || arguments.value(0).toString() != status)
            return false;
        if (message.member() == u"Get"_s && switches.contains(arguments.value(1).toString()))
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        if (message.member() == u"GetAll"_s) {
            QVariantMap all;
            for (const QString &name : switches)
                all.insert(name, true);
            return connection.send(message.createReply(all));
        }
        return false;
    }

private:
    QString m_address;
};

// The listened events as the registry hands them out: (bus name, event).
struct ListenedEvent {
    QString bus;
    QString event;
};

// Marshals a listened event as an (ss) structure, the bus name first.
QDBusArgument &operator<<(QDBusArgument &arg, const ListenedEvent &listened)
{
    arg.beginStructure();
    arg << listened.bus << listened.event;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, ListenedEvent &listened)
{
    arg.beginStructure();
    arg >> listened.bus >> listened.event;
    arg.endStructure();
    return arg;
}

} // namespace
} // namespace kv::test::atspi

// Registers the type with the meta-type system, so lists of it can go into a QVariant and onto the
// bus.
Q_DECLARE_METATYPE(kv::test::atspi::ListenedEvent)

namespace kv::test::atspi {
namespace {

// The registry's side that the bridge asks: which events are listened to,
// and whether a listener takes a key (none does).
class RegistryObject : public QDBusVirtualObject {
public:
    // m_listener is the bus name listed as listening to every event.
    explicit RegistryObject(QString listener) : m_listener(std::move(listener)) {}

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Each event kind is listed once, all for the same listener, so the bridge sends these
        // events.
        if (message.interface() == u"org.a11y.atspi.Registry"_s && message.member() == u"GetRegisteredEvents"_s) {
            QList<ListenedEvent> events;
            for (const char *event : {"Focus:", "Object:StateChanged:", "Object:PropertyChange:AccessibleName",
                                      "Object:PropertyChange:AccessibleDescription", "Object:ChildrenChanged:",
                                      "Object:SelectionChanged:", "Object:ActiveDescendantChanged:"})
                events.append({m_listener, QString::fromLatin1(event)});
            return connection.send(message.createReply(QVariant::fromValue(events)));
        }
        // Answers false: no listener takes a key event.
        if (message.interface() == u"org.a11y.atspi.DeviceEventController"_s
            && message.member() == u"NotifyListenersSync"_s)
            return connection.send(message.createReply(false));
        return false;
    }

private:
    QString m_listener;
};

} // namespace

// State shared between the owner and the launcher's thread; thread and context must stay alive
// while anything runs on the thread.
struct BusLauncher::Running {
    QThread thread;
    QObject context; // lives in the thread: what runs there runs through it
    std::unique_ptr<LauncherObject> object;
    std::unique_ptr<RegistryObject> registry;
    // Written by the thread before it says it is ready.
    std::optional<QString> error;
    QSemaphore ready;
};

// Setup runs on the launcher's own thread through the context object, so the connection is served
// there and not by the caller's event loop.
BusLauncher::BusLauncher()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        m_error = u"no session bus"_s;
        return;
    }
    m_running = std::make_unique<Running>();
    Running *running = m_running.get();
    running->context.moveToThread(&running->thread);
    running->thread.start();
    QMetaObject::invokeMethod(&running->context, [running, address] {
        QDBusConnection bus = QDBusConnection::connectToBus(address, launcherConnection);
        // The types are registered before the registry object can be asked for its events.
        qDBusRegisterMetaType<ListenedEvent>();
        qDBusRegisterMetaType<QList<ListenedEvent>>();
        running->object = std::make_unique<LauncherObject>(address);
        running->registry = std::make_unique<RegistryObject>(bus.baseService());
        // The registry first: the bridge asks it as soon as it finds the bus.
        if (!bus.registerVirtualObject(u"/org/a11y/atspi/registry"_s, running->registry.get(),
                                       QDBusConnection::SubPath)
            || !bus.registerService(u"org.a11y.atspi.Registry"_s))
            running->error = u"cannot stand in for the registry: "_s + bus.lastError().message();
        else if (!bus.registerVirtualObject(u"/org/a11y/bus"_s, running->object.get(), QDBusConnection::SingleNode))
            running->error = u"cannot serve /org/a11y/bus: "_s + bus.lastError().message();
        else if (!bus.registerService(u"org.a11y.Bus"_s))
            running->error = u"cannot own org.a11y.Bus: "_s + bus.lastError().message();
        // Released on every path, so the caller's wait ends early even on failure; error is
        // written before it.
        running->ready.release();
    });
    // error is read only after the semaphore was acquired; when the wait times out, error is left
    // unread.
    if (!running->ready.tryAcquire(1, backgroundLimitMs))
        m_error = u"the bus did not answer the launcher within the hang limit"_s;
    else
        m_error = running->error;
}

// Makes no call on the bus: closing the connection gives up its names and
// objects there. A blocking call is timed out by Qt's own D-Bus thread, so
// one made here (and the wait for it) would last for ever once that thread
// or the daemon stalls; the thread's end is waited for within the hang
// limit only.
BusLauncher::~BusLauncher()
{
    // No thread was started when the bus address was missing.
    if (!m_running)
        return;
    Running *running = m_running.get();
    // Unregistering and disconnecting run on the launcher's thread, where the connection was made,
    // and end that thread.
    QMetaObject::invokeMethod(&running->context, [running] {
        {
            QDBusConnection bus(launcherConnection);
            bus.unregisterObject(u"/org/a11y/bus"_s);
            bus.unregisterObject(u"/org/a11y/atspi/registry"_s, QDBusConnection::UnregisterTree);
        }
        running->object.reset();
        running->registry.reset();
        QDBusConnection::disconnectFromBus(launcherConnection);
        running->thread.quit();
    });
    if (!running->thread.wait(QDeadlineTimer(backgroundLimitMs))) {
        // A thread still running cannot be destroyed: it and what it uses
        // are left to the process's end.
        qWarning("the bus launcher's thread did not end within the hang limit");
        (void)m_running.release();
    }
}

// Up to three readings; a fresh Node each time, and only the last attempt's errors are printed.
std::optional<Node> readApplication()
{
    // A window may change while it is read (an object gone between two
    // calls); a second reading then finds it settled.
    QStringList errors;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Node root;
        errors = onBus([&](Session &session) {
            const QString application = session.findApplication();
            if (session.ok())
                root = session.read(application, rootPath);
        });
        if (errors.isEmpty())
            return root;
    }
    qWarning().noquote() << "reading the accessible tree:" << errors.join(u"\n  "_s);
    return std::nullopt;
}

// Only the two signatures that libatspi reads count, one with an object reference as the last
// argument and one with a dictionary.
bool Event::intact() const { return signature == u"siiv(so)"_s || signature == u"siiva{sv}"_s; }

// Only the last part of the interface is shown, such as Object for org.a11y.atspi.Event.Object.
QString Event::line() const
{
    return u"%1.%2 '%3' %4 %5 (%6)"_s.arg(interface.section(u'.', -1), member, kind)
        .arg(detail1)
        .arg(path, signature);
}

// Holds the listener's connection and the events received, for the life of the Listener.
class Listener::Receiver : public QObject {
    Q_OBJECT
public:
    QString name = u"kv-atspi-listener"_s;
    std::optional<QDBusConnection> bus;
    QList<Event> events;
    std::function<void(const Event &)> follow;

public slots:
    // Arguments are read by position: kind, first detail, second detail (skipped) and a value that
    // is kept only when it holds a string.
    void received(const QDBusMessage &message)
    {
        Event event;
        event.interface = message.interface();
        event.member = message.member();
        event.path = message.path();
        event.signature = message.signature();
        const QVariantList arguments = message.arguments();
        event.kind = arguments.value(0).toString();
        event.detail1 = arguments.value(1).toInt();
        if (const QVariant value = arguments.value(3).value<QDBusVariant>().variant();
            value.userType() == QMetaType::QString)
            event.text = value.toString();
        events.append(event);
        if (follow)
            follow(event);
    }
};

// Empty service and path match any sender and object, for the Object, Focus and Window event
// interfaces.
Listener::Listener() : m_receiver(std::make_unique<Receiver>())
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    m_receiver->bus.emplace(QDBusConnection::connectToBus(address, m_receiver->name));
    for (const char *kind : {"Object", "Focus", "Window"})
        if (!m_receiver->bus->connect(QString(), QString(), u"org.a11y.atspi.Event."_s + QString::fromLatin1(kind),
                                      QString(), m_receiver.get(), SLOT(received(QDBusMessage))))
            qWarning().noquote() << "cannot listen to" << kind << "events:" << m_receiver->bus->lastError().message();
}

// The connection goes first, so no new signals arrive while the queue is flushed.
Listener::~Listener()
{
    m_receiver->bus.reset();
    QDBusConnection::disconnectFromBus(m_receiver->name);
    // Signals still queued for the receiver are delivered now. Left queued,
    // they are deleted with the receiver, and on a loaded machine one of
    // them was seen to post an event from inside Qt 6.4's removal of posted
    // events and wait for ever on the lock that removal holds.
    QCoreApplication::sendPostedEvents(m_receiver.get());
}

QList<Event> Listener::events() const { return m_receiver->events; }
// Called for each event as it arrives, after it has been recorded.
void Listener::follow(std::function<void(const Event &)> follow) { m_receiver->follow = std::move(follow); }
void Listener::clear() { m_receiver->events.clear(); }

QString Listener::dump() const
{
    QStringList lines;
    for (const Event &event : std::as_const(m_receiver->events))
        lines.append(event.line());
    return lines.join(u'\n');
}

namespace {

// AT-SPI's names of its states, by number (atspi-constants.h).
constexpr const char *stateNamesByNumber[] = {
    "invalid",    "active",          "armed",          "busy",         "checked",     "collapsed",
    "defunct",    "editable",        "enabled",        "expandable",   "expanded",    "focusable",
    "focused",    "has-tooltip",     "horizontal",     "iconified",    "modal",       "multi-line",
    "multiselectable", "opaque",     "pressed",        "resizable",    "selectable",  "selected",
    "sensitive",  "showing",         "single-line",    "stale",        "transient",   "vertical",
    "visible",    "manages-descendants", "indeterminate", "required",  "truncated",   "animated",
    "invalid-entry", "supports-autocompletion", "selectable-text", "is-default", "visited", "checkable",
    "has-popup",  "read-only",
};

// A state's number is its index in the table; an unknown name gives nothing.
std::optional<uint> stateNumber(const QString &name)
{
    for (uint i = 0; i < std::size(stateNamesByNumber); ++i)
        if (name == QLatin1String(stateNamesByNumber[i]))
            return i;
    return std::nullopt;
}

// The index of transient in the table above.
constexpr uint transientState = 28;
// State values are used here as AT-SPI state numbers.
constexpr quint64 bit(State s) { return quint64(1) << uint(s); }
// The states compared with what the bus says: those that follow data, and
// those that follow the keyboard, the hover or a tab.
constexpr quint64 comparedStates = bit(State::checked) | bit(State::expanded) | bit(State::collapsed)
                                   | bit(State::selected) | bit(State::focused);

// Names only the compared states that are set; others are left out even when present.
QString statesLine(quint64 states)
{
    QStringList out;
    for (uint i = 0; i < std::size(stateNamesByNumber); ++i)
        if (comparedStates & states & (quint64(1) << i))
            out.append(QLatin1String(stateNamesByNumber[i]));
    return u'[' + out.join(u", "_s) + u']';
}

} // namespace

// Every event heard goes through hear, so the cache follows the bus between readings.
Reader::Reader()
{
    m_listener.follow([this](const Event &event) { hear(event); });
}

// A name or description event sets the kept text of its path, making an entry even for a path
// never read.
void Reader::hear(const Event &event)
{
    // libatspi drops what it cannot read, and keeps nothing of it.
    if (!event.intact() || !event.interface.endsWith(u".Object"_s))
        return;
    if (event.member == u"PropertyChange"_s
        && (event.kind == u"accessible-name"_s || event.kind == u"accessible-description"_s)) {
        std::optional<QString> &text =
            event.kind == u"accessible-name"_s ? m_kept[event.path].name : m_kept[event.path].description;
        text = event.text; // none: forgotten, read again when next asked
        return;
    }
    // State changes only apply to a path whose states were already kept and to a known state name;
    // a first detail of 1 sets the bit and 0 clears it, so focused with 1 sets bit 12.
    if (event.member == u"StateChanged"_s) {
        const auto it = m_kept.find(event.path);
        const std::optional<uint> state = stateNumber(event.kind);
        if (it == m_kept.end() || !it->states || !state)
            return;
        const quint64 mask = quint64(1) << *state;
        *it->states = event.detail1 ? (*it->states | mask) : (*it->states & ~mask);
    }
}

// Transient objects are dropped from the cache and keep what was read; others take the cache's
// name, description and states, filled from this reading where nothing was kept yet. Children are
// visited in both cases.
void Reader::keep(Node &node)
{
    if (node.states & (quint64(1) << transientState)) {
        m_kept.remove(node.path);
    } else {
        // What it kept, it says again; what it did not, it keeps now.
        Kept &kept = m_kept[node.path];
        if (!kept.name)
            kept.name = node.name;
        if (!kept.description)
            kept.description = node.description;
        if (!kept.states)
            kept.states = node.states;
        node.name = *kept.name;
        node.description = *kept.description;
        node.states = *kept.states;
    }
    for (Node &child : node.children)
        keep(child);
}

// Reads the whole tree and passes it through the cache, so the result shows what a listener would
// know.
std::optional<Node> Reader::application()
{
    std::optional<Node> root = readApplication();
    if (root)
        keep(*root);
    return root;
}

std::optional<Node> Reader::object(const QString &path)
{
    std::optional<Node> node = readObject(path);
    if (node)
        keep(*node);
    return node;
}

// A fresh reading, left outside the cache, is compared with what was kept: names, descriptions and
// only the compared states. Paths never kept are skipped.
QStringList Reader::stale()
{
    const std::optional<Node> now = readApplication();
    if (!now)
        return {u"the tree cannot be read"_s};
    QStringList out;
    for (const Node *node : now->all()) {
        const auto it = m_kept.constFind(node->path);
        if (it == m_kept.constEnd())
            continue;
        if (it->name && *it->name != node->name)
            out.append(u"%1: heard '%2'"_s.arg(node->line(), *it->name));
        if (it->description && *it->description != node->description)
            out.append(u"%1: heard description '%2'"_s.arg(node->line(), *it->description));
        if (it->states && (*it->states & comparedStates) != (node->states & comparedStates))
            out.append(u"%1: heard %2"_s.arg(node->line(), statesLine(*it->states)));
    }
    return out;
}

// One attempt, and the object alone: its children are not read.
std::optional<Node> readObject(const QString &path)
{
    Node node;
    const QStringList errors = onBus([&](Session &session) {
        const QString application = session.findApplication();
        if (session.ok())
            node = session.read(application, path, 0, true);
    });
    if (!errors.isEmpty()) {
        qWarning().noquote() << "reading" << path << ":" << errors.join(u"\n  "_s);
        return std::nullopt;
    }
    return node;
}

// Paths whose role cannot be read or differs are skipped without an error, and so are names that
// cannot be read; only a failure to find the application is printed.
QStringList namesInRole(const QStringList &paths, Role role)
{
    QStringList names;
    const QStringList errors = onBus([&](Session &session) {
        const QString application = session.findApplication();
        if (!session.ok())
            return;
        for (const QString &path : paths) {
            const QDBusMessage reply = session.call(application, path, accessibleInterface, u"GetRole"_s);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toUInt() != uint(role))
                continue;
            const QDBusMessage name = session.call(application, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                                   {accessibleInterface, u"Name"_s});
            if (name.type() == QDBusMessage::ReplyMessage)
                names.append(name.arguments().value(0).value<QDBusVariant>().variant().toString());
        }
    });
    if (!errors.isEmpty())
        qWarning().noquote() << "reading names:" << errors.join(u"\n  "_s);
    return names;
}

// The action is called by its position in the node's list; an action the node does not list fails
// without any call on the bus.
bool doAction(const Node &node, const QString &action)
{
    const qsizetype index = node.actions.indexOf(action);
    if (index < 0)
        return false;
    bool done = false;
    const QStringList errors = onBus([&](Session &session) {
        const QString application = session.findApplication();
        if (session.ok())
            done = session.answer(application, node.path, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {int(index)}).toBool();
    });
    if (!errors.isEmpty())
        qWarning().noquote() << "doing" << action << "on" << node.line() << ":" << errors.join(u"\n  "_s);
    return errors.isEmpty() && done;
}

// Looks only among the application's direct children, for an exact name.
const Node *window(const Node &application, const QString &name)
{
    for (const Node &child : application.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

// Same test as in the in-process tree, on what the bus reports: focusable, with a name that is
// blank after trimming.
QStringList unnamedFocusable(const Node &root)
{
    QStringList out;
    for (const Node *node : root.all())
        if (node->has(State::focusable) && node->name.trimmed().isEmpty())
            out.append(node->line());
    return out;
}

// Writes only when KV_ATSPI_DUMP names a folder; the folder is made if needed and an earlier file
// of the same name is overwritten.
void dumpIfAsked(const Node &root, const QString &file)
{
    const QString folder = qEnvironmentVariable("KV_ATSPI_DUMP");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile out(folder + u'/' + file + u".txt"_s);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((root.dump().join(u'\n') + u'\n').toUtf8());
}

} // namespace kv::test::atspi

#include "AtSpiTree.moc"
