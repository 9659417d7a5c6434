// The physics scene of the program: one space for every level, the eleven
// layer sprites under the view transform, the level's parts in one part
// list, the fixed-step frame that drives every kind in a fixed order, and
// the pointer drag with the keyboard relay to the key parts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/value.h"
#include "physics/space.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/geometry.h"
#include "world/VektMaterialList.h"
#include "world/VektPartList.h"
#include "world/VektTypes.h"

class GameSaveFile;
class GraphicAssetList;

class PhysicsWorld {
 public:
  using PlaySoundFunction = ::PlaySoundFunction;

  // container must already be on the stage: the world listens to the stage
  // through it. The sound hook is kept only together with a host record.
  PhysicsWorld(std::shared_ptr<rt::Sprite> container, std::shared_ptr<GameSaveFile> GSF,
               codec::Value ExternalInfo = codec::Value::null(), PlaySoundFunction playSound = {},
               double gameScale = 1);
  PhysicsWorld(std::shared_ptr<rt::Sprite> container, std::shared_ptr<GameSaveFile> GSF,
               std::shared_ptr<const VektExternalInfo> ExternalInfo, PlaySoundFunction playSound = {},
               double gameScale = 1);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  std::shared_ptr<rt::Sprite> container;
  double gameScale = 1;
  double levelScale = 1;
  double extraX = 0;
  double extraY = 0;

  void enable() { enabled = true; }
  // Clears the level, then switches off.
  void disable();
  bool isEnabled() const { return enabled; }
  // Loads, links and starts the level of that data slot, then runs one
  // whole frame. Only "level" part lists exist; useBackground is ignored.
  void loadLevel(const std::string& type = "level", int32_t index = 0, bool useBackground = true);
  void clearLevel();
  // One frame: nothing unless enabled and a level runs.
  void update();
  // No space step and no key update until the next loadLevel.
  void freezePhysics() { physicsFreezed = true; }
  bool isPhysicsFrozen() const { return physicsFreezed; }
  bool isRunning() const { return running; }
  void setLevelScale(double scale);
  void setGravity(double y = 600);
  void setVelocityIterations(int32_t v);
  void setPositionIterations(int32_t v);

  // Layers 1 to 5 (1 on top) and the back layers 21 to 26 (21 nearest);
  // any other number is a range error.
  std::shared_ptr<rt::Sprite> getLayerSprite(int32_t layerNum) const;
  phys::Space& getSpace() { return space; }
  VektPartList& getVektPartList() { return PList; }
  VektMaterialList& getMaterialMirror() { return MList; }
  const std::shared_ptr<rt::Sprite>& getContainer() const { return container; }
  const LayerLinks& getLayerLinks() const { return Layers; }
  const Corners& getCorners() const { return CornersByLayer; }

  // The view: world to layer-container coordinates, its inverse, the
  // stage's corners in world coordinates, and the last camera matrix.
  const rt::Matrix& getViewMatrix() const { return viewMatrix; }
  const rt::Matrix& getViewMatrixInverse() const { return viewMatrixInverse; }
  const rt::Point& getViewCorner1() const { return *viewCorner1; }
  const rt::Point& getViewCorner2() const { return *viewCorner2; }
  const std::optional<rt::Matrix>& getCameraMatrix() const { return cameraMatrix; }

  // Pointer drag.
  void enableMouseDrag();
  void disableMouseDrag();
  bool isMouseDragEnabled() const { return mouseDragEnabled; }
  const std::shared_ptr<phys::Joint>& getMouseDragJoint() const { return mouseDragJoint; }
  const std::shared_ptr<phys::Body>& getFingerBody() const { return fingerBody; }
  double getFingerRadius() const { return fingerRadius; }
  const rt::Point& getMousePoint() const { return mousePoint; }

  // The part list's graphics helpers.
  void showAndPlayGraphics(const std::string& subtype = "", const std::string& name = "",
                           const std::string& groupName = "", bool destroyOnLastFrame = false,
                           bool stopAnimation = false);
  void stopAllGraphicsAnimations();
  void playGraphicsAnimations(const std::string& subtype = "", const std::string& name = "",
                              const std::string& groupName = "");

 private:
  void setFingerBody(double scale);
  void updateFinger();
  void mouseDownHandler(rt::MouseEvent& event);
  void mouseUpHandler();
  void stageUnfocusEvent();
  void updateMouseDrag();
  // Lets go of the held body and forgets it.
  void releaseGrab();
  void updateTransform(const rt::Matrix& M);
  rt::Point pointerInContainer() const;
  // Whether the press landed on something drawn above the play field.
  bool isTakenAbove(const rt::MouseEvent& event) const;

  std::shared_ptr<GameSaveFile> GSF;
  std::shared_ptr<GraphicAssetList> GAL;
  std::shared_ptr<GraphicAssetList> GALTextures;
  std::shared_ptr<const VektExternalInfo> ExternalInfo;
  PlaySoundFunction PlaySound;

  bool enabled = false;
  bool running = false;
  bool physicsFreezed = false;
  bool mouseDragEnabled = false;

  int32_t stageWidth = 640;
  int32_t stageHeight = 480;

  phys::Space space;
  int32_t velocityIterations = 10;
  int32_t positionIterations = 10;
  VektPartList PList;
  VektMaterialList MList;

  std::shared_ptr<phys::Joint> mouseDragJoint;
  std::shared_ptr<phys::Body> fingerBody;
  double fingerRadius = 0;
  rt::Point mousePoint;

  std::shared_ptr<rt::Sprite> layerContainer;
  std::vector<std::shared_ptr<rt::Sprite>> LayerTopList;
  std::vector<std::shared_ptr<rt::Sprite>> LayerBackList;
  std::vector<double> LayerBackSpeedRatioX;
  std::vector<double> LayerBackSpeedRatioY;
  std::vector<double> LayerBackZoomRatio;
  LayerLinks Layers;
  Corners CornersByLayer;

  rt::Matrix viewMatrix;
  rt::Matrix viewMatrixInverse;
  std::shared_ptr<rt::Point> viewCorner1 = std::make_shared<rt::Point>();
  std::shared_ptr<rt::Point> viewCorner2 = std::make_shared<rt::Point>();
  std::optional<rt::Matrix> cameraMatrix;

  rt::ScopedListener keyDownListener;
  rt::ScopedListener keyUpListener;
  rt::ScopedListener deactivateListener;
  rt::ScopedListener mouseDownListener;
  rt::ScopedListener mouseUpListener;
};
