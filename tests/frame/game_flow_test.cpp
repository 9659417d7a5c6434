// The level flow in the real program, headless, for each edition: Play from
// a fresh start, completing levels, the progress record written and read
// back by a restart, Ctrl+Shift+D, and the game end after the last level.
// Levels are completed through the controller's endlevel, the call the
// puzzle makes when a level is solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build_config.h"
#include "codec/json.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSaves.h"
#include "runtime/trace.h"
#include "scenario.h"
#include "support/recording_services.h"
#include "world/PhysicsWorld.h"

namespace {

using codec::Value;

// The stored progress as a new run would read it: latest level and flags.
struct Stored {
  // Stays false when the storage holds no record, or one whose jsonString is not a string. The
  // root is then empty, so the tests check this before they rely on the other values.
  bool exists = false;
  Value root;
  // Counts positions from zero, while level numbers count from one: 0 means level 1 is the latest
  // completed, 58 means level 59, and -1 means none.
  int latest() const { return static_cast<int>(root.get("latestCompletedLevel").asNumber()); }
  std::vector<bool> flags() const {
    std::vector<bool> f;
    const Value list = root.get("completedLevels");
    for (size_t i = 0; i < list.size(); ++i) f.push_back(list.get(i).asBool());
    return f;
  }
};

// Builds a list of n flags with the given zero-based positions set, so flags({0}) marks level 1
// and flags({}) marks nothing. Positions must be below n; the default of 60 matches the game's
// level count.
std::vector<bool> flags(std::initializer_list<int> set, size_t n = 60) {
  std::vector<bool> f(n, false);
  for (int i : set) f[static_cast<size_t>(i)] = true;
  return f;
}

std::string progressText(int latest, const std::vector<bool>& f) {
  std::string list;
  for (bool b : f) list += std::string(list.empty() ? "" : ",") + (b ? "true" : "false");
  return R"({"latestCompletedLevel":)" + std::to_string(latest) + R"(,"completedLevels":[)" + list +
         R"(],"saveID":"OLD"})";
}

// The services are process-wide, so the fixture puts the earlier ones back after each test. One
// storage serves all runs of a test, which makes a second start() a restart of the program on the
// records the first one left.
class GameFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAds = services::adNetwork();
    savedAnalytics = services::analytics();
    savedPortal = services::portalNetwork();
  }
  void TearDown() override {
    // The program goes first, while the recording services it was started with are still
    // installed.
    run.reset();
    services::adNetwork() = savedAds;
    services::analytics() = savedAnalytics;
    services::portalNetwork() = savedPortal;
  }

  // Starts the program on the shared storage and runs it to the start menu.
  MorvaneGame& start() {
    // The old run must be gone before the new one is built. Its destructor unsets the process-wide
    // record store and storage path; assigning over it directly would construct the new run first
    // and then wipe the settings that run had just made.
    run.reset();
    // Cleared after the old run has ended, so the counts cover the new run alone.
    log.clear();
    ads = std::make_shared<RecordingAds>(log);
    // The callback runs inside the Scenario constructor, after the facades are reset and before
    // the client exists, so the program finds the recorders in place from its first call.
    run = std::make_unique<Scenario>(ScenarioOptions{.storage = storage, .installServices = [this] {
                                                       services::adNetwork() = ads;
                                                       services::analytics() = std::make_shared<RecordingAnalytics>(log);
                                                       services::portalNetwork() = std::make_shared<RecordingPortal>(log);
                                                     }});
    // Android gets there by frames alone; the other editions wait for the play button and click
    // it.
    if constexpr (CONFIG::android) {
      run->stepTo(122);
    } else {
      run->toStartMenu();
    }
    EXPECT_TRUE(run->game() && run->game()->isInitialized());
    return *run->game()->ZM;
  }

  // Writes a record as an earlier run would have left it.
  void putStored(const std::string& text) {
    // Sets up store and path itself because no run is up yet, and unsets the store at the end.
    // Call it before start(): during a run it would take the store away from the program. Closing
    // all records on both sides keeps a copy opened earlier from standing in for the stored bytes.
    rt::setRecordStore(storage);
    rt::setProgramStoragePath("/morvanis");
    codec::StoredRecord::closeAll();
    auto rec = codec::StoredRecord::open("MorvanisSave", "/");
    rec->set("jsonString", Value(text));
    rec->flush();
    codec::StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
  }

  // Reads the record straight from the storage, as the next run will.
  Stored stored(const std::string& name = "MorvanisSave") {
    // Built directly instead of through open(), and filled from the stored bytes, so a change the
    // running program has not yet flushed does not show here.
    auto rec = codec::StoredRecord(name, "/");
    auto it = storage->records.find({"/", name});
    if (it == storage->records.end()) return {};
    rec.deserialize(it->second);
    Value text = rec.get("jsonString");
    if (!text.isString()) return {};
    return {true, codec::parseJson(text.asString())};
  }

  // Injected input is delivered at the start of the next frame, so the single step at the end is
  // what makes the program see the press and the release.
  void keyUp(SDL_Keycode key, Uint16 mods) {
    run->backend->injectKey(true, key, mods);
    run->backend->injectKey(false, key, mods);
    run->step();
  }

  size_t count(const std::string& line) const { return static_cast<size_t>(std::count(log.begin(), log.end(), line)); }
  bool logged(const std::string& suffix) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(suffix); });
  }

  std::shared_ptr<MemoryStore> storage = std::make_shared<MemoryStore>();
  std::unique_ptr<Scenario> run;
  Log log;
  std::shared_ptr<RecordingAds> ads;
  std::shared_ptr<services::AdNetwork> savedAds;
  std::shared_ptr<services::Analytics> savedAnalytics;
  std::shared_ptr<services::PortalNetwork> savedPortal;
};

TEST_F(GameFlow, AFreshStartPlaysLevelOneAndItsCompletionWritesTheRecord) {
  MorvaneGame& game = start();
  MorvaneMenu& menu = *game.getMorvaneMenu();
  EXPECT_TRUE(menu.isStartMenuShown());
  EXPECT_EQ(game.getLevelNum(), 0);
  EXPECT_EQ(game.getMorvaneSaves().getLatestCompletedLevel(), -1);
  EXPECT_FALSE(stored().exists) << "nothing is written before a level is completed";

  game.continueGame();  // Play
  EXPECT_EQ(game.getLevelNum(), 1);
  // The index does not follow from the number: level 1 has index 1, level 2 has index 3 and level
  // 60 has index 58.
  EXPECT_EQ(game.getLevelIndex(), 1);
  EXPECT_TRUE(game.isLevelRunning());
  EXPECT_TRUE(game.isPhysicsRunning());
  EXPECT_TRUE(game.PC->isEnabled());
  EXPECT_TRUE(game.PC->isRunning());
  EXPECT_TRUE(game.PC->isMouseDragEnabled());
  EXPECT_TRUE(menu.isGameplayShown());
  EXPECT_FALSE(menu.isStartMenuShown());
  EXPECT_TRUE(menu.isTutorialEnabled());
  run->step(5);

  // Capturing starts only here, so the bare "1" looked for below cannot come from loading the
  // level.
  rt::TraceCapture trace;
  game.endlevel();
  EXPECT_FALSE(game.isLevelRunning());
  EXPECT_FALSE(game.isPhysicsRunning());
  EXPECT_FALSE(game.PC->isEnabled());
  EXPECT_FALSE(game.PC->isMouseDragEnabled());
  EXPECT_TRUE(menu.isInterLevelMenuShown());
  EXPECT_FALSE(menu.isEndMenuShown());
  EXPECT_FALSE(menu.isGameplayShown());
  EXPECT_EQ(game.getLevelNum(), 1) << "Next and the pop-up's title read the finished level";
  EXPECT_EQ(game.getLevelIndex(), 1);

  // Exactly the record's three fields, with the values of one completed level.
  const Stored s = stored();
  ASSERT_TRUE(s.exists);
  std::vector<std::string> keys;
  for (const auto& [k, v] : s.root.asRecord()) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"completedLevels", "latestCompletedLevel", "saveID"}));
  EXPECT_EQ(s.latest(), 0);
  EXPECT_EQ(s.flags(), flags({0}));
  EXPECT_TRUE(s.root.get("saveID").isString());
  EXPECT_TRUE(logged("/Level 1 Completed"));
  if constexpr (CONFIG::quindle) {
    EXPECT_EQ(count("post Level=1"), 1u);
    EXPECT_NE(std::find(trace.lines().begin(), trace.lines().end(), "1"), trace.lines().end());
  } else {
    EXPECT_EQ(count("post Level=1"), 0u);
  }

  // The frames after it step neither world.
  const int before = game.getUpdateCount();
  run->step(2);
  // The update count still rises by one a frame after a level ends; only the puzzle and the
  // physics stand still. A pause, by contrast, stops the count too.
  EXPECT_EQ(game.getUpdateCount(), before + 2);
  EXPECT_FALSE(game.PC->isRunning());

  game.nextLevel();
  EXPECT_EQ(game.getLevelNum(), 2);
  EXPECT_EQ(game.getLevelIndex(), 3);
  EXPECT_FALSE(menu.isTutorialEnabled());
  EXPECT_FALSE(menu.isInterLevelMenuShown());
  EXPECT_TRUE(game.isLevelRunning());
}

TEST_F(GameFlow, ARestartReadsTheRecordBackAsEachEditionDoes) {
  {
    // The reference lives in its own block because the second start() destroys this game.
    MorvaneGame& game = start();
    for (int i = 0; i < 3; ++i) {
      game.loadLevel("level", i);
      game.endlevel();
    }
    // A replay of an earlier level makes it the latest one.
    game.loadLevel("level", 1);
    game.endlevel();
  }
  MorvaneGame& game = start();
  MorvaneSaves& saves = game.getMorvaneSaves();
  EXPECT_EQ(saves.getLatestCompletedLevel(), 1);
  // The web edition opens every level once a record exists.
  EXPECT_EQ(saves.getCompletedLevels(), CONFIG::unlocklevels ? std::vector<bool>(60, true) : flags({0, 1, 2}));
  // Unlocking follows the completed flags, not the latest level: with 0, 1 and 2 set, position 3
  // is open although the latest is 1. Position 4 is open only where the edition unlocks
  // everything.
  EXPECT_TRUE(saves.isLevelUnlocked(3));
  EXPECT_EQ(saves.isLevelUnlocked(4), CONFIG::unlocklevels);
  EXPECT_EQ(saves.isLevelUnlocked(59), CONFIG::unlocklevels);
  EXPECT_EQ(stored().flags(), flags({0, 1, 2})) << "reading writes nothing";

  game.continueGame();
  // Play goes to the position after the latest, even if that level is already completed: latest 1
  // gives position 2, which is level 3.
  EXPECT_EQ(game.getLevelNum(), 3);
}

TEST_F(GameFlow, CtrlShiftDClearsTheRecordWhileTheLevelGoesOn) {
  putStored(progressText(9, flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));
  MorvaneGame& game = start();
  game.continueGame();
  ASSERT_EQ(game.getLevelNum(), 11);

  rt::TraceCapture trace;
  // Three near misses come first, each lacking one part of the shortcut, and the stored record
  // must survive them.
  keyUp(SDLK_d, KMOD_LCTRL);
  keyUp(SDLK_d, KMOD_LSHIFT);
  keyUp(SDLK_e, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(stored().latest(), 9) << "only Ctrl+Shift+D clears";
  keyUp(SDLK_d, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(std::count(trace.lines().begin(), trace.lines().end(), "clear saves and save"), 1);
  EXPECT_EQ(stored().latest(), -1);
  EXPECT_EQ(stored().flags(), flags({}));
  EXPECT_TRUE(game.isLevelRunning());
  EXPECT_EQ(game.getLevelNum(), 11);
  EXPECT_TRUE(game.getMorvaneMenu()->isGameplayShown());

  // Back to the start: Play begins at the first level.
  game.closeGame();
  game.startMainMenu();
  game.continueGame();
  EXPECT_EQ(game.getLevelNum(), 1);
}

TEST_F(GameFlow, AfterTheLastLevelTheEndPopUpOpensAndPlayReturnsToIt) {
  // With latest 58 and only the last flag unset, Play opens position 59, which is level 60.
  std::vector<bool> all59(60, true);
  all59[59] = false;
  putStored(progressText(58, all59));
  MorvaneGame& game = start();
  game.continueGame();
  ASSERT_EQ(game.getLevelNum(), 60);
  EXPECT_EQ(game.getLevelIndex(), 58);
  if constexpr (CONFIG::android) {
    EXPECT_EQ(count("cache Game Over"), 1u);
    ads->ready = "Game Over";
  }

  game.endlevel();
  MorvaneMenu& menu = *game.getMorvaneMenu();
  EXPECT_TRUE(menu.isEndMenuShown());
  EXPECT_FALSE(menu.isInterLevelMenuShown());
  EXPECT_EQ(stored().latest(), 59);
  EXPECT_EQ(stored().flags(), std::vector<bool>(60, true));
  EXPECT_TRUE(logged("/Level 60 Completed"));
  EXPECT_EQ(count("show Game Over"), CONFIG::android ? 1u : 0u);

  // There is no level after it.
  game.nextLevel();
  EXPECT_EQ(game.getLevelNum(), 60);
  EXPECT_FALSE(game.isLevelRunning());
  game.startMainMenu();
  game.continueGame();
  // The latest position is now 59, and the one after it, 60, lies outside the order, so the number
  // stays at 60.
  EXPECT_EQ(game.getLevelNum(), 60);
}

TEST_F(GameFlow, LevelsCompletedReportsTheLevelJustCompletedAlsoOnAReplay) {
  MorvaneGame& game = start();
  rt::TraceCapture trace;
  for (int shown : {12, 3}) {
    // loadLevel takes the zero-based position, so level 12 is loaded as 11 and level 3 as 2. The
    // replayed level 3 then becomes the latest, and Play below leads to level 4, not 13.
    game.loadLevel("level", shown - 1);
    game.endlevel();
  }
  if constexpr (CONFIG::quindle) {
    EXPECT_EQ(std::count(trace.lines().begin(), trace.lines().end(), "12"), 1);
    EXPECT_EQ(std::count(trace.lines().begin(), trace.lines().end(), "3"), 1);
    EXPECT_EQ(count("post Level=12") + count("post Level=3"), 2u);
  }
  game.startMainMenu();
  game.continueGame();
  EXPECT_EQ(game.getLevelNum(), 4);
}

TEST_F(GameFlow, TheLevelWinAdFollowsEvenLevelsOnly) {
  MorvaneGame& game = start();
  for (int shown : {3, 4}) {
    game.loadLevel("level", shown - 1);
    ads->ready = "Level Win";
    game.endlevel();
    // The log is not cleared between rounds, so the count adds up: 0 after level 3, then 1 after
    // level 4 on Android.
    EXPECT_EQ(count("show Level Win"), CONFIG::android && shown == 4 ? 1u : 0u) << shown;
  }
}

TEST_F(GameFlow, PositionsOutsideTheOrderChangeNothingAndPauseStopsTheStep) {
  MorvaneGame& game = start();
  // Before any level there is nothing to complete (the web debug button can ask).
  game.endlevel();
  EXPECT_FALSE(stored().exists);
  EXPECT_TRUE(game.getMorvaneMenu()->isStartMenuShown());
  game.loadLevel("level", 4);
  // Valid positions run from 0 to 59, so these are the nearest ones outside at either end. Level
  // 5, loaded from position 4, keeps running.
  for (int bad : {60, -1}) {
    game.loadLevel("level", bad);
    EXPECT_EQ(game.getLevelNum(), 5);
    EXPECT_TRUE(game.isLevelRunning());
  }
  game.pause();
  const int steps = game.getUpdateCount();
  run->step(3);
  EXPECT_EQ(game.getUpdateCount(), steps);
  game.unpause();
  run->step(3);
  EXPECT_EQ(game.getUpdateCount(), steps + 3);
  game.pause();
  game.restartLevel();
  EXPECT_FALSE(game.isPaused()) << "a level load clears the pause";
  EXPECT_EQ(game.getLevelNum(), 5);
}

TEST_F(GameFlow, ADamagedRecordAtStartKeepsWhatCanBeReadAndTheDamagedText) {
  // The fourth flag has a wrong character and the text breaks off inside the sixth, before saveID.
  // Five flags can be read; the rest of the 60 come back as false.
  const std::string damaged = R"({"latestCompletedLevel":4,"completedLevels":[true,true,true,tr?e,true,fa)";
  putStored(damaged);
  MorvaneGame& game = start();
  EXPECT_EQ(game.getMorvaneSaves().getLatestCompletedLevel(), 4);
  // No level has been completed in this run, so a repaired record in the storage shows that the
  // start itself wrote it. An intact record is left untouched by reading.
  const Stored s = stored();
  ASSERT_TRUE(s.exists);
  EXPECT_EQ(s.latest(), 4);
  // "tr?e" is read as the "true" it was.
  EXPECT_EQ(s.flags(), flags({0, 1, 2, 3, 4}));
  // The unreadable text is kept unchanged under a second record name, beside the repaired one.
  auto aside = codec::StoredRecord("MorvanisSave.damaged", "/");
  aside.deserialize(storage->records.at({"/", "MorvanisSave.damaged"}));
  EXPECT_EQ(aside.get("jsonString").asString(), damaged);
  game.continueGame();
  EXPECT_EQ(game.getLevelNum(), 6);
}

}  // namespace
