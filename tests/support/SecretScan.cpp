/*
 * Searches the regular files below the caller's roots, and below the home, XDG and TMPDIR folders
 * set in the environment, for a byte sequence. Each file is read whole, and each path that holds
 * the sequence is returned once.
 */
#include "support/SecretScan.h"

#include "support/TestSupport.h"

#include <QDirIterator>

namespace kv::test {

QStringList filesHolding(const QByteArray &secret, const QStringList &extraRoots)
{
    QStringList roots = extraRoots;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        if (qEnvironmentVariableIsSet(name))
            roots.append(qEnvironmentVariable(name));
    QStringList found;
    for (const QString &root : std::as_const(roots)) {
        // Regular files only: reading a pipe would block.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Overlapping roots, such as an XDG folder inside HOME, visit one file twice; this
            // check keeps the list free of duplicates.
            if (readFile(path).contains(secret) && !found.contains(path))
                found.append(path);
        }
    }
    return found;
}

} // namespace kv::test
