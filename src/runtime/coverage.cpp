#include "runtime/numbers.h"
#include "runtime/coverage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rt::detail {

namespace {

// Cells left all zero by the last accumulator, kept for the next: a large
// fill then costs no fresh memory to clear (the menus draw hundreds).
constexpr size_t kMostSpareCells = size_t(1) << 22;
#ifdef __EMSCRIPTEN__
std::vector<float> spareCells;  // the browser's program has one thread
#else
thread_local std::vector<float> spareCells;
#endif

}  // namespace

size_t spareCoverageBytes() { return spareCells.capacity() * sizeof(float); }
void releaseSpareCoverage() { std::vector<float>().swap(spareCells); }

CoverageAccumulator::CoverageAccumulator(const PixelRect& region) : region_(region) {
  if (region_.isEmpty()) {
    region_ = {};
    return;
  }
  // Two spare cells: an edge on the right border writes one cell past it.
  stride_ = region_.width + 2;
  const size_t cells = size_t(stride_) * size_t(region_.height);
  if (spareCells.size() >= cells) cells_.swap(spareCells);
  else cells_.assign(cells, 0.0f);
  rowMin_.assign(size_t(region_.height), INT_MAX);
  rowMax_.assign(size_t(region_.height), -1);
}

CoverageAccumulator::~CoverageAccumulator() {
  if (cells_.empty() || cells_.size() > kMostSpareCells || cells_.size() <= spareCells.size()) return;
  // Rows never swept still hold their edges.
  for (int r = 0; r < region_.height; ++r) {
    if (rowMax_[size_t(r)] < 0) continue;
    float* row = cells_.data() + size_t(r) * size_t(stride_);
    std::fill(row + rowMin_[size_t(r)], row + std::min(rowMax_[size_t(r)], stride_ - 1) + 1, 0.0f);
  }
  spareCells.swap(cells_);
}

void CoverageAccumulator::addPolygon(const std::vector<Point>& points) {
  size_t n = points.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) addEdge(points[i], points[(i + 1) % n]);
}

void CoverageAccumulator::addEdge(Point a, Point b) {
  if (region_.isEmpty()) return;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  // Into region-local coordinates.
  double ox = region_.x, oy = region_.y;
  double x0 = a.x - ox, y0 = a.y - oy, x1 = b.x - ox, y1 = b.y - oy;
  double w = region_.width, h = region_.height;
  if (y0 == y1) return;  // horizontal edges add no area
  // Clip to the region's rows.
  {
    double ylo = std::min(y0, y1), yhi = std::max(y0, y1);
    if (yhi <= 0 || ylo >= h) return;
    double dxdy = (x1 - x0) / (y1 - y0);
    auto atY = [&](double y) { return x0 + (y - y0) * dxdy; };
    if (y0 < 0) x0 = atY(0), y0 = 0;
    else if (y0 > h) x0 = atY(h), y0 = h;
    if (y1 < 0) x1 = atY(0), y1 = 0;
    else if (y1 > h) x1 = atY(h), y1 = h;
    if (y0 == y1) return;
  }
  // Split where the edge crosses the left and right borders. Right of the
  // region an edge changes nothing inside it; left of it, the edge counts
  // as if it ran along the left border.
  auto crossY = [&](double x) { return y0 + (x - x0) / (x1 - x0) * (y1 - y0); };
  double xs[2] = {0, w};
  Point pts[4] = {{x0, y0}};
  int n = 1;
  for (double bx : xs) {
    if ((x0 < bx && x1 > bx) || (x0 > bx && x1 < bx)) pts[n++] = {bx, crossY(bx)};
  }
  if (n == 3 && (pts[1].y - y0) * (y1 - y0) > (pts[2].y - y0) * (y1 - y0)) std::swap(pts[1], pts[2]);
  pts[n++] = {x1, y1};
  for (int i = 0; i + 1 < n; ++i) {
    double ax = pts[i].x, ay = pts[i].y, bx = pts[i + 1].x, by = pts[i + 1].y;
    double mid = (ax + bx) / 2;
    if (mid >= w) continue;
    if (mid <= 0) ax = bx = 0;
    addClippedEdge(std::clamp(ax, 0.0, w), ay, std::clamp(bx, 0.0, w), by);
  }
}

// The edge lies inside the region: 0 <= x <= width, 0 <= y <= height.
void CoverageAccumulator::addClippedEdge(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  double dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  }
  double dxdy = (x1 - x0) / (y1 - y0);
  int rowStart = std::max(0, floorToInt(y0));
  int rowEnd = std::min(region_.height, ceilToInt(y1));
  for (int r = rowStart; r < rowEnd; ++r) {
    double ya = std::max(y0, double(r)), yb = std::min(y1, double(r + 1));
    if (yb <= ya) continue;
    double d = (yb - ya) * dir;
    double xa = x0 + (ya - y0) * dxdy, xb = x0 + (yb - y0) * dxdy;
    double xl = std::min(xa, xb), xr = std::max(xa, xb);
    xl = std::clamp(xl, 0.0, double(region_.width));
    xr = std::clamp(xr, 0.0, double(region_.width));
    float* row = cells_.data() + size_t(r) * size_t(stride_);
    int kl = int(xl), kr = int(xr);
    if (kr > region_.width) kr = region_.width;
    if (kl == kr || xr - xl < 1e-9) {
      // Within one cell: the part right of the edge's midpoint is covered.
      double frac = (xl + xr) / 2 - kl;
      row[kl] += float(d * (1 - frac));
      row[kl + 1] += float(d * frac);
      rowMin_[r] = std::min(rowMin_[r], kl);
      rowMax_[r] = std::max(rowMax_[r], kl + 1);
      continue;
    }
    // Across cells: at horizontal position x the edge has swept
    // d * (x - xl) / span of the row's height; integrate that over each cell.
    double span = xr - xl;
    auto G = [&](double x) {
      if (x <= xl) return 0.0;
      if (x >= xr) return d * (span / 2 + (x - xr));
      double t = x - xl;
      return d * t * t / (2 * span);
    };
    double prev = 0, gk = G(kl);
    for (int k = kl; k <= kr; ++k) {
      double gn = G(k + 1);
      double cov = gn - gk;
      row[k] += float(cov - prev);
      prev = cov;
      gk = gn;
    }
    row[kr + 1] += float(d - prev);
    rowMin_[r] = std::min(rowMin_[r], kl);
    rowMax_[r] = std::max(rowMax_[r], kr + 1);
  }
}

namespace {

// Winding-weighted coverage to 0..255 under each rule.
inline uint8_t nonZeroByte(float s) {
  float c = std::fabs(s);
  if (!(c > 0)) return 0;  // NaN too
  return c >= 1 ? 255 : uint8_t(c * 255 + 0.5f);
}
inline uint8_t evenOddByte(float s) {
  float c = std::fabs(s);
  if (!(c > 0) || !std::isfinite(c)) return 0;
  if (c > 1) {
    c = std::fmod(c, 2.0f);
    if (c > 1) c = 2 - c;
  }
  return uint8_t(c * 255 + 0.5f);
}

}  // namespace

template <uint8_t (*ToByte)(float)>
void CoverageAccumulator::sweepWith(const SpanFn& emit, const PixelRect& wanted) {
  std::vector<uint8_t> cov(size_t(region_.width));
  // Rows are independent, and a pixel's coverage sums only the cells on
  // its left: pixels past the wanted ones need no sums.
  const int w = std::clamp(wanted.right() - region_.x, 0, region_.width);
  const int firstRow = std::clamp(wanted.y - region_.y, 0, region_.height);
  const int endRow = std::clamp(wanted.bottom() - region_.y, 0, region_.height);
  for (int r = 0; r < region_.height; ++r) {
    int lo = rowMin_[r], hi = rowMax_[r];
    if (hi < 0) continue;
    float* row = cells_.data() + size_t(r) * size_t(stride_);
    if (r < firstRow || r >= endRow || lo >= w) {
      std::fill(row + lo, row + std::min(hi, stride_ - 1) + 1, 0.0f);
      rowMin_[r] = INT_MAX;
      rowMax_[r] = -1;
      continue;
    }
    float sum = 0;
    int end = std::min(hi, w - 1);
    uint8_t* c = cov.data();
    // Most cells add nothing (inside a shape, between its edges): the
    // byte changes only where the sum does.
    uint8_t b = ToByte(0);
    for (int x = lo; x <= end; ++x) {
      if (row[x] != 0) {
        sum += row[x];
        b = ToByte(sum);
      }
      c[x] = b;
    }
    // Past the last touched cell the coverage stays as it is.
    int last = end + 1;
    uint8_t tail = ToByte(sum);
    if (tail != 0 && last < w) {
      std::fill(cov.begin() + last, cov.begin() + w, tail);
      last = w;
    }
    std::fill(row + lo, row + std::min(hi, stride_ - 1) + 1, 0.0f);
    // Emit runs of non-zero coverage.
    int x = lo;
    while (x < last) {
      while (x < last && c[x] == 0) ++x;
      if (x >= last) break;
      int s = x;
      while (x < last && c[x] != 0) ++x;
      emit(region_.y + r, region_.x + s, region_.x + x, c + s);
    }
    rowMin_[r] = INT_MAX;
    rowMax_[r] = -1;
  }
}

void CoverageAccumulator::sweep(FillRule rule, const SpanFn& emit) { sweep(rule, emit, region_); }

void CoverageAccumulator::sweep(FillRule rule, const SpanFn& emit, const PixelRect& wanted) {
  if (region_.isEmpty()) return;
  if (rule == FillRule::EvenOdd)
    sweepWith<evenOddByte>(emit, wanted);
  else
    sweepWith<nonZeroByte>(emit, wanted);
}

}  // namespace rt::detail
