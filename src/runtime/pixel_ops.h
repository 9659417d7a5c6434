// Inline arithmetic on premultiplied 0xAARRGGBB pixels, shared by the pixel
// buffer, the rasteriser and the filters.
#pragma once

#include <cstdint>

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

// Premultiplied source over destination.
inline uint32_t over(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  return src + scale255(dst, 255 - sa);
}

// Source over destination, cheaper rounding (for inner loops of bitmaps).
inline uint32_t overFast(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  return src + scale256(dst, 256 - sa);
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t clamp255(int v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }

}  // namespace rt::px
