// Drawing one buffer into another and bitmap-filled paths: exact values.
#include <gtest/gtest.h>

#include <limits>

#include "draw_fixtures.h"
#include "runtime/raster.h"

namespace {

using rt::Matrix;
using rt::PixelBuffer;

// One black texel beside one white, both opaque, so a blue channel value tells directly how the
// two were mixed.
std::shared_ptr<PixelBuffer> blackWhite() {
  auto b = PixelBuffer::create(2, 1, true, 0xFF000000u);
  b->setPixel(1, 0, 0xFFFFFFFFu);
  return b;
}

TEST(DrawBuffer, WholePixelMovesCopyExactly) {
  auto src = drawtest::testPattern(8);
  PixelBuffer dst(12, 12, true, 0);
  // Smoothing is on, yet nothing may blur: after a whole-pixel move each destination centre falls
  // on a texel centre. Destination (3, 2) takes source (0, 0), and the last pixel covered is (10,
  // 9).
  dst.draw(*src, Matrix::translation(3, 2), {}, std::nullopt, true);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      bool inside = x >= 3 && x < 11 && y >= 2 && y < 10;
      ASSERT_EQ(dst.getPixel(x, y), inside ? src->getPixel(x - 3, y - 2) : 0u) << x << "," << y;
    }
}

TEST(DrawBuffer, NearestAndBilinearSampling) {
  auto src = blackWhite();
  struct Case {
    bool smooth;
    uint32_t expected[4];  // blue channel of dest pixels 0..3
  } cases[] = {
      {false, {0, 0, 255, 255}},
      // Centres 0.5, 1.5, 2.5, 3.5 map to 0.25, 0.75, 1.25, 1.75: between the
      // two texel centres the grey runs linearly; past them the edge is
      // transparent, blended over opaque grey 0x80.
      {true, {0, 64, 191, 255}},
  };
  for (const Case& c : cases) {
    PixelBuffer dst(4, 1, true, 0);
    // Doubles the width only. The centre of destination pixel 1 maps to 0.75, a quarter of the way
    // from the black centre at 0.5 to the white one at 1.5, hence 64; pixel 2 maps to 1.25 and
    // gives 191.
    dst.draw(*src, Matrix::scaling(2, 1), {}, std::nullopt, c.smooth);
    for (int x = 0; x < 4; ++x) {
      uint32_t p = dst.getPixel(x, 0);
      if (c.smooth && (x == 0 || x == 3)) {
        // Outer halves fade towards the transparent outside.
        EXPECT_NEAR(int(p >> 24), 191, 1) << x;
      } else {
        EXPECT_EQ(p >> 24, 255u) << x;
      }
      // `getPixel` gives the colour without its alpha multiplied in, so the outer white pixel
      // still reads 255 although its alpha is about 191.
      EXPECT_NEAR(int(p & 255), int(c.expected[x]), 1) << "smooth " << c.smooth << " x " << x;
    }
  }
}

TEST(DrawBuffer, ColourTransformAndClip) {
  auto src = PixelBuffer::create(4, 4, true, 0xFF000000u);
  PixelBuffer dst(4, 4, false, 0xFFFFFFFFu);
  // Half-transparent black over white gives about 128 inside the clip, which covers pixels 1 and 2
  // on each axis. The buffer has no transparency, so alpha stays 255 throughout.
  dst.draw(*src, Matrix(), rt::ColorTransform(1, 1, 1, 0.5, 0, 0, 0, 0), rt::Rect(1, 1, 2, 2));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      uint32_t p = dst.getPixel(x, y);
      EXPECT_EQ(p >> 24, 255u);
      EXPECT_NEAR(int(p & 255), inside ? 128 : 255, 1) << x << "," << y;
    }
  // Offsets give even transparent pixels a colour.
  auto clear = PixelBuffer::create(2, 2, true, 0);
  PixelBuffer out(2, 2, true, 0);
  out.draw(*clear, Matrix(), rt::ColorTransform(1, 1, 1, 1, 255, 0, 0, 255));
  EXPECT_EQ(out.getPixel(1, 1), 0xFFFF0000u);
}

TEST(DrawBuffer, IntoItselfReadsASnapshot) {
  auto b = blackWhite();
  // The black pixel lands on x 1 and the white one leaves the buffer at x 2; x 0 is not covered
  // and keeps its black.
  b->draw(*b, Matrix::translation(1, 0));
  EXPECT_EQ(b->getPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b->getPixel(1, 0), 0xFF000000u);
}

// Only returning normally is checked, not the pixels. Some matrices look invertible but are not in
// doubles: the determinant of the 1e-300 scale underflows to 0, and that of the 1e300 scale
// overflows to infinity. The last one all but swaps x and y.
TEST(DrawBuffer, DegenerateMatricesDoNotCrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto src = drawtest::testPattern(8);
  const Matrix matrices[] = {
      Matrix(0, 0, 0, 0, 0, 0),         Matrix(nan, 0, 0, 1, 0, 0),   Matrix(1, 0, 0, 1, inf, 0),
      Matrix(1e-300, 0, 0, 1e-300, 0, 0), Matrix(1e300, 0, 0, 1e300, 0, 0), Matrix(1, 0, 0, 1, -1e18, 1e18),
      Matrix(1e-9, 1, 1, 1e-9, 3, 3),
  };
  for (const Matrix& m : matrices)
    for (bool smooth : {false, true}) {
      PixelBuffer dst(16, 16, true, 0);
      dst.draw(*src, m, {}, std::nullopt, smooth);
      // The clip is broken as well, with a left edge that is not a number and an endless width.
      dst.draw(*src, m, {}, rt::Rect(nan, 0, inf, 5), smooth);
      rt::BitmapPaint paint{src, m, true, smooth};
      rt::fillPath(dst, drawtest::rectPath(0, 0, 16, 16), rt::FillRule::NonZero, paint);
      // Repeating and clamping treat coordinates outside the picture differently, so both are run
      // with each matrix.
      paint.repeat = false;
      rt::fillPath(dst, drawtest::rectPath(0, 0, 16, 16), rt::FillRule::NonZero, paint);
    }
}

TEST(BitmapFill, RepeatsAndClampsThePicture) {
  auto pattern = drawtest::testPattern(4);
  struct Case {
    bool repeat;
    // For a 4 by 4 picture, repeating wraps (9, 6) to (9 % 4, 6 % 4) = (1, 2), while clamping
    // holds it at the last texel, (3, 3).
    int sx, sy;  // source pixel expected at dest (9, 6)
  } cases[] = {{true, 1, 2}, {false, 3, 3}};
  for (const Case& c : cases) {
    PixelBuffer dst(12, 8, true, 0);
    rt::BitmapPaint paint{pattern, Matrix(), c.repeat, false};
    rt::fillPath(dst, drawtest::rectPath(0, 0, 12, 8), rt::FillRule::NonZero, paint);
    EXPECT_EQ(dst.getPixel(9, 6), pattern->getPixel(c.sx, c.sy)) << c.repeat;
    // A point inside the picture must read the same in both modes.
    EXPECT_EQ(dst.getPixel(2, 1), pattern->getPixel(2, 1)) << c.repeat;
  }
}

TEST(BitmapFill, PatternStaysAnchoredToThePathSpace) {
  // Moving the drawing moves the pattern with it.
  auto pattern = drawtest::testPattern(4);
  PixelBuffer a(8, 8, true, 0), b(8, 8, true, 0);
  rt::BitmapPaint paint{pattern, Matrix(), true, false};
  rt::fillPath(a, drawtest::rectPath(0, 0, 8, 8), rt::FillRule::NonZero, paint);
  rt::RasterParams moved;
  moved.matrix = Matrix::translation(1, 0);
  // The path begins at -1 so that, once moved right by 1, it still covers column 0. The matrix
  // moves path and pattern together, so column x shows what column x - 1 showed before.
  rt::fillPath(b, drawtest::rectPath(-1, 0, 9, 8), rt::FillRule::NonZero, paint, moved);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(b.getPixel(x, 3), a.getPixel(x - 1, 3)) << x;
}

}  // namespace

namespace {

TEST(BitmapFill, SmoothRepeatBlendsAcrossTheSeam) {
  // Black and white tiles scaled by 2: the pixels beside the seam mix the
  // last column with the first.
  auto bw = rt::PixelBuffer::create(2, 1, true, 0xFF000000u);
  bw->setPixel(1, 0, 0xFFFFFFFFu);
  struct Case {
    // A tile is 4 destination pixels wide after scaling, and each shift is a multiple of 4. The
    // large ones check that wrapping stays exact far from the origin.
    double shift;  // whole tiles: the picture must look the same
  } cases[] = {{0}, {4}, {-4000}, {4e6}};
  for (const Case& c : cases) {
    rt::PixelBuffer dst(8, 1, true, 0);
    rt::BitmapPaint paint{bw, Matrix::scaling(2, 1).translate(c.shift, 0), true, true};
    rt::fillPath(dst, drawtest::rectPath(0, 0, 8, 1), rt::FillRule::NonZero, paint);
    // Pixel 0 has its centre at 0.25 in the tile: three quarters of black texel 0 and one quarter
    // of the white texel wrapped in from the left, so 64. Pixel 3, at 1.75, mixes white with the
    // next tile's black and gives 191.
    const int expected[8] = {64, 64, 191, 191, 64, 64, 191, 191};
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(int(dst.getPixel(x, 0) & 255), expected[x], 1) << c.shift << " x " << x;
  }
}

}  // namespace

namespace {

// A plain floating-point bilinear draw: the reference the fast paths must match.
uint32_t referenceSample(const PixelBuffer& src, double u, double v) {
  // Texel centres lie at halves, hence the shift by 0.5. Rounding down rather than towards zero
  // matters at the border: u = 0.2 gives -0.3, so texel -1 with weight 0.3 and texel 0 with 0.7.
  double fu = u - 0.5, fv = v - 0.5;
  int ix = int(std::floor(fu)), iy = int(std::floor(fv));
  double fx = fu - ix, fy = fv - iy;
  double acc[4] = {0, 0, 0, 0};
  // The low bit of `k` picks the left or right texel, the high bit the upper or lower one.
  for (int k = 0; k < 4; ++k) {
    int x = ix + (k & 1), y = iy + (k >> 1);
    // A texel outside adds nothing but its weight is still lost, which fades the edge towards
    // transparent.
    if (x < 0 || y < 0 || x >= src.width() || y >= src.height()) continue;
    uint32_t p = src.row(y)[x];
    double wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
    for (int c = 0; c < 4; ++c) acc[c] += wgt * ((p >> (8 * c)) & 255);
  }
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= uint32_t(std::lround(acc[c])) << (8 * c);
  return out;
}

uint32_t referenceNearest(const PixelBuffer& src, double u, double v) {
  int x = int(std::floor(u)), y = int(std::floor(v));
  if (x < 0 || y < 0 || x >= src.width() || y >= src.height()) return 0;
  return src.row(y)[x];
}

TEST(DrawBuffer, DrawingMatchesAPlainReference) {
  // Random placements through every path: whole rows inside the picture,
  // its border ring, magnified edges, a colour transform.
  auto src = drawtest::testPattern(16);
  src->setPixel(3, 3, 0x80FF8000u);  // some translucency inside
  src->fillRect(rt::Rect(10, 0, 6, 4), 0);
  struct Case {
    bool smooth;
    double alpha;
    int tolerance;
  } cases[] = {{true, 1, 3}, {false, 1, 1}, {true, 0.5, 3}};
  for (const Case& c : cases) {
    uint32_t seed = 12345;
    // A fixed seed makes each run draw the same placements, and starting it again for each case
    // gives them all the same 40. The unsigned product wraps by design; the top 24 bits divided by
    // 2^24 give a value from 0 up to but not including 1.
    auto rnd = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / double(1 << 24);
    };
    for (int trial = 0; trial < 40; ++trial) {
      // The first move puts the middle of the 16-pixel picture on the origin, so turning and
      // scaling happen around it. The middle then lands between 10 and 38 in a 48-pixel buffer,
      // and large pictures run over its edges.
      Matrix m = Matrix::translation(-8, -8)
                     .rotate(rnd() * 6.3)
                     .scale(0.4 + rnd() * 3, 0.4 + rnd() * 3)
                     .translate(10 + rnd() * 28, 10 + rnd() * 28);
      PixelBuffer dst(48, 48, true, 0xFF204060u);
      dst.draw(*src, m, rt::ColorTransform(1, 1, 1, c.alpha, 0, 0, 0, 0), std::nullopt, c.smooth);
      // Works backwards from the drawing: the centre of each destination pixel is mapped into the
      // source and sampled there.
      Matrix inv = m.inverted();
      int worst = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
          rt::Point p = inv.transformPoint({x + 0.5, y + 0.5});
          // Right on a texel edge the nearest texel depends on the last bit.
          auto onEdge = [](double t) { return std::fabs(t - std::round(t)) < 0.01; };
          if (!c.smooth && (onEdge(p.x) || onEdge(p.y))) continue;
          uint32_t s = c.smooth ? referenceSample(*src, p.x, p.y) : referenceNearest(*src, p.x, p.y);
          uint32_t d = 0xFF204060u;
          double sa = (s >> 24) / 255.0 * c.alpha;
          for (int k = 0; k < 4; ++k) {
            // The values from `row` already have alpha multiplied in, so the source is only scaled
            // by the transform's alpha and the background by what `sa` leaves. A source alpha of
            // 128 at 0.5 gives `sa` of about 0.25, keeping three quarters of the background.
            double want = ((s >> (8 * k)) & 255) * c.alpha + ((d >> (8 * k)) & 255) * (1 - sa);
            int got = int((dst.row(y)[x] >> (8 * k)) & 255);
            worst = std::max(worst, std::abs(got - int(std::lround(want))));
          }
        }
      // One check per trial on the largest channel error, so a bad placement is reported once
      // rather than for each pixel.
      EXPECT_LE(worst, c.tolerance) << "smooth " << c.smooth << " alpha " << c.alpha << " trial " << trial;
    }
  }
}

}  // namespace

namespace {

TEST(BitmapFill, SmoothFillsMatchAPlainReference) {
  auto src = drawtest::testPattern(8);
  // A translucent corner texel: repeating blends it across the seams, clamping stretches it past
  // the corner.
  src->setPixel(7, 7, 0x40102030u);
  for (bool repeat : {true, false}) {
    uint32_t seed = 777;
    auto rnd = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / double(1 << 24);
    };
    for (int trial = 0; trial < 30; ++trial) {
      Matrix m = Matrix::rotation(rnd() * 6.3).scale(0.3 + rnd() * 3, 0.3 + rnd() * 3).translate(rnd() * 100 - 50, 7);
      PixelBuffer dst(40, 40, true, 0);
      rt::BitmapPaint paint{src, m, repeat, true};
      // The path covers the whole buffer, which starts out transparent, so the result is the
      // sampled colour itself with no background to reckon in.
      rt::fillPath(dst, drawtest::rectPath(0, 0, 40, 40), rt::FillRule::NonZero, paint);
      Matrix inv = m.inverted();
      int worst = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          rt::Point p = inv.transformPoint({x + 0.5, y + 0.5});
          double fu = p.x - 0.5, fv = p.y - 0.5;
          int ix = int(std::floor(fu)), iy = int(std::floor(fv));
          double fx = fu - ix, fy = fv - iy;
          double acc[4] = {0, 0, 0, 0};
          // Unlike in `referenceSample`, a texel outside is replaced by another instead of
          // skipped, so the four weights sum to 1 and no edge fades.
          for (int k = 0; k < 4; ++k) {
            int tx = ix + (k & 1), ty = iy + (k >> 1);
            if (repeat) {
              // The remainder of a negative number is negative in C++, so 8 is added before the
              // second one: -3 gives 5, and 9 still gives 1.
              tx = ((tx % 8) + 8) % 8, ty = ((ty % 8) + 8) % 8;
            } else {
              // The border texels carry on outwards: -3 reads column 0 and 9 reads column 7.
              tx = std::clamp(tx, 0, 7), ty = std::clamp(ty, 0, 7);
            }
            uint32_t t = src->row(ty)[tx];
            double wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
            for (int c = 0; c < 4; ++c) acc[c] += wgt * ((t >> (8 * c)) & 255);
          }
          for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int((dst.row(y)[x] >> (8 * c)) & 255) - int(std::lround(acc[c]))));
        }
      EXPECT_LE(worst, 3) << "repeat " << repeat << " trial " << trial;
    }
  }
}

}  // namespace
