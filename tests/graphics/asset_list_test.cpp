// The named asset list (name rule, versions, replacing and removing) and
// the bitmap combine canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AF.h"
#include "codec/value.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/BitmapDataCombine.h"
#include "graphics/GraphicAssetList.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/registry.h"
#include "runtime/error.h"
#include "test_art.h"

using codec::Value;

namespace {

// Expects an asset that exists and a storage with at least one frame, since neither the pointer
// nor the index is checked. A lookup that may return null has to be tested before it is passed
// here.
rt::PixelBufferPtr firstFrame(const GraphicAssetList::Asset& asset) {
  return (*asset->getBitmapAnimationStorage()->getBitmapData())[0];
}

// The second asset is stored under the wanted name plus an underscore and a suffix. The suffix
// itself is not fixed, so the test checks the prefix and that something follows it. The widths 10
// and 20 tell which asset each name leads to.
TEST(GraphicAssetList, TakenNameGetsAUniqueIdAndTheFirstKeepsThePlainName) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "placeholder_square");
  list.addReel(testart::box(0, 0, 20, 20), "placeholder_square");
  ASSERT_EQ(list.getCount(), 2);
  const std::string second = list.getNameList()[1];
  // rfind with position 0 can match at the very start alone, which makes it a prefix test.
  EXPECT_EQ(second.rfind("placeholder_square_", 0), 0u) << second;
  EXPECT_GT(second.size(), std::string("placeholder_square_").size());
  EXPECT_EQ(firstFrame(list.getBitmapAnimationAsset("placeholder_square"))->width(), 10);
  EXPECT_EQ(firstFrame(list.getBitmapAnimationAsset(second))->width(), 20);
}

// The postfix is part of the name by the time duplicates are looked for. "tree" becomes "tree_hd",
// and the second one "tree_hd_" plus a suffix, not a suffixed "tree" with "_hd" behind it.
TEST(GraphicAssetList, PostfixIsJoinedBeforeTheNameRule) {
  GraphicAssetList list;
  const Value postfix = Value::object({{"namePostfix", "_hd"}});
  list.addReel(testart::box(0, 0, 10, 10), "tree", 1, 1, 0, 1, -1, postfix);
  list.addReel(testart::box(0, 0, 10, 10), "tree", 1, 1, 0, 1, -1, postfix);
  EXPECT_EQ(list.getNameList()[0], "tree_hd");
  EXPECT_EQ(list.getNameList()[1].rfind("tree_hd_", 0), 0u) << list.getNameList()[1];
}

TEST(GraphicAssetList, LookupsOfNamesItDoesNotHold) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "a", 1, 1, 7);
  EXPECT_EQ(list.getBitmapAnimationAsset("b"), nullptr);
  EXPECT_EQ(list.getBitmapAnimationStorageByName("b"), nullptr);
  // A missing name gives -1 here, while the two asset lookups above give null.
  EXPECT_EQ(list.getVersionByName("b"), -1);
  EXPECT_EQ(list.getVersionByName("a"), 7);
  EXPECT_EQ(list.getBitmapAnimationAsset("A"), nullptr) << "names match case-sensitively";
}

TEST(GraphicAssetList, SizeTotalCountsEveryAssetEverAdded) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 100, 50), "a");
  list.addReel(testart::box(0, 0, 100, 50), "b");
  const double total = list.getSizeInMB();
  // One asset counts 100 * 50 pixels * 4 bytes = 20000 bytes, and 20000 / 1048576 =
  // 0.019073486328125. Destroying an element does not lower the total, so it must not be read as
  // the memory in use.
  EXPECT_DOUBLE_EQ(total, 2 * 0.019073486328125);
  list.destroyElement("a");
  EXPECT_DOUBLE_EQ(list.getSizeInMB(), total);
}

TEST(GraphicAssetList, DestroyElementDisposesAndClosesTheGap) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "a", 1, 1, 1);
  list.addReel(testart::box(0, 0, 10, 10), "b", 1, 1, 2);
  list.addReel(testart::box(0, 0, 10, 10), "c", 1, 1, 3);
  // Fetched before the removal, because afterwards the list offers no way to reach the frame.
  auto frame = firstFrame(list.getBitmapAnimationAsset("b"));
  list.destroyElement("b");
  EXPECT_TRUE(frame->isDisposed());
  EXPECT_EQ(list.getNameList(), (std::vector<std::string>{"a", "c"}));
  // "c" has moved from index 2 to index 1. Its version must move along with its name, or the
  // lookup would return the 2 that belonged to "b".
  EXPECT_EQ(list.getVersionByName("c"), 3);
  EXPECT_EQ(list.getBitmapAnimationAsset("b"), nullptr);
}

TEST(GraphicAssetList, ReplacingBitmapTakesTheOldPlaceAndVersion) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "a", 1, 1, 1);
  list.addReel(testart::box(0, 0, 10, 10), "b", 1, 1, 2);
  auto old = firstFrame(list.getBitmapAnimationAsset("a"));
  const double total = list.getSizeInMB();
  auto pixels = testart::solid(4, 4, 0xFF00FF00);
  // With replace set and the name held, the new asset takes index 0 and version 9, and the old
  // frames are disposed. The size total still rises, as the old asset's share is not taken off.
  list.addBitmap(rt::Bitmap::create(pixels), "a", 1, 1, true, 9);
  EXPECT_TRUE(old->isDisposed());
  EXPECT_EQ(list.getNameList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.getVersionByName("a"), 9);
  // The very same buffer is compared, not equal pixels: the list stores what the caller handed in,
  // without a copy.
  EXPECT_EQ(firstFrame(list.getBitmapAnimationAsset("a")), pixels);
  EXPECT_GT(list.getSizeInMB(), total);

  // Without replace, or for a name not held, it is appended.
  list.addBitmap(rt::Bitmap::create(testart::solid(4, 4, 0)), "a");
  list.addBitmap(rt::Bitmap::create(testart::solid(4, 4, 0)), "new", 1, 1, true);
  ASSERT_EQ(list.getCount(), 4);
  // The plain "a" is still held by the replacement, so the one appended without replace gets a
  // suffix.
  EXPECT_EQ(list.getNameList()[2].rfind("a_", 0), 0u);
  EXPECT_EQ(list.getNameList()[3], "new");
}

TEST(GraphicAssetList, ChangeNameMovesTheEntryAndAppliesTheNameRule) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "a");
  list.addReel(testart::box(0, 0, 10, 10), "b");
  auto a = list.getBitmapAnimationAsset("a");
  list.changeName("a", "z");
  EXPECT_EQ(list.getNameList()[0], "z");
  EXPECT_EQ(list.getBitmapAnimationAsset("z"), a);
  EXPECT_EQ(list.getBitmapAnimationAsset("a"), nullptr);
  // "b" belongs to the other entry, so the renamed one gets "b_" plus a suffix. Index and asset
  // pointer stay the same through both renames.
  list.changeName("z", "b");
  EXPECT_EQ(list.getNameList()[0].rfind("b_", 0), 0u);
  EXPECT_EQ(list.getBitmapAnimationAsset(list.getNameList()[0]), a);
}

// A name that is not found must end the call before it touches an entry: both names, the asset of
// "a" and the pixels of "b" are checked for that.
TEST(GraphicAssetList, NamesItDoesNotHoldChangeNothing) {
  GraphicAssetList list;
  list.addReel(testart::box(0, 0, 10, 10), "a", 1, 1, 1);
  list.addReel(testart::box(0, 0, 10, 10), "b", 1, 1, 2);
  auto a = list.getBitmapAnimationAsset("a");
  list.changeName("missing", "x");
  list.destroyElement("missing");
  EXPECT_EQ(list.getNameList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.getBitmapAnimationAsset("a"), a);
  EXPECT_FALSE(firstFrame(list.getBitmapAnimationAsset("b"))->isDisposed());
  EXPECT_EQ(list.getBitmapAnimationAsset("x"), nullptr);
}

TEST(GraphicAssetList, ClipClassesAreMadeThroughTheRegistry) {
  // The list is given just a class name. The function registered under it makes a box 12 wide, so
  // that width in the stored frame shows that the clip came from there.
  rt::Registry::global().registerClass("Test_GraphicsBox", [] { return testart::box(0, 0, 12, 3); });
  GraphicAssetList list;
  list.addReel("Test_GraphicsBox", "box");
  EXPECT_EQ(firstFrame(list.getBitmapAnimationAsset("box"))->width(), 12);
}

// --- combine -------------------------------------------------------------------

TEST(BitmapDataCombine, CanvasStartsClearOrWhite) {
  BitmapDataCombine clear(10, 10);
  BitmapDataCombine white(10, 10, false);
  // Walks the diagonal from (0, 9) to (9, 0), which meets each row and each column of the canvas
  // once.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(clear.getBitmapData()->getPixel(i, 9 - i), 0u);
    EXPECT_EQ(white.getBitmapData()->getPixel(i, 9 - i), 0xFFFFFFFFu);
  }
}

TEST(BitmapDataCombine, CopiesBlendOverTheCanvas) {
  BitmapDataCombine white(10, 10, false);
  // Alpha 0x80 is 128 of 255. Over white, red stays 128 + 127 = 255, while green and blue keep 255
  // - 128 = 127. One step of tolerance leaves room for rounding in the blend.
  white.addBitmapData(*testart::solid(1, 1, 0x80FF0000));
  const uint32_t pink = white.getBitmapData()->getPixel(0, 0);
  EXPECT_EQ(pink >> 24, 255u);
  EXPECT_EQ((pink >> 16) & 255, 255u);
  EXPECT_NEAR(static_cast<int>((pink >> 8) & 255), 127, 1);
  EXPECT_NEAR(static_cast<int>(pink & 255), 127, 1);
  EXPECT_EQ(white.getBitmapData()->getPixel(1, 0), 0xFFFFFFFFu);
}

TEST(BitmapDataCombine, WhatFallsOutsideIsCutOff) {
  BitmapDataCombine canvas(10, 10);
  auto picture = rt::PixelBuffer::create(5, 1, true, 0);
  // Each column carries its own number, 1 to 5, in the blue channel, so a canvas pixel tells which
  // column landed on it. Full alpha keeps the blend from changing the numbers.
  for (int x = 0; x < 5; ++x) picture->setPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x + 1));
  // Shifted by -3, columns 0 to 2 fall off the left side and columns 3 and 4, numbered 4 and 5,
  // land on x 0 and 1. The later call at x 8 keeps the first two columns, so x 9 holds number 2.
  canvas.addBitmapData(*picture, -3, 0);
  EXPECT_EQ(canvas.getBitmapData()->getPixel(0, 0), 0xFF000004u);
  EXPECT_EQ(canvas.getBitmapData()->getPixel(1, 0), 0xFF000005u);
  EXPECT_EQ(canvas.getBitmapData()->getPixel(2, 0), 0u);
  canvas.addBitmapData(*picture, 8, 9);
  EXPECT_EQ(canvas.getBitmapData()->getPixel(9, 9), 0xFF000002u);
}

TEST(BitmapDataCombine, CanvasHandedToAnAssetBelongsToIt) {
  BitmapDataCombine combine(6, 6);
  combine.addBitmapData(*testart::solid(2, 2, 0xFFFFFFFF));
  auto canvas = combine.getBitmapData();
  BitmapAnimationAsset asset;
  asset.createFromBitmap(rt::Bitmap::create(canvas));
  // Without an argument destroy lets go of the canvas but leaves its pixels alive, because the
  // asset uses them as its frame. Disposing them is then up to the asset. With true, as further
  // down, the pixels are disposed along with the combiner.
  combine.destroy();
  EXPECT_EQ(combine.getBitmapData(), nullptr);
  EXPECT_FALSE(canvas->isDisposed());
  asset.destroy();
  EXPECT_TRUE(canvas->isDisposed());

  BitmapDataCombine disposed(2, 2);
  auto pixels = disposed.getBitmapData();
  disposed.destroy(true);
  EXPECT_TRUE(pixels->isDisposed());
}

// A width of zero and a negative height both fail in the constructor, so no combiner without a
// usable canvas comes into being.
TEST(BitmapDataCombine, CanvasWithoutAreaCannotBeMade) {
  EXPECT_THROW(BitmapDataCombine(0, 5), rt::Error);
  EXPECT_THROW(BitmapDataCombine(5, -1), rt::Error);
}

}  // namespace
