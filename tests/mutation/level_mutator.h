// Seeded damage to a level record: the record's tree decoded, one to three
// of its values replaced, removed, cut short, shared elsewhere (which may
// make it cyclic) or swapped for another string of the same record; or the
// encoded blob's bytes changed with its checksums put right again. Shared by
// the mutation test and the libFuzzer target.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codec/amf3.h"
#include "codec/value.h"
#include "codec/zlib.h"
#include "fuzz/repair.h"
#include "fuzz/rng.h"

namespace mutation {

using fuzzcorpus::Rng;

// A place in a tree: a container and one of its keys or indices.
struct Slot {
  codec::Value container;
  std::string key;  // empty for a list
  size_t index = 0;
  codec::Value get() const { return key.empty() ? container.get(index) : container.get(key); }
  void set(codec::Value v) const {
    if (key.empty())
      container.set(index, std::move(v));
    else
      container.set(key, std::move(v));
  }
};

// Every slot of the tree, each container visited once.
inline void collect(const codec::Value& v, std::vector<Slot>& slots, std::vector<const void*>& seen) {
  if (!v.isRecord() && !v.isList()) return;
  for (const void* s : seen)
    if (s == v.identity()) return;
  seen.push_back(v.identity());
  if (v.isRecord()) {
    for (const auto& [key, child] : v.asRecord()) {
      slots.push_back({v, key, 0});
      collect(child, slots, seen);
    }
  } else {
    for (size_t i = 0; i < v.size(); ++i) {
      slots.push_back({v, "", i});
      collect(v.get(i), slots, seen);
    }
  }
}

inline codec::Value oddValue(Rng& rng) {
  using codec::Value;
  switch (rng.below(14)) {
    case 0: return Value(std::numeric_limits<double>::quiet_NaN());
    case 1: return Value(std::numeric_limits<double>::infinity());
    case 2: return Value(-std::numeric_limits<double>::infinity());
    case 3: return Value(1e308);
    case 4: return Value(-1);
    case 5: return Value(0);
    case 6: return Value(2147483648.0);
    case 7: return Value("");
    case 8: return Value("PartJoint");
    case 9: return Value(true);
    case 10: return Value::null();
    case 11: return Value();
    case 12: return Value::array();
    default: return Value::object();
  }
}

// Damages a decoded tree in place, 1 to 3 times.
inline void damageTree(const codec::Value& root, Rng& rng) {
  std::vector<Slot> slots;
  std::vector<const void*> seen;
  collect(root, slots, seen);
  if (slots.empty()) return;
  const size_t times = 1 + rng.below(3);
  for (size_t t = 0; t < times; ++t) {
    const Slot& at = slots[rng.below(slots.size())];
    const codec::Value now = at.get();
    switch (rng.below(6)) {
      case 0:
      case 1: at.set(oddValue(rng)); break;
      case 2:
        if (at.key.empty())
          at.set(codec::Value());
        else
          at.container.remove(at.key);
        break;
      case 3:
        if (now.isList()) now.resize(rng.below(now.size() + 1));
        else at.set(oddValue(rng));
        break;
      case 4: at.set(slots[rng.below(slots.size())].get()); break;  // shared, maybe into itself
      default:
        if (now.isNumber()) {
          at.set(codec::Value(now.asNumber() * (rng.below(2) ? -1.0 : 1e6)));
        } else {
          // Another value of the same record's tree in its place: a type name, a uid, a list.
          at.set(slots[rng.below(slots.size())].get());
        }
        break;
    }
    // A removed key leaves slots that name it; they read as absent and set it anew.
  }
}

// Changes a few bytes of an encoded blob and repairs its checksums.
inline void damageBytes(codec::Bytes& blob, Rng& rng) {
  if (blob.size() < 3) return;
  const size_t times = 1 + rng.below(4);
  for (size_t t = 0; t < times; ++t) {
    const size_t at = 2 + rng.below(blob.size() - 2);
    switch (rng.below(3)) {
      case 0: blob[at] = static_cast<uint8_t>(rng.next()); break;
      case 1: blob[at] ^= static_cast<uint8_t>(1u << rng.below(8)); break;
      default: blob.resize(at); break;
    }
  }
  fuzzrepair::repairBlob(blob);
}

// One damaged input for a record, given as its blob (zlib over AMF3) and
// its AMF3 bytes: mostly damage to its tree, handed over as AMF3; one in
// four to the blob's bytes.
struct Damaged {
  codec::Bytes bytes;
  bool compressed = false;
};

inline Damaged damaged(const codec::Bytes& blob, const codec::Bytes& amf3, Rng& rng) {
  if (rng.below(4) == 0) {
    Damaged out{blob, true};
    damageBytes(out.bytes, rng);
    return out;
  }
  codec::Value tree = codec::decodeAmf3(amf3);
  // Damage may cut a cycle loose from the root: empty every container the
  // tree had, not only those still reachable.
  std::vector<Slot> slots;
  std::vector<const void*> seen;
  collect(tree, slots, seen);
  damageTree(tree, rng);
  Damaged out{codec::encodeAmf3(tree), false};
  codec::clearTree(tree);
  for (const Slot& slot : slots) codec::clearTree(slot.container);
  return out;
}

}  // namespace mutation
