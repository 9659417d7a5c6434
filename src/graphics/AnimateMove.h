// Slides a display object to a target along a cosine ease, one step a
// frame on the object's own frame events. Leaving the stage mid-way puts
// it at the target at once.
#pragma once

#include <memory>

#include "runtime/display/display_object.h"
#include "runtime/display/events.h"

class AnimateMove {
 public:
  explicit AnimateMove(std::shared_ptr<rt::DisplayObject> displayObject, int frameSteps = 30);
  ~AnimateMove();
  AnimateMove(const AnimateMove&) = delete;
  AnimateMove& operator=(const AnimateMove&) = delete;

  // Starts a slide from where the object is, or restarts a running one.
  void moveTo(double targetX, double targetY);
  bool isInProgress() const { return eventAdded; }
  // The per-frame step.
  void update();

 private:
  void finish();

  std::shared_ptr<rt::DisplayObject> displayObject;
  int frameSteps;
  int currentStep = 0;
  double startX = 0, startY = 0;
  double endX = 0, endY = 0;
  bool eventAdded = false;
  rt::ScopedListener frameEvent;
  rt::ScopedListener removedEvent;
};
