// Contact sheet of the menu art: every menu picture as the eight batches make
// it for one screen size, the states of the corner switches, and the store's
// pictures, on one PNG, so that a person can judge them side by side.
//   menuartsheet <out.png> [WxH]     (default 1334x750)
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "art/ArtKit.h"
#include "art/MenuArt.h"
#include "art/StoreArt.h"
#include "game/Assets.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/png_file.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/registry.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/pixel_buffer.h"

namespace {

constexpr int kGap = 16, kLabel = 22;
constexpr uint32_t kCell = 0x707880;  // mid grey: transparent parts show

// Pictures in rows, each row drawn on its own so that a sheet of large
// screens stays within the size one bitmap may have.
class Sheet {
 public:
  explicit Sheet(int width_) : width(width_) {}

  void add(const std::string& label, const std::shared_ptr<rt::PixelBuffer>& pixels) {
    if (!pixels) {
      std::fprintf(stderr, "menuartsheet: %s has no picture\n", label.c_str());
      return;
    }
    const int w = std::max(pixels->width(), 90), h = pixels->height() + kLabel;
    if (x + w > width && x > kGap) newRow();
    auto cell = rt::Shape::create();
    cell->graphics().beginFill(kCell);
    cell->graphics().drawRect(x, 0, pixels->width(), pixels->height());
    cell->graphics().endFill();
    row().addChild(cell);
    auto bitmap = rt::Bitmap::create(pixels);
    bitmap->setPosition(x, 0);
    row().addChild(bitmap);
    row().addChild(art::word(label, 13, art::kPaper, x + w / 2.0, pixels->height() + kLabel / 2.0, false));
    x += w + kGap;
    heights.back() = std::max(heights.back(), h);
  }
  void newRow() {
    if (!rows.empty() && rows.back()->numChildren() == 0) return;
    rows.push_back(rt::Sprite::create());
    heights.push_back(0);
    x = kGap;
  }
  bool write(const std::string& path) {
    int total = kGap;
    for (int h : heights) total += h + kGap;
    std::vector<uint32_t> sheet(static_cast<size_t>(width) * static_cast<size_t>(total),
                                0xFF000000u | art::kDeepInk);
    int y = kGap;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (heights[i] == 0) continue;
      auto pixels = rt::PixelBuffer::create(width, heights[i], false, 0xFF000000u | art::kDeepInk);
      rt::renderDisplayObject(*rows[i], *pixels);
      for (int r = 0; r < heights[i]; ++r)
        std::copy_n(pixels->row(r), width, sheet.begin() + static_cast<std::ptrdiff_t>(y + r) * width);
      y += heights[i] + kGap;
    }
    return rt::writePng(path, rt::FrameView{sheet.data(), width, total, width});
  }

 private:
  rt::Sprite& row() {
    if (rows.empty()) newRow();
    return *rows.back();
  }
  int width;
  std::vector<std::shared_ptr<rt::Sprite>> rows;
  std::vector<int> heights;
  int x = kGap;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: menuartsheet <out.png> [WxH]\n");
    return 2;
  }
  int width = 1334, height = 750;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "menuartsheet: size %s is not WxH\n", argv[2]);
    return 2;
  }
  auto& registry = rt::Registry::global();
  art::registerMenuArt(registry);
  art::registerStoreArt(registry);

  Assets assets(width, height);
  for (auto batch : Assets::batchOrder) (assets.*batch)();

  // Two full-screen pictures side by side.
  Sheet sheet(std::max(2760, 2 * std::max(width, 1) + 3 * kGap));
  auto add = [&](const std::string& label, const Assets::Picture& p) { sheet.add(label, p ? p->bitmapData : nullptr); };
  for (const auto& [label, field] : Assets::pictureFields()) add(label, assets.*field);
  sheet.newRow();
  // Of the sixty titles of each list: the first, one with two digits and the last.
  for (size_t i : {size_t{0}, size_t{9}, assets.finishedLevelTexts.size() - 1})
    add("finishedLevelTexts[" + std::to_string(i) + "]", assets.finishedLevelTexts.at(i));
  sheet.newRow();
  for (size_t i : {size_t{0}, size_t{9}, assets.currentLevelTexts.size() - 1})
    add("currentLevelTexts[" + std::to_string(i) + "]", assets.currentLevelTexts.at(i));
  sheet.newRow();
  for (size_t i = 0; i < assets.selectLevel.size(); ++i)
    add("selectLevel[" + std::to_string(i) + "]", assets.selectLevel[i]);
  sheet.newRow();

  // The three states the buttons show: normal, over, down.
  auto states = [&](const std::string& label, const std::shared_ptr<BitmapButton>& button) {
    add(label + " normal", button->normal);
    add(label + " over", button->over);
    add(label + " down", button->down);
  };
  states("play", assets.buildPlayButton());
  states("ios", assets.buildIOSButton());
  states("muteMusic", assets.buildMuteMusicButton());
  states("muteMusicMuted", assets.buildMuteMusicMutedButton());
  sheet.newRow();

  for (const char* name : {"MC_Placeholder_Square", "MC_Placeholder_Circle", "Level61", "Level62", "Level63", "Level64"}) {
    BitmapAnimationAsset asset;
    asset.createFromReel(registry.create(name), 1, 1);
    const auto& frames = asset.getBitmapAnimationStorage()->getBitmapData();
    if (!frames->empty()) sheet.add(name, frames->front());
  }
  sheet.newRow();
  if (!sheet.write(argv[1])) {
    std::fprintf(stderr, "menuartsheet: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("menuartsheet: %s (%dx%d, used %dx%d)\n", argv[1], width, height, assets.getUsedResolutionX(),
              assets.getUsedResolutionY());
  return 0;
}
