// Pop-in / pop-out and the slide: the step table, turning back mid-way,
// the pointer flags, and the slide's timing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/AnimateMove.h"
#include "graphics/AnimatePopInOut.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

namespace {

// Each broadcast counts as one frame and reaches the listeners before the call returns, so a test
// reads the new state on its next line. No clock is involved: the count alone sets how far a
// transition gets.
void frames(int n) {
  for (int i = 0; i < n; ++i) rt::EventDispatcher::broadcast(rt::Event::ENTER_FRAME);
}

TEST(AnimatePopInOut, StepTableOfFifteen) {
  // Each row is {scale, alpha}. With i the row, the values fit alpha = (1 - cos(pi * i / 14)) / 2
  // and scale = the smaller of 0.9 + 0.2 * alpha and 1 + 0.2 * (1 - alpha). Row 9 has alpha 0.7169
  // and scale 0.9 + 0.1434 = 1.0434; row 10 has alpha 0.8117 and scale 1 + 0.0377 = 1.0377. The
  // scale overshoots 1 and comes back, while alpha only rises.
  const double table[15][2] = {{0.9000, 0.0000}, {0.9025, 0.0125}, {0.9099, 0.0495}, {0.9218, 0.1091},
                               {0.9377, 0.1883}, {0.9566, 0.2831}, {0.9777, 0.3887}, {1.0000, 0.5000},
                               {1.0223, 0.6113}, {1.0434, 0.7169}, {1.0377, 0.8117}, {1.0218, 0.8909},
                               {1.0099, 0.9505}, {1.0025, 0.9875}, {1.0000, 1.0000}};
  AnimatePopInOut pop(rt::Sprite::create(), rt::Sprite::create(), 15);
  // The size must stop the test when it is wrong, since the loop below indexes all fifteen steps.
  ASSERT_EQ(pop.getSteps().size(), 15u);
  for (size_t i = 0; i < 15; ++i) {
    // Half a unit of the table's fourth decimal, so the rounded figures match and a change in that
    // digit does not.
    EXPECT_NEAR(pop.getSteps()[i].scale, table[i][0], 0.00005) << i;
    EXPECT_NEAR(pop.getSteps()[i].alpha, table[i][1], 0.00005) << i;
  }
}

TEST(AnimatePopInOut, ShortTables) {
  AnimatePopInOut two(rt::Sprite::create(), rt::Sprite::create(), 2);
  ASSERT_EQ(two.getSteps().size(), 2u);
  EXPECT_DOUBLE_EQ(two.getSteps()[0].scale, 0.9);
  EXPECT_DOUBLE_EQ(two.getSteps()[0].alpha, 0);
  EXPECT_DOUBLE_EQ(two.getSteps()[1].scale, 1);
  EXPECT_DOUBLE_EQ(two.getSteps()[1].alpha, 1);
  // A count of one or less still leaves one step, and it is the resting one (scale 1, alpha 1), so
  // the step list has an entry to apply even for zero and negative counts.
  for (int n : {1, 0, -3}) {
    AnimatePopInOut one(rt::Sprite::create(), rt::Sprite::create(), n);
    ASSERT_EQ(one.getSteps().size(), 1u) << n;
    EXPECT_DOUBLE_EQ(one.getSteps()[0].scale, 1);
    EXPECT_DOUBLE_EQ(one.getSteps()[0].alpha, 1);
  }
}

// A transition with its container and object. The object's mouseChildren is false while the
// transition is made and true afterwards, so a test that later finds false knows it came from the
// value saved at construction and not from the one in force when popIn was called.
struct Popup {
  explicit Popup(int n) : container(rt::Sprite::create()), object(rt::Sprite::create()) {
    object->setMouseChildren(false);  // saved as it is now
    pop = std::make_unique<AnimatePopInOut>(container, object, n);
    object->setMouseChildren(true);
  }
  // Being shown means being a child of this container; neither alpha nor visibility counts, so an
  // object at step 0 with alpha 0 is already shown.
  bool shown() const { return object->parent() == container.get(); }
  std::shared_ptr<rt::Sprite> container;
  std::shared_ptr<rt::Sprite> object;
  std::unique_ptr<AnimatePopInOut> pop;
};

// popIn adds the object and applies step 0 within the call. The first frame then applies step 0
// again, so fifteen steps take fifteen frames.
TEST(AnimatePopInOut, PopInFromHidden) {
  Popup p(15);
  p.pop->popIn();
  EXPECT_TRUE(p.shown());
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 0.9);
  EXPECT_DOUBLE_EQ(p.object->alpha(), 0);
  EXPECT_FALSE(p.object->mouseEnabled());
  EXPECT_FALSE(p.object->mouseChildren());
  // Steps 0 to 13 have been applied. The pointer stays off until the last step is in place.
  frames(14);
  EXPECT_FALSE(p.object->mouseEnabled());
  frames(1);
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 1);
  EXPECT_DOUBLE_EQ(p.object->scaleY(), 1);
  EXPECT_DOUBLE_EQ(p.object->alpha(), 1);
  EXPECT_FALSE(p.pop->isRunning());
  // Back to the flags it had when the transition was made.
  EXPECT_TRUE(p.object->mouseEnabled());
  // It was true just before popIn; false is the value saved when the transition was made.
  EXPECT_FALSE(p.object->mouseChildren());
}

// popOut on a hidden object and popIn on one at rest must not start a run. A run that ended would
// also write the saved flags back over whatever the caller had set since.
TEST(AnimatePopInOut, ShownAtRestOrHiddenCallsChangeNothing) {
  Popup p(5);
  p.pop->popOut();
  EXPECT_FALSE(p.shown());
  EXPECT_FALSE(p.pop->isRunning());
  p.pop->popIn();
  frames(5);
  // Differs from the saved value, true, so a popIn that restored the flags here would show up
  // below.
  p.object->setMouseEnabled(false);
  p.pop->popIn();
  EXPECT_FALSE(p.pop->isRunning());
  EXPECT_FALSE(p.object->mouseEnabled());
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 1);
}

TEST(AnimatePopInOut, PopOutAppliesTheStepsBackwardsAndRemoves) {
  Popup p(15);
  p.pop->popIn();
  frames(15);
  p.pop->popOut();
  std::vector<double> scales;
  // Frame i applies step 14 - i, so these fourteen frames go from step 14 down to step 1 and leave
  // the object shown.
  for (int i = 0; i < 14; ++i) {
    frames(1);
    scales.push_back(p.object->scaleX());
  }
  EXPECT_DOUBLE_EQ(scales[0], 1);       // step 14
  EXPECT_NEAR(scales[5], 1.0434, 5e-5);  // step 9
  EXPECT_TRUE(p.shown());
  frames(1);  // step 0 is applied and the object reset at once
  EXPECT_FALSE(p.shown());
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 1);
  EXPECT_DOUBLE_EQ(p.object->alpha(), 1);
  EXPECT_TRUE(p.object->mouseEnabled());
  EXPECT_FALSE(p.object->mouseChildren());
}

TEST(AnimatePopInOut, PopOutMidwayTurnsBackFromTheCurrentIndex) {
  Popup p(15);
  p.pop->popIn();
  // The index names the step the next frame will apply, not the one now on screen. Turning back
  // therefore still applies step 6 before going down to 5, which makes seven frames to the
  // removal.
  frames(6);  // steps 0 .. 5 applied; the index names step 6
  ASSERT_EQ(p.pop->getCurrentStep(), 6);
  p.pop->popOut();
  std::vector<int> applied;
  const auto& steps = p.pop->getSteps();
  while (p.shown()) {
    // Read before the frame, because the frame applies this step and then moves the index on.
    const int index = p.pop->getCurrentStep();
    frames(1);
    // The last frame removes the object and sets alpha back to 1, so step 0's alpha of 0 can no
    // longer be seen and only its index is recorded.
    if (p.shown()) {
      EXPECT_DOUBLE_EQ(p.object->alpha(), steps[static_cast<size_t>(index)].alpha);
    }
    applied.push_back(index);
  }
  EXPECT_EQ(applied, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
}

TEST(AnimatePopInOut, PopInDuringPopOutTurnsBackAndKeepsTheObject) {
  Popup p(15);
  p.pop->popIn();
  frames(15);
  p.pop->popOut();
  // The index now names step 10, and popIn goes up from there: 10, 11, 12, 13, 14 make the five
  // frames below.
  frames(4);  // steps 14 .. 11
  p.pop->popIn();
  EXPECT_EQ(p.pop->getMode(), "in");
  EXPECT_FALSE(p.object->mouseEnabled());
  frames(5);  // steps 10 .. 14
  EXPECT_TRUE(p.shown());
  EXPECT_FALSE(p.pop->isRunning());
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 1);
  EXPECT_TRUE(p.object->mouseEnabled());
}

// With one step the object has its final look as soon as popIn returns, yet the run still needs a
// frame to end, and the pointer flags come back only then.
TEST(AnimatePopInOut, OneStepShowsAtOnceAndGivesThePointerBackAfterAFrame) {
  Popup p(1);
  p.pop->popIn();
  EXPECT_DOUBLE_EQ(p.object->scaleX(), 1);
  EXPECT_DOUBLE_EQ(p.object->alpha(), 1);
  EXPECT_FALSE(p.object->mouseEnabled());
  frames(1);
  EXPECT_TRUE(p.object->mouseEnabled());
  EXPECT_FALSE(p.pop->isRunning());
}

TEST(AnimatePopInOut, PopsInOnTop) {
  Popup p(3);
  // A child already in the container takes index 0. The popped-in object must come after it, as
  // higher indexes are drawn on top.
  p.container->addChild(rt::Sprite::create());
  p.pop->popIn();
  EXPECT_EQ(p.container->getChildIndex(*p.object), 1);
}

// --- slide ---------------------------------------------------------------------

TEST(AnimateMove, EasesToTheTargetOverItsFrames) {
  auto object = rt::Sprite::create();
  // No step count is given here; the checks below rest on a default of 30.
  AnimateMove move(object);
  move.moveTo(-640, 0);
  EXPECT_TRUE(move.isInProgress());
  std::vector<double> xs;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    xs.push_back(object->x());
  }
  // The first frame applies progress 0, so the object has not moved yet. After that xs[i] is -640
  // * (1 - cos(pi * i / 30)) / 2: i = 1 gives 0.00274 of the way, i = 15 exactly half, i = 29
  // gives 0.99726.
  EXPECT_DOUBLE_EQ(xs[0], 0);
  EXPECT_NEAR(xs[1], -640 * 0.00274, 0.01);
  EXPECT_NEAR(xs[15], -320, 1e-9);
  EXPECT_NEAR(xs[29], -640 * 0.99726, 0.01);
  EXPECT_TRUE(move.isInProgress());
  // Thirty steps take 31 frames, as progress 0 uses up the first one. This frame sets the exact
  // target and ends the slide.
  frames(1);
  EXPECT_DOUBLE_EQ(object->x(), -640);
  EXPECT_FALSE(move.isInProgress());
}

TEST(AnimateMove, MoveToDuringASlideRestartsFromWhereItIs) {
  auto object = rt::Sprite::create();
  AnimateMove move(object, 10);
  move.moveTo(100, 0);
  frames(6);
  const double here = object->x();
  move.moveTo(0, 50);
  // The new slide starts with its own progress 0, so the object stays where the old one left it
  // instead of jumping.
  frames(1);
  EXPECT_DOUBLE_EQ(object->x(), here);
  // Frames 2 to 10 of the new slide; the eleventh, below, lands on the target. The frames spent on
  // the first slide do not count.
  frames(9);
  EXPECT_TRUE(move.isInProgress());
  frames(1);
  EXPECT_FALSE(move.isInProgress());
  EXPECT_DOUBLE_EQ(object->x(), 0);
  EXPECT_DOUBLE_EQ(object->y(), 50);
}

TEST(AnimateMove, LeavingTheStageEndsTheSlideOnTheTarget) {
  auto stage = rt::Stage::create();
  auto object = rt::Sprite::create();
  stage->addChild(object);
  AnimateMove move(object);
  move.moveTo(-1280, 0);
  frames(3);
  // The slide ends inside removeChild, with no further frame: the object is put on its target at
  // once, so it is not left part of the way.
  stage->removeChild(*object);
  EXPECT_FALSE(move.isInProgress());
  EXPECT_DOUBLE_EQ(object->x(), -1280);
  frames(2);
  EXPECT_DOUBLE_EQ(object->x(), -1280);
}

TEST(AnimateMove, NoStepsJumpsAtTheFirstFrame) {
  auto object = rt::Sprite::create();
  AnimateMove move(object, 0);
  // Even without steps moveTo itself does not move the object; the next frame does, and that frame
  // ends the slide too.
  move.moveTo(5, 6);
  EXPECT_DOUBLE_EQ(object->x(), 0);
  frames(1);
  EXPECT_DOUBLE_EQ(object->x(), 5);
  EXPECT_DOUBLE_EQ(object->y(), 6);
  EXPECT_FALSE(move.isInProgress());
}

}  // namespace
