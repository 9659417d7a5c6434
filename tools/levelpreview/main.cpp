// Preview contact sheet: every level's solved picture beside its start pose,
// so a person can judge the pictures.
//   levelpreview <content dir> <out.png> [slot | first-last]...   (default: every slot)
#include <cstdio>
#include <string>

#include "canvas.h"
#include "levelkit/blob.h"
#include "levelkit/tables.h"
#include "levelkit/validate.h"

using namespace levelkit;
using preview::Canvas;
using preview::Colour;

namespace {

constexpr int kPanelW = 240, kPanelH = 180, kGap = 8, kLabel = 16;

// Colours repeat after eight parts, so bodies 0 and 8 look alike; the root colour ignores the
// index.
Colour partColour(size_t i, bool root) {
  if (root) return {150, 110, 70};
  static const Colour palette[] = {{222, 160, 90},  {205, 135, 80}, {232, 190, 120}, {190, 120, 72},
                                   {214, 172, 104}, {240, 175, 95}, {200, 150, 100}, {226, 200, 140}};
  return palette[i % 8];
}

void drawPanel(Canvas& c, int x, int y, const DecodedLevel& level, bool start) {
  const Box stage = visibleScene(level.slot, level.outline);
  // The smaller ratio keeps the whole stage inside the panel without distortion. A stage of 480 by
  // 270 gives min(0.5, 0.667) = 0.5 and covers 240 by 135 pixels from the panel's top left corner.
  const double k = std::min(kPanelW / stage.width(), kPanelH / stage.height());
  auto map = [&](Vec2 p) { return Vec2{x + (p.x - stage.x0) * k, y + (p.y - stage.y0) * k}; };
  auto mapped = [&](const Polygon& poly) {
    Polygon out;
    for (Vec2 v : poly) out.push_back(map(v));
    return out;
  };
  c.fill(Polygon{{double(x), double(y)}, {double(x + kPanelW), double(y)}, {double(x + kPanelW), double(y + kPanelH)}, {double(x), double(y + kPanelH)}},
         {246, 244, 236});
  // Filled before the bodies so that the parts lie over the silhouette.
  if (start) c.fill(mapped(level.outline), {219, 217, 206});
  for (size_t i = 0; i < level.bodies.size(); ++i) {
    const auto& b = level.bodies[i];
    // Fixed bodies have no start pose to apply and keep their solved outline in both panels.
    const Polygon poly = mapped(start && b.dynamic ? transformed(b.polygon, b.start) : b.polygon);
    c.fill(poly, partColour(i, !b.dynamic));
    c.stroke(poly, 1.0, {70, 45, 25});
  }
  for (const auto& j : level.joints) {
    const int a = level.find(j.body2);
    Vec2 at = j.anchor1;
    // In the start panel the hinge has to travel with its second body, so that body's start pose
    // is applied to its own anchor. If the body is fixed or not found, the first anchor stays in
    // use.
    if (start && a >= 0 && level.bodies[a].dynamic) at = level.bodies[a].start.apply(j.anchor2);
    const Vec2 m = map(at);
    Polygon dot;
    for (int s = 0; s < 12; ++s) dot.push_back({m.x + 2.2 * std::cos(s * 0.5236), m.y + 2.2 * std::sin(s * 0.5236)});
    c.fill(dot, {40, 40, 60});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: levelpreview <content dir> <out.png> [slot | first-last]...\n");
    return 2;
  }
  std::vector<int> slots;
  for (int a = 3; a < argc; ++a) {
    const std::string arg = argv[a];
    const size_t dash = arg.find('-');
    // "3-5" gives slots 3, 4 and 5, and "7" gives just 7. The loop clamps to the existing slots, a
    // reversed range adds nothing, and repeated slots are drawn again.
    const int from = std::atoi(arg.c_str()), to = dash == std::string::npos ? from : std::atoi(arg.c_str() + dash + 1);
    for (int s = std::max(0, from); s <= std::min(kSlots - 1, to); ++s) slots.push_back(s);
  }
  // Tests the argument count, not the list, so a selection wholly out of range does not turn into
  // every slot.
  if (argc == 3)
    for (int s = 0; s < kSlots; ++s) slots.push_back(s);
  std::vector<std::string> problems;
  Tree world;
  try {
    // Every level is decoded against these world objects, so a failure here ends the run, while a
    // failure in one level's own files costs only that cell.
    world = decodeBlob(readFile(std::string(argv[1]) + "/WorldObject0Parts.sol"), "WorldObject0Parts");
  } catch (const LevelError& e) {
    std::fprintf(stderr, "levelpreview: %s\n", e.what());
    return 1;
  }
  // At least one cell is kept, so cols is never zero as a divisor and the sheet has a size even
  // with no slots. Ten slots give 4 columns and (10 + 3) / 4 = 3 rows.
  const int count = std::max(1, int(slots.size())), cols = std::min(count, 4), rows = (count + cols - 1) / cols;
  const int cellW = 2 * kPanelW + kGap * 3, cellH = kPanelH + kLabel + kGap * 2;
  Canvas sheet(cols * cellW, rows * cellH, {60, 64, 72});
  for (size_t i = 0; i < slots.size(); ++i) {
    const int slot = slots[i];
    // Cells fill row by row: with four columns, index 5 lands in column 1 of row 1.
    const int cx = int(i % cols) * cellW, cy = int(i / cols) * cellH;
    const std::string s = std::to_string(slot);
    const int position = playPosition(slot);
    // The play position counts from zero and the title from one; a negative position marks a slot
    // outside the play order.
    std::string title = "slot " + s + (position < 0 ? "  not played" : "  level " + std::to_string(position + 1));
    try {
      const Tree parts = decodeBlob(readFile(std::string(argv[1]) + "/Level" + s + "Parts.sol"), "Level" + s + "Parts");
      const Tree init = decodeBlob(readFile(std::string(argv[1]) + "/Level" + s + "Init.sol"), "Level" + s + "Init");
      const DecodedLevel level = decodeLevel(slot, parts, init, world, problems);
      title += "  parts " + std::to_string(level.bodies.size());
      drawPanel(sheet, cx + kGap, cy + kGap + kLabel, level, false);
      drawPanel(sheet, cx + kGap * 2 + kPanelW, cy + kGap + kLabel, level, true);
    } catch (const LevelError& e) {
      title += "  (missing)";
    }
    sheet.text(cx + kGap, cy + kGap, title, 1.5, {240, 240, 240});
  }
  // Decoding problems are reported but do not stop the sheet or change the exit status.
  for (const auto& p : problems) std::fprintf(stderr, "levelpreview: %s\n", p.c_str());
  if (!sheet.writePng(argv[2])) {
    std::fprintf(stderr, "levelpreview: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
