// Pictures of the main drawing paths, compared with tests/golden/draw/.
#include <gtest/gtest.h>

#include <numbers>

#include "draw_fixtures.h"
#include "runtime/color_adjust.h"
#include "runtime/filters.h"
#include "runtime/raster.h"
#include "support/golden.h"

namespace {

using namespace drawtest;
using rt::FillRule;
using rt::LineCap;
using rt::LineJoin;
using rt::Matrix;
using rt::PixelBuffer;
using rt::SolidPaint;

TEST(DrawGolden, StarUnderBothFillRules) {
  PixelBuffer b(130, 64, false, 0xFFFFFFFF);
  rt::fillPath(b, starPath(32, 34, 30), FillRule::NonZero, SolidPaint{0x2040C0, 1});
  // At alpha 0.8 the opaque white shows through the star, and its middle must stay plain white.
  rt::fillPath(b, starPath(97, 34, 30), FillRule::EvenOdd, SolidPaint{0xC04020, 0.8});
  EXPECT_GOLDEN(b, "draw/star_rules");
}

TEST(DrawGolden, StrokeJointsAndCaps) {
  // Rows: none, round and square caps; columns: round, bevel and miter joints.
  PixelBuffer b(240, 180, false, 0xFFFFFFFF);
  const LineCap caps[] = {LineCap::None, LineCap::Round, LineCap::Square};
  const LineJoin joins[] = {LineJoin::Round, LineJoin::Bevel, LineJoin::Miter};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Cells are 78 by 58 pixels. The path is 58 wide, so the last one ends at 14 + 156 + 58 =
      // 228 and leaves 12 pixels for caps and half the thickness.
      double ox = 14 + col * 78, oy = 14 + row * 58;
      rt::Path p;
      p.moveTo(ox, oy + 30);
      p.lineTo(ox + 16, oy);
      p.lineTo(ox + 30, oy + 36);
      p.curveTo(ox + 44, oy - 6, ox + 58, oy + 26);
      // With alpha below 1, a spot painted twice by overlapping joints or segments would show up
      // darker.
      rt::StrokeStyle style{9, caps[row], joins[col], 1};
      rt::strokePath(b, p, style, SolidPaint{0x203040, 0.85});
      rt::strokePath(b, p, rt::StrokeStyle{}, SolidPaint{0xFF3030, 1});  // hairline on top
    }
  EXPECT_GOLDEN(b, "draw/stroke_joints_caps");
}

TEST(DrawGolden, StrokeHairlineStaysOnePixelWhenScaled) {
  PixelBuffer b(64, 64, false, 0xFFFFFFFF);
  rt::RasterParams params;
  params.matrix = Matrix::scaling(6, 6);
  // Times 6, the circle and the square both span pixels 6 to 54, so they touch. The circle's
  // default stroke keeps its one pixel, while the square's 0.25 comes to 1.5.
  rt::strokePath(b, circlePath(5, 5, 4), rt::StrokeStyle{}, SolidPaint{0, 1}, params);
  rt::strokePath(b, rectPath(1, 1, 8, 8), rt::StrokeStyle{0.25, LineCap::None, LineJoin::Miter},
                 SolidPaint{0x0080FF, 1}, params);
  EXPECT_GOLDEN(b, "draw/stroke_hairline_scaled");
}

TEST(DrawGolden, RotatedSmoothRepeatingBitmapFill) {
  PixelBuffer b(96, 96, false, 0xFFFFFFFF);
  // The steps apply in the order written: scale, rotate, then move. A tile is 16 x 1.5 = 24 pixels
  // wide and the star about 87, so the fill has to repeat.
  rt::BitmapPaint paint{testPattern(16), Matrix::scaling(1.5, 1.5).rotate(std::numbers::pi / 7).translate(5, 3),
                        true, true};
  rt::fillPath(b, starPath(48, 50, 46), FillRule::EvenOdd, paint);
  EXPECT_GOLDEN(b, "draw/bitmap_fill_rotated_repeat");
}

TEST(DrawGolden, ClampedAndUnsmoothedBitmapFills) {
  PixelBuffer b(128, 64, false, 0xFFFFFFFF);
  auto pattern = testPattern(8);
  // The scaled pattern covers only 20 to 44 of a square that runs from 4 to 60, which leaves a
  // band 16 pixels wide on every side for the clamped edge.
  rt::BitmapPaint clamp{pattern, Matrix::scaling(3, 3).translate(20, 20), false, true};
  rt::fillPath(b, rectPath(4, 4, 56, 56), FillRule::NonZero, clamp);
  rt::BitmapPaint nearest{pattern, Matrix::scaling(2.5, 2.5).rotate(0.3), true, false};
  rt::fillPath(b, circlePath(96, 32, 28), FillRule::NonZero, nearest);
  EXPECT_GOLDEN(b, "draw/bitmap_fill_clamp_nearest");
}

TEST(DrawGolden, DrawBufferRotatedScaledAndTinted) {
  PixelBuffer b(128, 64, false, 0xFFE0E0E0);
  auto pattern = testPattern(16);
  // Moving by -8 first puts the middle of the 16 pixel pattern at the origin, so it turns and
  // grows about its own centre before it goes to its place. After the rotation the translation
  // would no longer centre it.
  Matrix m = Matrix::translation(-8, -8).rotate(0.5).scale(2.2, 2.2).translate(32, 32);
  b.draw(*pattern, m, {}, std::nullopt, true);
  Matrix m2 = Matrix::translation(-8, -8).rotate(-0.4).scale(2, 1.6).translate(96, 32);
  b.draw(*pattern, m2, rt::ColorTransform(1, 0.5, 0.5, 0.7, 40, 0, 0, 0), rt::Rect(64, 8, 64, 48), false);
  EXPECT_GOLDEN(b, "draw/draw_rotated_tinted");
}

// The filter pictures: one small shape, filtered into a transparent buffer
// with room for what the filter spreads.
std::shared_ptr<PixelBuffer> filterSubject() {
  auto b = PixelBuffer::create(48, 48, true, 0);
  // The circle covers the rectangle's upper right corner, so the outline has both straight and
  // curved edges and the inside has a colour change.
  rt::fillPath(*b, rectPath(12, 14, 22, 20), FillRule::NonZero, SolidPaint{0x3070D0, 1});
  rt::fillPath(*b, circlePath(30, 18, 8), FillRule::NonZero, SolidPaint{0xE0A020, 1});
  return b;
}

TEST(DrawGolden, EachFilterOnASmallShape) {
  struct Case {
    const char* name;
    rt::Filter filter;
  };
  rt::DropShadowFilter inner;
  inner.inner = true;
  inner.distance = 3;
  rt::DropShadowFilter knock;
  knock.knockout = true;
  knock.color = 0x800000;
  rt::GlowFilter innerGlow;
  innerGlow.inner = true;
  innerGlow.color = 0xFFFFFF;
  rt::GlowFilter hardGlow{0xFFEED9, 1, 0, 0, 4, 3, false, false};
  rt::BevelFilter outerBevel;
  outerBevel.type = rt::BevelType::Outer;
  rt::BevelFilter fullBevel;
  fullBevel.type = rt::BevelType::Full;
  fullBevel.angle = 45 - 180;
  Case cases[] = {
      {"blur_q1", rt::BlurFilter{6, 6, 1}},
      {"blur_q3_x", rt::BlurFilter{10, 2, 3}},
      {"drop_shadow", rt::DropShadowFilter{}},
      {"drop_shadow_inner", inner},
      {"drop_shadow_knockout", knock},
      {"glow", rt::GlowFilter{}},
      {"glow_inner", innerGlow},
      {"glow_unblurred", hardGlow},
      {"bevel_inner", rt::BevelFilter{}},
      {"bevel_outer", outerBevel},
      {"bevel_full", fullBevel},
      {"color_matrix", rt::ColorMatrixFilter{rt::colorAdjustMatrix(30, 15, 40, 0)}},
  };
  for (const Case& c : cases) {
    // A fresh subject for each case, because applyFilter works in place and the filters would
    // otherwise pile up.
    auto b = filterSubject();
    rt::applyFilter(c.filter, *b);
    // The case name is part of the picture's name, so renaming a case points it at another golden
    // picture.
    EXPECT_GOLDEN(*b, std::string("draw/filter_") + c.name) << c.name;
  }
}

TEST(DrawGolden, ColorAdjustOnAHueWheel) {
  // Hue across, brightness down; then three menu adjustments side by side.
  auto wheel = PixelBuffer::create(48, 48, true, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // x stops at 47, so h stays below 6 and i is a valid row of the table. For x = 12, h is 1.5:
      // row 1 with f = 0.5 gives {0.5, 1, 0}, halfway from yellow to green. The value v falls from
      // 1 to about 0.22, so no row goes black.
      double h = x / 48.0 * 6, v = 1 - y / 60.0;
      int i = int(h);
      double f = h - i;
      double rgb[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
      auto ch = [&](int k) { return uint32_t(rgb[i][k] * v * 255 + 0.5); };
      wheel->setPixel(x, y, 0xFF000000u | (ch(0) << 16) | (ch(1) << 8) | ch(2));
    }
  PixelBuffer b(192, 48, true, 0);
  // Brightness, contrast, saturation and hue; the first set is all zero and shows the wheel
  // unchanged for comparison.
  const double settings[4][4] = {{0, 0, 0, 0}, {10, 0, 0, 155}, {10, 10, 0, 0}, {30, 15, 40, 0}};
  for (int i = 0; i < 4; ++i) {
    auto copy = wheel->clone();
    rt::applyFilter(rt::ColorMatrixFilter{rt::colorAdjustMatrix(settings[i][0], settings[i][1],
                                                                settings[i][2], settings[i][3])},
                    *copy);
    b.copyPixels(*copy, copy->rect(), {double(48 * i), 0});
  }
  EXPECT_GOLDEN(b, "draw/color_adjust");
}

}  // namespace
