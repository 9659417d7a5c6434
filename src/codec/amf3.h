// AMF3 object encoding, the inner layer of every stored data blob.
//
// The writer emits only what the stored data uses: undefined, null, false,
// true, integer, double, string, dense arrays and anonymous dynamic objects,
// with the string, object and traits reference tables (so aliasing and
// cycles survive). Typed vectors are written as arrays and class instances
// as anonymous objects of their fields.
//
// The reader accepts exactly those markers, references included, in any
// valid combination (sealed members too); every object reads back as a plain
// record. Anything else fails with an rt::Error naming the fault and its
// byte offset. Lengths are checked against the bytes left before anything is
// allocated, and nesting is capped.
#pragma once

#include <cstddef>

#include "codec/bytes.h"
#include "codec/value.h"

namespace codec {

// Deepest nesting of arrays and objects the reader and writer accept.
inline constexpr size_t kMaxNestingDepth = 256;

// Appends one AMF3 value to out.
void writeAmf3(const Value& v, Bytes& out);
Bytes encodeAmf3(const Value& v);

// Reads one AMF3 value from the start of data. When consumed is given it
// receives the number of bytes the value took; trailing bytes are ignored.
Value decodeAmf3(ByteView data, size_t* consumed = nullptr);

}  // namespace codec
