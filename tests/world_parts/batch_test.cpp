// Spawned batches on the part list (main lists in and out, placement of a
// reused instance, teardown) and the record that decides when a spawned
// instance finishes or dies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/test_art.h"
#include "physics/body.h"
#include "physics/space.h"
#include "runtime/display/sprite.h"
#include "world/VektPartBody.h"
#include "world/VektPartList.h"
#include "world/VektPartWorldObject.h"
#include "world/parts/VektPartGraphic.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Builds an animation of n frames by placing the same box on each frame of a clip. Clip frames
// count from 1, hence the loop bounds; with n = 1 the result is a still picture that has no
// animation to finish.
std::shared_ptr<BitmapAnimationAsset> framesAsset(int n) {
  auto asset = std::make_shared<BitmapAnimationAsset>();
  auto clip = rt::MovieClip::create();
  for (int f = 1; f <= n; ++f) clip->placeOnFrame(testart::boxShape(-5, -5, 10, 10), f);
  asset->createFromReel(clip);
  return asset;
}

// The constructor takes whole numbers, so the position is set again on the physics body to keep
// any fraction. The body is in no space until a test puts it there.
std::shared_ptr<VektPartBody> bodyAt(double x, double y, const char* id = "B") {
  auto body = std::make_shared<VektPartBody>(static_cast<int32_t>(x), static_cast<int32_t>(y));
  body->setUniqueID(id);
  body->setModifyID("M");
  body->getBody()->setPosition({x, y});
  return body;
}

// Makes a graphic that hangs on no body: its place comes from gX and gY, not from the
// constructor's zeros. The bitmap is created on the given layer between assignStatic and
// finishAssign.
std::shared_ptr<VektPartGraphic> staticGraphic(const std::shared_ptr<rt::Sprite>& layer, double gX, double gY,
                                               int frames = 1) {
  auto g = std::make_shared<VektPartGraphic>(0, 0);
  g->setUniqueID("G");
  g->setModifyID("M");
  g->createNew(codec::Value::object({{"gX", gX}, {"gY", gY}, {"grot", 0}}));
  g->assignStatic();
  g->createBitmap(layer, framesAsset(frames));
  g->finishAssign();
  return g;
}

}  // namespace

TEST(SpawnedBatch, MainListsTakeTheBatchInAndOut) {
  VektPartList list;
  auto level = bodyAt(0, 0, "L");
  list.getBList().push_back(level);
  VektPartBatch batch;
  batch.BList = {bodyAt(1, 1, "A"), bodyAt(2, 2, "B")};
  batch.GList = {staticGraphic(rt::Sprite::create(), 0, 0)};

  list.addDictionaryPartsToMainLists(batch);
  // The batch is appended behind the level's own part and keeps its order.
  EXPECT_EQ(list.getBList(), (VektBodyList{level, batch.BList[0], batch.BList[1]}));
  EXPECT_EQ(list.getGList().size(), 1u);
  list.removeDictionaryPartsFromMainLists(batch);
  EXPECT_EQ(list.getBList(), VektBodyList{level});
  EXPECT_TRUE(list.getGList().empty());
  // Removing again changes nothing; the batch keeps its parts.
  list.removeDictionaryPartsFromMainLists(batch);
  EXPECT_EQ(list.getBList(), VektBodyList{level});
  EXPECT_EQ(batch.BList.size(), 2u);
}

TEST(SpawnedBatch, TeardownDestroysTheBatchAndSweepsDeadPartsOfOthers) {
  VektPartList list;
  auto level = bodyAt(0, 0, "L");
  auto deadElsewhere = bodyAt(5, 5, "D");
  list.getBList() = {level, deadElsewhere};
  // The dead body sits in two main lists but not in the batch, so only a sweep over all parts can
  // remove it.
  list.getTexturesList() = {deadElsewhere};
  deadElsewhere->destroy();

  VektPartBatch batch;
  batch.BList = {bodyAt(1, 1, "A"), bodyAt(2, 2, "B")};
  batch.BList[1]->destroy();  // already dead: not destroyed twice
  batch.GList = {staticGraphic(rt::Sprite::create(), 0, 0)};
  list.addDictionaryPartsToMainLists(batch);
  // The teardown empties the batch lists, so these copies keep the parts reachable for the checks
  // after it.
  const auto a = batch.BList[0];
  const auto g = batch.GList[0];

  list.destroyPartsInDictionary(batch);
  EXPECT_FALSE(a->isAlive());
  EXPECT_FALSE(g->isAlive());
  EXPECT_TRUE(batch.BList.empty() && batch.GList.empty());
  EXPECT_EQ(list.getBList(), VektBodyList{level});
  EXPECT_TRUE(list.getGList().empty());
  EXPECT_TRUE(list.getTexturesList().empty());
  EXPECT_TRUE(level->isAlive());
}

TEST(SpawnedBatch, ReusedInstanceKeepsTheRelativePlacementOfItsBodies) {
  VektPartList list;
  // First placement at (100, 50) turned by 90 degrees: two bodies at the
  // instance's local (0, 0) and (20, 0), the second one turned by 0.25.
  VektModifyParams first{100, 50, 90};
  auto a = bodyAt(100, 50, "A");
  auto b = bodyAt(100, 70, "B");
  b->getBody()->setRotation(kPi / 2 + 0.25);
  a->getBody()->setRotation(kPi / 2);
  a->assignModifyParams(first);
  b->assignModifyParams(first);
  auto layer = rt::Sprite::create();
  auto loose = staticGraphic(layer, 10, 0);

  // The reset takes out the first placement, so the new one starts from local places. B at local
  // (20, 0), turned by 180 degrees, becomes (-20, 0); moved by (-30, 40) it lands on (-50, 40).
  list.resetPosition({a, b}, {loose});
  list.applyCustomModify({a, b}, {loose}, -30, 40, 180);
  const auto pa = a->getBody()->position();
  const auto pb = b->getBody()->position();
  EXPECT_NEAR(pa.x, -30, 1e-9);
  EXPECT_NEAR(pa.y, 40, 1e-9);
  EXPECT_NEAR(pb.x, -50, 1e-9);
  EXPECT_NEAR(pb.y, 40, 1e-9);
  // The remainder folds whole turns away, so angles such as pi and -pi count as equal.
  EXPECT_NEAR(std::remainder(a->getBody()->rotation() - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(std::remainder(b->getBody()->rotation() - kPi - 0.25, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(std::hypot(pb.x - pa.x, pb.y - pa.y), 20, 1e-9);
  // The loose graphic: its local point (10, 0) turned by 180 degrees.
  EXPECT_EQ(loose->getX(), -40);
  EXPECT_EQ(loose->getY(), 40);
  phys::Space space;
  // The turn is read from the holder sprite once the graphic is in a space. Sprites turn in
  // degrees, while the bodies above use radians.
  loose->setSpace(&space);
  EXPECT_EQ(loose->getHolderSprite()->rotation(), 180);
}

TEST(SpawnedBatch, PooledTexturedBodiesAreHiddenUntilReused) {
  VektPartList list;
  phys::Space space;
  VektPartBatch batch;
  auto body = bodyAt(0, 0);
  VektShapeRecord record;
  // A flag and an empty sprite are enough to stand for a textured shape, as only the sprite's
  // visibility is checked.
  record.hasTexture = true;
  record.mc = rt::Sprite::create();
  body->getPartList().push_back(record);
  batch.BList = {body};

  // A null space retires the batch to the pool. Its textures must be hidden with it, or they would
  // stay on screen without a moving body.
  list.setDictionarySpace(batch, nullptr);
  EXPECT_FALSE(body->getPartList()[0].mc->visible());
  list.setDictionarySpace(batch, &space);
  EXPECT_TRUE(body->getPartList()[0].mc->visible());
}

TEST(SpawnedBatch, SpacePassDropsDeadPartsFromTheBatch) {
  VektPartList list;
  VektPartBatch batch;
  batch.BList = {bodyAt(0, 0, "A"), bodyAt(1, 1, "B")};
  batch.GList = {staticGraphic(rt::Sprite::create(), 0, 0)};
  batch.BList[0]->destroy();
  batch.GList[0]->destroy();
  // Even a pass with a null space cleans the batch: the dead body and graphic leave it, and the
  // living body B stays.
  list.setDictionarySpace(batch, nullptr);
  EXPECT_EQ(batch.BList.size(), 1u);
  EXPECT_EQ(batch.BList[0]->getUniqueID(), "B");
  EXPECT_TRUE(batch.GList.empty());
}

TEST(VektPartWorldObject, TimeOutCountsUpdates) {
  struct Case {
    double timeOut;
    int updatesTrue;  // -1: never ends
  };
  // A time-out of 30 gives 30 true updates and a false one on the 31st; 0 is false at the first
  // update. NaN never runs out, so the cap of 100 in the loop ends that case.
  for (const Case c : {Case{30, 30}, Case{0, 0}, Case{std::numeric_limits<double>::quiet_NaN(), -1}}) {
    SCOPED_TRACE(c.timeOut);
    VektPartWorldObject record;
    record.setDictionary(std::make_shared<VektPartBatch>());
    record.setTimeOut(c.timeOut);
    int trues = 0;
    while (trues < 100 && record.update()) ++trues;
    EXPECT_EQ(trues, c.updatesTrue == -1 ? 100 : c.updatesTrue);
    // Running out of time only finishes the instance. It stays alive, and resetting the time-out
    // makes it usable again.
    EXPECT_TRUE(record.isAlive());
    record.resetTimeOut();
    if (c.updatesTrue > 0) {
      EXPECT_TRUE(record.update());
    }
  }
}

TEST(VektPartWorldObject, WatchedBodyDiesAfterItsDelay) {
  auto batch = std::make_shared<VektPartBatch>();
  batch->BList = {bodyAt(0, 0, "first"), bodyAt(1, 1, "second")};
  VektPartWorldObject record;
  record.setDictionary(batch);
  // The watched body is the first in the batch, so the batch has to be set before this call.
  record.addBodyForCheckingIfAlive();
  // A time-out far beyond the few updates below leaves the body's death as the only possible cause
  // of the end.
  record.setTimeOut(1000);
  record.setDeathDelay(3);
  batch->BList[1]->destroy();  // not the watched one
  EXPECT_TRUE(record.update());
  batch->BList[0]->destroy();
  // With a delay of 3, three updates after the death still return true; the fourth returns false
  // and, unlike a time-out, marks the record dead.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(record.update()) << i;
  EXPECT_FALSE(record.update());
  EXPECT_FALSE(record.isAlive());
  record.destroy();
  EXPECT_EQ(record.getDictionary(), nullptr);
  // Destroying the record empties the batch itself, which the test can see because it shares
  // ownership of it.
  EXPECT_TRUE(batch->BList.empty());
}

TEST(VektPartWorldObject, AnimationEndWatchesTheFirstAnimatedGraphic) {
  auto layer = rt::Sprite::create();
  phys::Space space;
  auto batch = std::make_shared<VektPartBatch>();
  auto still = staticGraphic(layer, 10, 10, 1);
  auto animated = staticGraphic(layer, 10, 10, 3);
  batch->GList = {still, animated};
  VektPartWorldObject record;
  record.setDictionary(batch);
  // The one-frame graphic comes first in the list but is passed over, since it has no animation
  // that could end; the three-frame one is watched.
  record.setAnimationEndUpdate();
  still->setSpace(&space);
  animated->setSpace(&space);  // frame 2 after its first step
  // The graphics at (10, 10) lie well inside this view of layer 1.
  Corners corners{{1, {std::make_shared<rt::Point>(0, 0), std::make_shared<rt::Point>(640, 480)}}};
  EXPECT_TRUE(record.update());
  animated->update(corners);  // frame 3, the last
  // The record ends as soon as the watched graphic stands on its last frame. As with a time-out,
  // it is finished but still alive.
  EXPECT_FALSE(record.update());
  EXPECT_TRUE(record.isAlive());
  // Retired, the watched graphic keeps its bitmap, hidden.
  animated->setSpace(nullptr, true);
  EXPECT_NE(animated->getBitmapAnimationObject()->getBitmap(), nullptr);
  EXPECT_FALSE(animated->isVisible());

  // Only one-frame graphics: nothing watched, never ends this way.
  auto lone = std::make_shared<VektPartBatch>();
  lone->GList = {staticGraphic(layer, 0, 0, 1)};
  VektPartWorldObject other;
  other.setDictionary(lone);
  other.setAnimationEndUpdate();
  EXPECT_TRUE(other.update());
}
