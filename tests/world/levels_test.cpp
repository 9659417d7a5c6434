// Every built-in level loaded by the world through the body and joint parts,
// then run for 600 frames with no input as the puzzle runs its space: every
// body stays finite and at rest, every pivot joined.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "builtin_world.h"
#include "physics/space.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartList.h"

namespace {

constexpr int kFrames = 600;

bool finite(rt::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The distance in world coordinates between the two points a pivot should hold together. A NaN gap
// has to become a large number: std::max(worst, NaN) returns worst, so a joint that blew up would
// otherwise go unnoticed.
double anchorGap(const phys::Joint& j) {
  const double gap = (j.bodyA()->localToWorld(j.anchorA()) - j.bodyB()->localToWorld(j.anchorB())).length();
  return std::isfinite(gap) ? gap : 1e9;
}

TEST(BuiltInLevels, BodiesAndPivotsStayJoinedAndAtRest) {
  BuiltInWorld host;
  PhysicsWorld& world = *host.world;
  // One world serves all 64 slots, so each load also has to replace the level before it without
  // leftovers.
  for (int slot = 0; slot < 64; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    // Clearing first means that the lines turned into failures below come from this load alone.
    host.trace.clear();
    world.loadLevel("level", slot);
    VektPartList& parts = world.getVektPartList();
    ASSERT_GE(parts.getBList().size(), 3u);  // the template and at least two parts
    ASSERT_FALSE(parts.getCList().empty());
    for (const auto& line : host.trace.lines()) ADD_FAILURE() << line;

    struct Start {
      rt::Point at;
      double angle;
    };
    // Raw pointers serve as keys because the part list keeps the bodies alive while this slot
    // runs.
    std::map<const VektPartBody*, Start> start;
    for (const auto& body : parts.getBList()) {
      ASSERT_TRUE(body->isAlive());
      ASSERT_EQ(body->getBody()->space(), &world.getSpace()) << body->getUniqueID();
      start[body.get()] = {body->getBody()->position(), body->getBody()->rotation()};
    }
    for (const auto& joint : parts.getCList()) {
      ASSERT_TRUE(joint->getConstraint()) << joint->getUniqueID();
      EXPECT_EQ(joint->getConstraint()->kind(), phys::JointKind::Pivot) << joint->getUniqueID();
      ASSERT_EQ(joint->getConstraint()->space(), &world.getSpace()) << joint->getUniqueID();
      ASSERT_TRUE(joint->vektBody1 && joint->vektBody2) << joint->getUniqueID();
    }

    // The largest gap over all joints and all frames, so a pivot that opens for a moment and
    // closes again still counts.
    double worstGap = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      world.update();
      for (const auto& joint : parts.getCList()) worstGap = std::max(worstGap, anchorGap(*joint->getConstraint()));
    }
    EXPECT_LT(worstGap, 1);
    for (const auto& body : parts.getBList()) {
      const phys::Body& b = *body->getBody();
      ASSERT_TRUE(finite(b.position()) && std::isfinite(b.rotation())) << body->getUniqueID();
      // Drift is measured from the pose right after loading, not from frame to frame, so a slow
      // creep adds up over the 600 frames and fails. The speed limits below catch a body that is
      // still moving at the end.
      EXPECT_LT((b.position() - start[body.get()].at).length(), 0.5) << body->getUniqueID();
      EXPECT_LT(std::fabs(b.rotation() - start[body.get()].angle), 0.01) << body->getUniqueID();
      EXPECT_LT(b.velocity().length(), 0.01) << body->getUniqueID();
      EXPECT_LT(std::fabs(b.angularVelocity()), 0.001) << body->getUniqueID();
    }
  }
  world.clearLevel();
  EXPECT_TRUE(world.getSpace().joints().size() <= 1u);  // the drag joint alone
}

}  // namespace
