#pragma once

#include "model/Failure.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kv {

// One secret item in the desktop's secure credential store (Secret Service
// or KWallet, through QtKeychain). Never falls back to a plain file: when no
// keyring answers, every operation fails with `unavailableText()`.
class CredentialStore {
public:
    explicit CredentialStore(QString service = QStringLiteral("Kestrelview"),
                             QString key = QStringLiteral("token"));

    // The stored secret; nothing when the item does not exist.
    QCoro::Task<Result<std::optional<QString>>> read() const;
    // Stores the secret, replacing an earlier value.
    QCoro::Task<Result<void>> write(QString secret) const;
    // Removes the item; an item that does not exist counts as removed.
    QCoro::Task<Result<void>> remove() const;

    // The user-visible text of a keyring that cannot be reached.
    static QString unavailableText();
    static QString deniedText();

private:
    QString m_service;
    QString m_key;
};

} // namespace kv
