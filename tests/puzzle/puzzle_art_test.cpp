// The puzzle art as the puzzle reads it: every filter set by its name, a
// look of its own for every slot, a wood tile without seams and a hinge pin.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "art/PuzzleArt.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/render.h"
#include "support/golden.h"

namespace {

class PuzzleArt : public ::testing::Test {
 protected:
  void SetUp() override { art::registerPuzzleArt(registry); }
  rt::Registry registry;
};

TEST_F(PuzzleArt, FilterClipHoldsEveryStateSetAndOneSetPerSlot) {
  auto clip = registry.createAs<rt::MovieClip>("MC_Filters");
  ASSERT_TRUE(clip);
  for (const char* name : {"shadow", "part_static", "part_mouseOver", "part_mouseDown", "part_snapped", "part_back"}) {
    auto child = clip->getChildByName(name);
    ASSERT_TRUE(child) << name;
    EXPECT_FALSE(child->filters().empty()) << name;
  }
  std::set<std::string> looks;
  for (int i = 1; i <= 64; ++i) {
    auto set = clip->childByName<rt::DisplayObjectContainer>("level" + std::to_string(i));
    ASSERT_TRUE(set) << i;
    auto inside = set->getChildByName("inside");
    ASSERT_TRUE(inside) << i;
    const rt::FilterList filters = inside->filters();
    ASSERT_EQ(filters.size(), 1u);
    const auto& tint = std::get<rt::ColorMatrixFilter>(filters[0]).matrix;
    std::string key;
    for (double v : tint) key += std::to_string(std::lround(v * 100)) + ",";
    looks.insert(key);
    EXPECT_FALSE(set->filters().empty()) << i;
  }
  EXPECT_EQ(looks.size(), 64u) << "two slots share one tint";
}

TEST_F(PuzzleArt, WoodTileWrapsWithoutASeam) {
  auto wood = registry.createAs<rt::Bitmap>("WoodTexture");
  ASSERT_TRUE(wood);
  const auto& px = *wood->bitmapData();
  ASSERT_EQ(px.width(), art::kWoodTextureSize);
  ASSERT_EQ(px.height(), art::kWoodTextureSize);
  // The step across the wrap is no larger than the steps inside the tile.
  auto step = [&](int x0, int y0, int x1, int y1) {
    const uint32_t a = px.getPixel(x0, y0), b = px.getPixel(x1, y1);
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
  };
  const int n = px.width();
  int inner = 0, seam = 0;
  for (int i = 0; i < n; ++i) {
    for (int x = 0; x + 1 < n; ++x) inner = std::max(inner, step(x, i, x + 1, i));
    for (int y = 0; y + 1 < n; ++y) inner = std::max(inner, std::max(inner, step(i, y, i, y + 1)));
    seam = std::max({seam, step(n - 1, i, 0, i), step(i, n - 1, i, 0)});
  }
  EXPECT_LE(seam, inner);
  // Every bitmap of it shows the same pixels.
  EXPECT_EQ(registry.createAs<rt::Bitmap>("WoodTexture")->bitmapData(), wood->bitmapData());
}

TEST_F(PuzzleArt, TheHingePinIsCentredOnItsOrigin) {
  auto hinge = registry.create("MC_Connection");
  ASSERT_TRUE(hinge);
  const rt::Rect b = hinge->getBounds(hinge.get());
  EXPECT_GT(b.width, 0);
  EXPECT_NEAR(b.x + b.width / 2, 0, 0.5);
  EXPECT_NEAR(b.y + b.height / 2, 0, 0.5);
}

}  // namespace
