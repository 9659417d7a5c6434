// Cameras following a moving body, and overriders, on built levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Global.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/BitmapAnimationStorage.h"
#include "world/VektMaterialList.h"
#include "world/parts/VektPartOverrider.h"
#include "world_parts/behaviour_level.h"

namespace {

using namespace behaviour;

// ---- cameras --------------------------------------------------------------

Value curvedSettings() {
  return Value::object({{"posVelocityMax", 600},
                        {"posTransformMaxX", 120},
                        {"posTransformMaxY", 80},
                        {"posSpeedCoeff", 0.1},
                        {"posVelocityCurve", 3},
                        {"zoomVelocityMax", 800},
                        {"zoomTransformMin", 1},
                        {"zoomTransformMax", 2},
                        {"zoomSpeedCoeff", 0.05},
                        {"zoomVelocityCurve", 2}});
}

// Turns a speed into a share from -1 to 1 that keeps the sign of v. The atan argument runs from -k
// at rest to k at vmax, so dividing by atan(k) gives -1 to 1, and adding 1 and halving gives 0 to
// 1. With vmax 600, a speed of 0 gives 0, 300 gives 0.5, and 900 is clamped to 600 and gives 1.
// Neither vmax nor k may be zero.
double curve(double v, double vmax, double k) {
  const double c = std::clamp(v, -vmax, vmax);
  const double f = 0.5 * (std::atan((2 * std::abs(c) / vmax - 1) * k) / std::atan(k) + 1);
  return c < 0 ? -f : f;
}

// The camera's formulas, written out once more, stepped beside the world.
struct Model {
  std::string mode;
  Value s;
  bool started = false;
  // S has two uses: the curved mode keeps the body's last position in it, the smooth mode the last
  // step taken. P is the followed point before the offset is added, and Z.x is the eased zoom
  // amount.
  rt::Point P, S, Z;
  double scale = 1;
  double n(const char* key) const { return s.get(key).toNumber(); }

  // Gives the view matrix for one frame from the body's position and velocity after that frame's
  // step. It has to be called exactly once per world frame, the load's own frame included, because
  // P, S, Z and scale carry over from call to call.
  rt::Matrix step(rt::Point B, rt::Point V, rt::Point offset) {
    // The first call starts on the body and then still runs its mode, so the curved mode sees no
    // motion (B - S is zero) and does not jump from the origin.
    if (!started) {
      P = S = B;
      Z = {0, 0};
      scale = 1;
      started = true;
    }
    if (mode == "staticFollowBody") {
      P = B;
      scale = 1 / n("zoomTransformMax");
    } else if (mode == "smoothMoveToBody") {
      // Covers a fixed fraction of the gap each frame: 1/15 with posVelocityCurve 3. Behind a body
      // that moves d a frame the gap settles at 14 d, since (14 d + d) * 14/15 is 14 d again.
      S = {(B.x - P.x) / (n("posVelocityCurve") * 5), (B.y - P.y) / (n("posVelocityCurve") * 5)};
      P = {P.x + S.x, P.y + S.y};
      scale -= (scale - 1) * n("zoomSpeedCoeff");
    } else {
      const double fx = curve(V.x, n("posVelocityMax"), n("posVelocityCurve"));
      const double fy = curve(V.y, n("posVelocityMax"), n("posVelocityCurve"));
      // With posSpeedCoeff 0.1 a step closes a tenth of the gap to the look-ahead point and adds
      // the body's whole motion d since the last frame. The lead L over the body becomes L + 0.1 *
      // (target - L + d), which rests at target + d: at speed 300 that is 60 + 5 pixels.
      const rt::Point step{(fx * n("posTransformMaxX") + B.x - P.x) * n("posSpeedCoeff") + (B.x - S.x),
                           (fy * n("posTransformMaxY") + B.y - P.y) * n("posSpeedCoeff") + (B.y - S.y)};
      S = B;
      P = {P.x + step.x, P.y + step.y};
      const double f = curve(std::hypot(V.x, V.y), n("zoomVelocityMax"), n("zoomVelocityCurve"));
      Z.x += (f * (n("zoomTransformMax") - n("zoomTransformMin")) - Z.x) * n("zoomSpeedCoeff");
      scale = 1 / (Z.x + n("zoomTransformMin"));
    }
    const double W = Global::stageWidth, H = Global::stageHeight;
    // Puts P + offset on the middle of the stage: scale * (P.x + offset.x) + tx is W / 2. The
    // offset is scaled too, so it is a distance in the world and not on the screen.
    return {scale, 0, 0, scale, W / 2 - scale * (P.x + offset.x), H / 2 - scale * (P.y + offset.y)};
  }
};

TEST(VektPartCamera, EachModeFollowsAMovingBodyAsTheFormulasGiveAtThreeSpeeds) {
  for (const char* mode : {"", "smoothMoveToBody", "staticFollowBody"}) {
    for (double speed : {0.0, 300.0, 900.0}) {
      SCOPED_TRACE(testing::Message() << "mode '" << mode << "' speed " << speed);
      const Value settings = join(curvedSettings(), Value::object({{"behaviour", mode}}));
      // The camera point 30 right of the body: the view centres 30 right of it.
      Level w({box("B", 100, 50), camera("CAM", 130, 50, join(settings, Value::object({{"cuid", ids({"B"})}})))});
      Model model;
      model.mode = mode;
      model.s = settings;
      const auto moving = w.body("B");
      // The load's own frame was the camera's first answer, at rest.
      model.step(moving->position(), moving->velocity(), {30, 0});
      moving->setVelocity({speed, -speed / 3});
      for (int f = 0; f < 240; ++f) {
        w.frame();
        // The body is read after w.frame(), because the camera is compared with where the body
        // stands after this frame's step. Stepping the Model before the frame would leave it one
        // frame of motion behind.
        const rt::Matrix expected = model.step(moving->position(), moving->velocity(), {30, 0});
        const auto& m = w.world->getCameraMatrix();
        ASSERT_TRUE(m);
        ASSERT_NEAR(m->a, expected.a, 1e-9) << "frame " << f;
        ASSERT_NEAR(m->d, expected.d, 1e-9);
        ASSERT_NEAR(m->tx, expected.tx, 1e-6) << "frame " << f;
        ASSERT_NEAR(m->ty, expected.ty, 1e-6);
      }
      // The centre of the screen shows the camera position plus the offset.
      const rt::Point centre = w.world->getViewMatrixInverse().transformPoint({320, 240});
      if (std::string(mode).empty()) {
        // After four seconds the look-ahead has settled: f of the curve ahead,
        // plus the one frame of motion the camera carries in full.
        const double fx = curve(speed, 600, 3);
        EXPECT_NEAR(centre.x - moving->position().x - 30, fx * 120 + speed / 60, 1e-3);
        // The zoom goes by the length of the velocity, not by one axis. At speed 300 that is
        // 316.2, whose share of the 800 limit is about 0.32, giving a scale near 0.76. At 900 it
        // is 948.7, clamped to a share of 1 and a scale of 0.5.
        const double zoom = curve(std::hypot(speed, speed / 3), 800, 2);
        EXPECT_NEAR(w.world->getCameraMatrix()->a, 1 / (1 + zoom), 1e-3);
      } else {
        EXPECT_NEAR(centre.x - moving->position().x - 30, mode == std::string("staticFollowBody") ? 0 : -speed / 60 * 14, 1.0);
      }
      EXPECT_EQ(w.world->getLayerSprite(1)->transformMatrix().tx, w.world->getCameraMatrix()->tx);
    }
  }
}

// The look-ahead settles at its share of posTransformMaxX (120) in front of
// the body, plus the frame of motion the camera carries in full.
TEST(VektPartCamera, HalfTheSpeedLimitGivesHalfTheLookAheadWhateverTheCurve) {
  struct Case {
    double curve, speed, share;
  };
  // At half the limit the atan argument is (2 * 300 / 600 - 1) * k = 0, so the share is 0.5
  // whatever the curve. A speed of -900 is clamped to -600 and leads by the full 120 to the other
  // side.
  const std::vector<Case> cases = {{0.5, 300, 0.5}, {3, 300, 0.5}, {20, 300, 0.5}, {3, -900, -1}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "posVelocityCurve " << c.curve << ", speed " << c.speed);
    const Value settings = join(curvedSettings(), Value::object({{"posVelocityCurve", c.curve}, {"cuid", ids({"B"})}}));
    Level w({box("B", 100, 50), camera("CAM", 100, 50, settings)});
    w.body("B")->setVelocity({c.speed, 0});
    w.frame(240);
    const rt::Point centre = w.world->getViewMatrixInverse().transformPoint({320, 240});
    EXPECT_NEAR(centre.x - w.body("B")->position().x - c.speed / 60, c.share * 120, 1e-3)
        << "the look-ahead's share of posTransformMaxX";
  }
}

// The first camera hands its position and scale over to the next one that
// answers; the world keeps the last view while none does.
TEST(VektPartCamera, StateCarriesOverWhenAnotherCameraTakesOver) {
  std::vector<Value> level = trigger();
  level.push_back(box("B", 0, 0));
  level.push_back(constant("never", false));
  // Without isEqualTo the condition is true while its link is false, so notT is the opposite of T.
  // Priority 2 puts it after T (priority 1) within a frame, so it sees T's new state at once and
  // exactly one of the cameras fast and smooth is enabled in a frame.
  level.push_back(condition("notT", Value::object({{"subtype", "Condition"}, {"cuid", ids({"T"})}, {"priority", 2}})));
  level.push_back(camera("fast", 0, 0, join(curvedSettings(), Value::object({{"cuid", ids({"B", "notT"})}}))));
  level.push_back(camera("smooth", 0, 0,
                         join(curvedSettings(), Value::object({{"cuid", ids({"B", "T"})}, {"behaviour", "smoothMoveToBody"}}))));
  level.push_back(camera("off", 0, 0, join(curvedSettings(), Value::object({{"cuid", ids({"B", "never"})}}))));
  Level w(level);
  w.body("B")->setVelocity({700, 0});
  w.frame(60);
  const double curvedScale = w.world->getCameraMatrix()->a;
  EXPECT_LT(curvedScale, 0.9);
  w.fire();
  // T turns true in the first of these two frames, so the smooth camera answers in both and the
  // distance of the scale from 1 shrinks by 0.95 twice. From a scale of 0.53 that gives about
  // 0.57; a camera that started afresh at 1 would fail the check below.
  w.frame(2);
  // The smooth camera eases the inherited scale towards 1.
  const double eased = w.world->getCameraMatrix()->a;
  EXPECT_NEAR(eased, 1 - (1 - curvedScale) * 0.95 * 0.95, 0.01);
  w.body("B")->setVelocity({0, 0});
  w.frame(600);
  EXPECT_NEAR(w.world->getCameraMatrix()->a, 1, 1e-6);
  const rt::Point centre = w.world->getViewMatrixInverse().transformPoint({320, 240});
  EXPECT_NEAR(centre.x, w.body("B")->position().x, 1e-3);
}

TEST(VektPartCamera, BackLayersFollowTheCamera) {
  Level w({box("B", 0, 0), camera("CAM", 0, 0, join(curvedSettings(), Value::object({{"cuid", ids({"B"})}, {"behaviour", "staticFollowBody"}})))});
  const rt::Matrix before = w.world->getLayerSprite(21)->transformMatrix();
  w.body("B")->setVelocity({600, 0});
  w.frame(30);
  const rt::Matrix after = w.world->getLayerSprite(21)->transformMatrix();
  EXPECT_NE(before.tx, after.tx);
  // At the world's ratios of 1 every back layer moves with the front.
  const rt::Matrix front = *w.world->getCameraMatrix();
  EXPECT_NEAR(after.tx, front.tx, 1e-9);
  EXPECT_NEAR(after.a, front.a, 1e-12);
}

// Mend: a camera without usable keys gives no view at all, warned once.
TEST(VektPartCamera, MissingOrZeroKeysNeverAnswer) {
  // Both end up as divisors in the camera's formulas: posVelocityMax in the speed curve, and
  // zoomTransformMin as the whole divisor of the scale while the body is at rest. A zero and a
  // missing key have to end alike.
  for (const char* broken : {"zoomTransformMin", "posVelocityMax"}) {
    Value settings = curvedSettings();
    settings.set(broken, 0);
    Value missing = curvedSettings();
    missing.remove(broken);
    Level w({box("B", 0, 0), camera("zero", 0, 0, join(settings, Value::object({{"cuid", ids({"B"})}}))),
             camera("gone", 0, 0, join(missing, Value::object({{"cuid", ids({"B"})}})))});
    w.frame(10);
    EXPECT_FALSE(w.world->getCameraMatrix());
    EXPECT_EQ(w.world->getViewCorner2().x, 640);
    // Two broken cameras over the load's frame and ten more give two lines, so the warning comes
    // once per camera and not once per frame.
    EXPECT_EQ(w.tracesContaining(std::string("no usable ") + broken), 2u);
  }
}

// ---- overriders -----------------------------------------------------------

struct OverriderLevel : Level {
  using Level::Level;
  std::shared_ptr<phys::Joint> engineJoint(const std::string& uid) { return joint(uid)->getConstraint(); }
  // The uid must name a joint of the level and the joint must have the setting, since neither
  // lookup is checked here. std::get throws when the setting holds something other than a double.
  double setting(const std::string& uid, const char* name) {
    return std::get<double>(*engineJoint(uid)->setting(name));
  }
};

TEST(VektPartOverrider, SurfaceAndJointChangeWhatTheyNameAndLeave) {
  Value surface = Value::object({{"subtype", "Surface"},
                                 {"cuid", ids({"X", "L"})},
                                 {"material", "ice"},
                                 {"interactionFilterChange",
                                  Value::array({Value::object({{"collisionGroup", 2}, {"collisionMask", 5}})})}});
  Value joint = Value::object({{"subtype", "Joint"}, {"cuid", ids({"J"})}, {"frequency", 4}, {"maxForce", -1}});
  Value graphicsToo = Value::object({{"subtype", "Surface"}, {"cuid", ids({"Y"})}, {"material", "none"}});
  OverriderLevel w({box("X", 0, 0), box("Y", 40, 0), pivot("J", "X", "Y", 20, 0, Value::object({{"maxForce", 50}})),
                    overrider("S", surface), overrider("O", joint), overrider("N", graphicsToo)});
  const auto& shape = w.body("X")->shapes()[0];
  // If ice were not in the list, both sides of the material comparison below could be null and it
  // would pass without showing anything.
  ASSERT_TRUE(w.world->getMaterialMirror().getVektMaterialByName("ice"));
  EXPECT_EQ(shape->filter(), phys::Filter(2, 5));
  EXPECT_EQ(shape->material(), w.world->getMaterialMirror().getVektMaterialByName("ice"));
  EXPECT_EQ(w.body("Y")->shapes()[0]->filter(), phys::Filter());
  EXPECT_EQ(w.setting("J", "frequency"), 4);
  EXPECT_EQ(w.setting("J", "maxForce"), 50);
  // The overriders do their work during the load and then leave the part list, so what they
  // changed has to outlast them.
  EXPECT_TRUE(w.parts().getOList().empty());
}

TEST(VektPartOverrider, VersionedSettingsPickTheHostsEntry) {
  struct Case {
    Value version;
    double frequency;  // what the joint ends with
    double maxForce;
    const char* warning;
  };
  // Entry 2 sets maxForce -1 (mend: -1 leaves it), entry 0 sets frequency 1.
  const std::vector<Case> cases = {
      {1.5, 7, 50, nullptr},
      {0, 1, 50, nullptr},
      {-1, 10, 50, nullptr},
      {"many", 10, 50, "warning: value is not number"},
      {Value(), 10, 50, "warning: object does not exist"},
  };
  // One array serves all three overriders, and each takes only the names its kind knows: frequency
  // and maxForce for the joint, impulseValueX for the key, material for the shape. Entry 1 is
  // empty, so the version 1.5, which picks entry 2, would leave everything unchanged if it were
  // cut to 1.
  Value settings = Value::array({Value::object({{"frequency", 1}, {"impulseValueX", 9}, {"material", "ice"}}),
                                 Value::object(),
                                 Value::object({{"frequency", 7}, {"maxForce", -1}, {"impulseValueX", 5},
                                                {"material", "rubber"}})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.toText());
    auto h = host();
    if (!c.version.isAbsent()) h->data.set("level", Value::object({{"version", c.version}}));
    OverriderLevel w({box("X", 0, 0), box("Y", 40, 0), pivot("J", "X", "Y", 20, 0, Value::object({{"maxForce", 50}})),
                      key("K", Value::object({{"subtype", "Impulse"}, {"impulseValueX", 3}})),
                      overrider("JS", Value::object({{"subtype", "JointSettings"}, {"cuid", ids({"J"})},
                                                     {"settingsVersionObjectName", "level.version"},
                                                     {"settings", settings}})),
                      overrider("KS", Value::object({{"subtype", "KeySettings"}, {"cuid", ids({"K"})},
                                                     {"settingsVersionObjectName", "level.version"},
                                                     {"settings", settings}})),
                      overrider("SS", Value::object({{"subtype", "SurfaceSettings"}, {"cuid", ids({"X"})},
                                                     {"settingsVersionObjectName", "level.version"},
                                                     {"settings", settings}}))},
                     0, h);
    EXPECT_EQ(w.setting("J", "frequency"), c.frequency);
    EXPECT_EQ(w.setting("J", "maxForce"), c.maxForce);
    const double keyX = c.frequency == 7 ? 5 : c.frequency == 1 ? 9 : 3;
    EXPECT_EQ(w.keyPart("K")->getImpulseValueX(), keyX);
    const char* material = c.frequency == 7 ? "rubber" : c.frequency == 1 ? "ice" : nullptr;
    const auto& mirror = w.world->getMaterialMirror();
    EXPECT_EQ(w.body("X")->shapes()[0]->material(),
              material ? mirror.getVektMaterialByName(material) : std::shared_ptr<phys::Material>());
    if (c.warning) {
      EXPECT_EQ(w.tracesContaining(c.warning), 3u);
    }
  }
}

TEST(VektPartOverrider, VersionedKindsInTheGameWarnOncePerPartAndChangeNothing) {
  OverriderLevel w({box("X", 0, 0), box("Z", 0, 40),
                    overrider("SS", Value::object({{"subtype", "SurfaceSettings"}, {"cuid", ids({"X", "Z"})},
                                                   {"settingsVersionObjectName", "v"},
                                                   {"settings", Value::array({Value::object({{"material", "ice"}})})}}))});
  // No host record is given, so v cannot be found. The one overrider links two bodies and warns
  // for each.
  EXPECT_EQ(w.tracesContaining("warning: object does not exist"), 2u);
  EXPECT_NE(w.body("X")->shapes()[0]->material(), w.world->getMaterialMirror().getVektMaterialByName("ice"));
}

// Mend: the merged picture belongs to the main graphic and goes with it.
TEST(VektPartOverrider, CombineGraphicsMergesIntoTheMainGraphic) {
  OverriderLevel w({graphicAt("main", 100, 100), graphicAt("g", 130, 98, Value::object({{"gY", -0.5}})),
                    overrider("C", Value::object({{"subtype", "CombineGraphics"}, {"cuid", ids({"main", "g"})},
                                                  {"width", 64}, {"height", 32}, {"transparent", true}}))});
  const auto main = w.graphic("main");
  const auto storage = main->getBitmapAnimationObject()->getStorage();
  ASSERT_EQ(storage->getTotalFrames(), 1);
  const auto& canvas = *storage->getBitmapData()->front();
  EXPECT_EQ(canvas.width(), 64);
  EXPECT_EQ(canvas.height(), 32);
  // g's 8 x 8 frame, anchored at its centre, lands at (30 - 4, -2.5 - 4), cut
  // toward zero to -6: only its lower 2 rows show, at the top of the canvas.
  EXPECT_NE(canvas.getPixel(27, 0) >> 24, 0u);
  // A cut toward zero puts the frame's rows at -6 to 1; rounding down would give -7 to 0 and leave
  // row 1 empty. The columns are 26 to 33, so this is the frame's last pixel.
  EXPECT_NE(canvas.getPixel(33, 1) >> 24, 0u) << "a negative offset is cut toward zero";
  EXPECT_EQ(canvas.getPixel(27, 2) >> 24, 0u);
  EXPECT_EQ(canvas.getPixel(25, 0) >> 24, 0u);
  EXPECT_FALSE(w.graphic("g") && w.graphic("g")->isAlive());
  main->destroy();
  EXPECT_EQ(storage->getBitmapData(), nullptr);
}

}  // namespace

namespace {

// An overrider inside a world object that names an instance there changes
// the instance's own bodies and joints, not what lies deeper.
TEST(VektPartOverrider, ALinkedInstanceGivesItsDirectBodiesAndJoints) {
  using worldtest::group;
  using worldtest::worldObject;
  const Value filter = Value::array({Value::object({{"collisionGroup", 8}, {"collisionMask", 9}})});
  // The object outer holds I, an instance of inner, which in turn holds N, an instance of deep.
  // Both overriders name I, so a, b and j lie directly inside the named instance and d lies one
  // instance deeper.
  const std::vector<Value> objects = {
      worldObject("deep", {box("d", 0, 0)}),
      worldObject("inner", {box("a", 0, 0), box("b", 40, 0), pivot("j", "a", "b", 20, 0), graphicAt("g", 0, 0),
                            group("PartGroupLink", "N", {}, Value::object({{"subtype", "deep"}, {"grot", 0}}))}),
      worldObject("outer",
                  {group("PartGroupLink", "I", {}, Value::object({{"subtype", "inner"}, {"grot", 0}})),
                   overrider("S", Value::object({{"subtype", "Surface"}, {"cuid", ids({"I"})}, {"interactionFilterChange", filter}})),
                   overrider("J", Value::object({{"subtype", "Joint"}, {"cuid", ids({"I"})}, {"frequency", 3}}))})};
  OverriderLevel w({group("PartGroupLink", "O", {}, Value::object({{"subtype", "outer"}, {"grot", 0}}), 100, 100)}, 0,
                   nullptr, objects);
  EXPECT_EQ(w.body("a")->shapes()[0]->filter(), phys::Filter(8, 9));
  EXPECT_EQ(w.body("b")->shapes()[0]->filter(), phys::Filter(8, 9));
  EXPECT_EQ(w.body("d")->shapes()[0]->filter(), phys::Filter());
  EXPECT_EQ(w.setting("j", "frequency"), 3);
}

}  // namespace
