// Rasterised assets and their storages: geometry of the frames (margin,
// anchor, offsets, maximum size), frame ranges, the options record and the
// shared frame lists.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>

#include "codec/value.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/BitmapAnimationStorage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/sprite.h"
#include "test_art.h"

using codec::Value;

namespace {

// With margin m the bitmap is ceil(width) + 2m wide and the anchor is m - left. The maximum is the
// unrounded width plus twice the margin used plus the margin asked for: 100 + 4 + 2 = 106 for
// Margin2.
struct GeometryCase {
  const char* name;
  double left, width;  // the box, in the clip
  int margin;
  int bitmapWidth;
  double maxWidth;
  double anchorX;
};
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class StorageGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(StorageGeometry, FrameSizeAnchorAndMaximum) {
  const GeometryCase& c = GetParam();
  BitmapAnimationAsset asset;
  // A width of 0 stands for a sprite with no content at all, not for a box without width.
  auto clip = c.width > 0 ? testart::box(c.left, 0, c.width, 10) : rt::Sprite::create();
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"extendBounds", c.margin}}));
  const auto& storage = asset.getBitmapAnimationStorage();
  ASSERT_EQ(storage->getTotalFrames(), 1);
  EXPECT_EQ((*storage->getBitmapData())[0]->width(), c.bitmapWidth);
  EXPECT_DOUBLE_EQ(storage->getMaxWidth(), c.maxWidth);
  EXPECT_DOUBLE_EQ(storage->getOffsetX(), c.anchorX);
  // One frame: its offset is the anchor plus its own widened corner, 0.
  EXPECT_DOUBLE_EQ((*storage->getOffsetPoints())[0].x, 0);
}

// An empty clip is given a margin of 2 although 0 was asked for, so the bitmap is 4 wide and the
// maximum 0 + 4 + 0 = 4. In FractionalWidthRoundsUp the bitmap rounds 10.2 up to 11 and adds 2,
// while the maximum keeps the fraction: 10.2 + 2 + 1 = 13.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageGeometry,
    ::testing::Values(GeometryCase{"Margin2", 0, 100, 2, 104, 106, 2},
                      GeometryCase{"NoWidthGetsForcedMargin", 0, 0, 0, 4, 4, 2},
                      GeometryCase{"NegativeLeftEdge", -30, 20, 0, 20, 20, 30},
                      GeometryCase{"FractionalWidthRoundsUp", 0, 10.2, 1, 13, 13.2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapAnimationStorage, AnchorIsTheFarthestWidenedEdgeOverAllFrames) {
  // Widened left edges at -10 and -4 (margin 2).
  auto clip = testart::clipOfBoxes({-8, -2});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"extendBounds", 2}}));
  const auto& storage = asset.getBitmapAnimationStorage();
  ASSERT_EQ(storage->getTotalFrames(), 2);
  // The anchor is minus the leftmost widened edge, so -10 gives 10. Each offset is the anchor plus
  // the frame's own edge: 10 - 10 = 0 and 10 - 4 = 6. Adding the anchor this way keeps the frames
  // in register although their bitmaps begin at different places.
  EXPECT_DOUBLE_EQ(storage->getOffsetX(), 10);
  EXPECT_DOUBLE_EQ((*storage->getOffsetPoints())[0].x, 0);
  EXPECT_DOUBLE_EQ((*storage->getOffsetPoints())[1].x, 6);
}

// With no frames the anchor stays at the lowest double, the natural start of a search for a
// maximum, and the size is not a number. Callers have to look at getTotalFrames before they
// calculate with either.
TEST(BitmapAnimationStorage, EmptyStorageHasNoAnchorAndNoSize) {
  BitmapAnimationStorage storage;
  EXPECT_EQ(storage.getOffsetX(), -std::numeric_limits<double>::max());
  // NaN is unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(storage.getMaxWidth()));
  EXPECT_EQ(storage.getTotalFrames(), 0);
}

TEST(BitmapAnimationStorage, SizeEstimateCountsTheDisplayedSize) {
  BitmapAnimationAsset asset;
  // The margin of 5 does not count: 100 * 50 * 4 bytes / 1048576 gives the expected value, which
  // createFromReel returns and getSizeInMB repeats.
  EXPECT_DOUBLE_EQ(asset.createFromReel(testart::box(0, 0, 100, 50), 1, 1, 1, -1,
                                        Value::object({{"extendBounds", 5}})),
                   0.019073486328125);
  EXPECT_DOUBLE_EQ(asset.getSizeInMB(), 0.019073486328125);
  // Measured at the rasterisation scale.
  BitmapAnimationAsset scaled;
  // At scale 0.5 the box measures 50 * 25 pixels, and at 4 bytes each that makes 5000 bytes.
  EXPECT_DOUBLE_EQ(scaled.createFromReel(testart::box(0, 0, 100, 50), 0.5, 0.5), 5000.0 / 1048576);
}

// timeline chooses between a clip of twelve frames and a plain sprite. Both range ends are
// inclusive and count from 1, and a frameEnd of -1 means the last frame.
struct RangeCase {
  const char* name;
  bool timeline;
  int frameStart, frameEnd;
  int frames;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class FrameRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FrameRanges, FramesRasterised) {
  const RangeCase& c = GetParam();
  std::shared_ptr<rt::DisplayObject> clip;
  if (c.timeline)
    clip = testart::clipOfBoxes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10 + 0);
  else
    clip = testart::box(0, 0, 10, 10);
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, c.frameStart, c.frameEnd);
  EXPECT_EQ(asset.getBitmapAnimationStorage()->getTotalFrames(), c.frames);
}

// Frames 3 to 7 are five frames. A sprite has no timeline, so it gives its single picture whatever
// range is asked for.
INSTANTIATE_TEST_SUITE_P(Cases, FrameRanges,
                         ::testing::Values(RangeCase{"WholeTimeline", true, 1, -1, 12},
                                           RangeCase{"PartOfTimeline", true, 3, 7, 5},
                                           RangeCase{"SpriteIgnoresRange", false, 3, 7, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapAnimationStorage, TimelineFramesComeInTimelineOrder) {
  // Frame f's box starts at f - 1, so the raw left edges fall frame by frame.
  auto clip = testart::clipOfBoxes({0, 1, 2, 3});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip);
  const auto& offsets = *asset.getBitmapAnimationStorage()->getOffsetPoints();
  ASSERT_EQ(offsets.size(), 4u);
  // The leftmost edge is 0, which makes the anchor 0 and each offset the frame's own left edge: 0,
  // 1, 2, 3. Frames stored in another order would show up as swapped offsets.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(offsets[static_cast<size_t>(i)].x, i) << i;
}

TEST(BitmapAnimationStorage, FrameBoundsStartAtTheMargin) {
  // A box from x 0.5, 4.5 wide: its bounds start exactly at pixel e = 1,
  // and the bitmap has ceil(4.5) + 2 pixels, the last column half covered.
  auto clip = testart::box(0.5, 0, 4.5, 4, 0xFF0000);
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"extendBounds", 1}}));
  const rt::PixelBuffer& frame = *(*asset.getBitmapAnimationStorage()->getBitmapData())[0];
  // ceil(4.5) = 5 columns plus a margin of 1 on each side. Column 0 is margin, 1 to 4 are fully
  // covered, 5 is half covered and 6 is margin again.
  EXPECT_EQ(frame.width(), 7);
  EXPECT_EQ(frame.getPixel(0, 2), 0u);
  EXPECT_EQ(frame.getPixel(1, 2), 0xFFFF0000u);
  // Half coverage is 127.5 of 255, rounded to 128.
  EXPECT_EQ(frame.getPixel(5, 2) >> 24, 128u) << std::hex << frame.getPixel(5, 2);
  EXPECT_EQ(frame.getPixel(6, 2), 0u);
}

TEST(BitmapAnimationStorage, OpaqueFramesStartWhite) {
  BitmapAnimationAsset asset;
  asset.createFromReel(testart::box(0, 0, 4, 4), 1, 1, 1, -1,
                       Value::object({{"extendBounds", 1}, {"transparent", false}}));
  const rt::PixelBuffer& frame = *(*asset.getBitmapAnimationStorage()->getBitmapData())[0];
  EXPECT_FALSE(frame.transparent());
  // The corner lies in the margin, where the box does not draw, so it shows the colour the bitmap
  // was filled with.
  EXPECT_EQ(frame.getPixel(0, 0), 0xFFFFFFFFu);
}

TEST(BitmapAnimationStorage, AppendedFramesCountAtOnceAndLeaveTheGeometry) {
  BitmapAnimationAsset asset;
  asset.createFromReel(testart::box(0, 0, 10, 10), 1, 1, 1, -1, Value::object({{"extendBounds", 2}}));
  const auto& storage = asset.getBitmapAnimationStorage();
  const double maxWidth = storage->getMaxWidth();
  const double anchor = storage->getOffsetX();
  // The new frame is 40 wide against the 10 of the first, yet the maximum and the anchor keep the
  // values found when the reel was rasterised. The frame count, in contrast, follows the list.
  storage->getBitmapData()->push_back(testart::solid(40, 40, 0xFF00FF00));
  // Repeating an existing offset keeps both lists the same length, so the new frame has an entry
  // at its index.
  storage->getOffsetPoints()->push_back((*storage->getOffsetPoints())[0]);
  EXPECT_EQ(storage->getTotalFrames(), 2);
  EXPECT_DOUBLE_EQ(storage->getMaxWidth(), maxWidth);
  EXPECT_DOUBLE_EQ(storage->getOffsetX(), anchor);
}

TEST(BitmapAnimationAsset, FromBitmapKeepsTheCallersPixelsAndDestroyFreesThem) {
  auto pixels = testart::solid(8, 6, 0xFF112233);
  auto bitmap = rt::Bitmap::create(pixels);
  BitmapAnimationAsset asset;
  asset.createFromBitmap(bitmap, 2, 2);
  const auto& storage = asset.getBitmapAnimationStorage();
  ASSERT_EQ(storage->getTotalFrames(), 1);
  // The asset takes over the caller's buffer itself, so destroying the asset disposes pixels that
  // the caller may still be holding. The scale is written to the caller's bitmap in the same way.
  EXPECT_EQ((*storage->getBitmapData())[0], pixels);
  EXPECT_DOUBLE_EQ(bitmap->scaleX(), 2);
  // Measured at the given scale, anchored at the bitmap's top-left corner.
  EXPECT_DOUBLE_EQ(storage->getMaxWidth(), 16);
  EXPECT_DOUBLE_EQ(storage->getOffsetX(), 0);

  // A second hold on the list, so that it can be read once the asset has dropped its storage.
  auto frames = storage->getBitmapData();
  asset.destroy();
  EXPECT_EQ(asset.getBitmapAnimationStorage(), nullptr);
  EXPECT_TRUE(pixels->isDisposed());
  // Whoever still holds the list holds valid, emptied buffers.
  EXPECT_EQ(frames->size(), 1u);
  // A disposed buffer reads as 0 instead of failing, which a player that outlives its asset
  // depends on.
  EXPECT_EQ((*frames)[0]->getPixel(0, 0), 0u);
}

// Pushing a buffer into the storage hands it over: destroy disposes what the list holds at that
// moment, including frames the asset did not make itself.
TEST(BitmapAnimationAsset, DestroyDisposesAppendedFramesToo) {
  BitmapAnimationAsset asset;
  asset.createFromReel(testart::box(0, 0, 10, 10));
  auto extra = testart::solid(4, 4, 0xFF0000FF);
  asset.getBitmapAnimationStorage()->getBitmapData()->push_back(extra);
  asset.getBitmapAnimationStorage()->getOffsetPoints()->push_back({});
  asset.destroy();
  EXPECT_TRUE(extra->isDisposed());
}

TEST(BitmapAnimationAsset, MissingClipGivesOneBlankFrame) {
  BitmapAnimationAsset asset;
  // The typed empty pointer picks the overload that takes a clip. The second asset goes through
  // the one that takes a class name, with a name that is not registered. Both end with one frame,
  // so players always find something to show.
  asset.createFromReel(std::shared_ptr<rt::DisplayObject>());
  EXPECT_EQ(asset.getBitmapAnimationStorage()->getTotalFrames(), 1);
  BitmapAnimationAsset byName;
  byName.createFromReel("NoSuchClassAnywhere");
  EXPECT_EQ(byName.getBitmapAnimationStorage()->getTotalFrames(), 1);
}

// --- options ------------------------------------------------------------------

TEST(GraphicParams, ScaleReplacesTheClipsOwnAndOffsetsMoveIt) {
  auto clip = testart::box(0, 0, 10, 10);
  clip->setScale(3);
  clip->setPosition(1, 2);
  BitmapAnimationAsset asset;
  // The options change the caller's clip, and the changes are still there afterwards. Scales 2 and
  // 0.5 replace the clip's 3 rather than multiply it, while the offsets are added to its position:
  // 1 + 5 = 6 and 2 - 1 = 1. resizeScale is kept for later reading and leaves the scale at 2.
  asset.createFromReel(clip, 2, 0.5, 1, -1, Value::object({{"offsetX", 5}, {"offsetY", -1}, {"resizeScale", 0.25}}));
  EXPECT_DOUBLE_EQ(clip->scaleX(), 2);
  EXPECT_DOUBLE_EQ(clip->scaleY(), 0.5);
  EXPECT_DOUBLE_EQ(clip->x(), 6);
  EXPECT_DOUBLE_EQ(clip->y(), 1);
  EXPECT_DOUBLE_EQ(asset.getResizeScale(), 0.25);
  EXPECT_DOUBLE_EQ(asset.getScaleX(), 2);
  // A clip to the right of the origin: the anchor is minus its widened left edge.
  EXPECT_DOUBLE_EQ(asset.getBitmapAnimationStorage()->getOffsetX(), -6);
}

// A null value counts as a missing key: alpha leaves the clip's 0.4, the margin is 0, so the frame
// stays 10 wide, and resizeScale is 1.
TEST(GraphicParams, AbsentAndNullKeysTakeTheirDefaults) {
  auto clip = testart::box(0, 0, 10, 10);
  clip->setAlpha(0.4);
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1,
                       Value::object({{"alpha", nullptr}, {"extendBounds", nullptr}, {"resizeScale", nullptr}}));
  EXPECT_DOUBLE_EQ(clip->alpha(), 0.4);
  EXPECT_DOUBLE_EQ(asset.getResizeScale(), 1);
  EXPECT_EQ((*asset.getBitmapAnimationStorage()->getBitmapData())[0]->width(), 10);
}

TEST(GraphicParams, AlphaZeroLeavesTheClipsOwnAlpha) {
  auto clip = testart::box(0, 0, 10, 10);
  clip->setAlpha(0.4);
  BitmapAnimationAsset asset;
  // Zero is treated like a missing alpha, so this option cannot make a clip invisible.
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"alpha", 0}}));
  EXPECT_DOUBLE_EQ(clip->alpha(), 0.4);
}

TEST(GraphicParams, ColourOffsetsReplaceTheWholeColourTransformAlphaIncluded) {
  auto clip = testart::box(0, 0, 10, 10);
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1,
                       Value::object({{"alpha", 0.5}, {"brightness", 0.5}, {"addRed", 0.7}, {"addBlue", -2}}));
  const rt::ColorTransform& ct = clip->colorTransform();
  EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 1);
  EXPECT_DOUBLE_EQ(ct.redOffset, 255);     // 1.2 is limited to 1
  EXPECT_DOUBLE_EQ(ct.greenOffset, 128);   // round(127.5)
  EXPECT_DOUBLE_EQ(ct.blueOffset, -255);   // -1.5 is limited to -1
  EXPECT_DOUBLE_EQ(ct.alphaOffset, 0);
}

TEST(GraphicParams, AdjustColorReplacesEveryFilterBlurIncluded) {
  auto clip = testart::box(0, 0, 10, 10);
  clip->setFilters({rt::GlowFilter{}});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1,
                       Value::object({{"addBlur", 4}, {"adjustColor", Value::object({{"brightness", 10.9}})}}));
  ASSERT_EQ(clip->filters().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<rt::ColorMatrixFilter>(clip->filters()[0]));
}

TEST(GraphicParams, BlurIsAppendedAfterTheClipsFilters) {
  auto clip = testart::box(0, 0, 10, 10);
  clip->setFilters({rt::GlowFilter{}});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"addBlur", 4}}));
  ASSERT_EQ(clip->filters().size(), 2u);
  // The single value 4 is used for both directions, with quality 1. The clip's glow keeps index 0,
  // so it is applied before the blur.
  EXPECT_EQ(std::get<rt::BlurFilter>(clip->filters()[1]), (rt::BlurFilter{4, 4, 1}));
}

// The option reaches into the clip's first child and leaves the clip's own filters in place, so
// the glow on the outer sprite is still there afterwards.
TEST(GraphicParams, RemoveFiltersEmptiesTheFirstChildsList) {
  auto clip = rt::Sprite::create();
  auto child = testart::box(0, 0, 10, 10);
  child->setFilters({rt::GlowFilter{}});
  clip->addChild(child);
  clip->setFilters({rt::GlowFilter{}});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"removeFilters", true}}));
  EXPECT_TRUE(child->filters().empty());
  EXPECT_EQ(clip->filters().size(), 1u);
  // A clip without children is left alone.
  BitmapAnimationAsset bare;
  // A shape has no children at all, and the option must pass over it and still give a frame.
  bare.createFromReel(testart::boxShape(0, 0, 4, 4), 1, 1, 1, -1, Value::object({{"removeFilters", true}}));
  EXPECT_EQ(bare.getBitmapAnimationStorage()->getTotalFrames(), 1);
}

TEST(GraphicParams, MarginHoldsWhatTheFiltersSpread) {
  auto clip = testart::box(0, 0, 10, 10, 0x0000FF);
  clip->setFilters({rt::GlowFilter{0xFF0000, 1, 4, 4, 2, 1}});
  BitmapAnimationAsset asset;
  asset.createFromReel(clip, 1, 1, 1, -1, Value::object({{"extendBounds", 4}}));
  const rt::PixelBuffer& frame = *(*asset.getBitmapAnimationStorage()->getBitmapData())[0];
  // The margin of 4 puts the box at pixels 4 to 13. Column 3 is the one just outside it and row 9
  // lies near the middle of its side, so any alpha there comes from the glow.
  EXPECT_GT(frame.getPixel(3, 9) >> 24, 0u) << "the glow reaches into the margin";
}

}  // namespace
