// The debug window itself, in the real program: dragging with the edge
// snap, minimising, a slide bar bound to Global by name, switches, text
// inputs, a sub-window and the readouts, all through pointer and key events.
#include <algorithm>
#include <map>

#include "app/Global.h"
#include "debug_window.h"
#include "runtime/memory.h"
#include "runtime/trace.h"

namespace {

TEST_F(DebugWindowTest, DragsWithTheEdgeSnapAndReopensAtHome) {
  clickSquare();
  ASSERT_TRUE(window().mc);
  EXPECT_EQ(window().mc->x(), 0);
  EXPECT_EQ(background(window()), rt::Rect(0, 0, 200, 26 + 22 * 11));

  // Pressed 100 to the right of the window's corner; each stop is where the
  // corner lands, and where the snap puts it.
  press(100, 13);
  struct Stop {
    double cornerX, cornerY, snappedX, snappedY;
  };
  for (const Stop& s : {Stop{300, 200, 300, 200}, Stop{7, 300, 4, 300}, Stop{0, 5, 0, 4}, Stop{-30, 100, -30, 100},
                        Stop{kWidth - 200 - 7, 100, kWidth - 204, 100}, Stop{kWidth - 200 - 12, 100, kWidth - 212, 100},
                        Stop{500, kHeight - 268 - 5, 500, kHeight - 272}}) {
    moveTo(s.cornerX + 100, s.cornerY + 13);
    EXPECT_EQ(window().mc->x(), s.snappedX) << s.cornerX;
    EXPECT_EQ(window().mc->y(), s.snappedY) << s.cornerY;
  }
  release(600, 100);
  moveTo(700, 300);
  EXPECT_EQ(window().mc->x(), 500) << "a release anywhere ends the drag";

  // Closed by its own close button, it comes back at home.
  click(500 + 187, kHeight - 272 + 13);
  EXPECT_FALSE(window().mc);
  EXPECT_FALSE(window().running);
  clickSquare();
  ASSERT_TRUE(window().mc);
  EXPECT_EQ(window().mc->x(), 0);
  EXPECT_EQ(window().mc->y(), 0);
}

TEST_F(DebugWindowTest, MinimisesToItsTitleBarAndExpandsAgain) {
  clickSquare();
  ASSERT_TRUE(window().mc);
  EXPECT_EQ(label(window(), 0), "debug gameplay");
  EXPECT_EQ(label(window(), 1), "\u00D7");
  EXPECT_EQ(label(window(), 2), "-");

  click(13, 13);
  EXPECT_EQ(background(window()), rt::Rect(0, 0, 200, 26));
  EXPECT_EQ(label(window(), 2), "+");
  EXPECT_FALSE(window().mc->getChildAt(4)->visible());
  EXPECT_EQ(window().getHeight(), 268) << "the expanded height, also while minimised";
  EXPECT_EQ(window().mc->x(), 0) << "the minimise button starts no drag";
  // Where the first row was, a press now reaches what lies under the window.
  click(100, rowY(3) + 9);
  EXPECT_EQ(p.game().getLevelNum(), 0);

  click(13, 13);
  EXPECT_EQ(background(window()), rt::Rect(0, 0, 200, 268));
  EXPECT_EQ(label(window(), 2), "-");
  EXPECT_TRUE(window().mc->getChildAt(4)->visible());
}

TEST_F(DebugWindowTest, SlideBarWritesItsVariableThroughVarAccess) {
  clickSquare();
  // "iconSaveIndex", 0 to 6 in steps of 1: the knob travels from 22 to 152 in its row.
  const double y = rowY(6) + 9;
  EXPECT_EQ(label(window(), 6), "iconSaveIndex = 0");
  press(4 + 22 + 9, y);
  moveTo(4 + 87 + 9, y + 30);
  EXPECT_EQ(Global::varAccess("iconSaveIndex").toNumber(), 3);
  EXPECT_EQ(label(window(), 6), "iconSaveIndex = 3");
  moveTo(4 + 74 + 9, y);
  EXPECT_EQ(Global::iconSaveIndex, 2) << "2.4 goes to the nearest step";
  moveTo(900, y);
  EXPECT_EQ(Global::iconSaveIndex, 6) << "the knob stops at the track's end";
  moveTo(-300, y);
  EXPECT_EQ(Global::iconSaveIndex, 0);
  moveTo(4 + 87 + 9, y);
  release(4 + 87 + 9, y);
  EXPECT_EQ(Global::iconSaveIndex, 3);
  moveTo(4 + 140, y);
  EXPECT_EQ(Global::iconSaveIndex, 3) << "released, the knob stays";

  // Set elsewhere: snapped to the step (halves go up); beyond the range it stays.
  Global::iconSaveIndex = 2.5;
  p.step();
  EXPECT_EQ(Global::iconSaveIndex, 3);
  Global::iconSaveIndex = 9;
  p.step();
  EXPECT_EQ(Global::iconSaveIndex, 9);
  EXPECT_EQ(label(window(), 6), "iconSaveIndex = 9");

  // "D" puts the value it had when the bar was added back; "T" traces it.
  rt::TraceCapture trace;
  click(4 + 9, y);
  EXPECT_EQ(Global::iconSaveIndex, 0);
  click(4 + 174 + 9, y);
  EXPECT_EQ(trace.lines().back(), "iconSaveIndex = 0;");
}

TEST_F(DebugWindowTest, SwitchesFlipTheirVariables) {
  clickSquare();
  struct Case {
    int item;
    const char* name;
    bool before;
  };
  for (const Case& c : {Case{4, "unStaticPreviousBranch", true}, Case{5, "makeStaticNonDragged", false},
                        Case{11, "pngIncludeBack", true}, Case{12, "pngIncludeParts", true},
                        Case{13, "pngIncludeFront", false}}) {
    EXPECT_EQ(Global::varAccess(c.name).toBoolean(), c.before) << c.name;
    click(100, rowY(c.item) + 9);
    EXPECT_EQ(Global::varAccess(c.name).toBoolean(), !c.before) << c.name;
    p.step();
    EXPECT_EQ(label(window(), c.item), std::string(c.name) + " = " + (c.before ? "false" : "true"));
  }
  click(100, rowY(4) + 9);
  EXPECT_TRUE(Global::unStaticPreviousBranch);
}

// A window of the test's own on the program's stage, with the kinds the
// game's window does not use.
class OwnWindowTest : public DebugWindowTest {
 protected:
  void SetUp() override {
    DebugWindowTest::SetUp();
    if (HasFatalFailure()) return;
    vars["pi"] = 3.14159;
    vars["ten"] = 10;
    vars["minusFour"] = -4;
    auto access = [this](std::string_view name, const std::optional<codec::Value>& value) {
      if (value) vars[std::string(name)] = *value;
      return vars.count(std::string(name)) ? vars[std::string(name)] : codec::Value();
    };
    w = std::make_unique<DynamicMenu>("own", p.s.client->stage(), access, kX, kY);
    w->addTextInput([this](const std::string& text, const auto& arg) { typed.push_back(text + (arg ? "+arg" : "")); },
                    "abc");
    w->addTextInput(nullptr, "def");
    w->addWindowButton("more", [this](rt::Sprite& inside, bool open) {
      calls.push_back(open);
      insideOnStage = inside.isOnStage();
    }, 120, 60);
    w->addDisplayVar("pi", 100);
    w->addDisplayVarButton("pi", nullptr, 100);
    w->addDisplayFPS();
    w->addDisplayRAM();
    w->addSlideBar("ten");
    w->addSlideBar("minusFour");
    w->addStaticText("hello", "left");
    w->addDisplayVar("nothing");
    w->show();
  }
  void TearDown() override {
    if (w) w->destroy();
    rt::setMemoryInUseSource(nullptr);
  }
  static constexpr double kX = 400, kY = 100;

  std::map<std::string, codec::Value> vars;
  std::unique_ptr<DynamicMenu> w;
  std::vector<std::string> typed;
  std::vector<bool> calls;
  bool insideOnStage = false;
};

TEST_F(OwnWindowTest, TextInputTakesTypedTextAndHandsItOn) {
  const double y = kY + rowY(3) + 9;
  click(kX + 4 + 60, y);
  for (SDL_Keycode key : {SDLK_END, SDLK_x, SDLK_1}) {
    p.s.backend->injectKey(true, key);
    p.s.backend->injectKey(false, key);
  }
  p.step();
  EXPECT_EQ(w->getTextValue(0), "abcx1");
  click(kX + 4 + 174 + 9, y);
  EXPECT_EQ(typed, std::vector<std::string>{"abcx1"});
  click(kX + 4 + 9, y);
  EXPECT_EQ(w->getTextValue(0), "abc") << "\"D\" restores the default";

  // Without a function: no "ok", and the field reaches to where it would be.
  const auto& row = std::static_pointer_cast<rt::Sprite>(w->mc->getChildAt(5));
  auto field = std::dynamic_pointer_cast<rt::TextField>(row->getChildAt(2));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->fieldWidth(), 170);
  EXPECT_EQ(row->numChildren(), 3);
  EXPECT_EQ(w->getTextValue(1), "def");
}

TEST_F(OwnWindowTest, WindowButtonOpensItsSubWindowBesideTheWindow) {
  const double y = kY + rowY(5) + 9;
  click(kX + 100, y);
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_FALSE(insideOnStage) << "the owner fills the sub-window before it shows";
  const auto& row = std::static_pointer_cast<rt::Sprite>(w->mc->getChildAt(6));
  const rt::Rect sub = row->getChildAt(row->numChildren() - 1)->getRect(w->mc.get());
  EXPECT_EQ(sub, rt::Rect(204, 0, 120, 60));
  click(kX + 100, y);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  click(kX + 100, y);
  w->hide();
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false})) << "hiding closes it once";
}

TEST_F(OwnWindowTest, ReadoutsAndValueTexts) {
  rt::setMemoryInUseSource([] { return static_cast<uint64_t>(12.5 * 1024 * 1024); });
  p.step(40);
  EXPECT_EQ(w->getTextValue(3), "pi = 3.14");
  EXPECT_EQ(w->getTextValue(4), "pi = 3.14");
  EXPECT_EQ(w->getTextValue(5), "fps = 60");
  EXPECT_EQ(w->getTextValue(6), "ram = 12.50MB");
  EXPECT_EQ(w->getTextValue(9), "hello");
  EXPECT_EQ(w->getTextValue(10), "nothing = undefined");
  // Without a range a bar spans half its value on either side.
  EXPECT_EQ(w->items()[10].min, 5);
  EXPECT_EQ(w->items()[10].max, 15);
  EXPECT_EQ(w->items()[11].min, -2);
  EXPECT_EQ(w->items()[11].max, -6);
  for (auto [v, step, text] : {std::tuple{2.5, 1.0, "3"}, {-2.5, 1.0, "-2"}, {0.1 + 0.1 + 0.1, 0.1, "0.3"},
                               {3.14159, 0.01, "3.14"}, {7.0, DynamicMenu::kNone, "7"}})
    EXPECT_EQ(w->valueText(codec::Value(v), step), text) << v;

  // A row added while shown appears in the next frame; the window grows.
  w->addStaticText("late");
  p.step();
  EXPECT_EQ(background(*w).height, 26 + 22 * 12);
  EXPECT_EQ(w->getTextValue(11), "late");
}

TEST_F(OwnWindowTest, ItemListOperationsAndTheHoverLook) {
  int hides = 0;
  w->setHideCallback([&hides] { ++hides; });

  // A Boolean button on a variable that holds nothing writes true first.
  w->addBooleanButton("unset");
  p.step();
  const double y = kY + rowY(14) + 9;
  click(kX + 100, y);
  EXPECT_TRUE(vars["unset"].toBoolean());
  // The pointer over a button brightens it by 20, a press by 40.
  auto& row = *w->mc->getChildAt(15);
  ASSERT_EQ(row.filters().size(), 1u);
  EXPECT_NEAR(std::get<rt::ColorMatrixFilter>(row.filters()[0]).matrix[4], 20.4, 1e-9);
  press(kX + 100, y);
  EXPECT_NEAR(std::get<rt::ColorMatrixFilter>(row.filters()[0]).matrix[4], 40.8, 1e-9);
  release(kX + 100, y);
  moveTo(kX - 100, y);
  EXPECT_TRUE(row.filters().empty());

  // show on a shown window only brings it to the top; hide on a hidden one
  // only calls back.
  auto* layer = w->mc->parent();
  layer->addChild(rt::Sprite::create());
  w->show();
  EXPECT_EQ(layer->getChildAt(layer->numChildren() - 1), w->mc);
  EXPECT_EQ(hides, 0);

  // Removing an item hides the window; only the first of two matches goes
  // unless all are asked for; the title bar's items never go.
  auto boundToPi = [this] {
    return std::count_if(w->items().begin(), w->items().end(), [](const auto& i) { return i.property == "pi"; });
  };
  w->addDisplayVar("pi");
  ASSERT_EQ(boundToPi(), 2);
  w->removeItem(codec::Value("pi"));
  EXPECT_FALSE(w->mc);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(boundToPi(), 1);
  EXPECT_EQ(w->items().back().property, "pi") << "the first of the two went";
  EXPECT_EQ(w->items()[6].name, "pi") << "a button is matched by its name, not its property";
  w->removeItem(codec::Value("display"), "type", true);
  for (const auto& item : w->items()) EXPECT_NE(item.type, "display");
  w->hide();
  EXPECT_EQ(hides, 2);

  // A new width rebuilds a shown window at home, expanded.
  w->show();
  press(kX + 100, kY + 13);
  moveTo(kX + 300, kY + 113);
  release(kX + 300, kY + 113);
  w->setWidth(300);
  EXPECT_EQ(hides, 3);
  EXPECT_EQ(w->mc->x(), kX);
  EXPECT_EQ(background(*w).width, 300);
  w->removeAllItems();
  EXPECT_EQ(w->items().size(), 3u);
  // Beside another window: right of it, centred on it; above it, right edges level.
  DynamicMenu other("other", p.s.client->stage(), nullptr, 100, 500, 150);
  other.addStaticText();
  other.addStaticText();
  w->align(other, "right", 0);
  EXPECT_EQ(w->getX(), 100 + 150 + 4);
  EXPECT_EQ(w->getY(), 500 + 70.0 / 2 - 26.0 / 2);
  w->align(other, "top", 1);
  EXPECT_EQ(w->getX(), 100 + 150 - 300);
  EXPECT_EQ(w->getY(), 500 - (26 + 4));
  w->setCoordinates(kX, kY);
  w->show();
  EXPECT_EQ(background(*w), rt::Rect(0, 0, 300, 26));
}

}  // namespace
