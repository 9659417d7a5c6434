// Turns flattened lines into the polygons that make up their stroke.
// Internal to the drawing code.
#pragma once

#include <vector>

#include "runtime/geometry.h"
#include "runtime/path.h"

namespace rt::detail {

// One polygon per segment, joint and cap, every one wound the same way, so
// that a non-zero fill of them all paints their union. Pieces meet along
// shared edges, which the coverage sums cancel without a seam. tolerance is
// the chord error allowed on round joints and caps, in the lines' units.
std::vector<std::vector<Point>> strokePolygons(const std::vector<Path::Polyline>& lines,
                                               const StrokeStyle& style, double tolerance);

}  // namespace rt::detail
