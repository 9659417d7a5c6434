/*
 * Answers, once per update, whether a set of linked bodies, joints, keys and other conditions
 * meets its test. Parts are assigned first, then finishAssign picks the test methods that fit them
 * and reads the thresholds; setSpace has an effect only after that, since it serves the break
 * listener made there. update runs the tests, each of which passes its members through runTest,
 * and may then ask a host function to confirm. The same pass reports to the host, by member as
 * tests find hits and once at the end, and plays the sound.
 */
#include "world/parts/VektPartCondition.h"

#include <cmath>
#include <limits>
#include <typeindex>

#include "app/AF.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/parts/PartText.h"
#include "world/parts/VektPartKey.h"

namespace {
// NaN makes every ordered comparison false, so a threshold that was never stored is met by no
// member.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// A number key when stored, else unset.
double thresholdOf(const codec::Value& data, const char* key) {
  const codec::Value v = data.get(key);
  return v.isAbsent() ? kUnset : v.toNumber();
}

// A dotted host path: the host's functions are named by their full path or
// by its last name.
const VektExternalInfo::Function* findHostFunction(const VektExternalInfo* host, const codec::Value& path) {
  if (!host || !path.isString()) return nullptr;
  const std::string text = path.asString();
  // The full path wins over the short name: "game.hooks.onHit" is looked up whole, and only then
  // as "onHit".
  if (const auto* f = host->findCall(text)) return f;
  return host->findCall(vektparts::split(text, '.').back());
}
}  // namespace

VektPartCondition::VektPartCondition(int32_t x, int32_t y)
    : VektPart(x, y),
      crushFactor(kUnset),
      totalContactsImpulse(kUnset),
      distanceFromInit(kUnset),
      velocityWithAngularVelocityRatio(kUnset) {}

VektPartCondition::~VektPartCondition() {
  // The listener's callback holds a raw pointer to this condition, so it must leave the space
  // before the condition goes away.
  if (constraintListener) constraintListener->setSpace(nullptr);
}

void VektPartCondition::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}

void VektPartCondition::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  const std::vector<std::string> ids = vektparts::connectedIDs(saveData);
  cuid.insert(cuid.end(), ids.begin(), ids.end());
}

int32_t VektPartCondition::getConnectedIDCount() const { return static_cast<int32_t>(cuid.size()); }

std::string VektPartCondition::getConnectedID(int32_t index) const {
  return vektparts::idAt(cuid, index);
}

void VektPartCondition::assignPart(int32_t /*index*/, const VektPartPtr& part) {
  // Parts are sorted by exact class, and a kind not named here is ignored.
  const std::type_index kind = AF::getClassFromObject(part);
  if (kind == typeid(VektPartBody)) {
    BodyList.push_back(std::static_pointer_cast<VektPartBody>(part));
  } else if (kind == typeid(VektPartConstraint)) {
    ConstraintList.push_back(std::static_pointer_cast<VektPartConstraint>(part));
    // Grows in step with ConstraintList, so that one index serves both.
    ConstraintAlive.push_back(true);
  } else if (kind == typeid(VektPartCondition)) {
    ConditionList.push_back(std::static_pointer_cast<VektPartCondition>(part));
  } else if (kind == typeid(VektPartKey)) {
    KeyList.push_back(std::static_pointer_cast<VektPartKey>(part));
  }
}

std::optional<std::vector<std::string>> VektPartCondition::getIDPathList() const {
  // The key holds a path of ids separated by spaces, not a number; the part it leads to comes back
  // through assignExternalObject.
  const codec::Value path = saveData.get("positionXLowerThan");
  if (path.isAbsent()) return std::nullopt;
  return vektparts::split(path.toText(), ' ');
}

void VektPartCondition::assignExternalObject(const VektPartPtr& part) {
  if (AF::getClassFromObject(part) == typeid(VektPartBody)) externalObject = std::static_pointer_cast<VektPartBody>(part);
}

void VektPartCondition::finishAssign() {
  // The order of these pushes is the order in which update runs the tests, and a settled answer
  // skips the later ones. Each call appends, so this runs once, after the parts are assigned.
  if (!ConditionList.empty()) stateUpdate.push_back(&VektPartCondition::updateCondition);
  if (!KeyList.empty()) stateUpdate.push_back(&VektPartCondition::updateKey);
  const std::string subtype = getSubtypeText();
  if (subtype == "JointBreak" && !ConstraintList.empty()) {
    stateUpdate.push_back(&VektPartCondition::updateJointBreak);
    constraintListener = std::make_unique<phys::BreakListener>(
        [this](const std::shared_ptr<phys::Joint>& joint) { constraintBreakHandler(joint); }, 0);
  } else if (!BodyList.empty()) {
    if (subtype == "CollisionAny") stateUpdate.push_back(&VektPartCondition::updateCollisionAny);
    if (subtype == "CrushFactor") stateUpdate.push_back(&VektPartCondition::updateCrushFactor);
    if (subtype == "TotalContactsImpulse") stateUpdate.push_back(&VektPartCondition::updateTotalContactsImpulse);
    if (subtype == "DistanceFromInit") stateUpdate.push_back(&VektPartCondition::updateDistanceFromInit);
    if (subtype == "VelocityWithAngularVelocityRatio")
      stateUpdate.push_back(&VektPartCondition::updateVelocityWithAngularVelocityRatio);
  }
  // Registered only when the object exists, which is why updatePositionXLowerThan can use
  // externalObject without a null check.
  if (subtype == "PositionXLowerThan" && externalObject)
    stateUpdate.push_back(&VektPartCondition::updatePositionXLowerThan);

  crushFactor = thresholdOf(saveData, "crushFactor");
  totalContactsImpulse = thresholdOf(saveData, "totalContactsImpulse");
  distanceFromInit = thresholdOf(saveData, "distanceFromInit");
  velocityWithAngularVelocityRatio = thresholdOf(saveData, "velocityWithAngularVelocityRatio");
  selfDestructOnTrue = saveData.get("selfDestructOnTrue").toBoolean();
  if (const codec::Value sound = saveData.get("playSoundOnTrue"); !sound.isAbsent()) playSoundOnTrue = sound.toText();
  const codec::Value type = saveData.get("conditionType");
  all = type.isString() && type.asString() == "All";
  const codec::Value equal = saveData.get("isEqualTo");
  // Only a true boolean or the number 1 counts. Anything else, an absent key included, makes a
  // member match when its test is false.
  equalTo = (equal.isBoolean() && equal.asBool()) || (equal.isNumber() && equal.asNumber() == 1);
}

void VektPartCondition::setExternalCalls(const VektExternalInfo* externalInfo) {
  if (saveData.get("useExternalConditionCalls").toBoolean()) {
    const codec::Value idPath = saveData.get("externalCallGetID");
    // The id is fetched once, here, and reused for each later question. When the path names no
    // host function, the stored value itself serves as the id.
    if (const auto* getID = findHostFunction(externalInfo, idPath))
      externalCallID = (*getID)({});
    else
      externalCallID = idPath;
    const codec::Value conditionPath = saveData.get("externalCallGetCondition");
    if (const auto* getCondition = findHostFunction(externalInfo, conditionPath)) {
      externalCallGetCondition = *getCondition;
      // Set only when the function was found, so update never calls an empty one; otherwise the
      // condition's own tests decide.
      useExternalCondition = true;
    } else {
      rt::trace("error: function is not found:" + conditionPath.toText() + " (" + toString() +
                "); the condition answers by itself");
    }
  }
  if (const codec::Value sendFlag = saveData.get("sendInformation"); saveData.has("sendInformation")) {
    if (const auto* sendTo = findHostFunction(externalInfo, saveData.get("externalCallSend"))) {
      externalCallSend = *sendTo;
      // The key's presence leads to the lookup, but its value decides: a stored false finds the
      // function and still sends nothing.
      externalSend = sendFlag.toBoolean();
      const codec::Value argument = saveData.get("useArgument");
      useArgumentIsState = argument.isString() && argument.asString() == "conditionState";
      if (!useArgumentIsState && !argument.isAbsent()) useArgument = argument.toText();
    } else {
      rt::trace("error: function do not exist: " + saveData.get("externalCallSend").toText() + " (" + toString() +
                "); the condition sends nothing");
    }
  }
}

void VektPartCondition::setPlaySoundFunction(const PlaySoundFunction& playSound) { PlaySoundFunction_ = playSound; }

double VektPartCondition::getPriority() const {
  const codec::Value p = saveData.get("priority");
  // NaN stands for no priority, and since NaN is unequal even to itself, a caller has to test for
  // it explicitly.
  return p.isAbsent() ? kUnset : p.toNumber();
}

void VektPartCondition::setSpace(phys::Space* space, bool force) {
  if (!constraintListener) return;
  // The first space stays unless force is given. A forced null detaches the listener.
  if (!constraintListener->space()) {
    constraintListener->setSpace(space);
  } else if (force) {
    constraintListener->setSpace(space);
  }
}

bool VektPartCondition::update() {
  if (!alive) return false;
  // The destruction waits for the update after the one that turned true, so that other parts can
  // still read the true state in between.
  if (state && selfDestructOnTrue) {
    destroy();
    return false;
  }
  // Starting from all gives the answer for a condition with no tests: true under "All", false
  // otherwise. The loop only has to look for the one result that overturns it.
  state = all;
  for (Test test : stateUpdate) {
    const bool result = (this->*test)();
    if (all && !result) {
      state = false;
      break;
    }
    if (!all && result) {
      state = true;
      break;
    }
  }
  // The host is asked only when the condition's own tests hold, so it can turn true into false but
  // never false into true.
  if (state && useExternalCondition) state = externalCallGetCondition({externalCallID}).toBoolean();
  // Comes after the host's answer, so that the state sent is the final one for this update.
  if (externalSend) frameSends();
  if (state && !playSoundOnTrue.empty() && PlaySoundFunction_) PlaySoundFunction_({codec::Value(playSoundOnTrue)});
  return true;
}

bool VektPartCondition::runTest(size_t count, const Member& member) {
  for (size_t i = 0; i < count; ++i) {
    // A member counts when its result equals equalTo, so a test can also look for false. For three
    // joints with alive flags true, false, true and equalTo false, the second matches: without
    // "All" that gives true, while under "All" the first already gives false. An empty list
    // returns all. Members after the deciding one are not tested, so they send nothing in this
    // pass.
    const bool matches = member(i) == equalTo;
    if (all && !matches) return false;
    if (!all && matches) return true;
  }
  return all;
}

bool VektPartCondition::updateCondition() {
  return runTest(ConditionList.size(), [this](size_t i) { return ConditionList[i]->getState(); });
}

bool VektPartCondition::updateKey() {
  return runTest(KeyList.size(), [this](size_t i) { return KeyList[i]->getState(); });
}

void VektPartCondition::markJointBroken(size_t i) {
  // The flag drops before the send, and both callers check it first, so a joint found by the
  // listener and again by the poll is reported once.
  ConstraintAlive[i] = false;
  tryExternalSend(*ConstraintList[i]);
}

bool VektPartCondition::updateJointBreak() {
  // This poll catches joints whose part has ended without a break event. It covers the whole list
  // before runTest, which may stop early.
  for (size_t i = 0; i < ConstraintList.size(); ++i)
    if (ConstraintAlive[i] && !ConstraintList[i]->isAlive()) markJointBroken(i);
  // The cast turns the vector's bit proxy into a plain bool.
  return runTest(ConstraintList.size(), [this](size_t i) { return static_cast<bool>(ConstraintAlive[i]); });
}

void VektPartCondition::constraintBreakHandler(const std::shared_ptr<phys::Joint>& joint) {
  if (!alive) return;
  // Runs when the listener fires, outside update; it only records the break, and the state follows
  // when the joint test next runs.
  for (size_t i = 0; i < ConstraintList.size(); ++i)
    if (ConstraintAlive[i] && ConstraintList[i]->getConstraint() == joint) markJointBroken(i);
}

phys::Body* VektPartCondition::activeBody(size_t i, bool sleepOk) const {
  const auto& part = BodyList[i];
  if (!part->isAlive() || !part->getBody()) return nullptr;
  phys::Body* body = part->getBody().get();
  // A body outside a space yields null, like one that has ended, and a sleeping one does too
  // unless sleepOk. The pointer is borrowed from the part and is meant for immediate use only.
  if (!body->space()) return nullptr;
  if (!sleepOk && body->isSleeping()) return nullptr;
  return body;
}

bool VektPartCondition::updateCollisionAny() {
  return runTest(BodyList.size(), [this](size_t i) {
    phys::Body* body = activeBody(i, true);
    if (!body) return false;
    // Sleeping bodies are let through above so that the save data can decide for them; this answer
    // sends nothing to the host.
    if (body->isSleeping()) return saveData.get("sleepingCountsAsCollision").toBoolean();
    const bool colliding = body->isTouching(phys::ContactKind::Collision);
    if (colliding) tryExternalSend(*BodyList[i]);
    return colliding;
  });
}

bool VektPartCondition::updateCrushFactor() {
  return runTest(BodyList.size(), [this](size_t i) {
    phys::Body* body = activeBody(i, false);
    // The comparison is strict, and a null body counts as not over. The send follows this raw
    // result, whatever equalTo makes of it afterwards.
    const bool over = body && body->crushFactor() > crushFactor;
    if (over) tryExternalSend(*BodyList[i]);
    return over;
  });
}

bool VektPartCondition::updateTotalContactsImpulse() {
  return runTest(BodyList.size(), [this](size_t i) {
    phys::Body* body = activeBody(i, false);
    const bool over = body && body->totalContactImpulse().length() > totalContactsImpulse;
    if (over) tryExternalSend(*BodyList[i]);
    return over;
  });
}

bool VektPartCondition::updateDistanceFromInit() {
  return runTest(BodyList.size(), [this](size_t i) {
    phys::Body* body = activeBody(i, false);
    if (!body) return false;
    const rt::Point p = body->position();
    const rt::Point start = BodyList[i]->getBodyInitPosition();
    // Reaching the distance exactly is enough here, unlike the strict comparisons of the crush and
    // impulse tests.
    const bool moved = AF::distance(p.x - start.x, p.y - start.y) >= distanceFromInit;
    if (moved) tryExternalSend(*BodyList[i]);
    return moved;
  });
}

bool VektPartCondition::updateVelocityWithAngularVelocityRatio() {
  return runTest(BodyList.size(), [this](size_t i) {
    const auto& part = BodyList[i];
    // activeBody is not used, so a sleeping body, or one outside a space, is tested as well.
    if (!part->isAlive() || !part->getBody()) return false;
    const auto& body = part->getBody();
    // Without spin there is no ratio.
    const double w = body->angularVelocity();
    if (w == 0) return false;
    const rt::Point v = body->velocity();
    const double r = AF::distance(v.x, v.y) / w;
    const double m = velocityWithAngularVelocityRatio;
    // The ratio takes the sign of the spin, so the threshold's sign picks the direction. Speed 10
    // and spin -2 give r = -5, which is within m = -6 but not within m = 6. A body that spins in
    // place has ratio 0 and is within any stored threshold.
    const bool within = m >= 0 ? (0 <= r && r <= m) : (m <= r && r <= 0);
    if (within) tryExternalSend(*part);
    return within;
  });
}

bool VektPartCondition::updatePositionXLowerThan() {
  return runTest(BodyList.size(), [this](size_t i) {
    const auto& part = BodyList[i];
    if (!part->isAlive() || !part->getBody() || !externalObject->isAlive() || !externalObject->getBody()) return false;
    return part->getBody()->position().x < externalObject->getBody()->position().x;
  });
}

void VektPartCondition::send(const std::vector<codec::Value>& arguments) const {
  if (externalCallSend) externalCallSend(arguments);
}

void VektPartCondition::tryExternalSend(const VektPart& member) {
  if (!externalSend) return;
  // Only the arguments that describe a single member are handled here; the rest belong to
  // frameSends, so no argument is sent by both.
  if (useArgument == "partName") send({codec::Value(member.getName())});
  else if (useArgument == "partGroupName") send({codec::Value(member.getGroupName())});
  else if (useArgument == "partSubtype") send({member.getSubtype()});
}

void VektPartCondition::frameSends() {
  if (useArgumentIsState) {
    // The state goes out on each update, true or false; the other arguments below are sent only
    // while it is true.
    send({codec::Value(state)});
    return;
  }
  if (!state) return;
  if (useArgument == "ownerSubtype") {
    if (auto owner = getWorldObjectOwner()) send({owner->getSubtype()});
    return;
  }
  // The body values come from the first linked body alone, whichever member made the condition
  // true.
  if (BodyList.empty() || !BodyList[0]->isAlive() || !BodyList[0]->getBody()) return;
  const auto& body = BodyList[0]->getBody();
  const rt::Point v = body->velocity();
  if (useArgument == "bodyPositionXY") send({body->position().x, body->position().y});
  else if (useArgument == "bodyRotation") send({body->rotation()});
  else if (useArgument == "bodyIsSleeping") send({body->isSleeping()});
  else if (useArgument == "bodyVelocity") send({AF::distance(v.x, v.y)});
  else if (useArgument == "bodyAngularVelocity") send({body->angularVelocity()});
}

void VektPartCondition::destroy() {
  if (!alive) return;
  // The listener goes first, because its callback walks the lists cleared below. Clearing
  // ConditionList also drops shared ownership, without which two conditions that name each other
  // would keep each other in memory.
  if (constraintListener) constraintListener->setSpace(nullptr);
  constraintListener.reset();
  BodyList.clear();
  KeyList.clear();
  ConstraintList.clear();
  ConditionList.clear();
  ConstraintAlive.clear();
  stateUpdate.clear();
  externalObject.reset();
  externalCallGetCondition = nullptr;
  externalCallSend = nullptr;
  useExternalCondition = false;
  externalSend = false;
  PlaySoundFunction_ = nullptr;
  VektPart::destroy();
}
