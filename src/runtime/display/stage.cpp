/*
 * Finds the object under the pointer and turns pointer, key and frame input into events on the
 * display tree. Presses, releases and moves that are not held go through updateHover, which
 * compares the object found now with the one remembered and sends the out and over events between
 * them. Hovered, pressed and focused objects are held weakly, so the stage keeps none of them
 * alive and each use locks them first. Listeners run in the middle of these methods and may change
 * the tree, so state is stored before events go out and targets are held by shared_ptr meanwhile.
 */
#include "runtime/display/stage.h"

#include <algorithm>

#include "runtime/display/font.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"

namespace rt {

namespace {

enum class Hit { Miss, Content, Passive, Target };

// Finds what takes the pointer at global point g within o.
// - Content: something is drawn there that takes no pointer itself (a shape,
//   a bitmap). It stops the search and counts for the nearest container above
//   that takes the pointer, ultimately the stage.
// - Passive: content of an object with mouse input off. It counts for a
//   container above only when nothing under it takes the pointer, so a label
//   or an overlay with mouse input off lets presses through to what lies below.
// A sprite with a hit area takes the pointer only over that area and lets it
// through elsewhere.
Hit findHit(DisplayObject& o, const Point& g, DisplayObject*& out) {
  // A miss here also rules out everything inside o, since its children are not searched.
  if (!o.visible() || o.isMask() || o.isHitArea()) return Hit::Miss;
  if (!o.maskAllows(g)) return Hit::Miss;
  auto* c = dynamic_cast<DisplayObjectContainer*>(&o);
  if (!c) {
    if (!o.hitsContent(o.globalToLocal(g), true)) return Hit::Miss;
    if (!o.isInteractive()) return Hit::Content;
    if (!o.mouseEnabled()) return Hit::Passive;
    out = &o;
    return Hit::Target;
  }
  auto claim = [&]() {
    // Passive leaves out unset; callers read it only on Target.
    if (!c->mouseEnabled()) return Hit::Passive;
    out = c;
    return Hit::Target;
  };
  auto* sprite = dynamic_cast<Sprite*>(c);
  const auto& children = c->children();
  if (sprite && sprite->hitArea()) {
    if (c->mouseChildren()) {
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject* inner = nullptr;
        // Only a full Target counts here: a plain shape inside the sprite claims nothing for it,
        // because the hit area alone decides where the sprite itself is hit.
        if (findHit(**it, g, inner) == Hit::Target) {
          out = inner;
          return Hit::Target;
        }
      }
    }
    if (c->mouseEnabled() && sprite->hitArea()->hitsShapeGlobal(g)) {
      out = c;
      return Hit::Target;
    }
    return Hit::Miss;
  }
  bool passive = false;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    DisplayObject* inner = nullptr;
    Hit h = findHit(**it, g, inner);
    if (h == Hit::Target) {
      // With mouseChildren off the container stands in for the child that was hit. If its own
      // mouse input is off too, claim gives Passive and the search goes on below it.
      if (!c->mouseChildren()) return claim();
      out = inner;
      return Hit::Target;
    }
    if (h == Hit::Content && c->mouseEnabled()) return claim();
    // Content of a container that takes no pointer, or of a child with mouse
    // input off: look further down first.
    if (h != Hit::Miss) passive = true;
  }
  // The container's own drawing lies under its children, so it is tested last. Example: a label
  // with mouse input off lies over a button; the label gives Passive, the button then gives Target
  // and wins. Without the button, the container claims the point for the label.
  if (passive || c->hitsContent(c->globalToLocal(g), true)) return claim();
  return Hit::Miss;
}

// A null of has no ancestors, so the answer is false; when the pointer comes from nothing, every
// object up the chain counts as entered.
bool isAncestorOrSelf(const DisplayObject* a, const DisplayObject* of) {
  for (const DisplayObject* o = of; o; o = o->parent())
    if (o == a) return true;
  return false;
}

}  // namespace

std::string_view qualityName(StageQuality q) {
  switch (q) {
    case StageQuality::Low: return "low";
    case StageQuality::Medium: return "medium";
    case StageQuality::High: return "high";
    case StageQuality::Best: return "best";
  }
  return "high";
}

Stage::Stage(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), fullWidth_(width_), fullHeight_(height_) {}

void Stage::setStageSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The new size is already stored, so a listener that reads stageWidth sees it.
  Event e(Event::RESIZE, false);
  dispatchEvent(e);
}

void Stage::setFrameRate(double fps) {
  // NaN is the one value unequal to itself. Clamping could not bring it into range, so the old
  // rate stays; 0, by contrast, becomes 0.01.
  if (!(fps == fps)) return;
  frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

void Stage::setFocus(const std::shared_ptr<DisplayObject>& object) {
  auto old = focus_.lock();
  if (old == object) return;
  // Stored before either object is told, so focus() gives the new object inside focusChanged.
  focus_ = object;
  if (old) old->focusChanged(false);
  if (object) object->focusChanged(true);
}

DisplayObject* Stage::pointerTargetAt(double x, double y) {
  Point g{x, y};
  // The right and bottom edges are outside: on a stage 640 wide, x = 639.5 is searched and x = 640
  // gives the stage.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return this;
  const auto& list = children();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    DisplayObject* out = nullptr;
    Hit h = findHit(**it, g, out);
    // A Passive result falls through to the next child down, and to the stage when nothing else is
    // hit.
    if (h == Hit::Target) return mouseChildren() ? out : this;
    if (h == Hit::Content) return this;
  }
  return this;
}

bool Stage::showsHandCursor() const {
  auto h = hover_.lock();
  for (const DisplayObject* o = h.get(); o; o = o->parent()) {
    // The nearest enabled sprite in button mode decides alone, even when its answer is no hand;
    // those further out are not asked.
    if (auto* s = dynamic_cast<const Sprite*>(o); s && s->buttonMode() && s->mouseEnabled())
      return s->useHandCursor();
  }
  return false;
}

void Stage::fillMouseEvent(MouseEvent& e, DisplayObject& target) const {
  e.stageX = pointer_.x;
  e.stageY = pointer_.y;
  Point local = target.globalToLocal(pointer_);
  e.localX = local.x;
  e.localY = local.y;
  e.ctrlKey = ctrl_;
  e.shiftKey = shift_;
  e.altKey = alt_;
  e.buttonDown = buttonDown_;
}

void Stage::sendMouse(std::string_view type, DisplayObject& target, DisplayObject* related, bool bubbles) {
  MouseEvent e(type, bubbles);
  fillMouseEvent(e, target);
  e.relatedObject = related;
  target.dispatchEvent(e);
}

void Stage::updateHover(bool sendMove) {
  // A listener may release the last outside owner of the stage; this copy keeps it alive until the
  // method returns.
  auto keepSelf = weak_from_this().lock();
  DisplayObject* t = pointerTargetAt(pointer_.x, pointer_.y);
  std::shared_ptr<DisplayObject> target = t->sharedSelf();
  // The move goes out before the out and over events, to the object found before any listener ran.
  if (sendMove) sendMouse(MouseEvent::MOUSE_MOVE, *target);
  // The stage itself counts as hovering nothing, so it gets no out or over events as a target of
  // its own.
  std::shared_ptr<DisplayObject> now = (target.get() == this) ? nullptr : target;
  std::shared_ptr<DisplayObject> old = hover_.lock();
  if (old == now) return;
  // Stored before the events, so that a listener that causes another hover update compares with
  // the new object and does not repeat this change.
  hover_ = now;
  if (old) {
    sendMouse(MouseEvent::MOUSE_OUT, *old, now.get());
    // Roll out of every object the pointer left, innermost first.
    std::vector<std::shared_ptr<DisplayObject>> leaving;
    // The list is complete before the first ROLL_OUT, as a listener may change parents. Moving
    // from button A to button B in one panel, only A leaves: the panel is also an ancestor of B.
    for (DisplayObject* o = old.get(); o && o != this; o = o->parent())
      if (!isAncestorOrSelf(o, now.get())) leaving.push_back(o->sharedSelf());
    for (auto& o : leaving) sendMouse(MouseEvent::ROLL_OUT, *o, now.get(), false);
  }
  if (now) {
    std::vector<std::shared_ptr<DisplayObject>> entering;
    for (DisplayObject* o = now.get(); o && o != this; o = o->parent())
      if (!isAncestorOrSelf(o, old.get())) entering.push_back(o->sharedSelf());
    // Walked backwards, so the outermost object is entered first.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) sendMouse(MouseEvent::ROLL_OVER, **it, old.get(), false);
    sendMouse(MouseEvent::MOUSE_OVER, *now, old.get());
  }
}

void Stage::handlePointerMove(double x, double y) {
  pointer_ = {x, y};
  pointerInside_ = true;
  // While held, neither the search nor the hover update runs.
  if (pointerHeld_) {
    auto keepSelf = weak_from_this().lock();
    sendMouse(MouseEvent::MOUSE_MOVE, *this);
    return;
  }
  updateHover(true);
}

void Stage::handlePointerDown(double x, double y) {
  auto keepSelf = weak_from_this().lock();
  pointerHeld_ = false;
  pointer_ = {x, y};
  pointerInside_ = true;
  // Hover comes up to date before the press, while buttonDown_ still has its earlier value, so
  // these events do not yet report the new press.
  updateHover(false);
  buttonDown_ = true;
  // Searched again, because hover listeners may have moved or removed what was there.
  std::shared_ptr<DisplayObject> target = pointerTargetAt(x, y)->sharedSelf();
  // Focus moves before MOUSE_DOWN goes out, so its listeners already see the new focus; pressing
  // something that takes none clears it.
  if (target->takesFocusOnPress())
    setFocus(target);
  else if (focus_.lock())
    setFocus(nullptr);
  pressed_ = target;
  sendMouse(MouseEvent::MOUSE_DOWN, *target);
}

void Stage::handlePointerUp(double x, double y) {
  auto keepSelf = weak_from_this().lock();
  pointerHeld_ = false;
  pointer_ = {x, y};
  pointerInside_ = true;
  updateHover(false);
  buttonDown_ = false;
  std::shared_ptr<DisplayObject> target = pointerTargetAt(x, y)->sharedSelf();
  std::shared_ptr<DisplayObject> pressed = pressed_.lock();
  // Cleared before the events, so one press can lead to one click at most.
  pressed_.reset();
  sendMouse(MouseEvent::MOUSE_UP, *target);
  // A click needs press and release on the same object, which must still be on this stage after
  // the MOUSE_UP listeners ran.
  if (pressed && pressed == target && (target.get() == this || target->stage() == this))
    sendMouse(MouseEvent::CLICK, *target);
}

void Stage::handlePointerLeave() {
  auto keepSelf = weak_from_this().lock();
  // Stops advanceFrame from finding a hovered object again at the last known position.
  pointerInside_ = false;
  pointerHeld_ = false;
  std::shared_ptr<DisplayObject> old = hover_.lock();
  hover_.reset();
  if (old) {
    sendMouse(MouseEvent::MOUSE_OUT, *old);
    for (DisplayObject* o = old.get(); o && o != this; o = o->parent()) sendMouse(MouseEvent::ROLL_OUT, *o, nullptr, false);
  }
  Event e(Event::MOUSE_LEAVE, false);
  dispatchEvent(e);
}

void Stage::setModifiers(bool ctrl, bool shift, bool alt) {
  ctrl_ = ctrl;
  shift_ = shift;
  alt_ = alt;
}

std::shared_ptr<DisplayObject> Stage::sendKey(std::string_view type, uint32_t keyCode, uint32_t charCode) {
  bool down = type == KeyboardEvent::KEY_DOWN;
  // Updated before the event is filled in, so the press of Ctrl itself already reports ctrlKey as
  // true and its release as false.
  if (keyCode == Keyboard::CONTROL) ctrl_ = down;
  if (keyCode == Keyboard::SHIFT) shift_ = down;
  if (keyCode == Keyboard::ALTERNATE) alt_ = down;
  std::shared_ptr<DisplayObject> f = focus_.lock();
  // A focused object that is no longer on this stage gets no keys; the stage takes them instead.
  if (f && f->stage() != this) f = nullptr;
  KeyboardEvent e(type);
  e.keyCode = keyCode;
  e.charCode = charCode;
  e.ctrlKey = ctrl_;
  e.shiftKey = shift_;
  e.altKey = alt_;
  (f ? *f : static_cast<DisplayObject&>(*this)).dispatchEvent(e);
  if (f && down) {
    f->focusedKeyDown(e);
    // Only printable characters become text: codes below 32 and 127 are control characters. Code
    // 65 enters "A", but with Ctrl down the object gets just the key.
    if (charCode >= 32 && charCode != 127 && !ctrl_) f->focusedText(encodeUtf8({charCode}));
  }
  return f;
}

void Stage::handleKeyDown(uint32_t keyCode, uint32_t charCode) {
  auto keepSelf = weak_from_this().lock();
  sendKey(KeyboardEvent::KEY_DOWN, keyCode, charCode);
}

void Stage::handleKeyUp(uint32_t keyCode, uint32_t charCode) {
  auto keepSelf = weak_from_this().lock();
  sendKey(KeyboardEvent::KEY_UP, keyCode, charCode);
}

void Stage::handleTextInput(std::string_view utf8) {
  std::shared_ptr<DisplayObject> f = focus_.lock();
  if (f && f->stage() == this) f->focusedText(utf8);
}

void Stage::handleActivate() { EventDispatcher::broadcast(Event::ACTIVATE); }

void Stage::handleDeactivate() { EventDispatcher::broadcast(Event::DEACTIVATE); }

void Stage::advanceFrame() {
  auto keepSelf = weak_from_this().lock();
  MovieClip::advanceAll();
  EventDispatcher::broadcast(Event::ENTER_FRAME);
  // Clips and listeners may have moved things under a resting pointer, so hover is checked last,
  // without sending a move.
  if (pointerInside_ && !pointerHeld_) updateHover(false);
}

void Stage::childLeft(const DisplayObject& child) {
  auto f = focus_.lock();
  if (!f) return;
  // Walks up from the focused object, so focus is cleared both when child has it and when
  // something inside child does.
  for (const DisplayObject* o = f.get(); o; o = o->parent())
    if (o == &child) {
      setFocus(nullptr);
      return;
    }
}

}  // namespace rt
