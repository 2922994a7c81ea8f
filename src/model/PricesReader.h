#pragma once

#include "model/MarketRecords.h"

#include <QByteArray>
#include <optional>

namespace kv {

// Reads a prices reply straight from its UTF-8 bytes, without building a
// document: the reply can hold millions of numbers. It applies the reading
// rules of PricesResponse::read and words every fault the same way (the same
// first fault, the same path).
//
// Bytes outside the plain JSON it tokenizes itself give nullopt: a syntax
// error, a byte order mark, a raw control character or an unknown escape in
// a string, a lone surrogate, a number out of range, very deep nesting.
// Qt's parser is lenient about some of these and words the others itself,
// so such bytes are read through PricesResponse::fromJsonDocument.
//
// Records that would hold more than `budget` bytes are refused
// (Failure::tooLargeOnceRead): in a reply of many tiny values, each few
// bytes become a record of tens.
std::optional<Result<PricesResponse>> readPricesStreaming(const QByteArray &bytes, qint64 budget);

} // namespace kv
