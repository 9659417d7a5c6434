// The display tree: objects with a transform, alpha, visibility, filters,
// colour transform and mask; containers with child order; bounds, point
// conversion and hit tests. Objects are shared (std::shared_ptr); a child
// knows its parent by a plain pointer that the parent clears.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/events.h"
#include "runtime/display/filter_list.h"
#include "runtime/geometry.h"

namespace rt {

class DisplayObjectContainer;
class Stage;
class RenderContext;
struct RenderStamp;

// A running union of rectangles that, unlike Rect::united, keeps
// zero-width or zero-height content (a horizontal line, a point).
struct BoundsBox {
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  void add(double x, double y);
  void add(const Rect& r);
  // The rectangle's corners through m.
  void add(const Rect& r, const Matrix& m);
  Rect rect() const { return any ? Rect::fromEdges(left, top, right, bottom) : Rect(); }
};

class DisplayObject : public EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  std::shared_ptr<DisplayObject> sharedSelf() { return std::static_pointer_cast<DisplayObject>(shared_from_this()); }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Transform. Rotation is in degrees, kept within (-180, 180].
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v) { x_ = v; }
  void setY(double v) { y_ = v; }
  void setPosition(double x, double y) { x_ = x; y_ = y; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v) { scaleX_ = v; }
  void setScaleY(double v) { scaleY_ = v; }
  void setScale(double s) { scaleX_ = scaleY_ = s; }
  double rotation() const { return rotation_; }
  void setRotation(double degrees);
  // The local transform (scale, then rotation, then translation), and setting
  // one, which is decomposed into position, scale, rotation and skew.
  Matrix transformMatrix() const;
  void setTransformMatrix(const Matrix& m);
  // From this object's coordinates to the top of its tree (the stage when on it).
  Matrix concatenatedMatrix() const;

  // Alpha is the colour transform's alpha multiplier: replacing the colour
  // transform replaces the alpha too.
  double alpha() const { return colorTransform_.alphaMultiplier; }
  void setAlpha(double a) { colorTransform_.alphaMultiplier = a; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }

  const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct) { colorTransform_ = ct; }

  // The filter list is a value: the getter gives a copy, the setter replaces
  // the whole list.
  FilterList filters() const { return filters_; }
  void setFilters(FilterList filters) {
    filters_ = std::move(filters);
    ++filtersVersion_;
  }
  bool hasFilters() const { return !filters_.empty(); }
  const FilterList& filterRef() const { return filters_; }

  // Only the mask's shape shows this object. A mask is not drawn itself.
  const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
  void setMask(std::shared_ptr<DisplayObject> mask);
  bool isMask() const { return maskUsers_ > 0; }

  // Width and height of the bounds in the parent's coordinates (strokes
  // included); setting one changes the scale on that axis.
  virtual double width() const;
  virtual double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);

  // Bounds of this object and its descendants in the coordinates of
  // targetSpace (this object's own when null). getBounds counts strokes,
  // getRect does not. Empty content gives a 0 x 0 rectangle at the origin.
  Rect getBounds(const DisplayObject* targetSpace) const;
  Rect getRect(const DisplayObject* targetSpace) const;
  Rect getBounds(const std::shared_ptr<DisplayObject>& t) const { return getBounds(t.get()); }
  Rect getRect(const std::shared_ptr<DisplayObject>& t) const { return getRect(t.get()); }

  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;

  // The point is in stage (global) coordinates. With shapeFlag the drawn
  // shape is tested, otherwise the bounding box.
  bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
  bool hitTestObject(const DisplayObject& other) const;

  // The pointer in this object's coordinates (0 when not on a stage).
  double mouseX() const;
  double mouseY() const;

  DisplayObjectContainer* parent() const { return parent_; }
  // Takes this object out of its parent, if it has one.
  void removeFromParent();
  // The stage this object is on, or null.
  Stage* stage() const;
  // The top of the tree this object is in (itself without a parent).
  DisplayObject* root() const;
  bool isOnStage() const { return stage() != nullptr; }

  // Pointer input. Shapes and bitmaps never take the pointer themselves;
  // their content counts for the nearest container above them and hides
  // what lies below. An object with mouse input off takes no pointer either,
  // and lets it through to objects below it that do; only when none does
  // does its content count for the container above.
  virtual bool isInteractive() const { return false; }
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }

  // Named markers, for art that flags nodes by a member name.
  void addMember(std::string name) { members_.insert(std::move(name)); }
  virtual bool hasMember(std::string_view name) const;

  // Display objects propagate events: capture from the top of the tree down
  // to the parent, then the target, then (for bubbling events) back up.
  bool dispatchEvent(Event& event) override;

  // --- for the runtime (bounds, hit tests, rendering) ---
  // Own content (not children) in local coordinates through m.
  virtual void addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const;
  // Whole subtree through m (this object's coordinates to the target's).
  virtual void addSubtreeBounds(const Matrix& m, BoundsBox& box, bool strokes) const;
  // Own content under a local point.
  virtual bool hitsContent(const Point& local, bool shapeFlag) const;
  // Subtree under a global point, by shape, ignoring visibility and masks of
  // this object itself (used for masks, hit areas and hitTestPoint).
  virtual bool hitsShapeGlobal(const Point& global) const;
  // Whether this object's mask (if any) covers a global point.
  bool maskAllows(const Point& global) const;
  // Draws own content (children excluded) through ctx's current state.
  virtual void renderContent(RenderContext& ctx) const;
  // Adds what decides how renderContent draws, besides the matrix and the
  // colour transform: a change must change the stamp, or stale pixels stay.
  virtual void addContentStamp(RenderStamp& stamp) const;
  // Unique for the program's run, never reused (unlike addresses).
  uint64_t renderId() const { return renderId_; }
  uint64_t filtersVersion() const { return filtersVersion_; }
  bool isHitArea() const { return hitAreaUsers_ > 0; }
  // Keyboard focus: objects that edit text take it when pressed and get the
  // keys and typed text after the key events have been dispatched.
  virtual bool takesFocusOnPress() const { return false; }
  virtual void focusChanged(bool /*focused*/) {}
  virtual void focusedKeyDown(const KeyboardEvent& /*e*/) {}
  virtual void focusedText(std::string_view /*utf8*/) {}

 protected:
  friend class DisplayObjectContainer;
  friend class Sprite;
  friend class Stage;
  // Tells the object (and, for containers, its subtree) that it joined or left the stage.
  virtual void onStageChanged(bool added);

 private:
  // The unit x axis turns by skewY, the unit y axis by skewX.
  void axes(double& sinY, double& cosY, double& sinX, double& cosX) const;
  void setExtent(double target, bool horizontal);
  Rect boundsIn(const DisplayObject* targetSpace, bool strokes) const;
  std::string name_;
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  // Skew beyond rotation (skewX - skewY), radians; only set through a matrix.
  double shear_ = 0;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  ColorTransform colorTransform_;
  FilterList filters_;
  std::shared_ptr<DisplayObject> mask_;
  int maskUsers_ = 0;
  int hitAreaUsers_ = 0;
  std::set<std::string, std::less<>> members_;
  DisplayObjectContainer* parent_ = nullptr;
  uint64_t renderId_;
  uint64_t filtersVersion_ = 0;
};

class DisplayObjectContainer : public DisplayObject {
 public:
  DisplayObjectContainer() = default;
  ~DisplayObjectContainer() override;

  bool isInteractive() const override { return true; }
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  // Adds on top; a child of another container moves here, one of this
  // container moves to the top.
  std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
  // Index 0 is the bottom; numChildren() is the top.
  std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> child) {
    addChild(child);
    return child;
  }
  std::shared_ptr<DisplayObject> removeChild(const DisplayObject& child);
  std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child) { return removeChild(*child); }
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  // Removes children beginIndex..endIndex inclusive (all by default).
  void removeChildren(int beginIndex = 0, int endIndex = std::numeric_limits<int>::max());

  std::shared_ptr<DisplayObject> getChildAt(int index) const;
  // The first child of that name, or null.
  std::shared_ptr<DisplayObject> getChildByName(std::string_view name) const;
  template <class T>
  std::shared_ptr<T> childByName(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  int getChildIndex(const DisplayObject& child) const;
  void setChildIndex(const DisplayObject& child, int index);
  void swapChildren(const DisplayObject& a, const DisplayObject& b);
  void swapChildrenAt(int a, int b);
  // True for this container itself and every descendant.
  bool contains(const DisplayObject* obj) const;
  bool contains(const std::shared_ptr<DisplayObject>& obj) const { return contains(obj.get()); }

  bool hasMember(std::string_view name) const override;
  void addSubtreeBounds(const Matrix& m, BoundsBox& box, bool strokes) const override;
  bool hitsShapeGlobal(const Point& global) const override;

 protected:
  void onStageChanged(bool added) override;

 private:
  void detach(int index, bool notify);
  void attach(std::shared_ptr<DisplayObject> child, int index);
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool mouseChildren_ = true;
};

}  // namespace rt
