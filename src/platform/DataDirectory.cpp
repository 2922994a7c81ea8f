#include "platform/DataDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace kv {

namespace {
const QString folderName = QStringLiteral("Kestrelview");
}

QString defaultDataDirectory()
{
    // Not AppDataLocation: that appends the organisation and the
    // executable's name, which differ between the application and tests.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(folderName);
}

QString dataDirectory()
{
    const QString path = qEnvironmentVariableIsSet("KESTRELVIEW_DATA_DIR") ? qEnvironmentVariable("KESTRELVIEW_DATA_DIR")
                                                                           : defaultDataDirectory();
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

QString dataFilePath(const QString &name) { return QDir(dataDirectory()).filePath(name); }

} // namespace kv
