/*
 * Plays a precomputed table of scale and alpha steps forwards to bring an object into a container
 * and backwards to take it out. popIn and popOut set the mode and start the frame listener, and
 * update applies the step at currentStep and then moves that index. Both directions share the
 * index, so a change of direction half-way continues from the current step. At either end the
 * listener is dropped and the saved pointer flags are put back.
 */
#include "graphics/AnimatePopInOut.h"

#include <algorithm>

#include "graphics/CosineEase.h"

namespace {

std::vector<AnimatePopInOut::Step> buildSteps(int n) {
  const double start = AnimatePopInOut::scaleStart;
  const double mid = AnimatePopInOut::scaleMid;
  // The rise of 0.15 (0.9 to 1.05) plus the fall of 0.05 (1.05 to 1) gives 0.2, so v runs on to
  // 1.1. Mirrored, that end is 2 * 1.05 - 1.1 = 1.
  const double span = (mid - start) + (mid - 1);
  std::vector<AnimatePopInOut::Step> steps;
  steps.reserve(static_cast<size_t>(n));
  bool mirrored = false;
  for (int i = 0; i < n; ++i) {
    const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
    const double v = cosineInterpolate(start, start + span, t);
    // Past the peak the curve is mirrored about scaleMid, falling back to 1.
    if (v > mid) mirrored = true;
    const double scale = mirrored ? std::max(1.0, 2 * mid - v) : v;
    steps.push_back({scale, (v - start) / span});
  }
  // The end is set outright so that no rounding is left in it. With n = 1 the loop yields only the
  // start step, 0.9 and alpha 0, which this replaces. The list must not be empty, hence the lower
  // limit of 1 on frameLength.
  steps.back() = {1, 1};
  return steps;
}

}  // namespace

std::string AnimatePopInOut::Step::toString() const {
  return "scale: " + std::to_string(scale) + ", alpha: " + std::to_string(alpha);
}

AnimatePopInOut::AnimatePopInOut(std::shared_ptr<rt::DisplayObjectContainer> container_,
                                 std::shared_ptr<rt::DisplayObject> displayObject_, int frameLength_)
    : container(std::move(container_)),
      displayObject(std::move(displayObject_)),
      frameLength(std::max(1, frameLength_)),
      steps(buildSteps(frameLength)) {
  // The pointer flags are read once, here. Changes made to them later are overwritten by
  // restorePointer.
  if (displayObject->isInteractive()) savedMouseEnabled = displayObject->mouseEnabled();
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(displayObject.get())) savedMouseChildren = c->mouseChildren();
}

AnimatePopInOut::~AnimatePopInOut() = default;

bool AnimatePopInOut::holdsObject() const { return displayObject->parent() == container.get(); }

void AnimatePopInOut::pointerOff() {
  if (displayObject->isInteractive()) displayObject->setMouseEnabled(false);
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(displayObject.get())) c->setMouseChildren(false);
}

void AnimatePopInOut::restorePointer() {
  if (displayObject->isInteractive()) displayObject->setMouseEnabled(savedMouseEnabled);
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(displayObject.get())) c->setMouseChildren(savedMouseChildren);
}

void AnimatePopInOut::startStepping() {
  if (frameEvent.active()) return;
  frameEvent = displayObject->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { update(); });
}

void AnimatePopInOut::stopStepping() { frameEvent.remove(); }

void AnimatePopInOut::popIn() {
  if (!holdsObject()) {
    mode = "in";
    pointerOff();
    currentStep = 0;
    displayObject->setScale(steps[0].scale);
    displayObject->setAlpha(steps[0].alpha);
    container->addChild(displayObject);
    startStepping();
  } else if (frameEvent.active()) {
    // A pop-out turns back from where it stands.
    mode = "in";
  }
}

void AnimatePopInOut::popOut() {
  if (!holdsObject()) return;
  mode = "out";
  pointerOff();
  startStepping();
}

void AnimatePopInOut::update() {
  const Step& step = steps[static_cast<size_t>(currentStep)];
  displayObject->setAlpha(step.alpha);
  displayObject->setScale(step.scale);
  if (mode == "in") {
    if (++currentStep >= frameLength) {
      currentStep = frameLength - 1;
      stopStepping();
      restorePointer();
    }
  } else if (mode == "out") {
    // The index is put back to 0 here, and to the last step in the other branch, so it is a valid
    // place in steps when the next run starts.
    if (--currentStep < 0) {
      currentStep = 0;
      stopStepping();
      restorePointer();
      if (holdsObject()) {
        displayObject->setScale(1);
        displayObject->setAlpha(1);
        container->removeChild(*displayObject);
      }
    }
  }
}
