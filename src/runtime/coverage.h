// Exact-area coverage accumulation, the core of the rasteriser. Internal to
// the drawing code.
//
// Each edge adds its signed area to the cells it crosses, stored as the
// difference to the cell before, so that a running sum along a row gives
// every pixel's winding-weighted coverage. Edges that two polygons share in
// opposite directions cancel exactly, which is why adjoining polygons in one
// fill show no seam.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/path.h"
#include "runtime/pixel_buffer.h"

namespace rt::detail {

// The cells kept for the next accumulator (bytes), and letting them go (a
// screen that needed a large fill has left for good).
size_t spareCoverageBytes();
void releaseSpareCoverage();

class CoverageAccumulator {
 public:
  // Accumulates over the pixels of region (in buffer pixels).
  explicit CoverageAccumulator(const PixelRect& region);
  ~CoverageAccumulator();
  CoverageAccumulator(const CoverageAccumulator&) = delete;
  CoverageAccumulator& operator=(const CoverageAccumulator&) = delete;

  // Adds a directed edge in buffer pixel coordinates. Parts outside the
  // region are clipped away or, left of it, folded onto its left edge so the
  // coverage to their right stays right.
  void addEdge(Point a, Point b);
  // Adds every edge of a closed polygon.
  void addPolygon(const std::vector<Point>& points);

  // Hands each row's coverage (0..255 per pixel) to emit, left to right, as
  // spans of non-zero coverage within the region: emit(y, x0, x1, coverage)
  // where coverage[i] belongs to pixel x0 + i. Clears the accumulator.
  using SpanFn = std::function<void(int y, int x0, int x1, const uint8_t* coverage)>;
  void sweep(FillRule rule, const SpanFn& emit);
  // The same for the pixels inside wanted only (the rest are cleared
  // without a sum): their coverage is exactly what the whole sweep gives.
  void sweep(FillRule rule, const SpanFn& emit, const PixelRect& wanted);

 private:
  void addClippedEdge(double x0, double y0, double x1, double y1);
  template <uint8_t (*ToByte)(float)>
  void sweepWith(const SpanFn& emit, const PixelRect& wanted);

  PixelRect region_;
  int stride_ = 0;
  std::vector<float> cells_;
  std::vector<int> rowMin_, rowMax_;
};

}  // namespace rt::detail
