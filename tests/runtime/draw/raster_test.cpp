/*
 * Fills paths into small pixel buffers and checks the alpha that results, taking coverage as the
 * exact area of the path within each pixel, scaled to 255. Hand-picked shapes and broken input
 * come first, then random polygons whose areas are worked out separately by clipping. The last
 * test keeps the coverage of one drawing and paints it again at other offsets, comparing whole
 * buffers with a fresh drawing. An opaque paint on a transparent buffer leaves alpha equal to
 * coverage, so the area tests read nothing else.
 */
#include "runtime/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <numbers>

#include "draw_fixtures.h"
#include "support/golden.h"

namespace {

using rt::FillRule;
using rt::Path;
using rt::PixelBuffer;
using rt::SolidPaint;

Path rect(double x, double y, double w, double h) { return drawtest::rectPath(x, y, w, h); }

// Alpha is the top byte, and the unsigned shift leaves 0 to 255 with no sign to mask off.
uint32_t alphaAt(const PixelBuffer& b, int x, int y) { return b.getPixel(x, y) >> 24; }

// The expected alpha is area times 255, rounded: a half gives 127.5, stored as 128, and a quarter
// gives 63.75, stored as 64.
TEST(Fill, CoverageIsTheExactAreaOfEachPixel) {
  struct Case {
    const char* what;
    Path path;
    int x, y;
    uint32_t alpha;
  };
  Path tri;  // right triangle over pixel (0,0): half of it
  tri.moveTo(0, 0);
  tri.lineTo(1, 0);
  tri.lineTo(0, 1);
  tri.close();
  Path diag;  // diagonal through a 4x4 square: the diagonal pixels half covered
  diag.moveTo(0, 0);
  diag.lineTo(4, 0);
  diag.lineTo(4, 4);
  diag.close();
  Case cases[] = {
      {"left half of a pixel", rect(0, 0, 0.5, 1), 0, 0, 128},
      {"top half of a pixel", rect(1, 1, 1, 0.5), 1, 1, 128},
      {"quarter of a pixel", rect(2, 2, 0.5, 0.5), 2, 2, 64},
      {"whole pixel", rect(3, 3, 1, 1), 3, 3, 255},
      {"triangle", tri, 0, 0, 128},
      {"diagonal", diag, 2, 2, 128},
      {"above the diagonal", diag, 3, 1, 255},
      {"below the diagonal", diag, 1, 3, 0},
  };
  for (const Case& c : cases) {
    PixelBuffer b(6, 6, true, 0);
    rt::fillPath(b, c.path, FillRule::NonZero, SolidPaint{0x000000, 1});
    EXPECT_EQ(alphaAt(b, c.x, c.y), c.alpha) << c.what;
  }
}

TEST(Fill, PolygonsSharingAnEdgeShowNoSeam) {
  // Two triangles splitting a square along a slanted edge, in one fill.
  Path p;
  // The first triangle walks the shared edge downwards and the second walks it upwards, so both
  // wind the same way and their shares of a pixel on that edge have to add up to a full one.
  p.moveTo(1.3, 1.1);
  p.lineTo(14.7, 1.1);
  p.lineTo(3.2, 14.9);
  p.close();
  p.moveTo(14.7, 1.1);
  p.lineTo(14.7, 14.9);
  p.lineTo(3.2, 14.9);
  p.close();
  PixelBuffer b(16, 16, true, 0);
  rt::fillPath(b, p, FillRule::NonZero, SolidPaint{0xFF0000, 1});
  // The left outline slants from x = 1.3 to 3.2 and leaves partly covered pixels, so the check
  // starts at x = 4.
  for (int y = 2; y < 14; ++y)
    for (int x = 4; x < 14; ++x) EXPECT_EQ(alphaAt(b, x, y), 255u) << x << "," << y;
}

TEST(Fill, ClipLimitsToPixelCentres) {
  PixelBuffer b(8, 8, true, 0);
  rt::RasterParams params;
  // Centres x 2.5 .. 5.5 and y 3.5 .. 4.5 lie inside.
  params.clip = rt::Rect(2.4, 2.6, 3.2, 2);
  rt::fillPath(b, rect(-10, -10, 30, 30), FillRule::NonZero, SolidPaint{0x00FF00, 1}, params);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      EXPECT_EQ(alphaAt(b, x, y), inside ? 255u : 0u) << x << "," << y;
    }
}

TEST(Fill, DegenerateInputDrawsNothingAndDoesNotCrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The first path stays empty. The others hold a lone move, a line without area, NaN and infinite
  // points, coordinates whose products overflow a double, and a small triangle a billion pixels
  // away.
  std::vector<Path> paths(6);
  paths[1].moveTo(3, 3);
  paths[2].moveTo(1, 1), paths[2].lineTo(5, 5);
  paths[3].moveTo(nan, 1), paths[3].lineTo(5, inf), paths[3].lineTo(2, 7), paths[3].curveTo(nan, nan, 1, 1);
  paths[4].moveTo(-1e300, -1e300), paths[4].lineTo(1e300, -1e300), paths[4].lineTo(0, 1e300);
  paths[5].moveTo(1e9, 1e9), paths[5].lineTo(1e9 + 1, 1e9), paths[5].lineTo(1e9, 1e9 + 1);
  // This loop checks only that each call returns; the pixels are compared further down, for the
  // matrices.
  for (const Path& p : paths) {
    PixelBuffer b(8, 8, true, 0);
    rt::fillPath(b, p, FillRule::NonZero, SolidPaint{0, 1});
    rt::fillPath(b, p, FillRule::EvenOdd, SolidPaint{0, 1});
    rt::strokePath(b, p, rt::StrokeStyle{}, SolidPaint{0, 1});
    rt::strokePath(b, p, rt::StrokeStyle{4}, SolidPaint{0, 1});
  }
  PixelBuffer b(8, 8, true, 0);
  rt::RasterParams singular;
  // All four scale terms are zero, so every corner lands on the point (1, 1) and the matrix has no
  // inverse.
  singular.matrix = rt::Matrix(0, 0, 0, 0, 1, 1);
  rt::fillPath(b, rect(0, 0, 4, 4), FillRule::NonZero, SolidPaint{0, 1}, singular);
  rt::RasterParams nanMatrix;
  nanMatrix.matrix = rt::Matrix(nan, 0, 0, 1, 0, 0);
  rt::fillPath(b, rect(0, 0, 4, 4), FillRule::NonZero, SolidPaint{0, 1}, nanMatrix);
  rt::strokePath(b, rect(0, 0, 4, 4), rt::StrokeStyle{2}, SolidPaint{0, 1}, nanMatrix);
  // The three calls above share one buffer, so a mark left by any of them shows here.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.getPixel(x, y), 0u);
}

}  // namespace

namespace {

// The area of a simple polygon inside one pixel square, by clipping it to
// each side of the square in turn.
double areaInPixel(std::vector<rt::Point> poly, int px, int py) {
  // Keeps each corner on the inner side and adds a point where an edge crosses. A polygon that is
  // not convex can come out as parts linked by edges running along the side and back; those
  // enclose nothing, so the area stays right.
  auto clip = [&](auto inside, auto cross) {
    std::vector<rt::Point> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      rt::Point a = poly[i], b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    // Replaced only after the loop, which still reads the old corners. The next side then cuts
    // what this one left.
    poly = out;
  };
  // Called only when a and b lie on different sides, so b.x - a.x is not zero. From (0, 0) to (4,
  // 2) at x = 1 it gives y = 1/4 * 2 = 0.5.
  auto atX = [](double x) {
    return [x](rt::Point a, rt::Point b) { return rt::Point(x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)); };
  };
  auto atY = [](double y) {
    return [y](rt::Point a, rt::Point b) { return rt::Point(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y); };
  };
  clip([&](rt::Point p) { return p.x >= px; }, atX(px));
  clip([&](rt::Point p) { return p.x <= px + 1; }, atX(px + 1));
  clip([&](rt::Point p) { return p.y >= py; }, atY(py));
  clip([&](rt::Point p) { return p.y <= py + 1; }, atY(py + 1));
  // The cross products sum to twice the signed area; the sign depends on the direction of the
  // corners and is dropped. A polygon clipped away entirely gives 0.
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    rt::Point p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) / 2;
}

TEST(Fill, CoverageMatchesTheExactAreaOfRandomPolygons) {
  // A fixed seed repeats the same polygons on every run, so the trial number in a failure is
  // enough to find the shape again.
  uint32_t seed = 99;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // Drops the low 8 bits, which cycle quickly in this kind of generator, and leaves 24 bits over
    // 2^24: at least 0 and below 1.
    return (seed >> 8) / double(1 << 24);
  };
  for (int trial = 0; trial < 25; ++trial) {
    // A star-shaped (so simple) polygon around a random centre, partly
    // outside the buffer and the clip on every side.
    std::vector<rt::Point> poly;
    double cx = rnd() * 24 - 2, cy = rnd() * 24 - 2;
    int n = 3 + int(rnd() * 12);
    for (int i = 0; i < n; ++i) {
      // Each corner stays in the first 0.8 of its own step around the centre, so the angles keep
      // rising. With n = 4, corner 1 falls between 90 and 162 degrees.
      double a = (i + rnd() * 0.8) * 2 * std::numbers::pi / n, r = 2 + rnd() * 14;
      poly.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Path path;
    path.moveTo(poly[0].x, poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i) path.lineTo(poly[i].x, poly[i].y);
    path.close();
    rt::RasterParams params;
    params.clip = rt::Rect(2, 3, 15, 14);
    // Without self-crossings the inside is wound exactly once, so both rules must give the same
    // area.
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
      PixelBuffer b(20, 20, true, 0);
      rt::fillPath(b, path, rule, SolidPaint{0, 1}, params);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
          bool clipped = !(x >= 2 && x < 17 && y >= 3 && y < 17);
          double want = clipped ? 0 : areaInPixel(poly, x, y) * 255;
          ASSERT_NEAR(double(alphaAt(b, x, y)), want, 1.0) << "trial " << trial << " at " << x << "," << y;
        }
    }
  }
}

}  // namespace

// Kept coverage painted at another whole-pixel offset gives exactly the
// pixels of drawing the shape there afresh, also where it crosses the
// target's edges; shapes too large to keep are not kept.
TEST(KeptCoverage, PaintsWhatAFreshDrawingPaintsAtEveryWholePixelOffset) {
  using namespace rt;
  // Each draws with the paint of its case, which paints its kept coverage too.
  struct Case {
    const char* name;
    // The last argument receives the coverage to keep; null draws without keeping any.
    std::function<void(PixelBuffer&, const Paint&, const RasterParams&, Coverage*)> draw;
    Paint paint;
  };
  const SolidPaint red{0xE03010, 0.8};
  const BitmapPaint pattern{drawtest::testPattern(), Matrix::scaling(2, 2), true, true};
  StrokeStyle thick;
  thick.thickness = 5;
  thick.join = LineJoin::Miter;
  StrokeStyle hairline;
  hairline.thickness = 0;
  const Case cases[] = {
      {"star, even-odd", [](PixelBuffer& t, const Paint& paint, const RasterParams& p, Coverage* k) {
         fillPath(t, drawtest::starPath(0, 0, 30), FillRule::EvenOdd, paint, p, k);
       }, red},
      {"circle in a bitmap", [](PixelBuffer& t, const Paint& paint, const RasterParams& p, Coverage* k) {
         fillPath(t, drawtest::circlePath(0, 0, 25), FillRule::NonZero, paint, p, k);
       }, pattern},
      {"thick stroke", [&](PixelBuffer& t, const Paint& paint, const RasterParams& p, Coverage* k) {
         strokePath(t, drawtest::starPath(0, 0, 28), thick, paint, p, k);
       }, red},
      {"hairline", [&](PixelBuffer& t, const Paint& paint, const RasterParams& p, Coverage* k) {
         strokePath(t, drawtest::circlePath(0, 0, 20), hairline, paint, p, k);
       }, red},
  };
  // Turned and scaled, with quarter-pixel fractions so that every offset
  // keeps exactly the same fractions.
  Matrix m = Matrix::rotation(0.6);
  m.scale(1.3, 0.8);
  m.translate(40.25, 30.75);
  for (const Case& c : cases) {
    PixelBuffer first(120, 90, true, 0xFF204060);
    RasterParams at;
    at.matrix = m;
    Coverage kept;
    c.draw(first, c.paint, at, &kept);
    ASSERT_TRUE(kept.kept) << c.name;
    // The shape sits around (40, 31) in a 120 x 90 target, so these moves leave it in place, shift
    // it a little, cross the left and top edges, cross the right and bottom edges, and take it off
    // the target.
    for (Point shift : {Point{0, 0}, Point{7, -3}, Point{-45, -20}, Point{60, 50}, Point{-200, 0}}) {
      RasterParams moved = at;
      moved.matrix.translate(shift.x, shift.y);
      // A whole-pixel move must not change the frame's offset. Otherwise the kept coverage would
      // belong to another subpixel position and could not match exactly. Quarters are exact in
      // binary, so the sums add no rounding.
      ASSERT_EQ(coverageFrame(moved.matrix).tx, coverageFrame(m).tx);
      // The coverage was kept without a clip, so a clip given later has to take effect while
      // painting.
      for (std::optional<Rect> clip : {std::optional<Rect>(), std::optional<Rect>(Rect(30, 20, 25, 17))}) {
        moved.clip = clip;
        PixelBuffer fresh(120, 90, true, 0xFF204060), reused(120, 90, true, 0xFF204060);
        c.draw(fresh, c.paint, moved, nullptr);
        paintCoverage(reused, kept, c.paint, moved);
        ASSERT_EQ(testsupport::firstDifference(reused, fresh), "")
            << c.name << " moved by " << shift.x << ", " << shift.y;
      }
    }
  }
  // Off the target, or larger than is worth keeping: nothing kept.
  PixelBuffer t(120, 90, true, 0);
  Coverage kept;
  RasterParams away;
  away.matrix = Matrix::translation(500, 0);
  fillPath(t, drawtest::rectPath(0, 0, 10, 10), FillRule::NonZero, red, away, &kept);
  EXPECT_FALSE(kept.kept);
  fillPath(t, drawtest::rectPath(-5000, -5000, 10000, 10000), FillRule::NonZero, red, {}, &kept);
  EXPECT_FALSE(kept.kept);
  // The paint's 0.8 of 255 is 204, which is 0xCC.
  EXPECT_EQ(alphaAt(t, 60, 45), 0xCCu);  // but drawn all the same
}
