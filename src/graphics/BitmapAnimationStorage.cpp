/*
 * Turns the frames of a clip into pixel buffers that can be lined up on a common registration
 * point. attachAnimation steps through the timeline, has convertMC draw each frame, and collects
 * raw offsets, the largest size and the largest anchor. finish then turns the raw offsets into
 * final ones, so it belongs after the last attachAnimation and must run once: a second run would
 * turn them back into raw values. Both lists grow in step, one entry each per frame.
 */
#include "graphics/BitmapAnimationStorage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/Global.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/numbers.h"

namespace {

// Lower than any real offset, so the first measured frame sets the anchor, even a negative one.
constexpr double kNoAnchor = -std::numeric_limits<double>::max();

// Rasterising follows the stage's rendering quality, as drawing on screen does.
rt::RenderOptions currentQuality() {
  rt::RenderOptions options;
  if (rt::Stage* stage = Global::getStage()) options.smoothing = stage->quality() != rt::StageQuality::Low;
  return options;
}

}  // namespace

BitmapAnimationStorage::BitmapAnimationStorage()
    : B(std::make_shared<FrameList>()),
      O(std::make_shared<OffsetList>()),
      offsetX(kNoAnchor),
      offsetY(kNoAnchor),
      width(std::numeric_limits<double>::quiet_NaN()),
      height(std::numeric_limits<double>::quiet_NaN()) {}

rt::PixelBufferPtr BitmapAnimationStorage::convertMC(rt::DisplayObject& clip, int margin, rt::Rect& bounds,
                                                     bool transparent) {
  const double w = std::ceil(bounds.width);
  const double h = std::ceil(bounds.height);
  // A frame without width still gets a visible few pixels.
  const int e = (w + margin == 0) ? 2 : margin;
  // Widened before the bitmap shortcut below, so the caller's offsets include the margin in both
  // cases. A width of 10 with margin 2 becomes 14; a width of 0 without margin becomes 4.
  bounds = bounds.inflated(e, e);

  if (auto* bitmap = dynamic_cast<rt::Bitmap*>(&clip)) {
    if (bitmap->bitmapData()) return bitmap->bitmapData();
  }

  // A side of no pixels (a frame of height 0 without margin) keeps one row.
  const int pw = std::max(1, rt::toInt32(w + 2.0 * e));
  const int ph = std::max(1, rt::toInt32(h + 2.0 * e));
  auto frame = rt::PixelBuffer::create(pw, ph, transparent, transparent ? 0x00000000u : 0xFFFFFFFFu);

  rt::Matrix m = rt::Matrix::scaling(clip.scaleX(), clip.scaleY());
  m.rotate(clip.rotation() * std::numbers::pi / 180);
  // Moves the corner of the widened bounds to pixel (0, 0). With the clip at x = 5 and bounds
  // starting at -3, the clip's origin lands on column 8.
  m.translate(clip.x() - bounds.x, clip.y() - bounds.y);
  rt::renderDisplayObject(clip, *frame, m, clip.colorTransform(), currentQuality());
  return frame;
}

void BitmapAnimationStorage::attachAnimation(const std::shared_ptr<rt::DisplayObject>& clip, int frameStart,
                                             int frameEnd, int margin, bool transparent, std::optional<double> sizeX,
                                             std::optional<double> sizeY) {
  if (!clip || !B || !O) return;
  // The stored size already includes a margin, which is taken off here and added again at the end,
  // so repeated calls with the same margin do not pile it up. NaN means nothing has been measured
  // yet.
  double maxWidth = std::isnan(width) ? 0 : width - margin;
  double maxHeight = std::isnan(height) ? 0 : height - margin;
  double anchorX = offsetX;
  double anchorY = offsetY;

  auto* timeline = dynamic_cast<rt::MovieClip*>(clip.get());
  int first = 1;
  int last = 1;
  if (timeline) {
    first = frameStart;
    last = frameEnd == -1 ? timeline->totalFrames() : frameEnd;
  }

  // Bounds are measured in the parent; a clip without one gets a plain one
  // for the duration.
  std::shared_ptr<rt::Sprite> temporary;
  if (!clip->parent()) {
    temporary = rt::Sprite::create();
    temporary->addChild(clip);
  }
  const rt::DisplayObject* parentSpace = clip->parent();

  for (int frame = first; frame <= last; ++frame) {
    if (timeline) timeline->gotoAndStop(frame);
    rt::Rect bounds = clip->getBounds(parentSpace);
    B->push_back(convertMC(*clip, margin, bounds, transparent));
    totalSize += clip->width() * clip->height() * 4;
    maxWidth = std::max(maxWidth, bounds.width);
    maxHeight = std::max(maxHeight, bounds.height);
    // The distance from the frame's left and top edges to the parent's origin, which serves as the
    // registration point.
    const rt::Point raw(-bounds.x, -bounds.y);
    anchorX = std::max(anchorX, raw.x);
    anchorY = std::max(anchorY, raw.y);
    O->push_back(raw);
  }

  if (temporary) temporary->removeChild(*clip);

  width = sizeX.value_or(maxWidth) + margin;
  height = sizeY.value_or(maxHeight) + margin;
  offsetX = anchorX;
  offsetY = anchorY;
}

double BitmapAnimationStorage::finish() {
  // Raw x offsets 10 and 12 give the anchor 12 and the final offsets 2 and 0: the first frame has
  // to start 2 pixels further right for the registration points to meet.
  if (O)
    for (rt::Point& p : *O) p = rt::Point(offsetX - p.x, offsetY - p.y);
  return totalSize / 1048576;
}

void BitmapAnimationStorage::destroy() {
  // Players share this list, so their copies of the pointer stay valid and lead to disposed
  // buffers.
  if (B)
    for (const auto& frame : *B)
      if (frame) frame->dispose();
  B.reset();
  O.reset();
}
