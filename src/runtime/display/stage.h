// The stage: the root of the display tree, its settings, and the input that
// the host feeds in (pointer, keys, focus, frames), turned into events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/display_object.h"

namespace rt {

class PixelBuffer;

enum class StageQuality { Low, Medium, High, Best };
enum class StageScaleMode { NoScale, ShowAll, ExactFit, NoBorder };
enum class StageAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

std::string_view qualityName(StageQuality q);  // "low", "medium", "high", "best"

class Stage : public DisplayObjectContainer {
 public:
  static std::shared_ptr<Stage> create(int width = 640, int height = 480) {
    return std::make_shared<Stage>(width, height);
  }
  Stage(int width, int height);

  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  // Dispatches "resize" on the stage when the size changes.
  void setStageSize(int width, int height);
  int fullScreenWidth() const { return fullWidth_; }
  int fullScreenHeight() const { return fullHeight_; }
  void setFullScreenSize(int width, int height) { fullWidth_ = width; fullHeight_ = height; }

  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb) { color_ = rgb & 0xFFFFFF; }
  double frameRate() const { return frameRate_; }
  // Kept within 0.01 .. 1000 frames per second.
  void setFrameRate(double fps);
  StageQuality quality() const { return quality_; }
  void setQuality(StageQuality q) { quality_ = q; }
  StageScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(StageScaleMode m) { scaleMode_ = m; }
  StageAlign align() const { return align_; }
  void setAlign(StageAlign a) { align_ = a; }

  // The object that gets key events (the stage itself when none).
  std::shared_ptr<DisplayObject> focus() const { return focus_.lock(); }
  void setFocus(const std::shared_ptr<DisplayObject>& object);

  // The pointer in stage coordinates, as last reported.
  double mouseX() const { return pointer_.x; }
  double mouseY() const { return pointer_.y; }
  bool pointerDown() const { return buttonDown_; }
  // A drag that follows the pointer until the release takes every move from
  // here on: until the release (or releasePointerHold) no move or frame looks
  // for the object under the pointer, moves go to the stage alone, and the
  // hover catches up at the release, before its up event. Only while the
  // button is down.
  void holdPointer() { pointerHeld_ = buttonDown_; }
  void releasePointerHold() { pointerHeld_ = false; }
  bool pointerHeld() const { return pointerHeld_; }

  // --- input from the host, in stage pixels ---
  void handlePointerMove(double x, double y);
  void handlePointerDown(double x, double y);
  void handlePointerUp(double x, double y);
  // The pointer left the window (or a touch ended): the hovered object gets
  // its out events and "mouseLeave" goes to the stage.
  void handlePointerLeave();
  // Ctrl, Shift and Alt as the host last saw them; key events update them too.
  void setModifiers(bool ctrl, bool shift, bool alt);
  // charCode: the character the key typed, 0 for none.
  void handleKeyDown(uint32_t keyCode, uint32_t charCode = 0);
  void handleKeyUp(uint32_t keyCode, uint32_t charCode = 0);
  // Typed text for the focused input field.
  void handleTextInput(std::string_view utf8);
  void handleActivate();
  void handleDeactivate();
  // One frame: playing clips move on, every "enterFrame" listener runs, and
  // the hovered object is brought up to date.
  void advanceFrame();

  // The object that a press at (x, y) would reach: the top-most one under
  // the point that takes the pointer, or the stage.
  DisplayObject* pointerTargetAt(double x, double y);
  // Whether the pointer should show a hand now.
  bool showsHandCursor() const;

  // Called by containers when a child leaves the tree.
  void childLeft(const DisplayObject& child);

 private:
  void updateHover(bool sendMove);
  std::shared_ptr<DisplayObject> sendKey(std::string_view type, uint32_t keyCode, uint32_t charCode);
  void fillMouseEvent(MouseEvent& e, DisplayObject& target) const;
  void sendMouse(std::string_view type, DisplayObject& target, DisplayObject* related = nullptr, bool bubbles = true);

  int width_, height_;
  int fullWidth_, fullHeight_;
  uint32_t color_ = 0xFFFFFF;
  double frameRate_ = 24;
  StageQuality quality_ = StageQuality::High;
  StageScaleMode scaleMode_ = StageScaleMode::NoScale;
  StageAlign align_ = StageAlign::TopLeft;

  Point pointer_;
  bool pointerInside_ = false;
  bool buttonDown_ = false;
  bool pointerHeld_ = false;
  bool ctrl_ = false, shift_ = false, alt_ = false;
  std::weak_ptr<DisplayObject> hover_;
  std::weak_ptr<DisplayObject> pressed_;
  std::weak_ptr<DisplayObject> focus_;
};

}  // namespace rt
