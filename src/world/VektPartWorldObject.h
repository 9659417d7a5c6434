// The emitter's record of one spawned world-object instance: its batch and
// the rule by which the instance finishes (reusable) or dies (its watched
// body, after a delay).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "runtime/geometry.h"
#include "world/VektPartBatch.h"

class BitmapAnimation;

class VektPartWorldObject {
 public:
  VektPartWorldObject();
  ~VektPartWorldObject();

  void setDictionary(VektPartBatchPtr dictionary);
  const VektPartBatchPtr& getDictionary() const { return dictionary; }
  // Watches the first graphic of the batch whose player has more than one
  // frame; that graphic then hides rather than drops its bitmap when it
  // leaves the space, so its last frame stays readable.
  void setAnimationEndUpdate();
  void resetAnimationEndUpdate();
  void setTimeOut(double timeOut = 30);
  void resetTimeOut();
  void setDeathDelay(int32_t delay = 0);
  // Watches the first body of the batch.
  void addBodyForCheckingIfAlive();
  // On every body of the batch.
  void applyImpulse(const rt::Point& impulse);
  void setVelocity(const rt::Point& velocity);
  // Whether the instance goes on; false with isAlive() still true means
  // finished and reusable.
  bool update();
  bool isAlive() const { return alive; }
  // Forgets the batch; destroys no part (the emitter tears the batch down first).
  void destroy();

 private:
  bool dieOnAnimationEnd = false;
  bool dieOnTimeOut = false;
  double cTimeOut = 0;
  double timeOut = std::numeric_limits<double>::quiet_NaN();
  int32_t deathDelay = 0;
  VektPartBatchPtr dictionary;
  std::shared_ptr<BitmapAnimation> BA;
  std::shared_ptr<VektPartBody> NPB;
  bool alive = true;
};
