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
#include <thread>
#include <vector>

#include "program_run.h"
#include "runtime/platform/base64.h"
#include "runtime/storage.h"

namespace {

void writeOutput(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
  std::ofstream(std::string(MORVANIS_TEST_OUTPUT_DIR) + "/" + name) << text;
}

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
  void write(const std::string& name) const { writeOutput(name, script + events); }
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

constexpr int kSwingFrames = 600;

// One swing of a part of the largest level on a fresh program.
struct Swing {
  // The stored progress, a record a line as the page's local storage holds
  // it: its encoded name and its bytes in base64.
  std::string heading;
  std::string events;         // what the backend heard, frames counted from the press on Play
  int from = 0;               // the first swung frame, counted likewise
  std::vector<double> times;  // each swung frame's time, in milliseconds
};

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// From the stored progress that makes Play go on at the largest level: the
// press on Play, a part pressed and swung round for kSwingFrames frames,
// and the release. Paced, each swung frame starts when it is due at the
// game's frame rate, the program idle in between, as the program's own
// loop and the page run their frames; otherwise each follows the last at
// once, as a benchmark loop runs them.
void swingLargestLevel(bool paced, int width, int height, Swing& out) {
  const int position = puzzletest::largestLevelPosition();
  ProgramRun game;
  game.width = width;
  game.height = height;
  game.storeProgressBefore(position + 1);
  out.heading = "# a part of the largest level (play position " + std::to_string(position) +
                ") swung round from stored progress, from the press on Play\n";
  for (const auto& [where, bytes] : game.storage->records)
    out.heading += "# record " + rt::encodeStorageName(where.second) + " " + rt::base64Encode(bytes) + "\n";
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
  out.from = game.run->frame() - recorder.base;
  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(1000.0 / game.run->client->frameRate()));
  auto due = Clock::now();
  for (int i = 1; i <= kSwingFrames; ++i) {
    player.pointer(rt::PointerKind::move, swing.pointerAt(i));
    if (paced) std::this_thread::sleep_until(due += interval);
    const auto begin = Clock::now();
    game.run->step();
    out.times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  ASSERT_TRUE(swing.held()) << "the part was let go while it swung";
  puzzletest::StepReport report;
  player.release(swing.pointerAt(kSwingFrames), report);
  game.run->step(30);
  out.events = recorder.events;
}

// The swing for the page, with the swung frames and their median time here
// in the header: at the game's pace, which is how the page's frames are
// timed, and back to back. A frame after the machine idled finds its
// caches cold and takes two to three times as long, so only the paced
// figure compares like with like. On the edition's own stage, and on the
// larger stage of a phone's screen, where a drag frame draws the most.
TEST(BrowserScript, APartOfTheLargestLevelIsSwungFromStoredProgress) {
  struct Size {
    int width, height;
    const char* output;
  };
  for (const Size size : {Size{kWidth, kHeight, "browser-largest-level.txt"},
                          Size{1334, 750, "browser-largest-level-1334x750.txt"}}) {
    SCOPED_TRACE(size.output);
    Swing paced, straight;
    ASSERT_NO_FATAL_FAILURE(swingLargestLevel(true, size.width, size.height, paced));
    ASSERT_NO_FATAL_FAILURE(swingLargestLevel(false, size.width, size.height, straight));
    // The game's clock is the frame count: pacing changes no frame.
    EXPECT_EQ(paced.events, straight.events);
    std::string script = paced.heading + "# stage " + std::to_string(size.width) + "x" +
                         std::to_string(size.height) + "\n";
    script += "# swing frames " + std::to_string(paced.from) + " " +
              std::to_string(paced.from + kSwingFrames - 1) + "\n";
    script += "# native median ms " + std::to_string(median(paced.times)) + "\n";
    script += "# native back-to-back median ms " + std::to_string(median(straight.times)) + "\n";
    writeOutput(size.output, script + paced.events);
  }
}

}  // namespace
