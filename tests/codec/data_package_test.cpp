/*
 * Packs lists of named files, reads them back, then damages one sound package in many ways to pin
 * the reader's exact messages. A package is a 16-byte header (magic at offset 0, version at 4,
 * total size at 8, entry count at 12), then entries of name length, name, data length and data,
 * and last a CRC-32. Edits meant to get past the checksum go through put32 and reseal. The magic,
 * version and size cases leave it stale, so those checks have to come before the checksum check.
 */
#include "codec/data_package.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/error.h"

using codec::Bytes;
using codec::DataPackage;
using codec::DataPackageEntry;

namespace {

struct File {
  std::string name;
  Bytes bytes;
};

Bytes pack(const std::vector<File>& files) {
  std::vector<DataPackageEntry> entries;
  for (const auto& f : files) entries.push_back({f.name, f.bytes});
  return codec::writeDataPackage(entries);
}

// The shifted term keeps the 256-byte blocks from repeating, since i * 31 alone starts over every
// 256 bytes: with seed 1, byte 0 is 1 and byte 256 is 2.
Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
  return b;
}

// The reader's message for a package, or "" when it reads.
std::string readError(const Bytes& package) {
  // Any exception other than rt::Error escapes and fails the test.
  try {
    DataPackage p(package);
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}

void put32(Bytes& b, size_t at, uint32_t v) {
  // Low byte first: 110 is stored as 6E 00 00 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes a correct checksum again after an edit, as a faulty writer would.
void reseal(Bytes& b) {
  // The size goes in before the checksum is taken, because the checksum covers it.
  put32(b, 8, static_cast<uint32_t>(b.size()));
  put32(b, b.size() - 4, static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4))));
}

TEST(DataPackage, RoundTripsKeepEveryFileItsNameAndItsOrder) {
  const std::vector<std::vector<File>> cases = {
      {},
      {{"empty.sol", {}}},
      {{"Level7Parts.sol", pattern(3000, 1)}, {"Level7Init.sol", pattern(17, 2)}, {"MaterialList0.sol", {0, 0, 0}}},
      // Any named file: sounds join later under names of their own.
      {{"sounds/click 1.wav", pattern(1 << 20, 3)}, {std::string(codec::kDataPackageMaxNameLength, 'n'), {7}}},
  };
  for (const auto& files : cases) {
    SCOPED_TRACE(files.size());
    const Bytes package = pack(files);
    const DataPackage read(package);
    ASSERT_EQ(read.entries().size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(read.entries()[i].name, files[i].name);
      EXPECT_EQ(Bytes(read.entries()[i].bytes.begin(), read.entries()[i].bytes.end()), files[i].bytes);
      // find must return the address of the entry inside entries(), not that of an equal copy.
      ASSERT_EQ(read.find(files[i].name), &read.entries()[i]);
    }
    EXPECT_EQ(read.find("Level64Parts.sol"), nullptr);
    EXPECT_EQ(pack(files), package);  // the same files make the same bytes
  }
}

TEST(DataPackage, DamagedPackagesAreRefusedWithTheirReason) {
  const Bytes good = pack({{"Level0Parts.sol", pattern(40, 4)}, {"Level0Init.sol", pattern(9, 5)}});
  ASSERT_EQ(readError(good), "");
  const size_t n = good.size();
  // 16 + 2 + 15 + 4 = 37, so the 40 data bytes end at 77. The second entry takes 2 + 14 + 4 + 9 =
  // 29 bytes, and the checksum brings n to 110.
  const size_t firstData = 16 + 2 + 15 + 4;  // the first entry's bytes
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "data package: truncated: only 0 bytes"},
      {"cut in the header", [](Bytes& b) { b.resize(10); }, "data package: truncated: only 10 bytes"},
      {"cut by one byte", [](Bytes& b) { b.pop_back(); },
       "data package: truncated: " + std::to_string(n - 1) + " of " + std::to_string(n) + " bytes"},
      {"bad magic", [](Bytes& b) { b[0] = 'X'; }, "data package: not a data package (bad magic)"},
      {"unknown version", [](Bytes& b) { b[4] = 2; }, "data package: version 2 is not supported"},
      {"a byte of a file changed", [&](Bytes& b) { b[firstData + 3] ^= 0x40; },
       "data package: damaged (checksum mismatch)"},
      {"the checksum changed", [](Bytes& b) { b.back() ^= 1; }, "data package: damaged (checksum mismatch)"},
      {"bytes after the end", [](Bytes& b) { b.push_back(0); }, "data package: 1 bytes past the end"},
      {"a file named twice",
       [](Bytes& b) {
         // The writer refuses to make one: write a near twin and edit it.
         b = pack({{"Level0Parts.sol", pattern(40, 4)}, {"Level0Parts.soX", pattern(9, 5)}});
         // The second entry starts at 16 + 61 = 77 and its name at 79, so the X sits at 93.
         // Changing it to l makes the two names equal.
         b[16 + (2 + 15 + 4 + 40) + 2 + 14] = 'l';
         reseal(b);
       },
       "data package: Level0Parts.sol appears twice"},
      {"more entries than it holds", [](Bytes& b) { put32(b, 12, 3), reseal(b); },
       "data package: entry 2 runs past the end"},
      {"fewer entries than it holds", [](Bytes& b) { put32(b, 12, 1), reseal(b); },
       "data package: 29 stray bytes after the last entry"},
      {"a file longer than the package", [&](Bytes& b) { put32(b, firstData - 4, 1000), reseal(b); },
       "data package: entry 0 (Level0Parts.sol) runs past the end"},
      {"a name with a control character", [](Bytes& b) { b[16 + 2] = '\n', reseal(b); },
       "data package: entry 0 has a bad name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each damage gets its own copy, so the cases do not add up.
    Bytes bad = good;
    c.damage(bad);
    EXPECT_EQ(readError(bad), c.message);
  }
  // No cut of the package reads, or reads past its end.
  for (size_t cut = 0; cut < n; ++cut) EXPECT_NE(readError(Bytes(good.begin(), good.begin() + static_cast<long>(cut))), "") << cut;
}

TEST(DataPackage, TheWriterRefusesNamesThatCannotBeReadBack) {
  const std::vector<std::vector<File>> cases = {
      {{"", {1}}},
      {{std::string(codec::kDataPackageMaxNameLength + 1, 'n'), {1}}},
      {{std::string("a\0b", 3), {1}}},
      {{"Level1Parts.sol", {1}}, {"Level1Parts.sol", {2}}},
  };
  for (const auto& files : cases) EXPECT_THROW(pack(files), rt::Error) << files.back().name.size();
}

}  // namespace
