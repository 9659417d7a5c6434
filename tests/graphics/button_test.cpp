// Bitmap buttons under real pointer input, in the edition this program is
// built for: the web edition follows hovering, the Android edition does not.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "build_config.h"
#include "codec/value.h"
#include "graphics/BitmapButton.h"
#include "graphics/BitmapDataSource.h"
#include "runtime/display/stage.h"

namespace {

// The expectations branch on this constant: it picks the event table for the suite below and the
// final picture in the test that disables a pressed button.
constexpr bool kHover = !CONFIG::android;

// A plain 40 x 20 picture shifted by the same offset on both axes. Each call makes its own buffer,
// so two pictures can be told apart by pointer alone.
BitmapDataSource::Ptr picture(uint32_t color, double offset) {
  auto s = BitmapDataSource::create();
  s->bitmapData = rt::PixelBuffer::create(40, 20, true, color);
  s->offsetX = offset;
  s->offsetY = offset;
  return s;
}

class BitmapButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is static while the lambda holds this fixture's address, so TearDown has to clear
    // it before the fixture is gone. The array set below reaches the log as "hook(ButtonClick;)".
    BitmapButton::onDownGlobal = [this](const std::vector<codec::Value>& args) {
      std::string line = "hook(";
      for (const auto& a : args) line += a.toText() + ";";
      log.push_back(line + ")");
    };
    BitmapButton::onDownGlobalArgs = codec::Value::array({"ButtonClick"});
    // With offset 0 the normal picture covers x 100 to 140 and y 100 to 120, so the point (110,
    // 110) hits it.
    button = add(100, 100, "");
  }
  void TearDown() override {
    BitmapButton::onDownGlobal = nullptr;
    BitmapButton::onDownGlobalArgs = codec::Value();
  }

  // Builds a button whose callbacks write to the shared log, each line led by the tag. Tests with
  // several buttons can then check who was called and in which order.
  std::shared_ptr<BitmapButton> add(double x, double y, const std::string& tag) {
    auto b = BitmapButton::create(normal, over, down);
    b->setPosition(x, y);
    b->onOver = [this, tag] { log.push_back(tag + "over"); };
    b->onOut = [this, tag] { log.push_back(tag + "out"); };
    // The callback gets a raw pointer: a shared one stored inside the button's own callback would
    // keep the button alive for ever.
    b->onDown = [this, tag, raw = b.get()] {
      log.push_back(tag + "down");
      // Still the earlier picture: it turns to down after the callbacks.
      EXPECT_NE(raw->bitmap->bitmapData(), down->bitmapData);
    };
    b->onUp = [this, tag] { log.push_back(tag + "up"); };
    b->onClick = [this, tag] { log.push_back(tag + "click"); };
    stage->addChild(b);
    return b;
  }

  // Compares buffers by identity, not by pixels. A button that showed a copy of a picture would
  // come out as "other", and one without any buffer as "none".
  std::string shown(const BitmapButton& b) const {
    const auto& data = b.bitmap->bitmapData();
    if (data == normal->bitmapData) return "normal";
    if (data == over->bitmapData) return "over";
    if (data == down->bitmapData) return "down";
    if (data == lock->bitmapData) return "lock";
    return data ? "other" : "none";
  }

  // These initialisers run before SetUp, so the stage and the pictures exist when add() needs
  // them.
  std::shared_ptr<rt::Stage> stage = rt::Stage::create(640, 480);
  BitmapDataSource::Ptr normal = picture(0xFF0000FF, 0);
  BitmapDataSource::Ptr over = picture(0xFF00FF00, -1);
  BitmapDataSource::Ptr down = picture(0xFFFF0000, -2);
  BitmapDataSource::Ptr lock = picture(0xFF777777, -3);
  std::shared_ptr<BitmapButton> button;
  std::vector<std::string> log;
};

// On the button, and well away from it.
constexpr double kOnX = 110, kOnY = 110, kOffX = 400, kOffY = 400;

enum class Act { MoveOn, MoveOff, DownOn, DownOff, UpOn, UpOff };

// One run of pointer acts. The pictures are checked step by step, with one entry per act, while
// the log is compared once as a whole at the end.
struct EventCase {
  const char* name;
  std::vector<Act> acts;
  std::vector<std::string> pictures;  // after each act
  std::vector<std::string> log;
};
// GoogleTest picks this up to print a failing case by name instead of dumping its bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// Joins the plain fixture with the parameter interface, so parametrised tests get the same button,
// hook and log from SetUp.
class ButtonEvents : public BitmapButtonTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ButtonEvents, PicturesAndCallbacks) {
  const EventCase& c = GetParam();
  std::vector<std::string> pictures;
  for (Act act : c.acts) {
    switch (act) {
      case Act::MoveOn: stage->handlePointerMove(kOnX, kOnY); break;
      case Act::MoveOff: stage->handlePointerMove(kOffX, kOffY); break;
      case Act::DownOn: stage->handlePointerDown(kOnX, kOnY); break;
      case Act::DownOff: stage->handlePointerDown(kOffX, kOffY); break;
      case Act::UpOn: stage->handlePointerUp(kOnX, kOnY); break;
      case Act::UpOff: stage->handlePointerUp(kOffX, kOffY); break;
    }
    // Taken after every act, so a wrong picture in the middle of a run shows up even if the last
    // one is right.
    pictures.push_back(shown(*button));
  }
  EXPECT_EQ(pictures, c.pictures);
  EXPECT_EQ(log, c.log);
}

// A press holds the down picture even when the pointer leaves: PressDraggedOff shows "down" twice
// and logs "out" before "up". A click needs press and release both on the button, so a press begun
// elsewhere ends in "up" alone.
const std::vector<EventCase> kWebCases = {
    {"HoverAndLeave", {Act::MoveOn, Act::MoveOff}, {"over", "normal"}, {"over", "out"}},
    {"Click",
     {Act::MoveOn, Act::DownOn, Act::UpOn},
     {"over", "down", "over"},
     {"over", "down", "hook(ButtonClick;)", "up", "click"}},
    {"PressDraggedOff",
     {Act::MoveOn, Act::DownOn, Act::MoveOff, Act::UpOff},
     {"over", "down", "down", "normal"},
     {"over", "down", "hook(ButtonClick;)", "out", "up"}},
    {"PressElsewhereReleaseOver", {Act::DownOff, Act::MoveOn, Act::UpOn}, {"normal", "over", "over"}, {"over", "up"}},
    {"ReleaseWithoutPress", {Act::UpOff}, {"normal"}, {"up"}},
};

// The same acts as in the web table, but without "over" and "out" in the log. A released button
// goes back to "normal" even with the pointer still on it.
const std::vector<EventCase> kAndroidCases = {
    {"HoverAndLeave", {Act::MoveOn, Act::MoveOff}, {"normal", "normal"}, {}},
    {"Click",
     {Act::MoveOn, Act::DownOn, Act::UpOn},
     {"normal", "down", "normal"},
     {"down", "hook(ButtonClick;)", "up", "click"}},
    {"PressDraggedOff",
     {Act::MoveOn, Act::DownOn, Act::MoveOff, Act::UpOff},
     {"normal", "down", "down", "normal"},
     {"down", "hook(ButtonClick;)", "up"}},
    {"PressElsewhereReleaseOver", {Act::DownOff, Act::MoveOn, Act::UpOn}, {"normal", "normal", "normal"}, {"up"}},
    {"ReleaseWithoutPress", {Act::UpOff}, {"normal"}, {"up"}},
};

// Just one table is instantiated per build. The case names become part of the test names, so they
// must be unique within a table and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(ThisEdition, ButtonEvents, ::testing::ValuesIn(kHover ? kWebCases : kAndroidCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapButtonTest, ShowsItsNormalPictureAtOnceAtItsOffsetWithAHand) {
  EXPECT_EQ(shown(*button), "normal");
  EXPECT_TRUE(button->buttonMode());
  EXPECT_FALSE(button->mouseChildren());
  EXPECT_TRUE(button->bitmap->smoothing());
  EXPECT_EQ(button->bitmap->pixelSnapping(), rt::PixelSnapping::Never);
  stage->handlePointerMove(kOnX, kOnY);
  EXPECT_TRUE(stage->showsHandCursor());
  // The hand goes away at once, without another pointer move.
  button->disable();
  EXPECT_FALSE(stage->showsHandCursor());
}

TEST_F(BitmapButtonTest, ReleaseAnywhereEndsThePressOfEveryEnabledButton) {
  auto second = add(300, 100, "2:");
  auto disabled = add(500, 100, "3:");
  disabled->disable();
  // No button was pressed and the pointer is on none of them, yet both enabled ones report "up",
  // in the order they were added. The disabled third stays silent.
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_EQ(log, (std::vector<std::string>{"up", "2:up"}));
}

TEST_F(BitmapButtonTest, DisabledButtonIgnoresEverythingButStillTakesThePointer) {
  button->disable();
  stage->handlePointerMove(kOnX, kOnY);
  stage->handlePointerDown(kOnX, kOnY);
  stage->handlePointerUp(kOnX, kOnY);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(shown(*button), "normal");
  EXPECT_FALSE(button->isDowned());
  // The button is still the pointer's target, so disabling it does not let the pointer through to
  // whatever lies beneath.
  EXPECT_EQ(stage->pointerTargetAt(kOnX, kOnY), button.get());
}

TEST_F(BitmapButtonTest, DisabledWhilePressedStaysPressedUntilEnabledAndReleased) {
  stage->handlePointerDown(kOnX, kOnY);
  button->disable();
  // A disabled button does not handle this release, so the press is still open afterwards.
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_TRUE(button->isDowned());
  EXPECT_EQ(shown(*button), "down");
  // Enabling neither replays the missed release nor changes the picture; it takes the next release
  // to end the press.
  button->enable();
  EXPECT_EQ(shown(*button), "down");
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_FALSE(button->isDowned());
  // The pointer left while the button was disabled: it still counts as over.
  EXPECT_EQ(shown(*button), kHover ? "over" : "normal");
}

TEST_F(BitmapButtonTest, HookWithoutArgumentsGetsNone) {
  // A null value stands for no arguments: the hook still runs, with an empty list, and logs
  // "hook()".
  BitmapButton::onDownGlobalArgs = codec::Value::null();
  stage->handlePointerMove(kOnX, kOnY);
  // Drops the "over" that the web edition has just logged, so one expectation fits both editions.
  log.clear();
  stage->handlePointerDown(kOnX, kOnY);
  stage->handlePointerUp(kOnX, kOnY);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "hook()", "up", "click"}));
  BitmapButton::onDownGlobal = nullptr;
  log.clear();
  stage->handlePointerDown(kOnX, kOnY);
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
}

TEST_F(BitmapButtonTest, SetSourceLastsUntilTheNextHandledEvent) {
  button->setSource(lock);
  EXPECT_EQ(shown(*button), "lock");
  EXPECT_DOUBLE_EQ(button->bitmap->x(), -3);
  // A null source is ignored and the lock picture stays, along with its offset.
  button->setSource(nullptr);
  EXPECT_EQ(shown(*button), "lock");
  // A release anywhere counts as a handled event for an enabled button. It chooses the picture
  // afresh from the button's state and takes the offset from -3 back to 0.
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_EQ(shown(*button), "normal");
  EXPECT_DOUBLE_EQ(button->bitmap->x(), 0);
}

TEST_F(BitmapButtonTest, LockPictureOfADisabledButtonStaysUntilEnabledAndAnEvent) {
  button->disable();
  button->setSource(lock);
  stage->handlePointerDown(kOnX, kOnY);
  stage->handlePointerUp(kOnX, kOnY);
  EXPECT_EQ(shown(*button), "lock");
  button->enable();
  EXPECT_EQ(shown(*button), "lock");
  // Released away from the button, so the result is "normal" in both editions and not "over" in
  // one of them.
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_EQ(shown(*button), "normal");
}

TEST_F(BitmapButtonTest, OffTheStageWhilePressedKeepsThePressUntilBackOnAndReleased) {
  stage->handlePointerDown(kOnX, kOnY);
  // The fixture's own pointer keeps the button alive while it is off the stage, where the next
  // release does not reach it.
  stage->removeChild(*button);
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_TRUE(button->isDowned());
  stage->addChild(button);
  stage->addChild(button);  // moving it to the top installs nothing twice
  stage->handlePointerUp(kOffX, kOffY);
  EXPECT_FALSE(button->isDowned());
  // A count of one proves two things: the release made off the stage was not heard, and adding the
  // button twice did not make it listen twice.
  EXPECT_EQ(std::count(log.begin(), log.end(), "up"), 1);
}

TEST_F(BitmapButtonTest, MissingPicturesKeepWhatWasShown) {
  // Only the normal picture is given. Hovering and pressing at (310, 310), inside its 40 x 20
  // area, find no picture of their own and leave the normal one in place.
  auto bare = BitmapButton::create(normal);
  bare->setPosition(300, 300);
  stage->addChild(bare);
  stage->handlePointerMove(310, 310);
  EXPECT_EQ(bare->bitmap->bitmapData(), normal->bitmapData);
  stage->handlePointerDown(310, 310);
  EXPECT_EQ(bare->bitmap->bitmapData(), normal->bitmapData);
  auto empty = BitmapButton::create();
  EXPECT_EQ(empty->bitmap->bitmapData(), nullptr);
}

}  // namespace
