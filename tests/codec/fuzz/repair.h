// Checksum repair for fuzzing: a mutated input would almost always fail its
// checksum, so the reader behind it would never be reached. These put the
// right checksum back after mutating.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace fuzzrepair {

// A stored record ends in a big-endian CRC-32 of everything before it.
inline void repairStoredRecord(std::vector<uint8_t>& b) {
  if (b.size() < 4) return;
  uint32_t c = static_cast<uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size() - 4)));
  for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
}

// A blob is a zlib stream: a two-byte header, deflate data, and the Adler-32
// of the inflated bytes. Inflates the deflate data as far as it goes and, when
// it ends properly, puts the matching header and Adler-32 around it.
inline void repairBlob(std::vector<uint8_t>& b) {
  if (b.size() < 2) return;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return;
  std::vector<uint8_t> out(size_t{1} << 16);
  uLong adler = adler32(0L, Z_NULL, 0);
  z.next_in = b.data() + 2;
  z.avail_in = static_cast<uInt>(b.size() - 2);
  int r = Z_OK;
  size_t total = 0;
  while (r == Z_OK && total < (size_t{4} << 20)) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    r = inflate(&z, Z_NO_FLUSH);
    size_t got = out.size() - z.avail_out;
    total += got;
    adler = adler32(adler, out.data(), static_cast<uInt>(got));
    if (got == 0 && r == Z_OK) break;
  }
  size_t used = b.size() - 2 - z.avail_in;
  inflateEnd(&z);
  if (r != Z_STREAM_END) return;
  b.resize(2 + used);
  b[0] = 0x78;
  b[1] = 0x9C;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(adler >> (24 - 8 * i)));
}

}  // namespace fuzzrepair
