/*
 * Labels a period by scenario, else custom start, else preset. Hashes every field, pairing each
 * optional's presence with its value so that absent and empty differ.
 */
#include "model/ListPeriod.h"

#include "model/Scenario.h"

#include <QRegularExpression>

namespace kv {

QString ListPeriod::label() const
{
    if (scenario) {
        const auto found = Scenario::find(*scenario);
        if (!found)
            return QStringLiteral("Scenario");
        // Drops one trailing bracketed note and the spaces around it: "Crash (note)" gives
        // "Crash".
        static const QRegularExpression note(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
        return QString(found->label).remove(note);
    }
    if (start)
        return QStringLiteral("Custom range");
    return rawValue(preset);
}

size_t qHash(const ListPeriod &p, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(p.preset), p.scenario.has_value(), p.scenario.value_or(QString()),
                      p.start.has_value(), p.start.value_or(QString()), p.end.has_value(), p.end.value_or(QString()));
}

} // namespace kv
