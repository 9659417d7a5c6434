/*
 * Prepares outlines and circles for a body, answering an unusable circle with null instead of
 * throwing.
 */
#include "world/VektPartBuilder.h"

#include <cmath>

#include "app/AF.h"
#include "physics/shape.h"

VektGeometry VektPartBuilder::buildGeomPoly(const std::vector<rt::Point>& points) const {
  return VektPolygonGeometry(points);
}

VektGeometry VektPartBuilder::buildCircleShape(const std::vector<rt::Point>& points) const {
  if (points.size() < 2) return std::shared_ptr<phys::Shape>();
  // Points (0, 0) and (3, 4) give 5; a rim 0.8 away is cut to 0.
  const double radius = std::trunc(AF::distance(points[1].x - points[0].x, points[1].y - points[0].y));
  if (!(radius > 0) || !std::isfinite(radius)) return std::shared_ptr<phys::Shape>();
  return phys::Shape::circle(radius);
}
