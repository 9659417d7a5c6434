// The reveal of the finished picture: the wipe's length follows the
// picture's diagonal, the fade takes 15 steps, and the end is kept.
#include <gtest/gtest.h>

#include <cmath>

#include "game/puzzle/MorvaneBackPart.h"
#include "graphics/BitmapAnimation.h"
#include "runtime/display/sprite.h"

namespace {

std::vector<rt::Point> square(double side) {
  return {{-side / 2, -side / 2}, {side / 2, -side / 2}, {side / 2, side / 2}, {-side / 2, side / 2}};
}

// The updates the reveal takes to finish, counting the one animateToFront runs.
int revealSteps(double side, double scale) {
  auto over = rt::Sprite::create(), under = rt::Sprite::create();
  MorvaneBackPart back(over, under);
  const auto wood = rt::PixelBuffer::create(8, 8, false, 0xFFC08040u);
  back.addFront(square(side), wood, {}, 320, 240, 0, 0, scale, 4);
  back.addBack(square(side), 0xDBD9CE, {}, 320, 240, 0, 0, scale, 4);
  back.setProperties(320, 240, scale);
  back.showBack();
  back.update();
  EXPECT_FALSE(back.isAnimationsFinished()) << "nothing runs before the reveal";
  EXPECT_FALSE(back.getFront()->getBitmap()) << "the finished picture waits for the reveal";
  back.animateToFront();
  int steps = 1;
  bool fading = false;
  while (!back.isAnimationsFinished() && steps < 1000) {
    fading = fading || back.isAnimation1Finished();
    back.update();
    ++steps;
  }
  EXPECT_TRUE(fading || steps <= 15);
  EXPECT_NEAR(back.getFront()->getScaleX(), 1 / scale, 1e-9) << "the swell is gone at the end";
  EXPECT_EQ(back.getFront()->getBitmap()->colorTransform().redOffset, 0) << "its own colours at the end";
  back.update();
  EXPECT_TRUE(back.isAnimationsFinished()) << "the end is kept";
  back.destroy();
  return steps;
}

TEST(Reveal, TheWipeFollowsTheDiagonalAndTheFadeTakesFifteenSteps) {
  struct Case {
    double side, scale;
  } cases[] = {{100, 1}, {100, 1.3}, {200, 1.5}, {10, 1}};
  for (const Case& c : cases) {
    // The drawing's diagonal, with 5 pixels of room, at the display scale.
    const double w = c.side * c.scale;
    const double D = std::sqrt(2 * (w + 5) * (w + 5));
    const int wipe = static_cast<int>(std::ceil(1.125 * D / 2 / 10.125));
    // The fade's first step shares the frame of the wipe's last.
    EXPECT_EQ(revealSteps(c.side, c.scale), wipe + 14) << c.side << " at " << c.scale;
  }
}

}  // namespace
