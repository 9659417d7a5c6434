// STAND-IN for the world host, to be replaced by the physics world and part
// framework behind the same names: it offers what the game frame and the
// stand-in game controller use of it. It makes the one space, the drag
// joint, the finger body and the eleven layer sprites, scales its container
// and listens to the stage, but loads no parts; a level's frame only steps
// the space.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codec/value.h"
#include "physics/space.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"

class GameSaveFile;
class GraphicAssetList;
class MaterialList;

class PhysicsWorld {
 public:
  // The host's sound hook of conditions and activators: a sound name and,
  // depending on the caller, more arguments.
  using PlaySoundFunction = std::function<void(const std::vector<codec::Value>& arguments)>;

  // container must already be on the stage: the world listens to the stage's
  // keys and focus through it. The play-sound hook is kept only together
  // with an external-information record.
  PhysicsWorld(std::shared_ptr<rt::Sprite> container, std::shared_ptr<GameSaveFile> GSF,
               codec::Value ExternalInfo = codec::Value::null(), PlaySoundFunction playSound = {},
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
  void disable();
  bool isEnabled() const { return enabled; }
  // Stand-in: starts a level's frame without parts.
  void loadLevel(const std::string& type = "level", int32_t index = 0, bool useBackground = true);
  void clearLevel();
  // One fixed step of 1 / fps seconds while enabled and running.
  void update();
  void freezePhysics() { physicsFreezed = true; }
  void setLevelScale(double scale);
  void setGravity(double y = 600);

  // Layers 1 to 5 (1 on top) and the back layers 21 to 26; any other number
  // is a range error.
  std::shared_ptr<rt::Sprite> getLayerSprite(int32_t layerNum) const;
  phys::Space& getSpace() { return space; }
  const std::shared_ptr<rt::Sprite>& getContainer() const { return container; }

  void enableMouseDrag() { mouseDragEnabled = true; }
  void disableMouseDrag() { mouseDragEnabled = false; }
  bool isMouseDragEnabled() const { return mouseDragEnabled; }
  const std::shared_ptr<phys::Joint>& getMouseDragJoint() const { return mouseDragJoint; }
  double getFingerRadius() const { return fingerRadius; }
  bool isRunning() const { return running; }
  // Keys held down, as the stage reported them; a focus loss releases them.
  bool isKeyDown(uint32_t keyCode) const;

 private:
  void buildFingerBody();

  std::shared_ptr<GameSaveFile> GSF;
  std::shared_ptr<GraphicAssetList> GAL;
  std::shared_ptr<GraphicAssetList> GALTextures;
  std::shared_ptr<MaterialList> ML;
  codec::Value ExternalInfo;
  PlaySoundFunction PlaySound;

  bool enabled = false;
  bool running = false;
  bool physicsFreezed = false;
  bool mouseDragEnabled = false;

  phys::Space space;
  std::shared_ptr<phys::Joint> mouseDragJoint;
  std::shared_ptr<phys::Body> fingerBody;
  double fingerRadius = 0;

  std::shared_ptr<rt::Sprite> layerContainer;
  std::vector<std::shared_ptr<rt::Sprite>> LayerTopList;
  std::vector<std::shared_ptr<rt::Sprite>> LayerBackList;
  std::map<int32_t, std::shared_ptr<rt::Sprite>> LayerLinks;

  std::vector<uint32_t> keysDown;
  rt::ListenerHandle keyDownListener;
  rt::ListenerHandle keyUpListener;
  rt::ListenerHandle deactivateListener;
};
