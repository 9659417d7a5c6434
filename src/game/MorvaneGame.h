// STAND-IN for the game controller, to be replaced behind the same names: it
// is made by the game frame once loading is done, sets up the sound, its two
// menu layers, the puzzle world and the screens, opens the game, shows the
// start menu and steps the worlds each frame while a level runs. A level is
// loaded and set up as the puzzle needs it, and its end records the level
// and clears it; there are no level-complete screens yet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/sprite.h"

class GameSaveFile;
class MorvaneMenu;
class MorvaneSaves;
class MorvaneWorld;
class PhysicsWorld;

class MorvaneGame {
 public:
  // Both containers must be on the stage.
  MorvaneGame(std::shared_ptr<rt::Sprite> menuContainerUnder, std::shared_ptr<rt::Sprite> menuContainerOver,
              std::shared_ptr<PhysicsWorld> PC, std::shared_ptr<GameSaveFile> GSF, double scale);
  ~MorvaneGame();
  MorvaneGame(const MorvaneGame&) = delete;
  MorvaneGame& operator=(const MorvaneGame&) = delete;

  std::shared_ptr<PhysicsWorld> PC;
  std::shared_ptr<GameSaveFile> GSF;
  double scale = 1;

  void openGame() { running = true; }
  void startMainMenu();
  void closeGame();
  // Nothing unless the game runs and is not paused.
  void update();
  // type "level" and a play position from 0.
  void loadLevel(const std::string& type, int32_t levelNumber);
  void clearLevel();
  void pause() { paused = true; }
  void unpause();
  // The puzzle's hand-over once a level is complete.
  void endlevel();

  bool isRunning() const { return running; }
  bool isPaused() const { return paused; }
  bool isLevelRunning() const { return levelRunning; }
  int32_t getLevelNum() const { return levelNum; }
  int32_t getLevelIndex() const { return currentIndex; }
  int32_t getTotalLevels() const { return availableLevels; }
  const std::shared_ptr<MorvaneMenu>& getMorvaneMenu() const { return ZMMenu; }
  MorvaneSaves& getMorvaneSaves() const { return *ZMSaves; }
  const std::shared_ptr<PhysicsWorld>& getPhysicsWorld() const { return PC; }
  const std::shared_ptr<MorvaneWorld>& getMorvaneWord() const { return ZMWorld; }
  // Frames stepped while the game ran unpaused; for tests.
  int32_t getUpdateCount() const { return updates; }
  // Levels ended by the puzzle; for tests.
  int32_t getEndLevelCount() const { return endLevels; }

 private:
  std::shared_ptr<rt::Sprite> containerUnder;
  std::shared_ptr<rt::Sprite> containerOver;
  std::shared_ptr<rt::Sprite> menuOver;
  std::shared_ptr<rt::Sprite> menuUnder;
  std::shared_ptr<MorvaneSaves> ZMSaves;
  std::shared_ptr<MorvaneWorld> ZMWorld;
  std::shared_ptr<MorvaneMenu> ZMMenu;
  bool running = false;
  bool paused = false;
  bool physicsRunning = false;
  bool levelRunning = false;
  int32_t currentIndex = 0;
  int32_t levelNum = 0;
  int32_t availableLevels = 60;
  int32_t updates = 0;
  int32_t endLevels = 0;
};
