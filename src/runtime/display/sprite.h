// Shapes (a drawing, no children, no pointer input of their own) and sprites
// (a drawing with children, pointer input, a hit area and a hand cursor).
#pragma once

#include <memory>

#include "runtime/display/display_object.h"
#include "runtime/display/graphics.h"

namespace rt {

class Shape : public DisplayObject {
 public:
  static std::shared_ptr<Shape> create() { return std::make_shared<Shape>(); }
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  void addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const override;
  bool hitsContent(const Point& local, bool shapeFlag) const override;
  void renderContent(RenderContext& ctx) const override;
  void addContentStamp(RenderStamp& stamp) const override { graphics_.addStamp(stamp); }

 private:
  Graphics graphics_;
};

class Sprite : public DisplayObjectContainer {
 public:
  static std::shared_ptr<Sprite> create() { return std::make_shared<Sprite>(); }
  ~Sprite() override;

  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  // With button mode on, the pointer shows a hand over the sprite while
  // useHandCursor is set (the default).
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  // Another sprite whose shape decides where this one takes the pointer. The
  // hit area itself never becomes a pointer target; it need not be visible.
  const std::shared_ptr<Sprite>& hitArea() const { return hitArea_; }
  void setHitArea(std::shared_ptr<Sprite> area);

  void addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const override;
  bool hitsContent(const Point& local, bool shapeFlag) const override;
  void renderContent(RenderContext& ctx) const override;
  void addContentStamp(RenderStamp& stamp) const override { graphics_.addStamp(stamp); }

 private:
  Graphics graphics_;
  bool buttonMode_ = false;
  bool useHandCursor_ = true;
  std::shared_ptr<Sprite> hitArea_;
};

}  // namespace rt
