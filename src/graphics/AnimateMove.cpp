/*
 * Moves a display object along an ease: moveTo records both ends and attaches the listeners,
 * update places the object on each frame event, and finish puts it on the exact target and
 * detaches them, with eventAdded marking a running slide.
 */
#include "graphics/AnimateMove.h"

#include "graphics/CosineEase.h"

AnimateMove::AnimateMove(std::shared_ptr<rt::DisplayObject> displayObject_, int frameSteps_)
    : displayObject(std::move(displayObject_)), frameSteps(frameSteps_) {}

AnimateMove::~AnimateMove() = default;

void AnimateMove::moveTo(double targetX, double targetY) {
  startX = displayObject->x();
  startY = displayObject->y();
  endX = targetX;
  endY = targetY;
  currentStep = 0;
  if (eventAdded) return;
  eventAdded = true;
  frameEvent = displayObject->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { update(); });
  removedEvent = displayObject->addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event&) { finish(); });
}

void AnimateMove::update() {
  if (!eventAdded) return;
  // With 30 steps, t runs from 0/30 to 29/30 and the next call finishes. A step count of 0 or less
  // finishes here too, before the division.
  if (currentStep >= frameSteps) {
    finish();
    return;
  }
  const double t = static_cast<double>(currentStep) / frameSteps;
  displayObject->setPosition(cosineInterpolate(startX, endX, t), cosineInterpolate(startY, endY, t));
  ++currentStep;
}

void AnimateMove::finish() {
  if (!eventAdded) return;
  displayObject->setPosition(endX, endY);
  frameEvent.remove();
  removedEvent.remove();
  eventAdded = false;
}
