/*
 * Shows one of three pictures according to the pointer state and runs callbacks on pointer events.
 * The handlers share a pattern: return if disabled, set the overed or downed flag where one
 * applies, run the callback, then let updateGraphics choose the picture from the flags. Presses,
 * clicks and hovering are heard on the button itself, while releases are heard on the stage, so a
 * press that is let go elsewhere still ends. That stage listener lasts only while the button is on
 * the stage.
 */
#include "graphics/BitmapButton.h"

#include "build_config.h"
#include "runtime/display/stage.h"

// Shared by all buttons: the hook runs on a press of any enabled one, after that button's own
// onDown.
BitmapButton::Hook BitmapButton::onDownGlobal;
codec::Value BitmapButton::onDownGlobalArgs;

namespace {

void run(const BitmapButton::Callback& callback) {
  if (callback) callback();
}

}  // namespace

BitmapButton::BitmapButton(BitmapDataSource::Ptr normal_, BitmapDataSource::Ptr over_, BitmapDataSource::Ptr down_)
    : bitmap(rt::Bitmap::create(nullptr, rt::PixelSnapping::Never, true)),
      normal(std::move(normal_)),
      over(std::move(over_)),
      down(std::move(down_)) {
  setButtonMode(true);
  setUseHandCursor(true);
  // Every pointer event over the picture is aimed at the button itself.
  setMouseChildren(false);
  // The Android edition follows no hovering.
  if constexpr (!CONFIG::android) {
    addEventListener(rt::MouseEvent::MOUSE_OVER, [this](rt::Event&) { handleOver(); });
    addEventListener(rt::MouseEvent::MOUSE_OUT, [this](rt::Event&) { handleOut(); });
  }
  addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { handleDown(); });
  // Releases reach every button through its listener on the stage, the
  // one over the button included, so each is handled exactly once there.
  addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { handleClick(); });
  addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { addedToStage(); });
  addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event&) { removedFromStage(); });
  updateGraphics();
  addChild(bitmap);
}

BitmapButton::~BitmapButton() = default;

void BitmapButton::addedToStage() {
  // A repeated event must not register the release listener again; removedFromStage clears the
  // flag for the next time.
  if (added) return;
  rt::Stage* stage = this->stage();
  if (!stage) return;
  added = true;
  stageRelease = stage->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { handleRelease(); });
}

void BitmapButton::removedFromStage() {
  stageRelease.remove();
  added = false;
}

void BitmapButton::enable() {
  enabled = true;
  setUseHandCursor(true);
}

void BitmapButton::disable() {
  // The listeners stay attached; each handler checks this flag and returns before its callback.
  enabled = false;
  setUseHandCursor(false);
}

void BitmapButton::setSource(const BitmapDataSource::Ptr& source) {
  // A state without a picture of its own keeps the one already showing.
  if (!source) return;
  bitmap->setBitmapData(source->bitmapData);
  bitmap->setPosition(source->offsetX, source->offsetY);
  bitmap->setPixelSnapping(rt::PixelSnapping::Never);
  bitmap->setSmoothing(true);
}

void BitmapButton::updateGraphics() {
  // Pressed wins over hovered, so a held button keeps its down picture while the pointer moves
  // over it.
  if (downed)
    setSource(down);
  else if (overed)
    setSource(over);
  else
    setSource(normal);
}

void BitmapButton::handleOver() {
  if (!enabled) return;
  overed = true;
  run(onOver);
  updateGraphics();
}

void BitmapButton::handleOut() {
  if (!enabled) return;
  overed = false;
  run(onOut);
  updateGraphics();
}

void BitmapButton::handleDown() {
  if (!enabled) return;
  downed = true;
  run(onDown);
  if (onDownGlobal) {
    std::vector<codec::Value> args;
    // Arguments that are not a list are ignored, and the hook gets an empty one.
    if (onDownGlobalArgs.isList()) args = onDownGlobalArgs.asList().items;
    onDownGlobal(args);
  }
  updateGraphics();
}

void BitmapButton::handleRelease() {
  if (!enabled) return;
  downed = false;
  // Runs for a release anywhere on the stage, whether or not this button was the one pressed.
  run(onUp);
  updateGraphics();
}

void BitmapButton::handleClick() {
  if (!enabled) return;
  run(onClick);
  updateGraphics();
}
