/*
 * Packs bytes into zlib streams and unpacks them under a size limit; a Value becomes a blob by
 * AMF3 encoding followed by compression, and comes back by the reverse path. Failures detected
 * here leave as rt::Error, so callers get either a whole result or an exception.
 */
#include "codec/zlib.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "codec/amf3.h"
#include "runtime/error.h"

namespace codec {

Bytes zlibCompress(ByteView data) {
  // Half the unsigned range leaves room for compressBound, whose result is slightly larger than
  // the input, even where uLong has 32 bits.
  if (data.size() > UINT_MAX / 2) throw rt::Error("zlib: data too large to compress");
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  Bytes out(bound);
  int rc = compress2(out.data(), &bound, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw rt::Error("zlib: compression failed");
  // compress2 has replaced bound with the size actually written.
  out.resize(bound);
  return out;
}

namespace {

// Owns the inflate state, so each throw below still frees it; a copy would end the same state
// twice.
struct Inflater {
  z_stream zs{};
  Inflater() {
    if (inflateInit(&zs) != Z_OK) throw rt::Error("zlib: cannot start decompression");
  }
  ~Inflater() { inflateEnd(&zs); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

Bytes zlibUncompress(ByteView data, size_t maxSize) {
  if (data.size() > UINT_MAX) throw rt::Error("zlib: compressed data too large");
  Inflater inf;
  z_stream& zs = inf.zs;
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());

  // Grow geometrically from a guess, never past one byte over the limit:
  // producing that byte proves the data too large.
  const size_t cap = maxSize + 1;
  // 100 input bytes start with 400 output bytes, 10 with 256.
  Bytes out(std::min(cap, std::max<size_t>(data.size() * 4, 256)));
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= cap)
        throw rt::Error("zlib: uncompressed data larger than " + std::to_string(maxSize) + " bytes");
      out.resize(std::min(cap, out.size() * 2));
    }
    size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(room);
    int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // No progress despite free output space means the input ran out; with the output full, the
    // loop goes round and grows it.
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) throw rt::Error("zlib: compressed data is truncated");
    if (rc == Z_BUF_ERROR) continue;
    throw rt::Error("zlib: compressed data is corrupt");
  }
  // The extra byte can arrive together with the stream's end, which leaves the loop before the
  // check at its top.
  if (produced > maxSize)
    throw rt::Error("zlib: uncompressed data larger than " + std::to_string(maxSize) + " bytes");
  if (zs.avail_in != 0) throw rt::Error("zlib: data follows the end of the compressed stream");
  out.resize(produced);
  return out;
}

void zlibUncompressInPlace(Bytes& buffer, size_t maxSize) {
  Bytes plain = zlibUncompress(buffer, maxSize);
  buffer.swap(plain);
}

Bytes encodeBlob(const Value& root) { return zlibCompress(encodeAmf3(root)); }

Value decodeBlob(ByteView blob) {
  Bytes plain = zlibUncompress(blob);
  return decodeAmf3(plain);
}

}  // namespace codec
