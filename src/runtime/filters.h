// Bitmap filters as plain values. A display object's filter list is a
// std::vector of them, replaced as a whole.
//
// Blur sizes are box widths in pixels; quality is the number of box passes
// (0 = no blur, 3 is close to a gaussian). Strength multiplies the blurred
// alpha before it is clamped. Angles are in degrees, clockwise on screen
// (y down), the direction the shadow falls.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

namespace rt {

struct BlurFilter {
  double blurX = 4;
  double blurY = 4;
  int quality = 1;
  bool operator==(const BlurFilter&) const = default;
};

struct DropShadowFilter {
  double distance = 4;
  double angle = 45;
  uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;
  double blurX = 4;
  double blurY = 4;
  double strength = 1;
  int quality = 1;
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;
  bool operator==(const DropShadowFilter&) const = default;
};

struct GlowFilter {
  uint32_t color = 0xFF0000;
  double alpha = 1;
  double blurX = 6;
  double blurY = 6;
  double strength = 2;
  int quality = 1;
  bool inner = false;
  bool knockout = false;
  bool operator==(const GlowFilter&) const = default;
};

enum class BevelType { Inner, Outer, Full };

struct BevelFilter {
  double distance = 4;
  double angle = 45;
  uint32_t highlightColor = 0xFFFFFF;
  double highlightAlpha = 1;
  uint32_t shadowColor = 0;
  double shadowAlpha = 1;
  double blurX = 4;
  double blurY = 4;
  double strength = 1;
  int quality = 1;
  BevelType type = BevelType::Inner;
  bool knockout = false;
  bool operator==(const BevelFilter&) const = default;
};

// Four rows (red, green, blue, alpha) of five values: factors on the
// source's straight red, green, blue and alpha, then an offset in 0..255.
using ColorMatrix = std::array<double, 20>;
inline constexpr ColorMatrix kIdentityColorMatrix = {1, 0, 0, 0, 0,  //
                                                     0, 1, 0, 0, 0,  //
                                                     0, 0, 1, 0, 0,  //
                                                     0, 0, 0, 1, 0};

struct ColorMatrixFilter {
  ColorMatrix matrix = kIdentityColorMatrix;
  bool operator==(const ColorMatrixFilter&) const = default;
};

using Filter = std::variant<BlurFilter, DropShadowFilter, GlowFilter, BevelFilter, ColorMatrixFilter>;
using FilterList = std::vector<Filter>;

// How far a filter's output reaches beyond its input on each side.
struct FilterMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FilterMargins&) const = default;
};
FilterMargins filterMargins(const Filter& filter);
// The margins of a list applied in order (each filter sees the growth of
// the ones before it).
FilterMargins filterMargins(const FilterList& filters);

// The rectangle that content covering `content` covers once filtered.
Rect filterBounds(const Filter& filter, const Rect& content);
Rect filterBounds(const FilterList& filters, const Rect& content);

// Filters sourceRect of source into dest with its top-left corner at
// destPoint (whole pixels). Only the destination pixels under sourceRect
// (moved to destPoint) change; what the filter spreads beyond them is cut
// off, so callers leave room with filterMargins. Pixels outside the source
// rectangle read as transparent. source and dest may be the same buffer.
void applyFilter(const Filter& filter, const PixelBuffer& source, const Rect& sourceRect,
                 PixelBuffer& dest, const Point& destPoint);
// Filters the whole buffer in place.
void applyFilter(const Filter& filter, PixelBuffer& buffer);
// Applies each filter of the list in order, in place.
void applyFilters(const FilterList& filters, PixelBuffer& buffer);

}  // namespace rt
