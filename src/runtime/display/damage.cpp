/*
 * Finds what to redraw by comparing two frames' lists of pieces. update() moves the last list to
 * previous_, and collect() walks the stage into a new one, adding an object's own content or a
 * single layer for its whole subtree. Pieces are then matched by render id, and the rectangles of
 * those that differ go through mergeDamage(). skips() and pieceIndex() answer from the list of the
 * latest update, so they must be asked after it.
 */
#include "runtime/display/damage.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/bitmap.h"
#include "runtime/display/render_stamp.h"
#include "runtime/display/stage.h"
#include "runtime/numbers.h"

namespace rt {

namespace {

// Redraw everything once the damage covers this share of the area.
constexpr double kWholeAreaShare = 0.6;
// More rectangles than this cost more in walks of the tree than they save.
constexpr size_t kMaxRects = 16;
// Bounds are exact up to rounding; snapped bitmaps and text move by up to
// half a pixel and smoothing reaches one more.
constexpr int kPad = 2;

// Mixed into the stamps so that an object that starts or stops drawing through a layer changes its
// stamp even where the rest agrees.
enum : uint64_t { kContentPiece = 1, kLayerPiece = 2 };

int64_t area(const PixelRect& r) { return r.isEmpty() ? 0 : int64_t(r.width) * r.height; }

// Both must be non-empty: an empty rectangle would still pull its corner into the result.
PixelRect united(const PixelRect& a, const PixelRect& b) {
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  int r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return {l, t, r - l, btm - t};
}

}  // namespace

void stampSubtree(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth, RenderStamp& s) {
  s.add(o.renderId());
  s.add(m);
  s.add(ct);
  o.addContentStamp(s);
  s.add(o.filtersVersion());
  // Masks can refer to each other in a ring; the depth limit ends the recursion.
  if (const auto& mask = o.mask(); mask && maskDepth < kMaxMaskDepth) {
    s.add(mask->renderId());
    stampSubtree(*mask, maskMatrix(o, *mask, m), ColorTransform(), maskDepth + 1, s);
  } else {
    // Render ids start at 1, so 0 cannot be taken for a mask.
    s.add(uint64_t(0));
  }
  auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
  if (!c) return;
  s.add(uint64_t(c->children().size()));
  for (const auto& child : c->children()) {
    ColorTransform childCt = child->colorTransform().concatenated(ct);
    bool drawn = rendersChild(*child, childCt);
    // The flag goes in for hidden children too, so showing or hiding one changes the stamp.
    s.add(drawn);
    if (drawn) stampSubtree(*child, child->transformMatrix().concatenated(m), childCt, maskDepth, s);
  }
}

void mergeDamage(std::vector<PixelRect>& rects, const PixelRect& whole) {
  std::vector<PixelRect> out;
  for (const PixelRect& r : rects)
    if (PixelRect c = r.intersection(whole); !c.isEmpty()) out.push_back(c);
  // Counts overlaps twice: in a 100 x 100 area, two equal 70 x 50 rectangles sum to 7000, over the
  // limit of 6000, and give the whole area.
  auto coversMost = [&] {
    int64_t sum = 0;
    for (const PixelRect& r : out) sum += area(r);
    return double(sum) >= kWholeAreaShare * double(area(whole));
  };
  if (!out.empty() && coversMost()) {
    rects = {whole};
    return;
  }
  // Overlapping rectangles would draw their common pixels twice.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < out.size() && !joined; ++i)
      for (size_t j = i + 1; j < out.size(); ++j)
        if (!out[i].intersection(out[j]).isEmpty()) {
          // The union may reach rectangles already passed over, so the search starts again from
          // the first pair.
          out[i] = united(out[i], out[j]);
          out.erase(out.begin() + long(j));
          joined = true;
          break;
        }
  }
  while (out.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < out.size(); ++i)
      for (size_t j = i + 1; j < out.size(); ++j) {
        // The undamaged pixels a union would add: 10 x 10 squares at x 0 and x 20 on one row unite
        // to 30 x 10, which is 300 - 100 - 100 = 100 more.
        int64_t grow = area(united(out[i], out[j])) - area(out[i]) - area(out[j]);
        if (grow < best) best = grow, bi = i, bj = j;
      }
    out[bi] = united(out[bi], out[bj]);
    out.erase(out.begin() + long(bj));
    // A union may now overlap a third rectangle.
    for (size_t k = 0; k < out.size(); ++k)
      if (k != bi && !out[k].intersection(out[bi]).isEmpty()) {
        out[bi] = united(out[bi], out[k]);
        out.erase(out.begin() + long(k));
        // Erasing an entry before bi shifts it down by one. Setting k to the largest value makes
        // ++k wrap to 0, so the grown union is tested against all the others again.
        if (k < bi) --bi;
        k = size_t(-1);
      }
  }
  if (!out.empty() && coversMost()) out = {whole};
  rects = std::move(out);
}

PixelRect DamageTracker::toStage(const BoundsBox& box, int pad) const {
  if (!box.any) return {};
  if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) || !std::isfinite(box.bottom))
    return stageRect_;
  constexpr int lo = INT32_MIN / 2, hi = INT32_MAX / 2;
  // Rounds outwards, then pads: with a pad of 2, 10.3 to 19.5 becomes 8 to 22.
  int x0 = floorToInt(box.left, lo, hi) - pad, y0 = floorToInt(box.top, lo, hi) - pad;
  int x1 = ceilToInt(box.right, lo, hi) + pad, y1 = ceilToInt(box.bottom, lo, hi) + pad;
  return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersection(stageRect_);
}

void DamageTracker::addContent(const DisplayObject& o, const Matrix& m, const ColorTransform& ct) {
  RenderStamp content;
  o.addContentStamp(content);
  // Branches off before the position and colour go in, so an object that only moves or fades keeps
  // its shape key and reuses its measured box.
  RenderStamp shape = content;
  for (double v : {m.a, m.b, m.c, m.d}) shape.add(v);
  Piece p;
  p.id = o.renderId();
  p.shapeKey = shape.value;
  auto old = previousIndex_.find(p.id);
  if (old != previousIndex_.end() && previous_[old->second].shapeKey == p.shapeKey)
    p.localBox = previous_[old->second].localBox;
  else
    o.addContentBounds(Matrix(m.a, m.b, m.c, m.d, 0, 0), p.localBox, true);
  // Without a piece, content that has become empty goes unseen in update(), which then damages its
  // old place.
  if (!p.localBox.any) return;
  BoundsBox box = p.localBox;
  box.left += m.tx, box.right += m.tx, box.top += m.ty, box.bottom += m.ty;
  p.rect = toStage(box, kPad);
  p.blendsOnce = dynamic_cast<const Bitmap*>(&o) != nullptr;
  content.add(kContentPiece);
  content.add(m);
  content.add(ct);
  p.stamp = content.value;
  index_[p.id] = pieces_.size();
  pieces_.push_back(p);
}

// Objects inside the layer get no pieces of their own; a change in one of them shows only through
// this stamp.
void DamageTracker::addLayer(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth) {
  RenderStamp s;
  s.add(kLayerPiece);
  stampSubtree(o, m, ct, maskDepth, s);
  Piece p;
  p.id = o.renderId();
  p.stamp = s.value;
  p.blendsOnce = true;
  p.rect = layerRect(o, m, stageRect_).intersection(stageRect_);
  index_[p.id] = pieces_.size();
  pieces_.push_back(p);
}

void DamageTracker::collect(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth) {
  if (drawsThroughLayer(o, maskDepth)) {
    addLayer(o, m, ct, maskDepth);
    return;
  }
  // Own content goes in before the children, which keeps pieces_ in drawing order.
  addContent(o, m, ct);
  auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
  if (!c) return;
  for (const auto& child : c->children()) {
    ColorTransform childCt = child->colorTransform().concatenated(ct);
    if (rendersChild(*child, childCt)) collect(*child, child->transformMatrix().concatenated(m), childCt, maskDepth);
  }
}

std::vector<PixelRect> DamageTracker::update(const Stage& stage) {
  std::swap(previous_, pieces_);
  std::swap(previousIndex_, index_);
  pieces_.clear();
  index_.clear();
  // Must be set before collect(), since piece rectangles are clipped to it.
  stageRect_ = {0, 0, stage.stageWidth(), stage.stageHeight()};
  RenderStamp ss;
  ss.add(uint64_t(stage.stageWidth()));
  ss.add(uint64_t(stage.stageHeight()));
  ss.add(uint64_t(stage.color()));
  ss.add(uint64_t(stage.quality()));
  bool whole = !valid_ || ss.value != stageStamp_;
  stageStamp_ = ss.value;
  valid_ = true;

  // Runs even when the whole stage is damaged, so that the next update has pieces to compare with.
  for (const auto& child : stage.children())
    if (rendersChild(*child, child->colorTransform()))
      collect(*child, child->transformMatrix(), child->colorTransform(), 0);

  findLonePiece(whole);
  std::vector<PixelRect> damage;
  if (whole) {
    if (!stageRect_.isEmpty()) damage.push_back(stageRect_);
    return damage;
  }
  std::vector<bool> seen(previous_.size(), false);
  // A piece drawn earlier than one it used to follow changes where the two overlap.
  long latest = -1;
  for (const Piece& p : pieces_) {
    auto old = previousIndex_.find(p.id);
    if (old == previousIndex_.end()) {
      damage.push_back(p.rect);
      continue;
    }
    const Piece& q = previous_[old->second];
    seen[old->second] = true;
    if (q.stamp != p.stamp || q.rect != p.rect) {
      damage.push_back(q.rect);
      damage.push_back(p.rect);
    } else if (long(old->second) < latest) {
      damage.push_back(p.rect);
    }
    // The highest former place so far. If A, B, C becomes B, A, C, then B sets it to 1 and A,
    // formerly 0, is damaged; that covers any overlap of the two.
    latest = std::max(latest, long(old->second));
  }
  for (size_t i = 0; i < previous_.size(); ++i)
    if (!seen[i]) damage.push_back(previous_[i].rect);
  mergeDamage(damage, stageRect_);
  return damage;
}

// Needs the same ids in the same order in both frames and gives up at a second changed piece.
// stillStamp_ belongs to this frame only when lone_ is not -1.
void DamageTracker::findLonePiece(bool whole) {
  lone_ = -1;
  if (whole || pieces_.size() != previous_.size()) return;
  RenderStamp still;
  still.add(stageStamp_);
  still.add(uint64_t(pieces_.size()));
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    const Piece& q = previous_[i];
    if (p.id != q.id) {
      lone_ = -1;
      return;
    }
    if (p.stamp == q.stamp && p.rect == q.rect) {
      still.add(p.id);
      still.add(p.stamp);
      for (int v : {p.rect.x, p.rect.y, p.rect.width, p.rect.height}) still.add(uint64_t(uint32_t(v)));
      continue;
    }
    if (lone_ >= 0) {
      lone_ = -1;
      return;
    }
    lone_ = long(i);
    // The lone piece adds its place and id but not its stamp or rectangle, so stillStamp_ stays
    // equal while that piece alone keeps changing.
    still.add(uint64_t(i) | (uint64_t(1) << 40));
    still.add(p.id);
  }
  stillStamp_ = still.value;
}

long DamageTracker::pieceIndex(const DisplayObject& o) const {
  auto it = index_.find(o.renderId());
  return it == index_.end() ? -1 : long(it->second);
}

// An object without a piece is not skipped, since its children may still have something to draw.
bool DamageTracker::skips(const DisplayObject& o, const PixelRect& clip) const {
  auto it = index_.find(o.renderId());
  return it != index_.end() && pieces_[it->second].rect.intersection(clip).isEmpty();
}

}  // namespace rt
