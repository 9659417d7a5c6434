// While one piece moves over a still scene (a part dragged round), the still
// pieces below it and those above it are drawn once and kept, tile by tile as
// the damage reaches them: a damaged rectangle then costs a copy of what lies
// below, one draw of the moving piece and one blend of what lies above. All
// of it goes as soon as anything else changes.
//
// The blend must give exactly the pixels that drawing the pieces above one
// by one gives. A bitmap or a layer blends each of its pixels once,
// source-over, so each pixel keeps the colour of its top-most opaque cover
// with what lies on it folded in (it hides all below), else its translucent
// covers in order, each blended in turn. A tile where a piece above blends
// more than once (fills and lines, text) or where more translucent covers
// meet than are kept draws its pieces above afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/damage.h"
#include "runtime/pixel_buffer.h"

namespace rt {

class Stage;

class StillLayers {
 public:
  // The side of a kept tile, in pixels.
  static constexpr int kTile = 32;

  // Redraws regions of framebuffer when the tracker's last update found a
  // lone moving piece; false (nothing drawn) otherwise, and all kept goes.
  // Frames that change nothing keep it for the next move, up to a second's.
  bool render(const Stage& stage, PixelBuffer& framebuffer, const std::vector<PixelRect>& regions,
              const DamageTracker& tracker);
  void drop();
  bool kept() const { return scratch_ != nullptr; }

 private:
  struct Tile {
    enum State : uint8_t { kUnbuilt, kKept, kTooMany } state = kUnbuilt;
    std::vector<uint32_t> below;
    std::vector<uint32_t> hidden;  // per pixel, the colour of a hidden pixel
    std::vector<uint8_t> covers;   // per pixel, hidden or its number of translucent covers
    std::vector<uint32_t> layers;  // the translucent covers, one tile-sized layer each
    // Per row, the columns [from, to) that anything above covers: most of a
    // scene has nothing above the moving piece, and the blend skips it.
    std::array<uint8_t, kTile> coverFrom{}, coverTo{};
  };
  void prepare(int width, int height, uint64_t key);
  void build(const Stage& stage, const DamageTracker& tracker, const PixelRect& area, Tile& tile);
  static void blendAbove(const Tile& tile, const PixelRect& area, const PixelRect& part, PixelBuffer& framebuffer);

  // The framebuffer's size, so that clipped draws land on the same pixels.
  std::unique_ptr<PixelBuffer> scratch_;
  std::vector<Tile> tiles_;
  int tilesAcross_ = 0;
  uint64_t key_ = 0;
  long lone_ = -1;
  int stillFrames_ = 0;
};

}  // namespace rt
