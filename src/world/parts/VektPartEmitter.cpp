/*
 * Turns a per-frame rate into bursts of particles and passes their records between a live list and
 * a pool. update runs updateEmit, gated by the condition, then updateParticles, which sorts ended
 * particles into retire (pool) or kill (gone). emit prefers a pooled record and falls back on
 * spawnNew, then gives either kind the same delay, velocity and impulses. The links and the space
 * must be set before anything can be emitted. The part list seen by the latest update is kept so
 * that destroy can reach the particles' parts.
 */
#include "world/parts/VektPartEmitter.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "app/AF.h"
#include "physics/body.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartList.h"
#include "world/defaults.h"
#include "world/parts/PartText.h"
#include "world/parts/VektPartCondition.h"

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

VektPartEmitter::VektPartEmitter(int32_t x, int32_t y) : VektPart(x, y) {}

VektPartEmitter::~VektPartEmitter() = default;

// A second load overwrites these settings with the defaults for missing keys; the ids are the
// exception. Counters and flags such as emitTime and oneTimeModeON are left alone.
void VektPartEmitter::loadSaveData(const codec::Value& data) {
  VektPart::loadSaveData(data);
  // A record without ids keeps the ones it had.
  if (std::vector<std::string> ids = vektparts::connectedIDs(data); !ids.empty()) cuid = std::move(ids);
  worldPartSubtype = data.textOr("subtype", "");
  emitSpeed = data.numberOr("ratePerFrame", 0);
  emitRegular = data.boolOr("regularRate", false);

  removeMode = data.textOr("removeMode", "");
  // NaN stands for a missing time-out, so it stays distinct from a stored 0.
  timeOutValue = data.numberOr("timeOutValue", std::numeric_limits<double>::quiet_NaN());
  emitToLayerNum = data.intOr("emitToLayerNum", 1);
  rotational = data.boolOr("rotational", false);
  particleRotation = data.numberOr("particleRotation", 0);
  particleRotationRandom = data.boolOr("particleRotationRandom", false);
  // Presence is kept apart from the value because a stored 0 is still passed on as a delay, while
  // a missing key leaves the particle's delay untouched.
  hasWaitBeforeDestroyTime = !data.get("waitBeforeDestroyTime").isAbsent();
  waitBeforeDestroyTime = data.intOr("waitBeforeDestroyTime", 0);
  copyVelocityFromBody = data.boolOr("copyVelocityFromBody", false);
  impulseValueX = data.numberOr("impulseValueX", 0);
  impulseValueY = data.numberOr("impulseValueY", 0);
  // Both bounds must be present, and a pair of zeros switches the random impulse off again below,
  // so emit skips its random draws.
  hasRandomImpulse =
      !data.get("randomImpulseValueMin").isAbsent() && !data.get("randomImpulseValueMax").isAbsent();
  randomImpulseValueMin = data.numberOr("randomImpulseValueMin", 0);
  randomImpulseValueMax = data.numberOr("randomImpulseValueMax", 0);
  if (randomImpulseValueMin == 0 && randomImpulseValueMax == 0) hasRandomImpulse = false;
}

void VektPartEmitter::createNew(const codec::Value& data, const VektPointList& /*points*/) { loadSaveData(data); }

std::string VektPartEmitter::getConnectedID(int32_t index) const {
  return vektparts::idAt(cuid, index);
}

// The exact type is tested before each static cast, since the cast itself checks nothing. A
// rejected link leaves the earlier pointer as it was.
void VektPartEmitter::assignPart(int32_t index, const VektPartPtr& part) {
  // A link of the wrong kind is dropped with an error trace; the level
  // still loads.
  const std::string linked = part ? part->toString() : std::string("null");
  if (index == 1) {
    if (AF::getClassFromObject(part) != typeid(VektPartBody)) {
      rt::trace("error: second part can only be VektPartBody: " + toString() + " links " + linked +
                "; the link is dropped");
      return;
    }
    BodyOffset = std::static_pointer_cast<VektPartBody>(part);
  } else if (index == 0) {
    if (AF::getClassFromObject(part) != typeid(VektPartCondition)) {
      rt::trace("error: " + linked + ", can't be assigned to VektPartEmitter: " + toString() + "; the link is dropped");
      return;
    }
    condition = std::static_pointer_cast<VektPartCondition>(part);
  } else {
    rt::trace("error: " + linked + ", can't connect more parts: " + toString() + "; the link is dropped");
  }
}

// Takes effect with the next emission. Particles already out are not moved to the new space here.
void VektPartEmitter::setSpace(phys::Space* space, bool /*force*/) { currentSpace = space; }

bool VektPartEmitter::update(VektPartList& partList) {
  currentVektPartList = &partList;
  if (alive) {
    // An emitter without a condition is always on. While the condition is false emitTime stands
    // still, but live particles are still updated and can end.
    if (!condition || condition->getState()) updateEmit(partList);
    updateParticles(partList);
  }
  return alive;
}

// Adds the rate to a running total and emits its whole part. At 0.25 per frame one particle comes
// every fourth frame; at 2.5 the first frame emits 2 and keeps 0.5, and the next reaches 3.0 and
// emits 3.
void VektPartEmitter::updateEmit(VektPartList& partList) {
  if (oneTimeModeON) return;
  emitTime += emitSpeed;
  // Written as a negated comparison so that a NaN total also returns here.
  if (!(emitTime >= 1)) return;
  const double n = std::floor(emitTime);
  for (double i = 0; i < n; ++i) emit(partList);
  // One-time mode stops after the first frame that reaches a whole particle, however many that
  // frame emits. From then on updateParticles waits for the list to run empty.
  if (removeMode == "oneTime") {
    oneTimeModeON = true;
    return;
  }
  // A regular rate drops the fraction, so the gaps stay equal: 0.4 per frame emits on every third
  // frame (1.2), where the carried 0.2 would shorten some gaps.
  emitTime = emitRegular ? 0 : emitTime - n;
}

void VektPartEmitter::emit(VektPartList& partList) {
  if (!currentSpace || worldObjectMissing) return;
  if (!BodyOffset || !BodyOffset->isAlive()) {
    rt::trace("can't emit, because emitter is not attached to any body");
    return;
  }
  std::shared_ptr<VektPartWorldObject> particle;
  // The pool is tried before the cap is checked. New records are made just when the pool is empty
  // and the live list is below the cap, so live and pooled records together stay within it.
  if (!deadParticles.empty()) {
    particle = deadParticles.back();
    deadParticles.pop_back();
    const VektPartBatchPtr& batch = particle->getDictionary();
    partList.resetPosition(batch->BList, batch->GList);
  } else if (particles.size() >= world::defaults::kMaxParticlesPerEmitter) {
    if (!capTraced)
      rt::trace("emitter " + toString() + " holds " + std::to_string(world::defaults::kMaxParticlesPerEmitter) +
                " particles and spawns no more until one ends");
    capTraced = true;
    return;
  }

  const auto& body = BodyOffset->getBody();
  // The body's turn is used only for a rotational emitter; otherwise particles and their fixed
  // impulse keep world directions.
  const double a = rotational ? body->rotation() : 0;
  const phys::Vec2 p = body->position();
  // A random turn of up to half a circle either way.
  const double r = particleRotationRandom ? -kPi + 2 * kPi * AF::randomMinMax(0, 1) : 0;
  // The angles are summed in radians and handed on in degrees: a body turned by pi / 2 with no
  // other rotation gives 90.
  const double theta = (a + particleRotation + r) * 180 / kPi;

  if (!particle) {
    particle = spawnNew(partList, p.x, p.y, theta);
    if (!particle) return;
  } else {
    // A pooled particle was taken off the main lists and out of the space by retire, so both are
    // undone here, after its parts have been placed. Its end condition is restarted too, or it
    // would carry over the one that has already run out.
    const VektPartBatchPtr& batch = particle->getDictionary();
    partList.applyCustomModify(batch->BList, batch->GList, p.x, p.y, theta);
    partList.addDictionaryPartsToMainLists(*batch);
    partList.setDictionarySpace(*batch, currentSpace);
    if (removeMode == "animationEnd")
      particle->resetAnimationEndUpdate();
    else if (removeMode == "timeOut")
      particle->resetTimeOut();
  }

  if (hasWaitBeforeDestroyTime) particle->setDeathDelay(waitBeforeDestroyTime);
  if (copyVelocityFromBody) particle->setVelocity(body->velocity());
  // The impulse turns with the body alone; particleRotation and the random turn affect the
  // placing, not this direction.
  if (impulseValueX != 0 || impulseValueY != 0)
    particle->applyImpulse(phys::rotated({impulseValueX, impulseValueY}, a));
  if (hasRandomImpulse) {
    // The strength lies between the bounds and the direction anywhere on the circle: bounds 2 and
    // 6 with a draw of 0.5 give 4.
    const double m = randomImpulseValueMin + (randomImpulseValueMax - randomImpulseValueMin) * AF::randomMinMax(0, 1);
    const double phi = 2 * kPi * AF::randomMinMax(0, 1);
    particle->applyImpulse(phys::rotated({m, 0}, phi));
  }
  particles.push_back(particle);
}

std::shared_ptr<VektPartWorldObject> VektPartEmitter::spawnNew(VektPartList& partList, double x, double y,
                                                               double degrees) {
  // Loading by name can throw. The flag set in the handler makes emit return at once from then on,
  // so the load is not tried again every frame.
  try {
    partList.loadWorldObject(worldPartSubtype, x, y, degrees, emitToLayerNum);
  } catch (const rt::Error& error) {
    // Level data that names a missing world object: say so once and let the
    // level go on without this emitter's particles.
    rt::trace(std::string(error.what()) + " (" + toString() + "); the emitter stops emitting");
    worldObjectMissing = true;
    return nullptr;
  }
  auto particle = std::make_shared<VektPartWorldObject>();
  // The record takes its copy of the load list right after the load, while that list still
  // describes this particle.
  particle->setDictionary(partList.getLoadListCopy());
  partList.addToSpace(currentSpace);
  if (removeMode == "animationEnd")
    particle->setAnimationEndUpdate();
  else if (removeMode == "timeOut")
    particle->setTimeOut(timeOutValue);
  particle->addBodyForCheckingIfAlive();
  return particle;
}

void VektPartEmitter::updateParticles(VektPartList& partList) {
  // Tested before the loop, so a one-time emitter ends on the update after its last particle has
  // gone.
  if (particles.empty() && oneTimeModeON) {
    destroy();
    return;
  }
  for (size_t i = 0; i < particles.size();) {
    // A shared pointer of its own keeps the record alive after the erase below. The index stays
    // put on an erase because the next particle slides into the slot.
    const std::shared_ptr<VektPartWorldObject> particle = particles[i];
    if (particle->update()) {
      ++i;
      continue;
    }
    particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
    // A particle that has ended but is still alive can be used again; a dead one has lost its body
    // and is destroyed.
    if (particle->isAlive())
      retire(partList, particle);
    else
      kill(partList, *particle);
  }
}

// The parts are kept, but leave the space and the main lists so that they are neither simulated
// nor updated while pooled.
void VektPartEmitter::retire(VektPartList& partList, const std::shared_ptr<VektPartWorldObject>& particle) {
  partList.setDictionarySpace(*particle->getDictionary(), nullptr);
  partList.removeDictionaryPartsFromMainLists(*particle->getDictionary());
  deadParticles.push_back(particle);
}

void VektPartEmitter::kill(VektPartList& partList, VektPartWorldObject& particle) {
  if (particle.getDictionary()) partList.destroyPartsInDictionary(*particle.getDictionary());
  particle.destroy();
}

// Pooled particles are on no main list, so they must be destroyed here along with the live ones.
// The part list pointer is cleared after the loop because the loop needs it; before the first
// update it is null and just the records are destroyed.
void VektPartEmitter::destroy() {
  if (!alive) return;
  for (auto* list : {&particles, &deadParticles}) {
    for (const auto& particle : *list) {
      if (currentVektPartList && particle->getDictionary())
        currentVektPartList->destroyPartsInDictionary(*particle->getDictionary());
      particle->destroy();
    }
    list->clear();
  }
  currentVektPartList = nullptr;
  condition.reset();
  BodyOffset.reset();
  currentSpace = nullptr;
  VektPart::destroy();
}
