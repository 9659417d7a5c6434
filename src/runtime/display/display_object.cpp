/*
 * Implements the display tree: transforms, bounds, hit tests, event dispatch and child lists.
 * Position, scales, rotation and shear are the stored state; matrices are built from them on
 * demand and combined up the parent chain. Bounds and shape tests go down the tree through virtual
 * methods that containers override to visit their children. A container shares ownership of its
 * children, while a child has a plain pointer back, and attach() and detach() keep the two in
 * step. Both run listeners midway, which may change the tree, so parents and indices are looked at
 * again afterwards.
 */
#include "runtime/display/display_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/display/render_cache.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"

namespace rt {

namespace {

// sin and cos of an angle in degrees, exact at multiples of 90 so that
// quarter turns give clean matrices and bounds.
void sinCosDegrees(double deg, double& s, double& c) {
  double q = deg / 90.0;
  if (q == std::floor(q) && std::isfinite(q)) {
    // Reducing to within one turn first keeps huge angles in int range. For -90, q is -1, k
    // becomes 3, and the tables give sine -1 and cosine 0.
    int k = static_cast<int>(std::fmod(q, 4.0));
    if (k < 0) k += 4;
    static constexpr double sines[4] = {0, 1, 0, -1};
    static constexpr double cosines[4] = {1, 0, -1, 0};
    s = sines[k];
    c = cosines[k];
    return;
  }
  double r = deg * std::numbers::pi / 180.0;
  s = std::sin(r);
  c = std::cos(r);
}

// Brings finite angles into the range above -180 up to and including 180: 270 becomes -90 and -180
// becomes 180.
double normaliseDegrees(double deg) {
  if (!std::isfinite(deg)) return deg;
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

// From a's coordinates to b's (b null: a's own).
Matrix matrixBetween(const DisplayObject& a, const DisplayObject* b) {
  if (!b) return Matrix();
  // Answered directly because going through an inverse could add rounding errors, and a collapsed
  // object has no inverse.
  if (b == &a) return Matrix();
  Matrix m = a.concatenatedMatrix();
  m.concat(b->concatenatedMatrix().inverted());
  return m;
}

}  // namespace

void BoundsBox::add(double x, double y) {
  // The flag, not the size, tells an empty box from one holding a single point.
  if (!any) {
    left = right = x;
    top = bottom = y;
    any = true;
    return;
  }
  left = std::min(left, x);
  right = std::max(right, x);
  top = std::min(top, y);
  bottom = std::max(bottom, y);
}

void BoundsBox::add(const Rect& r) {
  add(r.left(), r.top());
  add(r.right(), r.bottom());
}

void BoundsBox::add(const Rect& r, const Matrix& m) {
  // All four corners are needed once the matrix turns: a 10 x 10 square at the origin turned by 45
  // degrees has two opposite corners at x 0, which alone would give no width.
  const Point corners[4] = {{r.left(), r.top()}, {r.right(), r.top()}, {r.left(), r.bottom()}, {r.right(), r.bottom()}};
  for (const Point& p : corners) {
    Point q = m.transformPoint(p);
    add(q.x, q.y);
  }
}

DisplayObject::DisplayObject() {
  // Ids start at 1, which leaves 0 free to mean no object in render stamps.
  static uint64_t next = 1;
  renderId_ = next++;
}

DisplayObject::~DisplayObject() {
  if (mask_) mask_->maskUsers_--;
  RenderCache::instance().forget(renderId_);
}

void DisplayObject::setRotation(double degrees) { rotation_ = normaliseDegrees(degrees); }

// Rotation, in degrees, gives the direction of the local x axis; adding shear_, in radians, gives
// that of the y axis. Without shear both share the values that are exact at quarter turns.
void DisplayObject::axes(double& sinY, double& cosY, double& sinX, double& cosX) const {
  sinCosDegrees(rotation_, sinY, cosY);
  sinX = sinY;
  cosX = cosY;
  if (shear_ != 0) {
    double k = rotation_ * std::numbers::pi / 180.0 + shear_;
    sinX = std::sin(k);
    cosX = std::cos(k);
  }
}

Matrix DisplayObject::transformMatrix() const {
  double sinY, cosY, sinX, cosX;
  axes(sinY, cosY, sinX, cosX);
  // With rotation 90 and scales 2 and 3, the linear part is {0, 2, -3, 0}.
  return {scaleX_ * cosY, scaleX_ * sinY, -scaleY_ * sinX, scaleY_ * cosX, x_, y_};
}

// Splits the matrix into the fields that transformMatrix() builds it from again: scales from the
// lengths of the two axes, rotation from the first, and shear from the angle between them.
void DisplayObject::setTransformMatrix(const Matrix& m) {
  x_ = m.tx;
  y_ = m.ty;
  double sx = std::hypot(m.a, m.b);
  double sy = std::hypot(m.c, m.d);
  double skewY = std::atan2(m.b, m.a);
  double skewX = std::atan2(-m.c, m.d);
  // A mirrored matrix puts the sign on scaleY_, so scaleX_ is not negative here. A flip with a =
  // -1 and d = 1 reads back as scales 1 and -1 with rotation 180, which builds the same matrix.
  if (m.determinant() < 0) {
    sy = -sy;
    skewX = std::atan2(m.c, -m.d);
  }
  scaleX_ = sx;
  scaleY_ = sy;
  double deg = skewY * 180.0 / std::numbers::pi;
  // Keep exact quarter turns exact.
  double q = std::round(deg / 90.0) * 90.0;
  if (std::abs(deg - q) < 1e-12) deg = q;
  rotation_ = normaliseDegrees(deg);
  double shear = skewX - skewY;
  // Wraps the difference into half a turn either way. Rounding noise is then dropped to exactly 0,
  // so axes() can take its exact path.
  shear = std::remainder(shear, 2 * std::numbers::pi);
  shear_ = std::abs(shear) < 1e-12 ? 0 : shear;
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = transformMatrix();
  for (const DisplayObject* p = parent_; p; p = p->parent_) m.concat(p->transformMatrix());
  return m;
}

// Masking an object with itself clears the mask. maskUsers_ is a count because one mask may serve
// several objects.
void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
  if (mask.get() == this) mask = nullptr;
  if (mask_) mask_->maskUsers_--;
  mask_ = std::move(mask);
  if (mask_) mask_->maskUsers_++;
}

double DisplayObject::width() const {
  BoundsBox box;
  addSubtreeBounds(transformMatrix(), box, true);
  return box.rect().width;
}

double DisplayObject::height() const {
  BoundsBox box;
  addSubtreeBounds(transformMatrix(), box, true);
  return box.rect().height;
}

// The parent-space width of the local box is |a| w + |c| h, its height
// |b| w + |d| h, where a and b grow with scaleX and c and d with scaleY.
// Setting one solves for the scale that counts most on that axis.
void DisplayObject::setExtent(double target, bool horizontal) {
  BoundsBox box;
  addSubtreeBounds(Matrix(), box, true);
  Rect local = box.rect();
  // Written as a negated test so that NaN is turned away along with negative sizes.
  if (!box.any || !(target >= 0)) return;
  double sinY, cosY, sinX, cosX;
  axes(sinY, cosY, sinX, cosX);
  // Per unit of scaleX and of scaleY, along the axis being set.
  double kx = std::abs(horizontal ? cosY : sinY) * local.width;
  double ky = std::abs(horizontal ? sinX : cosX) * local.height;
  // On a tie each direction prefers its own scale: width changes scaleX_, height scaleY_.
  bool useX = horizontal ? kx >= ky : kx > ky;
  double& scale = useX ? scaleX_ : scaleY_;
  double other = useX ? std::abs(scaleY_) * ky : std::abs(scaleX_) * kx;
  double k = useX ? kx : ky;
  if (k == 0) return;
  // Takes off what the other scale contributes, stopping at 0, and keeps a mirrored object
  // mirrored. A 100 x 50 box turned by 90 degrees and set to width 200 has kx 0 and ky 50, so
  // scaleY_ becomes 4.
  scale = std::copysign(std::max(0.0, (target - other) / k), scale == 0 ? 1.0 : scale);
}

void DisplayObject::setWidth(double w) { setExtent(w, true); }
void DisplayObject::setHeight(double h) { setExtent(h, false); }

Rect DisplayObject::boundsIn(const DisplayObject* targetSpace, bool strokes) const {
  Matrix m = matrixBetween(*this, targetSpace);
  BoundsBox box;
  addSubtreeBounds(m, box, strokes);
  if (!box.any) {
    // With nothing to measure, the answer is a zero-sized rectangle where the object's origin
    // lands.
    Point o = m.transformPoint({0, 0});
    return {o.x, o.y, 0, 0};
  }
  return box.rect();
}

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const { return boundsIn(targetSpace, true); }
Rect DisplayObject::getRect(const DisplayObject* targetSpace) const { return boundsIn(targetSpace, false); }

Point DisplayObject::localToGlobal(const Point& p) const { return concatenatedMatrix().transformPoint(p); }

Point DisplayObject::globalToLocal(const Point& p) const {
  Matrix m = concatenatedMatrix();
  // A collapsed object (scale 0) has no local point for anything.
  if (!m.invert()) return {std::nan(""), std::nan("")};
  return m.transformPoint(p);
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
  Point g{x, y};
  // The plain test uses the bounding box alone, edges included, and ignores the mask; the shape
  // test below obeys it.
  if (!shapeFlag) {
    BoundsBox box;
    addSubtreeBounds(concatenatedMatrix(), box, true);
    Rect r = box.rect();
    return box.any && x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
  }
  return maskAllows(g) && hitsShapeGlobal(g);
}

// Compares global bounding boxes, not shapes; boxes that only touch count as a hit.
bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  BoundsBox a, b;
  addSubtreeBounds(concatenatedMatrix(), a, true);
  other.addSubtreeBounds(other.concatenatedMatrix(), b, true);
  if (!a.any || !b.any) return false;
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

double DisplayObject::mouseX() const {
  Stage* s = stage();
  return s ? globalToLocal({s->mouseX(), s->mouseY()}).x : 0;
}

double DisplayObject::mouseY() const {
  Stage* s = stage();
  return s ? globalToLocal({s->mouseX(), s->mouseY()}).y : 0;
}

void DisplayObject::removeFromParent() {
  // The parent may hold the last reference, so this object can be gone once the call returns.
  if (parent_) parent_->removeChild(*this);
}

DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return const_cast<DisplayObject*>(o);
}

Stage* DisplayObject::stage() const { return dynamic_cast<Stage*>(root()); }

bool DisplayObject::hasMember(std::string_view name) const { return members_.find(name) != members_.end(); }

bool DisplayObject::dispatchEvent(Event& event) {
  event.target_ = this;
  event.stopped_ = event.stoppedImmediately_ = false;
  // Hold every object on the path for the whole dispatch.
  std::vector<std::shared_ptr<EventDispatcher>> keep;
  std::vector<DisplayObject*> ancestors;
  // Broadcast events reach the target only. For others the path is fixed here, before a listener
  // runs, so moving objects during the dispatch does not change who hears it.
  if (!isBroadcastEvent(event.type())) {
    for (DisplayObject* p = parent_; p; p = p->parent_) {
      ancestors.push_back(p);
      // An object not owned by a shared_ptr gives null here, and its owner has to keep it alive
      // during the dispatch.
      if (auto s = p->weak_from_this().lock()) keep.push_back(std::move(s));
    }
  }
  if (auto s = weak_from_this().lock()) keep.push_back(std::move(s));

  // The list runs from the parent outwards, so capturing reads it backwards, root first, and
  // bubbling reads it forwards.
  for (auto it = ancestors.rbegin(); it != ancestors.rend() && !event.stopped_; ++it)
    (*it)->runListeners(event, EventPhase::Capturing);
  if (!event.stopped_) runListeners(event, EventPhase::AtTarget);
  if (event.bubbles())
    for (auto it = ancestors.begin(); it != ancestors.end() && !event.stopped_; ++it)
      (*it)->runListeners(event, EventPhase::Bubbling);
  event.phase_ = EventPhase::None;
  event.currentTarget_ = nullptr;
  return !event.stopped_;
}

void DisplayObject::addContentBounds(const Matrix&, BoundsBox&, bool) const {}

void DisplayObject::addSubtreeBounds(const Matrix& m, BoundsBox& box, bool strokes) const {
  addContentBounds(m, box, strokes);
}

bool DisplayObject::hitsContent(const Point&, bool) const { return false; }

bool DisplayObject::hitsShapeGlobal(const Point& global) const { return hitsContent(globalToLocal(global), true); }

bool DisplayObject::maskAllows(const Point& global) const {
  // A mask that contains what it masks would test itself without end.
  static int depth = 0;
  // The depth is shared by all nested calls: nine levels test their masks, and a tenth counts as
  // allowed.
  if (!mask_ || depth > 8) return true;
  ++depth;
  bool hit = mask_->hitsShapeGlobal(global);
  --depth;
  return hit;
}

void DisplayObject::renderContent(RenderContext&) const {}

void DisplayObject::addContentStamp(RenderStamp&) const {}

// ---------------------------------------------------------------------------

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children held elsewhere outlive the container and must not keep a pointer to it. No removed
  // events are sent.
  for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  if (!child) throw Error("the parameter child must be non-null");
  int index = numChildren();
  // A child already here leaves its old place first, so the last index is one lower: 2 among three
  // children.
  if (child->parent_ == this) index--;
  return addChildAt(std::move(child), index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!child) throw Error("the parameter child must be non-null");
  if (child.get() == this)
    throw Error("an object cannot be added as a child of itself");
  // A loop in the tree would leave walks up the parents, such as root(), without an end.
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this))
    throw Error("an object cannot be added as a child of one of its own children");
  if (child->parent_ == this) {
    // A move within this container: no added or removed events.
    if (index < 0 || index >= numChildren()) throw Error("the supplied index is out of bounds");
    setChildIndex(*child, index);
    return child;
  }
  if (index < 0 || index > numChildren()) throw Error("the supplied index is out of bounds");
  if (child->parent_) {
    // The child parameter keeps the object alive while its old parent lets go of it.
    DisplayObjectContainer* old = child->parent_;
    old->detach(old->getChildIndex(*child), true);
  }
  // The old parent's listeners may have changed this container.
  index = std::min(index, numChildren());
  attach(child, index);
  return child;
}

// The child is fully linked before ADDED is sent, so listeners find it in place. The stage is
// announced only if they left it here. The index must already be in range.
void DisplayObjectContainer::attach(std::shared_ptr<DisplayObject> child, int index) {
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  Event added(Event::ADDED, true);
  child->dispatchEvent(added);
  if (child->parent_ == this && isOnStage()) child->onStageChanged(true);
}

void DisplayObjectContainer::detach(int index, bool notify) {
  std::shared_ptr<DisplayObject> child = children_[static_cast<size_t>(index)];
  // Events go out while the child is still linked, so they travel through its old ancestors and
  // listeners can still reach the parent and stage.
  if (notify) {
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (child->parent_ == this && isOnStage()) child->onStageChanged(false);
    // Listeners may have moved the child already.
    if (child->parent_ != this) return;
    // Listeners may have added or removed siblings, so the index is looked up again.
    index = getChildIndex(*child);
  }
  children_.erase(children_.begin() + index);
  child->parent_ = nullptr;
  // Runs after unlinking, so the stage sees the child without a parent.
  if (Stage* s = dynamic_cast<Stage*>(root())) s->childLeft(*child);
}

void DisplayObject::onStageChanged(bool added) {
  // Pixels kept for an object off the stage would only take memory.
  if (!added) RenderCache::instance().forget(renderId_);
  Event e(added ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE, false);
  dispatchEvent(e);
}

void DisplayObjectContainer::onStageChanged(bool added) {
  DisplayObject::onStageChanged(added);
  // The copy keeps the loop valid and the children alive while listeners change the list; those
  // moved away meanwhile are passed over.
  auto snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent_ == this) c->onStageChanged(added);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject& child) {
  int index = getChildIndex(child);
  return removeChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) throw Error("the supplied index is out of bounds");
  std::shared_ptr<DisplayObject> child = children_[static_cast<size_t>(index)];
  detach(index, true);
  return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
  // endIndex is inclusive, and the largest int stands for the last child: 1 to 2 removes the
  // second and third.
  if (endIndex == std::numeric_limits<int>::max()) endIndex = numChildren() - 1;
  if (numChildren() == 0 && beginIndex == 0) return;
  if (beginIndex < 0 || endIndex >= numChildren() || beginIndex > endIndex)
    throw Error("the supplied index is out of bounds");
  // Works from a copy because each removal runs listeners; the index of each child is found afresh
  // and those already gone are skipped.
  std::vector<std::shared_ptr<DisplayObject>> doomed(children_.begin() + beginIndex, children_.begin() + endIndex + 1);
  for (auto& c : doomed)
    if (c->parent_ == this) detach(getChildIndex(*c), true);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) throw Error("the supplied index is out of bounds");
  return children_[static_cast<size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

// Throws rather than returning -1, so callers also use it to check that the object is a child.
int DisplayObjectContainer::getChildIndex(const DisplayObject& child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &child) return static_cast<int>(i);
  throw Error("the supplied display object must be a child of the caller");
}

void DisplayObjectContainer::setChildIndex(const DisplayObject& child, int index) {
  int from = getChildIndex(child);
  if (index < 0 || index >= numChildren()) throw Error("the supplied index is out of bounds");
  auto c = children_[static_cast<size_t>(from)];
  // The index is the place after the move: taking A from A, B, C to 2 leaves B, C, then inserts at
  // the end to give B, C, A.
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, c);
}

void DisplayObjectContainer::swapChildren(const DisplayObject& a, const DisplayObject& b) {
  swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) throw Error("the supplied index is out of bounds");
  std::swap(children_[static_cast<size_t>(a)], children_[static_cast<size_t>(b)]);
}

// Walks up from obj, so a container contains itself; null gives false.
bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent())
    if (o == this) return true;
  return false;
}

bool DisplayObjectContainer::hasMember(std::string_view name) const {
  return DisplayObject::hasMember(name) || getChildByName(name) != nullptr;
}

void DisplayObjectContainer::addSubtreeBounds(const Matrix& m, BoundsBox& box, bool strokes) const {
  addContentBounds(m, box, strokes);
  // Each child's own matrix applies before m, so the box comes out in whatever space m leads to.
  // Hidden children count too.
  for (const auto& c : children_) c->addSubtreeBounds(c->transformMatrix().concatenated(m), box, strokes);
}

bool DisplayObjectContainer::hitsShapeGlobal(const Point& global) const {
  if (hitsContent(globalToLocal(global), true)) return true;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    const auto& c = *it;
    if (!c->visible() || c->isMask()) continue;
    // The child's mask is tested here because hitsShapeGlobal() does not look at the mask of the
    // object it is called on.
    if (!c->maskAllows(global)) continue;
    if (c->hitsShapeGlobal(global)) return true;
  }
  return false;
}

}  // namespace rt
