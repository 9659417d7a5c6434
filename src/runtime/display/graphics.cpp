/*
 * Records vector drawing calls as groups, then measures, hit-tests and rasterises them. A group
 * holds at most one fill plus the strokes drawn with it. Lines, curves and the ready-made figures
 * come down to moveTo and segmentTo, which extend the open fill path and the open stroke from a
 * shared pen. The flags filling_ and strokeOpen_ say whether the last group's fill and last stroke
 * still take segments, so a step that starts a new group must also reset strokeOpen_. The version
 * number rises with each drawing call and keys the coverage that render keeps between frames.
 */
#include "runtime/numbers.h"
#include "runtime/display/graphics.h"

#include <algorithm>
#include <numbers>

#include "runtime/display/display_object.h"
#include "runtime/display/render_cache.h"
#include "runtime/display/render_stamp.h"

namespace rt {

// Raises the version instead of resetting it, so coverage kept for the old drawing cannot match
// the new one. fillStart_ may stay stale: beginning a fill sets it again.
void Graphics::clear() {
  ++version_;
  groups_.clear();
  filling_ = false;
  fillHasSegments_ = false;
  lineStyle_.reset();
  strokeOpen_ = false;
  pen_ = {};
}

// Picks the group for a stroke. During a fill that is the fill's own group; after endFill a
// finished fill group is left alone and a group without fill is started, which later strokes share
// until the next fill.
Graphics::Group& Graphics::currentGroup() {
  if (groups_.empty() || (!filling_ && groups_.back().fill)) {
    groups_.emplace_back();
    strokeOpen_ = false;
  }
  return groups_.back();
}

// Gives the stroke that takes the next segment, or null when no line style is set. A new stroke is
// a copy of lineStyle_, whose path is empty, and begins at the pen, so callers must move pen_
// after this call, not before.
Graphics::Stroke* Graphics::currentStroke() {
  if (!lineStyle_) return nullptr;
  // Comes before the strokeOpen_ test because starting a group clears that flag.
  Group& g = currentGroup();
  if (!strokeOpen_) {
    g.strokes.push_back(*lineStyle_);
    g.strokes.back().path.moveTo(pen_.x, pen_.y);
    strokeOpen_ = true;
  }
  return &g.strokes.back();
}

void Graphics::beginFill(uint32_t color, double alpha) {
  ++version_;
  // Closes the previous fill while its group is still the last one; after the next line the
  // closing edge would land in the new group.
  closeFill();
  groups_.emplace_back();
  // The mask drops anything above 24 bits: 0xFF336699 is kept as 0x336699.
  groups_.back().fill = SolidPaint{color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)};
  groups_.back().fillPath.moveTo(pen_.x, pen_.y);
  filling_ = true;
  fillHasSegments_ = false;
  fillStart_ = pen_;
  strokeOpen_ = false;
}

void Graphics::beginBitmapFill(std::shared_ptr<const PixelBuffer> bitmap, const Matrix& matrix, bool repeat,
                               bool smooth) {
  ++version_;
  closeFill();
  groups_.emplace_back();
  if (bitmap && !bitmap->isDisposed())
    groups_.back().fill = BitmapPaint{std::move(bitmap), matrix, repeat, smooth};
  else
    groups_.back().fill = SolidPaint{0, 0};  // nothing to show, but still a fill for hit tests
  groups_.back().fillPath.moveTo(pen_.x, pen_.y);
  filling_ = true;
  fillHasSegments_ = false;
  fillStart_ = pen_;
  strokeOpen_ = false;
}

void Graphics::endFill() {
  ++version_;
  // Must run while filling_ is still true, since closeFill returns at once without it.
  closeFill();
  filling_ = false;
  strokeOpen_ = false;
}

// Adds the missing edge of the last sub-path, to the stroke as well when a line style is set, and
// brings the pen back to the start. Nothing is added if no segment was drawn or the pen is already
// there. Sub-paths left earlier by moveTo get no closing edge here.
void Graphics::closeFill() {
  if (!filling_) return;
  if (fillHasSegments_ && !(pen_ == fillStart_)) {
    if (Stroke* s = currentStroke()) s->path.lineTo(fillStart_.x, fillStart_.y);
    groups_.back().fillPath.lineTo(fillStart_.x, fillStart_.y);
    pen_ = fillStart_;
  }
  fillHasSegments_ = false;
}

void Graphics::lineStyle() {
  ++version_;
  lineStyle_.reset();
  strokeOpen_ = false;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, LineCap caps, LineJoin joints,
                         double miterLimit) {
  ++version_;
  // NaN would pass through the clamp below, so it is caught first. A thickness of 0 is different:
  // it still sets a line style.
  if (std::isnan(thickness)) {
    lineStyle();
    return;
  }
  Stroke s;
  s.style.thickness = std::clamp(thickness, 0.0, 255.0);
  s.style.cap = caps;
  s.style.join = joints;
  s.style.miterLimit = miterLimit;
  s.paint = SolidPaint{color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)};
  // Held as a template with an empty path. Changing it inside a fill opens another stroke in the
  // same group at the next segment.
  lineStyle_ = std::move(s);
  strokeOpen_ = false;
}

void Graphics::moveTo(double x, double y) {
  ++version_;
  pen_ = {x, y};
  if (filling_) {
    groups_.back().fillPath.moveTo(x, y);
    fillStart_ = pen_;
    fillHasSegments_ = false;
  }
  // With no stroke open nothing is recorded here; the next stroke starts from pen_ anyway.
  if (strokeOpen_ && lineStyle_) groups_.back().strokes.back().path.moveTo(x, y);
}

// The common end of lineTo and curveTo; control is ignored for straight lines. With neither fill
// nor line style it just moves the pen and creates no group.
void Graphics::segmentTo(bool curve, const Point& control, const Point& to) {
  ++version_;
  if (filling_) {
    Path& p = groups_.back().fillPath;
    if (curve)
      p.curveTo(control.x, control.y, to.x, to.y);
    else
      p.lineTo(to.x, to.y);
    fillHasSegments_ = true;
  }
  if (Stroke* s = currentStroke()) {
    if (curve)
      s->path.curveTo(control.x, control.y, to.x, to.y);
    else
      s->path.lineTo(to.x, to.y);
  }
  // Last, because currentStroke may have opened a stroke at the old pen: after moveTo(10, 10),
  // lineTo(20, 10) must start its stroke at 10, 10.
  pen_ = to;
}

void Graphics::lineTo(double x, double y) { segmentTo(false, {}, {x, y}); }

void Graphics::curveTo(double controlX, double controlY, double x, double y) {
  segmentTo(true, {controlX, controlY}, {x, y});
}

void Graphics::drawRect(double x, double y, double width, double height) {
  ++version_;
  moveTo(x, y);
  lineTo(x + width, y);
  lineTo(x + width, y + height);
  lineTo(x, y + height);
  lineTo(x, y);
}

// Approximates an elliptical arc by equal quadratic curves. Without moveFirst the pen must already
// stand at the arc's start, as the first curve leaves from there. The small subtraction keeps
// rounding from adding a piece: 360 degrees gives 8, 90 gives 2.
void Graphics::arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, bool moveFirst) {
  ++version_;
  // Quadratic pieces of at most 45 degrees stay within a fraction of a
  // percent of the true ellipse.
  const double toRad = std::numbers::pi / 180.0;
  // A sweep of many turns is held to a few hundred pieces.
  int pieces = ceilToInt(std::abs(toDeg - fromDeg) / 45.0 - 1e-9, 1, 512);
  double step = (toDeg - fromDeg) / pieces;
  double a0 = fromDeg * toRad;
  if (moveFirst) moveTo(cx + rx * std::cos(a0), cy + ry * std::sin(a0));
  for (int i = 0; i < pieces; ++i) {
    // Worked out from fromDeg each time, so rounding errors do not add up along the arc.
    double a1 = (fromDeg + step * (i + 1)) * toRad;
    double mid = (a0 + a1) / 2;
    // Puts the control point where the tangents at both ends meet; for a 45 degree piece it lies 1
    // / cos(22.5°), about 1.082 radii, from the centre.
    double k = 1.0 / std::cos((a1 - a0) / 2);
    curveTo(cx + rx * k * std::cos(mid), cy + ry * k * std::sin(mid), cx + rx * std::cos(a1), cy + ry * std::sin(a1));
    a0 = a1;
  }
}

void Graphics::drawCircle(double x, double y, double radius) { arc(x, y, radius, radius, 0, 360, true); }

void Graphics::drawEllipse(double x, double y, double width, double height) {
  arc(x + width / 2, y + height / 2, width / 2, height / 2, 0, 360, true);
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
  ++version_;
  if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
  // Radii are held to half the box so that opposite corners cannot overlap: a 100 x 40 box with 60
  // x 60 corner ellipses gets rx 30 and ry 20.
  double rx = std::clamp(ellipseWidth / 2, 0.0, std::abs(width) / 2);
  double ry = std::clamp(ellipseHeight / 2, 0.0, std::abs(height) / 2);
  // Written as a negation so that a NaN radius also falls back to the plain rectangle.
  if (!(rx > 0 && ry > 0)) {
    drawRect(x, y, width, height);
    return;
  }
  double r = x + width, b = y + height;
  // Starts on the right edge and goes round by the bottom, left and top. Each line ends where the
  // next arc begins, which those arcs rely on since they do not move first.
  moveTo(r, b - ry);
  arc(r - rx, b - ry, rx, ry, 0, 90, false);
  lineTo(x + rx, b);
  arc(x + rx, b - ry, rx, ry, 90, 180, false);
  lineTo(x, y + ry);
  arc(x + rx, y + ry, rx, ry, 180, 270, false);
  lineTo(r - rx, y);
  arc(r - rx, y + ry, rx, ry, 270, 360, false);
  lineTo(r, b - ry);
}

void Graphics::addStamp(RenderStamp& stamp) const {
  stamp.add(version_);
  // A bitmap fill shows whatever its pixels hold now.
  for (const Group& g : groups_)
    if (g.fill)
      if (const auto* b = std::get_if<BitmapPaint>(&*g.fill)) {
        stamp.add(b->bitmap->id());
        stamp.add(b->bitmap->version());
      }
}

// Must skip exactly what render skips: render compares this count with the kept coverage and
// indexes that coverage in the same order.
size_t Graphics::pieces() const {
  size_t n = 0;
  for (const Group& g : groups_) {
    n += g.fill && !g.fillPath.isEmpty();
    for (const Stroke& s : g.strokes) n += !s.path.isEmpty();
  }
  return n;
}

bool Graphics::isEmpty() const { return pieces() == 0; }

void Graphics::addBounds(const Matrix& m, BoundsBox& box, bool strokes) const {
  for (const Group& g : groups_) {
    if (g.fill && !g.fillPath.isEmpty()) box.add(g.fillPath.bounds(), m);
    for (const Stroke& s : g.strokes) {
      if (s.path.isEmpty()) continue;
      box.add(strokes ? s.path.strokeBounds(s.style) : s.path.bounds(), m);
    }
  }
}

bool Graphics::hitTest(const Point& local) const {
  // The pointer is tested every frame: reject by the boxes before the exact test.
  auto near = [&](const Rect& r) {
    return local.x >= r.left() && local.x <= r.right() && local.y >= r.top() && local.y <= r.bottom();
  };
  for (const Group& g : groups_) {
    // Even-odd, as in render, so a rectangle nested in another of the same fill is a hole here
    // too. The paint is not looked at: a fill of alpha 0 is still hit.
    if (g.fill && near(g.fillPath.bounds()) && g.fillPath.contains(local, FillRule::EvenOdd)) return true;
    for (const Stroke& s : g.strokes)
      if (near(s.path.strokeBounds(s.style).inflated(0.5, 0.5)) && s.path.strokeContains(local, s.style)) return true;
  }
  return false;
}

void Graphics::render(PixelBuffer& target, const RasterParams& params, uint64_t cacheOwner) const {
  const size_t count = pieces();
  if (count == 0) return;
  RenderCache* cache = cacheOwner ? &RenderCache::instance() : nullptr;
  if (cache && !cache->enabled()) cache = nullptr;
  RenderStamp key;
  const RenderCache::Entry* kept = nullptr;
  if (cache) {
    // Paint is applied afresh to kept coverage, so changed bitmap pixels need no part in this key.
    key.add(version_);
    key.add(coverageFrame(params.matrix));
    kept = cache->find(cacheOwner, RenderCache::Kind::Coverage, key.value);
    if (kept && kept->coverage.size() != count) kept = nullptr;
  }
  // Kept coverage is painted in the order it was kept in.
  RenderCache::Entry entry;
  size_t i = 0;
  // One piece that cannot be kept (too large, off the target) keeps the
  // drawing out of the cache: the pieces after it keep nothing either.
  bool keeping = cache != nullptr;
  // Gives the slot for the next piece's coverage, or null once keeping has stopped. The pointer
  // serves one draw call; the next emplace_back may move the elements.
  auto keep = [&]() -> Coverage* {
    if (keeping && !entry.coverage.empty() && !entry.coverage.back().kept) keeping = false;
    return keeping ? &entry.coverage.emplace_back() : nullptr;
  };
  for (const Group& g : groups_) {
    if (g.fill && !g.fillPath.isEmpty()) {
      if (kept)
        paintCoverage(target, kept->coverage[i++], *g.fill, params);
      else
        fillPath(target, g.fillPath, FillRule::EvenOdd, *g.fill, params, keep());
    }
    for (const Stroke& s : g.strokes) {
      if (s.path.isEmpty()) continue;
      if (kept)
        paintCoverage(target, kept->coverage[i++], s.paint, params);
      else
        strokePath(target, s.path, s.style, s.paint, params, keep());
    }
  }
  // keep looks at a piece's flag when the following one is drawn, so the last piece is checked
  // here.
  if (kept || !keeping || entry.coverage.size() != count || !entry.coverage.back().kept) return;
  entry.key = key.value;
  cache->store(cacheOwner, RenderCache::Kind::Coverage, std::move(entry));
}

}  // namespace rt
