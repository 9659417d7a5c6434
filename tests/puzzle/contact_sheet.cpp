// The contact sheet of the puzzle as the program draws it: every played
// level's start and finished frames, side by side, six levels to a row, in
// play order. Usage: puzzle_contact_sheet OUT.png
#include <cstdio>

#include "game/puzzle/MorvaneBackPart.h"
#include "puzzle_player.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "support/golden.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kThumb = 0.25;
constexpr int kLevelsPerRow = 6, kGap = 4;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  const int cellW = int(kWidth * kThumb), cellH = int(kHeight * kThumb);
  // Rounds up so that a partly filled row still gets its space; 60 levels at six to a row make 10.
  const int rows = (60 + kLevelsPerRow - 1) / kLevelsPerRow;
  auto sheet = rt::PixelBuffer::create(kLevelsPerRow * (2 * cellW + 3 * kGap), rows * (cellH + kGap) + kGap, false,
                                       0xFF101820u);
  Scenario run(ScenarioOptions{.width = kWidth, .height = kHeight});
  run.toStartMenu();
  if (!run.game() || !run.game()->isInitialized()) return 1;
  puzzletest::Player player(run);
  // Takes the frame the program shows now, so each call must come while the wanted state is on
  // screen. The second argument is 0 for the start and 1 for the finished frame.
  auto place = [&](int position, int which) {
    auto bitmap = rt::Bitmap::create(puzzletest::grabFrame(run), rt::PixelSnapping::Never, true);
    const int col = position % kLevelsPerRow, row = position / kLevelsPerRow;
    // Each level takes two 160 pixel thumbnails and three gaps, 332 in all. Level 1's finished
    // frame therefore starts at 4 + 332 + 164 = 500.
    const double x = kGap + col * (2 * cellW + 3 * kGap) + which * (cellW + kGap);
    const double y = kGap + row * (cellH + kGap);
    rt::renderDisplayObject(*bitmap, *sheet, rt::Matrix(kThumb, 0, 0, kThumb, x, y));
  };
  for (int position = 0; position < 60; ++position) {
    player.load(position);
    place(position, 0);
    MorvaneWorld& world = player.world();
    // Snapping the bodies directly skips the dragging, after which stepping plays the reveal. The
    // 600 frame limit keeps a reveal that never finishes from hanging the tool.
    for (const auto& body : world.getBodies()) body->snap();
    for (int i = 0; i < 600 && world.isLevelRunning() &&
                    !(world.getCompletionPart() && world.getCompletionPart()->isAnimationsFinished());
         ++i)
      run.step();
    place(position, 1);
  }
  if (!testsupport::writePng(*sheet, argv[1])) return 1;
  std::printf("%s\n", argv[1]);
  return 0;
}
