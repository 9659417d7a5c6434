// createSource: a clip fitted into a box, drawn at the target scale with its
// filters scaled, or drawn at its size and reduced; the clip given back as
// it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "game/Assets.h"
#include "graphics/InvalidBitmapData.h"
#include "pixels.h"
#include "runtime/display/sprite.h"
#include "runtime/trace.h"

namespace {

// A 100 x 50 box around its registration point, at (10, 20).
std::shared_ptr<rt::Sprite> box(double w = 100, double h = 50) {
  auto clip = rt::Sprite::create();
  clip->graphics().beginFill(0x3366CC);
  clip->graphics().drawRect(-w / 2, -h / 2, w, h);
  clip->graphics().endFill();
  clip->setPosition(10, 20);
  return clip;
}

class CreateSource : public ::testing::Test {
 protected:
  rt::TraceCapture trace;
  Assets assets{960, 640};
  void SetUp() override { trace.clear(); }
};

TEST_F(CreateSource, FitsInsideOrCoversTheBox) {
  struct Case {
    rt::Point box;
    bool cover;
    int width, height;
  };
  const Case cases[] = {
      {{300, 300}, false, 300, 150},  // the width limits: 3 times
      {{300, 300}, true, 600, 300},   // the height covers: 6 times
      {{50, 50}, false, 50, 25},      // reduced by half
      {{100, 50}, false, 100, 50},    // its own size
  };
  for (const Case& c : cases) {
    auto clip = box();
    auto picture = assets.createSource(clip, c.box, std::nullopt, false, 0, true, c.cover);
    EXPECT_EQ(picture->bitmapData->width(), c.width) << c.box.x << " cover " << c.cover;
    EXPECT_EQ(picture->bitmapData->height(), c.height) << c.box.x << " cover " << c.cover;
    // The registration point stays where the art puts it.
    EXPECT_NEAR(picture->offsetX, -c.width / 2.0, 0.5);
    EXPECT_NEAR(picture->offsetY, -c.height / 2.0, 0.5);
    EXPECT_EQ(clip->scaleX(), 1);
    EXPECT_EQ(clip->x(), 10);
  }
}

TEST_F(CreateSource, MarginsAndCutBoxes) {
  auto clip = box();
  // Enlarged with a cut: exactly the box plus the margin on every side.
  auto cut = assets.createSource(clip, rt::Point(150.5, 60), rt::Point(100, 40), true, 7.9, false);
  EXPECT_EQ(cut->bitmapData->width(), 151 + 2 * 7);
  EXPECT_EQ(cut->bitmapData->height(), 60 + 2 * 7);
  EXPECT_FALSE(cut->bitmapData->transparent());
  // Reduced with a cut: the reference box, drawn and then resampled.
  auto reduced = assets.createSource(clip, rt::Point(50, 20), rt::Point(100, 40), true, 0, true);
  EXPECT_EQ(reduced->bitmapData->width(), 50);
  EXPECT_EQ(reduced->bitmapData->height(), 20);
  // Without a cut, the margin is added to the art's scaled bounds.
  auto margin = assets.createSource(clip, rt::Point(200, 200), std::nullopt, false, 10);
  EXPECT_EQ(margin->bitmapData->width(), 220);
  EXPECT_EQ(margin->bitmapData->height(), 120);
}

TEST_F(CreateSource, AZeroBoxGivesThePlaceholderWithAWarning) {
  auto clip = box();
  EXPECT_EQ(assets.createSource(clip, rt::Point(0, 40)), InvalidBitmapData::source());
  EXPECT_EQ(assets.createSource(clip, rt::Point(10, 40), rt::Point(10, 0)), InvalidBitmapData::source());
  EXPECT_EQ(assets.createSource(nullptr, rt::Point(10, 40)), InvalidBitmapData::source());
  ASSERT_EQ(trace.lines().size(), 3u);
  EXPECT_EQ(trace.lines()[0], "warning: (x=0, y=40), at Game.Assets");
  EXPECT_EQ(trace.lines()[1], "warning: (x=10, y=0), at Game.Assets");
}

// Filter sizes are pixels of the drawing: enlarged art gets them enlarged,
// and the clip has its own filters back afterwards.
TEST_F(CreateSource, FiltersGrowWithTheArtAndAreGivenBack) {
  // A box with a glow and a shadow inside a clip with a glow, the filter
  // sizes times k.
  auto tree = [](double k) {
    rt::GlowFilter glow;
    glow.blurX = glow.blurY = 4 * k;
    glow.quality = 3;
    rt::DropShadowFilter shadow;
    shadow.distance = 5 * k;
    shadow.blurX = shadow.blurY = 2 * k;
    auto clip = rt::Sprite::create();
    auto inner = box(20, 20);
    inner->setFilters({glow, shadow});
    clip->addChild(inner);
    clip->setFilters({glow});
    return clip;
  };
  auto clip = tree(1);
  auto scaled = assets.createSource(clip, rt::Point(60, 60), std::nullopt, false, 40);
  EXPECT_EQ(clip->filters(), tree(1)->filters());
  EXPECT_EQ(std::static_pointer_cast<rt::Sprite>(clip->getChildAt(0))->filters(),
            std::static_pointer_cast<rt::Sprite>(tree(1)->getChildAt(0))->filters());

  // The same picture drawn by hand at three times with three times the filters.
  auto byHand = tree(3);
  byHand->setScale(3);
  auto expected = BitmapDataSource::create(byHand, true, 40, 40);
  EXPECT_TRUE(samePixels(scaled, expected));
}

// A marked part keeps its size until the art is drawn at twice its size.
TEST_F(CreateSource, MarkedPartsKeepTheirSizeBelowADoubling) {
  auto makeClip = [] {
    auto clip = rt::Sprite::create();
    clip->addChild(box(20, 20));
    clip->getChildAt(0)->setPosition(0, 0);
    auto badge = box(60, 60);
    badge->setPosition(0, 0);
    badge->addMember("dontScale_until_x2");
    clip->addChild(badge);
    return std::pair{clip, badge};
  };
  {
    auto [clip, badge] = makeClip();
    auto picture = assets.createSource(clip, rt::Point(90, 90));  // s = 1.5
    EXPECT_EQ(picture->bitmapData->width(), 60);  // the badge at its own size; the box grew to 30
    EXPECT_DOUBLE_EQ(badge->scaleX(), 1 / 1.5);   // left as the drawing set it
  }
  {
    auto [clip, badge] = makeClip();
    auto picture = assets.createSource(clip, rt::Point(120, 120));  // s = 2
    EXPECT_EQ(picture->bitmapData->width(), 120);
    EXPECT_DOUBLE_EQ(badge->scaleX(), 1);
  }
}

}  // namespace
