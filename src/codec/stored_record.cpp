#include "codec/stored_record.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_set>

#include "codec/amf3.h"
#include "runtime/error.h"
#include "runtime/storage.h"
#include "runtime/trace.h"

namespace codec {
namespace {

// Stored form: magic and version, field count, then per field its kind
// (0 value as AMF3, 1 bytes), name and payload, each with a 32-bit length,
// and a CRC-32 of everything before it. All numbers big-endian.
constexpr uint8_t kMagic[6] = {'M', 'V', 'R', 'E', 'C', 1};
constexpr uint8_t kValueField = 0;
constexpr uint8_t kBytesField = 1;

void put32(Bytes& out, uint32_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
}

uint32_t crc(const uint8_t* data, size_t n) {
  return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(n)));
}

class Cursor {
 public:
  explicit Cursor(ByteView data) : data_(data) {}
  uint32_t u32() {
    need(4);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = n << 8 | data_[pos_++];
    return n;
  }
  uint8_t u8() {
    need(1);
    return data_[pos_++];
  }
  ByteView take(size_t n) {
    need(n);
    ByteView v = data_.subspan(pos_, n);
    pos_ += n;
    return v;
  }
  // Up to n bytes: all that is left when fewer are.
  ByteView takeUpTo(size_t n) { return take(std::min(n, data_.size() - pos_)); }
  bool done() const { return pos_ == data_.size(); }

 private:
  void need(size_t n) const {
    if (data_.size() - pos_ < n) throw rt::Error("stored record is truncated");
  }
  ByteView data_;
  size_t pos_ = 0;
};

// The text of an AMF3 string cut off by the end of its bytes, or none when
// the bytes hold no inline string.
std::optional<std::string> cutOffString(ByteView p) {
  constexpr uint8_t kStringMarker = 0x06;
  if (p.empty() || p[0] != kStringMarker) return std::nullopt;
  uint32_t n = 0;
  size_t i = 1;
  for (int k = 0; k < 4; ++k) {
    if (i >= p.size()) return std::nullopt;
    uint8_t b = p[i++];
    if (k == 3) {
      n = n << 8 | b;
      break;
    }
    n = n << 7 | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  if (!(n & 1)) return std::nullopt;  // a reference: nothing inline
  size_t end = std::min(p.size(), i + (n >> 1));
  return std::string(p.begin() + static_cast<std::ptrdiff_t>(i), p.begin() + static_cast<std::ptrdiff_t>(end));
}

using Registry = std::map<std::pair<std::string, std::string>, std::shared_ptr<StoredRecord>>;

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<StoredRecord> StoredRecord::open(std::string_view name, std::string_view path) {
  if (name.empty()) throw rt::Error("local storage: a record needs a name");
  std::string scope = rt::resolveStorageScope(path);
  // Encoded, both become file names; keep them well inside the usual limit.
  if (rt::encodeStorageName(name).size() > 200) throw rt::Error("local storage: record name too long");
  if (rt::encodeStorageName(scope).size() > 200) throw rt::Error("local storage: record path too long");
  auto key = std::make_pair(scope, std::string(name));
  Registry& reg = registry();
  if (auto it = reg.find(key); it != reg.end()) return it->second;

  rt::RecordStore& store = rt::recordStore();
  auto record = std::make_shared<StoredRecord>(std::string(name), scope);
  std::optional<Bytes> stored;
  try {
    stored = store.load(scope, record->name_);
    if (stored) record->deserialize(*stored);
  } catch (const rt::DamagedRecord& e) {
    record->moveAside(e.what());
  } catch (const StoredRecordDamaged& e) {
    record->salvage(*stored, e.what());
  } catch (const rt::Error& e) {
    throw rt::Error(std::string("local storage cannot be opened: ") + e.what());
  }
  reg.emplace(std::move(key), record);
  return record;
}

void StoredRecord::closeAll() { registry().clear(); }

StoredRecord::~StoredRecord() { releaseAll(); }

void StoredRecord::Field::release() {
  if (decoded) clearTree(value);
  value = Value();
  decoded = false;
}

void StoredRecord::releaseAll() {
  for (Field& f : fields_) f.release();
  fields_.clear();
  index_.clear();
}

void StoredRecord::reindex() {
  index_.clear();
  index_.reserve(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i) index_.emplace(fields_[i].name, i);
}

void StoredRecord::moveAside(const std::string& why) {
  damage_ = why;
  const bool moved = rt::recordStore().quarantine(scope_, name_);
  rt::trace("warning: local storage record " + name_ + " is damaged (" + why + "); " +
            (moved ? "it was set aside" : "it could not be set aside"));
  // Nothing of it can be read, so a later write destroys nothing: no copy is owed.
  asideTried_ = asideKept_ = true;
}

void StoredRecord::salvage(const Bytes& bytes, const std::string& why) {
  fields_ = salvageFields(bytes);
  reindex();
  damage_ = why;
  damagedBytes_ = bytes;
  const size_t n = fields_.size();
  setAside(why + "; " + std::to_string(n) + (n == 1 ? " field" : " fields") + " could still be read");
}

bool StoredRecord::setAside(const std::string& why) {
  if (asideTried_) return asideKept_;
  asideTried_ = true;
  return keepCopy(why);
}

bool StoredRecord::keepCopy(const std::string& why) {
  asideWhy_ = why;
  asideKept_ = rt::recordStore().keepCopy(scope_, name_);
  rt::trace("warning: local storage record " + name_ + " is damaged (" + why + "); " +
            (asideKept_ ? "a copy of it was kept aside"
                        : "no copy of it could be kept aside, so it stays as it is until one can"));
  return asideKept_;
}

StoredRecord::Field* StoredRecord::find(std::string_view field) {
  auto it = index_.find(std::string(field));
  return it == index_.end() ? nullptr : &fields_[it->second];
}

const StoredRecord::Field* StoredRecord::find(std::string_view field) const {
  return const_cast<StoredRecord*>(this)->find(field);
}

bool StoredRecord::has(std::string_view field) const { return find(field) != nullptr; }

Value StoredRecord::get(std::string_view field) const {
  const Field* f = find(field);
  return f && !f->isBytes ? f->value : Value();
}

std::optional<Bytes> StoredRecord::getBytes(std::string_view field) const {
  const Field* f = find(field);
  if (!f || !f->isBytes) return std::nullopt;
  return f->bytes;
}

StoredRecord::Field& StoredRecord::slot(std::string field) {
  if (Field* f = find(field)) return *f;
  index_.emplace(field, fields_.size());
  Field& f = fields_.emplace_back();
  f.name = std::move(field);
  return f;
}

void StoredRecord::set(std::string field, Value v) {
  Field& f = slot(std::move(field));
  f.release();
  f.isBytes = false;
  f.value = std::move(v);
  f.bytes.clear();
}

void StoredRecord::setBytes(std::string field, Bytes bytes) {
  Field& f = slot(std::move(field));
  f.release();
  f.isBytes = true;
  f.bytes = std::move(bytes);
}

void StoredRecord::remove(std::string_view field) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == field) {
      fields_[i].release();
      fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(i));
      reindex();
      return;
    }
  }
}

std::vector<std::string> StoredRecord::fieldNames() const {
  std::vector<std::string> out;
  for (const Field& f : fields_) out.push_back(f.name);
  return out;
}

Bytes StoredRecord::serialize() const {
  Bytes out(std::begin(kMagic), std::end(kMagic));
  put32(out, static_cast<uint32_t>(fields_.size()));
  for (const Field& f : fields_) {
    out.push_back(f.isBytes ? kBytesField : kValueField);
    put32(out, static_cast<uint32_t>(f.name.size()));
    out.insert(out.end(), f.name.begin(), f.name.end());
    if (f.isBytes) {
      put32(out, static_cast<uint32_t>(f.bytes.size()));
      out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    } else {
      size_t lengthAt = out.size();
      put32(out, 0);
      size_t start = out.size();
      writeAmf3(f.value, out);
      uint32_t n = static_cast<uint32_t>(out.size() - start);
      for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<uint8_t>(n >> (24 - 8 * i));
    }
  }
  put32(out, crc(out.data(), out.size()));
  return out;
}

void StoredRecord::deserialize(ByteView bytes) {
  std::vector<Field> fields;
  try {
    fields = decodeFields(bytes);
  } catch (const rt::Error& e) {
    throw StoredRecordDamaged(e.what());
  }
  releaseAll();
  fields_ = std::move(fields);
  reindex();
}

std::vector<StoredRecord::Field> StoredRecord::decodeFields(ByteView bytes) {
  if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    throw rt::Error("not a stored record");
  ByteView body = bytes.first(bytes.size() - 4);
  Cursor tail(bytes.last(4));
  if (tail.u32() != crc(body.data(), body.size())) throw rt::Error("stored record fails its checksum");

  Cursor in(body.subspan(sizeof kMagic));
  uint32_t count = in.u32();
  std::vector<Field> fields;
  // Views into `bytes`, which outlives the loop.
  std::unordered_set<std::string_view> names;
  // A value read before a later failure may hold a cycle: break it so it is released.
  struct Release {
    std::vector<Field>& fields;
    bool done = false;
    ~Release() {
      if (!done)
        for (Field& f : fields) clearTree(f.value);
    }
  } release{fields};
  for (uint32_t i = 0; i < count; ++i) {
    Field f;
    uint8_t kind = in.u8();
    if (kind != kValueField && kind != kBytesField) throw rt::Error("stored record holds an unknown field kind");
    ByteView name = in.take(in.u32());
    f.name.assign(name.begin(), name.end());
    ByteView payload = in.take(in.u32());
    if (kind == kBytesField) {
      f.isBytes = true;
      f.bytes.assign(payload.begin(), payload.end());
    } else {
      size_t used = 0;
      f.value = decodeAmf3(payload, &used);
      f.decoded = true;
      if (used != payload.size()) {
        clearTree(f.value);
        throw rt::Error("stored record field " + f.name + " has trailing bytes");
      }
    }
    // The game never writes a name twice; a second one could never be read.
    if (!names.insert(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())).second) {
      clearTree(f.value);
      throw rt::Error("stored record holds the field " + f.name + " twice");
    }
    fields.push_back(std::move(f));
  }
  if (!in.done()) throw rt::Error("stored record has trailing bytes");
  release.done = true;
  return fields;
}

// Reads what it can of a record that fails to decode: field after field
// from past the header, with no trust in the field count or in where the
// checksum lies, keeping each field that reads whole (a text cut off by the
// end keeps what is there), up to the first field that does not read; a
// field named a second time is dropped.
std::vector<StoredRecord::Field> StoredRecord::salvageFields(ByteView bytes) {
  std::vector<Field> fields;
  constexpr size_t kHeader = sizeof kMagic + 4;
  if (bytes.size() <= kHeader) return fields;
  std::unordered_set<std::string> names;
  Cursor in(bytes.subspan(kHeader));
  try {
    while (!in.done()) {
      Field f;
      const uint8_t kind = in.u8();
      ByteView name = in.take(in.u32());
      f.name.assign(name.begin(), name.end());
      const uint32_t length = in.u32();
      ByteView payload = in.takeUpTo(length);
      bool whole = payload.size() == length;
      if (kind == kBytesField) {
        f.isBytes = true;
        f.bytes.assign(payload.begin(), payload.end());
      } else {
        try {
          size_t used = 0;
          f.value = decodeAmf3(payload, &used);
          f.decoded = true;
          whole = whole && used == payload.size();
        } catch (const rt::Error&) {
          std::optional<std::string> text = cutOffString(payload);
          if (!text) break;
          f.value = Value(std::move(*text));
          whole = false;
        }
      }
      if (names.insert(f.name).second)
        fields.push_back(std::move(f));
      else
        f.release();
      // Past a field that did not read whole, the framing cannot be trusted.
      if (!whole) break;
    }
  } catch (const rt::Error&) {
    // Cut off inside a field's framing: what came before it stays.
  }
  return fields;
}

void StoredRecord::flush() {
  // The damaged record is written over only once a copy of it is kept.
  if (asideTried_ && !asideKept_ && !keepCopy(asideWhy_))
    throw rt::Error("local storage: the damaged record " + name_ + " could not be kept aside, so it was not written over");
  Bytes bytes = serialize();
  rt::recordStore().save(scope_, name_, bytes);
}

void StoredRecord::clear() {
  rt::recordStore().erase(scope_, name_);
  releaseAll();
}

}  // namespace codec
