/*
 * Waits on a condition and, when it holds, performs the action named by the save data on the
 * linked bodies, joints and graphics. Linking comes first: createNew reads the record, assignPart
 * sorts parts into lists, and finishAssign notes how the bodies stand relative to an offset body.
 * After that, update asks the first condition, runs act or actFalse, and then steps an optional
 * collision filter schedule and an optional time-out. A finished action calls destroy, which
 * empties the shared lists, so update checks alive after each of these stages before it goes on.
 */
#include "world/parts/VektPartActivator.h"

#include <cmath>
#include <numbers>
#include <typeindex>

#include "app/AF.h"
#include "graphics/BitmapAnimation.h"
#include "physics/space.h"
#include "runtime/display/bitmap.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/PartText.h"
#include "world/parts/VektPartGraphic.h"

namespace {
bool has(const codec::Value& data, const char* key) { return !data.get(key).isAbsent(); }
double number(const codec::Value& data, const char* key) { return data.get(key).toNumber(); }
bool flag(const codec::Value& data, const char* key) { return data.get(key).toBoolean(); }
}  // namespace

VektPartActivator::VektPartActivator(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartActivator::~VektPartActivator() = default;

void VektPartActivator::createNew(const codec::Value& saveData_, const VektPointList& points) {
  loadSaveData(saveData_);
  // Without a creation point index the part's own position serves; an index
  // the points do not have makes the record unusable.
  creationPoint = {static_cast<double>(initX), static_cast<double>(initY)};
  // The third entry of "cdp" is the index. With three points, 0 to 2 are accepted, and a fraction
  // such as 1.7 is cut down to point 1.
  const codec::Value index = saveData.get("cdp").get(2);
  if (index.isAbsent()) return;
  const double k = index.toNumber();
  // The range test is negated so that NaN, which fails both comparisons, is refused as well; the
  // cast to size_t below relies on that.
  if (!points || !(k >= 0 && k < static_cast<double>(points->size()))) {
    rt::trace("warning: " + toString() + " names creation point " + index.toText() +
              ", which it does not have; the activator is skipped");
    destroy();
    return;
  }
  const rt::Point& p = (*points)[static_cast<size_t>(k)];
  // Points are relative to the part's position: with the part at (100, 50), the point (5, -3)
  // gives (105, 47).
  creationPoint = {p.x + initX, p.y + initY};
}

void VektPartActivator::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  const std::vector<std::string> ids = vektparts::connectedIDs(saveData);
  cuid.insert(cuid.end(), ids.begin(), ids.end());
  subtype = getSubtypeText();
  addToSpace = subtype == "addToSpace";
  // An absent key leaves the member's initial value in place. Should the value come out as NaN,
  // prioritySort puts this activator behind those with a number.
  if (has(saveData, "priority")) priority = number(saveData, "priority");
  if (has(saveData, "playSoundOnCollision")) playSoundOnCollision = saveData.get("playSoundOnCollision").toText();
  if (has(saveData, "soundName")) soundName = saveData.get("soundName").toText();
}

int32_t VektPartActivator::getConnectedIDCount() const { return static_cast<int32_t>(cuid.size()); }

std::string VektPartActivator::getConnectedID(int32_t index) const {
  return vektparts::idAt(cuid, index);
}

// Puts a part into the list of its kind and sets needUpdate, so that update starts asking the
// condition. A part of another kind ends up in no list.
void VektPartActivator::file(const VektPartPtr& part) {
  needUpdate = true;
  const std::type_index kind = AF::getClassFromObject(part);
  if (kind == typeid(VektPartBody)) bodyList.push_back(std::static_pointer_cast<VektPartBody>(part));
  else if (kind == typeid(VektPartConstraint)) constraintList.push_back(std::static_pointer_cast<VektPartConstraint>(part));
  else if (kind == typeid(VektPartCondition)) conditionList.push_back(std::static_pointer_cast<VektPartCondition>(part));
  else if (kind == typeid(VektPartGraphic)) graphicList.push_back(std::static_pointer_cast<VektPartGraphic>(part));
}

// A group is unpacked before the index is looked at, so a group in second place adds its members
// to the lists instead of naming the offset body. Graphics inside a group are left out; they take
// part when linked directly.
void VektPartActivator::assignPart(int32_t index, const VektPartPtr& part) {
  if (!alive || !part) return;
  const std::type_index kind = AF::getClassFromObject(part);
  if (kind == typeid(VektPartGroupLink)) {
    for (const auto& child : std::static_pointer_cast<VektPartGroupLink>(part)->getPartList()) {
      const std::type_index childKind = AF::getClassFromObject(child);
      if (childKind == typeid(VektPartBody) || childKind == typeid(VektPartConstraint) ||
          childKind == typeid(VektPartCondition))
        file(child);
    }
    return;
  }
  // Index 1 names the body the others are placed against. This link does not put it into bodyList,
  // so actions that move or destroy the listed bodies do not reach it through here.
  if (index == 1) {
    if (kind == typeid(VektPartBody)) {
      BodyOffset = std::static_pointer_cast<VektPartBody>(part);
    } else {
      rt::trace("error: second part can only be VektPartBody: " + toString() + " links " + part->toString() +
                "; the link is dropped");
    }
    return;
  }
  file(part);
}

// No value means that no pull target is named. A text is cut at blanks: "a b" gives the ids "a"
// and "b", while an empty text still gives one empty id.
std::optional<std::vector<std::string>> VektPartActivator::getPullObjectIDPathList() const {
  const codec::Value path = saveData.get("pullObjectUID");
  if (path.isAbsent()) return std::nullopt;
  return vektparts::split(path.toText(), ' ');
}

void VektPartActivator::assignPullObject(const VektPartPtr& part, const VektExternalInfo* externalInfo) {
  if (!alive) return;
  // Only a body can be pulled towards.
  if (AF::getClassFromObject(part) == typeid(VektPartBody)) pullToBody = std::static_pointer_cast<VektPartBody>(part);
  // Kept as a plain pointer and followed later by increaseObjectProperty, so the record has to
  // outlive its use here. It is stored even when the part is not a body.
  ExternalInfo = externalInfo;
}

void VektPartActivator::setPlaySoundFunction(const PlaySoundFunction& playSound) { PlaySoundFunction_ = playSound; }

// Has to run after the last body is filed, because entry i of both offset lists belongs to
// bodyList[i]; adding, removing or reordering bodies later would break that pairing. The stored
// offset points from the part to the offset body in world axes: an offset body at (100, 50) and a
// part at (90, 50) store (10, 0).
void VektPartActivator::finishAssign() {
  if (!alive || !offsetBodyAlive()) return;
  const auto& offset = BodyOffset->getBody();
  BodyOffsetRotation = offset->rotation();
  for (const auto& part : bodyList) {
    const auto& body = part->getBody();
    // A part without an engine body still gets an entry, which keeps the indexes aligned; the
    // actions that read the lists skip such a part.
    const rt::Point p = body ? body->position() : rt::Point{};
    BodyOffsetList.push_back({offset->position().x - p.x, offset->position().y - p.y});
    BodyRotationList.push_back(offset->rotation() - (body ? body->rotation() : 0));
  }
}

double VektPartActivator::getPriority() const { return priority; }

// Remembers the space for later actions. Without force it also takes out the bodies that are
// waiting to be added or merged, and for addToSpace the joints too, so they stay out until the
// condition holds. With force, as in the batch's space pass, the parts are left as they are.
void VektPartActivator::setSpace(phys::Space* space, bool force) {
  if (!alive) return;
  currentSpace = space;
  if (force) return;
  if (subtype == "addShapesToBody" || addToSpace) {
    for (const auto& body : bodyList)
      if (body->isAlive()) body->setSpace(nullptr, true);
  }
  if (addToSpace)
    for (const auto& joint : constraintList)
      if (joint->isAlive()) joint->setSpace(nullptr, true);
}

bool VektPartActivator::offsetBodyAlive() const { return BodyOffset && BodyOffset->isAlive() && BodyOffset->getBody(); }

// Returns false as soon as the activator is dead, whichever stage ended it. An action may switch
// on the schedule or the time-out, and both then take their first step in this same call.
bool VektPartActivator::update(const rt::Point& viewCorner1, const rt::Point& viewCorner2) {
  if (!alive) return false;
  if (needUpdate) {
    // Only the first condition filed decides. Without a living one the action could never be
    // triggered, so the activator ends.
    if (conditionList.empty() || !conditionList[0]->isAlive()) {
      destroy();
      return false;
    }
    if (conditionList[0]->getState()) act();
    else actFalse();
    if (!alive) return false;
    // Recorded after the action has run, so an action in the next update works with the offset
    // body's motion as it was one update earlier.
    if (offsetBodyAlive()) {
      BodyOffsetVelocity = BodyOffset->getBody()->velocity();
      BodyOffsetAngularVelocity = BodyOffset->getBody()->angularVelocity();
    }
  }
  if (interactionFilterChange) {
    stepSchedule();
    if (!alive) return false;
  }
  if (timeOutEnabled) {
    stepTimeOut(viewCorner1, viewCorner2);
    if (!alive) return false;
  }
  return true;
}

// Runs on every update while the condition holds, until the action clears needUpdate or destroys
// the activator. One-shot actions therefore end themselves, while the pull and the graphic display
// can go on for many updates.
void VektPartActivator::act() {
  if (subtype == "addToSpace" || subtype == "removeFromSpace") toSpaceAddOrRemove();
  else if (subtype == "setProperty") overrideProperties();
  else if (subtype == "setImpulseRadius") impulseRadius();
  else if (subtype == "setGraphicFrame") setGraphicFrame();
  else if (subtype == "timedActivation") {
    needUpdate = false;
    checkTimedActivations();
  } else if (subtype == "pullToObject") setImpulseTowardBody();
  else if (subtype == "setGraphicDisplay") setGraphicDisplay();
  else if (subtype == "playSound") playSound();
  else if (subtype == "addShapesToBody") addShapesToBody();
}

// ---- space ------------------------------------------------------------------

void VektPartActivator::toSpaceAddOrRemove() {
  // Removal uses the same path with a null target, which takes the parts out of their space.
  phys::Space* target = addToSpace ? currentSpace : nullptr;
  if (addToSpace && offsetBodyAlive()) {
    const auto& offset = BodyOffset->getBody();
    // On the first update nothing has been recorded yet, so the offset body's current motion is
    // used instead.
    const rt::Point baseVelocity = BodyOffsetVelocity.value_or(offset->velocity());
    const double baseAngular = BodyOffsetVelocity ? BodyOffsetAngularVelocity : offset->angularVelocity();
    // Only the turn made since linking matters, since the stored offsets already contain the
    // rotation of that moment.
    const double turn = offset->rotation() - BodyOffsetRotation;
    const codec::Value randomRotation = saveData.get("randomRotation");
    const codec::Value randomAngular = saveData.get("randomAngularVelocity");
    for (size_t i = 0; i < bodyList.size(); ++i) {
      if (!bodyList[i]->isAlive() || !bodyList[i]->getBody()) continue;
      double rr = 0, ra = 0;
      if (!randomRotation.isAbsent()) {
        const double r = randomRotation.toNumber();
        // The setting is in degrees and applies both ways: 30 gives a random turn between -30 and
        // 30 degrees, about 0.52 radians at most. The angular velocity below is used without
        // conversion.
        rr = AF::randomMinMax(-r, r) * std::numbers::pi / 180;
      }
      if (!randomAngular.isAbsent()) {
        const double r = randomAngular.toNumber();
        ra = AF::randomMinMax(-r, r);
      }
      const auto& body = bodyList[i]->getBody();
      // Subtracting the stored difference restores the angle between the two bodies as it was at
      // linking, before the random turn is added.
      body->setRotation(offset->rotation() - BodyRotationList[i] + rr);
      const rt::Point d = phys::rotated(BodyOffsetList[i], turn);
      // With a stored offset of (10, 0) and no turn, an offset body now at (200, 80) puts the part
      // at (190, 80).
      body->setPosition({offset->position().x - d.x, offset->position().y - d.y});
      body->setVelocity(baseVelocity);
      body->setAngularVelocity(baseAngular + ra);
    }
  }
  for (const auto& body : bodyList)
    if (body->isAlive()) body->setSpace(target, true);
  for (const auto& joint : constraintList)
    if (joint->isAlive()) joint->setSpace(target, true);
  // The move happens once. The activator lives on only if a schedule or a time-out still needs its
  // body list.
  needUpdate = false;
  if (!checkTimedActivations()) destroy();
}

// Starts the schedule and the time-out if the save data has them, and returns whether either is
// running, which tells the caller if the activator is still needed. An empty schedule list counts
// as none.
bool VektPartActivator::checkTimedActivations() {
  const codec::Value schedule = saveData.get("interactionFilterChange");
  if (schedule.isList() && schedule.size() > 0) {
    interactionFilterChange = true;
    interactionFilterCurrent = 0;
    interactionFilterTime = schedule.get(0).get("activateTime").toInt32();
  }
  if (has(saveData, "timeOut")) {
    timeOutEnabled = true;
    timeOutCurrent = number(saveData, "timeOut");
    timeOutDistance = number(saveData, "timeOutDistance");
  }
  return interactionFilterChange || timeOutEnabled;
}

// Applies at most one entry per call. With a first activateTime of 2, two calls count down and the
// third applies the entry; a following time of 5 is then counted from that call, so its entry
// comes five calls later.
void VektPartActivator::stepSchedule() {
  if (interactionFilterTime <= 0) {
    const codec::Value schedule = saveData.get("interactionFilterChange");
    const codec::Value entry = schedule.get(interactionFilterCurrent);
    for (const auto& body : bodyList)
      if (body->isAlive())
        body->overrideInteractionFilters(entry.get("collisionGroup").toInt32(), entry.get("collisionMask").toInt32());
    ++interactionFilterCurrent;
    if (static_cast<size_t>(interactionFilterCurrent) < schedule.size()) {
      interactionFilterTime = schedule.get(interactionFilterCurrent).get("activateTime").toInt32();
    } else {
      interactionFilterChange = false;
      // After the last entry a running time-out still needs the lists, so the activator then
      // stays.
      if (!timeOutEnabled) {
        destroy();
        return;
      }
    }
  }
  --interactionFilterTime;
}

// Tests each body's bounds against the view widened by timeOutDistance on all four sides; one
// overlap is enough for false. Dead bodies are skipped, so with no living body left the result is
// true and the time-out runs on.
bool VektPartActivator::checkIfAllBodiesOutside(const rt::Point& c1, const rt::Point& c2) const {
  const double m = timeOutDistance;
  for (const auto& part : bodyList) {
    if (!part->isAlive() || !part->getBody()) continue;
    const phys::Bounds b = part->getBody()->bounds();
    if (b.right > c1.x - m && b.left < c2.x + m && b.bottom > c1.y - m && b.top < c2.y + m) return false;
  }
  return true;
}

void VektPartActivator::stepTimeOut(const rt::Point& viewCorner1, const rt::Point& viewCorner2) {
  // Any body in view refills the countdown, so only an unbroken absence counts. With a timeOut of
  // 3, the last call in view leaves 2, the next two calls outside bring it to 0, and the third
  // destroys the parts.
  if (!checkIfAllBodiesOutside(viewCorner1, viewCorner2)) timeOutCurrent = number(saveData, "timeOut");
  if (timeOutCurrent <= 0) {
    timeOutEnabled = false;
    for (const auto& body : bodyList)
      if (body->isAlive()) body->destroy();
    for (const auto& joint : constraintList)
      if (joint->isAlive()) joint->destroy();
    // Comes after both loops because it clears the lists they walk.
    destroy();
    return;
  }
  timeOutCurrent -= 1;
}

// ---- joints -----------------------------------------------------------------

void VektPartActivator::overrideProperties() {
  if (flag(saveData, "setBreakUnderError")) {
    const codec::Value to(flag(saveData, "setBreakUnderErrorTo"));
    for (const auto& joint : constraintList)
      if (joint->isAlive()) joint->overrideConstraintPropertyValue("breakUnderError", to);
  }
  // Runs after the break setting has been applied, so a joint can get both in one pass.
  if (flag(saveData, "setDeactivate"))
    for (const auto& joint : constraintList)
      if (joint->isAlive()) joint->breakConstraint();
  destroy();
}

// ---- impulses ---------------------------------------------------------------

void VektPartActivator::impulseRadius() {
  if (currentSpace) {
    // Each listed body is the centre of its own impulse. With no body linked, the creation point
    // worked out in createNew serves instead.
    for (const auto& part : bodyList)
      if (part->isAlive() && part->getBody()) applyRadiusImpulseToBodies(part->getBody()->position());
    if (bodyList.empty()) applyRadiusImpulseToBodies(creationPoint);
  }
  // With "constant" set, the impulse repeats on each update while the condition holds; otherwise
  // it is over after one, even if there was no space to act in.
  if (!flag(saveData, "constant")) destroy();
}

void VektPartActivator::applyRadiusImpulseToBodies(const rt::Point& c) {
  if (!has(saveData, "applyImpulseMin") || !has(saveData, "applyImpulseMax")) return;
  const double radius = number(saveData, "radius");
  const double minImpulse = number(saveData, "applyImpulseMin");
  const double maxImpulse = number(saveData, "applyImpulseMax");
  const bool spread = flag(saveData, "spreadForceAmongBodies");
  const auto bodies = currentSpace->bodiesInCircle(c, radius);
  // Only dynamic bodies take a share: a kinematic one would take it and
  // never move.
  double total = 0;
  if (spread)
    for (const auto& b : bodies)
      if (b->isDynamic()) total += b->mass();
  for (const auto& b : bodies) {
    if (!b->isDynamic()) continue;
    const rt::Point p = b->position();
    const double d = AF::distance(p.x - c.x, p.y - c.y);
    // The impulse falls off linearly from the maximum at the centre to the minimum at the radius.
    // With 10 to 50 and a radius of 100, a body 25 away gets 0.75 * 40 + 10 = 40.
    double f = (1 - d / radius) * (maxImpulse - minImpulse) + minImpulse;
    // A body takes its share by mass: 2 out of a total of 8 leaves a quarter of the impulse.
    if (spread) f *= total > 0 ? b->mass() / total : 0;
    // A body exactly at the centre has no direction to be pushed in, and d > 0 also keeps the
    // division defined. Results of zero or less are dropped, so the impulse never pulls inwards.
    if (f > 0 && d > 0) b->applyImpulse({(p.x - c.x) / d * f, (p.y - c.y) / d * f});
  }
}

// Pulls the first listed body, and that one alone, towards the target on each update while the
// condition holds. If either body is gone, the activator ends.
void VektPartActivator::setImpulseTowardBody() {
  if (!pullToBody || !pullToBody->isAlive() || !pullToBody->getBody() || bodyList.empty() ||
      !bodyList[0]->isAlive() || !bodyList[0]->getBody()) {
    destroy();
    return;
  }
  const auto& body = bodyList[0]->getBody();
  const rt::Point target = pullToBody->getBody()->position();
  const rt::Point p{target.x - body->position().x, target.y - body->position().y};
  const double d = AF::distance(p.x, p.y);
  if (has(saveData, "pullMaxDistance")) {
    const double maxDistance = number(saveData, "pullMaxDistance");
    if (d <= maxDistance && d > 0) {
      const double minI = number(saveData, "pullMinImpulse"), maxI = number(saveData, "pullMaxImpulse");
      // The nearer the target, the stronger the pull: with 2 to 10 over a distance of 200, a body
      // 50 away gets 2 + 8 * 0.75 = 8. Beyond the maximum distance there is no pull.
      const double f = minI + (maxI - minI) * (1 - d / maxDistance);
      // Keeps impulse settings that are not usable numbers from reaching the engine body.
      if (std::isfinite(f)) body->applyImpulse({p.x / d * f, p.y / d * f});
    }
  }
  // Contact is judged by the distance between the two positions, not by the engine's collisions.
  // The counter and the sound come before destroy, which drops the host record and the sound
  // function.
  if (flag(saveData, "removeOnCollision") && d <= number(saveData, "collisionDistance")) {
    if (flag(saveData, "increaseObjectPropertyOnRemove")) increaseObjectProperty();
    if (!playSoundOnCollision.empty() && PlaySoundFunction_) PlaySoundFunction_({codec::Value(playSoundOnCollision)});
    for (const auto& part : bodyList)
      if (part->isAlive()) part->destroy();
    destroy();
  }
}

// Follows a dotted path into the host's record: for "stats.coins" it goes to "stats" and sets
// "coins" one higher. A value that is absent or not a number is left as it is, with a trace.
void VektPartActivator::increaseObjectProperty() {
  const std::string path = saveData.get("objectPropertyName").toText();
  const std::vector<std::string> keys = vektparts::split(path, '.');
  if (!ExternalInfo) {
    rt::trace("warning: object does not exist");
    return;
  }
  codec::Value current = ExternalInfo->data;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const codec::Value next = current.get(keys[i]);
    if (next.isAbsent() || !next.isRecord()) rt::trace("warning: object does not exist");
    else current = next;
  }
  const codec::Value value = current.get(keys.back());
  const double n = value.toNumber();
  if (value.isAbsent() || std::isnan(n)) {
    rt::trace("warning: value is not number");
    return;
  }
  current.set(keys.back(), n + 1);
}

// ---- graphics ---------------------------------------------------------------

void VektPartActivator::setGraphicFrame() {
  const codec::Value frame = saveData.get("frame");
  const double n = frame.isNumber() ? frame.asNumber() : std::nan("");
  if (std::isfinite(n) && n != 0) {
    // Rounds to the nearest whole frame, halves upwards, so 2.5 shows frame 3. A frame of 0 or one
    // that is not a number changes nothing.
    const auto shown = static_cast<int32_t>(std::floor(n + 0.5));
    for (const auto& graphic : graphicList)
      if (graphic->isAlive()) graphic->showFrame(shown);
  }
  destroy();
}

namespace {
// Graphics already visible are skipped, so calling this on every update does not restart a running
// animation.
void showAndPlay(const std::vector<std::shared_ptr<VektPartGraphic>>& graphics) {
  for (const auto& g : graphics)
    if (g->isAlive() && !g->isVisible()) {
      g->show();
      g->play();
    }
}
void hideVisible(const std::vector<std::shared_ptr<VektPartGraphic>>& graphics) {
  for (const auto& g : graphics)
    if (g->isAlive() && g->isVisible()) g->hide();
}
}  // namespace

void VektPartActivator::setGraphicDisplay() {
  const std::pair<const char*, void (VektPartGraphic::*)(double)> shakes[] = {
      {"effectShakeX", &VektPartGraphic::generateShakeX},
      {"effectShakeY", &VektPartGraphic::generateShakeY},
      {"effectShakeR", &VektPartGraphic::generateShakeR}};
  // Shakes are independent of the display type and come first, because some types below destroy
  // the graphics or empty the list. An absent, zero or NaN amount is passed over.
  for (const auto& [key, shake] : shakes) {
    const double amount = number(saveData, key);
    if (!has(saveData, key) || amount == 0 || std::isnan(amount)) continue;
    for (const auto& g : graphicList)
      if (g->isAlive()) ((*g).*shake)(amount);
  }
  const std::string type = saveData.get("displayType").isString() ? saveData.get("displayType").asString() : "";
  if (type == "playOnceOnTrue") {
    showAndPlay(graphicList);
    // The graphics are told to end by themselves on their last frame, which lets the activator go
    // at once. The flag has to be set before destroy clears graphicList.
    for (const auto& g : graphicList)
      if (g->isAlive()) g->setDestroyOnLastFrame(true);
    destroy();
  } else if (type == "showOnTrue" || type == "showAndPlayOnTrue") {
    // These two types stay active, so the graphics can appear again each time the condition turns
    // true; actFalse does the hiding.
    showAndPlay(graphicList);
  } else if (type == "destroy") {
    for (const auto& g : graphicList)
      if (g->isAlive()) g->destroy();
    destroy();
  } else if (type == "fadeOutOnTrue") {
    fadeStep();
  }
}

// The counterpart of act for a condition that does not hold; graphic display is the one action
// that reacts to it.
void VektPartActivator::actFalse() {
  if (subtype != "setGraphicDisplay") return;
  const std::string type = saveData.get("displayType").isString() ? saveData.get("displayType").asString() : "";
  if (type == "playOnceOnTrue" || type == "showOnTrue") {
    hideVisible(graphicList);
  } else if (type == "showAndPlayOnTrue") {
    for (const auto& g : graphicList) {
      if (!g->isAlive() || !g->isVisible()) continue;
      const auto animation = g->getBitmapAnimationObject();
      // An animation under way is allowed to finish: one of 12 frames is hidden when it stands on
      // frame 12, not as soon as the condition turns false.
      if (animation && animation->getCurrentFrame() == animation->getTotalFrames()) g->hide();
    }
  }
}

// Lowers each bitmap's opacity by 0.1 per update, so a full one takes about ten updates to vanish.
// A graphic is destroyed on a later update than the one that brought it to zero, and the activator
// ends when the list is empty.
void VektPartActivator::fadeStep() {
  for (auto it = graphicList.begin(); it != graphicList.end();) {
    const auto& g = *it;
    const auto animation = g->isAlive() ? g->getBitmapAnimationObject() : nullptr;
    const auto bitmap = animation ? animation->getBitmap() : nullptr;
    if (!bitmap) {
      ++it;
      continue;
    }
    if (bitmap->alpha() <= 0) {
      // Destroyed before the erase, since g refers to the list's own element and is invalid
      // afterwards.
      g->destroy();
      it = graphicList.erase(it);
    } else {
      bitmap->setAlpha(bitmap->alpha() - 0.1);
      ++it;
    }
  }
  if (graphicList.empty()) destroy();
}

// ---- sound and shapes -------------------------------------------------------

void VektPartActivator::playSound() {
  if (!soundName.empty() && PlaySoundFunction_) {
    // Coordinates are sent only when the first body is alive and has an engine body; otherwise the
    // sound still plays, with the shorter argument list.
    if (flag(saveData, "sendCoordinates") && !bodyList.empty() && bodyList[0]->isAlive() && bodyList[0]->getBody()) {
      const rt::Point p = bodyList[0]->getBody()->position();
      PlaySoundFunction_({codec::Value(soundName), codec::Value(false), codec::Value(p.x), codec::Value(p.y)});
    } else {
      PlaySoundFunction_({codec::Value(soundName), codec::Value(false)});
    }
  }
  // Without this flag the sound function is called again on each update while the condition holds.
  if (flag(saveData, "selfDestructOnTrue")) destroy();
}

void VektPartActivator::addShapesToBody() {
  if (offsetBodyAlive()) {
    const auto& offset = BodyOffset->getBody();
    // The offset body stays out of the space while its shapes change, and goes back only after its
    // mass has been recomputed and it has been aligned.
    offset->setSpace(nullptr);
    for (size_t i = 0; i < bodyList.size(); ++i) {
      if (!bodyList[i]->isAlive() || !bodyList[i]->getBody()) continue;
      const auto& body = bodyList[i]->getBody();
      // Each shape keeps its place relative to the offset body as at
      // linking: turned by the two bodies' difference, then moved.
      const rt::Point shift = phys::rotated({-BodyOffsetList[i].x, -BodyOffsetList[i].y}, -BodyOffsetRotation);
      // Loops over a copy of the shape list, so the walk does not depend on the body's own
      // container while its shapes are altered.
      for (const auto& shape : std::vector(body->shapes())) {
        // The stored angle is offset body minus part: 90 against 30 degrees stores 60, and the
        // shape is turned by -60 to look the same in the offset body's frame.
        shape->rotate(-BodyRotationList[i]);
        shape->translate(shift);
      }
      body->moveShapesTo(*offset);
    }
    offset->recomputeMass();
    offset->align();
    offset->setSpace(currentSpace);
  }
  destroy();
}

// Lets go of the linked parts without destroying them; an action that wants them gone does that
// first. The alive check makes a second call harmless, and clearing both timer flags stops the
// schedule and the time-out.
void VektPartActivator::destroy() {
  if (!alive) return;
  bodyList.clear();
  constraintList.clear();
  conditionList.clear();
  graphicList.clear();
  BodyOffsetList.clear();
  BodyRotationList.clear();
  BodyOffset.reset();
  pullToBody.reset();
  currentSpace = nullptr;
  ExternalInfo = nullptr;
  PlaySoundFunction_ = nullptr;
  interactionFilterChange = false;
  timeOutEnabled = false;
  VektPart::destroy();
}
