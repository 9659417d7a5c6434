// The gameplay debug tools in the real program: the square that opens the
// window, "complete level", the PNG exports read back against the frame the
// renderer drew, and a golden picture of the open window.
#include <cmath>
#include <filesystem>
#include <map>

#include "app/Global.h"
#include "debug_window.h"
#include "game/MorvaneSaves.h"
#include "game/puzzle/MorvaneBackPart.h"
#include "game/puzzle/MorvaneWorld.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/InvalidBitmapData.h"
#include "graphics/SaveFileOffer.h"
#include "world/PhysicsWorld.h"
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
  void clickItem(int item) { click(window().mc->x() + 100, window().mc->y() + rowY(item) + 9); }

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
  // The window as the 1334 x 750 frame shows it, cut to its box (without
  // the outline's outer half), so the menu art around it does not count.
  const rt::PixelBuffer frame = capture(p.s);
  rt::PixelBuffer picture(200, 268, false);
  picture.copyPixels(frame, rt::Rect(0, 0, 200, 268), {0, 0});
  EXPECT_GOLDEN(picture, "debug/web-1334x750-window", 2);
}

}  // namespace

// A level other than the first, whose tutorial pointer would lie over the
// parts on screen, loaded the way the level select loads it.
class LayerExportTest : public GameplayDebugTest {
 protected:
  void SetUp() override {
    GameplayDebugTest::SetUp();
    if (HasFatalFailure()) return;
    p.game().loadLevel("level", kPosition);
    p.step(3);
    ASSERT_TRUE(p.game().isLevelRunning());
    part = p.game().getMorvaneWord()->getCompletionPart();
    ASSERT_TRUE(part);
    clickSquare();
    ASSERT_TRUE(window().mc);
  }
  // "saveAsPNG" with the switches as given, read back.
  std::shared_ptr<rt::PixelBuffer> exportLayers(const char* fileName) {
    clickItem(9);
    return testsupport::readPng((folder / fileName).string());
  }
  rt::Sprite& layer(int n) { return *p.game().getPhysicsWorld()->getLayerSprite(n); }
  // Where the chosen layers show on the stage.
  rt::Rect onStage(std::initializer_list<const rt::DisplayObject*> objects) {
    rt::BoundsBox box;
    for (const auto* o : objects) box.add(o->getBounds(&p.stage()));
    return box.rect();
  }

  static constexpr int kPosition = 4;
  MorvaneBackPart* part = nullptr;
};

TEST_F(LayerExportTest, SilhouetteAndPartsReadBackAsTheyShowOnScreen) {
  Global::varAccess("pngSaveSuffix", 3);
  rt::DisplayObjectContainer* partsParent = layer(3).parent();
  const int partsIndex = partsParent->getChildIndex(layer(3));
  const int hingesIndex = partsParent->getChildIndex(layer(2));
  // The window stands aside so that the frame shows the whole level.
  press(100, 13);
  moveTo(kWidth - 110, kHeight - 300);
  release(kWidth - 110, kHeight - 300);
  p.step();
  const rt::PixelBuffer frame = capture(p.s);
  const rt::Rect level = onStage({part->getBack()->getBitmap().get(), &layer(3), &layer(2)});

  const auto shot = exportLayers("Level5_3.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), static_cast<int>(std::ceil(level.width)) + 20);
  EXPECT_EQ(shot->height(), static_cast<int>(std::ceil(level.height)) + 20);
  // Every opaque pixel of the export is the frame's pixel at the same place
  // of the level, give or take the resampling of a part-pixel offset.
  const int left = static_cast<int>(std::floor(level.x)) - 10, top = static_cast<int>(std::floor(level.y)) - 10;
  long opaque = 0, matching = 0;
  for (int y = 0; y < shot->height(); ++y)
    for (int x = 0; x < shot->width(); ++x) {
      const uint32_t a = shot->getPixel(x, y);
      if (a >> 24 != 255) continue;
      ++opaque;
      const uint32_t b = frame.getPixel(left + x, top + y);
      int worst = 0;
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
      if (worst <= 24) ++matching;
    }
  EXPECT_GT(opaque, 10000);
  EXPECT_GT(matching, opaque * 97 / 100) << matching << " of " << opaque;
  for (int x = 0; x < shot->width(); ++x) EXPECT_EQ(shot->getPixel(x, 5) >> 24, 0u) << "margin at " << x;

  // The play field is as it was, and the level plays on.
  EXPECT_EQ(layer(3).parent(), partsParent);
  EXPECT_EQ(partsParent->getChildIndex(layer(3)), partsIndex);
  EXPECT_EQ(partsParent->getChildIndex(layer(2)), hingesIndex);
  EXPECT_TRUE(part->getBack()->getBitmap()->isOnStage());
  p.step();
  EXPECT_EQ(testsupport::copyFrame(p.s.backend->lastFrame()).getPixel(left + shot->width() / 2, top + shot->height() / 2),
            frame.getPixel(left + shot->width() / 2, top + shot->height() / 2));
  EXPECT_TRUE(p.game().isLevelRunning());
}

TEST_F(LayerExportTest, SwitchesChooseTheLayers) {
  const rt::Rect back = onStage({part->getBack()->getBitmap().get()});
  struct Case {
    bool backOn, partsOn, frontOn;
    int suffix;
  };
  std::map<int, std::shared_ptr<rt::PixelBuffer>> shots;
  for (const Case& c : {Case{true, false, false, 1}, Case{true, true, false, 2}, Case{false, true, true, 3},
                        Case{false, false, false, 4}}) {
    Global::pngIncludeBack = c.backOn;
    Global::pngIncludeParts = c.partsOn;
    Global::pngIncludeFront = c.frontOn;
    Global::pngSaveSuffix = c.suffix;
    shots[c.suffix] = exportLayers(("Level5_" + std::to_string(c.suffix) + ".png").c_str());
    ASSERT_TRUE(shots[c.suffix]) << c.suffix;
  }
  // The silhouette alone, at its size on screen, in a 10-pixel margin.
  EXPECT_EQ(shots[1]->width(), static_cast<int>(std::ceil(back.width)) + 20);
  EXPECT_EQ(shots[1]->height(), static_cast<int>(std::ceil(back.height)) + 20);
  EXPECT_NE(shots[1]->getPixel(shots[1]->width() / 2, shots[1]->height() / 2), shots[2]->getPixel(shots[2]->width() / 2, shots[2]->height() / 2));
  // Each picture is back on its layer; the finished picture went back to
  // hidden, and the reveal shows it there as usual.
  EXPECT_EQ(part->getBack()->getBitmap()->parent(), &layer(5));
  ASSERT_TRUE(part->getFront()->getBitmap());
  EXPECT_FALSE(part->getFront()->getBitmap()->visible());
  EXPECT_EQ(part->getFront()->getBitmap()->parent(), &layer(1));
  part->animateToFront();
  p.step(2);
  EXPECT_TRUE(part->getFront()->getBitmap()->visible());
  EXPECT_TRUE(part->getFront()->getBitmap()->isOnStage());
  // Nothing chosen: the placeholder picture.
  const auto& placeholder = InvalidBitmapData::source()->bitmapData;
  EXPECT_EQ(shots[4]->width(), placeholder->width());
  EXPECT_EQ(shots[4]->height(), placeholder->height());
}

TEST_F(LayerExportTest, NothingToExportOnceTheLevelIsOver) {
  clickItem(3);
  p.settle();
  rt::TraceCapture trace;
  EXPECT_FALSE(exportLayers("Level5_1.png"));
  EXPECT_EQ(trace.lines().back(), "warning: no level pictures to save as Level5_1.png");
}
