/*
 * Runs the bitmap filters on buffers small enough to work the expected pixels out by hand. A
 * picture starts as a dot or a block on a clear background, applyFilter changes it in place or
 * writes into a second buffer, and getPixel reads the result back as straight ARGB. Margins are
 * checked apart from the pixels, since they come from the filter's settings alone. The last two
 * tests check the colour matrices built from brightness, contrast, saturation and hue, then the
 * colours those matrices give.
 */
#include <gtest/gtest.h>

#include <limits>

#include "draw_fixtures.h"
#include "runtime/color_adjust.h"
#include "runtime/filters.h"

namespace {

using rt::FilterMargins;
using rt::PixelBuffer;

std::shared_ptr<PixelBuffer> dotAt(int w, int h, int x, int y, uint32_t color = 0xFF000000u) {
  auto b = PixelBuffer::create(w, h, true, 0);
  b->setPixel(x, y, color);
  return b;
}

// Margins are left, top, right and bottom. A box of width w reaches (w - 1) / 2 pixels, rounded
// up, once per pass: width 4 over three passes gives 6, width 1 gives 0. A shadow's offset is
// added on the side it moves to, 2 + 3 = 5, but not taken off the other side, which keeps its 2.
TEST(Filters, MarginsOfEachKind) {
  rt::DropShadowFilter innerShadow;
  innerShadow.inner = true;
  rt::BevelFilter outerBevel;
  outerBevel.type = rt::BevelType::Outer;
  struct Case {
    const char* what;
    rt::Filter f;
    FilterMargins m;
  } cases[] = {
      // A box of width 4 reaches 1.5 pixels: 2 whole ones per pass.
      {"blur", rt::BlurFilter{4, 4, 1}, {2, 2, 2, 2}},
      {"blur q3", rt::BlurFilter{4, 1, 3}, {6, 0, 6, 0}},
      {"blur q0", rt::BlurFilter{8, 8, 0}, {0, 0, 0, 0}},
      {"blur 2", rt::BlurFilter{2, 3, 1}, {1, 1, 1, 1}},
      // Distance 4 at 45 degrees moves (3, 3) after rounding.
      {"drop shadow", rt::DropShadowFilter{}, {2, 2, 5, 5}},
      {"inner shadow", innerShadow, {0, 0, 0, 0}},
      {"glow", rt::GlowFilter{}, {3, 3, 3, 3}},
      {"inner bevel", rt::BevelFilter{}, {0, 0, 0, 0}},
      {"outer bevel", outerBevel, {5, 5, 5, 5}},
      {"colour matrix", rt::ColorMatrixFilter{}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::filterMargins(c.f), c.m) << c.what;
  rt::FilterList list{rt::BlurFilter{4, 4, 1}, rt::DropShadowFilter{}};
  // The margins of a list add up, because the second filter spreads what the first has already
  // spread. The bounds start at 10 - 4 = 6 and are 20 + 4 + 7 = 31 wide.
  EXPECT_EQ(rt::filterMargins(list), (FilterMargins{4, 4, 7, 7}));
  EXPECT_EQ(rt::filterBounds(list, rt::Rect(10, 10, 20, 20)), rt::Rect(6, 6, 31, 31));
}

// Width 3 shares 255 among three pixels, 85 each. Width 4 gives 63.75, rounded to 64, to the three
// whole pixels and half of that, 32, to the outer two, so that row adds up to 256.
TEST(Filters, BoxBlurWeights) {
  struct Case {
    double width;
    std::vector<uint32_t> alpha;  // x = 2 .. 8 around the dot at 5
  } cases[] = {
      {3, {0, 0, 85, 85, 85, 0, 0}},
      // Width 4: whole pixels either side plus half-weighted next ones.
      {4, {0, 32, 64, 64, 64, 32, 0}},
      {1, {0, 0, 0, 255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto b = dotAt(11, 3, 5, 1);
    rt::applyFilter(rt::BlurFilter{c.width, 0, 1}, *b);
    std::vector<uint32_t> got;
    for (int x = 2; x <= 8; ++x) got.push_back(b->getPixel(x, 1) >> 24);
    EXPECT_EQ(got, c.alpha) << c.width;
    EXPECT_EQ(b->getPixel(5, 0), 0u);
  }
}

TEST(Filters, BlurPassesSpreadAndConserve) {
  auto b = dotAt(21, 21, 10, 10, 0xFFFFFFFFu);
  rt::applyFilter(rt::BlurFilter{3, 3, 3}, *b);
  uint32_t total = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) total += b->getPixel(x, y) >> 24;
  // The alpha spreads over 7 x 7 pixels, about 5 for one pixel, so rounding weighs heavily and the
  // sum is only held to within 12.
  EXPECT_NEAR(int(total), 255, 12);
  EXPECT_GT(b->getPixel(13, 10) >> 24, 0u);  // three passes reach 3 pixels
  EXPECT_EQ(b->getPixel(14, 10) >> 24, 0u);
  EXPECT_EQ(b->getPixel(10, 10) & 0xFFFFFFu, 0xFFFFFFu);  // colour stays white
}

TEST(Filters, ShadowAndGlowCompositing) {
  // A 4x4 opaque block in a 12x12 buffer.
  auto block = [] {
    auto b = PixelBuffer::create(12, 12, true, 0);
    b->fillRect(rt::Rect(4, 4, 4, 4), 0xFF0000FFu);
    return b;
  };
  // Without blur and at angle 0 the shadow is the block moved right: the block covers columns 4 to
  // 7, the shadow 6 to 9. Column 5 is object only, 7 is both and 9 is shadow only. The next two
  // blocks reuse this struct, so a flag set in one must be cleared in the other.
  rt::DropShadowFilter shadow{2, 0, 0xFF0000, 1, 0, 0, 1, 1, false, false, false};
  {
    auto b = block();
    rt::applyFilter(shadow, *b);
    EXPECT_EQ(b->getPixel(5, 5), 0xFF0000FFu);  // the object on top
    EXPECT_EQ(b->getPixel(9, 5), 0xFFFF0000u);  // its shadow, 2 to the right
    EXPECT_EQ(b->getPixel(10, 5), 0u);
  }
  {
    shadow.hideObject = true;
    auto b = block();
    rt::applyFilter(shadow, *b);
    EXPECT_EQ(b->getPixel(5, 5), 0u);
    EXPECT_EQ(b->getPixel(7, 5), 0xFFFF0000u);
  }
  {
    shadow.hideObject = false;
    shadow.knockout = true;
    auto b = block();
    rt::applyFilter(shadow, *b);
    EXPECT_EQ(b->getPixel(7, 5), 0u);  // under the object: knocked out
    EXPECT_EQ(b->getPixel(9, 5), 0xFFFF0000u);
  }
  {
    // An inner glow shows only inside the object, strongest at its edge.
    rt::GlowFilter glow{0x00FF00, 1, 3, 3, 1, 1, true, false};
    auto b = block();
    rt::applyFilter(glow, *b);
    EXPECT_EQ(b->getPixel(3, 5), 0u);
    uint32_t edge = b->getPixel(4, 5), middle = b->getPixel(5, 5);
    EXPECT_EQ(edge >> 24, 255u);
    EXPECT_GT((edge >> 8) & 255, (middle >> 8) & 255);
  }
  {
    // Strength multiplies the blurred alpha before it is clamped.
    rt::GlowFilter glow{0xFFFFFF, 1, 3, 1, 3, 1, false, true};
    auto b = block();
    rt::applyFilter(glow, *b);
    EXPECT_EQ(b->getPixel(3, 5) >> 24, 255u);  // 85 x 3
    EXPECT_EQ(b->getPixel(5, 5), 0u);           // knocked out
  }
}

TEST(Filters, ColorMatrixOnStraightColour) {
  // The rows give red, green, blue and alpha; the fifth column is an offset. Alpha becomes 127.5,
  // rounded to 0x80, and the swapped colours must come back whole, not halved with it.
  rt::ColorMatrixFilter swap{{0, 0, 1, 0, 0,  //
                              0, 1, 0, 0, 0,  //
                              1, 0, 0, 0, 0,  //
                              0, 0, 0, 0.5, 0}};
  auto b = PixelBuffer::create(1, 1, true, 0xFF102030u);
  rt::applyFilter(swap, *b);
  EXPECT_EQ(b->getPixel(0, 0), 0x80302010u);
}

TEST(Filters, IntoAnotherBufferAtAPoint) {
  auto src = dotAt(5, 5, 2, 2);
  PixelBuffer dst(8, 8, true, 0xFFFFFFFFu);
  // Source pixel (1, 1) lands on (4, 4), so the dot lands on (5, 5). The result replaces the white
  // instead of blending over it, which is why alpha falls to 85.
  rt::applyFilter(rt::BlurFilter{3, 1, 1}, *src, rt::Rect(1, 1, 3, 3), dst, {4, 4});
  EXPECT_EQ(dst.getPixel(5, 5) >> 24, 85u);
  EXPECT_EQ(dst.getPixel(4, 5) >> 24, 85u);
  EXPECT_EQ(dst.getPixel(3, 5), 0xFFFFFFFFu);  // outside the rectangle: untouched
  EXPECT_EQ(src->getPixel(2, 2), 0xFF000000u);  // the source is left alone
}

TEST(Filters, OddParametersDoNotCrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  rt::DropShadowFilter wild{inf, nan, 0xFFFFFFFFu, nan, 1e9, -5, inf, -3, false, false, false};
  rt::GlowFilter glow{0, -1, nan, 300, -inf, 99, true, true};
  rt::BevelFilter bevel;
  bevel.distance = -1e12;
  bevel.blurX = inf;
  bevel.quality = 1000;
  rt::BevelFilter bevelFull = bevel;
  bevelFull.type = rt::BevelType::Full;
  rt::Filter filters[] = {rt::BlurFilter{nan, inf, 15}, wild, glow, bevel, bevelFull,
                          rt::ColorMatrixFilter{{nan, inf, -inf}}};
  for (const rt::Filter& f : filters) {
    auto b = drawtest::testPattern(8);
    rt::applyFilter(f, *b);
    // Source and destination are one buffer here, and the rectangle reaches past the picture on
    // all four sides. No pixels are compared: returning is enough.
    rt::applyFilter(f, *b, rt::Rect(-5, -5, 100, 100), *b, {nan, 3});
    rt::filterMargins(f);
  }
}

// Brightness 10 adds 10 % of 255. Contrast scales around 127.5, so a factor f brings the offset
// 127.5 x (1 - f): factor 2 gives -127.5, and factor 0 leaves mid grey.
TEST(ColorAdjust, MatrixForKnownSettings) {
  auto expectNear = [](const rt::ColorMatrix& got, const rt::ColorMatrix& want, const char* what) {
    for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
  };
  expectNear(rt::colorAdjustMatrix(0, 0, 0, 0), rt::kIdentityColorMatrix, "all zero");
  expectNear(rt::colorAdjustMatrix(10, 0, 0, 0),
             {1, 0, 0, 0, 25.5, 0, 1, 0, 0, 25.5, 0, 0, 1, 0, 25.5, 0, 0, 0, 1, 0}, "brightness 10");
  expectNear(rt::colorAdjustMatrix(150, 0, 0, 0), rt::colorAdjustMatrix(100, 0, 0, 0), "clamped");
  expectNear(rt::colorAdjustMatrix(0, -100, 0, 0),
             {0, 0, 0, 0, 127.5, 0, 0, 0, 0, 127.5, 0, 0, 0, 0, 127.5, 0, 0, 0, 1, 0}, "contrast -100");
  expectNear(rt::colorAdjustMatrix(0, 50, 0, 0),
             {2, 0, 0, 0, -127.5, 0, 2, 0, 0, -127.5, 0, 0, 2, 0, -127.5, 0, 0, 0, 1, 0}, "contrast 50");
  expectNear(rt::colorAdjustMatrix(0, 0, -100, 0),
             {0.299, 0.587, 0.114, 0, 0, 0.299, 0.587, 0.114, 0, 0, 0.299, 0.587, 0.114, 0, 0, 0, 0, 0, 1, 0},
             "saturation -100");
  expectNear(rt::colorAdjustMatrix(0, 0, 0, 120),
             {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, "hue 120");
  // Brightness after contrast: 10 and 10 of the button hover.
  rt::ColorMatrix hover = rt::colorAdjustMatrix(10, 10, 0, 0);
  EXPECT_NEAR(hover[0], 100.0 / 90, 1e-12);
  // The offset gives the order away: it is about 11.3 here, but brightness before contrast would
  // scale the 25.5 as well and give about 14.2.
  EXPECT_NEAR(hover[4], 127.5 * (1 - 100.0 / 90) + 25.5, 1e-9);
}

TEST(ColorAdjust, ColoursThroughTheMatrix) {
  struct Case {
    double b, c, s, h;
    uint32_t in, out;
  } cases[] = {
      {0, 0, 0, 0, 0x80123456u, 0x80123456u},
      {0, 0, 0, 120, 0xFFFF0000u, 0xFF00FF00u},  // red turns green
      {0, 0, 0, -120, 0xFFFF0000u, 0xFF0000FFu},
      {0, 0, -100, 0, 0xFFFF0000u, 0xFF4C4C4Cu},  // grey of red's luminance
      {100, 0, 0, 0, 0xFF000000u, 0xFFFFFFFFu},
      {-100, 0, 0, 0, 0xFFFFFFFFu, 0xFF000000u},
      {0, 0, 0, 180, 0xFF808080u, 0xFF808080u},  // grey has no hue
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::applyColorMatrix(rt::colorAdjustMatrix(c.b, c.c, c.s, c.h), c.in), c.out)
        << c.b << " " << c.c << " " << c.s << " " << c.h;
}

}  // namespace
