/*
 * Turns keyboard events into pushes on a body or into a state that other parts can read.
 * updateKeyboard handles events by subtype: a constant key sets a hold flag, another impulse key
 * pushes at once, and a condition key sets state directly. update then runs once per frame,
 * letting updateCondition turn hold flags into running flags before it applies the impulses. The
 * numeric settings are read by finishAssign, so it must run after loading and before the first
 * push.
 */
#include "world/parts/VektPartKey.h"

#include <algorithm>
#include <cmath>

#include "app/AF.h"
#include "physics/body.h"
#include "runtime/display/events.h"
#include "runtime/display/keyboard.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/parts/VektPartCondition.h"

VektPartKey::VektPartKey(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartKey::~VektPartKey() = default;

void VektPartKey::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}

void VektPartKey::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  const codec::Value ids = saveData.get("cuid");
  // Without a list of ids the earlier ones stay; a list of one leaves connectedID2 unchanged.
  if (!ids.isList() || ids.empty()) return;
  auto text = [](const codec::Value& v) { return v.isAbsent() ? std::string() : v.toText(); };
  connectedID1 = text(ids.get(0));
  if (ids.size() > 1) connectedID2 = text(ids.get(1));
}

std::string VektPartKey::getConnectedID1() const { return connectedID1; }
std::string VektPartKey::getConnectedID2() const { return connectedID2; }
// Keeps the engine body rather than the part, and a null part detaches the key.
void VektPartKey::assignBody1(const std::shared_ptr<VektPartBody>& body) { body1 = body ? body->getBody() : nullptr; }
void VektPartKey::assignCondition(const std::shared_ptr<VektPartCondition>& condition_) { condition = condition_; }

namespace {
// These names must match the branches in overrideKeyPropertyValue: a name without a branch is
// traced and ignored, and a branch without a name here is not read from the save data.
const char* const kNumericSettings[] = {"impulseValueX",          "impulseValueY",          "velocityMax",
                                        "angularImpulseValueMin", "angularImpulseValueMax", "angularVelocityMax"};
}

void VektPartKey::finishAssign() { overrideKeyProperties(saveData); }

// Values that are absent leave the current setting alone, so a partial record changes just what it
// names.
void VektPartKey::overrideKeyProperties(const codec::Value& from) {
  for (const char* name : kNumericSettings) {
    const codec::Value v = from.get(name);
    if (!v.isAbsent()) overrideKeyPropertyValue(name, v);
  }
}

void VektPartKey::overrideKeyPropertyValue(const std::string& name, const codec::Value& value) {
  double* target = name == "impulseValueX"            ? &impulseValueX
                   : name == "impulseValueY"          ? &impulseValueY
                   : name == "velocityMax"            ? &velocityMax
                   : name == "angularImpulseValueMin" ? &angularImpulseValueMin
                   : name == "angularImpulseValueMax" ? &angularImpulseValueMax
                   : name == "angularVelocityMax"     ? &angularVelocityMax
                                                      : nullptr;
  if (!target) {
    rt::trace("warning: property - " + name + ", does not exist in VektPartKey");
    return;
  }
  *target = value.toNumber();
}

// True if the code belongs to either named key. A missing, empty or unknown name matches nothing.
bool VektPartKey::compareKey(uint32_t keyCode, const char* mainKey, const char* altKey) const {
  auto matches = [&](const char* key) {
    const codec::Value name = saveData.get(key);
    if (!name.isString() || name.asString().empty()) return false;
    const auto code = rt::Keyboard::codeByName(name.asString());
    return code && *code == keyCode;
  };
  return matches(mainKey) || matches(altKey);
}

void VektPartKey::updateKeyboard(const rt::KeyboardEvent* event) {
  if (!alive) return;
  const std::string subtype = getSubtypeText();
  // A null event releases the key without a key-up. For the impulse kinds the running flag and
  // state follow at the next update.
  if (!event) {
    if (subtype == "Impulse") impulseKeyON = false;
    else if (subtype == "AngularImpulse") angularImpulseKeyON = false;
    else if (subtype == "Condition") state = false;
    return;
  }
  const bool down = event->type() == rt::KeyboardEvent::KEY_DOWN;
  const bool up = event->type() == rt::KeyboardEvent::KEY_UP;
  if (subtype == "Impulse" || subtype == "AngularImpulse") {
    const bool linear = subtype == "Impulse";
    if (!body1) {
      state = false;
      return;
    }
    const char* mainKey = linear ? "impulseKey" : "angularImpulseKey";
    // Without a main key the alternative is not looked at; a condition key has no such test and
    // can work with the alternative alone.
    if (saveData.get(mainKey).isAbsent()) return;
    if (!compareKey(event->keyCode, mainKey, linear ? "impulseKeyAlt" : "angularImpulseKeyAlt")) return;
    bool& holdKey = linear ? impulseKeyON : angularImpulseKeyON;
    if (down) {
      // A constant key is only marked as held, and update pushes every frame until key-up.
      // Otherwise each key-down event pushes once, here, and leaves state alone.
      if (saveData.get(linear ? "impulseConstant" : "angularImpulseConstant").toBoolean()) holdKey = true;
      else if (linear) applyImpulse();
      else applyAngularImpulse();
    } else if (up) {
      holdKey = false;
    }
  } else if (subtype == "Condition") {
    if (!compareKey(event->keyCode, "conditionKey", "conditionKeyAlt")) return;
    if (down) state = true;
    else if (up) state = false;
  }
}

void VektPartKey::updateCondition() {
  // A false condition stops the impulses but keeps the hold flags, so a key still held starts
  // again when the condition returns. A condition key has no hold flag and stays false until its
  // next key-down.
  if (condition && !condition->getState()) {
    state = false;
    impulseON = angularImpulseON = false;
    return;
  }
  // Changes state only when a hold flag and its running flag differ. A condition key's state
  // therefore survives this step while the condition allows it.
  auto follow = [this](bool keyDown, bool& running) {
    if (keyDown && !running) {
      running = true;
      state = true;
    } else if (!keyDown && running) {
      running = false;
      state = false;
    }
  };
  follow(impulseKeyON, impulseON);
  follow(angularImpulseKeyON, angularImpulseON);
}

void VektPartKey::update() {
  if (!alive) return;
  updateCondition();
  if (impulseON) applyImpulse();
  if (angularImpulseON) applyAngularImpulse();
}

void VektPartKey::applyImpulse() {
  if (!body1) return;
  double x = impulseValueX, y = impulseValueY;
  // Turns the impulse with the body while keeping its length: (0, -5) on a body turned by pi / 2
  // becomes (5, 0).
  if (saveData.get("rotational").toBoolean()) {
    const double d = AF::distance(x, y);
    const double angle = std::atan2(y, x) + body1->rotation();
    x = d * std::cos(angle);
    y = d * std::sin(angle);
  }
  // A zero impulse has no direction, and the division below would give NaN.
  if (x == 0 && y == 0) return;
  const double length = AF::distance(x, y);
  const rt::Point u{x / length, y / length};
  const rt::Point v = body1->velocity();
  const double speed = AF::distance(v.x, v.y);
  // A unit step along the impulse shows whether it would raise the speed. With velocityMax 10 and
  // velocity (12, 0), a push to the right is refused (13 > 12) but one to the left passes (11 <
  // 12), so braking works above the limit. The limit is tested before the push, which may itself
  // carry the body past it.
  const bool speedsUp = AF::distance(v.x + u.x, v.y + u.y) > speed;
  if (speedsUp && !(speed < velocityMax)) return;
  body1->applyImpulse({x, y});
}

void VektPartKey::applyAngularImpulse() {
  if (!body1) return;
  const double w = body1->angularVelocity();
  const double M = angularVelocityMax;
  // Capping at the limit keeps a / M between 0 and 1 for a positive limit, so the impulse stays
  // between its two settings.
  const double a = std::min(std::abs(w), M);
  // Falls from the maximum at rest to the minimum at the limit: with 1, 5 and a limit of 10, speed
  // 0 gives 5, speed 5 gives 3 and speed 10 gives 1.
  double impulse = angularImpulseValueMin + (angularImpulseValueMax - angularImpulseValueMin) * (1 - a / M);
  // A body turning against the wanted direction gets the full impulse, so it reverses quickly.
  if (w * angularImpulseValueMax < 0) impulse = angularImpulseValueMax;
  // Pushes only while the speed in that direction is below the limit. A NaN impulse, as from 0 / 0
  // with a limit of 0, fails both tests and is not applied.
  if ((impulse > 0 && w < M) || (impulse < 0 && w > -M)) body1->applyAngularImpulse(impulse);
}

bool VektPartKey::getState() const { return state; }

// Releases the body and condition before the base class finishes; state is not reset here.
void VektPartKey::destroy() {
  if (!alive) return;
  connectedID1.clear();
  connectedID2.clear();
  condition.reset();
  body1.reset();
  VektPart::destroy();
}
