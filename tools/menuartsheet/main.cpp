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
#include "runtime/backend/png_file.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/registry.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/pixel_buffer.h"

namespace {

constexpr int kGap = 16, kLabel = 22, kSheetWidth = 2760;
constexpr uint32_t kCell = 0x707880;  // mid grey: transparent parts show

struct Item {
  std::string label;
  std::shared_ptr<rt::PixelBuffer> pixels;
};

class Sheet {
 public:
  void add(const std::string& label, const std::shared_ptr<rt::PixelBuffer>& pixels) {
    if (!pixels) {
      std::fprintf(stderr, "menuartsheet: %s has no picture\n", label.c_str());
      return;
    }
    const int w = std::max(pixels->width(), 90), h = pixels->height() + kLabel;
    if (x + w > kSheetWidth && x > kGap) newRow();
    auto cell = rt::Shape::create();
    cell->graphics().beginFill(kCell);
    cell->graphics().drawRect(x, y, pixels->width(), pixels->height());
    cell->graphics().endFill();
    root->addChild(cell);
    auto bitmap = rt::Bitmap::create(pixels);
    bitmap->setPosition(x, y);
    root->addChild(bitmap);
    auto name = art::word(label, 13, art::kPaper, x + w / 2.0, y + pixels->height() + kLabel / 2.0, false);
    root->addChild(name);
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  void newRow() {
    y += rowHeight + kGap;
    x = kGap;
    rowHeight = 0;
  }
  bool write(const std::string& path) {
    newRow();
    auto pixels = rt::PixelBuffer::create(kSheetWidth, y, false, 0xFF000000u | art::kDeepInk);
    rt::renderDisplayObject(*root, *pixels);
    return rt::writePng(path, rt::FrameView{pixels->pixels(), pixels->width(), pixels->height(), pixels->stride()});
  }

 private:
  std::shared_ptr<rt::Sprite> root = rt::Sprite::create();
  int x = kGap, y = kGap, rowHeight = 0;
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
  assets.build_batch1_0();
  assets.build_batch1_1();
  assets.build_batch2_0();
  assets.build_batch3_0();
  assets.build_batch3_1();
  assets.build_batch4_0();
  assets.build_batch5_0();
  assets.build_batch5_1();

  Sheet sheet;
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
  if (!sheet.write(argv[1])) {
    std::fprintf(stderr, "menuartsheet: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("menuartsheet: %s (%dx%d, used %dx%d)\n", argv[1], width, height, assets.getUsedResolutionX(),
              assets.getUsedResolutionY());
  return 0;
}
