/*
 * Checks how events travel through the display tree and how host input turns into them. Listeners
 * append short strings to a log while the test calls the stage's pointer, key, focus or frame
 * entry points, and the whole log is then compared, so order counts as much as content. Dispatch
 * goes down through capture listeners, reaches the target and bubbles back up. Pointer tests add
 * hit testing in front of that: the stage picks a target for each position and derives hover,
 * press and click events from it. The last test drives the same paths through StageHost instead of
 * calling the stage directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/keyboard.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"
#include "runtime/display/text_field.h"

using namespace rt;

namespace {

using Log = std::vector<std::string>;

// The rectangle is drawn from the local origin and placed through the position, so x and y are in
// the parent's space. The fill matters, as pointer hits depend on drawn content.
std::shared_ptr<Sprite> box(double x, double y, double w, double h, const std::string& name) {
  auto s = Sprite::create();
  s->setName(name);
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setPosition(x, y);
  return s;
}

// Logs "<type>@<current target name>" for each listed type on each object.
void listen(Log& log, const std::vector<std::shared_ptr<DisplayObject>>& objects,
            const std::vector<std::string_view>& types) {
  for (auto& o : objects)
    for (auto t : types) {
      // The name is copied into the listener when it is registered, so set names before calling
      // this; a later setName would not show in the log. The log itself is held by reference.
      std::string name = o->name();
      o->addEventListener(t, [&log, name](Event& e) { log.push_back(e.type() + "@" + name); });
    }
}

}  // namespace

TEST(EventDispatch, PhasesPrioritiesAndStopping) {
  struct Case {
    const char* what;
    // Each case registers the same seven listeners and differs only in which one stops the event,
    // so the expected lists are all prefixes of the first.
    int stopAt;  // index of the listener (in the order below) that stops, -1 none
    bool immediate;
    Log expected;
  };
  // Listeners: 0 capture on root, 1 capture on mid, 2 target (priority 0),
  // 3 target (priority 5), 4 bubble on mid, 5 second bubble on mid, 6 bubble on root.
  const std::vector<Case> cases = {
      {"no stop", -1, false, {"cap root", "cap mid", "target p5", "target p0", "mid 1", "mid 2", "root"}},
      {"stop on target", 3, false, {"cap root", "cap mid", "target p5", "target p0"}},
      {"stop immediately on target", 3, true, {"cap root", "cap mid", "target p5"}},
      {"stop at mid bubble", 4, false, {"cap root", "cap mid", "target p5", "target p0", "mid 1", "mid 2"}},
      {"stop in capture", 0, false, {"cap root"}},
  };
  for (const Case& c : cases) {
    auto root = Sprite::create(), mid = Sprite::create(), leaf = Sprite::create();
    root->addChild(mid);
    mid->addChild(leaf);
    Log log;
    // The label pointer refers to a string literal and the case is captured by reference, both of
    // which outlive the dispatch within one loop pass.
    auto add = [&](DisplayObject& o, int id, const char* label, bool capture, int priority) {
      o.addEventListener(
          "ping",
          [&log, id, label, &c](Event& e) {
            log.push_back(label);
            // A plain stop lets the remaining listeners on the current object run and then ends
            // the journey: stopping at id 3 still logs "target p5", "target p0". The immediate
            // form also drops the rest on that object, leaving only "target p5" there.
            if (id == c.stopAt) c.immediate ? e.stopImmediatePropagation() : e.stopPropagation();
          },
          capture, priority);
    };
    add(*root, 0, "cap root", true, 0);
    add(*mid, 1, "cap mid", true, 0);
    add(*leaf, 2, "target p0", false, 0);
    // Registered after the priority 0 listener but run before it, since a higher priority wins.
    // Equal priorities keep registration order, as "mid 1" and "mid 2" show.
    add(*leaf, 3, "target p5", false, 5);
    add(*mid, 4, "mid 1", false, 0);
    add(*mid, 5, "mid 2", false, 0);
    add(*root, 6, "root", false, 0);
    // The second argument makes the event bubble, which the non-capture listeners on mid and root
    // need in order to hear it.
    Event e("ping", true);
    leaf->dispatchEvent(e);
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

TEST(EventDispatch, ListenersChangedDuringDispatch) {
  auto s = Sprite::create();
  Log log;
  // Declared ahead of the first listener because that lambda captures it by reference. It is
  // filled in below, before the dispatch that uses it.
  ListenerHandle second;
  s->addEventListener("go", [&](Event&) {
    log.push_back("first");
    // Removal takes effect within the running dispatch, so "second" is silenced although its turn
    // had not come. An addition works the other way: the new listener waits for a later dispatch,
    // which leaves "first" alone in the log.
    second.remove();
    s->addEventListener("go", [&](Event&) { log.push_back("added late"); });
  });
  second = s->addEventListener("go", [&](Event&) { log.push_back("second"); });
  Event e("go");
  s->dispatchEvent(e);
  EXPECT_EQ(log, (Log{"first"}));
  EXPECT_FALSE(second.active());
  second.remove();  // twice is harmless
}

// A scoped listener goes with its owner, and a new one assigned in its place
// replaces the old.
TEST(EventDispatch, AScopedListenerGoesWithItsOwner) {
  auto target = Sprite::create();
  int heard = 0;
  {
    ScopedListener first = target->addEventListener("ping", [&](Event&) { heard += 1; });
    // Assigning over a live scoped listener removes the old registration. Were both still active,
    // one ping would add 11 instead of 10.
    first = target->addEventListener("ping", [&](Event&) { heard += 10; });
    Event e("ping");
    target->dispatchEvent(e);
    EXPECT_EQ(heard, 10);
    // Moving hands over the registration and leaves the source inactive. The new holder then dies
    // at the closing brace, which removes the listener, so the second ping changes nothing.
    ScopedListener moved = std::move(first);
    EXPECT_FALSE(first.active());
    EXPECT_TRUE(moved.active());
  }
  Event e("ping");
  target->dispatchEvent(e);
  EXPECT_EQ(heard, 10);
}

TEST(EventDispatch, EnterFrameReachesObjectsOffStageInOrder) {
  auto stage = Stage::create(100, 100);
  auto onStage = Sprite::create();
  stage->addChild(onStage);
  auto offStage = Sprite::create();
  Log log;
  // The lambda captures the shared pointer by reference. A copy would make the sprite own itself
  // through its listener, and the reset further down would then not free it.
  offStage->addEventListener(Event::ENTER_FRAME, [&](Event& e) {
    log.push_back("off");
    EXPECT_EQ(e.target(), offStage.get());
  });
  // The handle is kept only to remove the listener later. Unlike a scoped listener, a discarded
  // plain handle leaves its registration in place, which the calls around this one rely on.
  auto h = onStage->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("on"); });
  stage->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("stage"); });
  stage->advanceFrame();
  h.remove();
  stage->advanceFrame();
  // The order is that of registration: offStage registered first, although onStage was created
  // earlier. After h is removed the second frame logs only "off" and "stage".
  EXPECT_EQ(log, (Log{"off", "on", "stage", "off", "stage"}));
  // A dropped object no longer hears frames.
  offStage.reset();
  log.clear();
  stage->advanceFrame();
  EXPECT_EQ(log, (Log{"stage"}));
}

TEST(EventDispatch, AddedAndRemovedFromStage) {
  auto stage = Stage::create(100, 100);
  auto parent = Sprite::create(), child = Sprite::create();
  auto leaf = Shape::create();  // not a container: it must hear the events too
  parent->setName("parent");
  child->setName("child");
  leaf->setName("leaf");
  parent->addChild(child);
  child->addChild(leaf);
  Log log;
  listen(log, {parent, child, leaf}, {Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE});
  stage->addChild(parent);
  // The whole subtree is told, parents before children, although only the top object was passed to
  // addChild.
  EXPECT_EQ(log, (Log{"addedToStage@parent", "addedToStage@child", "addedToStage@leaf"}));
  log.clear();
  // Moving within the stage is a removal and an addition.
  auto other = stage->add(Sprite::create());
  // The child is detached from its old parent first, so all three removals are logged before the
  // first addition instead of the two being mixed per object.
  other->addChild(parent);
  EXPECT_EQ(log, (Log{"removedFromStage@parent", "removedFromStage@child", "removedFromStage@leaf",
                      "addedToStage@parent", "addedToStage@child", "addedToStage@leaf"}));
  log.clear();
  other->removeChild(parent);
  EXPECT_EQ(log, (Log{"removedFromStage@parent", "removedFromStage@child", "removedFromStage@leaf"}));
  EXPECT_EQ(child->stage(), nullptr);
  log.clear();
  // A leaf added straight to the stage.
  stage->addChild(leaf);
  // Leaf was still a child of the detached sprite. Leaving a parent that is off the stage sends no
  // removal event, so only the addition appears.
  EXPECT_EQ(log, (Log{"addedToStage@leaf"}));
}

TEST(PointerRouting, PressAndReleaseOrder) {
  auto stage = Stage::create(200, 200);
  auto layer = stage->add(Sprite::create());
  layer->setName("layer");
  layer->setMouseEnabled(false);  // takes no pointer itself, its children do
  auto holder = layer->add(Sprite::create());
  holder->setName("holder");
  holder->setMouseEnabled(false);
  auto hit = holder->add(box(10, 10, 50, 50, "hit"));
  hit->setAlpha(0);  // invisible, still hit
  stage->setName("stage");
  Log log;
  listen(log, {hit}, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});
  for (const char* n : {"stage 1", "stage 2", "stage 3"})
    stage->addEventListener(MouseEvent::MOUSE_UP, [&log, n](Event&) { log.push_back(n); });
  // The stage is only the current object here; targetObject still names the sprite that was
  // pressed.
  stage->addEventListener(MouseEvent::MOUSE_DOWN, [&log](Event& e) {
    log.push_back(std::string("down@stage target ") + e.targetObject()->name());
  });
  stage->handlePointerDown(20, 20);
  // The release point differs from the press point. A click needs both to land on the same object,
  // not on the same pixel, and it is sent after the release has finished bubbling to the stage.
  stage->handlePointerUp(25, 25);
  EXPECT_EQ(log, (Log{"mouseDown@hit", "down@stage target hit", "mouseUp@hit", "stage 1", "stage 2", "stage 3",
                      "click@hit"}));
  log.clear();
  // Released elsewhere: no click; the stage still hears the release.
  stage->handlePointerDown(20, 20);
  stage->handlePointerUp(150, 150);
  EXPECT_EQ(log, (Log{"mouseDown@hit", "down@stage target hit", "stage 1", "stage 2", "stage 3"}));
}

// Each case changes a fixed scene and asks who gets the pointer at (30, 30). In stage coordinates
// a spans 0..100, b spans 20..60 and child spans 25..35 on both axes.
TEST(PointerRouting, TargetRules) {
  struct Case {
    const char* what;
    // Runs after the tree is built, so it can hide, disable or cover objects, or add new ones
    // inside b, whose origin is at (20, 20).
    std::function<void(Sprite& a, Sprite& b, Sprite& child)> setup;
    const char* expected;  // target name at (30, 30)
  };
  // b lies over a; child is inside b; all three cover (30, 30).
  const std::vector<Case> cases = {
      {"top-most child", [](Sprite&, Sprite&, Sprite&) {}, "child"},
      {"hidden objects are skipped", [](Sprite&, Sprite& b, Sprite&) { b.setVisible(false); }, "a"},
      {"mouseChildren off gives the container",
       [](Sprite&, Sprite& b, Sprite&) { b.setMouseChildren(false); }, "b"},
      {"disabled child counts for its container", [](Sprite&, Sprite&, Sprite& c) { c.setMouseEnabled(false); },
       "b"},
      {"content nobody claims goes to the stage",
       [](Sprite& a, Sprite& b, Sprite& c) {
         a.setMouseEnabled(false);
         b.setMouseEnabled(false);
         c.setMouseEnabled(false);
       },
       "stage"},
      {"objects with mouse input off let the pointer through to what lies below",
       [](Sprite&, Sprite& b, Sprite& c) {
         b.setMouseEnabled(false);
         c.setMouseEnabled(false);
       },
       "a"},
      {"an overlay with mouse input off for itself and its children lets it through",
       [](Sprite&, Sprite& b, Sprite&) {
         b.setMouseEnabled(false);
         b.setMouseChildren(false);
       },
       "a"},
      {"a label with mouse input off lets a sibling below be pressed",
       [](Sprite&, Sprite& b, Sprite& c) {
         c.setVisible(false);
         // The knob goes in at index 0, below the label. On the stage it spans 20..40, and the
         // label spans x 20..60 and y 25..43, so both cover the point and the disabled label has
         // to be passed over.
         b.addChildAt(box(0, 0, 20, 20, "knob"), 0);
         auto label = TextField::create();
         label->setName("label");
         label->setWidth(40);
         label->setHeight(18);
         label->setPosition(0, 5);
         label->setMouseEnabled(false);
         b.addChild(label);
       },
       "knob"},
      {"a drawn shape above a child hides it",
       [](Sprite&, Sprite& b, Sprite&) {
         // A Shape takes no pointer events of its own, so its drawn area counts for the container
         // b. It was added last, which puts it above child.
         auto cover = Shape::create();
         cover->graphics().beginFill(0);
         cover->graphics().drawRect(0, 0, 40, 40);
         b.addChild(cover);
       },
       "b"},
      {"a disabled container's pointer children still take it",
       [](Sprite&, Sprite& b, Sprite&) { b.setMouseEnabled(false); }, "child"},
      {"an empty hit area catches nothing",
       [](Sprite&, Sprite& b, Sprite&) {
         // Children are switched off so that child cannot claim the point. The empty hit area then
         // stands in for b's own drawing, and the pointer falls through to a.
         b.setMouseChildren(false);
         b.setHitArea(Sprite::create());
       },
       "a"},
      {"a hit area elsewhere moves the target",
       [](Sprite& a, Sprite& b, Sprite&) {
         a.setMouseChildren(false);
         // The area replaces a's drawn 100 x 100 box for hit tests. It covers only 0..10, so (30,
         // 30) misses a, and with b hidden the stage is left.
         auto area = box(0, 0, 10, 10, "area");  // only near the origin
         a.addChild(area);
         a.setHitArea(area);
         b.setVisible(false);
       },
       "stage"},
      {"masked-out parts are not hit",
       [](Sprite&, Sprite& b, Sprite&) {
         // The mask spans 100..110, far from the point. It cuts off b together with its child, so
         // neither is found.
         auto m = box(100, 100, 10, 10, "mask");
         b.setMask(m);
       },
       "a"},
  };
  for (const Case& c : cases) {
    auto stage = Stage::create(200, 200);
    stage->setName("stage");
    auto a = stage->add(box(0, 0, 100, 100, "a"));
    auto b = stage->add(box(20, 20, 40, 40, "b"));
    auto child = b->add(box(5, 5, 10, 10, "child"));
    c.setup(*a, *b, *child);
    // The pointer target falls back to the stage when no object claims the point, so the result
    // can be dereferenced in these cases.
    EXPECT_EQ(stage->pointerTargetAt(30, 30)->name(), c.expected) << c.what;
  }
}

TEST(PointerRouting, OverAndOutPairs) {
  auto stage = Stage::create(200, 200);
  auto a = stage->add(box(0, 0, 100, 100, "a"));
  auto b = a->add(box(10, 10, 20, 20, "b"));  // inside a
  auto c = stage->add(box(150, 0, 40, 40, "c"));
  Log log;
  // Over and out events bubble, so a container hears those of its children. Roll events go only to
  // objects whose subtree the pointer enters or leaves, which is why both kinds are logged side by
  // side.
  listen(log, {a, b, c}, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT});
  stage->handlePointerMove(50, 50);   // over a
  stage->handlePointerMove(15, 15);   // into b, inside a
  // A single move can cross several levels: b and a are both left and c is entered, with the
  // events for leaving sent before those for entering.
  stage->handlePointerMove(160, 10);  // to c
  stage->handlePointerMove(199, 199); // to the bare stage
  EXPECT_EQ(log, (Log{
                     "rollOver@a", "mouseOver@a",
                     // a to b: a hears b's bubbling over, but no roll events
                     "mouseOut@a", "rollOver@b", "mouseOver@b", "mouseOver@a",
                     // b to c: b's out bubbles to a; both roll out, innermost first
                     "mouseOut@b", "mouseOut@a", "rollOut@b", "rollOut@a", "rollOver@c", "mouseOver@c",
                     "mouseOut@c", "rollOut@c",
                 }));
}

TEST(PointerRouting, HoverFollowsObjectsThatMoveUnderAStillPointer) {
  auto stage = Stage::create(200, 200);
  auto a = stage->add(box(0, 0, 50, 50, "a"));
  Log log;
  listen(log, {a}, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT});
  stage->handlePointerMove(10, 10);
  // Changing the flag logs nothing by itself. The next advanceFrame looks again at what lies under
  // the last known position and sends the out or over event, without a pointer move.
  a->setMouseEnabled(false);
  stage->advanceFrame();
  a->setMouseEnabled(true);
  stage->advanceFrame();
  EXPECT_EQ(log, (Log{"mouseOver@a", "mouseOut@a", "mouseOver@a"}));
}

// A held pointer: moves and frames leave the hover alone until the release,
// which brings it up to date before its up event; without a hold the same
// moves change it at once.
TEST(PointerRouting, AHeldPointerKeepsItsHoverUntilTheRelease) {
  struct Case {
    const char* what;
    bool hold;
    // With the press on a, a release at 170 is over the bare stage and gives no click, while one
    // at 10 is back on a and does.
    double upX;
    Log expected;
  };
  const std::vector<Case> cases = {
      {"held, released off a", true, 170, {"mouseMove@a", "mouseOver@a", "mouseDown@a", "mouseMove@stage", "mouseMove@stage",
                                          "mouseOut@a", "mouseUp@stage"}},
      {"held, released back on a", true, 10, {"mouseMove@a", "mouseOver@a", "mouseDown@a", "mouseMove@stage", "mouseMove@stage",
                                             "mouseUp@a", "click@a"}},
      {"not held", false, 170, {"mouseMove@a", "mouseOver@a", "mouseDown@a", "mouseMove@b", "mouseOut@a", "mouseOver@b",
                               "mouseMove@stage", "mouseOut@b", "mouseUp@stage"}},
  };
  for (const Case& c : cases) {
    auto stage = Stage::create(200, 200);
    stage->setName("stage");
    auto a = stage->add(box(0, 0, 50, 50, "a"));
    auto b = stage->add(box(100, 0, 50, 50, "b"));
    Log log;
    // One set of listeners on the stage is enough, because the events bubble up to it and
    // targetObject tells where each began.
    auto record = [&log](Event& e) { log.push_back(e.type() + "@" + e.targetObject()->name()); };
    for (auto t : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP,
                   MouseEvent::MOUSE_MOVE, MouseEvent::CLICK})
      stage->addEventListener(t, record);
    stage->handlePointerMove(10, 10);
    stage->handlePointerDown(10, 10);
    // Must follow the press, as a hold is refused while the button is up. It lasts until the
    // release, which the check after the up event confirms.
    if (c.hold) stage->holdPointer();
    // While held, the move is sent to the stage even though b lies under the pointer, and a keeps
    // its hover. Without the hold, b gets the move first and the out and over events follow it.
    stage->handlePointerMove(110, 10);  // over b
    // A frame normally refreshes the hover, so this proves that it leaves a held pointer alone as
    // well.
    stage->advanceFrame();
    stage->handlePointerMove(160, 10);  // over the bare stage
    stage->advanceFrame();
    stage->handlePointerUp(c.upX, 10);
    EXPECT_EQ(log, c.expected) << c.what;
    EXPECT_FALSE(stage->pointerHeld()) << c.what;
  }
  // A hold needs the button down.
  auto stage = Stage::create(100, 100);
  stage->holdPointer();
  EXPECT_FALSE(stage->pointerHeld());
}

TEST(PointerRouting, HandCursorFollowsButtonMode) {
  auto stage = Stage::create(200, 200);
  auto button = stage->add(box(0, 0, 50, 50, "button"));
  button->add(box(0, 0, 10, 10, "label"));
  button->setButtonMode(true);
  // The label is the actual target and has no button mode itself. The cursor follows from its
  // parent, so the setting is looked up along the ancestors.
  stage->handlePointerMove(5, 5);  // over the label, inside the button
  EXPECT_TRUE(stage->showsHandCursor());
  button->setUseHandCursor(false);
  EXPECT_FALSE(stage->showsHandCursor());
  stage->handlePointerMove(100, 100);
  // The button allows the hand again, but the pointer is no longer over it, so the cursor stays
  // plain.
  button->setUseHandCursor(true);
  EXPECT_FALSE(stage->showsHandCursor());
}

TEST(Keyboard, EventsCarryCodesAndModifiers) {
  auto stage = Stage::create(100, 100);
  std::vector<std::string> log;
  stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [&](KeyboardEvent& e) {
    log.push_back("down " + std::to_string(e.keyCode) + (e.ctrlKey ? " ctrl" : "") + (e.shiftKey ? " shift" : ""));
  });
  stage->on<KeyboardEvent>(KeyboardEvent::KEY_UP, [&](KeyboardEvent& e) { log.push_back("up " + std::to_string(e.keyCode)); });
  // The key's own press already counts as a held modifier, so its event carries ctrl. The stage
  // remembers this state between calls, since callers pass no modifier flags here.
  stage->handleKeyDown(Keyboard::CONTROL);
  stage->handleKeyDown(Keyboard::SHIFT);
  stage->handleKeyDown(Keyboard::D, 'D');
  // Releasing control clears only that flag. The next D, code 68, therefore still reports shift.
  stage->handleKeyUp(Keyboard::CONTROL);
  stage->handleKeyDown(Keyboard::D, 'D');
  EXPECT_EQ(log, (std::vector<std::string>{"down 17 ctrl", "down 16 ctrl shift", "down 68 ctrl shift", "up 17",
                                           "down 68 shift"}));
}

TEST(Keyboard, CodeTableByName) {
  struct Case {
    const char* name;
    std::optional<uint32_t> code;
  };
  const Case cases[] = {{"A", 65},      {"Z", 90},     {"NUMBER_0", 48}, {"SPACE", 32},  {"ENTER", 13},
                        {"LEFT", 37},   {"UP", 38},    {"RIGHT", 39},    {"DOWN", 40},   {"SHIFT", 16},
                        {"CONTROL", 17}, {"ESCAPE", 27}, {"F1", 112},     {"NUMPAD_9", 105},
                        {"a", std::nullopt}, {"", std::nullopt}, {"65", std::nullopt}};
  // The lookup takes exact names: a lower-case "a", an empty string and a number written as text
  // give no code rather than a guess or an exception.
  for (const Case& c : cases) EXPECT_EQ(Keyboard::codeByName(c.name), c.code) << c.name;
  // Names are unique and every code reads back to its name's code.
  for (const auto& e : Keyboard::table()) EXPECT_EQ(Keyboard::codeByName(e.name), e.code);
  EXPECT_EQ(Keyboard::nameOf(32), "SPACE");
}

TEST(FocusEvents, ActivateAndDeactivateReachStageListenersInOrder) {
  auto stage = Stage::create(100, 100);
  Log log;
  stage->addEventListener(Event::DEACTIVATE, [&](Event&) { log.push_back("main deactivate"); });
  auto world = stage->add(Sprite::create());
  // world->stage() is the very stage that holds the first listener, so both registrations share
  // one list and run in the order they were made.
  world->stage()->addEventListener(Event::DEACTIVATE, [&](Event&) { log.push_back("world deactivate"); });
  stage->addEventListener(Event::ACTIVATE, [&](Event&) { log.push_back("activate"); });
  stage->handleDeactivate();
  stage->handleActivate();
  EXPECT_EQ(log, (Log{"main deactivate", "world deactivate", "activate"}));
}

TEST(StageHostAdapter, HostInputBecomesStageEvents) {
  auto stage = Stage::create(100, 100);
  stage->setFrameRate(60);
  auto target = stage->add(box(0, 0, 50, 50, "target"));
  Log log;
  listen(log, {target}, {MouseEvent::MOUSE_DOWN, MouseEvent::CLICK});
  stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [&](KeyboardEvent& e) {
    log.push_back("key " + std::to_string(e.keyCode) + (e.ctrlKey ? " ctrl" : ""));
  });
  stage->addEventListener(Event::DEACTIVATE, [&](Event&) { log.push_back("deactivate"); });
  stage->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("frame"); });
  // Listeners are attached to the stage and its objects, not to the host: the adapter only
  // translates calls and reads settings such as the frame rate from the stage.
  StageHost host(stage);
  EXPECT_DOUBLE_EQ(host.frameRate(), 60);
  // The move adds nothing to the log because target listens only for down and click. The press and
  // release at the same point then produce both.
  host.pointer(PointerKind::move, 10, 10);
  host.pointer(PointerKind::down, 10, 10);
  host.pointer(PointerKind::up, 10, 10);
  KeyEvent k;
  k.keyCode = Keyboard::D;
  k.charCode = 'd';
  // The modifier comes from the host's event here, without a separate control key press before it.
  k.ctrl = true;
  host.key(k);
  // False means the focus was lost, which reaches the stage as a deactivate event. The frame call
  // after it still sends enterFrame.
  host.focus(false);
  host.frame();
  EXPECT_EQ(log, (Log{"mouseDown@target", "click@target", "key 68 ctrl", "deactivate", "frame"}));
  // The framebuffer takes its width from the stage, which was created 100 wide.
  EXPECT_EQ(host.framebuffer().width, 100);
}
