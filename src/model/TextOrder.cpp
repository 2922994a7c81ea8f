#include "model/TextOrder.h"

#include <algorithm>

namespace kv {

namespace {
// Moves surrogates above the rest of the BMP so that unit order is code-point order.
char16_t fixup(char16_t u)
{
    if (u >= 0xD800 && u <= 0xDFFF)
        return u + 0x2000;
    if (u >= 0xE000)
        return u - 0x800;
    return u;
}
} // namespace

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return fixup(x) < fixup(y);
    }
    return a.size() < b.size();
}

} // namespace kv
