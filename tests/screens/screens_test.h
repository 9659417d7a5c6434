// The real program, headless, brought to its start menu; the screens are
// then driven through real pointer events on the buttons' stage positions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "frame/Preloader.h"
#include "frame/scenario.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "graphics/BitmapButton.h"
#include "runtime/display/stage.h"
#include "support/recording_services.h"

class Screens {
 public:
  // installServices, when given, puts services of the test's own in place of the recording ones;
  // storage, when given, is the local storage the program starts on.
  explicit Screens(int width = 1334, int height = 750, std::function<void()> installServices = nullptr,
                   std::shared_ptr<rt::RecordStore> storage = nullptr)
      : savedAds(services::adNetwork()),
        savedAnalytics(services::analytics()),
        s({.width = width,
           .height = height,
           .storage = std::move(storage),
           .installServices = [this, own = std::move(installServices)] {
             if (own) return own();
             services::adNetwork() = std::make_shared<RecordingAds>(log);
             services::analytics() = std::make_shared<RecordingAnalytics>(log);
           }}) {
    if constexpr (!CONFIG::android) {
      while (!s.client->preloader()->isPlayButtonShown() && s.frame() < 400) s.step();
      clickOn(*s.client->preloader()->playbt);
    }
    while ((!s.game() || !s.game()->isInitialized()) && s.frame() < 800) s.step();
    if (s.game()) {
      // Count every press that reaches an enabled button, through the hook the screens set.
      hook = BitmapButton::onDownGlobal;
      BitmapButton::onDownGlobal = [this](const std::vector<codec::Value>& args) {
        ++presses;
        if (hook) hook(args);
      };
      // Presses that reach the stage itself, as the physics world hears them.
      stagePresses = stage().addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { ++pressesOnStage; });
    }
  }
  ~Screens() {
    stagePresses.remove();
    BitmapButton::onDownGlobal = hook;
    s.backend.reset();
    s.client.reset();
    services::adNetwork() = savedAds;
    services::analytics() = savedAnalytics;
  }

  // Lines of the services' log that end with the text.
  int logged(const std::string& suffix) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(suffix); }));
  }

  bool ready() const { return s.game() && s.game()->isInitialized(); }
  MorvaneGame& game() const { return *s.game()->ZM; }
  MorvaneMenu& menu() const { return *game().getMorvaneMenu(); }
  rt::Stage& stage() const { return *s.client->stage(); }

  // Presses the middle of the object where it shows on the stage, and runs
  // the frame that delivers the press.
  void clickOn(const rt::DisplayObject& object) {
    const rt::Rect r = object.getBounds(&stage());
    clickAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  void clickAt(double x, double y) {
    s.click(static_cast<int>(x), static_cast<int>(y));
    s.step();
  }
  void step(int frames = 1) { s.step(frames); }
  // Lets a pop-in or pop-out run to its end.
  void settle() { s.step(MorvaneMenu::animateFrameCount); }

  Log log;
  std::shared_ptr<services::AdNetwork> savedAds;
  std::shared_ptr<services::Analytics> savedAnalytics;
  Scenario s;
  int presses = 0;
  int pressesOnStage = 0;

 private:
  BitmapButton::Hook hook;
  rt::ListenerHandle stagePresses;
};

// Which screens are up, as one line, so a failed step shows the whole state.
inline std::string screensUp(const MorvaneMenu& m) {
  std::string up;
  auto add = [&up](bool on, const char* name) {
    if (on) up += up.empty() ? name : std::string(" ") + name;
  };
  add(m.isStartMenuShown(), "start");
  add(m.isGameplayBackgroundShown(), "gameplay");
  add(m.isGameplayShown(), "title");
  add(m.isInGameMenuShown(), "controls");
  add(m.isTutorialShown(), "tutorial");
  add(m.isOverlayShown(), "overlay");
  add(m.isMuteBarShown(), "mute");
  add(m.isInterLevelMenuShown(), "complete");
  add(m.isPauseMenuShown(), "pause");
  add(m.isEndMenuShown(), "end");
  add(m.isLevelSelectShown(), "select");
  return up;
}
