#pragma once

#include <QRegularExpression>
#include <QString>

namespace kv::CompanyName {

// A trailing legal word (Inc., Corp, Holdings, N.V., …) with an optional
// comma before it, ignoring case. Compiled once.
const QRegularExpression &legalSuffix();

// The short form of a company or fund name: the part of a " - " separated
// name that names the ETF or fund (the last such part), without up to two
// trailing legal words.
QString shortName(const QString &name);

} // namespace kv::CompanyName
