/*
 * Runs AccountSync end to end against an in-process fake session API and a fake settings document
 * server, through an AccountService that is signed in from a stored credential. init builds fresh
 * fakes for each test, seeds the server with webDocument, and records every onChange and onStatus
 * call, while cleanup tears everything down again. Tests enqueue edits, flush or pull, and then
 * inspect the PUT requests (their If-Match headers and bodies), the stored document and the
 * recorded callbacks. Together they check debouncing, replay after a conflict, version tag
 * handling, sign-out and stop.
 */
#include "account/AccountService.h"
#include "account/AccountSync.h"
#include "model/Json.h"
#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "support/FakeSettingsDocument.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Fault = FakeSettingsDocument::Fault;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

namespace {

// A document as the web front end leaves it: keys this app does not know,
// explicit nulls, numbers of every kind.
const QJsonObject webDocument = json::parseObject(R"({
    "theme": {"accent": null, "font": "serif"},
    "flags": [1, 2.5, true, null],
    "activeSetId": "set_web_1",
    "updatedAt": 3000,
    "comparisonSets": {
        "set_web_1": {"id": "set_web_1", "name": "Web list", "selectedTickers": ["AAPL", "MSFT"],
                      "benchmark": "QQQ", "preset": "6M", "start": null, "end": null,
                      "importantPeriod": null, "createdAt": 1000, "lastModifiedAt": 2000,
                      "lastAccessedAt": 3000, "chartView": "scatter", "legendStates": {"AAPL": false}}
    }
})").value();

// The fixed local list id and the remote set id the engine is expected to give it.
const QUuid localId = QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
const QString localSetId = u"set_mac_e621e1f8"_s;

QJsonObject setOf(const QJsonObject &doc, const QString &id)
{
    return doc.value("comparisonSets"_L1).toObject().value(id).toObject();
}

// Wraps a tag in double quotes, the form an If-Match header carries, so tests can compare the raw
// header bytes.
QByteArray quoted(const QString &tag) { return '"' + tag.toLatin1() + '"'; }

// A one-ticker list created at time 5000 under localId; tests pass a name only when the default
// does not suit them.
AccountSync::Create createOp(const QString &name = u"Mine"_s)
{
    return AccountSync::Create{localId, name, {u"NVDA"_s}, Timeframe::oneYear, u"SPY"_s, 5000};
}

// The same text is expected both as the account's lastError and inside the engine's status error.
const QString signedOutText = u"You were signed out. Sign in again to keep syncing."_s;

} // namespace

class TestAccountSync : public QObject {
    Q_OBJECT

    struct Status {
        // One recorded onStatus call. The defaulted equality lets whole sequences of calls be
        // compared in a single QCOMPARE.
        bool busy;
        std::optional<QString> error;
        bool operator==(const Status &) const = default;
    };

    // Declared in dependency order; cleanup resets them in reverse so each object goes before what
    // it uses.
    std::unique_ptr<TempDataDir> m_dataDir;
    std::unique_ptr<FakeSessionApi> m_api;
    std::unique_ptr<FakeSettingsDocument> m_doc;
    std::unique_ptr<AccountService> m_account;
    std::unique_ptr<AccountSync> m_sync;
    // Each onChange payload is appended in order, so last() is the newest view of the lists.
    QList<QList<ComparisonList>> m_reported;
    QList<Status> m_statuses;

    QList<FakeSettingsDocument::Received> puts() const { return m_doc->received("PUT"); }
    // The engine's wait before an upload.
    QTimer *uploadDelay() const
    {
        // Relies on the engine naming its upload timer "uploadDelay"; the assertion catches a
        // lookup that finds nothing.
        auto *timer = m_sync->findChild<QTimer *>(QStringLiteral("uploadDelay"));
        Q_ASSERT(timer);
        return timer;
    }
    QList<QByteArray> ifMatches() const
    {
        QList<QByteArray> out;
        // "(none)" stands for a PUT sent without an If-Match header, so such uploads still show up
        // in the list.
        for (const auto &put : puts())
            out.append(put.ifMatch.value_or("(none)"));
        return out;
    }

    void pullOk()
    {
        // The await must produce a result, and that result must hold a value; otherwise the
        // failure text from the error is reported.
        const auto pulled = await(m_sync->pull());
        QVERIFY(pulled);
        QVERIFY2(pulled->has_value(), qPrintable(pulled->has_value() ? QString() : pulled->error().text));
    }

    // The local id the engine gave the web's set.
    QUuid webListId() const
    {
        // Looks only at the latest report. With no reports yet, value() gives an empty list and
        // the function returns a null UUID.
        for (const ComparisonList &list : m_reported.value(m_reported.size() - 1))
            if (list.name == "Web list"_L1)
                return list.id;
        return {};
    }

    static bool holds(const QList<ComparisonList> &lists, const QUuid &id)
    {
        return std::any_of(lists.cbegin(), lists.cend(), [&](const ComparisonList &l) { return l.id == id; });
    }

private slots:
    void init()
    {
        // Every test starts from a new data directory, server, document and engine, so no tag or
        // queued edit leaks between tests.
        m_dataDir = std::make_unique<TempDataDir>();
        m_api = std::make_unique<FakeSessionApi>();
        QVERIFY(m_api->listen());
        m_api->issueToken(u"token-1"_s);
        m_doc = std::make_unique<FakeSettingsDocument>(*m_api);
        m_doc->setDocument(webDocument); // tag v2

        // The token is stored first so that AccountService can restore a session from it. The
        // engine is only built once the restore has finished in the signedIn state.
        const CredentialStore keyring(u"Kestrelview"_s, u"sync-test"_s);
        const auto stored = await(keyring.write(u"token-1"_s));
        QVERIFY(stored && stored->has_value());
        m_account = std::make_unique<AccountService>(Endpoints{m_api->origin(), m_api->origin()}, keyring);
        QVERIFY(await(m_account->restored()));
        QCOMPARE(m_account->status(), AccountService::Status::signedIn);

        m_sync = std::make_unique<AccountSync>(*m_account);
        m_reported.clear();
        m_statuses.clear();
        // The callbacks are attached right after construction, so every later report and status
        // change is recorded.
        m_sync->onChange = [this](const QList<ComparisonList> &lists) { m_reported.append(lists); };
        m_sync->onStatus = [this](bool busy, const std::optional<QString> &error) {
            m_statuses.append({busy, error});
        };
    }

    void cleanup()
    {
        m_sync.reset();
        m_account.reset();
        m_doc.reset();
        m_api.reset();
        m_dataDir.reset();
    }

    // Three edits within the debounce must go up as one PUT based on tag v2. All three must show
    // locally at once: four reports, one from the pull and one per edit.
    void burstOfEditsGoesUpOnce()
    {
        pullOk();
        const QUuid web = webListId();

        // Each edit starts the wait again: found far off, it is back at
        // the debounce after the next edit.
        m_sync->enqueue(AccountSync::Rename{web, u"Renamed"_s, 6000});
        QTimer *wait = uploadDelay();
        QVERIFY(wait->isActive());
        // Stretching the wait to a minute makes the reset visible: the next enqueue must put the
        // interval back to the debounce.
        wait->start(60000);
        m_sync->enqueue(AccountSync::SetTickers{web, {u"AAPL"_s, u"TSLA"_s}, 6300});
        QCOMPARE(std::chrono::milliseconds(wait->interval()), AccountSync::debounce);
        wait->start(60000);
        m_sync->enqueue(AccountSync::SetBenchmark{web, u"DIA"_s, 6600});
        QCOMPARE(std::chrono::milliseconds(wait->interval()), AccountSync::debounce);
        QSignalSpy waited(wait, &QTimer::timeout);
        QCOMPARE(puts().size(), 0);
        // Each edit showed at once.
        QCOMPARE(m_reported.size(), 4);
        QCOMPARE(m_reported.last().first().benchmark, u"DIA"_s);

        // The single upload must come from the timer firing, which the spy counts.
        QTRY_COMPARE_WITH_TIMEOUT(puts().size(), 1, backgroundLimitMs);
        QCOMPARE(waited.size(), 1); // it went once the wait was over
        QCOMPARE(puts().first().ifMatch, quoted(u"v2"_s));
        const QJsonObject set = setOf(puts().first().document(), u"set_web_1"_s);
        QCOMPARE(set.value("name"_L1).toString(), u"Renamed"_s);
        QCOMPARE(set.value("selectedTickers"_L1).toArray(), QJsonArray({u"AAPL"_s, u"TSLA"_s}));
        QCOMPARE(set.value("benchmark"_L1).toString(), u"DIA"_s);
        QCOMPARE(set.value("lastModifiedAt"_L1).toDouble(), 6600.0);

        QTRY_VERIFY_WITH_TIMEOUT(!m_sync->isPushing(), backgroundLimitMs);
        QCOMPARE(puts().size(), 1);
        QVERIFY(m_sync->pending().isEmpty());
        QCOMPARE(m_sync->etag(), m_doc->tag());
        // Two busy/idle pairs: one for the pull and one for the upload.
        QCOMPARE(m_statuses, (QList<Status>{{true, {}}, {false, {}}, {true, {}}, {false, {}}}));
    }

    // Edits still queued when a pull lands go up at once, not after the debounce.
    void pullWithQueuedEditsUploadsAtOnce()
    {
        pullOk();
        const QUuid web = webListId();
        m_sync->enqueue(AccountSync::Rename{web, u"Queued"_s, 6000});
        pullOk();
        QCOMPARE(puts().size(), 0);
        // The pull has started the upload or set it going without the
        // debounce: the delay's state says so, whatever the machine's speed.
        QVERIFY(m_sync->isPushing() || !puts().isEmpty()
                || (uploadDelay()->isActive() && std::chrono::milliseconds(uploadDelay()->interval()) < AccountSync::debounce));
        QTRY_VERIFY_WITH_TIMEOUT(m_sync->isPushing() || !puts().isEmpty(), backgroundLimitMs);
        // flush waits for the upload to finish, so exactly one PUT must have carried the queued
        // rename.
        QVERIFY(await(m_sync->flush()));
        QCOMPARE(puts().size(), 1);
        QCOMPARE(setOf(m_doc->document(), u"set_web_1"_s).value("name"_L1).toString(), u"Queued"_s);
    }

    // Without an ETag a pull starts from "0"; an accepted upload without one
    // keeps the tag it was sent with.
    void repliesWithoutATag()
    {
        // An untagged GET leaves "0" as the engine's tag. The next ordinary pull picks up v2.
        m_doc->failNext("GET", Fault::Untagged);
        pullOk();
        QCOMPARE(m_sync->etag(), u"0"_s);
        pullOk();
        QCOMPARE(m_sync->etag(), u"v2"_s);

        // An accepted but untagged PUT must leave the tag at v2, clear the queue and adopt the
        // document it sent as the server copy.
        m_doc->failNext("PUT", Fault::Untagged);
        m_sync->enqueue(AccountSync::Rename{webListId(), u"Untagged"_s, 6000});
        QVERIFY(await(m_sync->flush()));
        QCOMPARE(ifMatches(), QList<QByteArray>{quoted(u"v2"_s)});
        QCOMPARE(m_sync->etag(), u"v2"_s);
        QVERIFY(m_sync->pending().isEmpty());
        QCOMPARE(m_sync->serverDocument(), m_doc->document());
    }

    void editDuringUploadGoesInTheNextOne()
    {
        pullOk();
        const QUuid web = webListId();
        // When the first PUT arrives, this enqueues a rename that the body already in flight
        // cannot contain.
        connect(m_doc.get(), &FakeSettingsDocument::requestArrived, this, [&](const QByteArray &method) {
            if (method == "PUT" && puts().size() == 1)
                m_sync->enqueue(AccountSync::Rename{web, u"Made meanwhile"_s, 7000});
        });
        m_sync->enqueue(AccountSync::SetTickers{web, {u"IBM"_s}, 6000});
        QVERIFY(await(m_sync->flush()));

        // The second upload follows at once in the same loop, with the tag of the first reply.
        QCOMPARE(ifMatches(), (QList<QByteArray>{quoted(u"v2"_s), quoted(u"v3"_s)}));
        QCOMPARE(setOf(puts()[0].document(), u"set_web_1"_s).value("name"_L1).toString(), u"Web list"_s);
        const QJsonObject second = setOf(puts()[1].document(), u"set_web_1"_s);
        QCOMPARE(second.value("name"_L1).toString(), u"Made meanwhile"_s);
        QCOMPARE(second.value("selectedTickers"_L1).toArray(), QJsonArray({u"IBM"_s}));
        QVERIFY(m_sync->pending().isEmpty());
        QCOMPARE(m_sync->etag(), u"v4"_s);
        QCOMPARE(m_sync->serverDocument(), m_doc->document());
        QCOMPARE(m_statuses, (QList<Status>{{true, {}}, {false, {}}, {true, {}}, {false, {}}}));
    }

    void firstUploadBeforeAnyPull()
    {
        // Before any pull the engine has no tag and no last sync time.
        QVERIFY(!m_sync->lastSynced());
        m_sync->enqueue(createOp());
        QVERIFY(await(m_sync->flush()));

        // "0" is refused; the conflict brings the document, and the create is replayed onto it.
        QCOMPARE(ifMatches(), (QList<QByteArray>{quoted(u"0"_s), quoted(u"v2"_s)}));
        const QJsonObject stored = m_doc->document();
        QCOMPARE(setOf(stored, u"set_web_1"_s), setOf(webDocument, u"set_web_1"_s));
        QCOMPARE(setOf(stored, localSetId).value("name"_L1).toString(), u"Mine"_s);
        QCOMPARE(stored.value("theme"_L1), webDocument.value("theme"_L1));
        QCOMPARE(stored.value("flags"_L1), webDocument.value("flags"_L1));
        QCOMPARE(stored.value("activeSetId"_L1).toString(), u"set_web_1"_s);
        QVERIFY(m_sync->lastSynced());
        QCOMPARE(m_statuses.last(), (Status{false, {}}));
    }

    void conflictKeepsWebAndLocalEdits()
    {
        pullOk();
        const QUuid web = webListId();
        // The web changes the stored document behind the engine's back, so the engine's v2 is
        // stale when it uploads.
        m_doc->editOnWeb([](QJsonObject &doc) {
            QJsonObject sets = doc.value("comparisonSets"_L1).toObject();
            QJsonObject set = sets.value("set_web_1"_L1).toObject();
            set.insert("name"_L1, u"Renamed on the web"_s);
            sets.insert("set_web_1"_L1, set);
            sets.insert("set_web_2"_L1, QJsonObject{{"name"_L1, u"Second"_s}});
            doc.insert("comparisonSets"_L1, sets);
        });
        m_sync->enqueue(AccountSync::SetTickers{web, {u"AMD"_s}, 8000});
        m_sync->enqueue(createOp());
        QVERIFY(await(m_sync->flush()));

        // The first PUT fails with v2. Both queued edits are replayed onto the web's version and
        // sent with v3, so the web's rename, the local ticker change, the web's new set and
        // untouched fields like chartView all end up stored.
        QCOMPARE(ifMatches(), (QList<QByteArray>{quoted(u"v2"_s), quoted(u"v3"_s)}));
        const QJsonObject stored = m_doc->document();
        const QJsonObject set = setOf(stored, u"set_web_1"_s);
        QCOMPARE(set.value("name"_L1).toString(), u"Renamed on the web"_s);
        QCOMPARE(set.value("selectedTickers"_L1).toArray(), QJsonArray({u"AMD"_s}));
        QCOMPARE(set.value("chartView"_L1).toString(), u"scatter"_s);
        QVERIFY(!setOf(stored, u"set_web_2"_s).isEmpty());
        QVERIFY(!setOf(stored, localSetId).isEmpty());
        QCOMPARE(m_sync->etag(), m_doc->tag());
        // The lists show all three, the web list under the id it had.
        const QList<ComparisonList> lists = m_reported.last();
        QCOMPARE(lists.size(), 3);
        // The web list keeps the local UUID it was given at the first pull, so the id stays the
        // same across the merge.
        QVERIFY(holds(lists, web) && holds(lists, localId));
    }

    void conflictsBeyondTheLimitKeepTheEdits()
    {
        pullOk();
        // Four conflicts in a row: the engine stops after the fourth PUT, reports the 409 and
        // keeps the create queued. The local list still shows it, but the server does not have it.
        for (int i = 0; i < 4; ++i)
            m_doc->failNext("PUT", Fault::Conflict);
        m_sync->enqueue(createOp());
        QVERIFY(await(m_sync->flush()));

        QCOMPARE(puts().size(), 4);
        QCOMPARE(m_statuses.last(),
                 (Status{false, u"Couldn't save to your account: The account server returned 409."_s}));
        QCOMPARE(m_sync->pending().size(), 1);
        QCOMPARE(m_sync->etag(), m_doc->tag()); // the fourth reply's tag stays adopted
        QVERIFY(holds(m_reported.last(), localId));
        QVERIFY(setOf(m_doc->document(), localSetId).isEmpty());

        // The kept edit goes up with the next upload.
        QVERIFY(await(m_sync->flush()));
        QCOMPARE(puts().size(), 5);
        QVERIFY(m_sync->pending().isEmpty());
        QVERIFY(!setOf(m_doc->document(), localSetId).isEmpty());
        QCOMPARE(m_statuses.last(), (Status{false, {}}));
    }

    void signedOutStopsTheEngine_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("text");
        QTest::newRow("pull") << false << signedOutText;
        // A failed upload wraps the sign-out text in the same prefix used for other upload errors.
        QTest::newRow("upload") << true << u"Couldn't save to your account: "_s + signedOutText;
    }

    void signedOutStopsTheEngine()
    {
        QFETCH(bool, upload);
        QFETCH(QString, text);
        pullOk();
        // The fake API now rejects every request, which signs the account out and stops the
        // engine.
        m_api->setRejectAll(true);
        if (upload) {
            m_sync->enqueue(createOp());
            QVERIFY(await(m_sync->flush()));
        } else {
            const auto pulled = await(m_sync->pull());
            QVERIFY(pulled && !pulled->has_value());
        }
        QCOMPARE(m_account->status(), AccountService::Status::signedOut);
        QCOMPARE(m_account->lastError(), signedOutText);
        QCOMPARE(m_statuses.last(), (Status{false, text}));
        QVERIFY(m_sync->isStopped());

        // After the stop, enqueue, flush and pull still complete, but they send no requests and
        // make no callbacks.
        const qsizetype requests = m_api->server().requests().size();
        const qsizetype calls = m_statuses.size() + m_reported.size();
        m_sync->enqueue(AccountSync::Touch{localId, 9000});
        QVERIFY(await(m_sync->flush()));
        QVERIFY(await(m_sync->pull()));
        QCOMPARE(m_api->server().requests().size(), requests);
        QCOMPARE(m_statuses.size() + m_reported.size(), calls);
    }

    // A 409 without the document must not pair the new tag with the old
    // document: that upload would overwrite the web's edit.
    void conflictWithoutDocumentFetchesIt()
    {
        pullOk();
        const QUuid web = webListId();
        m_doc->editOnWeb([](QJsonObject &doc) { doc.insert("theme"_L1, u"dark"_s); });
        // A conflict reply without a document makes the engine fetch the document with a GET
        // before retrying. The final PUT uses that fetch's tag, v4, and keeps the web's theme
        // change.
        m_doc->failNext("PUT", Fault::ConflictNoDocument);
        m_sync->enqueue(AccountSync::SetPreset{web, Timeframe::fiveYear, 8000});
        QVERIFY(await(m_sync->flush()));

        QList<QByteArray> methods;
        for (const auto &r : m_doc->received())
            methods.append(r.method);
        QCOMPARE(methods, (QList<QByteArray>{"GET", "PUT", "GET", "PUT"}));
        QCOMPARE(puts().last().ifMatch, quoted(u"v4"_s));
        const QJsonObject stored = m_doc->document();
        QCOMPARE(stored.value("theme"_L1).toString(), u"dark"_s);
        QCOMPARE(setOf(stored, u"set_web_1"_s).value("preset"_L1).toString(), u"5Y"_s);
        QCOMPARE(m_statuses.last(), (Status{false, {}}));
    }

    // A 200 whose body is no document is a failed pull, not an empty account.
    void unreadablePullKeepsTheDocument()
    {
        pullOk();
        const QUuid web = webListId();
        const qsizetype reports = m_reported.size();
        // A readable-looking 200 with an unusable body must fail with Unreadable. It must leave
        // the lists, the server copy and the tag as they were.
        m_doc->failNext("GET", Fault::Unreadable);
        const auto pulled = await(m_sync->pull());
        QVERIFY(pulled && !pulled->has_value());
        QCOMPARE(pulled->error().kind, Failure::Kind::Unreadable);
        QCOMPARE(m_statuses.last(), (Status{false, pulled->error().text}));
        QCOMPARE(m_reported.size(), reports);
        QCOMPARE(m_sync->serverDocument(), webDocument);
        QCOMPARE(m_sync->etag(), u"v2"_s);

        // A later edit is built on the kept document and tag v2, so the web set's other fields
        // stay intact.
        m_sync->enqueue(AccountSync::Touch{web, 9000});
        QVERIFY(holds(m_reported.last(), web));
        QVERIFY(await(m_sync->flush()));
        QCOMPARE(puts().size(), 1);
        QCOMPARE(puts().first().ifMatch, quoted(u"v2"_s));
        const QJsonObject set = setOf(m_doc->document(), u"set_web_1"_s);
        QCOMPARE(set.value("name"_L1).toString(), u"Web list"_s);
        QCOMPARE(set.value("lastAccessedAt"_L1).toDouble(), 9000.0);
    }

    // A pull reply sent before an upload was accepted is older than what the
    // engine now knows.
    void pullReplyOlderThanAnUploadIsDropped()
    {
        // The GET reply is held back 300 ms so that a whole upload, refused "0" then accepted, can
        // finish while the pull is still out.
        m_doc->delayNext("GET", 300);
        auto pulling = m_sync->pull();
        QTRY_COMPARE_WITH_TIMEOUT(m_doc->received("GET").size(), 1, backgroundLimitMs);
        m_sync->enqueue(createOp());
        QVERIFY(await(m_sync->flush()));
        QCOMPARE(puts().size(), 2); // "0", then the tag of the conflict
        const QString accepted = m_doc->tag();
        QCOMPARE(m_sync->etag(), accepted);

        // The late pull still succeeds, but its older reply must not replace the accepted tag or
        // drop the newly created set.
        const auto pulled = await(std::move(pulling));
        QVERIFY(pulled && pulled->has_value());
        QCOMPARE(m_sync->etag(), accepted);
        QVERIFY(!setOf(m_sync->serverDocument(), localSetId).isEmpty());
        QVERIFY(holds(m_reported.last(), localId));
    }

    void stopLeavesNoLaterRequest_data()
    {
        QTest::addColumn<bool>("duringUpload");
        QTest::newRow("edit waiting") << false;
        QTest::newRow("upload out") << true;
    }

    void stopLeavesNoLaterRequest()
    {
        QFETCH(bool, duringUpload);
        pullOk();
        const QUuid web = webListId();
        // stop records how many callbacks had happened by then; none may follow.
        qsizetype callsAtStop = -1;
        const auto stop = [&] {
            m_sync->stop();
            callsAtStop = m_statuses.size() + m_reported.size();
        };
        if (duringUpload) {
            // With the PUT held back, the handler enqueues an edit and stops the engine as soon as
            // the request reaches the server.
            m_doc->delayNext("PUT", 200);
            connect(m_doc.get(), &FakeSettingsDocument::requestArrived, this, [&](const QByteArray &method) {
                // This edit waits for the debounce, and the loop would carry it next.
                m_sync->enqueue(AccountSync::Rename{web, u"Never sent"_s, 7000});
                stop();
            });
            m_sync->enqueue(AccountSync::SetTickers{web, {u"IBM"_s}, 6000});
            auto uploading = m_sync->flush();
            // The second flush joins the loop already running. The stop must release it, while the
            // first flush ends only once the held reply arrives.
            auto waiting = m_sync->flush(); // waits for the running loop
            QTRY_COMPARE_WITH_TIMEOUT(puts().size(), 1, backgroundLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(waiting.isReady(), backgroundLimitMs); // the stop ends the wait
            QVERIFY(await(std::move(uploading))); // ends when the reply it no longer reads comes in
        } else {
            m_sync->enqueue(AccountSync::SetTickers{web, {u"IBM"_s}, 6000});
            stop();
        }

        // Whether the stop came while an edit was waiting or while an upload was out, no timer is
        // left running and nothing more is sent.
        QVERIFY(!uploadDelay()->isActive()); // nothing scheduled goes
        QCOMPARE(puts().size(), duringUpload ? 1 : 0);
        QCOMPARE(m_statuses.size() + m_reported.size(), callsAtStop);
        QVERIFY(m_sync->isStopped());
    }

    void versionTag_data()
    {
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<std::optional<QString>>("tag");
        using H = HeaderList;
        // Header names match in any case. Surrounding spaces and tabs, a W/ prefix and every
        // enclosing quote are removed. A bare token is kept, an empty weak tag gives an empty
        // string, and no ETag header gives nullopt.
        QTest::newRow("strong") << H{{"ETag", R"("abc")"}} << std::optional(u"abc"_s);
        QTest::newRow("weak, spaced") << H{{"etag", " \tW/\"abc\" "}} << std::optional(u"abc"_s);
        QTest::newRow("bare") << H{{"ETAG", "17"}} << std::optional(u"17"_s);
        QTest::newRow("many quotes") << H{{"ETag", R"(""x"")"}} << std::optional(u"x"_s);
        QTest::newRow("empty") << H{{"ETag", R"(W/"")"}} << std::optional(QString());
        QTest::newRow("none") << H{{"Content-Type", "application/json"}} << std::optional<QString>();
    }

    void versionTag()
    {
        QFETCH(HeaderList, headers);
        QFETCH(std::optional<QString>, tag);
        // version reads only the reply's headers here, so a bare reply with status 200 is enough.
        AccountService::Reply reply;
        reply.status = 200;
        reply.headers = headers;
        QCOMPARE(AccountSync::version(reply), tag);
    }
};

// The tests need no GUI, so a non-GUI application object is enough to run them.
QTEST_GUILESS_MAIN(TestAccountSync)
#include "tst_accountsync_keyring.moc"
