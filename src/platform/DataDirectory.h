#pragma once

#include <QString>

namespace kv {

// The folder that holds the application's own files (lists, cached catalogue,
// account file): the folder named by KESTRELVIEW_DATA_DIR when that variable
// is present (even empty), otherwise ~/.local/share/Kestrelview. Looked up
// anew on every call and created, with missing parents, when it does not
// exist; a folder that cannot be made is not reported (reads of its files
// then fail like missing files).
QString dataDirectory();
// ~/.local/share/Kestrelview (by the XDG data home): the data folder when
// KESTRELVIEW_DATA_DIR is not set. Neither looked for nor created.
QString defaultDataDirectory();

// `name` inside the data folder.
QString dataFilePath(const QString &name);

} // namespace kv
