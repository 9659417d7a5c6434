// A running 64-bit digest of everything that decides how an object draws
// (its transform on the stage, colour transform, content versions), so the
// retained frame can tell which objects changed since the last frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/geometry.h"

namespace rt {

struct RenderStamp {
  uint64_t value = 0x243F6A8885A308D3ull;

  void add(uint64_t v) { value = mix(value ^ mix(v + 0x9E3779B97F4A7C15ull)); }
  void add(double d) {
    // memcpy, not std::bit_cast: the browser build's library lacks it.
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    add(bits);
  }
  void add(bool b) { add(uint64_t(b ? 1 : 2)); }
  void add(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) add(v);
  }
  void add(const ColorTransform& ct) {
    for (double v : {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier, ct.redOffset,
                     ct.greenOffset, ct.blueOffset, ct.alphaOffset})
      add(v);
  }

 private:
  // The finaliser of splitmix64: every input bit reaches every output bit.
  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

}  // namespace rt
