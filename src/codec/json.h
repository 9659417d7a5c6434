// JSON text (RFC 8259): strict reading and the writer used for save data.
#pragma once

#include <string>
#include <string_view>

#include "codec/value.h"

namespace codec {

// Reads exactly one JSON value: white space may surround it, nothing else
// may. Objects become plain records, arrays plain arrays, numbers without
// fraction or exponent remember that they are whole. Fails with rt::Error
// ("JSON: ...") on anything else, on nesting deeper than kMaxNestingDepth and
// on numbers out of the double range.
Value parseJson(std::string_view text);

// Writes a value as compact JSON. Whole numbers have no fraction, others the
// shortest form that reads back the same; NaN and infinities become null.
// Undefined fields are left out and undefined elements written as null;
// instances write their fields and vectors their elements. Invalid UTF-8 in
// texts is replaced by U+FFFD so the output always reads back. A cycle fails
// with rt::Error.
std::string writeJson(const Value& v);

}  // namespace codec
