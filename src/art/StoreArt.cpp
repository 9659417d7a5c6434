#include "art/StoreArt.h"

#include <memory>
#include <vector>

#include "art/ArtKit.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"

namespace art {
namespace {

// The colour of a missing picture: nothing in the palette comes near it.
constexpr uint32_t kMissing = 0xE8359C;

// A question mark whose middle sits at the origin.
std::shared_ptr<rt::DisplayObject> questionMark(double size) {
  auto mark = word("?", size, kPaper, 0, 0, true, kDisplayFont);
  mark->setFilters({rt::GlowFilter{kDeepInk, 1, 4, 4, 6, 2, false, false}});
  return mark;
}

// A 100 x 100 checkerboard of four by four squares around the origin, so
// that it tiles without a seam, with a question mark in its middle.
std::shared_ptr<rt::DisplayObject> placeholderSquare() {
  auto clip = rt::Sprite::create();
  auto& g = clip->graphics();
  g.beginFill(kDeepInk);
  g.drawRect(-50, -50, 100, 100);
  g.endFill();
  g.beginFill(kMissing);
  for (int row = 0; row < 4; ++row) {
    for (int column = row % 2; column < 4; column += 2) g.drawRect(-50 + column * 25, -50 + row * 25, 25, 25);
  }
  g.endFill();
  clip->addChild(questionMark(44));
  return clip;
}

// A disc of radius 50 in four quarters, with a question mark.
std::shared_ptr<rt::DisplayObject> placeholderCircle() {
  auto clip = rt::Sprite::create();
  auto& g = clip->graphics();
  g.beginFill(kMissing);
  g.drawCircle(0, 0, 50);
  g.endFill();
  for (double from : {0.0, 180.0}) {
    std::vector<rt::Point> wedge = arcPoints(0, 0, 50, from, from + 90);
    wedge.insert(wedge.begin(), rt::Point(0, 0));
    fillPolygon(g, kDeepInk, wedge);
  }
  clip->addChild(questionMark(44));
  return clip;
}

// One folded-paper figure: triangles and quads in the palette, with the
// soft shadow that paper casts.
struct Fold {
  uint32_t colour;
  std::vector<rt::Point> points;
};

std::shared_ptr<rt::DisplayObject> figure(const std::vector<Fold>& folds) {
  auto clip = rt::Sprite::create();
  for (const Fold& fold : folds) fillPolygon(clip->graphics(), fold.colour, fold.points);
  clip->setFilters({paperShadow(6, 10)});
  return clip;
}

// A paper boat on a wave.
std::shared_ptr<rt::DisplayObject> levelBoat() {
  return figure({
      {kTeal, {{-120, 70}, {-60, 50}, {0, 70}, {60, 50}, {120, 70}, {120, 110}, {-120, 110}}},
      {kPaper, {{-100, 20}, {100, 20}, {60, 70}, {-60, 70}}},
      {kPaperShade, {{-100, 20}, {0, 20}, {-60, 70}}},
      {kPaper, {{-10, -110}, {-10, 20}, {-80, 20}}},
      {kEmber, {{0, -100}, {0, 20}, {80, 20}}},
  });
}

// A crane in flight.
std::shared_ptr<rt::DisplayObject> levelCrane() {
  return figure({
      {kPaperShade, {{-20, 10}, {-110, -90}, {10, -20}}},
      {kPaper, {{-120, 40}, {120, 40}, {0, 90}}},
      {kSand, {{-20, 10}, {30, -110}, {40, 20}}},
      {kEmber, {{80, 40}, {120, -40}, {110, 40}}},
      {kPaperShade, {{-120, 40}, {-100, -10}, {-60, 40}}},
  });
}

// A fox's head.
std::shared_ptr<rt::DisplayObject> levelFox() {
  return figure({
      {kEmber, {{-110, -60}, {110, -60}, {0, 100}}},
      {kEmber, {{-110, -60}, {-80, -120}, {-40, -60}}},
      {kEmber, {{110, -60}, {80, -120}, {40, -60}}},
      {kPaper, {{-110, -60}, {-20, -20}, {0, 100}}},
      {kPaper, {{110, -60}, {20, -20}, {0, 100}}},
      {kDeepInk, {{-12, 78}, {12, 78}, {0, 100}}},
      {kDeepInk, {{-50, -30}, {-30, -30}, {-40, -18}}},
      {kDeepInk, {{50, -30}, {30, -30}, {40, -18}}},
  });
}

// A fish.
std::shared_ptr<rt::DisplayObject> levelFish() {
  return figure({
      {kTeal, {{-80, 0}, {30, -70}, {110, 0}, {30, 70}}},
      {kSand, {{-80, 0}, {-120, -50}, {-120, 50}}},
      {kPaper, {{30, -70}, {110, 0}, {30, 0}}},
      {kPaperShade, {{-10, -46}, {10, -100}, {40, -64}}},
      {kDeepInk, {{60, -14}, {74, -14}, {67, -2}}},
  });
}

}  // namespace

void registerStoreArt(rt::Registry& registry) {
  registry.registerClass("MC_Placeholder_Square", placeholderSquare);
  registry.registerClass("MC_Placeholder_Circle", placeholderCircle);
  registry.registerClass("Level61", levelBoat);
  registry.registerClass("Level62", levelCrane);
  registry.registerClass("Level63", levelFox);
  registry.registerClass("Level64", levelFish);
}

}  // namespace art
