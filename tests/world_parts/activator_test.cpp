// Activators on small levels: each subtype acts in the frame its trigger
// turns true, through the world's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/AF.h"
#include "graphics/BitmapAnimation.h"
#include "runtime/display/bitmap.h"
#include "world_parts/behaviour_level.h"

namespace {

using namespace behaviour;
constexpr double kPi = std::numbers::pi;

std::vector<Value> withTrigger(std::vector<Value> parts, Value triggerExtra = Value::object()) {
  auto t = trigger(std::move(triggerExtra));
  parts.insert(parts.end(), t.begin(), t.end());
  return parts;
}

Value act(const char* subtype, std::initializer_list<const char*> links, Value extra = Value::object()) {
  return join(Value::object({{"subtype", subtype}, {"cuid", ids(links)}}), extra);
}

TEST(VektPartActivator, AddToSpacePlacesTheTargetsByTheOffsetBodyOnTheTrueFrame) {
  // O is the offset body (link 1), X and Y a jointed pair 50 and 80 to its right.
  // The random turn of up to 90 degrees either way draws 0.75: 45 degrees.
  AF::setRandom([] { return 0.75; });
  Level w(withTrigger({box("O", 0, 0, 10, "KINEMATIC"), box("X", 50, 0), box("Y", 80, 0), pivot("J", "X", "Y", 65, 0),
                       activator("A", act("addToSpace", {"T", "O", "X", "Y", "J"},
                                          Value::object({{"randomRotation", 90}})))}));
  const auto x = w.body("X");
  const auto o = w.body("O");
  EXPECT_EQ(x->space(), nullptr);
  EXPECT_EQ(w.joint("J")->getConstraint()->space(), nullptr);
  o->setRotation(kPi / 2);
  o->setVelocity({10, 0});
  w.frame(5);
  EXPECT_EQ(x->space(), nullptr);
  w.fire();
  w.frame();
  ASSERT_EQ(x->space(), &w.space());
  EXPECT_EQ(w.joint("J")->getConstraint()->space(), &w.space());
  // A quarter turn about O: 50 to its right is now 50 below it.
  EXPECT_NEAR(x->position().x, o->position().x, 1e-9);
  EXPECT_NEAR(x->position().y, o->position().y + 50, 1e-9);
  EXPECT_NEAR(x->rotation(), kPi / 2 + kPi / 4, 1e-9) << "the turn of O and the random turn in degrees";
  EXPECT_NEAR(x->velocity().x, 10, 1e-9);
  EXPECT_EQ(w.act("A"), nullptr);  // ended: no schedule, no time-out
  AF::setRandom({});
}

TEST(VektPartActivator, RemoveFromSpaceWithTimeOutZeroDestroysInTheSameFrame) {
  Level w(withTrigger({box("X", 50, 0), activator("A", act("removeFromSpace", {"T", "", "X"}, Value::object({{"timeOut", 0}})))}));
  const auto x = w.bodyPart("X");
  w.frame(2);
  EXPECT_TRUE(x->isAlive());
  w.fire();
  w.frame();
  EXPECT_FALSE(x->isAlive());
  EXPECT_EQ(w.act("A"), nullptr);
}

TEST(VektPartActivator, FilterScheduleAppliesEachEntryOnItsFrame) {
  Value schedule = Value::array({Value::object({{"activateTime", 0}, {"collisionGroup", 2}, {"collisionMask", 3}}),
                                 Value::object({{"activateTime", 0}, {"collisionGroup", 4}, {"collisionMask", 5}}),
                                 Value::object({{"activateTime", 5}, {"collisionGroup", 6}, {"collisionMask", 7}})});
  Level w(withTrigger(
      {box("X", 50, 0), activator("A", act("timedActivation", {"T", "", "X"}, Value::object({{"interactionFilterChange", schedule}})))}));
  auto group = [&] { return w.body("X")->shapes()[0]->filter().group; };
  w.fire();
  w.frame();
  EXPECT_EQ(group(), 2);
  w.frame();
  EXPECT_EQ(group(), 4);
  w.frame(4);
  EXPECT_EQ(group(), 4);
  EXPECT_TRUE(w.act("A"));
  w.frame();
  EXPECT_EQ(group(), 6);
  EXPECT_EQ(w.body("X")->shapes()[0]->filter().mask, 7);
  EXPECT_EQ(w.act("A"), nullptr);
}

TEST(VektPartActivator, OffViewTimeOutCountsFromTheLastFrameInsideTheGrownView) {
  struct Case {
    double x;
    bool destroyed;
  };
  // The view is 0..640; the margin 100 reaches to 740.
  for (const Case& c : {Case{720, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.x);
    Level w(withTrigger({box("X", c.x, 240, 10, "STATIC"), box("Y", c.x, 300, 10, "STATIC"), pivot("J", "X", "Y", c.x, 270),
                         activator("A", act("timedActivation", {"T", "", "X", "J"},
                                            Value::object({{"timeOut", 60}, {"timeOutDistance", 100}})))}));
    w.fire();
    const auto x = w.bodyPart("X");
    const auto j = w.joint("J");
    w.frame(60);
    EXPECT_TRUE(x->isAlive());
    w.frame();
    EXPECT_EQ(!x->isAlive(), c.destroyed);
    EXPECT_EQ(!j->isAlive(), c.destroyed);
  }
}

TEST(VektPartActivator, SetPropertyChangesOrBreaksTheJoints) {
  Level w(withTrigger({box("X", 0, 0), box("Y", 40, 0), pivot("J", "X", "Y", 20, 0), pivot("K", "X", "Y", 20, 0),
                       activator("A", act("setProperty", {"T", "", "J"},
                                          Value::object({{"setBreakUnderError", true}, {"setBreakUnderErrorTo", true}}))),
                       activator("B", act("setProperty", {"T", "", "K"}, Value::object({{"setDeactivate", true}})))}));
  const auto k = w.joint("K");
  w.fire();
  w.frame();
  EXPECT_EQ(std::get<bool>(*w.joint("J")->getConstraint()->setting("breakUnderError")), true);
  EXPECT_FALSE(k->isAlive());
  EXPECT_TRUE(w.parts().getAList().empty());
}

// Mend: only dynamic bodies share the spread impulse; a kinematic body in
// reach takes no share.
TEST(VektPartActivator, RadialImpulseSpreadsOverTheDynamicBodiesInReach) {
  for (bool constant : {false, true}) {
    SCOPED_TRACE(constant);
    Level w(withTrigger({box("L", -25, 0), box("R", 25, 0, 10 * std::sqrt(3.0)),
                         box("K", 0, 50, 10, "KINEMATIC"),
                         activator("A", act("setImpulseRadius", {"T"},
                                            Value::object({{"radius", 100},
                                                           {"applyImpulseMin", 0},
                                                           {"applyImpulseMax", 100},
                                                           {"spreadForceAmongBodies", true},
                                                           {"constant", constant}})))}));
    w.fire();
    w.frame();
    // 75 at a quarter of the radius: a quarter and three quarters of it, outwards.
    EXPECT_NEAR(w.body("L")->velocity().x * w.body("L")->mass(), -18.75, 1e-9) << "the fall-off from the centre";
    EXPECT_NEAR(w.body("R")->velocity().x * w.body("R")->mass(), 56.25, 1e-9) << "the fall-off from the centre";
    EXPECT_EQ(w.body("K")->velocity().y, 0);
    EXPECT_EQ(w.act("A") != nullptr, constant);
  }
}

TEST(VektPartActivator, PullTowardsTheTargetAndRemoveOnArrival) {
  auto pull = Value::object({{"pullObjectUID", "P"},
                             {"pullMaxDistance", 500},
                             {"pullMinImpulse", 200},
                             {"pullMaxImpulse", 1000},
                             {"removeOnCollision", true},
                             {"collisionDistance", 30},
                             {"playSoundOnCollision", "plop"},
                             {"increaseObjectPropertyOnRemove", true},
                             {"objectPropertyName", "score.caught"}});
  {
    // Triggered by a self-destructing condition: pulls in one frame only.
    Level w(withTrigger({box("P", 100, 0, 5, "STATIC"), box("X", 0, 0), activator("A", act("pullToObject", {"T", "", "X"}, pull))},
                        Value::object({{"selfDestructOnTrue", true}})));
    w.fire();
    w.frame();
    const double v = w.body("X")->velocity().x;
    // A fifth of the range from the target: four fifths of the way from 200 to 1000.
    EXPECT_NEAR(v * w.body("X")->mass(), 840, 1e-6) << "the pull from pullMinImpulse at the range to pullMaxImpulse at 0";
    w.frame(3);
    EXPECT_EQ(w.act("A"), nullptr);
    EXPECT_NEAR(w.body("X")->velocity().x, v, 1e-9);
  }
  {
    // Arrival with a host: the count rises, the sound plays, every target goes.
    auto h = host();
    h->data.set("score", Value::object({{"caught", 4}}));
    Level w(withTrigger({box("P", 20, 0, 5, "STATIC"), box("X", 0, 0), box("Y", 0, 100),
                         activator("A", act("pullToObject", {"T", "", "X", "Y"}, pull))}),
            0, h);
    const auto x = w.bodyPart("X"), y = w.bodyPart("Y");
    w.fire();
    w.frame();
    EXPECT_EQ(h->data.get("score").get("caught").toNumber(), 5);
    ASSERT_EQ(w.sounds.size(), 1u);
    EXPECT_EQ(w.sounds[0][0].toText(), "plop");
    EXPECT_FALSE(x->isAlive());
    EXPECT_FALSE(y->isAlive());
  }
  {
    // Without a host: one warning, and the removal goes on.
    Level w(withTrigger({box("P", 20, 0, 5, "STATIC"), box("X", 0, 0), activator("A", act("pullToObject", {"T", "", "X"}, pull))}));
    const auto x = w.bodyPart("X");
    w.fire();
    w.frame();
    EXPECT_EQ(w.tracesContaining("warning: object does not exist"), 1u);
    EXPECT_FALSE(x->isAlive());
    EXPECT_EQ(w.act("A"), nullptr);
  }
}

TEST(VektPartActivator, GraphicFrameIsRoundedAndZeroChangesNothing) {
  for (double frame : {2.5, 0.0}) {
    Level w(withTrigger({graphicAt("g", 100, 100), activator("A", act("setGraphicFrame", {"T", "", "g"}, Value::object({{"frame", frame}})))}));
    w.graphic("g")->getBitmapAnimationObject()->stop();
    w.graphic("g")->showFrame(1);
    w.fire();
    w.frame();
    EXPECT_EQ(w.graphic("g")->getBitmapAnimationObject()->getCurrentFrame(), frame == 0 ? 1 : 3);
    EXPECT_EQ(w.act("A"), nullptr);
  }
}

TEST(VektPartActivator, GraphicDisplayTypesOnTrueAndFalseFrames) {
  struct Case {
    const char* type;
    bool visibleOnTrue;
    bool destroyedOnTrue;
    int hiddenAfter;  // after a false frame; -1: depends on the frame it stands on
    bool ends;
  };
  const std::vector<Case> cases = {
      {"showOnTrue", true, false, 1, false},
      {"playOnceOnTrue", true, false, -1, true},
      {"destroy", false, true, -1, true},
      {"showAndPlayOnTrue", true, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The graphic sits on a body, so that the shake shows in its place.
    Level w(withTrigger({box("B", 100, 100, 10, "STATIC"),
                         graphicAt("g", 100, 100, Value::object({{"showOnInit", false}, {"cuid", ids({"B"})}})),
                         activator("A", act("setGraphicDisplay", {"T", "", "g"},
                                            Value::object({{"displayType", c.type}, {"effectShakeX", 3}})))}));
    const auto g = w.graphic("g");
    EXPECT_FALSE(g->isVisible());
    w.fire();
    w.frame();
    EXPECT_EQ(g->isAlive(), !c.destroyedOnTrue);
    if (g->isAlive()) {
      EXPECT_EQ(g->isVisible(), c.visibleOnTrue);
      EXPECT_NEAR(g->getHolderSprite()->x(), 100 - 3, 1e-9) << "the true frame's shake of 3 to the left";
    }
    EXPECT_EQ(w.act("A") == nullptr, c.ends);
    w.release();
    w.frame();
    if (c.hiddenAfter >= 0) {
      EXPECT_EQ(!g->isVisible(), c.hiddenAfter == 1);
    }
  }
}

TEST(VektPartActivator, FadeOutPausesInFalseFramesAndEndsWhenEveryGraphicWent) {
  Level w(withTrigger({graphicAt("g", 100, 100), activator("A", act("setGraphicDisplay", {"T", "", "g"}, Value::object({{"displayType", "fadeOutOnTrue"}})))}));
  const auto g = w.graphic("g");
  auto alpha = [&] { return g->getBitmapAnimationObject()->getBitmap()->alpha(); };
  w.fire();
  w.frame(3);
  EXPECT_NEAR(alpha(), 0.7, 1e-9);
  w.release();
  w.frame(3);
  EXPECT_NEAR(alpha(), 0.7, 1e-9);
  w.fire();
  w.frame(20);
  EXPECT_FALSE(g->isAlive());
  EXPECT_EQ(w.act("A"), nullptr);
}

TEST(VektPartActivator, PlaySoundOnEveryTrueFrameOrOnce) {
  auto h = host();
  Level w(withTrigger({box("X", 12, 34), activator("A", act("playSound", {"T", "", "X"},
                                                           Value::object({{"soundName", "beep"}, {"sendCoordinates", true}}))),
                       activator("B", act("playSound", {"T"}, Value::object({{"soundName", "once"}, {"selfDestructOnTrue", true}})))}),
          0, h);
  w.fire();
  w.frame(3);
  ASSERT_EQ(w.sounds.size(), 4u);
  EXPECT_EQ(w.sounds[0].size(), 4u);
  EXPECT_EQ(w.sounds[0][2].toNumber(), 12);
  EXPECT_EQ(w.sounds[1][0].toText(), "once");
  EXPECT_EQ(w.sounds[1].size(), 2u);
  EXPECT_FALSE(w.sounds[1][1].toBoolean());
  EXPECT_EQ(w.parts().getAList().size(), 1u);
}

// Mend: the moved shapes turn with the difference of the two bodies' turns
// and the offset body is re-centred on its new centre of mass.
TEST(VektPartActivator, AddShapesToBodyKeepsThePlacementAndRecentres) {
  struct Case {
    const char* name;
    bool wedge;    // X is the wedge, turned by its world-object instance before linking
    double turnO;  // of O, after linking
    phys::Bounds merged;
    rt::Point centre;
  };
  // O, of mass 400, at the origin; X 40 to its right: a thin bar of mass 80,
  // or a wedge of mass 40 pointing 20 along its own x axis, so that a turn
  // the wrong way shows.
  const std::vector<Case> cases = {
      {"O turns a quarter before the merge: the bar lies 40 below O, upright", false, kPi / 2, {-2, 30, 2, 50},
       {0, 80.0 * 40 / 480}},
      {"a wedge turned a quarter at linking keeps pointing down", true, 0, {38, 0, 42, 20},
       {40.0 * 40 / 440, 20.0 / 3 * 40 / 440}},
  };
  const std::vector<rt::Point> barPoints = {{-10, -2}, {10, -2}, {10, 2}, {-10, 2}};
  const std::vector<rt::Point> wedgePoints = {{0, -2}, {20, 0}, {0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value data = Value::object({{"bodyType", "DYNAMIC"}});
    std::vector<Value> level = {box("O", 0, 0, 10)}, objects;
    if (c.wedge) {
      objects.push_back(worldtest::worldObject("wedge", {worldtest::record("PartPoly", "X", 0, 0, data, wedgePoints)}));
      level.push_back(worldtest::group("PartGroupLink", "L", {}, Value::object({{"subtype", "wedge"}, {"grot", 90}}), 40, 0));
    } else {
      level.push_back(worldtest::record("PartPoly", "X", 40, 0, data, barPoints));
    }
    level.push_back(activator("A", act("addShapesToBody", {"T", "O", c.wedge ? "L" : "X"})));
    Level w(withTrigger(level), 0, nullptr, objects);
    const auto o = w.body("O");
    EXPECT_EQ(w.body("X")->space(), nullptr);
    o->setRotation(c.turnO);
    w.fire();
    w.frame();
    ASSERT_EQ(o->shapes().size(), 2u);
    const phys::Bounds merged = o->shapes()[1]->bounds();
    EXPECT_NEAR(merged.left, c.merged.left, 1e-6) << "where the merged shape lies";
    EXPECT_NEAR(merged.right, c.merged.right, 1e-6) << "where the merged shape lies";
    EXPECT_NEAR(merged.top, c.merged.top, 1e-6) << "where the merged shape lies";
    EXPECT_NEAR(merged.bottom, c.merged.bottom, 1e-6) << "where the merged shape lies";
    EXPECT_NEAR(o->position().x, c.centre.x, 1e-6);
    EXPECT_NEAR(o->position().y, c.centre.y, 1e-6);
    EXPECT_NEAR(o->centreOfMass().x, 0, 1e-6);
    EXPECT_NEAR(o->centreOfMass().y, 0, 1e-6);
    EXPECT_EQ(o->space(), &w.space());
  }
}

TEST(VektPartActivator, LinkCasesThatNeverActOrEndAtOnce) {
  Level w(withTrigger({box("X", 0, 0), box("Y", 40, 0), pivot("J", "X", "Y", 20, 0),
                       activator("inert", act("setProperty", {"", "X"})),
                       activator("noTrigger", act("setProperty", {"", "", "X"})),
                       activator("badSecond", act("setProperty", {"T", "J", "J"}, Value::object({{"setDeactivate", true}}))),
                       worldtest::record("PartActivator", "badPoint", 0, 0,
                                         act("playSound", {"T"}, Value::object({{"cdp", Value::array({0, 0, 4})}})), {{0, 0}})}));
  // Mend: a second link of another kind is traced with both ids and dropped;
  // the level links and the activator still acts.
  EXPECT_EQ(w.tracesContaining("error: second part can only be VektPartBody"), 1u);
  EXPECT_EQ(w.tracesContaining("UID = badSecond"), 1u);
  // Mend: a creation point index outside the points skips the activator.
  EXPECT_EQ(w.tracesContaining("UID = badPoint"), 1u);
  EXPECT_EQ(w.act("badPoint"), nullptr);
  EXPECT_EQ(w.act("noTrigger"), nullptr);
  const auto j = w.joint("J");
  w.fire();
  w.frame(3);
  EXPECT_FALSE(j->isAlive());
  EXPECT_TRUE(w.act("inert"));
}

}  // namespace

namespace {

// Mend: inside a world object an emitter's second link can find a part of
// another kind; that is traced with the ids and dropped, and the level loads.
TEST(VektPartEmitter, ASecondLinkThatIsNoBodyIsTracedAndDropped) {
  using worldtest::record;
  const Value wo = worldtest::worldObject(
      "wo", {constant("c", true),
             record("PartEmitter", "em", 0, 0,
                    Value::object({{"subtype", "wo"}, {"cuid", ids({"", "c"})}, {"ratePerFrame", 1}}))});
  Level w({worldtest::group("PartGroupLink", "L", {}, Value::object({{"subtype", "wo"}, {"grot", 0}}), 50, 50),
           box("after", 0, 0)},
          0, nullptr, {wo});
  EXPECT_EQ(w.tracesContaining("error: second part can only be VektPartBody"), 1u);
  EXPECT_EQ(w.tracesContaining("UID = em"), 1u);
  EXPECT_TRUE(w.world->isRunning());
  EXPECT_TRUE(w.body("after"));
  ASSERT_EQ(w.parts().getEList().size(), 1u);
  EXPECT_NO_THROW(w.frame(3));
}

}  // namespace
