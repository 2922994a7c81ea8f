#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::test {

// The regular files below the throw-away home, the XDG folders, TMPDIR and
// `extraRoots` that hold `secret` in plain text.
QStringList filesHolding(const QByteArray &secret, const QStringList &extraRoots = {});

} // namespace kv::test
