#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "runtime/raster.h"

namespace {

using rt::LineCap;
using rt::LineJoin;
using rt::PixelBuffer;
using rt::SolidPaint;
using rt::StrokeStyle;

uint32_t alphaAt(const PixelBuffer& b, int x, int y) { return b.getPixel(x, y) >> 24; }

// Alpha along row y, from x0 to x1 inclusive.
std::vector<uint32_t> rowAlpha(const PixelBuffer& b, int y, int x0, int x1) {
  std::vector<uint32_t> out;
  for (int x = x0; x <= x1; ++x) out.push_back(alphaAt(b, x, y));
  return out;
}

TEST(Stroke, CapsExtendTheLineEnds) {
  struct Case {
    LineCap cap;
    std::vector<uint32_t> row;  // pixels 1..12 of the line's row
  } cases[] = {
      {LineCap::None, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
      {LineCap::Square, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0}},
  };
  for (const Case& c : cases) {
    rt::Path p;
    p.moveTo(3, 5);
    p.lineTo(10, 5);
    PixelBuffer b(14, 10, true, 0);
    rt::strokePath(b, p, StrokeStyle{4, c.cap, LineJoin::Round}, SolidPaint{0, 1});
    // Width 4 about y = 5 covers rows 3..6 exactly.
    EXPECT_EQ(alphaAt(b, 6, 2), 0u);
    EXPECT_EQ(alphaAt(b, 6, 3), 255u);
    EXPECT_EQ(alphaAt(b, 6, 6), 255u);
    EXPECT_EQ(alphaAt(b, 6, 7), 0u);
    EXPECT_EQ(rowAlpha(b, 4, 1, 12), c.row) << int(c.cap);
  }
  // A round cap reaches as far as a square one on the axis, less at the corners.
  rt::Path p;
  p.moveTo(3, 5);
  p.lineTo(10, 5);
  PixelBuffer round(14, 10, true, 0);
  rt::strokePath(round, p, StrokeStyle{4, LineCap::Round, LineJoin::Round}, SolidPaint{0, 1});
  EXPECT_GT(alphaAt(round, 1, 4), 100u);
  EXPECT_LT(alphaAt(round, 1, 3), 128u);
}

TEST(Stroke, HairlineIsOnePixelAtAnyScale) {
  for (double scale : {0.25, 1.0, 8.0}) {
    rt::Path p;
    p.moveTo(0.5 / scale, 4.5 / scale);
    p.lineTo(9.5 / scale, 4.5 / scale);
    PixelBuffer b(12, 10, true, 0);
    rt::RasterParams params;
    params.matrix = rt::Matrix::scaling(scale, scale);
    rt::strokePath(b, p, StrokeStyle{0, LineCap::None}, SolidPaint{0, 1}, params);
    EXPECT_EQ(alphaAt(b, 5, 3), 0u) << scale;
    EXPECT_EQ(alphaAt(b, 5, 4), 255u) << scale;
    EXPECT_EQ(alphaAt(b, 5, 5), 0u) << scale;
  }
}

TEST(Stroke, JointsFillTheOuterCorner) {
  // A right angle at (10, 10) of a line 4 wide: the outer corner pixel
  // (11, 11) is full with a miter, empty with a bevel, partly covered round.
  struct Case {
    LineJoin join;
    uint32_t lo, hi;
  } cases[] = {{LineJoin::Miter, 255, 255}, {LineJoin::Bevel, 0, 0}, {LineJoin::Round, 20, 200}};
  for (const Case& c : cases) {
    rt::Path p;
    p.moveTo(2, 10);
    p.lineTo(10, 10);
    p.lineTo(10, 2);
    PixelBuffer b(16, 16, true, 0);
    rt::strokePath(b, p, StrokeStyle{4, LineCap::None, c.join, 3}, SolidPaint{0, 1});
    uint32_t a = alphaAt(b, 11, 11);
    EXPECT_GE(a, c.lo) << int(c.join);
    EXPECT_LE(a, c.hi) << int(c.join);
    EXPECT_EQ(alphaAt(b, 9, 9), 255u);  // the inside of the turn
  }
}

TEST(Stroke, OverlapsOfOneStrokeBlendOnce) {
  // A translucent line crossing itself is as light where it crosses.
  rt::Path p;
  p.moveTo(2, 2);
  p.lineTo(14, 14);
  p.lineTo(14, 2);
  p.lineTo(2, 14);
  PixelBuffer b(16, 16, true, 0);
  rt::strokePath(b, p, StrokeStyle{3}, SolidPaint{0, 0.5});
  EXPECT_EQ(alphaAt(b, 8, 8), 128u);
  EXPECT_EQ(alphaAt(b, 14, 8), 128u);
}

TEST(Stroke, ClosedPathsJoinAtTheirStart) {
  // Miter joints at all four corners, no caps: every corner pixel full.
  PixelBuffer b(16, 16, true, 0);
  rt::strokePath(b, drawtest::rectPath(4, 4, 8, 8), StrokeStyle{2, LineCap::None, LineJoin::Miter},
                 SolidPaint{0, 1});
  for (auto [x, y] : {std::pair{3, 3}, {12, 3}, {12, 12}, {3, 12}}) EXPECT_EQ(alphaAt(b, x, y), 255u);
  EXPECT_EQ(alphaAt(b, 8, 8), 0u);
}

TEST(Stroke, LonePointsWithRoundOrSquareCaps) {
  for (LineCap cap : {LineCap::Round, LineCap::Square, LineCap::None}) {
    rt::Path p;
    p.moveTo(5, 5);
    p.lineTo(5, 5);
    PixelBuffer b(10, 10, true, 0);
    rt::strokePath(b, p, StrokeStyle{4, cap}, SolidPaint{0, 1});
    EXPECT_EQ(alphaAt(b, 5, 5), cap == LineCap::None ? 0u : 255u) << int(cap);
    // The corner pixel of the square: full, partly covered by the dot, or empty.
    uint32_t corner = alphaAt(b, 3, 3);
    if (cap == LineCap::Round) {
      EXPECT_GT(corner, 0u);
      EXPECT_LT(corner, 255u);
    } else {
      EXPECT_EQ(corner, cap == LineCap::Square ? 255u : 0u);
    }
  }
}

}  // namespace
