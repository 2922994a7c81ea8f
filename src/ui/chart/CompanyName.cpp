/*
 * Shortens company and fund names for display: of a " - " separated name it keeps the last part
 * containing ETF or Fund, then strips trailing legal words.
 */
#include "ui/chart/CompanyName.h"

#include "model/TextTrim.h"

#include <QStringList>

namespace kv::CompanyName {


const QRegularExpression &legalSuffix()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(,?\s+(inc|incorporated|corp|corporation|co|company|ltd|limited|plc|holdings?|group|n\.?v|s\.?a|ag|se)\.?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString shortName(const QString &name)
{
    QString result = name;
    const QStringList parts = name.split(QStringLiteral(" - "));
    if (parts.size() >= 2) {
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            if (parts.at(i).contains(QStringLiteral("ETF")) || parts.at(i).contains(QStringLiteral("Fund"))) {
                result = parts.at(i);
                break;
            }
        }
    }
    result = trimmedSpaces(result, false);
    // Two passes remove stacked suffixes: "Foo Holdings Inc." loses " Inc.", then " Holdings",
    // leaving "Foo".
    for (int pass = 0; pass < 2; ++pass)
        result = trimmedSpaces(QString(result).remove(legalSuffix()), false);
    return result;
}

} // namespace kv::CompanyName
