// The animation player: frame numbers and sequences, placement on the
// 0.05-pixel grid with scale and rotation, bitmap life and depth.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/sprite.h"
#include "test_art.h"

namespace {

// A storage of n frames, every frame 10 x 10 with its corner on the origin.
std::shared_ptr<BitmapAnimationAsset> framesAsset(int n) {
  auto asset = std::make_shared<BitmapAnimationAsset>();
  auto clip = rt::MovieClip::create();
  // Timeline frames count from 1, so the loop runs from 1 to n. createFromReel is left at its
  // default range, which takes the whole timeline, and the storage ends up with n frames.
  for (int f = 1; f <= n; ++f) clip->placeOnFrame(testart::boxShape(0, 0, 10, 10), f);
  asset->createFromReel(clip);
  return asset;
}

// Bundles what a player needs in a test. The members are destroyed in reverse order, so anim goes
// before the container it draws into and the asset whose frames it shows.
struct Player {
  explicit Player(int frames) : asset(framesAsset(frames)), container(rt::Sprite::create()) {
    anim.assignStorage(asset->getBitmapAnimationStorage());
  }
  // Notes the frame number after each update. The frame that stood before the first update is
  // therefore missing from the list, which matters when reading the expected sequences below.
  std::vector<int> run(int updates) {
    std::vector<int> shown;
    for (int i = 0; i < updates; ++i) {
      anim.update();
      shown.push_back(anim.getCurrentFrame());
    }
    return shown;
  }
  std::shared_ptr<BitmapAnimationAsset> asset;
  std::shared_ptr<rt::Sprite> container;
  BitmapAnimation anim;
};

// With no bitmap and no frame chosen the number is -1. Creating the bitmap turns it into 0,
// meaning "nothing shown yet": an update leaves it at 0 and the bitmap stays without pixels until
// a frame is chosen or a range is played.
TEST(BitmapAnimation, FrameNumbersBeforeAndAfterTheBitmap) {
  Player p(5);
  EXPECT_EQ(p.anim.getCurrentFrame(), -1);
  p.anim.createBitmap(p.container);
  EXPECT_EQ(p.anim.getCurrentFrame(), 0);
  ASSERT_TRUE(p.anim.getBitmap());
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), nullptr);
  p.anim.update();
  EXPECT_EQ(p.anim.getCurrentFrame(), 0);
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), nullptr);

  // Removal takes the bitmap out of the container as well, and the number and bounds go back to
  // what a player without a bitmap reports.
  p.anim.removeBitmap();
  EXPECT_EQ(p.anim.getCurrentFrame(), -1);
  EXPECT_EQ(p.anim.getBitmap(), nullptr);
  EXPECT_EQ(p.container->numChildren(), 0);
  EXPECT_EQ(p.anim.getBounds(), rt::Rect());
}

TEST(BitmapAnimation, FrameChosenBeforeTheBitmapShowsAtTheNextUpdate) {
  Player p(5);
  p.anim.showFrame(3);
  p.anim.createBitmap(p.container, 20, 30, false, false);
  EXPECT_EQ(p.anim.getCurrentFrame(), 3);
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), nullptr);
  p.anim.update();
  // Frame numbers start at 1 and the list at 0, so frame 3 is element 2.
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), (*p.asset->getBitmapAnimationStorage()->getBitmapData())[2]);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->x(), 20);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->y(), 30);
}

struct ScaleCase {
  bool smoothing;
  double scale;
  double bitmapScale;
};

class SmoothingScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SmoothingScale, BitmapScale) {
  const ScaleCase& c = GetParam();
  Player p(2);
  p.anim.setScaleX(c.scale);
  p.anim.setScaleY(c.scale);
  p.anim.createBitmap(p.container, 0, 0, false, c.smoothing);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->scaleX(), c.bitmapScale);
  // Placing a frame writes the scale again. It has to start from the player's own scale, since
  // taking 0.001 off the bitmap's current value would give 0.998 here.
  p.anim.showFrame(1);
  p.anim.update();
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->scaleX(), c.bitmapScale);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->scaleY(), c.bitmapScale);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothingScale,
                         ::testing::Values(ScaleCase{true, 1, 0.999}, ScaleCase{true, 0.5, 0.499},
                                           ScaleCase{false, 1, 1}, ScaleCase{false, 0.5, 0.5}));

TEST(BitmapAnimation, ScaleTakesEffectAtThePlacingNotAtOnce) {
  Player p(2);
  p.anim.createBitmap(p.container, 0, 0, false, false);
  p.anim.showFrame(1);
  p.anim.setScaleX(2);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->scaleX(), 1);
  // No range is playing, so the frame stays 1. The update still places it again, and that is when
  // the new scale reaches the bitmap.
  p.anim.update();
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->scaleX(), 2);
}

// A storage whose anchor is (10, 4): one 20 x 8 frame from (-10, -4).
struct Placement {
  Placement() : container(rt::Sprite::create()) {
    asset.createFromReel(testart::box(-10, -4, 20, 8));
    anim.assignStorage(asset.getBitmapAnimationStorage());
    // Smoothing is off so that the scale enters the expected positions exactly, without the 0.001
    // reduction.
    anim.createBitmap(container, 0, 0, false, false);
  }
  // Overwrites the frame's offset in the list that the storage shares with the player, leaving the
  // anchor at (10, 4). The setters come first because showFrame does the placing with the values
  // it finds, so the position can be read without an update.
  rt::Point place(rt::Point frameOffset, double scale, double rotation, rt::Point position) {
    (*asset.getBitmapAnimationStorage()->getOffsetPoints())[0] = frameOffset;
    anim.setScaleX(scale);
    anim.setScaleY(scale);
    anim.setRotation(rotation);
    anim.setPositionX(position.x);
    anim.setPositionY(position.y);
    anim.showFrame(1);
    return {anim.getBitmap()->x(), anim.getBitmap()->y()};
  }
  BitmapAnimationAsset asset;
  std::shared_ptr<rt::Sprite> container;
  BitmapAnimation anim;
};

// The expected corner is position + turn((offset - anchor) * scale), rounded to the 0.05 grid.
// With offset 16, anchor 10 and scale 2 the distance is 12, so x goes from 100 to 112. Turned by
// 90 degrees, (12, 0) becomes (0, 12) and y goes from 50 to 62.
struct PlaceCase {
  const char* name;
  rt::Point offset;
  double scale, rotation;
  rt::Point position;
  rt::Point expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlacementOnTheGrid : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacementOnTheGrid, TopLeftCorner) {
  const PlaceCase& c = GetParam();
  Placement p;
  // The expected corners are worked out from the anchor (10, 4). The test stops here if the anchor
  // differs, as the comparisons after it would then mean nothing.
  ASSERT_DOUBLE_EQ(p.asset.getBitmapAnimationStorage()->getOffsetX(), 10);
  ASSERT_DOUBLE_EQ(p.asset.getBitmapAnimationStorage()->getOffsetY(), 4);
  rt::Point at = p.place(c.offset, c.scale, c.rotation, c.position);
  // Multiples of 0.05 have no exact binary form, hence the tolerance. The rotation below is passed
  // on unrounded and is compared as a double.
  EXPECT_NEAR(at.x, c.expected.x, 1e-9);
  EXPECT_NEAR(at.y, c.expected.y, 1e-9);
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->rotation(), c.rotation);
}

// In grid steps, 10.026 is 200.52 and goes to 201, or 10.05, while 10.024 is 200.48 and goes to
// 200, or 10.0. Halves go towards plus infinity for negative values too: -10.025 is -200.5 steps
// and becomes -200, or -10.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementOnTheGrid,
    ::testing::Values(PlaceCase{"AtTheAnchor", {10, 4}, 2, 0, {100, 50}, {100, 50}},
                      PlaceCase{"OffsetRight", {16, 4}, 2, 0, {100, 50}, {112, 50}},
                      PlaceCase{"TurnedAboutThePosition", {16, 4}, 2, 90, {100, 50}, {100, 62}},
                      PlaceCase{"RoundsUpToTheGrid", {10, 4}, 1, 0, {10.026, 0}, {10.05, 0}},
                      PlaceCase{"RoundsDownToTheGrid", {10, 4}, 1, 0, {10.024, 0}, {10.0, 0}},
                      PlaceCase{"HalfwayGoesUp", {10, 4}, 1, 0, {10.025, -10.025}, {10.05, -10.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapAnimation, PositionOnTheSameGridPointIsNotWritten) {
  Placement p;
  p.place({10, 4}, 1, 0, {10, 0});
  p.anim.getBitmap()->setX(10.04);  // on the grid point 10.05
  // 10.03 rounds to 10.05, and so does the 10.04 set by hand. The two share a grid point, so the
  // bitmap's x is left alone. The next call asks for 10.1, another grid point, and x is written.
  p.place({10, 4}, 1, 0, {10.03, 0});
  EXPECT_DOUBLE_EQ(p.anim.getBitmap()->x(), 10.04);
  p.place({10, 4}, 1, 0, {10.1, 0});
  EXPECT_NEAR(p.anim.getBitmap()->x(), 10.1, 1e-9);
}

// startFrame is shown before the range is played and so is not part of shown. A rangeEnd of -1
// stands for the last frame, times of -1 for endless play, and returnTo of -1 for staying on the
// end frame. runningAfter is read after the last listed update.
struct SequenceCase {
  const char* name;
  int frames;
  int startFrame;
  int rangeStart, rangeEnd, times, returnTo;
  std::vector<int> shown;
  bool runningAfter;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class PlaySequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(PlaySequences, FramesShownByEachUpdate) {
  const SequenceCase& c = GetParam();
  Player p(c.frames);
  p.anim.createBitmap(p.container);
  p.anim.showFrame(c.startFrame);
  // Must follow showFrame: playing goes on from the current frame if that lies in the range, and
  // otherwise begins at the range's start.
  p.anim.playRange(c.rangeStart, c.rangeEnd, c.times, c.returnTo);
  EXPECT_EQ(p.run(static_cast<int>(c.shown.size())), c.shown);
  EXPECT_EQ(p.anim.isAnimationRunning(), c.runningAfter);
}

// A pass ends when an update finds the player on the end frame. From frame 5 with one pass and
// return frame 2, the first update already shows 2. With two passes the first 5 is followed by 1,
// and the second by the return frame or by 5 again. Limits are adjusted first: 2 to 10 becomes 2
// to 5 in a five-frame storage, and 4 to 2 becomes 2 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaySequences,
    ::testing::Values(
        SequenceCase{"EndlessLoop", 5, 1, 1, -1, -1, -1, {2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}, true},
        SequenceCase{"TwoPassesStopOnTheEnd", 5, 1, 1, 5, 2, -1, {2, 3, 4, 5, 1, 2, 3, 4, 5, 5, 5}, false},
        SequenceCase{"TwoPassesReturnToFirst", 5, 1, 1, 5, 2, 1, {2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 1}, false},
        SequenceCase{"LastFrameByDefault", 5, 1, 1, -1, 2, -1, {2, 3, 4, 5, 1, 2, 3, 4, 5, 5}, false},
        SequenceCase{"OnePassFromTheEndFrame", 5, 5, 1, 5, 1, 2, {2, 2}, false},
        SequenceCase{"NoPassesNoReturnPlaysOn", 5, 1, 1, 5, 0, -1, {2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3}, true},
        SequenceCase{"NegativeCountPlaysOn", 3, 1, 1, 3, -5, -1, {2, 3, 1, 2, 3, 1, 2, 3, 1, 2}, true},
        SequenceCase{"RangeCutToTheFrames", 5, 1, 2, 10, -1, -1, {2, 3, 4, 5, 2, 3}, true},
        SequenceCase{"StartPulledDownToTheEnd", 5, 1, 4, 2, -1, -1, {2, 2, 2}, true},
        SequenceCase{"CurrentOutsideGoesToTheStart", 5, 1, 3, 4, -1, -1, {3, 4, 3, 4}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapAnimation, NoPassesWithReturnFrameShowsItAtOnce) {
  Player p(5);
  p.anim.createBitmap(p.container);
  // A count of 0 combined with a return frame means "go there now", and no update is needed.
  // Without a return frame the same count plays on endlessly, as NoPassesNoReturnPlaysOn shows.
  p.anim.playRange(1, 5, 0, 3);
  EXPECT_EQ(p.anim.getCurrentFrame(), 3);
  EXPECT_FALSE(p.anim.isAnimationRunning());
  EXPECT_EQ(p.run(2), (std::vector<int>{3, 3}));
}

TEST(BitmapAnimation, OneFrameStorageShowsItsFrameAndDoesNotRun) {
  Player p(1);
  p.anim.createBitmap(p.container);
  // There is nothing to step through, so frame 1 appears inside this call, before any update, and
  // the player does not count as running.
  p.anim.playRange();
  EXPECT_EQ(p.anim.getCurrentFrame(), 1);
  EXPECT_FALSE(p.anim.isAnimationRunning());
}

TEST(BitmapAnimation, StepsWrapBothWays) {
  Player p(5);
  p.anim.createBitmap(p.container);
  p.anim.showFrame(1);
  // The steps act at once, without an update: back from 1 wraps to the end of the given range, and
  // forward from 5 wraps to its start.
  p.anim.previousFrame(1, 5);
  EXPECT_EQ(p.anim.getCurrentFrame(), 5);
  p.anim.nextFrame(1, 5);
  EXPECT_EQ(p.anim.getCurrentFrame(), 1);
}

TEST(BitmapAnimation, PlayingGoesOnWithoutABitmap) {
  Player p(5);
  p.anim.showFrame(1);
  p.anim.playRange();
  EXPECT_EQ(p.run(2), (std::vector<int>{2, 3}));
  p.anim.createBitmap(p.container);
  // The two updates without a bitmap moved the number to 3. This one moves it to 4, which is
  // element 3, so the new bitmap joins the sequence where it stands.
  p.anim.update();
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), (*p.asset->getBitmapAnimationStorage()->getBitmapData())[3]);
}

TEST(BitmapAnimation, ReplayPlaysTheLastRangeOnce) {
  Player p(3);
  p.anim.createBitmap(p.container);
  p.anim.showFrame(1);
  p.anim.playRange(1, 3, 1, 1);
  EXPECT_EQ(p.run(3), (std::vector<int>{2, 3, 1}));
  // The return frame has put the player back on 1, inside the range, so the replay begins with 2
  // just as the first run did. The fourth update finds playing over and repeats 1.
  p.anim.replayRange();
  EXPECT_EQ(p.run(4), (std::vector<int>{2, 3, 1, 1}));
  EXPECT_FALSE(p.anim.isAnimationRunning());
}

TEST(BitmapAnimation, DepthOfTheBitmap) {
  struct Case {
    int depth;
    int index;
  };
  // Three sprites already take indices 0 to 2. Depths 0 and 1 are used as they are, while -1 and
  // 7, which is past the end, both put the bitmap on top at index 3.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{-1, 3}, Case{7, 3}}) {
    Player p(2);
    for (int i = 0; i < 3; ++i) p.container->addChild(rt::Sprite::create());
    p.anim.createBitmap(p.container, 0, 0, false, true, c.depth);
    EXPECT_EQ(p.container->getChildIndex(*p.anim.getBitmap()), c.index) << c.depth;
  }
}

TEST(BitmapAnimation, SecondCreateBitmapChangesNothing) {
  Player p(2);
  p.anim.createBitmap(p.container, 5, 6);
  auto first = p.anim.getBitmap();
  // The changed alpha marks the first bitmap, so a reset by the second createBitmap would show up
  // as well as a replacement.
  p.anim.getBitmap()->setAlpha(0.5);
  p.anim.createBitmap(p.container, 50, 60);
  EXPECT_EQ(p.anim.getBitmap(), first);
  EXPECT_DOUBLE_EQ(p.anim.getPositionX(), 5);
  EXPECT_DOUBLE_EQ(first->alpha(), 0.5);
  EXPECT_EQ(p.container->numChildren(), 1);
}

TEST(BitmapAnimation, AppendedFramesShowAtOnceAndCountAfterTheRefresh) {
  Player p(5);
  auto storage = p.asset->getBitmapAnimationStorage();
  auto extra = testart::solid(10, 10, 0xFFFF0000);
  storage->getBitmapData()->push_back(extra);
  // Both lists have to grow together, because a frame's offset is looked up at the same index as
  // its pixels.
  storage->getOffsetPoints()->push_back((*storage->getOffsetPoints())[0]);
  p.anim.createBitmap(p.container);
  // The frame is looked up in the shared list, which already holds six entries, whereas
  // getTotalFrames still gives the count taken when the storage was assigned.
  // updateStorageInformation takes that count anew.
  p.anim.showFrame(6);
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), extra);
  EXPECT_EQ(p.anim.getTotalFrames(), 5);
  p.anim.updateStorageInformation();
  EXPECT_EQ(p.anim.getTotalFrames(), 6);
}

TEST(BitmapAnimation, FramesOutsideTheStorageShowNothing) {
  Player p(2);
  p.anim.createBitmap(p.container);
  p.anim.showFrame(9);
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), nullptr);
  // The player has to survive an update while its number points past the list.
  p.anim.update();
  p.anim.showFrame(-3);
  EXPECT_EQ(p.anim.getBitmap()->bitmapData(), nullptr);
}

TEST(BitmapAnimation, PlayerOutlivingItsAssetHoldsEmptiedFrames) {
  Player p(3);
  p.anim.createBitmap(p.container);
  p.anim.showFrame(2);
  // Keeps the buffer reachable after the asset is gone, so that its disposal can be checked.
  auto shown = p.anim.getBitmap()->bitmapData();
  p.asset->destroy();
  p.asset.reset();
  EXPECT_TRUE(shown->isDisposed());
  p.anim.playRange();
  p.run(4);  // still reads the lists it holds
  p.anim.destroy();
  EXPECT_FALSE(p.anim.hasStorage());
  EXPECT_EQ(p.container->numChildren(), 0);
}

TEST(BitmapAnimation, ShowAndHideNeedABitmap) {
  Player p(2);
  // There is no bitmap to act on yet, and the call must simply return.
  p.anim.hide();
  p.anim.createBitmap(p.container);
  p.anim.hide();
  EXPECT_FALSE(p.anim.getBitmap()->visible());
  p.anim.show();
  EXPECT_TRUE(p.anim.getBitmap()->visible());
}

}  // namespace
