// The credential store against a real Secret Service (a throw-away keyring).
#include "platform/CredentialStore.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace kv;
using kv::test::await;

// Runs the credential store against a live keyring, using await to block on each asynchronous
// read, write and remove. Each result has two layers: the outer value must be present and the
// inner one must hold success. A successful read holds an optional string that is empty when no
// item exists. Each slot removes what it wrote, so the first read of a later run still finds
// nothing.
class TestCredentialStore : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        const CredentialStore store(QStringLiteral("Kestrelview"), QStringLiteral("test-item"));
        auto missing = await(store.read());
        QVERIFY(missing);
        // On failure the message carries the error's text instead of a bare false.
        QVERIFY2(missing->has_value(), qPrintable(missing->has_value() ? QString() : missing->error().text));
        QCOMPARE(**missing, std::optional<QString>());

        auto written = await(store.write(QStringLiteral("s3cret")));
        QVERIFY(written && written->has_value());
        auto read = await(store.read());
        QVERIFY(read && read->has_value());
        QCOMPARE(**read, std::optional<QString>(QStringLiteral("s3cret")));

        // A second write replaces the stored value rather than failing on an existing item.
        QVERIFY(await(store.write(QStringLiteral("second")))->has_value());
        QCOMPARE(**await(store.read()), std::optional<QString>(QStringLiteral("second")));

        QVERIFY(await(store.remove())->has_value());
        QCOMPARE(**await(store.read()), std::optional<QString>());
        // Removing what is not there is not a failure.
        QVERIFY(await(store.remove())->has_value());
    }

    void itemsAreSeparate()
    {
        const CredentialStore a(QStringLiteral("Kestrelview"), QStringLiteral("a"));
        const CredentialStore b(QStringLiteral("Kestrelview"), QStringLiteral("b"));
        QVERIFY(await(a.write(QStringLiteral("one")))->has_value());
        // The two stores share the first constructor argument and differ only in the second, yet a
        // write to a leaves b empty.
        QCOMPARE(**await(b.read()), std::optional<QString>());
        QVERIFY(await(a.remove())->has_value());
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore_keyring.moc"
