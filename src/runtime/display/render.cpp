/*
 * Draws the display tree depth first, with matrices and colour transforms concatenated on the way
 * down. renderNode picks the path for a node: renderPlain draws it straight into the target and
 * goes on to its children, while filters or a mask send the whole subtree through an offscreen
 * layer that is blended back once. Filtered layers without a mask may come from RenderCache. The
 * stage functions clear the background and start the walk at the stage's children; clipped redraws
 * also carry a clip and a cull test in the top target's pixels. Mask nesting is counted in the
 * shared maskDepth.
 */
#include "runtime/numbers.h"
#include "runtime/display/render.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/damage.h"
#include "runtime/display/display_object.h"
#include "runtime/display/graphics.h"
#include "runtime/display/render_cache.h"
#include "runtime/display/render_stamp.h"
#include "runtime/display/stage.h"
#include "runtime/filters.h"
#include "runtime/memory.h"

namespace rt {

namespace {

const ColorTransform& ownColor(const DisplayObject& o) { return o.colorTransform(); }

// Both parts are needed: with a multiplier of 0 a positive offset can still give visible pixels.
bool invisible(const ColorTransform& ct) { return ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0; }

void renderNode(const DisplayObject& o, PixelBuffer& target, const Matrix& m, const ColorTransform& ct,
                const RenderOptions& options, bool withMask);

// A mask that contains what it masks would draw itself without end.
int maskDepth = 0;

bool culled(const DisplayObject& o, const RenderOptions& options) {
  // The clip is stored as a Rect of doubles, so it is turned back into whole pixels for the test.
  return options.cull && options.clip && options.cull->skips(o, PixelRect::coveringCentres(*options.clip));
}

void renderPlain(const DisplayObject& o, PixelBuffer& target, const Matrix& m, const ColorTransform& ct,
                 const RenderOptions& options) {
  // Skips just the object's own content. The walk still goes on to the children, which may lie
  // inside the clip when their parent's drawing does not.
  if (!culled(o, options)) {
    RenderContext ctx(target, m, ct, options, options.caches ? o.renderId() : 0);
    o.renderContent(ctx);
  }
  auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
  if (!c) return;
  for (const auto& child : c->children()) {
    // The child's colour transform comes first and the inherited one after it, in the same order
    // as the matrices below.
    ColorTransform childCt = ownColor(*child).concatenated(ct);
    if (rendersChild(*child, childCt))
      renderNode(*child, target, child->transformMatrix().concatenated(m), childCt, options, true);
  }
}

// Scales every pixel of layer by the coverage (alpha) of the same pixel of mask.
void applyMaskAlpha(PixelBuffer& layer, const PixelBuffer& mask) {
  for (int y = 0; y < layer.height(); ++y) {
    uint32_t* row = layer.row(y);
    const uint32_t* mrow = mask.row(y);
    for (int x = 0; x < layer.width(); ++x) {
      uint32_t a = mrow[x] >> 24;
      if (a == 255) continue;
      uint32_t p = row[x];
      if (a == 0 || p == 0) {
        row[x] = 0;
        continue;
      }
      // Adding 127 rounds to the nearest value: 255 at coverage 128 gives (32640 + 127) / 255 =
      // 128. Alpha is scaled along with the colours.
      auto scale = [a](uint32_t v) { return (v * a + 127) / 255; };
      row[x] = (scale(p >> 24) << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
               scale(p & 0xFF);
    }
  }
}

void renderNode(const DisplayObject& o, PixelBuffer& target, const Matrix& m, const ColorTransform& ct,
                const RenderOptions& options, bool withMask) {
  // At the depth limit the mask counts as absent, so an object without filters is drawn directly
  // and unmasked. This is what ends the recursion.
  const DisplayObject* mask = withMask && maskDepth < kMaxMaskDepth ? o.mask().get() : nullptr;
  if (!o.hasFilters() && !mask) {
    renderPlain(o, target, m, ct, options);
    return;
  }
  // Unlike the test in renderPlain, this one drops the descendants too, since for a layered object
  // skips answers for the whole layer.
  if (culled(o, options)) return;
  // Through a layer: draw uncoloured, filter, mask, then blend with the colour transform.
  // The layer does not depend on the clip, so a clipped redraw gives the same pixels.
  PixelRect box = layerRect(o, m, target.bounds());
  if (box.isEmpty()) return;
  // A layer too large for a buffer falls back to drawing directly, without the filters and the
  // mask.
  if (!PixelBuffer::validSize(box.width, box.height)) {
    renderPlain(o, target, m, ct, options);
    return;
  }
  int x0 = box.x, y0 = box.y;
  // Moves the drawing so that the box's corner becomes pixel 0, 0 of the layer: with box.x at 40,
  // target x 45 is layer x 5.
  Matrix lm = m;
  lm.translate(-x0, -y0);
  // A filtered layer is the same wherever whole pixels move it, while all
  // it is drawn from stays: the same layer matrix, size and subtree.
  RenderCache* cache = &RenderCache::instance();
  // Masked objects stay out of the cache. The stored entry shares the layer's buffer, and
  // applyMaskAlpha would later change those kept pixels in place.
  if (!options.caches || mask || !cache->enabled()) cache = nullptr;
  RenderStamp key;
  if (cache) {
    key.add(uint64_t(box.width));
    key.add(uint64_t(box.height));
    key.add(options.smoothing);
    key.add(uint64_t(maskDepth));
    // The key takes an identity colour in place of ct, which is applied when the layer is blended,
    // so an object under a changing ct can reuse its layer. x0 and y0 are likewise left to the
    // blend.
    stampSubtree(o, lm, ColorTransform(), maskDepth, key);
    if (const auto* kept = cache->find(o.renderId(), RenderCache::Kind::Layer, key.value)) {
      target.draw(*kept->layer, Matrix::translation(x0, y0), ct, options.clip, false);
      return;
    }
  }
  const MemoryOwner owner(cache ? "render cache: layers" : "layers drawn this frame");
  auto layer = std::make_shared<PixelBuffer>(box.width, box.height, true, 0);
  RenderOptions layerOptions = options;
  // Clip and cull are given in the top target's pixels and mean nothing in the layer's own
  // coordinates. A layer cut to the clip would also be wrong to keep for later frames.
  layerOptions.clip.reset();
  layerOptions.cull = nullptr;
  renderPlain(o, *layer, lm, ColorTransform(), layerOptions);
  if (o.hasFilters()) applyFilters(o.filterRef(), *layer);
  // The cache may decline or evict the entry at once; the local shared_ptr keeps the layer for the
  // draw below.
  if (cache) cache->store(o.renderId(), RenderCache::Kind::Layer, {key.value, {}, layer});
  if (mask) {
    PixelBuffer maskLayer(layer->width(), layer->height(), true, 0);
    Matrix mm = maskMatrix(o, *mask, m);
    mm.translate(-x0, -y0);
    // Raised just while the mask's subtree is drawn, so that masks met inside it count as one
    // level deeper. It must come back down before the next sibling is drawn.
    ++maskDepth;
    renderNode(*mask, maskLayer, mm, ColorTransform(), layerOptions, true);
    --maskDepth;
    applyMaskAlpha(*layer, maskLayer);
  }
  target.draw(*layer, Matrix::translation(x0, y0), ct, options.clip, false);
}

bool isTranslationOnly(const Matrix& m) {
  const double eps = 1e-9;
  return std::abs(m.a - 1) < eps && std::abs(m.d - 1) < eps && std::abs(m.b) < eps && std::abs(m.c) < eps;
}

}  // namespace

bool rendersChild(const DisplayObject& child, const ColorTransform& childCt) {
  return child.visible() && !child.isMask() && !invisible(childCt);
}

bool drawsThroughLayer(const DisplayObject& o, int depth) {
  return o.hasFilters() || (o.mask() && depth < kMaxMaskDepth);
}

// Goes from the mask up to the space both share, down into the object's own coordinates, then to
// the target. With plain offsets, a mask at 50, an object at 20 and an object drawn at 5 put the
// mask at 50 - 20 + 5 = 35.
Matrix maskMatrix(const DisplayObject& object, const DisplayObject& mask, const Matrix& objectToTarget) {
  Matrix m;
  if (mask.parent()) {
    m = mask.concatenatedMatrix();
    m.concat(object.concatenatedMatrix().inverted());
  } else {
    // A mask outside the tree stands in the masked object's parent space.
    m = mask.transformMatrix();
    m.concat(object.transformMatrix().inverted());
  }
  m.concat(objectToTarget);
  return m;
}

PixelRect layerRect(const DisplayObject& o, const Matrix& m, const PixelRect& target) {
  BoundsBox box;
  o.addSubtreeBounds(m, box, true);
  if (!box.any) return {};
  FilterMargins fm = filterMargins(o.filterRef());
  Rect limit = target.toRect();
  // The target's edge is widened by the opposite margin, because content left of the target can
  // spread right into it. With the target starting at 0, margins of 4 and content from -50, left
  // is max(-54, -4) = -4.
  double left = std::max(box.left - fm.left, limit.left() - fm.right);
  double top = std::max(box.top - fm.top, limit.top() - fm.bottom);
  double right = std::min(box.right + fm.right, limit.right() + fm.left);
  double bottom = std::min(box.bottom + fm.bottom, limit.bottom() + fm.top);
  // Held inside int range with room for the margin below.
  int x0 = floorToInt(left, INT32_MIN / 2, INT32_MAX / 2), y0 = floorToInt(top, INT32_MIN / 2, INT32_MAX / 2);
  int x1 = ceilToInt(right, INT32_MIN / 2, INT32_MAX / 2), y1 = ceilToInt(bottom, INT32_MIN / 2, INT32_MAX / 2);
  // Keep a pixel of anti-aliasing on each side.
  x0 -= 1;
  y0 -= 1;
  x1 += 1;
  y1 += 1;
  // Content beyond the target gives crossed edges. Unfiltered content from 200 to 210 in a target
  // 100 wide gives x0 = 199 and x1 = 101, so there is no layer.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void RenderContext::drawGraphics(const Graphics& g) {
  RasterParams params;
  params.matrix = matrix_;
  params.colorTransform = ct_;
  params.clip = options_.clip;
  // An owner of 0 means no render id, which is what renderPlain passes when caches are off.
  g.render(target_, params, cacheOwner_);
}

void RenderContext::drawBitmap(const PixelBuffer& bitmap, bool smoothing, PixelSnapping snapping) {
  Matrix m = matrix_;
  bool unscaled = isTranslationOnly(m);
  // Auto snaps at scale 1 without rotation, Always under any matrix. An offset of 10.4 becomes 10,
  // and tiny errors in the scale are removed too, so the exact test below can hold.
  if (snapping == PixelSnapping::Always || (snapping == PixelSnapping::Auto && unscaled)) {
    m.tx = std::round(m.tx);
    m.ty = std::round(m.ty);
    if (unscaled) m.a = m.d = 1, m.b = m.c = 0;
  }
  // Whole-pixel placement at scale 1 looks the same unsmoothed, and is faster.
  bool exact = isTranslationOnly(m) && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
  target_.draw(bitmap, m, ct_, options_.clip, smoothing && options_.smoothing && !exact);
}

void renderDisplayObject(const DisplayObject& object, PixelBuffer& target, const Matrix& matrix,
                         const ColorTransform& ct, const RenderOptions& options) {
  if (target.isDisposed()) return;
  // Holds the object, if a shared_ptr owns it, until the walk is over.
  auto keep = const_cast<DisplayObject&>(object).weak_from_this().lock();
  // The object's own mask stands in its parent's space, which the matrix
  // does not describe: only its descendants' masks apply.
  renderNode(object, target, matrix, ct, options, false);
}

namespace {

void renderStageChildren(const Stage& stage, PixelBuffer& framebuffer, const RenderOptions& options) {
  for (const auto& child : stage.children())
    if (rendersChild(*child, ownColor(*child)))
      renderNode(*child, framebuffer, child->transformMatrix(), ownColor(*child), options, true);
}

}  // namespace

void renderStage(const Stage& stage, PixelBuffer& framebuffer, bool caches) {
  if (framebuffer.isDisposed()) return;
  framebuffer.fill(0xFF000000u | stage.color());
  RenderOptions options;
  options.caches = caches;
  options.smoothing = stage.quality() != StageQuality::Low;
  renderStageChildren(stage, framebuffer, options);
}

void renderStageRegions(const Stage& stage, PixelBuffer& framebuffer, const std::vector<PixelRect>& regions,
                        const RenderCull* cull) {
  if (framebuffer.isDisposed()) return;
  for (const PixelRect& r : regions) {
    PixelRect inside = r.intersection(framebuffer.bounds());
    if (inside.isEmpty()) continue;
    // Clears the same rectangle that the next call clips to. Without it, translucent children
    // would blend over their own earlier pixels and grow denser with each redraw.
    framebuffer.fillRect(inside, 0xFF000000u | stage.color());
    renderStageClipped(stage, framebuffer, inside, cull);
  }
}

void renderStageClipped(const Stage& stage, PixelBuffer& target, const PixelRect& clip, const RenderCull* cull) {
  PixelRect inside = clip.intersection(target.bounds());
  if (target.isDisposed() || inside.isEmpty()) return;
  RenderOptions options;
  options.caches = true;
  options.smoothing = stage.quality() != StageQuality::Low;
  options.cull = cull;
  options.clip = inside.toRect();
  renderStageChildren(stage, target, options);
}

}  // namespace rt
