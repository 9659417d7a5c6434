/*
 * Shows frames of a shared storage on a single bitmap and keeps that bitmap placed. assignStorage
 * takes over the storage's lists, createBitmap makes the bitmap, and playRange sets up a run that
 * update advances by one frame per call. Each frame change goes through showFrame, which swaps the
 * pixels and calls placeBitmap; when no run is active, update still calls one of the two, so new
 * positions, scales and rotations take effect there. currentFrame is the frame wanted and
 * currentBitmapFrame the one last put on the bitmap.
 */
#include "graphics/BitmapAnimation.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/numbers.h"

namespace {

// Smoothed bitmaps are drawn a hair smaller, so that their edge pixels do
// not bleed into a seam with their neighbours.
constexpr double kSmoothingShrink = 0.001;
constexpr double kGrid = 0.05;

// Rounds to the nearest multiple of 0.05: 10.03 / 0.05 is 200.6, which rounds to 201 and gives
// 10.05.
double onGrid(double v) { return rt::roundHalfUp(v / kGrid) * kGrid; }
double threeDecimals(double v) { return rt::roundHalfUp(v * 1000) / 1000; }

}  // namespace

void BitmapAnimation::assignStorage(const std::shared_ptr<BitmapAnimationStorage>& storage) {
  BAS = storage;
  updateStorageInformation();
}

// The lists are shared with the storage, but anchor and frame count are copies. After an append,
// ranges stay limited to the old count until this runs.
void BitmapAnimation::updateStorageInformation() {
  if (!BAS) return;
  B = BAS->getBitmapData();
  O = BAS->getOffsetPoints();
  offsetX = BAS->getOffsetX();
  offsetY = BAS->getOffsetY();
  totalFrames = BAS->getTotalFrames();
}

void BitmapAnimation::createBitmap(const std::shared_ptr<rt::DisplayObjectContainer>& target, double x, double y,
                                   bool snapping, bool smooth, int depth) {
  if (bitmapCreated || !target) return;
  bitmapCreated = true;
  container = target;
  // No frame is on the new bitmap yet. The mismatch with currentFrame makes the next idle update
  // draw a frame chosen before the bitmap existed.
  currentBitmapFrame = -1;
  if (currentFrame == -1) currentFrame = 0;
  smoothing = smooth;
  pixelSnapping = snapping;
  positionX = x;
  positionY = y;
  rotation = 0;

  BT = rt::Bitmap::create(nullptr, snapping ? rt::PixelSnapping::Always : rt::PixelSnapping::Never, smooth);
  BT->setScaleX(smoothing ? scaleX - kSmoothingShrink : scaleX);
  BT->setScaleY(smoothing ? scaleY - kSmoothingShrink : scaleY);
  if (depth >= 0 && depth < target->numChildren())
    target->addChildAt(BT, depth);
  else
    target->addChild(BT);
}

bool BitmapAnimation::frameExists(int frame) const {
  return B && O && frame >= 1 && static_cast<size_t>(frame) <= B->size() && static_cast<size_t>(frame) <= O->size();
}

void BitmapAnimation::showFrame(int frame) {
  currentFrame = frame;
  if (!BT) return;
  // A frame the storage does not hold shows nothing.
  BT->setBitmapData(frameExists(frame) ? (*B)[static_cast<size_t>(frame - 1)] : nullptr);
  BT->setSmoothing(smoothing);
  if (!pixelSnapping) BT->setPixelSnapping(rt::PixelSnapping::Never);
  currentBitmapFrame = frame;
  placeBitmap();
}

void BitmapAnimation::placeBitmap() {
  if (currentFrame == 0 || !BT || !frameExists(currentFrame)) return;

  if (smoothing) {
    // The bitmap holds the shrunk scale, so the shrink is added back before comparing. Rounding to
    // three decimals hides floating-point residue: 0.999 + 0.001 counts as 1 and the setter is
    // skipped.
    if (threeDecimals(BT->scaleX() + kSmoothingShrink) != scaleX) BT->setScaleX(scaleX - kSmoothingShrink);
    if (threeDecimals(BT->scaleY() + kSmoothingShrink) != scaleY) BT->setScaleY(scaleY - kSmoothingShrink);
  } else {
    if (BT->scaleX() != scaleX) BT->setScaleX(scaleX);
    if (BT->scaleY() != scaleY) BT->setScaleY(scaleY);
  }

  const rt::Point& offset = (*O)[static_cast<size_t>(currentFrame - 1)];
  // Takes the common anchor out of the final offset, which leaves the frame's corner relative to
  // the registration point. With anchor 12 and offset 2, dx is -10 at scale 1: the bitmap starts
  // 10 pixels left of the position.
  const double dx = (offset.x - offsetX) * scaleX;
  const double dy = (offset.y - offsetY) * scaleY;
  const double r = rotation * std::numbers::pi / 180;
  const double cosR = std::cos(r);
  const double sinR = std::sin(r);
  const double x = dx * cosR - dy * sinR + positionX;
  const double y = dx * sinR + dy * cosR + positionY;
  if (onGrid(x) != onGrid(BT->x())) BT->setX(onGrid(x));
  if (onGrid(y) != onGrid(BT->y())) BT->setY(onGrid(y));
  // The bitmap turns about its top-left corner, placed above, so the
  // picture turns about the position.
  if (BT->rotation() != rotation) BT->setRotation(rotation);
}

// With 10 frames, (4, -1) gives 4 to 10, and (12, 20) gives 10 to 10.
BitmapAnimation::Range BitmapAnimation::resolveRange(int rangeStart, int rangeEnd) const {
  const int end = (rangeEnd == -1 || rangeEnd > totalFrames) ? totalFrames : rangeEnd;
  return {rangeStart > end ? end : rangeStart, end};
}

void BitmapAnimation::nextFrame(int rangeStart, int rangeEnd) {
  const Range range = resolveRange(rangeStart, rangeEnd);
  // Any frame outside the range enters at its start. For 3 to 6, both frame 6 and frame 1 lead to
  // 3.
  int candidate = currentFrame + 1;
  if (candidate > range.end || candidate < range.start) candidate = range.start;
  showFrame(candidate);
}

void BitmapAnimation::previousFrame(int rangeStart, int rangeEnd) {
  const Range range = resolveRange(rangeStart, rangeEnd);
  int candidate = currentFrame - 1;
  if (candidate > range.end || candidate < range.start) candidate = range.end;
  showFrame(candidate);
}

void BitmapAnimation::playRange(int rangeStart, int rangeEnd, int times, int returnToFrame) {
  if (totalFrames == 1) {
    showFrame(1);
    animationON = false;
    return;
  }
  // The first frame is not shown here: the next update steps on from currentFrame. A request for
  // no passes with a return frame shows that frame at once instead.
  playCount = times;
  const Range range = resolveRange(rangeStart, rangeEnd);
  frameStart = range.start;
  frameEnd = range.end;
  frameReturn = returnToFrame != -1 ? returnToFrame : range.end;
  if (times == 0 && returnToFrame != -1) {
    showFrame(frameReturn);
    animationON = false;
  } else {
    animationON = true;
  }
}

void BitmapAnimation::replayRange() {
  animationON = true;
  playCount = 1;
}

void BitmapAnimation::update() {
  if (animationON) {
    // A pass is counted on the update after its last frame was shown. For range 1 to 3 played
    // twice from before the range, six updates show 1, 2, 3, 1, 2, 3 and the seventh shows
    // frameReturn. A count of -1 is never reduced, so the run goes on until stopped.
    if (playCount != -1 && currentFrame == frameEnd) {
      if (playCount > std::numeric_limits<int>::min()) --playCount;
      if (playCount == 0) {
        animationON = false;
        showFrame(frameReturn);
        return;
      }
    }
    nextFrame(frameStart, frameEnd);
    return;
  }
  if (currentFrame != currentBitmapFrame && currentFrame > 0)
    showFrame(currentFrame);
  else
    placeBitmap();
}

void BitmapAnimation::show() {
  if (BT) BT->setVisible(true);
}

void BitmapAnimation::hide() {
  if (BT) BT->setVisible(false);
}

rt::Rect BitmapAnimation::getBounds() const {
  if (!BT) return {};
  if (auto parent = container.lock()) return BT->getBounds(parent.get());
  return BT->getBounds(BT->parent());
}

void BitmapAnimation::removeBitmap() {
  if (!BT) return;
  currentFrame = -1;
  currentBitmapFrame = -1;
  bitmapCreated = false;
  BT->removeFromParent();
  // The frame bitmap belongs to the storage; only the reference goes.
  BT->setBitmapData(nullptr);
  BT.reset();
  container.reset();
}

// Lets go of the storage without destroying it, since other players may be using the same frames.
void BitmapAnimation::destroy() {
  removeBitmap();
  BAS.reset();
  B.reset();
  O.reset();
}
