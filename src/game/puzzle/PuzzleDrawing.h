// The one way the puzzle draws an outline: a closed path through every
// point (the first again first), each put at p * scale + at, ending the fill
// that the caller began.
#pragma once

#include <vector>

#include "runtime/display/graphics.h"
#include "runtime/geometry.h"

namespace puzzle {

inline void drawOutline(rt::Graphics& g, const std::vector<rt::Point>& P, double scale, rt::Point at) {
  if (!P.empty()) {
    g.moveTo(P[0].x * scale + at.x, P[0].y * scale + at.y);
    for (const rt::Point& p : P) g.lineTo(p.x * scale + at.x, p.y * scale + at.y);
  }
  g.endFill();
}

}  // namespace puzzle
