// Inline arithmetic on premultiplied 0xAARRGGBB pixels, shared by the pixel
// buffer, the rasteriser and the filters.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#endif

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
// with weights fx and fy of 256, and the blends built on it. Three forms of
// the same arithmetic: SSE2 on x86, GCC/Clang vector types where the target
// has other SIMD (WebAssembly SIMD, NEON), and 64-bit lanes elsewhere.
//
// Down first, then across: a (256 - f) + b f is computed as 256 a + (b - a) f,
// whose true value always fits 16 bits, so wrapping lanes give it exactly.
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
inline __m128i widenPair(const uint32_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline __m128i lerp16(__m128i a, __m128i b, __m128i f) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f)), 8);
}
// d x (255 - alpha lanes) / 255, rounded, per 16-bit lane.
inline __m128i scaleLanes255(__m128i d, __m128i f) {
  d = _mm_add_epi16(_mm_mullo_epi16(d, f), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(d, _mm_srli_epi16(d, 8)), 8);
}

inline uint32_t bilerpRows(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) {
  __m128i v = lerp16(widenPair(top), widenPair(bottom), _mm_set1_epi16(short(fy)));
  __m128i r = lerp16(v, _mm_unpackhi_epi64(v, v), _mm_set1_epi16(short(fx)));
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
}

// Premultiplied source over destination, rounded like over().
inline uint32_t overVec(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst)), _mm_setzero_si128());
  d = scaleLanes255(d, _mm_set1_epi16(short(255 - sa)));
  return src + uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(d, d)));
}

// Two neighbouring destination pixels at once, each from its own 2x2
// texels (a0/a1: pixel a's top and bottom pairs, likewise b), blended over
// dst[0] and dst[1]. Filling whole vectors halves the work of the blend.
inline void bilerpOverPair(const uint32_t* a0, const uint32_t* a1, uint32_t fxa, uint32_t fya,
                           const uint32_t* b0, const uint32_t* b1, uint32_t fxb, uint32_t fyb,
                           uint32_t* dst) {
  __m128i va = lerp16(widenPair(a0), widenPair(a1), _mm_set1_epi16(short(fya)));
  __m128i vb = lerp16(widenPair(b0), widenPair(b1), _mm_set1_epi16(short(fyb)));
  __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(short(fxa)), _mm_set1_epi16(short(fxb)));
  __m128i r = lerp16(_mm_unpacklo_epi64(va, vb), _mm_unpackhi_epi64(va, vb), wx);
  int sa = _mm_extract_epi16(r, 3), sb = _mm_extract_epi16(r, 7);
  if (sa != 255 || sb != 255) {
    __m128i alphas = _mm_shufflehi_epi16(_mm_shufflelo_epi16(r, 0xFF), 0xFF);
    __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), _mm_setzero_si128());
    r = _mm_add_epi16(r, scaleLanes255(d, _mm_sub_epi16(_mm_set1_epi16(255), alphas)));
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(r, r));
}
#define MORVANIS_PIXEL_PAIRS 1

// Every channel of p times f / 255, rounded (f in 0..255).
inline uint32_t scaleVec(uint32_t p, uint32_t f) {
  __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128());
  v = scaleLanes255(v, _mm_set1_epi16(short(f)));
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
#elif defined(__GNUC__) && (defined(__ARM_NEON) || defined(__wasm_simd128__))
typedef uint8_t VecU8x8 __attribute__((vector_size(8)));
typedef uint16_t VecU16x8 __attribute__((vector_size(16)));
typedef uint16_t VecU16x4 __attribute__((vector_size(8)));
typedef uint8_t VecU8x4 __attribute__((vector_size(4)));

inline uint32_t bilerpRows(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) {
  VecU8x8 t8, b8;
  std::memcpy(&t8, top, 8);
  std::memcpy(&b8, bottom, 8);
  VecU16x8 t = __builtin_convertvector(t8, VecU16x8), b = __builtin_convertvector(b8, VecU16x8);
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
  VecU8x8 ta8, ba8, tb8, bb8;
  std::memcpy(&ta8, a0, 8);
  std::memcpy(&ba8, a1, 8);
  std::memcpy(&tb8, b0, 8);
  std::memcpy(&bb8, b1, 8);
  VecU16x8 ta = __builtin_convertvector(ta8, VecU16x8), ba = __builtin_convertvector(ba8, VecU16x8);
  VecU16x8 tb = __builtin_convertvector(tb8, VecU16x8), bb = __builtin_convertvector(bb8, VecU16x8);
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
  VecU8x8 d8;
  std::memcpy(&d8, dst, 8);
  VecU16x8 inv = 255 - __builtin_shufflevector(r, r, 3, 3, 3, 3, 7, 7, 7, 7);
  VecU16x8 d = __builtin_convertvector(d8, VecU16x8) * inv + 128;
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
