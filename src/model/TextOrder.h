#pragma once

#include <QStringView>

namespace kv {

// Text order by Unicode code point, case-sensitive, without locale rules.
// QString's operator< compares UTF-16 units, which would put characters
// above U+FFFF before those in U+E000..U+FFFF.
bool codePointLess(QStringView a, QStringView b);

} // namespace kv
