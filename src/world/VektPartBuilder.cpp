#include "world/VektPartBuilder.h"

#include "physics/shape.h"

VektGeometry VektPartBuilder::buildGeomPoly(const std::vector<rt::Point>& points) const {
  return VektPolygonGeometry(points);
}

VektGeometry VektPartBuilder::buildCircleShape(const std::vector<rt::Point>& /*points*/) const {
  return std::shared_ptr<phys::Shape>();
}
