// The game controller, one for the program's life: made by the game frame
// once loading is done, it owns the progress record, the puzzle world and
// the screens, runs the level flow (start menu, level, pause, level
// complete, game end), loads and clears levels in the physics world, steps
// the physics and puzzle worlds once per frame and calls the service
// facades at their fixed points.
//
// Play positions run 0 to 59; getLevelNum() is the number shown (position
// + 1, 0 before the first level), getLevelIndex() the level's data slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/events.h"
#include "runtime/display/sprite.h"

class GameSaveFile;
class MorvaneMenu;
class MorvaneSaves;
class MorvaneWorld;
class PhysicsWorld;
class QuindleAPI;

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
  // The layout scale.
  double scale = 1;

  void openGame() { running = true; }
  void startMainMenu();
  void closeGame();
  // Once per frame: nothing unless the game runs and is not paused.
  void update();
  // Play: the level after the latest completed one, at most the last.
  void continueGame();
  // type "level" and a play position; a position outside 0..59 changes nothing.
  void loadLevel(const std::string& type, int32_t levelNumber);
  void restartLevel();
  void nextLevel();
  // The puzzle world's call when the level is done, from inside its update.
  void endlevel();
  void clearLevel();
  void pause() { paused = true; }
  // Also lets go of every part held when the game was paused.
  void unpause();

  bool isRunning() const { return running; }
  bool isPaused() const { return paused; }
  bool isLevelRunning() const { return levelRunning; }
  bool isPhysicsRunning() const { return physicsRunning; }
  int32_t getLevelNum() const { return levelNum; }
  int32_t getLevelIndex() const { return currentIndex; }
  int32_t getTotalLevels() const { return availableLevels; }
  MorvaneSaves& getMorvaneSaves() const { return *ZMSaves; }
  const std::shared_ptr<MorvaneMenu>& getMorvaneMenu() const { return ZMMenu; }
  const std::shared_ptr<PhysicsWorld>& getPhysicsWorld() const { return PC; }
  const std::shared_ptr<MorvaneWorld>& getMorvaneWord() const { return ZMWorld; }
  // Web edition: reports the latest completed level's number to the portal.
  void submitQuindle();
  // Frames stepped while the game ran unpaused; for tests.
  int32_t getUpdateCount() const { return updates; }

 private:
  void keyUp(rt::Event& e);

  std::shared_ptr<rt::Sprite> containerUnder;
  std::shared_ptr<rt::Sprite> containerOver;
  std::shared_ptr<rt::Sprite> menuOver;
  std::shared_ptr<rt::Sprite> menuUnder;
  std::shared_ptr<MorvaneWorld> ZMWorld;
  std::shared_ptr<MorvaneMenu> ZMMenu;
  std::shared_ptr<MorvaneSaves> ZMSaves;
  bool running = false;
  bool paused = false;
  bool physicsRunning = false;
  bool levelRunning = false;
  int32_t currentIndex = 0;
  int32_t levelNum = 0;
  std::unique_ptr<QuindleAPI> quindleAPI;
  int32_t availableLevels = 60;
  int32_t updates = 0;
  rt::ScopedListener keyUpListener;
};
