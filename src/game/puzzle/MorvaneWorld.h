// The folding puzzle of the level the physics world has just loaded: the
// parts' materials and snap logic, the pictures of the parts, hinges and
// silhouette, the scene scaled and centred, the parts moved to their start
// poses and hinged into a tree from the fixed root; then, frame by frame,
// damping and snapping, the completion test, the reveal and the hand-over to
// the game controller. One for the program's life.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/display/sprite.h"
#include "runtime/filters.h"
#include "runtime/pixel_buffer.h"
#include "store/NestedDataPool.h"
#include "store/SaveFileList.h"
#include "game/puzzle/HingeTree.h"
#include "world/VektMaterialBuilder.h"

namespace phys {
class Material;
}
class GameSaveFile;
class MorvaneBackPart;
class MorvaneBody;
class MorvaneConnection;
class MorvaneGame;
class MorvanePart;
class PhysicsWorld;
class VektPartBody;
class VektPartList;

class MorvaneWorld {
 public:
  using MaterialPtr = std::shared_ptr<phys::Material>;
  static constexpr int kSlots = 64;

  // The game's progress record must exist: the filter sets are scaled by
  // its slot scales. The container is kept and not used.
  MorvaneWorld(std::shared_ptr<PhysicsWorld> PC, std::shared_ptr<GameSaveFile> GSF, MorvaneGame& game,
               std::shared_ptr<rt::Sprite> container, double gameScale);
  ~MorvaneWorld();
  MorvaneWorld(const MorvaneWorld&) = delete;
  MorvaneWorld& operator=(const MorvaneWorld&) = delete;

  // Per level, in this order: setupLevelBeforePhysics, the physics world's
  // loadLevel("level", slot, false), setupLevel, startLevel, update every
  // frame, clear.
  void setupLevelBeforePhysics();
  // levelNum is the play position, levelIndex the data slot.
  void setupLevel(int32_t levelNum = 0, int32_t levelIndex = 0);
  void startLevel();
  void update();
  void endLevel();
  void clear();
  // The game resumed: a release heard during the pause was ignored, so every
  // held part is let go now.
  void releaseHeldParts();

  MorvaneBackPart* getCompletionPart() const { return ZMBackPart.get(); }

  // The start-pose pool of a data slot ("Level" + slot + "Init").
  std::shared_ptr<NestedDataPool> getStartPoses(int32_t slot) const { return levelInitData.getItemData(slot); }
  int32_t getStartPoseCount() const { return static_cast<int32_t>(levelInitData.I.size()); }

  // The current level's puzzle objects, in body-list and joint-list order.
  const std::vector<std::unique_ptr<MorvaneBody>>& getBodies() const { return Bodies; }
  const std::vector<std::unique_ptr<MorvanePart>>& getParts() const { return SG; }
  const std::vector<std::unique_ptr<MorvaneConnection>>& getConnections() const { return SC; }
  ConnectionBranch* getRootBranch() const { return tree.root(); }
  MorvanePart* findPart(const VektPartBody& body) const;
  bool isLevelRunning() const { return levelRunning; }
  bool isEndLevelAnimationPlaying() const { return endLevelAnimationIsPlaying; }
  int32_t getCountdown() const { return waitUntilShowMenuCurrent; }
  const rt::FilterList& getSlotFilters(int32_t slot) const { return Filters.at(static_cast<size_t>(slot)); }
  double getDisplayScale() const { return displayScale; }

  MorvaneGame& ZMGame;

 private:
  void configGlobalPhysics();
  void initFilters();
  void adjustLevelPhysicsBeforeGraphics();
  void createLevelGraphics(int32_t levelIndex, double scale);
  void alignToCenter(double scale, double offsetX, double offsetY);
  void adjustLevelPhysicsAfterGraphics();
  void setupConnectionTree();
  bool slotHasStartPoses() const;
  void countDown();

  std::shared_ptr<rt::Sprite> container;
  std::shared_ptr<PhysicsWorld> PC;
  VektPartList* PList;
  std::shared_ptr<VektPartBody> Shape;
  MaterialPtr MSnapped, MDefault, MHeavy, MLight;
  double heavyDensityCoeff;
  double lightDensityCoeff;
  std::shared_ptr<GameSaveFile> GSF;
  VektMaterialBuilder MBuilder;
  std::unique_ptr<MorvaneBackPart> ZMBackPart;
  std::array<rt::FilterList, kSlots> Filters;
  rt::FilterList filters_shadow, filters_static, filters_snapped, filters_mouseOver, filters_mouseDown, filters_back;
  bool endLevelAnimationIsPlaying = false;
  bool waitFrame = false;
  int32_t waitUntilShowMenu;
  int32_t waitUntilShowMenuCurrent = 0;
  bool levelRunning = false;
  double globalFriction;
  double minSnapDis;
  double minSnapRot;
  double gameScale = 1;
  double displayScale = 1;
  SaveFileList levelInitData;
  std::vector<std::unique_ptr<MorvaneBody>> Bodies;
  std::map<const VektPartBody*, MorvanePart*> vektBodyToPart;
  std::vector<std::unique_ptr<MorvanePart>> SG;
  std::vector<std::unique_ptr<MorvaneConnection>> SC;
  rt::PixelBufferPtr bitmapFill;
  HingeTree tree;
};
