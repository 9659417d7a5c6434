// Spawns copies of a world object (particles) at the body it sits on, at a
// rate per frame while its condition holds, and ends them by animation end,
// time-out or the death of their first body. Ended particles whose body
// still lives wait in a last-in-first-out pool and are placed again instead
// of being loaded anew. The emitter owns its particle records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/value.h"
#include "world/VektPart.h"
#include "world/VektPartWorldObject.h"

namespace phys {
class Space;
}
class VektPartBody;
class VektPartCondition;
class VektPartList;

class VektPartEmitter : public VektPart {
 public:
  VektPartEmitter(int32_t x, int32_t y);
  ~VektPartEmitter() override;
  const char* getClassName() const override { return "VektPartEmitter"; }

  void loadSaveData(const codec::Value& saveData) override;
  void destroy() override;

  // --- part protocol ------------------------------------------------------
  // The points are ignored.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  int32_t getConnectedIDCount() const { return static_cast<int32_t>(cuid.size()); }
  // "" past the end: no link.
  std::string getConnectedID(int32_t index) const;
  // 0: the enabling condition; 1: the body it sits on.
  void assignPart(int32_t index, const VektPartPtr& part);
  // Does nothing.
  void finishAssign() {}
  void setSpace(phys::Space* space, bool force = false);
  bool update(VektPartList& partList);

  // For tests and the benchmark.
  size_t getParticleCount() const { return particles.size(); }
  size_t getPooledParticleCount() const { return deadParticles.size(); }
  const std::vector<std::shared_ptr<VektPartWorldObject>>& getParticles() const { return particles; }
  const std::vector<std::shared_ptr<VektPartWorldObject>>& getPooledParticles() const { return deadParticles; }

 private:
  void updateEmit(VektPartList& partList);
  void emit(VektPartList& partList);
  std::shared_ptr<VektPartWorldObject> spawnNew(VektPartList& partList, double x, double y, double degrees);
  void updateParticles(VektPartList& partList);
  void retire(VektPartList& partList, const std::shared_ptr<VektPartWorldObject>& particle);
  void kill(VektPartList& partList, VektPartWorldObject& particle);

  std::string worldPartSubtype;
  std::shared_ptr<VektPartCondition> condition;
  std::shared_ptr<VektPartBody> BodyOffset;
  double emitSpeed = 0;
  double emitTime = 0;
  bool emitRegular = false;
  phys::Space* currentSpace = nullptr;
  bool oneTimeModeON = false;
  VektPartList* currentVektPartList = nullptr;
  std::vector<std::shared_ptr<VektPartWorldObject>> particles;
  std::vector<std::shared_ptr<VektPartWorldObject>> deadParticles;
  std::vector<std::string> cuid;

  // Read once from the save data: the spawn step runs every frame.
  std::string removeMode;
  double timeOutValue = 0;
  int32_t emitToLayerNum = 1;
  bool rotational = false;
  double particleRotation = 0;
  bool particleRotationRandom = false;
  bool hasWaitBeforeDestroyTime = false;
  int32_t waitBeforeDestroyTime = 0;
  bool copyVelocityFromBody = false;
  double impulseValueX = 0;
  double impulseValueY = 0;
  bool hasRandomImpulse = false;
  double randomImpulseValueMin = 0;
  double randomImpulseValueMax = 0;

  // Traced once each; a missing world object also stops the spawning.
  bool worldObjectMissing = false;
  bool capTraced = false;
};
