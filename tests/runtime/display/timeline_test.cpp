/*
 * Checks clips whose frames hold different children, and a registry that hands out classes, bytes
 * and objects by name. Frames count from 1, and a clip moves either by a direct jump or by the
 * stage's `advanceFrame`, which also drives clips that are not on the stage. `makeClip` supplies
 * the three-frame clip for the timeline tests and serves as the registered class in the registry
 * test. Steps within a test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/stage.h"
#include "runtime/display/text_field.h"
#include "runtime/trace.h"

using namespace rt;

namespace {

// A clip like the art's titles: frames 1-3 hold `inside` (with a text field
// `textas`), frame 2 adds `bar`, frame 3 swaps in `pointer`.
std::shared_ptr<MovieClip> makeClip() {
  auto clip = MovieClip::create();
  auto inside = Sprite::create();
  auto textas = TextField::create();
  textas->setName("textas");
  inside->addChild(textas);
  clip->placeOnFrames(inside, 1, 3, "inside");
  clip->placeOnFrame(Sprite::create(), 2, "bar");
  clip->placeOnFrame(MovieClip::create(), 3, "pointer");
  // The lookup works because a new clip stands on frame 1, where `inside` is already a child. The
  // pose is given for frame 3 alone.
  clip->setPose(*clip->getChildByName("inside"), 3, Matrix::translation(5, 6), 0.5);
  return clip;
}

// Keeps the order of the children, bottom to top, so comparing the lists checks the stacking as
// well.
std::vector<std::string> names(const DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& ch : c.children()) out.push_back(ch->name());
  return out;
}

}  // namespace

TEST(Timeline, FramesSwitchTheirChildrenAndKeepInstances) {
  auto clip = makeClip();
  EXPECT_EQ(clip->totalFrames(), 3);
  EXPECT_EQ(clip->currentFrame(), 1);
  auto inside = clip->childByName<Sprite>("inside");
  ASSERT_TRUE(inside);
  clip->addChild(TextField::create());  // added by code: stays on every frame, on top
  clip->children().back()->setName("code");

  struct Step {
    int gotoFrame;
    int expectFrame;
    std::vector<std::string> children;
  };
  // The steps run in turn on one clip, each starting from the frame the last one left. The final
  // jump to 9 is clamped to 3, and the pose checks after the loop rely on ending there.
  const std::vector<Step> steps = {
      {2, 2, {"inside", "bar", "code"}},
      {3, 3, {"inside", "pointer", "code"}},
      {1, 1, {"inside", "code"}},
      {0, 1, {"inside", "code"}},  // clamped
      {9, 3, {"inside", "pointer", "code"}},
  };
  for (const Step& s : steps) {
    clip->gotoAndStop(s.gotoFrame);
    EXPECT_EQ(clip->currentFrame(), s.expectFrame) << s.gotoFrame;
    EXPECT_EQ(names(*clip), s.children) << s.gotoFrame;
  }
  // One `inside` across its frames, so text set on it stays; frame 3 gives its pose.
  EXPECT_EQ(clip->getChildByName("inside"), inside);
  EXPECT_DOUBLE_EQ(inside->x(), 5);
  EXPECT_DOUBLE_EQ(inside->alpha(), 0.5);
  // Set on frame 3 and read back on frame 1: the text would be lost if a jump made new children.
  inside->childByName<TextField>("textas")->setText("Level 7");
  clip->gotoAndStop(1);
  EXPECT_EQ(clip->childByName<Sprite>("inside")->childByName<TextField>("textas")->text(), "Level 7");
  EXPECT_FALSE(clip->isPlaying());
}

TEST(Timeline, PlayingClipsAdvanceEachFrameOnAndOffStage) {
  auto stage = Stage::create(10, 10);
  auto onStage = stage->add(makeClip());
  auto offStage = makeClip();
  std::vector<int> seen;
  // The listener sees the frame after the move: from frame 1, three advances record 2, 3 and 1.
  onStage->addEventListener(Event::ENTER_FRAME, [&](Event&) { seen.push_back(onStage->currentFrame()); });
  stage->advanceFrame();
  stage->advanceFrame();
  stage->advanceFrame();  // wraps to 1
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(offStage->currentFrame(), 1);  // 2, 3, 1 as well
  // Stops one clip only: it stays on 1 while the other goes on from 1 to 2.
  offStage->stop();
  stage->advanceFrame();
  EXPECT_EQ(offStage->currentFrame(), 1);
  EXPECT_EQ(onStage->currentFrame(), 2);
  int scriptRuns = 0;
  onStage->addFrameScript(3, [&] {
    ++scriptRuns;
    onStage->stop();
  });
  // The first advance goes from 2 to 3 and runs the script, which stops the clip; the second must
  // neither move it nor run the script again.
  stage->advanceFrame();
  stage->advanceFrame();
  EXPECT_EQ(onStage->currentFrame(), 3);
  EXPECT_EQ(scriptRuns, 1);
  onStage->gotoAndPlay(1);
  EXPECT_TRUE(onStage->isPlaying());
}

TEST(Registry, ClassesResourcesAndObjectsByName) {
  Registry r;
  r.registerClass("MC_Tutorial", [] { return makeClip(); });
  auto a = r.createAs<MovieClip>("MC_Tutorial");
  auto b = r.createAs<MovieClip>("MC_Tutorial");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);  // a new instance each time
  {
    // The quiet questions come before the failing `create`, so the single line captured can only
    // be from the latter.
    TraceCapture trace;
    EXPECT_TRUE(r.hasClass("MC_Tutorial"));
    EXPECT_FALSE(r.hasClass("MC_Missing"));  // asking is quiet
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_EQ(r.create("MC_Missing"), nullptr);
    // An assertion that ends the test here, as the next lines read element 0.
    ASSERT_EQ(trace.lines().size(), 1u);  // a lookup that finds nothing says which name
    EXPECT_NE(trace.lines()[0].find("warning"), std::string::npos);
    EXPECT_NE(trace.lines()[0].find("\"MC_Missing\""), std::string::npos);
  }

  const unsigned char data[] = {1, 2, 3};
  r.registerBytes("Embed_Level0Parts_Data", data, sizeof data);
  auto bytes = r.bytes("Embed_Level0Parts_Data");
  ASSERT_TRUE(bytes);
  (*bytes)[0] = 9;  // decoded in place: the next lookup sees it
  EXPECT_EQ((*r.bytes("Embed_Level0Parts_Data"))[0], 9);
  EXPECT_EQ(r.bytes("Embed_Level1Parts_Data"), nullptr);

  struct SoundHooks {
    int paused = 0;
  };
  auto hooks = std::make_shared<SoundHooks>();
  // An object is found by name and type together: the right name asked for as `int` gives null, as
  // an unknown name does.
  r.registerObject("game.MorvaneSounds", hooks);
  EXPECT_EQ(r.find<SoundHooks>("game.MorvaneSounds"), hooks);
  EXPECT_EQ(r.find<int>("game.MorvaneSounds"), nullptr);  // another type
  EXPECT_EQ(r.find<SoundHooks>("Main"), nullptr);
  // `has` answers for classes too, not just for objects registered by name.
  EXPECT_TRUE(r.has("MC_Tutorial"));
  r.clear();
  EXPECT_FALSE(r.has("game.MorvaneSounds"));
}
