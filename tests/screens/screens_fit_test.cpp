// Every button of every screen stands wholly inside the used area, at one
// device size of each of the twelve screen shapes and one wider than the
// widest: the game-end pop-up's store buttons beside it above all, which the
// layout puts against the pop-up's sides, out towards the screen's edges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Global.h"
#include "game/Assets.h"
#include "runtime/numbers.h"
#include "screens_test.h"
#include "store/GameSaveFile.h"

namespace {

struct Device {
  int width, height;
  int ratioID;  // the shape it snaps to
};

// The visible buttons under the container, the container's own included.
void visibleButtons(const rt::DisplayObject& object, std::vector<const BitmapButton*>& out) {
  if (!object.visible()) return;
  if (const auto* button = dynamic_cast<const BitmapButton*>(&object)) out.push_back(button);
  if (const auto* box = dynamic_cast<const rt::DisplayObjectContainer*>(&object)) {
    for (const auto& child : box->children()) visibleButtons(*child, out);
  }
}

class ScreensFit : public ::testing::TestWithParam<Device> {};

TEST_P(ScreensFit, EveryButtonStandsWhollyInsideTheUsedArea) {
  const Device device = GetParam();
  Screens p(device.width, device.height);
  ASSERT_TRUE(p.ready());
  MorvaneMenu& m = p.menu();
  ASSERT_EQ(p.game().GSF->assets->getRatioID(), device.ratioID);
  // The used area, less the layout's 2 pixels at each side.
  const double W = Global::stageWidth, H = Global::stageHeight;
  const double mx = rt::roundHalfUp((W - Global::usedStageWidth) / 2);
  const double my = rt::roundHalfUp((H - Global::usedStageHeight) / 2);
  const double left = mx + 2, right = W - mx - 2, top = my + 2, bottom = H - my - 2;

  auto checkScreen = [&](const char* name, std::vector<const rt::DisplayObject*> parts) {
    std::vector<const BitmapButton*> buttons;
    for (const auto* part : parts) visibleButtons(*part, buttons);
    EXPECT_FALSE(buttons.empty()) << name;
    for (const BitmapButton* button : buttons) {
      const rt::Rect r = button->getBounds(&p.stage());
      EXPECT_TRUE(r.x >= left - 0.5 && r.x + r.width <= right + 0.5 && r.y >= top - 0.5 && r.y + r.height <= bottom + 0.5)
          << name << ": a button at (" << r.x << ", " << r.y << ") " << r.width << " x " << r.height
          << " leaves the used area (" << left << ", " << top << ") to (" << right << ", " << bottom << ")";
    }
  };
  checkScreen("start menu", {m.startMenuContainer.get(), m.muteContainer.get()});
  p.clickOn(*m.playButton);
  checkScreen("gameplay", {m.inGameContainer.get()});
  const struct {
    const char* name;
    std::function<void()> show;
    const rt::DisplayObject* popUp;
  } popUps[] = {
      {"pause pop-up", [&] { m.showPauseMenu(); }, m.pauseScreenContainer.get()},
      {"level-complete pop-up", [&] { m.showNextLevelMenu(); }, m.interLevelContainer.get()},
      {"game-end pop-up", [&] { m.showEndMenu(); }, m.gameEndContainer.get()},
  };
  for (const auto& popUp : popUps) {
    popUp.show();
    p.settle();
    checkScreen(popUp.name, {popUp.popUp, m.muteContainer.get()});
  }
  if constexpr (!CONFIG::android) {
    EXPECT_TRUE(m.iosEndButton->stage() && m.androidEndButton->stage());
  }
  // The level select's own buttons and its first pack, the one on the screen.
  m.showLevelSelectMenu();
  p.settle();
  checkScreen("level select", {m.backButton.get(), m.backToStartMenuButton.get(), m.arrowNextButton.get(),
                               m.arrowPreviousButton.get(), m.levelSelectPackContainers[0].get()});
}

INSTANTIATE_TEST_SUITE_P(EveryScreenShape, ScreensFit,
                         ::testing::Values(Device{640, 480, 0}, Device{960, 640, 1}, Device{1216, 800, 2},
                                           Device{1120, 720, 3}, Device{1000, 640, 4}, Device{1280, 800, 5},
                                           Device{800, 480, 6}, Device{1024, 600, 7}, Device{1136, 640, 8},
                                           Device{1280, 720, 9}, Device{1334, 750, 10}, Device{864, 480, 11},
                                           Device{1600, 720, 11}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
