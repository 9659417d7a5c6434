// The input the browser test hands to the page, recorded here from the web
// edition's real program (frames counted from the press on Play), so that
// the page replays exactly what a native run delivered: levels 1 and 2 from
// the start menu, and a part of the largest level swung round from stored
// progress, with this run's own frame times for the browser's to be set
// against. Runs alone, so that its frame times are not another test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "runtime/platform/base64.h"
#include "runtime/storage.h"

namespace {

// Records what the backend hears from now on, frames counted from now.
struct ScriptRecorder {
  explicit ScriptRecorder(ProgramRun& game, std::string heading)
      : game(game), base(game.run->frame()), script(std::move(heading)) {
    game.run->backend->setInputRecorder([this](const rt::InputEvent& e) {
      rt::InputEvent relative = e;
      relative.frame -= base;
      events += rt::formatInputEvent(relative) + "\n";
    });
  }
  ~ScriptRecorder() { game.run->backend->setInputRecorder(nullptr); }
  void write(const std::string& name) const {
    std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
    std::ofstream(std::string(MORVANIS_TEST_OUTPUT_DIR) + "/" + name) << script << events;
  }
  ProgramRun& game;
  const int base;
  std::string script, events;
};

TEST(BrowserScript, LevelsOneAndTwoAreRecordedFromThePressOnPlay) {
  ProgramRun game;
  ASSERT_NO_FATAL_FAILURE(game.start());
  ScriptRecorder recorder(game, "# levels 1 and 2 from the press on Play on the start menu\n");
  game.clickOn(*game.menu().playButton);
  for (int shown = 1; shown <= 2; ++shown) {
    ASSERT_NO_FATAL_FAILURE(game.solveRunningLevel(shown));
    ASSERT_TRUE(game.menu().isInterLevelMenuShown()) << screensUp(game.menu());
    if (shown == 1) {
      game.clickOn(*game.menu().nextButton);
      game.settle();
    }
  }
  recorder.write("browser-levels-1-2.txt");
}

// The stored progress that makes Play go on at the largest level (each
// record as the page's local storage holds it: its encoded name and its
// bytes in base64), then the press on Play, a part pressed and swung round
// for 600 frames, and the release. The header gives the swung frames and
// their median time here.
TEST(BrowserScript, APartOfTheLargestLevelIsSwungFromStoredProgress) {
  const int position = puzzletest::largestLevelPosition();
  ProgramRun game;
  game.storeProgressBefore(position + 1);
  std::string heading = "# a part of the largest level (play position " + std::to_string(position) +
                        ") swung round from stored progress, from the press on Play\n";
  for (const auto& [where, bytes] : game.storage->records)
    heading += "# record " + rt::encodeStorageName(where.second) + " " + rt::base64Encode(bytes) + "\n";
  ASSERT_NO_FATAL_FAILURE(game.start());
  ScriptRecorder recorder(game, "");
  game.clickOn(*game.menu().playButton);
  game.settle();
  ASSERT_TRUE(game.game().isLevelRunning());
  ASSERT_EQ(game.game().getLevelIndex(), MorvaneSaves().getLevelIndex(position));

  puzzletest::Player player(*game.run);
  player.level = puzzletest::decodedLevel(game.game().getLevelIndex());
  puzzletest::PartSwing swing;
  ASSERT_TRUE(swing.press(player)) << "the part could not be pressed";
  constexpr int kSwingFrames = 600;
  const int swungFrom = game.run->frame() - recorder.base;
  std::vector<double> times;
  for (int i = 1; i <= kSwingFrames; ++i) {
    player.pointer(rt::PointerKind::move, swing.pointerAt(i));
    const auto begin = std::chrono::steady_clock::now();
    game.run->step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  ASSERT_TRUE(swing.held()) << "the part was let go while it swung";
  puzzletest::StepReport report;
  player.release(swing.pointerAt(kSwingFrames), report);
  game.run->step(30);
  std::sort(times.begin(), times.end());
  recorder.script = heading + "# swing frames " + std::to_string(swungFrom) + " " +
                    std::to_string(swungFrom + kSwingFrames - 1) + "\n";
  recorder.script += "# native median ms " + std::to_string(times[times.size() / 2]) + "\n";
  recorder.write("browser-largest-level.txt");
}

}  // namespace
