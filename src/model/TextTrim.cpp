/*
 * Trims blank characters from both ends of a text. A blank is a tab, any Unicode space separator,
 * or a line break when asked; inner characters are kept as they are.
 */
#include "model/TextTrim.h"

namespace kv {

namespace {
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // LF through CR (including VT and FF), NEL, and the Unicode line and paragraph separators.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
} // namespace

QString trimmedSpaces(const QString &text, bool lineBreaks)
{
    const auto blank = [lineBreaks](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space || (lineBreaks && isLineBreak(c));
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    // An all-blank text gives an empty slice, because begin meets end.
    return text.sliced(begin, end - begin);
}

} // namespace kv
