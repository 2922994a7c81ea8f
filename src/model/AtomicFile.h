#pragma once

#include "model/Failure.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace kv {

// Writes a file whole and atomically (a temporary beside it, then a rename),
// optionally with the given permissions set before the rename.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace kv
