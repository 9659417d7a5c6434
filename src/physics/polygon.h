// Polygon tools of the physics layer: area, centroid, winding, the
// simplicity test and an exact convex decomposition. A polygon is a list of
// points joined in order and closed from the last back to the first; a
// repeated point (such as a closing copy of the first) is ignored.
#pragma once

#include <vector>

#include "physics/types.h"

namespace phys {

using Polygon = std::vector<Vec2>;

// Shoelace area: positive when the outline runs clockwise on the screen
// (y downward), that is counter-clockwise with y upward.
double signedArea(const Polygon& points);
double area(const Polygon& points);

// Centre of the enclosed area; the mean of the points for a polygon without
// area, (0, 0) for no points.
Vec2 centroid(const Polygon& points);

enum class Winding { None, Clockwise, CounterClockwise };  // as seen on screen
// Decided exactly, from the turn at the outline's lowest-leftmost corner;
// None for fewer than three distinct points or a straight line.
Winding winding(const Polygon& points);

// Every corner turns the same way (straight corners allowed) and the
// outline encloses area.
bool isConvex(const Polygon& points);

// No two edges touch except neighbours at their shared corner: no crossing,
// no corner on another edge, no edge folding back along its neighbour. A
// polygon needs at least three distinct points and some area to be simple.
// The predicates are exact, so the answer does not depend on a tolerance.
bool isSimple(const Polygon& points);

// Splits a simple polygon into convex pieces that cover it exactly: every
// piece corner is one of the polygon's own points, and the pieces meet only
// along shared edges, so their areas add up to the polygon's area. Pieces are
// returned clockwise on screen (positive area). Throws rt::Error
// "polygon is not simple" for a polygon that fails isSimple.
std::vector<Polygon> decomposeConvex(const Polygon& points);

// The four corners of a width x height box centred on centre, clockwise on
// screen starting at the top left.
Polygon boxPolygon(double width, double height, Vec2 centre = {});

// Exact sign of the turn a -> b -> c: +1 clockwise on screen (positive
// area), -1 the other way, 0 when the three lie on one line.
int orientation(Vec2 a, Vec2 b, Vec2 c);

}  // namespace phys
