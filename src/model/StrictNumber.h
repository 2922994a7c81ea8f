#pragma once

#include <QStringView>

#include <optional>

namespace kv {

// A decimal number written out in full, as automation passes it in the
// environment: the whole text must be the number (no blanks, no sign "+",
// no trailing letters) and it must be finite. "nan" and "inf" give nothing.
std::optional<double> parseFiniteNumber(QStringView text);

} // namespace kv
