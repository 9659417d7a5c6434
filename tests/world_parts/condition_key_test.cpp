// Conditions and keys on small levels stepped through the world's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "world_parts/behaviour_level.h"

namespace {

using namespace behaviour;

// ---- conditions -----------------------------------------------------------

// Each body subtype against the engine's own reading, frame by frame: the
// state is what the body shows after this frame's step.
TEST(VektPartCondition, BodyTestsFollowTheEngineOnTheFrameItHappens) {
  // start runs once after the load, so the load's own frame sees A without its starting motion.
  // expected is asked after each frame and reads the engine directly, so its answer does not pass
  // through the condition.
  struct Case {
    const char* name;
    Value data;
    double gravity;
    std::function<void(Level&)> start;
    std::function<bool(Level&)> expected;
  };
  auto touching = [](Level& w) { return w.body("A")->isTouching(phys::ContactKind::Collision); };
  const std::vector<Case> cases = {
      {"CollisionAny", Value::object({{"subtype", "CollisionAny"}}), 0,
       [](Level& w) { w.body("A")->setVelocity({600, 0}); }, touching},
      {"CrushFactor", Value::object({{"subtype", "CrushFactor"}, {"crushFactor", 100}}), 600, nullptr,
       [](Level& w) { return w.body("A")->crushFactor() > 100; }},
      {"TotalContactsImpulse", Value::object({{"subtype", "TotalContactsImpulse"}, {"totalContactsImpulse", 50}}),
       600, nullptr, [](Level& w) { return w.body("A")->totalContactImpulse().length() > 50; }},
      {"DistanceFromInit", Value::object({{"subtype", "DistanceFromInit"}, {"distanceFromInit", 20}}), 0,
       [](Level& w) { w.body("A")->setVelocity({120, 0}); },
       [](Level& w) {
         const rt::Point p = w.body("A")->position(), start = w.bodyPart("A")->getBodyInitPosition();
         return std::hypot(p.x - start.x, p.y - start.y) >= 20;
       }},
      {"VelocityWithAngularVelocityRatio",
       Value::object({{"subtype", "VelocityWithAngularVelocityRatio"}, {"velocityWithAngularVelocityRatio", 10}}), 0,
       [](Level& w) {
         w.body("A")->setVelocity({10, 0});
         w.body("A")->setAngularVelocity(2);
       },
       [](Level& w) {
         const auto& b = w.body("A");
         // The speed has no sign but the spin does, so a negative spin makes the ratio negative.
         // Here it is 10 / 2 = 5, inside 0 .. 10 from the first frame after the start.
         const double r = std::hypot(b->velocity().x, b->velocity().y) / b->angularVelocity();
         return 0 <= r && r <= 10;
       }},
      {"PositionXLowerThan", Value::object({{"subtype", "PositionXLowerThan"}, {"positionXLowerThan", "W"}}), 0,
       [](Level& w) { w.body("A")->setVelocity({600, 0}); },
       [](Level& w) { return w.body("A")->position().x < w.body("W")->position().x; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A sits on the static W under gravity, or slides into it without.
    const bool falling = c.gravity > 0;
    // Under gravity A's lower edge, -15 + 10, meets the upper edge of W at -5, so A rests on it
    // from the start. Without gravity the gap between A and W is 80: at 600 a second they touch
    // after about 8 frames, well within the 90.
    std::vector<Value> level = {
        box("A", falling ? 0 : -100, falling ? -15 : 0, 10),
        box("W", 0, 0, falling ? 5 : 10, "STATIC"),
        condition("C", join(c.data, Value::object({{"cuid", ids({"A"})}, {"isEqualTo", true}}))),
    };
    // T starts 10 above A and, with its density of 50, falls on it and presses it against W. This
    // adds to the load that the crush and impulse thresholds measure.
    if (falling) level.insert(level.begin() + 1, box("T", 0, -45, 10, "DYNAMIC", Value::object({{"density", 50}})));
    Level w(level, c.gravity);
    if (c.start) c.start(w);
    bool everTrue = false, everFalse = false;
    for (int f = 0; f < 90; ++f) {
      w.frame();
      // Both sides are read after the frame, so a condition that looked at the bodies before the
      // step would be one frame late and fail where the answer changes.
      ASSERT_EQ(w.cond("C")->getState(), c.expected(w)) << "frame " << f;
      (w.cond("C")->getState() ? everTrue : everFalse) = true;
    }
    // Rules out a match between two answers that stay false throughout.
    EXPECT_TRUE(everTrue);
  }
}

TEST(VektPartCondition, RatioTestAndItsSigns) {
  struct Case {
    double vx, w, threshold;
    bool expected;
  };
  // The sign of the threshold picks the side: 5 accepts 0 .. 5, and -5 accepts -5 .. 0. The ratio
  // is speed over spin, so 10 and -4 give -2.5, which the threshold 5 refuses and -5 accepts.
  const std::vector<Case> cases = {
      {0, 3, 5, true},     // spinning in place: 0 is within any threshold
      {0, -3, -5, true},
      {10, 0, 5, false},   // no spin: never
      {10, 4, 5, true},    // 2.5
      {10, -4, 5, false},  // -2.5 is outside 0 .. 5
      {10, -4, -5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << " " << c.w << " " << c.threshold);
    Level w({box("A", 0, 0),
             condition("C", Value::object({{"subtype", "VelocityWithAngularVelocityRatio"},
                                           {"velocityWithAngularVelocityRatio", c.threshold},
                                           {"cuid", ids({"A"})},
                                           {"isEqualTo", true}}))});
    w.body("A")->setVelocity({c.vx, 0});
    w.body("A")->setAngularVelocity(c.w);
    // The load's frame was judged with the body at rest, so the condition needs one more frame to
    // see the new velocities.
    w.frame();
    EXPECT_EQ(w.cond("C")->getState(), c.expected);
  }
}

// Links that combine: conditions of fixed states under All / OR and isEqualTo.
TEST(VektPartCondition, CombiningByAllOrAndTheComparedValue) {
  struct Case {
    const char* type;
    Value equalTo;
    std::vector<bool> links;
    bool expected;
  };
  // The number 1 counts as true, any other number as false.
  const std::vector<Case> cases = {
      {"All", true, {true, true}, true},    {"All", true, {true, false}, false},
      {"Any", true, {false, true}, true},   {"Any", true, {false, false}, false},
      {"All", false, {false, false}, true}, {"Any", false, {true, false}, true},
      {"All", true, {}, true},              {"Any", true, {}, false},
      {"All", 1, {true, true}, true},       {"All", 2, {false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " isEqualTo " << c.equalTo.toText() << " " << c.links.size());
    std::vector<Value> level;
    Value links = Value::array();
    // The links are constants of priority 1 and C has priority 5, so C reads their states of the
    // same frame and the load's own frame is enough to judge it.
    for (size_t i = 0; i < c.links.size(); ++i) {
      const std::string uid = "L" + std::to_string(i);
      level.push_back(constant(uid, c.links[i]));
      links.push(uid);
    }
    // A uid that no part has is added to every list and must count for nothing. If it counted as a
    // false link, All over no links would turn false in the case that expects true.
    links.push("missing");
    // Each link is compared with isEqualTo before the results are combined: Any with false over
    // {true, false} is true because one link is false.
    level.push_back(condition("C", Value::object({{"subtype", "Condition"},
                                                  {"conditionType", c.type},
                                                  {"isEqualTo", c.equalTo},
                                                  {"cuid", links},
                                                  {"priority", 5}})));
    Level w(level);
    EXPECT_EQ(w.cond("C")->getState(), c.expected);
  }
}

// B (priority 2) reads A of this frame; A (priority 1) reads B of the last.
TEST(VektPartCondition, PriorityDecidesWhichFrameALinkIsReadFrom) {
  Level w({condition("B", Value::object({{"subtype", "Condition"}, {"cuid", ids({"A"})}, {"isEqualTo", true},
                                         {"priority", 2}})),
           condition("A", Value::object({{"subtype", "Condition"}, {"cuid", ids({"B"})}, {"isEqualTo", false},
                                         {"priority", 1}}))});
  // Frame 1: A reads B false -> true; B reads A true -> true. Frame 2: A
  // reads B true -> false; B reads false.
  EXPECT_TRUE(w.cond("A")->getState());
  EXPECT_TRUE(w.cond("B")->getState());
  w.frame();
  EXPECT_FALSE(w.cond("A")->getState());
  EXPECT_FALSE(w.cond("B")->getState());
  // B comes first in the level, so A at the front shows that the list is ordered by priority and
  // not by the order of loading.
  EXPECT_EQ(w.parts().getCNList()[0]->getUniqueID(), "A");
}

TEST(VektPartCondition, SelfDestructsTheFrameAfterATrueFrameAndKeepsAnsweringTrue) {
  Level s({condition("C", Value::object({{"subtype", "Condition"},
                                         {"conditionType", "All"},
                                         {"selfDestructOnTrue", true},
                                         {"playSoundOnTrue", "ding"}}))},
          0, host());
  // Kept here because the level drops the part in the next frame, after which cond would return
  // null.
  auto c = s.cond("C");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->getState());
  ASSERT_EQ(s.sounds.size(), 1u);
  EXPECT_EQ(s.sounds[0][0].toText(), "ding");
  s.frame();
  // The part goes before it can play again, so the sound count stays at 1, while its last state,
  // true, remains readable to a holder of the part.
  EXPECT_FALSE(c->isAlive());
  EXPECT_TRUE(c->getState());
  EXPECT_TRUE(s.parts().getCNList().empty());
  EXPECT_EQ(s.sounds.size(), 1u);
}

TEST(VektPartCondition, SoundOnEveryTrueFrame) {
  Level w({condition("C", Value::object({{"subtype", "Condition"}, {"conditionType", "All"},
                                         {"playSoundOnTrue", "hum"}}))},
          0, host());
  w.frame(59);
  EXPECT_EQ(w.sounds.size(), 60u);
}

TEST(VektPartCondition, JointBreaksAreSeenOnTheFrameOfTheBreakAndWhenThePartGoes) {
  // A breaks under a small force as the bodies fly apart; B is destroyed
  // by hand. OR over isEqualTo false: true once any broke.
  auto weak = Value::object({{"breakUnderForce", true}, {"maxForce", 1}});
  // Nothing pulls on the joints at first, so even a maxForce of 1 holds through the load's frame.
  // Neither condition gives isEqualTo, so a link counts once its joint is gone: C needs one such
  // joint, D needs both.
  Level w({box("P", 0, 0), box("Q", 40, 0), box("R", 200, 0), box("S", 240, 0), pivot("JA", "P", "Q", 20, 0, weak),
           pivot("JB", "R", "S", 220, 0),
           condition("C", Value::object({{"subtype", "JointBreak"}, {"cuid", ids({"JA", "JB"})}})),
           condition("D", Value::object({{"subtype", "JointBreak"}, {"cuid", ids({"JA", "JB"})},
                                         {"conditionType", "All"}}))});
  EXPECT_FALSE(w.cond("C")->getState());
  w.body("Q")->setVelocity({500, 0});
  const auto engineJoint = w.joint("JA")->getConstraint();
  w.frame();
  EXPECT_FALSE(engineJoint->space());  // broke in this frame's step
  EXPECT_TRUE(w.cond("C")->getState());
  EXPECT_FALSE(w.cond("D")->getState());
  w.joint("JB")->destroy();
  w.frame();
  EXPECT_TRUE(w.cond("D")->getState());
}

// Host calls and sends, with a host that records them.
TEST(VektPartCondition, HostAnswersAndSends) {
  // The host's functions have to be in place before the Level is built, because the load links the
  // conditions and its first frame already calls them. The lambdas write to sent and askedWith by
  // reference, so both must live as long as calls can come.
  auto h = host();
  std::vector<std::string> sent;
  Value askedWith;
  h->ExternalCall["game.getID"] = [](const std::vector<Value>&) { return Value("id-7"); };
  // Answers false although All over no links would be true by itself, so a false state shows that
  // the host's answer replaces the condition's own.
  h->ExternalCall["game.answer"] = [&](const std::vector<Value>& a) {
    askedWith = a.at(0);
    return Value(false);
  };
  h->ExternalCall["send"] = [&](const std::vector<Value>& a) {
    // Each argument is followed by a space, so an entry also shows how many were passed: the
    // position arrives as two arguments, "5 7 ", and not as one.
    std::string line;
    for (const auto& v : a) line += v.toText() + " ";
    sent.push_back(line);
    return Value();
  };
  Level w({box("A", 5, 7), box("W", 30, 7, 10, "STATIC"),
           condition("ask", Value::object({{"subtype", "Condition"},
                                           {"conditionType", "All"},
                                           {"useExternalConditionCalls", true},
                                           {"externalCallGetID", "game.getID"},
                                           {"externalCallGetCondition", "game.answer"}})),
           condition("state", Value::object({{"subtype", "Condition"},
                                             {"sendInformation", true},
                                             {"externalCallSend", "send"},
                                             {"useArgument", "conditionState"}})),
           condition("pos", Value::object({{"subtype", "DistanceFromInit"},
                                           {"cuid", ids({"A"})},
                                           {"distanceFromInit", 0},
                                           {"isEqualTo", true},
                                           {"sendInformation", true},
                                           {"externalCallSend", "send"},
                                           {"useArgument", "bodyPositionXY"}})),
           condition("name", Value::object({{"subtype", "DistanceFromInit"},
                                            {"cuid", ids({"A"})},
                                            {"distanceFromInit", 0},
                                            {"isEqualTo", true},
                                            {"sendInformation", true},
                                            {"externalCallSend", "send"},
                                            {"useArgument", "partSubtype"}}))},
          0, h);
  EXPECT_FALSE(w.cond("ask")->getState());  // the host said no
  EXPECT_EQ(askedWith.toText(), "id-7");
  // The state is sent even when it is false. The distance conditions are true at distance 0
  // because the threshold itself counts, and the box has no subtype, so the last one sends
  // undefined.
  EXPECT_EQ(sent, (std::vector<std::string>{"false ", "5 7 ", "undefined "}));
}

// Mend: a host function that does not resolve no longer stops the level
// from linking; the feature is dropped with an error trace naming the part.
TEST(VektPartCondition, UnresolvedHostCallsAreTracedAndDropped) {
  // No host is given, so neither name resolves. The box comes last in the level to show that
  // linking goes on past the two conditions. ask then falls back on All over no links, which is
  // true.
  Level w({condition("ask", Value::object({{"subtype", "Condition"},
                                           {"conditionType", "All"},
                                           {"useExternalConditionCalls", true},
                                           {"externalCallGetCondition", "nowhere.answer"}})),
           condition("tell", Value::object({{"subtype", "Condition"},
                                            {"sendInformation", false},
                                            {"externalCallSend", "nowhere.send"}})),
           box("after", 0, 0)});
  EXPECT_EQ(w.tracesContaining("error: function is not found:nowhere.answer"), 1u);
  EXPECT_EQ(w.tracesContaining("error: function do not exist"), 1u);
  EXPECT_EQ(w.tracesContaining("UID = ask"), 1u);
  EXPECT_TRUE(w.cond("ask")->getState());  // answers by itself
  EXPECT_TRUE(w.body("after"));
  EXPECT_TRUE(w.world->isRunning());
}

// Mend: a destroyed joint still tells its subtype and group name.
TEST(VektPartCondition, ADestroyedJointStillTellsItsSubtypeAndGroupName) {
  auto h = host();
  std::vector<std::string> sent;
  h->ExternalCall["send"] = [&](const std::vector<Value>& a) {
    sent.push_back(a.at(0).toText());
    return Value();
  };
  Level w({box("P", 0, 0), box("Q", 40, 0), pivot("J", "P", "Q", 20, 0, Value::object({{"groupName", "hinges"}})),
           condition("sub", Value::object({{"subtype", "JointBreak"},
                                           {"cuid", ids({"J"})},
                                           {"sendInformation", true},
                                           {"externalCallSend", "send"},
                                           {"useArgument", "partSubtype"}})),
           condition("grp", Value::object({{"subtype", "JointBreak"},
                                           {"cuid", ids({"J"})},
                                           {"sendInformation", true},
                                           {"externalCallSend", "send"},
                                           {"useArgument", "partGroupName"}}))},
          0, h);
  w.joint("J")->destroy();
  w.frame();
  // The load's frame, with the joint still whole, must have sent nothing, or there would be more
  // than two entries. Both values are read from a part that has already been destroyed.
  EXPECT_EQ(sent, (std::vector<std::string>{"PivotJoint", "hinges"}));
}

// ---- keys -----------------------------------------------------------------

struct KeyLevel : Level {
  explicit KeyLevel(const Value& data, std::vector<Value> more = {})
      : Level(withKey(data, std::move(more))) {}
  // Static because it builds the argument for the base class, before the object itself exists. B
  // goes first and K last, with the extra parts between them. Fields in data win over the default
  // cuid. EN is linked in every level; where no such condition is given, the key is not held back.
  static std::vector<Value> withKey(const Value& data, std::vector<Value> more) {
    more.insert(more.begin(), box("B", 0, 0));
    more.push_back(key("K", join(Value::object({{"cuid", ids({"B", "EN"})}}), data)));
    return more;
  }
  rt::Point v() { return body("B")->velocity(); }
  double w() { return body("B")->angularVelocity(); }
};

TEST(VektPartKey, OnePushPerKeyDownAndAHoldWhileDown) {
  // An impulse changes the velocity by impulse / mass, so the mass is read from a level of its own
  // and the expected speeds do not rest on a fixed density.
  const double m = [] {
    KeyLevel probe(Value::object());
    return probe.body("B")->mass();
  }();
  {
    KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseKey", "RIGHT"}, {"impulseValueX", 10}}));
    k.press(rt::Keyboard::RIGHT);
    EXPECT_NEAR(k.v().x, 10 / m, 1e-9);  // at the event
    k.frame(3);
    k.press(rt::Keyboard::RIGHT);  // a repeat pushes again
    EXPECT_NEAR(k.v().x, 20 / m, 1e-9);
    EXPECT_FALSE(k.keyPart("K")->getState());
    k.press(rt::Keyboard::LEFT);
    EXPECT_NEAR(k.v().x, 20 / m, 1e-9);
  }
  {
    KeyLevel k(Value::object(
        {{"subtype", "Impulse"}, {"impulseKey", ""}, {"impulseKeyAlt", "D"}, {"impulseValueY", 5}, {"impulseConstant", true}}));
    k.press(rt::Keyboard::D);
    EXPECT_EQ(k.v().y, 0);  // the hold starts at the next update
    k.frame(4);
    EXPECT_NEAR(k.v().y, 20 / m, 1e-9);
    EXPECT_TRUE(k.keyPart("K")->getState());
    k.press(rt::Keyboard::D, false);
    // The release already counts in this next frame, in which no fifth push is given.
    k.frame();
    EXPECT_NEAR(k.v().y, 20 / m, 1e-9);
    EXPECT_FALSE(k.keyPart("K")->getState());
  }
}

TEST(VektPartKey, BindingsThatNeverMatch) {
  const std::vector<Value> bindings = {
      Value::object({{"impulseKeyAlt", "D"}}),          // no main key
      Value::object({{"impulseKey", "NOT_A_KEY"}}),     // not in the table
      Value::object({{"impulseKey", 68}}),              // a number
  };
  // D is pressed for all three bindings. It is the alternative key of the first one, yet without a
  // main key that binding does not react either.
  for (const Value& b : bindings) {
    KeyLevel k(join(Value::object({{"subtype", "Impulse"}, {"impulseValueX", 10}}), b));
    k.press(rt::Keyboard::D);
    EXPECT_EQ(k.v().x, 0) << b.toText();
  }
}

TEST(VektPartKey, PushesOnlyBelowTheSpeedLimitUnlessTheyBrake) {
  struct Case {
    double vx, vy, push;
    bool applied;
  };
  // velocityMax 50: along or across a fast motion nothing, against it always;
  // only a speed below the limit takes a push along it, and 50 is not below.
  const std::vector<Case> cases = {
      {60, 0, 10, false}, {0, 60, 10, false}, {60, 0, -10, true}, {40, 0, 10, true}, {50, 0, 10, false}};
  for (const Case& c : cases) {
    KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseKey", "SPACE"}, {"impulseValueX", c.push},
                              {"velocityMax", 50}}));
    k.body("B")->setVelocity({c.vx, c.vy});
    k.press(rt::Keyboard::SPACE);
    // The push works at the key event, so the velocities are compared with no frame in between.
    // The whole speed counts against the limit, not only the part along the push: that is why (0,
    // 60) refuses a push along x.
    EXPECT_EQ(k.v().x != c.vx, c.applied) << "a push of " << c.push << " at the velocity (" << c.vx << ", " << c.vy
                                          << ") against a speed limit of 50";
  }
}

TEST(VektPartKey, RotationalPushTurnsWithTheBody) {
  KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseKey", "SPACE"}, {"impulseValueX", 10},
                            {"rotational", true}}));
  // At a quarter turn the push (10, 0) becomes (0, 10). The cosine of pi / 2 is not exactly zero
  // in floating point, hence the tolerance on x.
  k.body("B")->setRotation(std::numbers::pi / 2);
  k.press(rt::Keyboard::SPACE);
  EXPECT_NEAR(k.v().x, 0, 1e-9);
  EXPECT_GT(k.v().y, 0);
}

TEST(VektPartKey, AngularPushScalesWithTheSpin) {
  struct Case {
    double spin, expected;
  };
  // max 10, min 2, limit 20.
  const std::vector<Case> cases = {{0, 10}, {10, 6}, {20, 0}, {25, 0}, {-5, 10}};
  // Below the limit the push falls in a straight line from max towards min: at 10 of 20 it is 10 -
  // (10 - 2) * 0.5 = 6. At 20 the line would give 2, but from the limit on no push is given. A
  // spin against the push gets the full max.
  for (const Case& c : cases) {
    KeyLevel k(Value::object({{"subtype", "AngularImpulse"}, {"angularImpulseKey", "UP"},
                              {"angularImpulseValueMax", 10}, {"angularImpulseValueMin", 2}}));
    const double moment = k.body("B")->moment();
    k.body("B")->setAngularVelocity(c.spin);
    k.press(rt::Keyboard::UP);
    EXPECT_NEAR((k.w() - c.spin) * moment, c.expected, 1e-6) << c.spin;
  }
}

TEST(VektPartKey, AHeldSpinRisesToItsLimitAndStaysThere) {
  KeyLevel k(Value::object({{"subtype", "AngularImpulse"}, {"angularImpulseKey", "LEFT"},
                            {"angularImpulseValueMax", -2000}, {"angularImpulseValueMin", -500},
                            {"angularVelocityMax", 6}, {"angularImpulseConstant", true}}));
  k.press(rt::Keyboard::LEFT);
  double fastest = 0;
  for (int f = 0; f < 240; ++f) {
    k.frame();
    fastest = std::min(fastest, k.w());
  }
  // Each push is at most 2000 / moment; none is given at -6 or beyond.
  const double push = 2000 / k.body("B")->moment();
  EXPECT_LT(k.w(), -6 + 1e-9);
  // A push is given as long as the spin has not reached -6, so the last one may carry it past the
  // limit, but by less than one full push.
  EXPECT_GE(fastest, -6 - push);
  EXPECT_TRUE(k.keyPart("K")->getState());
}

TEST(VektPartKey, TheEnablingConditionHoldsAPushOffAndItResumes) {
  // EN is true while the "Condition" key G is down.
  KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseKey", "RIGHT"}, {"impulseValueX", 1},
                            {"impulseConstant", true}}),
             {key("G", Value::object({{"subtype", "Condition"}, {"conditionKeyAlt", "G"}})),
              condition("EN", Value::object({{"subtype", "Condition"}, {"cuid", ids({"G"})}, {"isEqualTo", true}}))});
  // RIGHT goes down while EN is false and is not pressed again, so the push that follows G shows
  // that the key remembered being held.
  k.press(rt::Keyboard::RIGHT);
  k.frame(3);
  EXPECT_EQ(k.v().x, 0);
  EXPECT_FALSE(k.keyPart("K")->getState());
  k.press(rt::Keyboard::G);
  k.frame();  // EN turns true in this frame, then K resumes and pushes
  EXPECT_GT(k.v().x, 0);
  EXPECT_TRUE(k.keyPart("K")->getState());
  const double before = k.v().x;
  k.loseFocus();  // lets go of everything
  EXPECT_FALSE(k.keyPart("G")->getState());
  k.frame(2);
  EXPECT_EQ(k.v().x, before);
  EXPECT_FALSE(k.keyPart("K")->getState());
}

// A focus loss reaches every key through the world: held pushes and spins
// stop, and a condition key goes up.
TEST(VektPartKey, AFocusLossLetsGoOfEveryHeldKey) {
  KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseKey", "RIGHT"}, {"impulseValueX", 1},
                            {"impulseConstant", true}}),
             {key("S", Value::object({{"subtype", "AngularImpulse"}, {"cuid", ids({"B"})}, {"angularImpulseKey", "UP"},
                                      {"angularImpulseValueMax", 1}, {"angularImpulseValueMin", 1},
                                      {"angularVelocityMax", 100}, {"angularImpulseConstant", true}})),
              key("G", Value::object({{"subtype", "Condition"}, {"conditionKey", "G"}}))});
  for (uint32_t code : {rt::Keyboard::RIGHT, rt::Keyboard::UP, rt::Keyboard::G}) k.press(code);
  k.frame();
  // These three make sure that each key was really active; otherwise the checks after the focus
  // loss would pass without showing anything.
  ASSERT_GT(k.v().x, 0);
  ASSERT_GT(k.w(), 0);
  ASSERT_TRUE(k.keyPart("G")->getState());
  k.loseFocus();
  const rt::Point v = k.v();
  const double w = k.w();
  k.frame(2);
  EXPECT_EQ(k.v().x, v.x) << "a held push went on after the focus was lost";
  EXPECT_EQ(k.w(), w) << "a held spin went on after the focus was lost";
  EXPECT_FALSE(k.keyPart("G")->getState()) << "a condition key stayed down after the focus was lost";
  EXPECT_FALSE(k.keyPart("K")->getState());
  EXPECT_FALSE(k.keyPart("S")->getState());
}

TEST(VektPartKey, SettingsAreOverriddenByNameAndOtherNamesTraced) {
  KeyLevel k(Value::object({{"subtype", "Impulse"}, {"impulseValueX", 3}}));
  auto key = k.keyPart("K");
  EXPECT_EQ(key->getImpulseValueX(), 3);
  key->overrideKeyPropertyValue("velocityMax", 7);
  key->overrideKeyPropertyValue("speed", 7);
  EXPECT_EQ(key->getVelocityMax(), 7);
  EXPECT_EQ(k.tracesContaining("warning: property - speed, does not exist in VektPartKey"), 1u);
}

}  // namespace

namespace {

// A box resting on the ground falls asleep; the body tests then answer as
// the flags say, without asking the engine.
TEST(VektPartCondition, ASleepingBodyCountsAsCollidingOnlyWhenTheFlagSaysSo) {
  auto on = [](const char* subtype, Value extra = Value::object()) {
    return join(Value::object({{"subtype", subtype}, {"cuid", ids({"A"})}, {"isEqualTo", true}}), extra);
  };
  // A's lower edge and the upper edge of W are both at -5, so A rests on W from the start. An
  // impulse threshold of 0 is passed by any contact load, so the later false comes from the sleep
  // and not from a weak contact.
  Level w({box("A", 0, -15, 10), box("W", 0, 0, 5, "STATIC"), condition("plain", on("CollisionAny")),
           condition("sleepy", on("CollisionAny", Value::object({{"sleepingCountsAsCollision", true}}))),
           condition("impulse", on("TotalContactsImpulse", Value::object({{"totalContactsImpulse", 0}})))},
          600);
  w.space().setSleepIdleTime(0.2);
  // Five frames are 5/60 of a second, less than the idle time of 0.2, so A is still awake and the
  // engine's contacts decide.
  w.frame(5);
  ASSERT_FALSE(w.body("A")->isSleeping());
  EXPECT_TRUE(w.cond("plain")->getState());
  EXPECT_TRUE(w.cond("impulse")->getState());
  // Bounded, so a body that never falls asleep fails the assertion below instead of looping for
  // ever.
  for (int f = 0; f < 300 && !w.body("A")->isSleeping(); ++f) w.frame();
  ASSERT_TRUE(w.body("A")->isSleeping());
  // One full frame with A already asleep, so the states below are those of a sleeping body.
  w.frame();
  EXPECT_FALSE(w.cond("plain")->getState());
  EXPECT_TRUE(w.cond("sleepy")->getState());
  EXPECT_FALSE(w.cond("impulse")->getState());
}

}  // namespace
