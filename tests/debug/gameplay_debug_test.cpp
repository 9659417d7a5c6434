// The gameplay debug tools in the real program: the square that opens the
// window, "complete level", the PNG exports read back against the frame the
// renderer drew, and a golden picture of the open window.
#include <filesystem>

#include "app/Global.h"
#include "debug_window.h"
#include "game/MorvaneSaves.h"
#include "graphics/SaveFileOffer.h"
#include "runtime/trace.h"
#include "support/golden.h"

namespace {

rt::PixelBuffer capture(const Scenario& s) { return testsupport::copyFrame(s.backend->lastFrame()); }

// Exports land in a folder of the test's own.
class GameplayDebugTest : public DebugWindowTest {
 protected:
  void SetUp() override {
    DebugWindowTest::SetUp();
    folder = std::filesystem::path(testsupport::testOutputDir()) / "debug-exports" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SaveFileOffer::setFolder(folder.string());
  }
  void TearDown() override { SaveFileOffer::setFolder(""); }
  // Item i's row, pressed in the middle.
  void clickItem(int item) { click(100, window().mc->y() + rowY(item) + 9); }

  std::filesystem::path folder;
};

TEST_F(GameplayDebugTest, TheInvisibleSquareOpensAndClosesTheWindow) {
  const auto& square = menu().gameplayActivateButton;
  EXPECT_EQ(square->alpha(), 0);
  EXPECT_EQ(square->getRect(&p.stage()), rt::Rect(0, kHeight - 50, 50, 50));
  EXPECT_FALSE(window().mc) << "hidden until the square is clicked";
  click(51, kHeight - 25);
  EXPECT_FALSE(window().mc);
  clickSquare();
  ASSERT_TRUE(window().mc);
  EXPECT_TRUE(window().mc->isOnStage());
  EXPECT_EQ(window().mc->parent(), square->parent()) << "both live in the screens' upper layer";
  clickSquare();
  EXPECT_FALSE(window().mc);
  // It works on every screen the square is not covered on.
  p.clickOn(*menu().playButton);
  clickSquare();
  EXPECT_TRUE(window().mc);
}

TEST_F(GameplayDebugTest, CompleteLevelEndsARunningLevelAndNothingElse) {
  clickSquare();
  rt::TraceCapture trace;
  clickItem(3);
  p.settle();
  EXPECT_EQ(screensUp(menu()), "start mute") << "on the start menu there is no level to complete";
  EXPECT_EQ(p.game().getMorvaneSaves().getLatestCompletedLevel(), -1);
  EXPECT_EQ(trace.lines().back(), "warning: no level running to complete");

  p.clickOn(*menu().playButton);
  ASSERT_TRUE(p.game().isLevelRunning());
  clickSquare();
  clickSquare();
  ASSERT_TRUE(window().mc);
  clickItem(3);
  EXPECT_FALSE(p.game().isLevelRunning());
  p.settle();
  EXPECT_TRUE(menu().isInterLevelMenuShown()) << screensUp(menu());
  EXPECT_EQ(p.game().getMorvaneSaves().getLatestCompletedLevel(), 0);

  // On the level-complete pop-up the level is over: a second press changes nothing.
  rt::MouseEvent e(rt::MouseEvent::CLICK);
  menu().completeLevelClick(e);
  p.settle();
  EXPECT_TRUE(menu().isInterLevelMenuShown());
  EXPECT_EQ(p.game().getLevelNum(), 1);
  EXPECT_EQ(trace.lines().back(), "warning: no level running to complete");
}

TEST_F(GameplayDebugTest, ScreenshotIsTheStageWithoutTheWindow) {
  clickSquare();
  p.step();
  const rt::PixelBuffer frame = capture(p.s);
  clickItem(8);
  const auto shot = testsupport::readPng((folder / "Level0_screenshot.png").string());
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 2048);
  ASSERT_EQ(shot->height(), 1536);
  EXPECT_TRUE(window().mc->isOnStage()) << "the window goes back after the capture";
  // Where the window is, the shot shows what lies under it; everywhere
  // else it is the frame as drawn. Beyond the stage it is transparent.
  // Its outline's outer half reaches into the next pixel.
  rt::Rect win = window().mc->getBounds(&p.stage());
  win.width += 1;
  win.height += 1;
  long differing = 0, underWindow = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inWindow = win.contains({x + 0.5, y + 0.5});
      if (shot->getPixel(x, y) != frame.getPixel(x, y)) ++(inWindow ? underWindow : differing);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(underWindow, 200 * 200);
  EXPECT_EQ(shot->getPixel(kWidth, 0) >> 24, 0u);
  EXPECT_EQ(shot->getPixel(2047, 1535) >> 24, 0u);
  EXPECT_EQ(shot->getPixel(0, kHeight) >> 24, 0u);
}

TEST_F(GameplayDebugTest, GoldenPictureOfTheOpenWindow) {
  clickSquare();
  p.s.move(kWidth / 2, kHeight - 1);
  p.step(2);
  EXPECT_GOLDEN(capture(p.s), "debug/web-1334x750-window", 2);
}

}  // namespace
