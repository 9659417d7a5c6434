/*
 * Tests fades that run on static lists: alphaIn or alphaOut enters an object with its step, and
 * update() moves the alpha by that step until it ends at 1 or 0 and the object leaves its list.
 * The lists outlive a test, so the fixture clears them before and after.
 */
#include "game/AlphaInOut.h"

#include <gtest/gtest.h>

#include "runtime/display/sprite.h"

namespace {

class Fades : public ::testing::Test {
 protected:
  void SetUp() override { AlphaInOut::resetForTests(); }
  void TearDown() override { AlphaInOut::resetForTests(); }
};

TEST_F(Fades, FadesEndExactlyAtTheirLimitAndNoObjectIsSkipped) {
  auto a = rt::Sprite::create(), b = rt::Sprite::create(), c = rt::Sprite::create();
  a->setAlpha(0);
  b->setAlpha(0.95);
  AlphaInOut::alphaIn(a, 0.3);
  AlphaInOut::alphaIn(b);  // ends in the first frame
  AlphaInOut::alphaIn(c);  // already opaque: not listed
  EXPECT_FALSE(AlphaInOut::hasAlphaIn(c));
  AlphaInOut::update();
  EXPECT_EQ(b->alpha(), 1);
  EXPECT_FALSE(AlphaInOut::hasAlphaIn(b));
  EXPECT_DOUBLE_EQ(a->alpha(), 0.3);
  // Three more steps would take a to 0.3 + 3 * 0.3 = 1.2; the exact 1 shows the cut at the limit.
  for (int i = 0; i < 3; ++i) AlphaInOut::update();
  EXPECT_EQ(a->alpha(), 1);
  EXPECT_TRUE(AlphaInOut::listIn.empty());
}

TEST_F(Fades, AFadeOutReplacesAFadeInAndCanTakeTheObjectFromItsParent) {
  auto parent = rt::Sprite::create();
  auto kept = rt::Sprite::create(), removed = rt::Sprite::create();
  parent->addChild(kept);
  parent->addChild(removed);
  kept->setAlpha(0.5);
  AlphaInOut::alphaIn(kept);
  AlphaInOut::alphaOut(kept, 0.25);
  AlphaInOut::alphaOut(removed, 0.5, true);
  EXPECT_FALSE(AlphaInOut::hasAlphaIn(kept));
  EXPECT_TRUE(AlphaInOut::hasAlphaOut(kept));
  // Two updates end both fades: 0.5 - 2 * 0.25 and 1 - 2 * 0.5.
  AlphaInOut::update();
  AlphaInOut::update();
  EXPECT_EQ(removed->alpha(), 0);
  EXPECT_EQ(removed->parent(), nullptr);
  EXPECT_EQ(kept->alpha(), 0);
  EXPECT_EQ(kept->parent(), parent.get());
  EXPECT_TRUE(AlphaInOut::listOut.empty());
}

TEST_F(Fades, SpeedEntriesDoNotKeepTheirObjectsAlive) {
  std::weak_ptr<rt::DisplayObject> gone;
  {
    auto o = rt::Sprite::create();
    o->setAlpha(0.5);
    AlphaInOut::alphaOut(o, 1.0);
    AlphaInOut::update();  // the fade ends and the list lets go
    gone = o;
  }
  EXPECT_TRUE(gone.expired());
}

}  // namespace
