/*
 * Decides, update by update, whether a spawned instance goes on, has finished or has died. The
 * emitter hands over a batch, chooses the ending rules, then calls update: a watched body's death
 * comes first, then the animation, then the time-out. The watches are picked out of the batch, so
 * setDictionary has to come before them.
 */
#include "world/VektPartWorldObject.h"

#include "graphics/BitmapAnimation.h"
#include "physics/body.h"
#include "world/VektPartBody.h"
#include "world/parts/VektPartGraphic.h"

VektPartWorldObject::VektPartWorldObject() = default;
VektPartWorldObject::~VektPartWorldObject() = default;

void VektPartWorldObject::setDictionary(VektPartBatchPtr dictionary_) { dictionary = std::move(dictionary_); }

void VektPartWorldObject::setAnimationEndUpdate() {
  if (!dictionary) return;
  for (const auto& graphic : dictionary->GList) {
    const auto player = graphic->getBitmapAnimationObject();
    if (!player || player->getTotalFrames() <= 1) continue;
    dieOnAnimationEnd = true;
    BA = player;
    graphic->setSpaceMode(true);
    return;
  }
}

void VektPartWorldObject::resetAnimationEndUpdate() {}

void VektPartWorldObject::setTimeOut(double timeOut_) {
  dieOnTimeOut = true;
  timeOut = timeOut_;
  cTimeOut = 0;
}

void VektPartWorldObject::resetTimeOut() { cTimeOut = 0; }

void VektPartWorldObject::setDeathDelay(int32_t delay) { deathDelay = delay; }

void VektPartWorldObject::addBodyForCheckingIfAlive() {
  // A world object without a body has nothing that can die: it ends only by
  // its animation or its time-out, and otherwise lives as long as its emitter.
  if (dictionary && !dictionary->BList.empty()) NPB = dictionary->BList.front();
}

void VektPartWorldObject::applyImpulse(const rt::Point& impulse) {
  if (!dictionary) return;
  for (const auto& body : dictionary->BList)
    if (const auto& engineBody = body->getBody()) engineBody->applyImpulse(impulse);
}

void VektPartWorldObject::setVelocity(const rt::Point& velocity) {
  if (!dictionary) return;
  for (const auto& body : dictionary->BList)
    if (const auto& engineBody = body->getBody()) engineBody->setVelocity(velocity);
}

bool VektPartWorldObject::update() {
  // With a delay of 2, two updates after the body's death still return true and the third clears
  // alive. Animation and time-out are not consulted meanwhile.
  if (NPB && !NPB->isAlive()) {
    if (deathDelay <= 0) {
      alive = false;
      return false;
    }
    --deathDelay;
    return true;
  }
  if (dieOnAnimationEnd) {
    if (!BA) return true;
    const int frame = BA->getCurrentFrame();
    // A current frame of -1 counts as finished, just like the last frame.
    return frame != -1 && frame != BA->getTotalFrames();
  }
  if (dieOnTimeOut) {
    cTimeOut += 1;
    // A time-out of 30 lets 30 updates pass and ends on the 31st.
    return !(cTimeOut > timeOut);
  }
  return true;
}

void VektPartWorldObject::destroy() {
  alive = false;
  BA.reset();
  NPB.reset();
  // The batch is shared, so other holders see its lists emptied too.
  if (dictionary) dictionary->forEachList([](auto& list) { list.clear(); });
  dictionary.reset();
}
