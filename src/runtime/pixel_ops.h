// Inline arithmetic on premultiplied 0xAARRGGBB pixels, shared by the pixel
// buffer, the rasteriser and the filters.
#pragma once

#include <cstdint>
#include <cstring>

namespace rt::px {

inline uint32_t alpha(uint32_t p) { return p >> 24; }

// round(x / 255) for x in 0 .. 255 * 255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Every channel of p times f / 255, rounded (f in 0..255).
inline uint32_t scale255(uint32_t p, uint32_t f) {
  uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Every channel of p times f / 256 (f in 0..256); cheaper, for inner loops.
inline uint32_t scale256(uint32_t p, uint32_t f) {
  uint32_t rb = (((p & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((p >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// The four channels of p spread into 16-bit lanes of a 64-bit word (blue,
// red, green, alpha from the bottom), so one multiply scales them all.
inline uint64_t expand(uint32_t p) {
  return uint64_t(p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24);
}
inline uint32_t compact(uint64_t v) {
  return uint32_t(v & 0x00FF00FFu) | (uint32_t(v >> 24) & 0xFF00FF00u);
}
constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;

// scale255 with the channels in lanes: one multiply.
inline uint32_t scale255Wide(uint32_t p, uint32_t f) {
  uint64_t v = expand(p) * f + 0x0080008000800080ull;
  v = ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
  return compact(v);
}

// Premultiplied source over destination.
inline uint32_t over(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  return src + scale255Wide(dst, 255 - sa);
}

// Source over destination, cheaper rounding (for inner loops of bitmaps).
inline uint32_t overFast(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  return src + scale256(dst, 256 - sa);
}

// Bilinear blend of the texel pairs top[0], top[1] and bottom[0], bottom[1]
// with weights fx and fy of 256. GCC and Clang vector types turn this into
// a few SIMD instructions where the target has them (SSE2, WebAssembly
// SIMD) and into plain scalar code elsewhere.
#if defined(__GNUC__)
typedef uint8_t VecU8x8 __attribute__((vector_size(8)));
typedef uint16_t VecU16x8 __attribute__((vector_size(16)));
typedef uint16_t VecU16x4 __attribute__((vector_size(8)));
typedef uint8_t VecU8x4 __attribute__((vector_size(4)));
typedef uint8_t VecU8x16 __attribute__((vector_size(16)));

// Two pixels' bytes widened to 16-bit lanes: interleaving with zeros is one
// instruction where a converting cast takes several.
inline VecU16x8 widen2(const uint32_t* p) {
  VecU8x16 v = {}, zero = {};
  std::memcpy(&v, p, 8);
  VecU8x16 w = __builtin_shufflevector(v, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  VecU16x8 r;
  std::memcpy(&r, &w, 16);
  return r;
}

inline uint32_t bilerpRows(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) {
  VecU16x8 t = widen2(top), b = widen2(bottom);
  // Down first, then across: a * (256 - f) + b * f as 256 a + (b - a) f,
  // whose true value always fits 16 bits, so wrapping lanes give it exactly.
  VecU16x8 v = ((t << 8) + (b - t) * uint16_t(fy)) >> 8;
  VecU16x4 left = __builtin_shufflevector(v, v, 0, 1, 2, 3), right = __builtin_shufflevector(v, v, 4, 5, 6, 7);
  VecU16x4 r = ((left << 8) + (right - left) * uint16_t(fx)) >> 8;
  VecU8x4 r8 = __builtin_convertvector(r, VecU8x4);
  uint32_t out;
  std::memcpy(&out, &r8, 4);
  return out;
}

// Premultiplied source over destination, rounded like over().
inline uint32_t overVec(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  VecU8x4 d8;
  std::memcpy(&d8, &dst, 4);
  VecU16x4 d = __builtin_convertvector(d8, VecU16x4) * uint16_t(255 - sa) + 128;
  d = (d + (d >> 8)) >> 8;
  VecU8x4 r8 = __builtin_convertvector(d, VecU8x4);
  uint32_t out;
  std::memcpy(&out, &r8, 4);
  return src + out;
}
// Two neighbouring destination pixels at once, each from its own 2x2
// texels (a0/a1: pixel a's top and bottom pairs, likewise b), blended over
// dst[0] and dst[1]. Filling whole vectors halves the work of the blend.
inline void bilerpOverPair(const uint32_t* a0, const uint32_t* a1, uint32_t fxa, uint32_t fya,
                           const uint32_t* b0, const uint32_t* b1, uint32_t fxb, uint32_t fyb,
                           uint32_t* dst) {
  VecU16x8 ta = widen2(a0), ba = widen2(a1), tb = widen2(b0), bb = widen2(b1);
  VecU16x8 va = ((ta << 8) + (ba - ta) * uint16_t(fya)) >> 8;
  VecU16x8 vb = ((tb << 8) + (bb - tb) * uint16_t(fyb)) >> 8;
  VecU16x8 left = __builtin_shufflevector(va, vb, 0, 1, 2, 3, 8, 9, 10, 11);
  VecU16x8 right = __builtin_shufflevector(va, vb, 4, 5, 6, 7, 12, 13, 14, 15);
  VecU16x8 f2 = {uint16_t(fxa), uint16_t(fxb)};
  VecU16x8 wx = __builtin_shufflevector(f2, f2, 0, 0, 0, 0, 1, 1, 1, 1);
  VecU16x8 r = ((left << 8) + (right - left) * wx) >> 8;
  uint16_t sa = r[3], sb = r[7];
  if (sa == 255 && sb == 255) {
    VecU8x8 r8 = __builtin_convertvector(r, VecU8x8);
    std::memcpy(dst, &r8, 8);
    return;
  }
  VecU16x8 inv = 255 - __builtin_shufflevector(r, r, 3, 3, 3, 3, 7, 7, 7, 7);
  VecU16x8 d = widen2(dst) * inv + 128;
  d = r + ((d + (d >> 8)) >> 8);
  VecU8x8 out8 = __builtin_convertvector(d, VecU8x8);
  std::memcpy(dst, &out8, 8);
}
#define MORVANIS_PIXEL_PAIRS 1

// Every channel of p times f / 255, rounded (f in 0..255).
inline uint32_t scaleVec(uint32_t p, uint32_t f) {
  VecU8x4 p8;
  std::memcpy(&p8, &p, 4);
  VecU16x4 v = __builtin_convertvector(p8, VecU16x4) * uint16_t(f) + 128;
  v = (v + (v >> 8)) >> 8;
  VecU8x4 r8 = __builtin_convertvector(v, VecU8x4);
  uint32_t out;
  std::memcpy(&out, &r8, 4);
  return out;
}
#else
inline uint32_t bilerpRows(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) {
  auto lerp = [](uint64_t a, uint64_t b, uint32_t f) { return (a * (256 - f) + b * f) >> 8 & kLanes; };
  uint64_t v0 = lerp(expand(top[0]), expand(bottom[0]), fy), v1 = lerp(expand(top[1]), expand(bottom[1]), fy);
  return compact(lerp(v0, v1, fx));
}
inline uint32_t overVec(uint32_t src, uint32_t dst) { return over(src, dst); }
inline uint32_t scaleVec(uint32_t p, uint32_t f) { return scale255Wide(p, f); }
#endif

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t clamp255(int v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }

}  // namespace rt::px
