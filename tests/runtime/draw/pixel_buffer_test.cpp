#include "runtime/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/error.h"

namespace {

using rt::PixelBuffer;

TEST(PixelFormat, PremultiplyRoundTripStaysWithinRounding) {
  // Straight -> premultiplied -> straight loses at most what 8 bits of
  // premultiplied colour can hold at that alpha.
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) {
      uint32_t argb = (a << 24) | (c << 16) | (c << 8) | c;
      uint32_t back = rt::unpremultiply(rt::premultiply(argb));
      if (a == 0) {
        ASSERT_EQ(back, 0u);
        continue;
      }
      ASSERT_EQ(back >> 24, a);
      int allowed = int(std::ceil(127.5 / a));
      ASSERT_LE(std::abs(int(back & 255) - int(c)), allowed) << "a=" << a << " c=" << c;
      // And premultiplied values are stable through a second round trip.
      ASSERT_EQ(rt::premultiply(back), rt::premultiply(argb));
    }
}

TEST(PixelFormat, ExactValues) {
  EXPECT_EQ(rt::premultiply(0x80FF0000u), 0x80800000u);
  EXPECT_EQ(rt::premultiply(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(rt::premultiply(0x00FFFFFFu), 0u);
  EXPECT_EQ(rt::unpremultiply(0x80800000u), 0x80FF0000u);
  EXPECT_EQ(rt::unpremultiply(0x40200000u), 0x40800000u);
}

TEST(PixelBuffer, CreationFillsAndOpaqueKeepsAlpha) {
  PixelBuffer t(3, 2, true, 0x80FF0000u);
  EXPECT_EQ(t.getPixel(2, 1), 0x80FF0000u);
  PixelBuffer o(3, 2, false, 0x00123456u);
  EXPECT_EQ(o.getPixel(0, 0), 0xFF123456u);
  o.setPixel(1, 1, 0x00ABCDEFu);
  EXPECT_EQ(o.getPixel(1, 1), 0xFFABCDEFu);
  EXPECT_EQ(o.getPixel(-1, 0), 0u);
  EXPECT_EQ(o.getPixel(3, 0), 0u);
}

TEST(PixelBuffer, RefusesBadSizesWithAClearError) {
  struct Case {
    int w, h;
  } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {PixelBuffer::kMaxSide + 1, 1}, {8192, 8192}};
  for (const Case& c : cases) {
    try {
      PixelBuffer b(c.w, c.h);
      FAIL() << c.w << "x" << c.h << " was accepted";
    } catch (const rt::Error& e) {
      EXPECT_STREQ(e.what(), "invalid bitmap size");
    }
  }
  EXPECT_NO_THROW(PixelBuffer(4096, 4096));
}

TEST(PixelBuffer, DisposeLeavesAValidEmptyBuffer) {
  auto b = PixelBuffer::create(4, 4, true, 0xFFFFFFFFu);
  b->dispose();
  EXPECT_TRUE(b->isDisposed());
  EXPECT_EQ(b->width(), 0);
  EXPECT_EQ(b->getPixel(0, 0), 0u);
  b->setPixel(0, 0, 1);
  b->fillRect(rt::Rect(0, 0, 4, 4), 0xFF000000u);
  auto other = PixelBuffer::create(2, 2);
  other->draw(*b);
  b->draw(*other);
  b->copyPixels(*other, other->rect(), {0, 0});
  EXPECT_TRUE(b->clone()->isDisposed());
  EXPECT_EQ(other->getPixel(0, 0), 0xFFFFFFFFu);
}

TEST(PixelBuffer, FillRectCutsToWholePixelsAndClips) {
  PixelBuffer b(4, 4, true, 0);
  b.fillRect(rt::Rect(-1.7, 1.9, 3.9, 1.2), 0xFF00FF00u);  // x -1, y 1, w 3, h 1
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.getPixel(x, 1), x < 2 ? 0xFF00FF00u : 0u) << x;
  EXPECT_EQ(b.getPixel(0, 2), 0u);
}

TEST(PixelBuffer, CopyPixelsReplacesOrMerges) {
  PixelBuffer dst(2, 1, true, 0xFF0000FFu);
  PixelBuffer src(2, 1, true, 0x80FF0000u);
  PixelBuffer merged(2, 1, true, 0xFF0000FFu);
  dst.copyPixels(src, src.rect(), {0, 0});
  EXPECT_EQ(dst.getPixel(0, 0), 0x80FF0000u);
  merged.copyPixels(src, rt::Rect(0, 0, 1, 1), {1, 0}, true);
  EXPECT_EQ(merged.getPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(merged.getPixel(1, 0), 0xFF80007Fu);
}

TEST(PixelBuffer, CopyPixelsWithinOneBufferOverlapping) {
  PixelBuffer b(4, 4, true, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b.setPixel(x, y, 0xFF000000u | uint32_t(y * 4 + x));
  b.copyPixels(b, rt::Rect(0, 0, 3, 3), {1, 1});
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) EXPECT_EQ(b.getPixel(x, y) & 255, uint32_t((y - 1) * 4 + x - 1));
}

TEST(PixelBuffer, CloneIsIndependent) {
  auto a = PixelBuffer::create(2, 2, true, 0xFF112233u);
  auto c = a->clone();
  c->setPixel(0, 0, 0);
  EXPECT_EQ(a->getPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(c->getPixel(0, 0), 0u);
}

TEST(PixelBuffer, ColorTransformOfARectangle) {
  PixelBuffer b(2, 1, true, 0xFF804020u);
  b.colorTransform(rt::Rect(1, 0, 1, 1), rt::ColorTransform(0.5, 1, 1, 1, 0, 0, 16, 0));
  EXPECT_EQ(b.getPixel(0, 0), 0xFF804020u);
  EXPECT_EQ(b.getPixel(1, 0), 0xFF404030u);
}

}  // namespace

namespace {

TEST(PixelBuffer, ColorTransformMatchesTheStraightColourRule) {
  // Whatever shortcut the premultiplied pixels take, the result is the
  // straight colour's own: value x multiplier + offset, clamped.
  const rt::ColorTransform transforms[] = {
      {1, 1, 1, 0.5, 0, 0, 0, 0},          // alpha only
      {0.5, 0.25, 1, 1, 0, 0, 0, 0},       // colour multipliers
      {1, 1, 1, 1, 76, 76, 76, 0},         // brightening
      {1, 1, 1, 1, -200, 30, 0, 0},        // darkening one channel
      {1.5, 2, 0.5, 0.6, 10, -10, 40, 20}, // everything
      {1, 1, 1, 1, 0, 0, 0, 128},          // transparent pixels gain alpha
  };
  for (const rt::ColorTransform& ct : transforms) {
    PixelBuffer b(16, 16, true, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) b.setPixel(x, y, (uint32_t(y * 17) << 24) | uint32_t(x * 0x0F1107));
    PixelBuffer before(16, 16, true, 0);
    before.copyPixels(b, b.rect(), {0, 0});
    b.colorTransform(b.rect(), ct);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t want = rt::premultiply(ct.apply(before.getPixel(x, y)));
        uint32_t got = rt::premultiply(b.getPixel(x, y));
        for (int s = 0; s < 32; s += 8)
          ASSERT_NEAR(int((got >> s) & 255), int((want >> s) & 255), 2)
              << "pixel " << x << "," << y << " channel " << s << " offsets " << ct.redOffset;
      }
  }
}

}  // namespace
