// The game frame: the loading bar while the store loads, then the display
// stack, the physics world and the game controller, stepped once per frame
// by the program's one frame handler on the root.
#pragma once

#include <memory>

#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/trace.h"

class DebugFPS;
class GameSaveFile;
class MorvaneGame;
class PhysicsWorld;

class PhysicsGame {
 public:
  // Takes Global::root, which must be set and must outlive the frame.
  PhysicsGame();
  ~PhysicsGame();
  PhysicsGame(const PhysicsGame&) = delete;
  PhysicsGame& operator=(const PhysicsGame&) = delete;

  std::shared_ptr<PhysicsWorld> PC;
  std::shared_ptr<MorvaneGame> ZM;
  // While true the frame handler does nothing; the focus handlers write it.
  bool gameDeactivated = false;

  // Puts up the loading background and bar, starts the frame handler and
  // makes the store, which queues all loading.
  void initBeforeLoaded();
  void update(rt::Event& event);
  void stopGameUpdate();

  // Debug-menu hooks; empty in both editions.
  void createDynamicMenu() {}
  void updateDynamicMenu() {}

  bool isInitialized() const { return initialized; }
  const std::shared_ptr<GameSaveFile>& getGameSaveFile() const { return GSF; }
  const std::shared_ptr<rt::DisplayObjectContainer>& getProgressBar() const { return progressBar; }
  // The layout scale, once the game is built (1 before).
  double getLayoutScale() const { return layoutScale; }
  const std::shared_ptr<rt::Sprite>& getGameContainer() const { return gameContainer; }
  const std::shared_ptr<rt::Sprite>& getMenuContainerUnder() const { return menuContainerUnder; }
  const std::shared_ptr<rt::Sprite>& getPhysicsContainer() const { return physicsContainer; }
  const std::shared_ptr<rt::Sprite>& getMenuContainerOver() const { return menuContainerOver; }
  const std::shared_ptr<rt::Sprite>& getDynamicMenuContainer() const { return dynamicMenuContainer; }
  const std::shared_ptr<rt::Sprite>& getOsvarContainer() const { return osvarContainer; }

  // min(used width / 640, used height / 480).
  static double layoutScaleFor(double usedWidth, double usedHeight);

 private:
  void initAfterLoaded();

  std::shared_ptr<GameSaveFile> GSF;
  bool initialized = false;
  bool gameUpdateON = false;
  // Main, which owns this frame: not held, or neither would ever go.
  rt::Sprite* root = nullptr;
  std::shared_ptr<rt::DisplayObjectContainer> progressBar;  // MC_ProgressBar
  std::shared_ptr<rt::DisplayObject> progressBarFill;       // its child "bar"
  std::shared_ptr<rt::Sprite> backgroundLoad;
  std::shared_ptr<rt::Sprite> gameContainer;
  std::shared_ptr<rt::Sprite> menuContainerUnder;
  std::shared_ptr<rt::Sprite> physicsContainer;
  std::shared_ptr<rt::Sprite> menuContainerOver;
  std::shared_ptr<rt::Sprite> dynamicMenuContainer;
  std::shared_ptr<rt::Sprite> osvarContainer;
  double layoutScale = 1;
  std::unique_ptr<DebugFPS> fpsReadout;  // showfps builds only
  rt::ScopedListener updateListener;
  rt::RepeatTrace frameErrors;
};
