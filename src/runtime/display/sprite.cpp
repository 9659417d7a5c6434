/*
 * Forwards the bounds, hit and draw calls of shapes and sprites to the drawing each one owns, and
 * keeps a count on every hit area of the sprites that use it.
 */
#include "runtime/display/sprite.h"

#include "runtime/display/render.h"

namespace rt {

namespace {

bool drawingHit(const Graphics& g, const Point& local, bool shapeFlag) {
  if (shapeFlag) return g.hitTest(local);
  // The box test includes strokes; a drawing that adds no bounds leaves box.any false and is
  // missed.
  BoundsBox box;
  g.addBounds(Matrix(), box, true);
  return box.any && box.rect().contains(local);
}

}  // namespace

void Shape::addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const {
  graphics_.addBounds(m, box, strokes);
}

bool Shape::hitsContent(const Point& local, bool shapeFlag) const { return drawingHit(graphics_, local, shapeFlag); }

void Shape::renderContent(RenderContext& ctx) const { ctx.drawGraphics(graphics_); }

Sprite::~Sprite() {
  if (hitArea_) hitArea_->hitAreaUsers_--;
}

void Sprite::setHitArea(std::shared_ptr<Sprite> area) {
  // A sprite holding a shared_ptr to itself would never be freed, so its own address counts as no
  // hit area.
  if (area.get() == this) area = nullptr;
  if (hitArea_) hitArea_->hitAreaUsers_--;
  hitArea_ = std::move(area);
  if (hitArea_) hitArea_->hitAreaUsers_++;
}

void Sprite::addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const {
  graphics_.addBounds(m, box, strokes);
}

bool Sprite::hitsContent(const Point& local, bool shapeFlag) const { return drawingHit(graphics_, local, shapeFlag); }

void Sprite::renderContent(RenderContext& ctx) const { ctx.drawGraphics(graphics_); }

}  // namespace rt
