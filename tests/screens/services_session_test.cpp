// What each edition tells the outside services over one scripted session:
// start, Play, levels 1 to 4 won, More Games from the pop-up between levels,
// level 60 won and the game's end. Presses go through the real buttons; the
// levels end through the controller's endlevel, as the puzzle ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "build_config.h"
#include "game/QuindleAPI.h"
#include "game/TallyoWrapper.h"
#include "runtime/trace.h"
#include "screens_test.h"
#include "support/recording_services.h"

namespace {

// An ad network whose cache requests are filled at once, as a good
// connection would fill them.
class PromptAds : public RecordingAds {
 public:
  using RecordingAds::RecordingAds;
  void cacheInterstitial(const std::string& l) override {
    RecordingAds::cacheInterstitial(l);
    ready = l;
  }
  void cacheMoreApps() override {
    RecordingAds::cacheMoreApps();
    moreAppsReady = true;
  }
  void showMoreApps() override {
    RecordingAds::showMoreApps();
    moreAppsReady = false;
  }
};

class ServicesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = {services::adNetwork(), services::analytics(), services::portalNetwork()};
    savedFactory = services::portalModuleFactory();
    // The portal's module, loaded from a file of ours by the real loading road.
    std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
    QuindleAPI::settings.portalHost = "api.portal.test";
    QuindleAPI::settings.defaultModuleAddress = std::string(MORVANIS_TEST_OUTPUT_DIR) + "/session-module.bin";
    if (std::FILE* f = std::fopen(QuindleAPI::settings.defaultModuleAddress.c_str(), "wb")) {
      std::fputs("module", f);
      std::fclose(f);
    }
    services::portalModuleFactory() = [this](const rt::LoadedFile&) { return std::make_shared<RecordingPortal>(log); };
  }
  void TearDown() override {
    p.reset();
    std::tie(services::adNetwork(), services::analytics(), services::portalNetwork()) = saved;
    services::portalModuleFactory() = savedFactory;
    QuindleAPI::settings = QuindleAPI::Settings();
  }
  void start() {
    p = std::make_unique<Screens>(1334, 750, [this] {
      services::adNetwork() = std::make_shared<PromptAds>(log);
      services::analytics() = std::make_shared<RecordingAnalytics>(log);
      services::portalNetwork() = std::make_shared<RecordingPortal>(log);
    });
    ASSERT_TRUE(p->ready());
  }
  // Ends the running level as the puzzle does, and lets the pop-up come in.
  void win() {
    p->game().endlevel();
    p->settle();
  }
  // The lines that a filter keeps, in order.
  Log only(const std::string& part) const {
    Log out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return out;
  }

  Log log;
  std::unique_ptr<Screens> p;
  std::tuple<std::shared_ptr<services::AdNetwork>, std::shared_ptr<services::Analytics>,
             std::shared_ptr<services::PortalNetwork>>
      saved;
  services::PortalModuleFactory savedFactory;
};

TEST_F(ServicesSession, EachEditionSendsWhatItShouldAtTheFixedPoints) {
  start();
  MorvaneMenu& m = p->menu();
  p->clickOn(*m.playButton);
  win();  // level 1
  for (int n = 2; n <= 4; ++n) {
    p->clickOn(*m.nextButton);
    win();
  }
  p->clickOn(*m.moreGamesInterButton);
  p->game().loadLevel("level", 59);
  p->step();
  win();

  const std::string platform = CONFIG::android ? "Android" : "Web";
  const std::string kind = CONFIG::android ? " screen " : " page ";
  Log pages;
  for (const char* page : {"", "MainMenu", "Play", "Level 1 Completed", "Level 2 Completed", "Level 3 Completed",
                           "Level 4 Completed", "Level 60 Completed"}) {
    for (const std::string& id : TallyoWrapper::trackerIds()) pages.push_back(id + kind + "/" + platform + "/" + page);
  }
  EXPECT_EQ(only(kind + "/"), pages);
  Log clicks;
  for (const std::string& id : TallyoWrapper::trackerIds()) clicks.push_back(id + " event " + platform + "/More Games Click");
  EXPECT_EQ(only(" event "), clicks);

  if constexpr (CONFIG::android) {
    // An interstitial after every even level and after the last, each one
    // cached before; the more-apps page from the pop-up's button.
    EXPECT_EQ(only("show "), (Log{"show Level Win", "show Level Win", "show more apps", "show Game Over"}));
    // Before level 60 and, once shown, the next one at once.
    EXPECT_EQ(only("cache Game Over"), (Log{"cache Game Over", "cache Game Over"}));
    EXPECT_TRUE(only("submit ").empty());
    EXPECT_TRUE(only("post ").empty());
  } else {
    EXPECT_TRUE(only("show ").empty());
    EXPECT_TRUE(only("cache ").empty());
    // Both portal statistics after every level, with the level's number.
    EXPECT_EQ(only("post "), (Log{"post Level=1", "post Level=2", "post Level=3", "post Level=4", "post Level=60"}));
    EXPECT_EQ(only("submit "), (Log{"submit Levels Completed=1", "submit Levels Completed=2",
                                    "submit Levels Completed=3", "submit Levels Completed=4",
                                    "submit Levels Completed=60"}));
    EXPECT_EQ(only("connect").size(), 1u);
  }
}

}  // namespace
