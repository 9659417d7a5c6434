// Turns a shape record's point list into polygon geometry or a circle shape
// for VektPartBody::addPart. Stateless.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "runtime/geometry.h"

namespace phys {
class Shape;
}

// Polygon geometry: the outline's vertices in order, in the record's frame.
using VektPolygonGeometry = std::vector<rt::Point>;
// What a shape record is built from: a polygon outline or a ready circle.
using VektGeometry = std::variant<VektPolygonGeometry, std::shared_ptr<phys::Shape>>;

class VektPartBuilder {
 public:
  // One vertex per point, same order.
  VektGeometry buildGeomPoly(const std::vector<rt::Point>& points) const;
  // Radius: the distance from point 0 to point 1, cut toward zero; centred
  // on the shape's local origin. A null shape when there is no rim point or
  // the radius is not a finite whole number above 0: such a circle has no
  // area, and the body refuses the record.
  VektGeometry buildCircleShape(const std::vector<rt::Point>& points) const;
};
