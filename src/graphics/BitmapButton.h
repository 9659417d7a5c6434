// The button of every screen: a sprite showing one of three pictures,
// normal, over (hovered; web edition only) and down (pressed), with
// callbacks on pointer events and one press hook shared by all buttons.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codec/value.h"
#include "graphics/BitmapDataSource.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"

class BitmapButton : public rt::Sprite {
 public:
  using Callback = std::function<void()>;
  using Hook = std::function<void(const std::vector<codec::Value>& args)>;

  // Runs on every press of any enabled button, after the button's own
  // onDown, with the elements of onDownGlobalArgs (an array; absent or
  // null for none) as its arguments.
  static Hook onDownGlobal;
  static codec::Value onDownGlobalArgs;

  static std::shared_ptr<BitmapButton> create(BitmapDataSource::Ptr normal = nullptr,
                                              BitmapDataSource::Ptr over = nullptr,
                                              BitmapDataSource::Ptr down = nullptr) {
    return std::make_shared<BitmapButton>(std::move(normal), std::move(over), std::move(down));
  }
  BitmapButton(BitmapDataSource::Ptr normal = nullptr, BitmapDataSource::Ptr over = nullptr,
               BitmapDataSource::Ptr down = nullptr);
  ~BitmapButton() override;

  void enable();
  // Ignores every pointer event until enabled; the picture and the hovered
  // and pressed states stay.
  void disable();
  // Shows the picture until the next handled pointer event; nothing for none.
  void setSource(const BitmapDataSource::Ptr& source);
  bool isEnabled() const { return enabled; }
  bool isOvered() const { return overed; }
  bool isDowned() const { return downed; }

  const std::shared_ptr<rt::Bitmap> bitmap;
  BitmapDataSource::Ptr normal;
  BitmapDataSource::Ptr over;
  BitmapDataSource::Ptr down;
  Callback onOver;
  Callback onOut;
  Callback onDown;
  Callback onUp;
  Callback onClick;

 private:
  void updateGraphics();
  void handleOver();
  void handleOut();
  void handleDown();
  void handleRelease();
  void handleClick();
  void addedToStage();
  void removedFromStage();

  bool overed = false;
  bool downed = false;
  bool enabled = true;
  bool added = false;
  rt::ScopedListener stageRelease;
};
