// Golden pictures of the screens as the program draws them, at two phone
// sizes (the twelve screen shapes are checked by the buttons' bounds, in
// screens_fit_test.cpp). The level select is the same in both editions; the other screens
// differ by their store and More Games buttons, so each edition has its own.
#include <gtest/gtest.h>

#include <string>

#include "screens_test.h"
#include "support/golden.h"

namespace {

rt::PixelBuffer capture(const Scenario& s) { return testsupport::copyFrame(s.backend->lastFrame()); }

class ScreensGolden : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreensGolden, StartGameplayPopUpsAndLevelSelect) {
  const auto [width, height] = GetParam();
  Screens p(width, height);
  ASSERT_TRUE(p.ready());
  MorvaneMenu& m = p.menu();
  const std::string prefix = std::string("screens/") + (CONFIG::android ? "android-" : "web-") +
                             std::to_string(width) + "x" + std::to_string(height) + "-";
  // The pointer rests where no button is, so none shows its hover picture.
  auto shoot = [&](const char* name) {
    p.s.move(width / 2, height - 1);
    p.step(2);
    EXPECT_GOLDEN(capture(p.s), prefix + name, 2);
  };

  shoot("start");
  p.clickOn(*m.playButton);
  // The tutorial stands still in the middle of its drag.
  p.step(45);
  m.tutorialAnimation->gotoAndStop(54);
  shoot("gameplay");
  p.clickOn(*m.pauseButton);
  p.settle();
  shoot("pause");
  p.clickOn(*m.resumeButton);
  p.settle();
  p.game().endlevel();
  p.settle();
  shoot("complete");
  if constexpr (!CONFIG::android) {
    p.clickOn(*m.selectButton);
    p.settle();
    shoot("select");
  }
  // The game-end pop-up, with the web edition's store buttons at its sides.
  m.showEndMenu();
  p.settle();
  shoot("end");
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreensGolden,
                         ::testing::Values(std::pair{1334, 750}, std::pair{960, 640}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
