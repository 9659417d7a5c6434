#include "world/VektPartWorldObject.h"

VektPartWorldObject::VektPartWorldObject() = default;
VektPartWorldObject::~VektPartWorldObject() = default;
void VektPartWorldObject::setDictionary(VektPartBatchPtr dictionary_) { dictionary = std::move(dictionary_); }
void VektPartWorldObject::setAnimationEndUpdate() {}
void VektPartWorldObject::resetAnimationEndUpdate() {}
void VektPartWorldObject::setTimeOut(double timeOut_) {
  dieOnTimeOut = true;
  timeOut = timeOut_;
  cTimeOut = 0;
}
void VektPartWorldObject::resetTimeOut() { cTimeOut = 0; }
void VektPartWorldObject::setDeathDelay(int32_t delay) { deathDelay = delay; }
void VektPartWorldObject::addBodyForCheckingIfAlive() {}
void VektPartWorldObject::applyImpulse(const rt::Point& /*impulse*/) {}
void VektPartWorldObject::setVelocity(const rt::Point& /*velocity*/) {}
bool VektPartWorldObject::update() { return alive; }
void VektPartWorldObject::destroy() {
  alive = false;
  dictionary.reset();
}
