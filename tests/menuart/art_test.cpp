// The menu art the batches expect by name, and what they expect of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "art/MenuArt.h"
#include "game/Assets.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/text_field.h"
#include "runtime/trace.h"

namespace {

// GoogleTest makes a new fixture for each test, so every test fills a registry of its own and
// cannot see clips another test has created or changed.
class MenuArt : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.clear();
    art::registerMenuArt(registry);
  }
  rt::Registry registry;
};

TEST_F(MenuArt, EveryExpectedClipIsRegistered) {
  for (const char* name :
       {"MC_Background_Main", "MC_Background_StartMenu", "MC_Background_InterLevel", "MC_Background_LevelSelect",
        "MC_FinishedLevel", "MC_CurrentLevel", "BT_LevelSelect", "MC_SelectLevelText", "BT_Play", "BT_IOS",
        "BT_Android", "BT_MuteSounds", "BT_MuteMusic", "BT_MuteSounds_Muted", "BT_MuteMusic_Muted", "BT_Pause",
        "BT_Reset", "BT_Next", "BT_Restart", "BT_Select", "BT_MoreGames", "BT_Back", "BT_ArrowNext",
        "BT_ArrowPrevious", "BT_BackToStartMenu", "BT_Locked"}) {
    SCOPED_TRACE(name);
    auto clip = registry.create(name);
    // A missing clip ends the whole test, since the next lines use it; the names after it are then
    // not tried. The trace above tells which name it was.
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->width(), 0);
    EXPECT_GT(clip->height(), 0);
  }
}

TEST_F(MenuArt, TitlesCarryTheirTextInsideTextas) {
  for (const char* name : {"MC_FinishedLevel", "MC_CurrentLevel", "BT_LevelSelect"}) {
    SCOPED_TRACE(name);
    // The cast also fails for a clip of a type that cannot hold children, so the check below
    // covers both a missing name and a wrong type.
    auto clip = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(registry.create(name));
    ASSERT_TRUE(clip);
    auto inside = clip->childByName<rt::DisplayObjectContainer>("inside");
    ASSERT_TRUE(inside);
    auto text = inside->childByName<rt::TextField>("textas");
    ASSERT_TRUE(text);
    // The width stays whatever the text: all sixty pictures match.
    text->setText("1");
    // Measured with the short text already set, so a field that grew with its text would make the
    // clip wider at "Level 60" and fail.
    const double narrow = clip->width();
    text->setText("Level 60");
    EXPECT_DOUBLE_EQ(clip->width(), narrow);
  }
}

// Each screen shape has a frame of its own whose art covers that shape's
// box around the registration point: the backgrounds are cut to it.
TEST_F(MenuArt, TheBackgroundsHaveAFrameForEveryScreenShape) {
  for (const char* name : {"MC_Background_Main", "MC_Background_StartMenu"}) {
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(registry.create(name));
    ASSERT_TRUE(clip) << name;
    // A lower bound: further frames do no harm.
    EXPECT_GE(clip->totalFrames(), 55) << name;
  }
  auto main = std::dynamic_pointer_cast<rt::MovieClip>(registry.create("MC_Background_Main"));
  // ratios and frames are parallel lists: entry i of one belongs to entry i of the other.
  for (size_t i = 0; i < Assets::ratios.size(); ++i) {
    SCOPED_TRACE(Assets::frames[i]);
    // Must come before the measuring, as the bounds are those of the frame now shown.
    main->gotoAndStop(Assets::frames[i]);
    const rt::Rect bounds = main->getBounds(main.get());
    // The box is 640 high, so half its width is 320 times the ratio: a ratio of 1.5 gives 480, and
    // the art must reach from -480 to 480 and from -320 to 320. It may be larger, but not smaller.
    // The bounds are taken in the clip's own coordinates, where the registration point is (0, 0).
    const double halfWidth = 320 * Assets::ratios[i];
    EXPECT_LE(bounds.x, -halfWidth);
    EXPECT_GE(bounds.x + bounds.width, halfWidth);
    EXPECT_LE(bounds.y, -320);
    EXPECT_GE(bounds.y + bounds.height, 320);
  }
}

}  // namespace
