/*
 * Wraps Chipmunk collision shapes and measures signed distances between them. A Shape owns a
 * ShapeImpl that holds the geometry in the body's frame, next to a cpShape that mirrors it for the
 * solver. The factories check and normalise their input, build the cpShape and hand it the
 * ShapeImpl as user data. Later edits change the stored geometry first and push it through
 * applyGeometry, which also applies the density so that mass follows. The distance functions work
 * on world coordinates taken from the body and rely on polygons having positive area.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/internal.h"
#include "runtime/error.h"

namespace phys {

namespace detail {

namespace {

// Distance from p to the segment a-b.
double segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  double len2 = dot(ab, ab);
  // The projection is clamped to the segment's ends, and a zero-length edge counts as the point a.
  // For a (0, 0), b (10, 0) and p (13, 4), t is 1.3 clamped to 1, so the distance is 5.
  double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return (p - (a + ab * t)).length();
}

// Signed distance from p to a convex polygon with positive area.
double polygonPointDistance(const Polygon& poly, Vec2 p) {
  size_t n = poly.size();
  bool inside = true;
  double depth = std::numeric_limits<double>::infinity();
  double outside = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % n];
    Vec2 e = b - a;
    double len = e.length();
    if (len == 0) continue;
    // Inward side is where the turn a -> b -> p is positive.
    double side = cross(e, p - a) / len;
    if (side < 0) inside = false;
    // Inside, the nearest edge line gives the depth: (3, 5) in a box from (0, 0) to (10, 10) has
    // sides 3, 5, 5 and 7, so the result is -3. Outside, a corner may be nearest, hence the
    // segments.
    depth = std::min(depth, side);
    outside = std::min(outside, segmentDistance(p, a, b));
  }
  return inside ? -depth : outside;
}

// Largest separation of b from a along a's edge normals (negative: overlap).
double polygonSeparation(const Polygon& a, const Polygon& b) {
  double best = -std::numeric_limits<double>::infinity();
  size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = a[i], q = a[(i + 1) % n];
    Vec2 e = q - p;
    double len = e.length();
    if (len == 0) continue;
    // With positive area and y downward this points out of a: a top edge of (10, 0) gives (0, -1),
    // up the screen.
    Vec2 outward{e.y / len, -e.x / len};
    double sep = std::numeric_limits<double>::infinity();
    for (const Vec2& v : b) sep = std::min(sep, dot(v - p, outward));
    best = std::max(best, sep);
  }
  return best;
}

double polygonDistance(const Polygon& a, const Polygon& b) {
  double sep = std::max(polygonSeparation(a, b), polygonSeparation(b, a));
  // No edge normal separates the two, so sep is minus the shallowest depth. A positive sep can
  // fall short of the distance: boxes 3 apart in x and 4 in y give 4, while their corners are 5
  // apart.
  if (sep <= 0) return sep;
  double best = std::numeric_limits<double>::infinity();
  // The closest points of two separate convex polygons include a corner of at least one, so
  // testing corners against edges both ways is enough.
  for (size_t i = 0; i < a.size(); ++i) {
    Vec2 p = a[i], q = a[(i + 1) % a.size()];
    for (const Vec2& v : b) best = std::min(best, segmentDistance(v, p, q));
  }
  for (size_t i = 0; i < b.size(); ++i) {
    Vec2 p = b[i], q = b[(i + 1) % b.size()];
    for (const Vec2& v : a) best = std::min(best, segmentDistance(v, p, q));
  }
  return best;
}

}  // namespace

ShapeImpl::~ShapeImpl() {
  // Must come while cs still exists, because setMaterial applies the density to it. cs is null if
  // a factory fails before creating it.
  setMaterial(nullptr);
  if (cs) cpShapeFree(cs);
}

double ShapeImpl::density() const {
  double d = material ? material->density() : defaults::kDensity;
  // Zero, negative, NaN and infinite densities weigh nothing; finite ones are capped.
  return d > 0 && std::isfinite(d) ? std::min(d, defaults::kMaxDensity) : 0.0;
}
double ShapeImpl::staticFriction() const { return material ? material->staticFriction() : defaults::kStaticFriction; }
double ShapeImpl::dynamicFriction() const { return material ? material->dynamicFriction() : defaults::kDynamicFriction; }
double ShapeImpl::elasticity() const { return material ? material->elasticity() : defaults::kElasticity; }
double ShapeImpl::rollingFriction() const { return material ? material->rollingFriction() : defaults::kRollingFriction; }

void ShapeImpl::applyDensity() {
  cpShapeSetDensity(cs, density());
  // A shape so large that its mass or moment overflows weighs nothing.
  if (!std::isfinite(cpShapeGetMass(cs)) || !std::isfinite(cpShapeGetMoment(cs))) cpShapeSetDensity(cs, 0);
  // Only flags the body; Space::step calls syncMass on its bodies before moving anything.
  if (body) body->markMassDirty();
}

void ShapeImpl::applyGeometry() {
  if (kind == ShapeKind::Circle) {
    cpCircleShapeSetOffset(cs, toCp(offset));
  } else {
    std::vector<cpVect> verts;
    verts.reserve(vertices.size());
    for (const Vec2& v : vertices) verts.push_back(toCp(v));
    // The raw call builds no hull, so the corners must already be strictly convex with positive
    // area; moving and turning them keeps both.
    cpPolyShapeSetVertsRaw(cs, static_cast<int>(verts.size()), verts.data());
  }
  applyDensity();
  if (body) {
    // Chipmunk does not refresh static shapes during a step, so the cached position and the
    // spatial index are updated here.
    cpShapeUpdate(cs, body->cb->transform);
    if (cpShapeGetSpace(cs)) cpSpaceReindexShape(cpShapeGetSpace(cs), cs);
  }
}

void ShapeImpl::setMaterial(std::shared_ptr<Material> m) {
  if (material) {
    // Unregister before the assignment below, which may release the last reference to the old
    // material.
    auto& users = material->users_;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
  }
  material = std::move(m);
  if (material) material->users_.push_back(this);
  if (cs) applyDensity();
}

Vec2 ShapeImpl::worldOffset() const {
  if (!body) return offset;
  return fromCp(cpBodyLocalToWorld(body->cb, toCp(offset)));
}

Polygon ShapeImpl::worldVertices() const {
  if (!body) return vertices;
  Polygon out;
  out.reserve(vertices.size());
  for (const Vec2& v : vertices) out.push_back(fromCp(cpBodyLocalToWorld(body->cb, toCp(v))));
  return out;
}

double shapePointDistance(const ShapeImpl& s, Vec2 p) {
  if (s.kind == ShapeKind::Circle) return (p - s.worldOffset()).length() - s.radius;
  return polygonPointDistance(s.worldVertices(), p);
}

double shapeDistance(const ShapeImpl& a, const ShapeImpl& b) {
  if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Circle)
    return (a.worldOffset() - b.worldOffset()).length() - a.radius - b.radius;
  // The circle is treated as its centre and the radius taken off: a centre 3 deep in the polygon
  // with radius 2 gives -5.
  if (a.kind == ShapeKind::Circle) return polygonPointDistance(b.worldVertices(), a.worldOffset()) - a.radius;
  if (b.kind == ShapeKind::Circle) return polygonPointDistance(a.worldVertices(), b.worldOffset()) - b.radius;
  return polygonDistance(a.worldVertices(), b.worldVertices());
}

}  // namespace detail

using detail::ShapeImpl;

Shape::Shape() : impl_(std::make_unique<ShapeImpl>()) { impl_->self = this; }

Shape::~Shape() = default;

std::shared_ptr<Shape> Shape::circle(double radius, Vec2 offset) {
  // The negated comparison also rejects a NaN radius.
  if (!(radius >= 0) || !std::isfinite(radius) || !detail::finite(offset))
    throw rt::Error("circle needs a finite radius of 0 or more");
  std::shared_ptr<Shape> s(new Shape());
  auto& d = *s->impl_;
  d.kind = ShapeKind::Circle;
  d.radius = radius;
  d.offset = offset;
  d.cs = cpCircleShapeNew(nullptr, radius, detail::toCp(offset));
  // The contact callbacks in space.cpp get back to the ShapeImpl through this pointer.
  cpShapeSetUserData(d.cs, &d);
  d.applyDensity();
  // The filter's group goes in as Chipmunk's categories: two shapes meet only if each one's
  // categories share a bit with the other's mask.
  cpShapeSetFilter(d.cs, cpShapeFilterNew(CP_NO_GROUP, static_cast<uint32_t>(d.filter.group),
                                          static_cast<uint32_t>(d.filter.mask)));
  return s;
}

std::shared_ptr<Shape> Shape::polygon(const Polygon& points) {
  for (const Vec2& p : points) {
    if (!detail::finite(p)) throw rt::Error("polygon is not convex");
  }
  if (!isConvex(points)) throw rt::Error("polygon is not convex");
  Polygon corners;
  for (const Vec2& p : points) {
    if (corners.empty() || !(corners.back() == p)) corners.push_back(p);
  }
  while (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
  // Drop straight corners: the solver wants strictly convex outlines.
  for (size_t i = 0; i < corners.size() && corners.size() > 3;) {
    size_t n = corners.size();
    if (orientation(corners[(i + n - 1) % n], corners[i], corners[(i + 1) % n]) == 0) {
      // i stays put, so the corner that moves into this place is tested too. From (0, 0), (5, 0),
      // (10, 0), (10, 10), (0, 10) the second point goes and four corners remain.
      corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Both the distance code and the raw Chipmunk call need positive area.
  if (winding(corners) == Winding::CounterClockwise) std::reverse(corners.begin(), corners.end());

  std::shared_ptr<Shape> s(new Shape());
  auto& d = *s->impl_;
  d.kind = ShapeKind::Polygon;
  d.vertices = corners;
  std::vector<cpVect> verts;
  for (const Vec2& v : corners) verts.push_back(detail::toCp(v));
  d.cs = cpPolyShapeNewRaw(nullptr, static_cast<int>(verts.size()), verts.data(), 0);
  cpShapeSetUserData(d.cs, &d);
  d.applyDensity();
  cpShapeSetFilter(d.cs, cpShapeFilterNew(CP_NO_GROUP, static_cast<uint32_t>(d.filter.group),
                                          static_cast<uint32_t>(d.filter.mask)));
  return s;
}

std::shared_ptr<Shape> Shape::box(double width, double height, Vec2 centre) {
  return polygon(boxPolygon(width, height, centre));
}

ShapeKind Shape::kind() const { return impl_->kind; }
double Shape::radius() const { return impl_->radius; }
Vec2 Shape::offset() const { return impl_->offset; }
Polygon Shape::vertices() const { return impl_->vertices; }

std::shared_ptr<Body> Shape::body() const { return impl_->body ? impl_->body->shared() : nullptr; }

const std::shared_ptr<Material>& Shape::material() const { return impl_->material; }
void Shape::setMaterial(std::shared_ptr<Material> material) { impl_->setMaterial(std::move(material)); }

Filter Shape::filter() const { return impl_->filter; }
void Shape::setFilter(const Filter& filter) {
  impl_->filter = filter;
  cpShapeSetFilter(impl_->cs, cpShapeFilterNew(CP_NO_GROUP, static_cast<uint32_t>(filter.group),
                                               static_cast<uint32_t>(filter.mask)));
}

bool Shape::isSensor() const { return impl_->sensor; }
void Shape::setSensor(bool sensor) {
  impl_->sensor = sensor;
  cpShapeSetSensor(impl_->cs, sensor);
}

void Shape::translate(Vec2 offset) {
  if (!detail::finite(offset)) throw rt::Error("shape offset must be finite");
  impl_->offset = impl_->offset + offset;
  for (Vec2& v : impl_->vertices) v = v + offset;
  impl_->applyGeometry();
}

void Shape::rotate(double radians) {
  if (!std::isfinite(radians)) throw rt::Error("shape rotation must be finite");
  // The turn is about the body's origin, so a circle at (10, 0) swings to (-10, 0) after half a
  // turn.
  impl_->offset = rotated(impl_->offset, radians);
  for (Vec2& v : impl_->vertices) v = rotated(v, radians);
  impl_->applyGeometry();
}

double Shape::area() const { return cpShapeGetArea(impl_->cs); }
double Shape::mass() const { return cpShapeGetMass(impl_->cs); }

Bounds Shape::bounds() const {
  Bounds b;
  if (impl_->kind == ShapeKind::Circle) {
    Vec2 c = impl_->worldOffset();
    double r = impl_->radius;
    b.left = c.x - r;
    b.right = c.x + r;
    b.top = c.y - r;
    b.bottom = c.y + r;
    return b;
  }
  // Fits the corners as turned by the body: a 10 x 10 square at 45 degrees is about 14.14 wide.
  for (const Vec2& v : impl_->worldVertices()) {
    b.left = std::min(b.left, v.x);
    b.right = std::max(b.right, v.x);
    b.top = std::min(b.top, v.y);
    b.bottom = std::max(b.bottom, v.y);
  }
  return b;
}

double Shape::distanceToPoint(Vec2 worldPoint) const { return detail::shapePointDistance(*impl_, worldPoint); }

double distanceBetween(const Shape& a, const Shape& b) { return detail::shapeDistance(a.impl(), b.impl()); }

}  // namespace phys
