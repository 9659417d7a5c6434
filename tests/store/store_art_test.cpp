// The store's built-in pictures: the placeholders that graphics and
// textures fall back to, and the four level pictures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Global.h"
#include "art/StoreArt.h"
#include "runtime/display/registry.h"
#include "runtime/pixel_buffer.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"

namespace {

// Drawn pixels and colours of a picture: a blank one has neither.
struct Look {
  int width = 0, height = 0;
  int opaque = 0;
  std::set<uint32_t> colours;
};

Look lookAt(const rt::PixelBuffer& pixels) {
  Look look{pixels.width(), pixels.height(), 0, {}};
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const uint32_t argb = pixels.getPixel(x, y);
      if ((argb >> 24) < 0xF0) continue;
      ++look.opaque;
      look.colours.insert(argb & 0xF0F0F0);  // near shades count as one
    }
  }
  return look;
}

const rt::PixelBuffer& firstFrame(const GraphicAssetList& list, const std::string& name) {
  auto storage = list.getBitmapAnimationStorageByName(name);
  EXPECT_TRUE(storage) << name;
  return *storage->getBitmapData()->at(0);
}

TEST(StoreArt, TheSixPicturesAndTheTextureAreDrawn) {
  Global::resetForTests();
  art::registerStoreArt(rt::Registry::global());
  rt::TraceCapture trace;
  EmbedTable empty("Empty", {});
  GameSaveFile gsf(GameSaveFile::Setup{&empty, [] { return int64_t{0}; }});
  while (gsf.getGraphicAssetListObject()->getBitmapAnimationAsset("Level64") == nullptr && !gsf.isLoadingFailed())
    gsf.updateLoading();
  for (const std::string& line : trace.lines()) EXPECT_EQ(line.find("no class named"), std::string::npos) << line;

  struct Case {
    const GraphicAssetList* list;
    std::string name;
    int minSide;  // the picture's smaller side at least
  };
  const Case cases[] = {
      {gsf.getGraphicAssetListObject().get(), "placeholder_square", 50},
      {gsf.getGraphicAssetListObject().get(), "placeholder_circle", 50},
      {gsf.getGraphicAssetListObject().get(), "Level61", 120},
      {gsf.getGraphicAssetListObject().get(), "Level62", 120},
      {gsf.getGraphicAssetListObject().get(), "Level63", 120},
      {gsf.getGraphicAssetListObject().get(), "Level64", 120},
      {gsf.getTextureAssetListObject().get(), "placeholder_square", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Look look = lookAt(firstFrame(*c.list, c.name));
    EXPECT_GE(std::min(look.width, look.height), c.minSide);
    EXPECT_GT(look.opaque, look.width * look.height / 5);  // not a blank frame
    EXPECT_GE(look.colours.size(), 3u);                     // a drawing, not a flat box
  }
}

// The texture placeholder repeats: opposite edges meet in the same colours.
TEST(StoreArt, TheTexturePlaceholderTilesWithoutASeam) {
  art::registerStoreArt(rt::Registry::global());
  auto clip = rt::Registry::global().create("MC_Placeholder_Square");
  ASSERT_TRUE(clip);
  GraphicAssetList list;
  list.addReel(clip, "square", 1, 1);
  const rt::PixelBuffer& tile = firstFrame(list, "square");
  ASSERT_EQ(tile.width(), 100);
  ASSERT_EQ(tile.height(), 100);
  for (int i = 2; i < 98; i += 5) {
    // The checkerboard has an even count of squares: where one edge is pink,
    // the opposite edge is dark and the next tile starts pink again.
    EXPECT_NE(tile.getPixel(0, i), tile.getPixel(99, i)) << "row " << i;
    EXPECT_NE(tile.getPixel(i, 0), tile.getPixel(i, 99)) << "column " << i;
  }
}

}  // namespace
