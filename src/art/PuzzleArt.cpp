#include "art/PuzzleArt.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "runtime/color_adjust.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"
#include "runtime/filters.h"
#include "runtime/pixel_buffer.h"

namespace art {
namespace {

constexpr int kSlotSets = 64;

// ---- Wood ----------------------------------------------------------------

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise on a lattice of cellsX x cellsY cells that wraps, so a
// tile of `size` pixels repeats without a seam.
double tiledNoise(double x, double y, int size, int cellsX, int cellsY, uint32_t seed) {
  const double fx = x / size * cellsX, fy = y / size * cellsY;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int cx, int cy) {
    const uint32_t wx = static_cast<uint32_t>(((cx % cellsX) + cellsX) % cellsX);
    const uint32_t wy = static_cast<uint32_t>(((cy % cellsY) + cellsY) % cellsY);
    return (hash(wx, wy, seed) & 0xFFFF) / 65535.0;
  };
  const double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

uint32_t mix(uint32_t from, uint32_t to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [&](int shift) {
    const double a = (from >> shift) & 255, b = (to >> shift) & 255;
    return static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Light maple with growth rings running along the tile and fine streaks; every
// term has a whole number of periods across the tile, so it wraps.
std::shared_ptr<rt::PixelBuffer> makeWood() {
  constexpr int n = kWoodTextureSize;
  constexpr uint32_t kLight = 0xE2BF86, kDark = 0xB98A52, kStreak = 0x9C6E3C;
  auto pixels = rt::PixelBuffer::create(n, n, false, 0xFF000000u);
  const double tau = 2 * std::numbers::pi;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Rings bend gently along the grain; fine streaks run with it.
      const double warp = tiledNoise(x, y, n, 2, 4, 7) * 0.45 + tiledNoise(x, y, n, 4, 8, 11) * 0.12;
      const double ring = 0.5 + 0.5 * std::sin(tau * (5.0 * y / n + warp));
      const double streak = tiledNoise(x, y, n, 2, 64, 23);
      const double fleck = tiledNoise(x, y, n, 16, 32, 31);
      uint32_t c = mix(kLight, kDark, std::pow(ring, 4) * 0.7 + (fleck - 0.5) * 0.12);
      c = mix(c, kStreak, std::max(0.0, streak - 0.6) * 0.9);
      pixels->setPixel(x, y, c);
    }
  return pixels;
}

// ---- Filter sets -----------------------------------------------------------

std::shared_ptr<rt::Sprite> holder(const std::string& name, rt::FilterList filters) {
  auto s = rt::Sprite::create();
  s->setName(name);
  s->setFilters(std::move(filters));
  return s;
}

rt::ColorMatrixFilter adjust(double brightness, double contrast, double saturation, double hue) {
  return rt::ColorMatrixFilter{rt::colorAdjustMatrix(brightness, contrast, saturation, hue)};
}

// The look of one data slot: its own tint of the wood ("inside"), then the
// carved edge and the shadow every piece throws. Hues step by the golden
// angle so that neighbouring slots never look alike; saturation and
// brightness wander on their own periods.
std::shared_ptr<rt::Sprite> slotSet(int slot) {
  const double hue = std::fmod(slot * 137.508, 360.0) - 180.0;
  const double saturation = -5 + 35 * (0.5 + 0.5 * std::sin(slot * 0.9));
  const double brightness = -12 + 18 * (0.5 + 0.5 * std::cos(slot * 1.7));
  const double contrast = 10 + 15 * (0.5 + 0.5 * std::sin(slot * 2.3));
  auto set = holder("level" + std::to_string(slot + 1), {});
  set->addChild(holder("inside", {adjust(brightness, contrast, saturation, hue)}));
  rt::BevelFilter bevel;
  bevel.distance = 2;
  bevel.blurX = bevel.blurY = 3;
  bevel.highlightAlpha = 0.55;
  bevel.shadowAlpha = 0.5;
  bevel.quality = 2;
  rt::DropShadowFilter shadow;
  shadow.distance = 2;
  shadow.blurX = shadow.blurY = 4;
  shadow.alpha = 0.35;
  shadow.quality = 2;
  set->setFilters({bevel, shadow});
  return set;
}

std::shared_ptr<rt::DisplayObject> makeFilters() {
  auto clip = rt::MovieClip::create();
  rt::DropShadowFilter shadow;
  shadow.distance = 4;
  shadow.blurX = shadow.blurY = 6;
  shadow.alpha = 0.4;
  clip->addChild(holder("shadow", {shadow}));
  // The fixed root reads as darker, duller wood.
  clip->addChild(holder("part_static", {adjust(-18, 5, -35, 0)}));
  clip->addChild(holder("part_mouseOver", {adjust(12, 0, 10, 0)}));
  rt::GlowFilter pressed;
  pressed.color = 0xFFF3C4;
  pressed.alpha = 0.9;
  pressed.blurX = pressed.blurY = 4;
  pressed.strength = 2;
  pressed.inner = true;
  clip->addChild(holder("part_mouseDown", {adjust(22, 8, 15, 0), pressed}));
  // Snapped pieces settle: a touch darker and warmer.
  clip->addChild(holder("part_snapped", {adjust(-6, 0, 12, -6)}));
  rt::DropShadowFilter recess;
  recess.inner = true;
  recess.distance = 3;
  recess.blurX = recess.blurY = 6;
  recess.alpha = 0.45;
  recess.color = 0x6E6A5C;
  clip->addChild(holder("part_back", {recess}));
  for (int slot = 0; slot < kSlotSets; ++slot) clip->addChild(slotSet(slot));
  return clip;
}

// ---- Hinge pin -------------------------------------------------------------

std::shared_ptr<rt::DisplayObject> makeConnection() {
  auto clip = rt::MovieClip::create();
  auto& g = clip->graphics();
  g.lineStyle(1.2, 0x4A4036);
  g.beginFill(0xC9C2B4);
  g.drawCircle(0, 0, kHingeRadius);
  g.endFill();
  g.lineStyle();
  g.beginFill(0x5E554A);
  g.drawCircle(0, 0, kHingeRadius * 0.38);
  g.endFill();
  rt::BevelFilter bevel;
  bevel.distance = 1;
  bevel.blurX = bevel.blurY = 2;
  bevel.highlightAlpha = 0.8;
  bevel.shadowAlpha = 0.6;
  rt::DropShadowFilter shadow;
  shadow.distance = 1.5;
  shadow.blurX = shadow.blurY = 2;
  shadow.alpha = 0.45;
  clip->setFilters({bevel, shadow});
  return clip;
}

}  // namespace

void registerPuzzleArt(rt::Registry& registry) {
  registry.registerClass("MC_Filters", makeFilters);
  // Drawn once, shared by every bitmap made of it.
  auto wood = std::make_shared<std::shared_ptr<rt::PixelBuffer>>();
  registry.registerClass("WoodTexture", [wood]() -> std::shared_ptr<rt::DisplayObject> {
    if (!*wood) *wood = makeWood();
    return rt::Bitmap::create(*wood, rt::PixelSnapping::Auto, true);
  });
  registry.registerClass("MC_Connection", makeConnection);
}

}  // namespace art
