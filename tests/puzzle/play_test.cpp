// Every played level solved through the real program: headless, the real
// stage, pointer events in stage coordinates, each part dragged into place
// in the validator's solve order; then the reveal and the hand-over.
#include <gtest/gtest.h>

#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/MorvaneConnection.h"
#include "graphics/BitmapAnimation.h"
#include "world/parts/VektPartGraphic.h"
#include "runtime/display/registry.h"
#include "game/puzzle/MorvaneBackPart.h"
#include "physics/joint.h"
#include "physics/space.h"
#include "world/VektPartGroupLink.h"
#include "puzzle_player.h"
#include "runtime/trace.h"

namespace {

using puzzletest::Player;

// Starts the web edition and runs it to the start menu.
std::unique_ptr<Scenario> startProgram(int width = 640, int height = 480) {
  // The default stage of 640 by 480 is what the centring test relies on when it expects the middle
  // at 320, 240.
  auto run = std::make_unique<Scenario>(ScenarioOptions{.width = width, .height = height});
  run->toStartMenu();
  return run;
}

class PlaysThroughThePhysics : public ::testing::TestWithParam<int> {};

TEST_P(PlaysThroughThePhysics, EveryPartSnapsAndTheLevelEndsAfterTheReveal) {
  const int position = GetParam();
  auto run = startProgram();
  ASSERT_TRUE(run->game() && run->game()->isInitialized());
  Player player(*run);
  player.load(position);
  MorvaneWorld& world = player.world();
  ASSERT_TRUE(world.isLevelRunning());

  // Solving returns one report per dragged part, so a failure names the part that missed its
  // place.
  for (const auto& step : player.solve()) EXPECT_TRUE(step.snapped) << step.uid << " did not snap";
  for (const auto& body : world.getBodies()) EXPECT_TRUE(body->isSnapped()) << body->getBody()->getUniqueID();
  ASSERT_TRUE(world.isEndLevelAnimationPlaying());

  // The hand-over comes in the 15th frame that finds the reveal finished.
  int finishedFrames = 0;
  // The frame limit only stops a level that never ends from hanging the test.
  while (world.isLevelRunning() && run->frame() < 100000) {
    run->step();
    if (world.isLevelRunning()) {
      ASSERT_TRUE(world.getCompletionPart());
      if (world.getCompletionPart()->isAnimationsFinished()) ++finishedFrames;
    } else {
      // The step that ends the level also found the reveal finished, so it counts too: 14 frames
      // with the level still running and this one make 15.
      ++finishedFrames;
    }
  }
  EXPECT_EQ(finishedFrames, 15);
  EXPECT_TRUE(player.game().getMorvaneSaves().isLevelCompleted(position));
}

// Every level natively; under the sanitizers ten spread over the play order.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const auto kPlayedPositions = ::testing::Values(0, 6, 12, 18, 24, 30, 36, 42, 48, 59);
#else
// The upper end of a range is excluded, so this gives positions 0 to 59.
const auto kPlayedPositions = ::testing::Range(0, 60);
#endif

INSTANTIATE_TEST_SUITE_P(BuiltInContent, PlaysThroughThePhysics, kPlayedPositions,
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Positions count from zero and the names from one, so position 0 is
                           // called Level1.
                           return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace

namespace {

// Gives each test a freshly started program. When the start fails, the fatal check in the set-up
// keeps the test body from running.
class PlayLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    run = startProgram();
    ASSERT_TRUE(run->game() && run->game()->isInitialized());
    player = std::make_unique<Player>(*run);
  }
  // The first play position whose solve order starts with a part on the
  // root and then a part hinged to it, with more to come.
  void loadChainLevel() {
    // Loading is part of the search, so on return the matching level is the one in play and its
    // steps are stored for the test.
    for (int position = 0; position < 60; ++position) {
      player->load(position);
      steps = levelkit::solveOrder(player->level);
      if (steps.size() >= 3 && steps[1].parent == steps[0].body) return;
    }
    FAIL() << "no level starts with a chain";
  }
  // A solve step holds an index into the level's bodies, and the id found there leads to the live
  // body in the world.
  MorvaneBody& bodyOf(const levelkit::SolveStep& step) {
    return *player->snapBody(player->level.bodies[static_cast<size_t>(step.body)].uid);
  }
  // Solves whatever is still open and waits up to 200 frames for the end. Tests call it last to
  // show that what they did in between has not left the level unsolvable.
  void finish() {
    for (const auto& r : player->solve()) EXPECT_TRUE(r.snapped) << r.uid;
    for (int i = 0; i < 200 && player->world().isLevelRunning(); ++i) run->step();
    EXPECT_FALSE(player->world().isLevelRunning()) << "the level did not end";
  }

  // Declared before the player, which is built on it, so that it is destroyed after the player.
  std::unique_ptr<Scenario> run;
  std::unique_ptr<Player> player;
  std::vector<levelkit::SolveStep> steps;
  puzzletest::StepReport report;
};

TEST_F(PlayLevel, APartReleasedElevenUnitsFromItsPlaceStaysFree) {
  loadChainLevel();
  MorvaneBody& first = bodyOf(steps[0]);
  const double r = levelkit::distance({first.getSnapPosition().x, first.getSnapPosition().y}, steps[0].pivot);
  // The arcsine below needs 11 / (2r) to be at most 1, that is r of 5.5 or more.
  ASSERT_GT(r, 6);
  // Turning by an angle moves the part along a chord of 2r sin(angle / 2), so this angle leaves it
  // 11 units from its place. With r = 11 that is 2 x asin(0.5), or 60 degrees.
  ASSERT_TRUE(player->turnIntoPlace(steps[0], first, nullptr, report, 2 * std::asin(11 / (2 * r))));
  // A few frames give the game the chance to snap the part, which it must not take at this
  // distance.
  for (int i = 0; i < 5; ++i) run->step();
  EXPECT_NEAR(Player::error(first).first, 11, 1);
  EXPECT_FALSE(first.isSnapped());
  finish();
}

TEST_F(PlayLevel, PressingASnappedPartFreesItsSubtree) {
  loadChainLevel();
  // The order matters: the second part hangs from the first, so the first has to be in place
  // before it.
  ASSERT_TRUE(player->drag(steps[0], report));
  ASSERT_TRUE(player->drag(steps[1], report));
  MorvaneBody& first = bodyOf(steps[0]);
  MorvaneBody& second = bodyOf(steps[1]);
  ASSERT_TRUE(first.isSnapped() && second.isSnapped());
  // The first part hangs from the root: a press frees it and what hangs from it.
  const auto at = player->grabPoint(steps[0].body, steps[0].pivot, false);
  ASSERT_TRUE(at);
  player->press(*at, report);
  EXPECT_FALSE(first.isSnapped());
  EXPECT_FALSE(second.isSnapped());
  // Being unsnapped is not enough, as the physics must also be able to move both parts again.
  EXPECT_TRUE(first.getBody()->getBody()->isDynamic());
  EXPECT_TRUE(second.getBody()->getBody()->isDynamic());
  EXPECT_TRUE(first.ZMPart->isDragged());
  EXPECT_TRUE(player->physics().getMouseDragJoint()->isActive()) << "the world grabs it in the same press";
  player->release(*at, report);
  finish();
}

// The release arrives while the game is paused and must not get lost. The part is let go by the
// resume call itself, with no frame run in between.
TEST_F(PlayLevel, AReleaseDuringThePauseLetsGoWhenTheGameResumes) {
  loadChainLevel();
  MorvaneBody& first = bodyOf(steps[0]);
  const auto at = player->grabPoint(steps[0].body, steps[0].pivot, false);
  ASSERT_TRUE(at);
  player->press(*at, report);
  ASSERT_TRUE(first.ZMPart->isDragged());
  player->game().pause();
  player->release(*at, report);
  EXPECT_TRUE(first.ZMPart->isDragged()) << "parts hear nothing while the game is paused";
  player->game().unpause();
  EXPECT_FALSE(first.ZMPart->isDragged());
  finish();
}

TEST_F(PlayLevel, ALevelWithoutItsTemplateEndsWithoutARevealAndAWarning) {
  // The level as the controller loads it, less its template body.
  MorvaneGame& game = player->game();
  // The loading stages are called one by one here because the template body has to go after the
  // level's bodies exist and before the set-up looks for it.
  game.loadLevel("level", 1);
  MorvaneWorld& world = player->world();
  world.setupLevelBeforePhysics();
  game.PC->loadLevel("level", game.getLevelIndex(), false);
  for (const auto& body : game.PC->getVektPartList().getBList())
    if (body->getName() == "shape") body->destroy();
  // Capturing starts only now, so warnings from the earlier loading cannot satisfy the check.
  rt::TraceCapture trace;
  world.setupLevel(1, game.getLevelIndex());
  world.startLevel();
  EXPECT_EQ(world.getCompletionPart(), nullptr);
  EXPECT_TRUE(std::any_of(trace.lines().begin(), trace.lines().end(),
                          [](const std::string& l) { return l.rfind("warning: ", 0) == 0 && l.find("template") != std::string::npos; }));
  // With no drags needed, one frame is enough for the game to notice that everything is in place.
  for (const auto& body : world.getBodies()) body->snap();
  run->step();
  ASSERT_TRUE(world.isEndLevelAnimationPlaying());
  // The wait of 15 frames before the hand-over is the same as after a finished reveal, and the
  // level still counts as completed.
  int frames = 0;
  while (world.isLevelRunning() && frames < 100) run->step(), ++frames;
  EXPECT_EQ(frames, 15);
  EXPECT_TRUE(game.getMorvaneSaves().isLevelCompleted(1));
}

TEST_F(PlayLevel, PicturesShowTheirStatesAndTheSceneIsCentredOnTheSilhouette) {
  player->load(10);
  MorvaneWorld& world = player->world();
  MorvaneGame& game = player->game();
  // The silhouette's middle lands on the stage's, moved by the level's offsets.
  const auto layer = game.PC->getLayerSprite(5);
  // The bounds are in the layer's own coordinates, so the middle has to be carried over to the
  // stage before it can be compared with 320, 240.
  const rt::Rect b = layer->getBounds(layer.get());
  const rt::Point middle = layer->localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
  // The level's offsets are in unscaled units and need the display scale to become stage
  // distances.
  const double s = world.getDisplayScale();
  EXPECT_NEAR(middle.x, 320 + game.getMorvaneSaves().getLevelOffsetX(10) * s, 1e-6);
  EXPECT_NEAR(middle.y, 240 + game.getMorvaneSaves().getLevelOffsetY(10) * s, 1e-6);
  EXPECT_TRUE(game.PC->getContainer()->visible()) << "shown from the first frame after the set-up";

  // Five frames each; the root on its fixed frame, the rest on the default one.
  for (const auto& part : world.getParts()) {
    EXPECT_EQ(part->getGraphic()->getBitmapAnimationObject()->getTotalFrames(), 5);
    // A static body marks the fixed root, which shows frame 2 while the other parts show frame 1.
    const bool fixed = part->getBody()->getBody()->isStatic();
    EXPECT_EQ(part->getShownFrame(), fixed ? 2 : 1) << part->getBody()->getUniqueID();
  }
  for (const auto& body : world.getBodies()) body->snap();
  run->step();
  ASSERT_TRUE(world.isEndLevelAnimationPlaying());
  for (const auto& part : world.getParts()) EXPECT_EQ(part->getShownFrame(), 5) << "the root too, at the end";
  // The hinges fade out by a tenth a frame, and stay out.
  for (int i = 0; i < 12; ++i) run->step();
  for (const auto& hinge : world.getConnections()) EXPECT_LE(hinge->getAlpha(), 0);
}

TEST_F(PlayLevel, ThePhysicsIsTunedForThePuzzleAndEveryMovablePartIsABullet) {
  player->load(10);
  PhysicsWorld& physics = player->physics();
  phys::Space& space = physics.getSpace();
  EXPECT_EQ(space.gravity(), (phys::Vec2{0, 0})) << "parts lie on a table";
  const phys::SolverSettings& s = space.settings();
  EXPECT_EQ(s.contactExpirationSteps, 6);
  EXPECT_EQ(s.bulletAngularSlipScale, 0.75);
  EXPECT_EQ(s.jointAngularSlop, 0.001);
  EXPECT_EQ(s.jointLinearSlop, 0.1);
  EXPECT_EQ(s.collisionSlop, 2);
  EXPECT_EQ(s.bulletSlop, 5);
  // Both counts are set far above the minimum of one, trading time for parts that hold their
  // joints and contacts more firmly.
  EXPECT_EQ(space.positionIterations(), 75);
  EXPECT_EQ(space.velocityIterations(), 75);
  // The joint is there as soon as the level is loaded, before any press, so its settings can be
  // read without dragging.
  const auto& drag = physics.getMouseDragJoint();
  ASSERT_TRUE(drag);
  EXPECT_FALSE(drag->isStiff()) << "the pointer pulls like a spring";
  EXPECT_EQ(drag->maxForce(), 100000);
  EXPECT_EQ(drag->frequency(), 20);
  EXPECT_EQ(drag->damping(), 1);

  // Without this check an empty list would pass the loop below with nothing tested.
  ASSERT_FALSE(player->world().getBodies().empty());
  for (const auto& body : player->world().getBodies())
    EXPECT_TRUE(body->getBody()->getBody()->isBullet())
        << body->getBody()->getUniqueID() << ": a movable part is swept against the others, so none tunnels through";
}

// The silhouette's origin sits on the design stage's centre, nudged by the
// last digit of its instance's level position, the sign turned towards the
// centre's side.
TEST_F(PlayLevel, TheSilhouetteIsNudgedByTheLastDigitsOfItsInstancesPosition) {
  // X and Y are the instance's position, cx and cy the expected place. 317 is left of 320, so its
  // digit 7 is taken off and gives 313, while 323 lies to the right and gives 320 + 3. For -3 the
  // result is 317, so the digit counts by its size and the side alone sets the sign. A last digit
  // of 0, as in 300, moves nothing.
  struct Case {
    int32_t X, Y;
    double cx, cy;
  } cases[] = {
      {323, 245, 323, 245}, {317, 236, 313, 234}, {503, 503, 323, 243}, {7, 7, 313, 233},
      {-3, -3, 317, 237},   {300, 250, 320, 240}, {320, 240, 320, 240},
  };
  MorvaneGame& game = player->game();
  MorvaneWorld& world = player->world();
  game.loadLevel("level", 1);
  for (const Case& c : cases) {
    // The bodies are loaded anew for every case, so the owner given to the template in one round
    // does not carry over into the next.
    world.setupLevelBeforePhysics();
    game.PC->loadLevel("level", game.getLevelIndex(), false);
    // The position reaches the template through its owner, which must be assigned before the
    // set-up reads it.
    const auto instance = std::make_shared<VektPartGroupLink>(c.X, c.Y);
    for (const auto& body : game.PC->getVektPartList().getBList())
      if (body->getName() == "shape") body->assignWorldObjectOwner(instance);
    world.setupLevel(1, game.getLevelIndex());
    MorvaneBackPart* back = world.getCompletionPart();
    ASSERT_TRUE(back);
    // The back and front pictures must share one position, or the finished picture would not line
    // up with the silhouette.
    for (const auto& picture : {back->getBack(), back->getFront()}) {
      EXPECT_EQ(picture->getPositionX(), c.cx) << "instance at x " << c.X;
      EXPECT_EQ(picture->getPositionY(), c.cy) << "instance at y " << c.Y;
    }
  }
}

TEST_F(PlayLevel, EachSlotsFiltersGrowWithItsDisplayScale) {
  auto clip = rt::Registry::global().createAs<rt::DisplayObjectContainer>("MC_Filters");
  ASSERT_TRUE(clip);
  MorvaneGame& game = player->game();
  for (int slot : {0, 9, 25}) {
    // Slots count from zero and the clip's children from one, so slot 9 reads level10.
    auto set = clip->childByName<rt::DisplayObjectContainer>("level" + std::to_string(slot + 1));
    // The filters of the inner clip come first and those of the set after them. The comparison
    // goes by index, so the game has to build its list in the same order.
    rt::FilterList made = set->getChildByName("inside")->filters();
    for (const auto& f : set->filters()) made.push_back(f);
    const rt::FilterList& used = player->world().getSlotFilters(slot);
    // A fatal check, because the loop indexes both lists by the same number.
    ASSERT_EQ(used.size(), made.size());
    const double factor = game.scale * game.getMorvaneSaves().getLevelScaleByLevelIndex(slot);
    for (size_t i = 0; i < used.size(); ++i) {
      if (const auto* bevel = std::get_if<rt::BevelFilter>(&made[i])) {
        // Throws when the game's entry is of another type, so a change in order fails here as
        // well.
        const auto& scaled = std::get<rt::BevelFilter>(used[i]);
        EXPECT_DOUBLE_EQ(scaled.blurX, bevel->blurX * factor);
        EXPECT_DOUBLE_EQ(scaled.distance, bevel->distance * factor);
      } else if (std::holds_alternative<rt::ColorMatrixFilter>(made[i])) {
        EXPECT_EQ(used[i], made[i]) << "a colour matrix has nothing to scale";
      }
    }
  }
}

// A program that played a sound ends cleanly: the players stop their
// channels on the way out while the mixer is still there.
TEST(PlayLevelDeathTest, TheProgramExitsCleanlyAfterPlayingSounds) {
  // In this style the child process runs the test binary afresh instead of carrying on from a
  // fork, which matters when threads are already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the first round the program object still exists when the static objects are destroyed, and
  // in the second it is gone before the exit begins. Local variables are not destroyed by
  // std::exit, so the player object plays no part in either.
  for (bool tornDown : {false, true}) {
    // The child must reach its own exit with code 0, so a crash during the clean-up after
    // std::exit fails the test as well.
    EXPECT_EXIT(
        {
          auto run = startProgram();
          Player player(*run);
          player.load(0);
          MorvaneSounds::playAssetStatic("PartClick");
          run->step();
          if (tornDown)
            run.reset();
          else
            run.release();  // left to the exit, as a program may
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << (tornDown ? "torn down" : "left to the exit");
  }
}

}  // namespace
