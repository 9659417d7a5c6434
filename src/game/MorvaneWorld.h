// STAND-IN for the puzzle world, to be replaced behind the same names: it
// loads the start-pose list of every data slot when it is made, as the
// puzzle does, and plays nothing yet: its level set-up and update do
// nothing. It offers no concept pictures to the loader.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/sprite.h"
#include "store/NestedDataPool.h"
#include "store/SaveFileList.h"

class GameSaveFile;
class MorvaneGame;
class PhysicsWorld;

class MorvaneWorld {
 public:
  MorvaneWorld(std::shared_ptr<PhysicsWorld> PC, std::shared_ptr<GameSaveFile> GSF, MorvaneGame& game,
               std::shared_ptr<rt::Sprite> container, double scale);

  void setupLevelBeforePhysics() {}
  // A play position and its data slot.
  void setupLevel(int32_t /*levelNumber*/, int32_t /*levelIndex*/) {}
  void startLevel() {}
  void update() {}
  void clear() {}

  // The start-pose pool of a data slot ("Level" + slot + "Init").
  std::shared_ptr<NestedDataPool> getStartPoses(int32_t slot) const { return levelInitData.getItemData(slot); }
  int32_t getStartPoseCount() const { return static_cast<int32_t>(levelInitData.I.size()); }

 private:
  std::shared_ptr<PhysicsWorld> PC;
  std::shared_ptr<GameSaveFile> GSF;
  MorvaneGame& ZMGame;
  std::shared_ptr<rt::Sprite> container;
  double scale;
  SaveFileList levelInitData;
};
