// The service facades over recording services: what each edition would send,
// in order, and what it must never send or trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "game/OsvarWrapper.h"
#include "game/PondraWrapper.h"
#include "game/PortalNetworkClient.h"
#include "game/QuindleAPI.h"
#include "game/TallyoWrapper.h"
#include "game/services/AdNetwork.h"
#include "game/services/Analytics.h"
#include "game/services/Portal.h"
#include "runtime/display/sprite.h"
#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "support/recording_services.h"

namespace {

// Puts recording services behind the facades. All three write to the one log, so a test can
// compare the order of calls across services. The facades keep static state and are therefore
// reset before the new services go in.
class Facades : public ::testing::Test {
 protected:
  void SetUp() override {
    PondraWrapper::resetForTests();
    TallyoWrapper::resetForTests();
    PortalNetworkClient::resetForTests();
    OsvarWrapper::resetForTests();
    ads = std::make_shared<RecordingAds>(log);
    analytics = std::make_shared<RecordingAnalytics>(log);
    portal = std::make_shared<RecordingPortal>(log);
    services::adNetwork() = ads;
    services::analytics() = analytics;
    services::portalNetwork() = portal;
  }
  void TearDown() override {
    PondraWrapper::resetForTests();
    TallyoWrapper::resetForTests();
    PortalNetworkClient::resetForTests();
  }

  // What the controller calls over one level with the given number.
  void playLevel(int n) {
    // Level 60 caches and shows the game-complete interstitial, other numbers the level-complete
    // one. Caching comes before the show, and the expected logs rely on that order.
    if (n == 60)
      PondraWrapper::cacheGameComplete();
    else
      PondraWrapper::cacheLevelComplete();
    PondraWrapper::cachePauseMenu();
    PondraWrapper::cacheMoreApps(PondraWrapper::QXLocationPauseMenu);
    // Adds nothing to the log in the tests that play levels, because they do not initialise
    // TallyoWrapper.
    TallyoWrapper::onLevelFinish(n);
    if (n == 60)
      PondraWrapper::showGameComplete();
    else
      PondraWrapper::showLevelComplete(n);
  }

  Log log;
  std::shared_ptr<RecordingAds> ads;
  std::shared_ptr<RecordingAnalytics> analytics;
  std::shared_ptr<RecordingPortal> portal;
};

TEST_F(Facades, InterstitialsAreShownOnlyAtTheFixedPointsAndOnlyWhenCached) {
  PondraWrapper::settings.appID = "0123456789abcdef01234567";
  PondraWrapper::settings.signID = "0123456789abcdef0123456789abcdef01234567";
  // Each request the service takes is noted in the trace, as the advertising
  // service's own debugging expects.
  rt::TraceCapture trace;
  // Returns the lines since the last call and empties the capture, so each step below is compared
  // with its own lines alone. The copy must be taken before the clear.
  auto traced = [&] {
    const Log lines = trace.lines();
    trace.clear();
    return lines;
  };
  PondraWrapper::init();
  PondraWrapper::cacheStartup();
  PondraWrapper::cacheMainMenu();
  PondraWrapper::showStartup();
  PondraWrapper::showMainMenu();
  PondraWrapper::showPauseMenu();
  // In the web edition the same calls reach no service and leave no trace line; the test ends
  // here, and what follows describes Android only.
  if constexpr (!CONFIG::android) {
    for (int n = 1; n <= 4; ++n) playLevel(n);
    playLevel(60);
    PondraWrapper::showMoreApps(PondraWrapper::QXLocationMainMenu);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(traced(), Log{});
    EXPECT_FALSE(PondraWrapper::isInited());
    return;
  }
  // Only the keys arrive: caching and showing for the start, the main menu and the pause menu send
  // nothing.
  EXPECT_EQ(log, (Log{"keys"}));
  EXPECT_EQ(traced(), (Log{"init android, pondra2"}));
  log.clear();

  playLevel(1);  // odd: cache only, show nothing (and cache nothing more)
  EXPECT_EQ(log, (Log{"cache Level Win", "cache more apps"}));
  EXPECT_EQ(traced(), (Log{"pondra2.cacheInterstitial(Level Win)", "pondra2.cacheMoreApps()"}));
  log.clear();

  ads->ready = "Level Win";  // the cached interstitial arrives
  ads->moreAppsReady = true;
  playLevel(2);
  // The interstitial and the more-apps page are ready, so nothing is requested ahead of the show.
  // The show uses up the interstitial and requests the next one; that request goes to the service
  // but not into the trace.
  EXPECT_EQ(log, (Log{"show Level Win", "cache Level Win"}));
  EXPECT_EQ(traced(), (Log{"pondra2.showInterstitial(Level Win)"}));
  log.clear();

  playLevel(4);  // nothing ready: a missed show prepares the next, untraced
  // Two requests from one level: the first from cacheLevelComplete, since level 2 used up the
  // interstitial, the second from the show that found nothing. The more-apps page is still ready
  // and is not requested again.
  EXPECT_EQ(log, (Log{"cache Level Win", "cache Level Win"}));
  EXPECT_EQ(traced(), (Log{"pondra2.cacheInterstitial(Level Win)"}));
  log.clear();

  ads->ready = "Game Over";
  playLevel(60);
  EXPECT_EQ(log, (Log{"show Game Over", "cache Game Over"}));
  EXPECT_EQ(traced(), (Log{"pondra2.showInterstitial(Game Over)"}));
  log.clear();

  PondraWrapper::showMoreApps(PondraWrapper::QXLocationMainMenu);
  EXPECT_EQ(log, (Log{"show more apps", "cache more apps"}));
  EXPECT_EQ(traced(), (Log{"pondra2.showMoreApps()"}));
}

TEST_F(Facades, AReceivedInterstitialIsOnlyTraced) {
  PondraWrapper::settings.appID = "0123456789abcdef01234567";
  PondraWrapper::init();
  if (!CONFIG::android) {  // no advertising at all in the web edition
    EXPECT_FALSE(ads->receive);
    return;
  }
  ASSERT_TRUE(ads->receive);
  ads->ready = "onInterstitialReceive";
  log.clear();
  rt::TraceCapture trace;
  // The test calls the callback in the service's place. An interstitial is marked ready, so an
  // attempt to show it would appear in the log.
  ads->receive("onInterstitialReceive");
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0], "Pondra2. onAdReceived: onInterstitialReceive, type = onInterstitialReceive");
}

TEST_F(Facades, EmptyAppIdAndUnsupportedDevice) {
  PondraWrapper::init();  // empty id: no keys, no notification, requests still made
  PondraWrapper::cacheLevelComplete();
  if constexpr (CONFIG::android) {
    EXPECT_EQ(log, (Log{"cache Level Win"}));
    EXPECT_FALSE(ads->receive);
  }
  // A second start within the same test: after the reset the service is put in again, now
  // reporting an unsupported device, and this has to be set before init runs.
  PondraWrapper::resetForTests();
  ads->supported = false;
  services::adNetwork() = ads;
  log.clear();
  PondraWrapper::init();
  PondraWrapper::cacheLevelComplete();
  PondraWrapper::showGameComplete();
  PondraWrapper::showMoreApps("Main Menu");
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(PondraWrapper::isInited());
}

TEST_F(Facades, AnalyticsReportsInOrderToEachProperty) {
  TallyoWrapper::init(*rt::Sprite::create());
  TallyoWrapper::onGameStart();
  TallyoWrapper::onMainMenu();
  TallyoWrapper::onGamePlay();
  TallyoWrapper::onLevelFinish(3);
  TallyoWrapper::onMoreGamesClick();
  const auto& s = TallyoWrapper::settings;
  // On Android each report goes to two properties, the first one's line ahead of the second's, and
  // only the first has a create line. The web edition reports pages to a single property.
  if constexpr (CONFIG::android) {
    const std::string p = s.osvarMobilePropertyId, k = s.kelmoMobilePropertyId;
    EXPECT_EQ(log, (Log{"create " + p, p + " screen /Android/", k + " screen /Android/", p + " screen /Android/MainMenu",
                        k + " screen /Android/MainMenu", p + " screen /Android/Play", k + " screen /Android/Play",
                        p + " screen /Android/Level 3 Completed", k + " screen /Android/Level 3 Completed",
                        p + " event Android/More Games Click", k + " event Android/More Games Click"}));
  } else {
    const std::string w = s.kelmoWebPropertyId;
    EXPECT_EQ(log, (Log{w + " page /Web/", w + " page /Web/MainMenu", w + " page /Web/Play",
                        w + " page /Web/Level 3 Completed", w + " event Web/More Games Click"}));
  }
}

TEST_F(Facades, UnsupportedMobileAnalyticsDropsEverything) {
  analytics->supported = false;
  TallyoWrapper::init(*rt::Sprite::create());
  TallyoWrapper::onGameStart();
  TallyoWrapper::onLevelFinish(12);
  // The web tracker needs no device support; the mobile extension does.
  EXPECT_EQ(log.empty(), CONFIG::android);
}

TEST_F(Facades, PortalNetworkPostsOnlyAfterStart) {
  PortalNetworkClient::postStatistic("Level", 1);
  PortalNetworkClient::init(1, 2, "Morvanis", "s3cr3t-key-value!?", {}, "https://home.invalid/");
  PortalNetworkClient::postStatistic("Level", 2);
  EXPECT_EQ(log, (Log{"start Morvanis", "post Level=2"}));
}

TEST(PortalAddress, OnlyPlainHttpsOnThePortalHostIsTaken) {
  QuindleAPI::settings = QuindleAPI::Settings();
  QuindleAPI::settings.portalHost = "api.portal.test";
  QuindleAPI::settings.defaultModuleAddress = "https://api.portal.test/default.bin";
  const std::string fallback = QuindleAPI::settings.defaultModuleAddress;
  struct Case {
    // A std::string and not a char pointer, because one case holds a zero byte: 23 characters, the
    // zero and 7 more make the 31 given. A pointer would end at the zero and look like the good
    // address.
    std::string param;
    bool taken;
  } cases[] = {
      {"https://api.portal.test/module.bin", true},
      {"HTTPS://API.Portal.Test/m?v=2#x", true},
      {"https://api.portal.test", true},
      {"http://api.portal.test/module.bin", false},
      {"https://evil.test/module.bin", false},
      {"https://api.portal.test.evil.test/m", false},
      {"https://api.portal.test@evil.test/m", false},
      {"https://evil.test@api.portal.test/m", false},
      {"https://user:pw@api.portal.test/m", false},
      {"https://api.portal.test:8443/m", false},
      {"https://api%2eportal.test/m", false},
      {"https://evil.test%2f@api.portal.test/m", false},
      {"https://evil.test\\@api.portal.test/m", false},
      {"https://api.portal.test./m", false},
      {"https://[::1]/m", false},
      {"//api.portal.test/m", false},
      {"https:/api.portal.test/m", false},
      {"javascript:alert(1)//api.portal.test", false},
      {" https://api.portal.test/m", false},
      {"https://api.portal.test/m\n", false},
      {std::string("https://api.portal.test\0.evil/m", 31), false},
      {"", false},
  };
  for (const auto& c : cases) {
    const std::string got = QuindleAPI::moduleAddress({{"quindle_api_path", c.param}});
    EXPECT_EQ(got, c.taken ? c.param : fallback) << c.param;
  }
  EXPECT_EQ(QuindleAPI::moduleAddress({}), fallback);
  QuindleAPI::settings = QuindleAPI::Settings();
}

TEST(PortalModule, SubmissionsBeforeTheModuleLoadsAreDropped) {
  Log log;
  auto module = std::make_shared<RecordingPortal>(log);
  auto previous = services::portalModuleFactory();
  // Replaces the maker of modules by one that ignores the loaded file and hands out the recording
  // module, so the file's content does not matter, only that it loads.
  services::portalModuleFactory() = [&](const rt::LoadedFile&) { return module; };
  // A portal host, and its module from a file of ours by the same loading road.
  QuindleAPI::settings.portalHost = "api.portal.test";
  QuindleAPI::settings.defaultModuleAddress = std::string(MORVANIS_TEST_OUTPUT_DIR) + "/portal-module.bin";
  std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
  {
    std::FILE* f = std::fopen(QuindleAPI::settings.defaultModuleAddress.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("module", f);
    std::fclose(f);
  }
  QuindleAPI api;
  api.init(rt::Sprite::create(), {});
  api.submitStatistic("Levels Completed", 1);  // still loading: dropped, not queued
  EXPECT_FALSE(api.initialized);
  // Loading finishes in the frame tasks, so the module is not there until they run. The connect
  // entry belongs to its arrival and stands before the first submission that gets through.
  rt::runFrameTasks();
  EXPECT_TRUE(api.initialized);
  api.submitStatistic("Levels Completed", 2);
  EXPECT_EQ(log, (Log{"connect", "submit Levels Completed=2"}));
  EXPECT_EQ(api.getAllowedScriptHost(), QuindleAPI::settings.portalHost);

  QuindleAPI missing;
  QuindleAPI::settings.defaultModuleAddress = std::string(MORVANIS_TEST_OUTPUT_DIR) + "/no-such-module.bin";
  missing.init(rt::Sprite::create(), {});
  rt::runFrameTasks();
  missing.submitStatistic("Levels Completed", 3);
  EXPECT_FALSE(missing.initialized);
  // Still the two entries from the first api: a module file that cannot be loaded leaves the
  // second one uninitialised, and its submission is dropped without a call.
  EXPECT_EQ(log.size(), 2u);
  services::portalModuleFactory() = previous;
  QuindleAPI::settings = QuindleAPI::Settings();
}

TEST(PortalModule, WithoutAPortalNothingIsLoadedAndThatIsTracedOnce) {
  QuindleAPI::settings = QuindleAPI::Settings();
  // Counts the modules made. 0 at the end shows that the address in the parameter was not
  // followed, although it is well formed: with no portal configured there is no host for it to
  // match.
  int made = 0;
  auto previous = services::portalModuleFactory();
  services::portalModuleFactory() = [&](const rt::LoadedFile&) {
    ++made;
    return std::make_shared<services::OfflinePortalModule>();
  };
  rt::TraceCapture trace;
  QuindleAPI api;
  api.init(rt::Sprite::create(), {{"quindle_api_path", "https://api.portal.test/module.bin"}});
  rt::runFrameTasks();
  api.submitStatistic("Levels Completed", 1);
  rt::runFrameTasks();
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(api.initialized);
  EXPECT_EQ(api.getLoadingAddress(), "");
  // An exact list of one line: the start and the submission both meet the missing portal, and it
  // is still noted only once.
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"portal: not configured, no statistics module is loaded"}));
  services::portalModuleFactory() = previous;
}

// The page names the module's default address; its host becomes the portal's.
TEST(PortalAddress, TheConfiguredModuleAddressGivesThePortalHost) {
  // The host runs up to the first slash or question mark, or to the end of the address, and keeps
  // its letter case. Plain http, a user name, a port, an empty host and a missing scheme are
  // refused.
  struct Case {
    const char* address;
    const char* host;  // nullptr: refused, the settings stay as they were
  } cases[] = {
      {"https://api.portal.test/statistics/module.bin", "api.portal.test"},
      {"https://Stats.Portal.Test?v=2", "Stats.Portal.Test"},
      {"https://api.portal.test", "api.portal.test"},
      {"http://api.portal.test/module.bin", nullptr},
      {"https://evil.test@api.portal.test/m", nullptr},
      {"https://api.portal.test:8443/m", nullptr},
      {"https:///module.bin", nullptr},
      {"https://", nullptr},
      {"api.portal.test/module.bin", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // The settings are filled anew in every round, so a refusal can be seen from the old values
    // and no case inherits the result of the one before.
    QuindleAPI::settings = {"kept.test", "https://kept.test/m"};
    EXPECT_EQ(QuindleAPI::configure(c.address), c.host != nullptr) << c.address;
    EXPECT_EQ(QuindleAPI::settings.portalHost, c.host ? c.host : "kept.test") << c.address;
    EXPECT_EQ(QuindleAPI::settings.defaultModuleAddress, c.host ? c.address : "https://kept.test/m") << c.address;
  }
  QuindleAPI::settings = QuindleAPI::Settings();
}

// The keys are settings handed to the services only; no trace line holds one.
TEST_F(Facades, NoTraceLineHoldsASecret) {
  // The offline services take the place of the recording ones, so that whatever they trace is
  // searched too.
  services::adNetwork() = std::make_shared<services::OfflineAdNetwork>();
  services::portalNetwork() = std::make_shared<services::OfflinePortalNetwork>();
  const std::string appID = "a1b2c3d4e5f6a7b8c9d0e1f2", signID = "f0e1d2c3b4a5968778695a4b3c2d1e0f9a8b7c6d";
  const std::string secret = "Xy9!kQ2#mN7$pL4&zR1";
  PondraWrapper::settings = {appID, signID};
  rt::TraceCapture trace;
  PondraWrapper::init();
  for (int n = 1; n <= 4; ++n) playLevel(n);
  PondraWrapper::showMoreApps("Pause Menu");
  PortalNetworkClient::init(1, 2, "Morvanis", secret, {}, "https://home.invalid/");
  PortalNetworkClient::postStatistic("Level", 4);
  // Without any line the search below would pass with nothing looked at.
  EXPECT_FALSE(trace.lines().empty());
  for (const auto& line : trace.lines())
    for (const auto& s : {appID, signID, secret}) EXPECT_EQ(line.find(s), std::string::npos) << line;
}

}  // namespace
