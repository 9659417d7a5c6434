// The factories the screens call: containers share the stored pictures,
// buttons get three pictures of their own derived by their kind.
#include <gtest/gtest.h>

#include <memory>

#include "app/AF.h"
#include "app/Global.h"
#include "art/MenuArt.h"
#include "game/Assets.h"
#include "graphics/InvalidBitmapData.h"
#include "runtime/display/registry.h"
#include "pixels.h"
#include "runtime/trace.h"

namespace {

// Checks what the asset factories hand out once the batches have filled the picture fields.
// Containers are compared by pointer, because they share the stored picture; buttons are compared
// pixel by pixel, because each owns three copies. The expected button states are rebuilt here by
// filtering a clone of the stored field, so the field stays usable as the reference. One set of
// assets, built before the first test of the suite, serves all the fixture's tests, while the last
// test builds its own and runs no batch.
BitmapDataSource::Ptr filtered(const BitmapDataSource::Ptr& p, const rt::Filter& f) {
  return p->getClone()->applyFilter(f);
}

// Only the quality differs between the kinds that press with a glow: 1 for the store button, 3 for
// the corner button.
rt::GlowFilter pressGlow(int quality) {
  rt::GlowFilter glow{0xFFEED9, 1, 0, 0, 4, quality, false, false};
  return glow;
}

class Factories : public ::testing::Test {
 protected:
  // Runs once for the suite, not per test. The art is registered before the batches run, and the
  // batches go in the order of the table.
  static void SetUpTestSuite() {
    art::registerMenuArt(rt::Registry::global());
    rt::TraceCapture quiet;
    assets = std::make_unique<Assets>(960, 640);
    // The table holds pointers to member functions, and unique_ptr has no ->* operator, hence the
    // get().
    for (auto batch : Assets::batchOrder) (assets.get()->*batch)();
  }
  static void TearDownTestSuite() { assets.reset(); }
  static std::unique_ptr<Assets> assets;
};
std::unique_ptr<Assets> Factories::assets;

TEST_F(Factories, ContainersShowTheStoredPictureItself) {
  auto a = assets->buildMainMenuBackground();
  auto b = assets->buildMainMenuBackground();
  // Two calls give two containers, yet both point at one source and one bitmap.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->bitmapDataSource, assets->startMenuBackground);
  EXPECT_EQ(a->bitmap->bitmapData(), b->bitmap->bitmapData());
  EXPECT_EQ(assets->buildGameplayBackground()->bitmapDataSource, assets->gameplayBackground);
  EXPECT_EQ(assets->buildInterLevelBackground()->bitmapDataSource, assets->interLevelBackground);
  EXPECT_EQ(assets->buildGameEndBackground()->bitmapDataSource, assets->gameEndBackground);
  EXPECT_EQ(assets->buildLevelSelectBackground()->bitmapDataSource, assets->levelSelectBackground);
  EXPECT_EQ(assets->buildLevelSelectText()->bitmapDataSource, assets->selectLevelText);
  // The counterpart of the titles below, which have their pointer input switched off.
  EXPECT_TRUE(assets->buildLevelSelectText()->mouseEnabled());
}

TEST_F(Factories, TitlesTakeNoPointerInput) {
  for (const auto& title : {assets->buildCurrentLevelText(0), assets->buildLevelFinishedText(59),
                            assets->buildGameFinishedText()}) {
    EXPECT_FALSE(title->mouseEnabled());
    EXPECT_FALSE(title->mouseChildren());
  }
  // Levels index the tables directly from zero: 4 gives entry 4, with no shift to a one-based
  // number.
  EXPECT_EQ(assets->buildCurrentLevelText(4)->bitmapDataSource, assets->currentLevelTexts[4]);
  EXPECT_EQ(assets->buildLevelFinishedText(59)->bitmapDataSource, assets->finishedLevelTexts[59]);
  EXPECT_EQ(assets->buildGameFinishedText()->bitmapDataSource, assets->finishedGameText);
}

TEST_F(Factories, ButtonStatesByKind) {
  const auto brighter = AF::getColorMatrixFilter(10, 10, 0, 0);
  const auto pressed = AF::getColorMatrixFilter(30, 15, 40, 0);
  struct Case {
    const char* name;
    std::shared_ptr<BitmapButton> button;
    BitmapDataSource::Ptr field;
    BitmapDataSource::Ptr over, down;
  };
  const auto& a = *assets;
  // Kept in a variable because it serves twice: as the expected down picture and as the base that
  // is brightened into the over picture.
  const auto cornerDown = filtered(a.muteMusicButton, pressGlow(3));
  const Case cases[] = {
      {"regular", a.buildPlayButton(), a.playButton, filtered(a.playButton, brighter), filtered(a.playButton, pressed)},
      {"regular level", a.buildLevelSelectButton(7), a.selectLevel[7], filtered(a.selectLevel[7], brighter),
       filtered(a.selectLevel[7], pressed)},
      {"store", a.buildAndroidButton(), a.androidButton, filtered(a.androidButton, brighter),
       filtered(a.androidButton, pressGlow(1))},
      // The corner kind derives its over picture from its down picture.
      {"corner", a.buildMuteMusicButton(), a.muteMusicButton, filtered(cornerDown, brighter), cornerDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test here on a missing state, since the checks below dereference all three.
    ASSERT_TRUE(c.button->normal && c.button->over && c.button->down);
    // Three pictures of its own, none of them the stored one.
    for (const auto& state : {c.button->normal, c.button->over, c.button->down}) {
      EXPECT_NE(state, c.field);
      // A new source could still wrap the stored bitmap, so the pixel data is compared by pointer
      // as well.
      EXPECT_NE(state->bitmapData, c.field->bitmapData);
      // A state with another offset would make the button jump when it changes.
      EXPECT_DOUBLE_EQ(state->offsetX, c.field->offsetX);
    }
    EXPECT_TRUE(samePixels(c.button->normal, c.field));
    EXPECT_TRUE(samePixels(c.button->over, c.over));
    EXPECT_TRUE(samePixels(c.button->down, c.down));
    // If the brightening changed nothing, the over check above would pass for a plain copy; this
    // rules that out.
    EXPECT_FALSE(samePixels(c.button->over, c.button->normal));
  }
  // Two buttons of one field do not share pictures.
  EXPECT_NE(a.buildNextButton()->normal->bitmapData, a.buildNextButton()->normal->bitmapData);
}

TEST_F(Factories, EveryFactoryGivesItsPicture) {
  const auto& a = *assets;
  const std::pair<std::shared_ptr<BitmapButton>, BitmapDataSource::Ptr> buttons[] = {
      {a.buildNextButton(), a.nextButton},
      {a.buildRestartButon(), a.restartButton},
      {a.buildSelectButton(), a.selectButton},
      {a.buildBackButton(), a.backButton},
      {a.buildArrowNextButton(), a.arrowNext},
      {a.buildArrowPreviousButton(), a.arrowPrevious},
      {a.buildBackToStartMenu(), a.backToStartMenu},
      {a.buildIOSButton(), a.iosButton},
      {a.buildMuteSoundsButton(), a.muteSoundsButton},
      {a.buildMuteSoundsMutedButton(), a.muteSoundsMutedButton},
      {a.buildMuteMusicMutedButton(), a.muteMusicMutedButton},
      {a.buildPauseButton(), a.pauseButton},
      {a.buildResetButton(), a.resetButton},
      {a.buildMoreGamesButton(), a.moreGamesButton},
  };
  // Only the normal state is compared here; how the other two are derived is checked by kind
  // above.
  for (const auto& [button, field] : buttons) EXPECT_TRUE(samePixels(button->normal, field));
}

// Before the batches, a container shows the placeholder and a button copies it.
TEST(FactoriesBeforeTheBatches, ShowThePlaceholder) {
  rt::TraceCapture quiet;
  Assets early(960, 640);
  EXPECT_EQ(early.buildGameplayBackground()->bitmapDataSource, InvalidBitmapData::source());
  auto button = early.buildPlayButton();
  ASSERT_TRUE(button->normal);
  EXPECT_TRUE(samePixels(button->normal, InvalidBitmapData::source()));
  // The over state is filtered even here, so its pixels no longer match the placeholder.
  EXPECT_FALSE(InvalidBitmapData::isPlaceholderPixels(button->over->bitmapData));
  EXPECT_EQ(early.buildCurrentLevelText(3)->bitmapDataSource, InvalidBitmapData::source());
}

}  // namespace
