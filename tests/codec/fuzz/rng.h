// Small deterministic generator for the seeded fuzz tests, so that a
// failure repeats with its seed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzcorpus {

struct Rng {
  uint64_t s;
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

}  // namespace fuzzcorpus
