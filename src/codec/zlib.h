// zlib streams (RFC 1950) and the stored data blob built on them.
#pragma once

#include <cstddef>

#include "codec/bytes.h"
#include "codec/value.h"

namespace codec {

// Largest uncompressed size accepted; the built-in data is far below it,
// and it keeps a corrupt or hostile stream from exhausting memory.
inline constexpr size_t kMaxUncompressedSize = size_t{64} << 20;

Bytes zlibCompress(ByteView data);
// The whole of data must be one complete zlib stream; anything else (bad
// header, bad checksum, truncated, trailing bytes, over the limit) throws
// rt::Error.
Bytes zlibUncompress(ByteView data, size_t maxSize = kMaxUncompressedSize);
// Replaces the buffer's contents by their uncompressed form. On failure
// the buffer is left as it was.
void zlibUncompressInPlace(Bytes& buffer, size_t maxSize = kMaxUncompressedSize);

// The stored data blob: one AMF3 value, then the whole compressed into one
// zlib stream, with nothing before or after.
Bytes encodeBlob(const Value& root);
Value decodeBlob(ByteView blob);

}  // namespace codec
