#pragma once

#include <QString>

namespace kv {

// Trims tabs and Unicode space separators from both ends, and line breaks
// too when asked. QString::trimmed() would always take the line breaks.
QString trimmedSpaces(const QString &text, bool lineBreaks);

} // namespace kv
