// The graphic part in a stepped space: following a turning body, culling
// against the layer it draws on, the behaviours, the shake and the sequence
// of calls that the folding puzzle makes for its pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/test_art.h"
#include "physics/body.h"
#include "physics/shape.h"
#include "physics/space.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "support/golden.h"
#include "world/VektPartBody.h"
#include "world/VektPartGroupLink.h"
#include "world/parts/VektPartGraphic.h"

namespace {

constexpr double kPi = std::numbers::pi;

// An asset of n frames; frame f is a 20 x 20 box centred on the origin in
// its own colour.
std::shared_ptr<BitmapAnimationAsset> framesAsset(int n) {
  // Frames are numbered from 1, and the six colours repeat: frame 7 would look like frame 1. No
  // caller here asks for more than five frames, so each frame of an asset can be told apart in a
  // picture.
  auto asset = std::make_shared<BitmapAnimationAsset>();
  auto clip = rt::MovieClip::create();
  static const uint32_t colours[] = {0xcc3333, 0x33cc33, 0x3333cc, 0xcccc33, 0x33cccc, 0xcc33cc};
  for (int f = 1; f <= n; ++f) clip->placeOnFrame(testart::boxShape(-10, -10, 20, 20, colours[(f - 1) % 6]), f);
  asset->createFromReel(clip);
  return asset;
}

// Holds what a graphic needs around it: a space to step, sprites to draw on and a view for each
// layer. The bodies and graphics are handed the address of this space, so the tests declare the
// Scene before them; locals are destroyed in reverse order and the space goes last.
struct Scene {
  Scene() {
    space.setGravity({0, 0});
    for (int32_t layer : {1, 2, 3, 21}) {
      layers[layer] = rt::Sprite::create();
      // The view is a pair of shared points, its top left and bottom right corner. Tests move the
      // view by writing through p1 and p2, and the next update is given the same map.
      corners[layer] = {std::make_shared<rt::Point>(0, 0), std::make_shared<rt::Point>(640, 480)};
    }
  }

  std::shared_ptr<VektPartBody> body(double x, double y, double radians = 0) {
    // The constructor takes whole numbers, so the casts cut off fractions; setPosition then puts
    // the body at the exact place. The circle is added just when the part came without a shape.
    auto part = std::make_shared<VektPartBody>(static_cast<int32_t>(x), static_cast<int32_t>(y));
    const auto& b = part->getBody();
    b->setPosition({x, y});
    b->setRotation(radians);
    if (b->shapes().empty()) b->addShape(phys::Shape::circle(5));
    b->setSpace(&space);
    return part;
  }

  // A graphic made as the loader makes it; linked to body when given.
  std::shared_ptr<VektPartGraphic> graphic(int32_t x, int32_t y, codec::Value saveData,
                                           const std::shared_ptr<VektPartBody>& to = nullptr, int frames = 3,
                                           int32_t layer = 1) {
    // The order of the calls matters: the save data must name the body before createNew reads it,
    // the body or the static choice must be in place before finishAssign, and the space comes
    // last. A body's unique ID therefore has to be set before it is passed in here.
    auto g = std::make_shared<VektPartGraphic>(x, y);
    g->setUniqueID("G" + std::to_string(++ids));
    g->setModifyID("M");
    g->setLayer(layer);
    if (to) saveData.set("cuid", codec::Value::array({codec::Value(to->getUniqueID())}));
    g->createNew(saveData);
    if (to)
      g->assignBody1(to);
    else
      g->assignStatic();
    g->createBitmap(layers[layer], framesAsset(frames));
    g->finishAssign();
    // finishAssign can end a graphic, as the test with the missing body shows, and an ended one is
    // not put into the space.
    if (g->isAlive()) g->setSpace(&space);
    return g;
  }

  void frame(const std::vector<std::shared_ptr<VektPartGraphic>>& graphics) {
    // The step comes before the updates, so the graphics are placed from the pose their bodies
    // have after the step. With the order swapped they would trail by one frame and the
    // comparisons with the body's position would fail for moving bodies.
    space.step(1.0 / 60);
    for (const auto& g : graphics) g->update(corners);
  }

  phys::Space space;
  LayerLinks layers;
  Corners corners;
  int ids = 0;
};

codec::Value place(double gX, double gY, double grot = 0) {
  return codec::Value::object({{"gX", gX}, {"gY", gY}, {"grot", grot}, {"subtype", "box"}});
}

int shownFrame(const VektPartGraphic& g) {
  const auto player = g.getBitmapAnimationObject();
  // The value -2 stands for having no player at all. It has to differ from 0, which a graphic
  // hidden at its start reports as its frame.
  return player ? player->getCurrentFrame() : -2;
}

// Brings a difference of angles into -180 to 180, so whole turns do not count: 370 becomes 10, 190
// becomes -170 and 360 becomes 0.
double wrapDegrees(double d) { return std::remainder(d, 360.0); }

}  // namespace

TEST(VektPartGraphic, FollowsATurningBodyAtItsDistanceAndBearing) {
  Scene s;
  auto b = s.body(200, 200, 0.3);
  b->setUniqueID("B");
  // The graphic point 40 to the right of and 30 below the body.
  auto g = s.graphic(200, 200, place(40, 30, 15), b);
  b->getBody()->setAngularVelocity(2);
  b->getBody()->setVelocity({30, -20});
  s.space.setGravity({0, 0});

  // The bearing of the graphic as seen from the body, with the body's starting angle taken off:
  // atan2(30, 40) is about 0.6435, less 0.3 gives about 0.3435. It must stay the same however the
  // body turns.
  const double bearing = std::atan2(30, 40) - 0.3;
  // At 2 radians a second, 90 steps of 1/60 s turn the body by about 3, from 0.3 to about 3.3.
  // That passes pi, where atan2 jumps to negative values, so the checks below compare angles
  // through remainder.
  for (int i = 0; i < 90; ++i) {
    s.frame({g});
    const phys::Vec2 p = b->getBody()->position();
    const double theta = b->getBody()->rotation();
    const auto& h = *g->getHolderSprite();
    // The offset (40, 30) has length 50, which turning must not change.
    EXPECT_NEAR(std::hypot(h.x() - p.x, h.y() - p.y), 50, 1e-9);
    EXPECT_NEAR(std::remainder(std::atan2(h.y() - p.y, h.x() - p.x) - theta - bearing, 2 * kPi), 0, 1e-9);
    // The placement angle of 15 degrees belongs to the body's angle at linking, 0.3. Just the turn
    // made since then is added to it.
    EXPECT_NEAR(wrapDegrees(h.rotation() - 15 - (theta - 0.3) * 180 / kPi), 0, 1e-6);
  }
  EXPECT_TRUE(g->isVisible());
}

TEST(VektPartGraphic, CulledGraphicsLeaveTheDisplayAndComeBack) {
  Scene s;
  auto b = s.body(100, 100);
  b->setUniqueID("B");
  auto attached = s.graphic(100, 100, place(0, 0), b, 4);
  auto fixed = s.graphic(500, 300, place(0, 0), nullptr, 4);
  for (int i = 0; i < 2; ++i) s.frame({attached, fixed});
  // Remembered before the view moves, because the frame after the return is worked out from it.
  const int keptAttached = shownFrame(*attached);
  ASSERT_GE(keptAttached, 1);

  const double m = attached->getDrawDistance();
  // The draw distance must reach beyond the 20 x 20 box, or the picture would vanish while part of
  // it could still be seen.
  ASSERT_GT(m, 20);
  // The view moves away: the static graphic is exactly m outside, so still
  // in view; the body is farther.
  *s.corners[1].p1 = {500 + m, 300 + m};
  *s.corners[1].p2 = {1140 + m, 780 + m};
  s.frame({attached, fixed});
  // Culling takes the bitmap away and empties and hides the holder, but the player object stays,
  // and with it the frame to come back to.
  EXPECT_EQ(attached->getBitmapAnimationObject()->getBitmap(), nullptr);
  EXPECT_FALSE(attached->getHolderSprite()->visible());
  EXPECT_EQ(attached->getHolderSprite()->numChildren(), 0);
  EXPECT_TRUE(fixed->isVisible());

  *s.corners[1].p1 = {501 + m, 300 + m};
  // The left edge is now at 501 + m and the graphic at 500, so it lies m + 1 outside. Together
  // with the check before, this pins the limit: a distance of exactly m is in view, one unit more
  // is not.
  s.frame({attached, fixed});
  EXPECT_FALSE(fixed->isVisible());
  EXPECT_FALSE(fixed->getHolderSprite()->visible());

  // With drawOutside nothing is culled.
  fixed->update(s.corners, true);
  EXPECT_TRUE(fixed->isVisible());
  // The drawOutside argument holds for the one call it is given to; a plain update culls again.
  fixed->update(s.corners);
  EXPECT_FALSE(fixed->isVisible());

  // Back in view, the kept frame shows again and the animation goes on.
  *s.corners[1].p1 = {0, 0};
  *s.corners[1].p2 = {640, 480};
  b->getBody()->setVelocity({0, 0});
  s.frame({attached, fixed});
  EXPECT_TRUE(attached->isVisible());
  EXPECT_TRUE(attached->getHolderSprite()->visible());
  // Frames missed while culled are not caught up: the graphic takes one step on from the kept
  // frame. The modulo wraps the four frames, so 3 leads to 4 and 4 leads to 1.
  EXPECT_EQ(shownFrame(*attached), keptAttached % 4 + 1);
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_TRUE(attached->isAlive() && fixed->isAlive());
}

TEST(VektPartGraphic, AnInstanceGraphicCullsAgainstTheLayerItDrawsOn) {
  Scene s;
  auto link = std::make_shared<VektPartGroupLink>(0, 0);
  link->setLayer(21);
  auto b = s.body(100, 100);
  b->setUniqueID("B");
  auto g = std::make_shared<VektPartGraphic>(100, 100);
  g->setUniqueID("G");
  g->setModifyID("M");
  // The graphic gets no layer of its own here, unlike those made by Scene::graphic. Its layer
  // comes from the owner, which was set to 21 above, so the culling has to look up the corners of
  // layer 21.
  g->assignWorldObjectOwner(link);
  codec::Value data = place(0, 0);
  data.set("cuid", codec::Value::array({"B"}));
  g->createNew(data);
  g->assignBody1(b);
  g->createBitmap(s.layers[21], framesAsset(2));
  g->finishAssign();
  g->setSpace(&s.space);

  // Layer 1 looks far away, the back layer the graphic draws on sees it.
  *s.corners[1].p1 = {5000, 5000};
  *s.corners[1].p2 = {6000, 6000};
  s.frame({g});
  EXPECT_TRUE(g->isVisible());
  *s.corners[21].p1 = {5000, 5000};
  *s.corners[21].p2 = {6000, 6000};
  // The opposite case: once the view of layer 21 is far away too, the graphic is culled. Without
  // this half, a graphic that is not culled at all would pass the test.
  s.frame({g});
  EXPECT_FALSE(g->isVisible());
}

TEST(VektPartGraphic, AttachedGraphicLeavesWithItsBodyAndDiesWithIt) {
  Scene s;
  auto b = s.body(100, 100);
  b->setUniqueID("B");
  auto g = s.graphic(100, 100, place(0, 0), b);
  s.frame({g});
  EXPECT_TRUE(g->isVisible());
  // Taking the body out of the space is not the end of the graphic: it drops its bitmap, stays
  // alive and shows again once the body is back.
  b->getBody()->setSpace(nullptr);
  s.frame({g});
  EXPECT_EQ(g->getBitmapAnimationObject()->getBitmap(), nullptr);
  EXPECT_TRUE(g->isAlive());
  b->getBody()->setSpace(&s.space);
  s.frame({g});
  EXPECT_TRUE(g->isVisible());

  b->getBody()->setSpace(nullptr);
  b->destroy();
  // A destroyed body is different from an absent one. The next update returns false, ends the
  // graphic and takes its holder off the layer.
  EXPECT_FALSE(g->update(s.corners));
  EXPECT_FALSE(g->isAlive());
  EXPECT_EQ(g->getHolderSprite()->parent(), nullptr);
}

TEST(VektPartGraphic, LinkingEndsAGraphicWhoseBodyIsMissing) {
  Scene s;
  codec::Value data = place(0, 0);
  // The save data names a body, but neither assignBody1 nor assignStatic is called, as happens
  // when the named body cannot be found. finishAssign then ends the graphic, and nothing of it may
  // stay on the layer.
  data.set("cuid", codec::Value::array({"nobody"}));
  auto g = std::make_shared<VektPartGraphic>(0, 0);
  g->setUniqueID("G");
  g->setModifyID("M");
  g->createNew(data);
  g->createBitmap(s.layers[1], framesAsset(1));
  g->finishAssign();
  EXPECT_FALSE(g->isAlive());
  EXPECT_EQ(s.layers[1]->numChildren(), 0);
  g->destroy();  // a second destroy does nothing
  EXPECT_FALSE(g->isAlive());
}

TEST(VektPartGraphic, PlayOnceOnRemovePlaysItsFramesWhereTheBodyLeft) {
  Scene s;
  auto b = s.body(100, 100);
  b->setUniqueID("B");
  codec::Value data = place(0, 0);
  data.set("behaviour", "playOnceOnRemove");
  auto g = s.graphic(100, 100, data, b, 3);
  for (int i = 0; i < 3; ++i) {
    s.frame({g});
    // With this behaviour the picture stays hidden for as long as the body is in the space.
    EXPECT_FALSE(g->isVisible());
  }
  b->getBody()->setSpace(nullptr);
  std::vector<int> shown;
  // The limit of four keeps the loop finite should the graphic not end. Updates one to three show
  // frames 1, 2 and 3; the fourth ends the graphic, and the check after the update keeps a frame
  // of an ended graphic out of the list.
  for (int i = 0; i < 4 && g->isAlive(); ++i) {
    s.frame({g});
    if (g->isAlive()) shown.push_back(shownFrame(*g));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(g->isAlive());
}

TEST(VektPartGraphic, PlayOnceOnRemoveWithoutABodyIsAStaticGraphic) {
  Scene s;
  codec::Value data = place(50, 50);
  data.set("behaviour", "playOnceOnRemove");
  auto g = s.graphic(0, 0, data, nullptr, 3);
  // Five updates are more than the three frames, so a graphic that played just once would be over
  // by now. Without a body there is no removal to wait for, and the clip simply loops.
  for (int i = 0; i < 5; ++i) s.frame({g});
  EXPECT_TRUE(g->isVisible());
  EXPECT_TRUE(g->getBitmapAnimationObject()->isAnimationRunning());
}

TEST(VektPartGraphic, ShowOnInitAndStopAnimation) {
  struct Case {
    const char* name;
    // An undefined value in these two fields means that the key is left out of the save data,
    // which is not the same as storing false.
    codec::Value showOnInit;
    codec::Value stopAnimation;
    bool visibleAtFirst;
    std::vector<int> framesAfterPlay;  // three frames after show and play
  };
  const std::vector<Case> cases = {
      // play goes back to the kept frame, here the first one
      {"default", codec::Value(), codec::Value(), true, {2, 3, 1}},
      {"hidden at first", false, codec::Value(), false, {1, 2, 3}},
      {"stopped", codec::Value(), true, true, {1, 1, 1}},
      {"hidden and stopped", false, true, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case, so no layer, view or graphic is carried over from the one
    // before.
    Scene s;
    codec::Value data = place(100, 100);
    if (!c.showOnInit.isUndefined()) data.set("showOnInit", c.showOnInit);
    if (!c.stopAnimation.isUndefined()) data.set("stopAnimation", c.stopAnimation);
    auto g = s.graphic(0, 0, data, nullptr, 3);
    // Checked before the first update: the graphic has its first look as soon as it enters the
    // space.
    EXPECT_EQ(g->isVisible(), c.visibleAtFirst);
    if (!c.visibleAtFirst) {
      EXPECT_EQ(shownFrame(*g), 0);
    }
    s.frame({g});
    g->show();
    g->play();
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
      s.frame({g});
      frames.push_back(shownFrame(*g));
    }
    // A graphic that started hidden has kept frame 0, so playing begins with frame 1. When
    // stopAnimation is set, play does not move the frame, which leaves 1 for the shown graphic and
    // 0 for the hidden one.
    EXPECT_EQ(frames, c.framesAfterPlay);
    EXPECT_TRUE(g->isVisible());
  }
}

TEST(VektPartGraphic, HideStopShowAndFrameChoice) {
  Scene s;
  auto g = s.graphic(0, 0, place(100, 100), nullptr, 5);
  s.frame({g});
  s.frame({g});
  g->hide();
  EXPECT_FALSE(g->isVisible());
  // hide works on the bitmap and leaves the holder visible, whereas culling hides the holder as
  // well.
  EXPECT_TRUE(g->getHolderSprite()->visible());
  EXPECT_FALSE(g->getBitmapAnimationObject()->isAnimationRunning());
  g->show();
  EXPECT_TRUE(g->isVisible());
  // hide also stopped the animation, and show does not start it again; that takes a call of play.
  EXPECT_FALSE(g->getBitmapAnimationObject()->isAnimationRunning());
  g->showFrame(4);
  EXPECT_EQ(shownFrame(*g), 4);
  g->play();
  s.frame({g});
  // play goes on from the frame chosen by showFrame, so one update leads from 4 to 5.
  EXPECT_EQ(shownFrame(*g), 5);

  g->stop();
  s.frame({g});
  EXPECT_EQ(shownFrame(*g), 5);

  // A frame chosen while culled shows when the bitmap comes back.
  codec::Value stopped = place(100, 100);
  stopped.set("stopAnimation", true);
  auto still = s.graphic(0, 0, stopped, nullptr, 5);
  *s.corners[1].p1 = {5000, 5000};
  *s.corners[1].p2 = {6000, 6000};
  s.frame({still});
  EXPECT_EQ(still->getBitmapAnimationObject()->getBitmap(), nullptr);
  still->showFrame(3);
  // With no bitmap to change, the choice is stored as the kept frame. The animation is stopped, so
  // the update that restores the bitmap shows 3 itself and not the frame after it.
  EXPECT_EQ(still->getKeptFrame(), 3);
  *s.corners[1].p1 = {0, 0};
  *s.corners[1].p2 = {640, 480};
  s.frame({still});
  EXPECT_EQ(shownFrame(*still), 3);
}

TEST(VektPartGraphic, DestroyOnLastFrame) {
  Scene s;
  auto one = s.graphic(0, 0, place(100, 100), nullptr, 1);
  one->setDestroyOnLastFrame(true);
  EXPECT_EQ(shownFrame(*one), 1);
  // The single frame is already the last one, so the first update ends the graphic.
  EXPECT_FALSE(one->update(s.corners));

  auto three = s.graphic(0, 0, place(100, 100), nullptr, 3);
  three->setDestroyOnLastFrame(true);
  int updates = 0;
  while (three->update(s.corners)) ++updates;
  // One update returns true and the second returns false: reaching frame 3 ends the graphic, which
  // does not hold that frame for a further update.
  EXPECT_EQ(updates, 1);
  // Both graphics have ended, so neither holder may be left on the layer.
  EXPECT_EQ(s.layers[1]->numChildren(), 0);
}

TEST(VektPartGraphic, ShakeAlternatesAndStartsAgainAfterAPause) {
  Scene s;
  auto b = s.body(100, 100);
  b->setUniqueID("B");
  s.space.setGravity({0, 0});
  auto g = s.graphic(100, 100, place(0, 0), b);
  auto fixed = s.graphic(0, 0, place(300, 300), nullptr);
  std::vector<double> xs;
  for (int i = 0; i < 6; ++i) {
    // A shake lasts for one update and has to be asked for again each time. Leaving out round 3
    // makes the pause.
    if (i != 3) {
      g->generateShakeX(i < 3 ? 4 : 7);
      g->generateShakeR(2);
      fixed->generateShakeX(4);
    }
    s.frame({g, fixed});
    xs.push_back(g->getHolderSprite()->x() - 100);
    // A static graphic does not move when a shake is asked for.
    EXPECT_EQ(fixed->getHolderSprite()->x(), 300);
  }
  // The sign starts negative and flips with each update in a row: -4, 4, -4. The pause gives 0 and
  // resets the sign, so the next shake begins with -7 and not with 7.
  const std::vector<double> expected = {-4, 4, -4, 0, -7, 7};
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-9) << i;
  // The turn follows the same signs as the shift. Round 5 is the second after the pause, so it is
  // +2.
  EXPECT_NEAR(g->getHolderSprite()->rotation(), 2, 1e-9);
}

TEST(VektPartGraphic, PositionOperations) {
  Scene s;
  auto g = s.graphic(10, 20, place(5, 6, 30), nullptr);
  // The position is the starting point plus the placement: 10 + 5 and 20 + 6.
  EXPECT_EQ(g->getX(), 15);
  EXPECT_EQ(g->getY(), 26);
  EXPECT_EQ(g->getRotation(), 30);
  g->setPosition(g->getX(), g->getY());
  EXPECT_EQ(g->getX(), 15);
  g->setPosition(100.7, -50.7);
  // setPosition moves the starting point and leaves the placement as it is: 100 - 5 is 95 and -50
  // - 6 is -56. Fractions are cut towards zero; rounding -50.7 down would give -57.
  EXPECT_EQ(g->getInitX(), 95);
  EXPECT_EQ(g->getInitY(), -56);
  g->setRotation(45);
  g->setSpace(&s.space);
  EXPECT_EQ(g->getHolderSprite()->x(), 100);
  // setRotation adds to the placement angle, 30 + 45. The holder is read after setSpace, which
  // brings it to the new pose.
  EXPECT_EQ(g->getHolderSprite()->rotation(), 75);
  g->resetInitPosition();
  EXPECT_EQ(g->getX(), 15);
  // resetInitPosition drops the moved starting point and the added turn, and places the holder
  // itself without another setSpace.
  EXPECT_EQ(g->getHolderSprite()->x(), 15);
  EXPECT_EQ(g->getHolderSprite()->rotation(), 30);
}

TEST(VektPartGraphic, LeavingTheSpaceDropsOrHidesTheBitmap) {
  Scene s;
  auto dropped = s.graphic(0, 0, place(100, 100), nullptr);
  auto hidden = s.graphic(0, 0, place(100, 100), nullptr);
  // The space mode decides what leaving the space does: when set, the bitmap is kept and hidden,
  // otherwise it is dropped. A kept bitmap shows again on return.
  hidden->setSpaceMode(true);
  s.frame({dropped, hidden});
  dropped->setSpace(nullptr, true);
  hidden->setSpace(nullptr, true);
  EXPECT_EQ(dropped->getBitmapAnimationObject()->getBitmap(), nullptr);
  ASSERT_NE(hidden->getBitmapAnimationObject()->getBitmap(), nullptr);
  EXPECT_FALSE(hidden->isVisible());
  hidden->setSpace(&s.space);
  EXPECT_TRUE(hidden->isVisible());
}

TEST(VektPartGraphic, TheFoldingPuzzlesSequenceOfCalls) {
  Scene s;
  auto piece = s.body(120, 80, 0.5);
  const double scale = 2;
  auto asset = framesAsset(1);

  // 1-2: a graphic at (0, 0) with fresh ids and only its placement.
  auto g = std::make_shared<VektPartGraphic>(0, 0);
  g->setUniqueID("U1");
  g->setModifyID("M1");
  g->createNew(codec::Value::object({{"gX", 120 + piece->getBodyOffsetX()},
                                     {"gY", 80 + piece->getBodyOffsetY()},
                                     {"grot", 0},
                                     {"stopAnimation", true}}));
  // 3-8
  g->assignBody1(piece);
  g->createBitmap(s.layers[3], asset);
  ASSERT_TRUE(g->getBitmapAnimationObject());
  // Before the graphic is in a space there is a player but no bitmap. The scale is set on the
  // player, so it is already there when the bitmap arrives.
  EXPECT_EQ(g->getBitmapAnimationObject()->getBitmap(), nullptr);
  g->getBitmapAnimationObject()->setScaleX(1 / scale);
  g->getBitmapAnimationObject()->setScaleY(1 / scale);
  g->finishAssign();
  ASSERT_TRUE(g->isAlive());
  // A distance this large keeps the pieces from being culled at the places this test uses.
  g->setAdditionalDrawDistance(10000);
  // 9: in the space at once, frame 1, not animated.
  g->setSpace(&s.space, true);
  const auto player = g->getBitmapAnimationObject();
  ASSERT_TRUE(player->getBitmap());
  EXPECT_TRUE(player->getBitmap()->visible());
  EXPECT_EQ(player->getCurrentFrame(), 1);
  EXPECT_FALSE(player->isAnimationRunning());
  // 10: the holder carries the puzzle's own hit sprite.
  const auto holder = g->getHolderSprite();
  auto hit = rt::Sprite::create();
  holder->addChild(hit);
  holder->setMouseEnabled(false);
  // 11: four state frames appended after the space.
  const auto storage = asset->getBitmapAnimationStorage();
  const uint32_t colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
  for (uint32_t colour : colours) {
    // The storage keeps bitmaps and offset points in two lists matched by index, so they must grow
    // together. The new frames reuse the first offset, as they are to lie in the same place.
    storage->getBitmapData()->push_back(testart::solid(20, 20, 0xff000000 | colour));
    storage->getOffsetPoints()->push_back(storage->getOffsetPoints()->front());
  }
  // The player has to be told that its storage has grown; then it counts the one original frame
  // and the four new ones.
  player->updateStorageInformation();
  EXPECT_EQ(player->getTotalFrames(), 5);
  // 12: every state frame, through frames, and hide.
  for (int32_t frame : {2, 3, 4, 5, 1, 5}) {
    g->showFrame(frame);
    s.frame({g});
    EXPECT_EQ(player->getCurrentFrame(), frame);
    // Frames count from 1 and the stored list from 0, hence frame - 1. Updates do not move on from
    // the chosen frame because the save data stopped the animation.
    EXPECT_EQ(player->getBitmap()->bitmapData(), (*storage->getBitmapData())[static_cast<size_t>(frame - 1)]);
  }
  // The piece turned and moved; the picture follows, at the puzzle's scale.
  piece->getBody()->setPosition({300, 200});
  piece->getBody()->setRotation(1.5);
  s.frame({g});
  EXPECT_NEAR(holder->x(), 300, 1e-9);
  EXPECT_NEAR(holder->y(), 200, 1e-9);
  // The body was at 0.5 when it was linked and is now at 1.5, so the picture has turned by 1
  // radian, about 57.3 degrees.
  EXPECT_NEAR(holder->rotation(), 1.0 * 180 / kPi, 1e-9);
  EXPECT_NEAR(player->getScaleX(), 1 / scale, 1e-12);
  g->hide();
  EXPECT_FALSE(player->getBitmap()->visible());
  // The hit sprite is a child of the holder, so the holder must stay visible and keep its children
  // when the picture is hidden.
  EXPECT_TRUE(holder->visible());
  EXPECT_EQ(g->getHolderSprite(), holder);
  EXPECT_EQ(hit->parent(), holder.get());
  EXPECT_EQ(shownFrame(*g), 5);
}

TEST(VektPartGraphic, GoldenSceneOfAttachedAndStaticGraphics) {
  Scene s;
  auto b = s.body(60, 50);
  b->setUniqueID("B");
  auto onBody = s.graphic(60, 50, place(0, 0), b, 1);
  auto offBody = s.graphic(60, 50, place(30, 0, 0), b, 2);
  auto fixed = s.graphic(0, 0, place(120, 80, 45), nullptr, 3);
  // Turning the body by 30 degrees swings the graphic placed 30 to its right from (90, 50) to
  // about (86, 65) and turns its box too, while the one on the body turns in place. The static
  // graphic stays at (120, 80) with its own 45 degrees.
  b->getBody()->setRotation(kPi / 6);
  s.frame({onBody, offBody, fixed});
  auto out = rt::PixelBuffer::create(160, 120, false, 0xffffffff);
  rt::renderDisplayObject(*s.layers[1], *out);
  EXPECT_GOLDEN(*out, "world/graphic_scene");
}
