// The behaviour kinds together on one level, 600 frames headless.
#include <gtest/gtest.h>

#include <cmath>

#include "world_parts/behaviour_scenario.h"

namespace {

using namespace behaviour;

TEST(BehaviourScenario, TheKeyDrivenPlayerKnocksTheCrateAwayWithTheCameraFollowing) {
  auto w = scenario();
  const auto crate = w->bodyPart("C");
  const auto crateBody = crate->getBody();
  const auto player = w->body("P");
  w->press(rt::Keyboard::RIGHT);
  int touchedAt = -1, removedAt = -1;
  double topSpeed = 0;
  for (int f = 0; f < 600; ++f) {
    const bool wasAlive = crate->isAlive();
    w->frame();
    // The step that first pushes the crate is the step of the collision.
    if (touchedAt < 0 && crateBody->velocity().x > 0) touchedAt = f;
    if (wasAlive && !crate->isAlive()) removedAt = f;
    topSpeed = std::max(topSpeed, player->velocity().x);
    // The view keeps the player on screen all the way.
    const rt::Point onScreen = w->world->getViewMatrix().transformPoint(player->position());
    ASSERT_GT(onScreen.x, 0) << "frame " << f;
    ASSERT_LT(onScreen.x, 640) << "frame " << f;
    ASSERT_NEAR(onScreen.y, 240, 1e-3);
  }
  // The crate went in the frame the player reached it, with one "crash" at
  // the crate's place.
  ASSERT_GE(touchedAt, 0);
  EXPECT_EQ(removedAt, touchedAt);
  ASSERT_EQ(w->sounds.size(), 1u);
  EXPECT_EQ(w->sounds[0][0].toText(), "crash");
  EXPECT_NEAR(w->sounds[0][2].toNumber(), 400, 20);
  EXPECT_TRUE(w->parts().getAList().empty());
  EXPECT_EQ(w->bodyPart("C"), nullptr);
  // Pushes stop at the speed limit: at most one push above it.
  const double push = 4000 / player->mass();
  EXPECT_LE(topSpeed, kScenarioSpeedLimit + push + 1e-9);
  EXPECT_GT(player->position().x, 1000);
  EXPECT_TRUE(w->keyPart("K")->getState());
  // Letting go stops the pushes at the next frame.
  w->press(rt::Keyboard::RIGHT, false);
  w->frame();
  const double coasting = player->velocity().x;
  w->frame(10);
  EXPECT_NEAR(player->velocity().x, coasting, 1e-9);
  EXPECT_FALSE(w->keyPart("K")->getState());
}

}  // namespace
