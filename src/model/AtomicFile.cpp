#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())));
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return fail(Failure::file(QStringLiteral("Couldn’t set the permissions of %1").arg(QFileInfo(path).fileName())));
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())));
    return {};
}

} // namespace kv
