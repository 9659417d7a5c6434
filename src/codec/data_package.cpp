/*
 * Packs named byte blobs into one checksummed package and opens such a package again. Writing
 * takes two passes: the first validates the entries and adds up the exact size, the second fills a
 * buffer of that size. Opening checks length, magic, version, stated size and checksum, in that
 * order, before it walks the entries. The entries it hands out are views into the package's own
 * bytes, not copies.
 */
#include "codec/data_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "runtime/error.h"

namespace codec {
namespace {

constexpr uint8_t kMagic[4] = {'M', 'V', 'P', 'K'};
constexpr size_t kHeaderSize = 16;
constexpr size_t kChecksumSize = 4;

[[noreturn]] void fail(const std::string& why) { throw rt::Error("data package: " + why); }

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Stores byte by byte, so neither the host's byte order nor the alignment of p matters; get32
// mirrors it.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t get32(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t checksum(ByteView bytes) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

// Names end up in file lists and error messages: printable ASCII only.
bool validName(std::string_view name) {
  // The length limit also keeps the name's size within its 16-bit field.
  if (name.empty() || name.size() > kDataPackageMaxNameLength) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

Bytes writeDataPackage(std::span<const DataPackageEntry> entries) {
  if (entries.size() > UINT32_MAX) fail("too many entries");
  std::unordered_set<std::string_view> seen;
  uint64_t size = kHeaderSize + kChecksumSize;
  for (const auto& e : entries) {
    if (!validName(e.name)) fail("bad entry name \"" + std::string(e.name.substr(0, 64)) + "\"");
    if (!seen.insert(e.name).second) fail(std::string(e.name) + " appears twice");
    // A 5-byte name with 10 bytes of data adds 2 + 5 + 4 + 10 = 21, so a package with that one
    // entry takes 41 bytes.
    size += 2 + e.name.size() + 4 + uint64_t{e.bytes.size()};
    // Checked inside the loop, so the sum stays small and each data length is known to fit its
    // 32-bit field.
    if (size > UINT32_MAX) fail("over 4 GiB");
  }
  Bytes out(static_cast<size_t>(size));
  uint8_t* at = out.data();
  auto copy = [&at](const void* from, size_t n) {
    // An empty entry may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(at, from, n);
    at += n;
  };
  copy(kMagic, sizeof kMagic);
  put32(at, kDataPackageVersion);
  put32(at + 4, static_cast<uint32_t>(size));
  put32(at + 8, static_cast<uint32_t>(entries.size()));
  at += 12;
  for (const auto& e : entries) {
    put16(at, static_cast<uint32_t>(e.name.size()));
    at += 2;
    copy(e.name.data(), e.name.size());
    put32(at, static_cast<uint32_t>(e.bytes.size()));
    at += 4;
    copy(e.bytes.data(), e.bytes.size());
  }
  // By now the cursor stands on the last four bytes, the only ones the checksum leaves out.
  put32(at, checksum(ByteView(out).first(out.size() - kChecksumSize)));
  return out;
}

DataPackage::DataPackage(ByteView package) {
  const size_t n = package.size();
  // Comes first because the fixed header fields and the checksum are read without further bounds
  // checks.
  if (n < kHeaderSize + kChecksumSize) fail("truncated: only " + std::to_string(n) + " bytes");
  const uint8_t* p = package.data();
  if (!std::equal(std::begin(kMagic), std::end(kMagic), p)) fail("not a data package (bad magic)");
  if (const uint32_t version = get32(p + 4); version != kDataPackageVersion)
    fail("version " + std::to_string(version) + " is not supported");
  const uint64_t size = get32(p + 8);
  if (size > n) fail("truncated: " + std::to_string(n) + " of " + std::to_string(size) + " bytes");
  if (size < n) fail(std::to_string(n - size) + " bytes past the end");
  const ByteView body = package.first(n - kChecksumSize);
  if (checksum(body) != get32(p + n - kChecksumSize)) fail("damaged (checksum mismatch)");

  // The checksum holds, so what follows only fails for a package written wrong.
  const uint32_t count = get32(p + 12);
  size_t at = kHeaderSize;
  std::unordered_set<std::string_view> seen;
  // The count isn't used to reserve memory: a false one just runs into the bounds checks below.
  for (uint32_t i = 0; i < count; ++i) {
    const std::string where = "entry " + std::to_string(i);
    // Subtracting is sound because `at` never passes the end of body; comparing `at` plus a length
    // instead could wrap where size_t is 32 bits.
    if (body.size() - at < 2) fail(where + " runs past the end");
    const size_t nameLength = get16(p + at);
    at += 2;
    // The extra 4 covers the data length field that follows the name.
    if (body.size() - at < nameLength + 4) fail(where + " runs past the end");
    const std::string_view name(reinterpret_cast<const char*>(p + at), nameLength);
    if (!validName(name)) fail(where + " has a bad name");
    at += nameLength;
    const size_t dataLength = get32(p + at);
    at += 4;
    if (body.size() - at < dataLength) fail(where + " (" + std::string(name) + ") runs past the end");
    if (!seen.insert(name).second) fail(std::string(name) + " appears twice");
    entries_.push_back({name, body.subspan(at, dataLength)});
    at += dataLength;
  }
  if (at != body.size()) fail(std::to_string(body.size() - at) + " stray bytes after the last entry");
}

// Scans in package order. The pointer refers to an element of entries_, so it's valid only as long
// as this DataPackage is.
const DataPackageEntry* DataPackage::find(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace codec
