// The data package: named files in one blob, so that the browser edition can
// download its built-in data as one file and show true progress.
//
// Layout (numbers are unsigned little-endian):
//   magic      4 bytes  "MVPK"
//   version    u32      1
//   size       u32      bytes in the whole package, checksum included
//   count      u32      number of entries
//   count entries, each:
//     name length  u16  1 .. 1024
//     name         the file's name (printable ASCII; unique in the package)
//     data length  u32
//     data
//   checksum   u32      CRC-32 (zlib's) of every byte before it
//
// The reader checks all of it before handing out any entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "codec/bytes.h"

namespace codec {

inline constexpr uint32_t kDataPackageVersion = 1;
inline constexpr size_t kDataPackageMaxNameLength = 1024;

struct DataPackageEntry {
  std::string_view name;
  ByteView bytes;
};

// Throws rt::Error for an empty, over-long or repeated name, or a package
// over 4 GiB.
Bytes writeDataPackage(std::span<const DataPackageEntry> entries);

// A checked view of a package; the package's bytes must outlive it.
class DataPackage {
 public:
  // Throws rt::Error saying what is wrong: too short or truncated, bad magic,
  // unknown version, bad checksum, malformed or repeated entries, bytes past
  // the end.
  explicit DataPackage(ByteView package);

  // In the package's order.
  const std::vector<DataPackageEntry>& entries() const { return entries_; }
  // The named file, or null when the package has none by that name.
  const DataPackageEntry* find(std::string_view name) const;

 private:
  std::vector<DataPackageEntry> entries_;
};

}  // namespace codec
