// Pops a display object into a container and out again: it grows from 0.9
// with a slight overshoot and settles at full size while it fades in, and
// plays the same steps backwards on the way out. Its pointer input is off
// while it moves. Steps run on the object's own frame events, one a frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/display/events.h"

class AnimatePopInOut {
 public:
  struct Step {
    double scale;
    double alpha;
    std::string toString() const;
  };

  // frameLength below 1 counts as 1.
  AnimatePopInOut(std::shared_ptr<rt::DisplayObjectContainer> container, std::shared_ptr<rt::DisplayObject> displayObject,
                  int frameLength);
  ~AnimatePopInOut();
  AnimatePopInOut(const AnimatePopInOut&) = delete;
  AnimatePopInOut& operator=(const AnimatePopInOut&) = delete;

  void popIn();
  void popOut();
  // The per-frame step.
  void update();

  const std::vector<Step>& getSteps() const { return steps; }
  int getCurrentStep() const { return currentStep; }
  const std::string& getMode() const { return mode; }
  bool isRunning() const { return frameEvent.active(); }

  static constexpr double scaleStart = 0.9;
  static constexpr double scaleMid = 1.05;

 private:
  bool holdsObject() const;
  void pointerOff();
  void restorePointer();
  void startStepping();
  void stopStepping();

  std::shared_ptr<rt::DisplayObjectContainer> container;
  std::shared_ptr<rt::DisplayObject> displayObject;
  bool savedMouseEnabled = true;
  bool savedMouseChildren = true;
  int frameLength;
  std::vector<Step> steps;
  int currentStep = 0;
  std::string mode;
  rt::ScopedListener frameEvent;
};
