/*
 * Turns a Value tree into AMF3 bytes and back. Writer and Reader each walk the tree recursively
 * and number strings, containers and traits in the order they first appear, so a later occurrence
 * is just an index. The two sides must add to these tables at the same moments, or references
 * would point at the wrong entry. Containers can refer to themselves, so the reader also empties
 * those that a failed or partly discarded decode would leave holding each other.
 */
#include "codec/amf3.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "runtime/error.h"

namespace codec {
namespace {

enum Marker : uint8_t {
  kUndefined = 0x00,
  kNull = 0x01,
  kFalse = 0x02,
  kTrue = 0x03,
  kInteger = 0x04,
  kDouble = 0x05,
  kString = 0x06,
  kArray = 0x09,
  kObject = 0x0A,
};

// Largest number that 29 bits hold. Integers are signed within those bits, hence the range from
// -268435456 to 268435455 below.
constexpr uint32_t kU29Max = (1u << 29) - 1;
constexpr double kIntMin = -(1 << 28);
constexpr double kIntMax = (1 << 28) - 1;

// --- writer --------------------------------------------------------------

class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}

  // Writes the marker and then the payload. Scalars return before the depth check, so only arrays
  // and objects count towards the nesting limit.
  void value(const Value& v, size_t depth) {
    switch (v.kind()) {
      case Kind::Undefined: out_.push_back(kUndefined); return;
      case Kind::Null: out_.push_back(kNull); return;
      case Kind::Boolean: out_.push_back(v.asBool() ? kTrue : kFalse); return;
      case Kind::Number: number(v); return;
      case Kind::String:
        out_.push_back(kString);
        string(v.asString());
        return;
      default: break;
    }
    if (depth >= kMaxNestingDepth) throw rt::Error("AMF3: value nested too deeply to write");
    // The container gets its index before its members are written, so a member that points back to
    // it finds it here and becomes a reference instead of recursing forever. Arrays and objects
    // share one numbering.
    auto [it, fresh] = objects_.emplace(v.identity(), objects_.size());
    if (v.isList()) {
      out_.push_back(kArray);
      // A clear low bit marks a reference: index 3 is written as 6. Inline lengths set that bit,
      // so an array of 3 items is written as 7.
      if (!fresh) return u29(static_cast<uint32_t>(it->second) << 1);
      const List& l = v.asList();
      u29(checkedLength(l.size()) << 1 | 1);
      out_.push_back(0x01);  // no named members
      for (const Value& item : l.items) value(item, depth + 1);
      return;
    }
    out_.push_back(kObject);
    if (!fresh) return u29(static_cast<uint32_t>(it->second) << 1);
    // Anonymous objects all share one traits entry. The first object writes it inline; later ones
    // send its index shifted by two with low bits 01, which for index 0 is the single byte 0x01.
    if (dynamicTraits_ < 0) {
      dynamicTraits_ = traitsCount_++;
      out_.push_back(0x0B);  // inline object, inline traits, dynamic, 0 sealed
      out_.push_back(0x01);  // class name ""
    } else {
      u29(static_cast<uint32_t>(dynamicTraits_) << 2 | 1);
    }
    for (const auto& [key, field] : v.asRecord()) {
      if (key.empty()) continue;  // "" ends the member list; it cannot be a key here
      string(key);
      value(field, depth + 1);
    }
    out_.push_back(0x01);
  }

 private:
  void number(const Value& v) {
    double d = v.asNumber();
    // Whole numbers beyond the 29-bit range are written as doubles, which keeps their value.
    if (v.isInt() && d >= kIntMin && d <= kIntMax) {
      out_.push_back(kInteger);
      // The mask keeps the low 29 bits of the two's complement form: -1 becomes 0x1FFFFFFF, which
      // the reader's sign step undoes.
      u29(static_cast<uint32_t>(static_cast<int32_t>(d)) & kU29Max);
      return;
    }
    out_.push_back(kDouble);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // Most significant byte first, whatever the host's own byte order.
    for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(static_cast<uint8_t>(bits >> shift));
  }

  // Used for string values and member names alike, which share one table. The empty string is
  // written as 0x01 and never enters the table; the reader skips it too, which keeps the indexes
  // equal.
  void string(const std::string& s) {
    if (s.empty()) {
      out_.push_back(0x01);
      return;
    }
    auto [it, fresh] = strings_.emplace(s, strings_.size());
    if (!fresh) return u29(static_cast<uint32_t>(it->second) << 1);
    u29(checkedLength(s.size()) << 1 | 1);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // Lengths lose one bit to the inline flag, so the limit is 268435455.
  static uint32_t checkedLength(size_t n) {
    if (n > (kU29Max >> 1)) throw rt::Error("AMF3: string or array too long to write");
    return static_cast<uint32_t>(n);
  }

  // Seven bits per byte, high bits first, with the top bit saying that more follow: 128 becomes
  // 0x81 0x00. A fourth byte carries eight full bits, which makes 29 in total. Callers must pass
  // no more than kU29Max.
  void u29(uint32_t n) {
    if (n < 0x80) {
      out_.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x4000) {
      out_.push_back(static_cast<uint8_t>(n >> 7 | 0x80));
      out_.push_back(static_cast<uint8_t>(n & 0x7F));
    } else if (n < 0x200000) {
      out_.push_back(static_cast<uint8_t>(n >> 14 | 0x80));
      out_.push_back(static_cast<uint8_t>((n >> 7 & 0x7F) | 0x80));
      out_.push_back(static_cast<uint8_t>(n & 0x7F));
    } else {
      out_.push_back(static_cast<uint8_t>(n >> 22 | 0x80));
      out_.push_back(static_cast<uint8_t>((n >> 15 & 0x7F) | 0x80));
      out_.push_back(static_cast<uint8_t>((n >> 8 & 0x7F) | 0x80));
      out_.push_back(static_cast<uint8_t>(n & 0xFF));
    }
  }

  Bytes& out_;
  std::unordered_map<std::string, size_t> strings_;
  // Keyed by the container's identity, not its contents: two equal but separate arrays are both
  // written out in full.
  std::unordered_map<const void*, size_t> objects_;
  // Index of the shared anonymous traits, or -1 until the first object has been written.
  int dynamicTraits_ = -1;
  int traitsCount_ = 0;
};

// --- reader --------------------------------------------------------------

struct Traits {
  bool dynamic = false;
  std::vector<std::string> sealed;
};

// Reads through one cursor, pos_, that only moves forward. Each read checks the bytes left first
// and throws with an offset when they run out.
class Reader {
 public:
  explicit Reader(ByteView data) : data_(data) {}

  Value value(size_t depth) {
    size_t at = pos_;
    uint8_t marker = byte();
    switch (marker) {
      case kUndefined: return Value();
      case kNull: return Value(nullptr);
      case kFalse: return Value(false);
      case kTrue: return Value(true);
      case kInteger: {
        uint32_t n = u29();
        // Bit 28 is the sign. 0x1FFFFFFF is 536870911, and taking away 536870912 gives -1.
        int32_t i = (n & 0x10000000) ? static_cast<int32_t>(n) - (1 << 29) : static_cast<int32_t>(n);
        return Value(i);
      }
      case kDouble: return Value(doubleValue());
      case kString: return Value(string());
      case kArray: return array(depth);
      case kObject: return object(depth);
      default: fail("unsupported marker 0x" + hex(marker), at);
    }
  }

  size_t position() const { return pos_; }
  // Clears each container met so far, which breaks any cycle among them. For a failed decode only,
  // since it empties the whole result.
  void releasePartial() {
    for (const Value& v : objects_) v.clear();
  }
  // A dropped or replaced member may have been a container that refers to
  // itself; once out of the tree nothing would free it. Empty every
  // container the root cannot reach.
  void releaseUnreachable(const Value& root) {
    // Without a dropped member there is nothing to look for, so the usual decode skips the walk
    // over the tree.
    if (!dropped_) return;
    std::unordered_set<const void*> reachable;
    for (const Value& v : reachableContainers(root)) reachable.insert(v.identity());
    for (const Value& v : objects_)
      if (!reachable.count(v.identity())) v.clear();
  }

 private:
  Value array(size_t depth) {
    size_t at = pos_;
    uint32_t head = u29();
    if (!(head & 1)) return reference(head >> 1, at);
    enter(depth, at);
    uint32_t count = head >> 1;
    Value out = Value::array();
    // Entered before its elements are read, so that an element can refer back to this array and
    // nested containers get later indexes, as in the writer.
    objects_.push_back(out);
    if (!string().empty()) fail("arrays with named members are not supported", at);
    // Every element takes at least one byte: a count beyond the bytes
    // left is corrupt, and checking first keeps allocation bounded.
    if (count > remaining()) fail("array length exceeds the data", at);
    List& list = out.asList();
    list.items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) list.items.push_back(value(depth + 1));
    return out;
  }

  Value object(size_t depth) {
    size_t at = pos_;
    // The low bits are flags: inline object, inline traits, externalizable, dynamic; the rest is
    // the sealed count. 0x0B is binary 1011: an inline dynamic object with inline traits and no
    // sealed members.
    uint32_t head = u29();
    if (!(head & 1)) return reference(head >> 1, at);
    enter(depth, at);
    const Traits* traits;
    if (!(head & 2)) {
      uint32_t index = head >> 2;
      if (index >= traits_.size()) fail("traits reference out of range", at);
      traits = &traits_[index];
    } else {
      if (head & 4) fail("externalizable objects are not supported", at);
      Traits t;
      t.dynamic = (head & 8) != 0;
      uint32_t sealedCount = head >> 4;
      // Each sealed name takes at least one byte, so this bounds the reserve below.
      if (sealedCount > remaining()) fail("member count exceeds the data", at);
      string();  // class name: no class is registered, so it reads as a plain record
      t.sealed.reserve(sealedCount);
      for (uint32_t i = 0; i < sealedCount; ++i) t.sealed.push_back(string());
      // Stored before the member values are read, because a nested object may already refer to
      // these traits.
      traits_.push_back(std::move(t));
      traits = &traits_.back();
    }
    // Copy what is needed: reading members may grow the traits table.
    const bool dynamic = traits->dynamic;
    const std::vector<std::string> sealed = traits->sealed;

    Value out = Value::object();
    objects_.push_back(out);
    Record& rec = out.asRecord();
    rec.reserve(sealed.size());
    // A record never holds the key "": it ends a member list and so could
    // not be written back. A sealed member of that name is read and dropped.
    for (const std::string& name : sealed) {
      // The value is read even when its name is empty; otherwise the cursor would stop in front of
      // it and the next member would be misread.
      Value field = value(depth + 1);
      if (name.empty()) {
        dropped_ = true;
      } else if (rec.put(name, std::move(field))) {
        dropped_ = true;
      }
    }
    if (dynamic) {
      for (;;) {
        std::string name = string();
        if (name.empty()) break;
        if (rec.put(std::move(name), value(depth + 1))) dropped_ = true;
      }
    }
    return out;
  }

  Value reference(uint32_t index, size_t at) {
    if (index >= objects_.size()) fail("object reference out of range", at);
    return objects_[index];
  }

  std::string string() {
    size_t at = pos_;
    uint32_t head = u29();
    if (!(head & 1)) {
      uint32_t index = head >> 1;
      if (index >= strings_.size()) fail("string reference out of range", at);
      return strings_[index];
    }
    uint32_t length = head >> 1;
    if (length > remaining()) fail("string length exceeds the data", at);
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    if (!s.empty()) strings_.push_back(s);
    return s;
  }

  double doubleValue() {
    if (remaining() < 8) fail("data ends inside a value", pos_);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | data_[pos_ + i];
    pos_ += 8;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  // Up to three bytes give seven bits each. A fourth is taken whole, its top bit being data and
  // not a continuation flag.
  uint32_t u29() {
    uint32_t n = 0;
    for (int i = 0; i < 3; ++i) {
      uint8_t b = byte();
      n = n << 7 | (b & 0x7F);
      if (!(b & 0x80)) return n;
    }
    return n << 8 | byte();
  }

  uint8_t byte() {
    if (pos_ >= data_.size()) fail("data ends inside a value", pos_);
    return data_[pos_++];
  }

  size_t remaining() const { return data_.size() - pos_; }

  void enter(size_t depth, size_t at) {
    if (depth >= kMaxNestingDepth) fail("values nested too deeply", at);
  }

  [[noreturn]] static void fail(const std::string& what, size_t at) {
    throw rt::Error("AMF3: " + what + " at byte " + std::to_string(at));
  }

  static std::string hex(uint8_t b) {
    const char* digits = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
  }

  ByteView data_;
  size_t pos_ = 0;
  std::vector<std::string> strings_;
  std::vector<Value> objects_;
  std::vector<Traits> traits_;
  // Set once a member value was discarded or replaced; tells releaseUnreachable that there may be
  // containers outside the result.
  bool dropped_ = false;
};

}  // namespace

void writeAmf3(const Value& v, Bytes& out) {
  Writer w(out);
  w.value(v, 0);
}

Bytes encodeAmf3(const Value& v) {
  Bytes out;
  writeAmf3(v, out);
  return out;
}

// Leaves consumed untouched when decoding fails. Unreachable containers are emptied before the
// value is returned, while the reader's table still lists them.
Value decodeAmf3(ByteView data, size_t* consumed) {
  Reader r(data);
  try {
    Value v = r.value(0);
    r.releaseUnreachable(v);
    if (consumed) *consumed = r.position();
    return v;
  } catch (...) {
    // What was built so far may hold cycles; break them so it is released.
    r.releasePartial();
    throw;
  }
}

}  // namespace codec
