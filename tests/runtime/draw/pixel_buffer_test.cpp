/*
 * Checks the pixel format conversions and the buffer that holds the pixels. Colours go in and come
 * out as straight ARGB through setPixel and getPixel, while the buffer works on premultiplied
 * ones, so some tests allow for rounding. Clones, packed buffers and writes put off all delay the
 * cost of holding pixels; their tests compare the contents with a buffer that took the direct way
 * and count the bytes held under a named memory owner. Reading pixels can itself unpack a buffer
 * or run its waiting writes, so the order of reads and byte counts matters there.
 */
#include "runtime/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "runtime/error.h"
#include "runtime/memory.h"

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
      // Premultiplying rounds by at most 0.5, and going back multiplies that by 255 / a. With a =
      // 1 and c = 128 the stored value is 1, which comes back as 255: 127 off, within the allowed
      // 128. At a = 255 the allowance is 1.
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
  // 32 x 255 / 64 is 127.5, which rounds up to 0x80.
  EXPECT_EQ(rt::unpremultiply(0x40200000u), 0x40800000u);
}

// The browser's canvas takes bytes R, G, B, A in memory whatever the word
// order; a long row also runs the vectorised body of the loop, not only its tail.
TEST(PixelFormat, ACanvasRowHoldsTheBytesRedGreenBlueAndOpaque) {
  // The second pixel has alpha 0 and still keeps its colour, so the words are taken as they are
  // and only the alpha byte is set to 255. Thirteen rounds of five make 65 pixels, one more than a
  // multiple of 64, which leaves a tail behind any vector step of 2 to 64 pixels.
  const std::vector<uint32_t> argb = {0xFF123456u, 0x00ABCDEFu, 0x80FF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const std::vector<std::vector<uint8_t>> bytes = {
      {0x12, 0x34, 0x56, 255}, {0xAB, 0xCD, 0xEF, 255}, {0xFF, 0, 0, 255}, {0, 0xFF, 0, 255}, {0, 0, 0xFF, 255}};
  std::vector<uint32_t> row;
  for (int i = 0; i < 13; ++i) row.insert(row.end(), argb.begin(), argb.end());
  std::vector<uint32_t> out(row.size() + 1, 0xDEADBEEFu);
  rt::toOpaqueRgbaBytes(row.data(), out.data(), row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    const auto* b = reinterpret_cast<const uint8_t*>(&out[i]);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), bytes[i % bytes.size()]) << "pixel " << i;
  }
  EXPECT_EQ(out.back(), 0xDEADBEEFu) << "written past the row";
}

TEST(PixelBuffer, CreationFillsAndOpaqueKeepsAlpha) {
  PixelBuffer t(3, 2, true, 0x80FF0000u);
  EXPECT_EQ(t.getPixel(2, 1), 0x80FF0000u);
  PixelBuffer o(3, 2, false, 0x00123456u);
  EXPECT_EQ(o.getPixel(0, 0), 0xFF123456u);
  o.setPixel(1, 1, 0x00ABCDEFu);
  EXPECT_EQ(o.getPixel(1, 1), 0xFFABCDEFu);
  // Outside the picture a read gives 0, even in an opaque buffer.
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
      // FAIL leaves the whole test, so sizes after the first accepted one are not tried.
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
  // Drawing from the disposed buffer left the white that create fills in by default.
  EXPECT_EQ(other->getPixel(0, 0), 0xFFFFFFFFu);
}

TEST(PixelBuffer, FillRectCutsToWholePixelsAndClips) {
  PixelBuffer b(4, 4, true, 0);
  b.fillRect(rt::Rect(-1.7, 1.9, 3.9, 1.2), 0xFF00FF00u);  // x -1, y 1, w 3, h 1
  // From -1, a width of 3 ends before column 2, so columns 0 and 1 are filled. Rounding -1.7 down
  // to -2 would fill column 0 alone.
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
  // The red source has alpha 128 and leaves 127 / 255 of the blue below: red 0x80, blue 0x7F, and
  // alpha 128 + 127 = 255.
  EXPECT_EQ(merged.getPixel(1, 0), 0xFF80007Fu);
}

TEST(PixelBuffer, CopyPixelsWithinOneBufferOverlapping) {
  PixelBuffer b(4, 4, true, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b.setPixel(x, y, 0xFF000000u | uint32_t(y * 4 + x));
  // The target lies down and to the right of the source, so a plain forward copy would read pixels
  // it had already overwritten. Pixel (2, 2) must get 5 from (1, 1); copied forward it would get
  // the 0 just written there.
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

// Every pixel, straight ARGB.
std::vector<uint32_t> pixelsOf(const PixelBuffer& b) {
  std::vector<uint32_t> out;
  // Row by row, so pixel (x, y) is at y * width + x. The reads unpack a packed buffer and run
  // writes put off, so a byte count meant to show the state before that has to be taken first.
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.getPixel(x, y));
  return out;
}

// An owner without a line counts as 0, so a mistyped name would pass a check for 0. The name must
// match the one given to MemoryOwner.
uint64_t bytesUnder(const char* owner) {
  for (const rt::MemoryLine& line : rt::memoryByOwner())
    if (line.owner == std::string("pictures: ") + owner) return line.bytes;
  return 0;
}

// A clone holds its source's pixels until either is written; then the
// written one has a copy of its own and the other stays as it was, whichever
// way the write comes.
TEST(PixelBuffer, ACloneSharesThePixelsUntilEitherIsWritten) {
  struct Case {
    const char* write;
    std::function<void(PixelBuffer& target, const PixelBuffer& other)> apply;
  };
  // Made before the memory owner below, so its bytes are not counted with the clones.
  const auto red = PixelBuffer::create(1, 1, true, 0xFFFF0000u);
  // Two of the writes read from the buffer that may still share the target's pixels. They must see
  // the old values, not those just written. The raw pointers count as writes because the caller
  // can change pixels through them unseen.
  const Case cases[] = {
      {"setPixel", [](PixelBuffer& b, const PixelBuffer&) { b.setPixel(1, 1, 0xFF00FF00u); }},
      {"fillRect", [](PixelBuffer& b, const PixelBuffer&) { b.fillRect(rt::PixelRect{0, 0, 2, 1}, 0x80000000u); }},
      {"copyPixels from the other", [](PixelBuffer& b, const PixelBuffer& o) { b.copyPixels(o, rt::Rect(0, 0, 2, 2), {1, 1}); }},
      {"copyPixels within itself", [](PixelBuffer& b, const PixelBuffer&) { b.copyPixels(b, rt::Rect(0, 0, 2, 2), {1, 0}); }},
      {"colorTransform", [](PixelBuffer& b, const PixelBuffer&) { b.colorTransform(b.rect(), rt::ColorTransform(0.5, 1, 1, 1, 0, 0, 0, 0)); }},
      {"draw", [&red](PixelBuffer& b, const PixelBuffer&) { b.draw(*red, rt::Matrix::translation(2, 2)); }},
      {"draw from the other", [](PixelBuffer& b, const PixelBuffer& o) { b.draw(o, rt::Matrix::translation(1, 0)); }},
      {"raw pixels", [](PixelBuffer& b, const PixelBuffer&) { b.pixels()[3] = 0; }},
      {"raw row", [](PixelBuffer& b, const PixelBuffer&) { b.row(2)[1] = 0xFF0000FFu; }},
  };
  const rt::MemoryOwner owner("clone test");
  for (const Case& c : cases) {
    for (bool writeTheClone : {true, false}) {
      SCOPED_TRACE(std::string(c.write) + (writeTheClone ? " on the clone" : " on the source"));
      auto source = PixelBuffer::create(4, 3, true, 0);
      for (int i = 0; i < 12; ++i) source->setPixel(i % 4, i / 4, 0xFF000000u | uint32_t(i * 0x10203));
      const std::vector<uint32_t> before = pixelsOf(*source);
      auto clone = source->clone();
      EXPECT_TRUE(clone->sharesPixelsWith(*source));
      EXPECT_EQ(pixelsOf(*clone), before);
      EXPECT_EQ(bytesUnder("clone test"), 4u * 3u * 4u) << "a clone not yet written costs no pixels";

      // What the write gives on a buffer of its own.
      PixelBuffer& written = writeTheClone ? *clone : *source;
      PixelBuffer& kept = writeTheClone ? *source : *clone;
      // The expected result comes from a buffer that never shared: it gets the same contents and
      // the same write. The version of the kept buffer is taken after this, just before the write
      // under test.
      auto alone = PixelBuffer::create(4, 3, true, 0);
      alone->copyPixels(written, written.rect(), {0, 0});
      c.apply(*alone, kept);
      const uint64_t version = kept.version();
      c.apply(written, kept);
      EXPECT_FALSE(clone->sharesPixelsWith(*source));
      EXPECT_EQ(pixelsOf(written), pixelsOf(*alone));
      // Without this, a write that did nothing in both buffers would pass the comparison above.
      EXPECT_NE(pixelsOf(written), before);
      EXPECT_EQ(pixelsOf(kept), before);
      EXPECT_EQ(kept.version(), version) << "the other buffer did not change";
    }
  }
  EXPECT_EQ(bytesUnder("clone test"), 0u);
}

TEST(PixelBuffer, ClonesKeepSharingWhenTheirSourceIsDisposed) {
  auto a = PixelBuffer::create(2, 2, true, 0xFF112233u);
  auto b = a->clone();
  auto c = b->clone();
  a->dispose();
  // Three buffers shared the pixels. Taking one away must not make the other two look unshared, or
  // the next write would reach both.
  EXPECT_TRUE(c->sharesPixelsWith(*b));
  c->setPixel(0, 0, 0);
  EXPECT_EQ(b->getPixel(0, 0), 0xFF112233u);
  EXPECT_TRUE(a->isDisposed());
}

// A packed buffer reads and draws as before; it holds only its runs until
// read, and again once let go of while unchanged; a write drops the runs.
TEST(PixelBuffer, APackedBufferUnpacksToTheSamePixels) {
  struct Case {
    const char* picture;
    std::function<uint32_t(int x, int y)> pixel;
  };
  // The second picture has no runs at all, the worst case for packing. In the third, row y has
  // runs of 1 + y % 4 pixels, and since 13 is no multiple of 2, 3 or 4, the longer runs are cut at
  // the row's end.
  const Case cases[] = {
      {"all clear", [](int, int) { return 0u; }},
      {"no two alike", [](int x, int y) { return 0xFF000000u | uint32_t(y * 1000 + x); }},
      {"runs of one to four", [](int x, int y) { return (x / (1 + y % 4)) % 2 ? 0xFF336699u : 0x80FFFFFFu; }},
      {"a dot in the clear", [](int x, int y) { return x == 6 && y == 4 ? 0xFFFFFFFFu : 0u; }},
  };
  const rt::MemoryOwner owner("pack test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    auto b = PixelBuffer::create(13, 7, true, 0);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) b->setPixel(x, y, c.pixel(x, y));
    const std::vector<uint32_t> before = pixelsOf(*b);
    b->pack();
    EXPECT_EQ(bytesUnder("pack test"), 0u);
    EXPECT_FALSE(b->isDisposed());
    const uint64_t version = b->version();
    EXPECT_EQ(pixelsOf(*b), before);
    EXPECT_EQ(b->version(), version) << "unpacking is no change";
    EXPECT_EQ(bytesUnder("pack test"), 13u * 7u * 4u);
    b->releaseUnpacked();
    EXPECT_EQ(bytesUnder("pack test"), 0u);

    // A clone unpacks on its own; the packed one stays packed.
    auto copy = b->clone();
    auto drawn = PixelBuffer::create(13, 7, true, 0);
    drawn->draw(*copy);
    EXPECT_EQ(pixelsOf(*copy), before);
    // The copy and the buffer it was drawn into hold 364 bytes each. The packed source adds
    // nothing, so reading its clone did not unpack it.
    EXPECT_EQ(bytesUnder("pack test"), 2u * 13u * 7u * 4u);
    copy.reset();

    b->setPixel(0, 0, 0xFF123456u);
    // After the write the runs are out of date, so letting go must keep the pixels: they are the
    // only copy left.
    b->releaseUnpacked();
    EXPECT_FALSE(b->isPacked());
    std::vector<uint32_t> written = before;
    written[0] = 0xFF123456u;
    EXPECT_EQ(pixelsOf(*b), written);
  }
}

// A write put off runs when the pixels are first used, on the clone alone,
// to what it would have given at once; until then the clone costs nothing.
TEST(PixelBuffer, AWritePutOffRunsOnFirstUse) {
  const rt::MemoryOwner owner("put off test");
  auto source = PixelBuffer::create(5, 4, true, 0xFF204060u);
  source->setPixel(2, 2, 0x80FF0000u);
  auto now = source->clone();
  const rt::ColorTransform darker(0.5, 0.5, 0.5, 1, 0, 0, 0, 0);
  now->colorTransform(now->rect(), darker);
  auto later = source->clone();
  later->writeWhenUsed([darker](PixelBuffer& b) { b.colorTransform(b.rect(), darker); });
  // The writes must run in the order they were put off. The other way round, the green pixel would
  // be darkened too.
  later->writeWhenUsed([](PixelBuffer& b) { b.setPixel(0, 0, 0xFF00FF00u); });
  // Only the source and the clone written at once hold pixels, 80 bytes each.
  EXPECT_EQ(bytesUnder("put off test"), 2u * 5u * 4u * 4u);
  // This clone has to be made before any read of its source, while the writes are still waiting.
  auto laterStill = later->clone();  // takes the writes along
  now->setPixel(0, 0, 0xFF00FF00u);
  EXPECT_EQ(pixelsOf(*later), pixelsOf(*now));
  EXPECT_EQ(pixelsOf(*laterStill), pixelsOf(*now));
  EXPECT_NE(pixelsOf(*source), pixelsOf(*now));
  EXPECT_FALSE(later->hasWritesPutOff());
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
        // Compared premultiplied, because straight colour is coarse at low alpha: at alpha 17, one
        // stored step is 15 straight steps. The input comes from a copy of the stored pixels, so
        // both sides start from the same rounded values.
        uint32_t want = rt::premultiply(ct.apply(before.getPixel(x, y)));
        uint32_t got = rt::premultiply(b.getPixel(x, y));
        for (int s = 0; s < 32; s += 8)
          ASSERT_NEAR(int((got >> s) & 255), int((want >> s) & 255), 2)
              << "pixel " << x << "," << y << " channel " << s << " offsets " << ct.redOffset;
      }
  }
}

}  // namespace
