/*
 * Moves the game between menu screens and levels while keeping the physics world, puzzle world,
 * menus and progress record in step. Play, replay and next all go through loadLevel, which tears
 * down the old level with clearLevel before building the new one. From then on update steps both
 * worlds each frame, until endlevel stores the result, clears the level and shows the following
 * screen. The flags running, paused and physicsRunning decide what a frame does.
 */
#include "game/MorvaneGame.h"

#include "app/Global.h"
#include "build_config.h"
#include "game/AlphaInOut.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/PondraWrapper.h"
#include "game/OsvarWrapper.h"
#include "game/PortalNetworkClient.h"
#include "game/QuindleAPI.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"
#include "world/PhysicsWorld.h"

namespace {

constexpr uint32_t kKeyD = 68;

}  // namespace

MorvaneGame::MorvaneGame(std::shared_ptr<rt::Sprite> menuContainerUnder, std::shared_ptr<rt::Sprite> menuContainerOver,
                         std::shared_ptr<PhysicsWorld> PC_, std::shared_ptr<GameSaveFile> GSF_, double scale_)
    : PC(std::move(PC_)),
      GSF(std::move(GSF_)),
      scale(scale_),
      containerUnder(std::move(menuContainerUnder)),
      containerOver(std::move(menuContainerOver)),
      availableLevels(Global::availableLevels) {
  if (!containerUnder || !containerOver || !PC || !GSF)
    throw rt::Error("the game controller needs both menu containers, the physics world and the store");
  // The controller reaches the stage through the container over the play field.
  if (!containerOver->isOnStage() || !containerUnder->isOnStage())
    throw rt::Error("the menu containers must be on the stage");

  SoundSkin::setAssetClass(EmbedSounds::table());
  MorvaneSounds::initMusic();
  MorvaneSounds::turnOnMusic();

  menuOver = rt::Sprite::create();
  menuUnder = rt::Sprite::create();
  containerOver->addChild(menuOver);
  containerUnder->addChild(menuUnder);
  menuOver->setMouseEnabled(false);
  menuUnder->setMouseEnabled(false);

  // The puzzle world reads the level scales while it is made.
  ZMSaves = std::make_shared<MorvaneSaves>();
  // The lambda holds a bare this and its handler uses ZMSaves, so the record is made first and the
  // listener must not outlive the controller.
  keyUpListener =
      containerOver->stage()->addEventListener(rt::KeyboardEvent::KEY_UP, [this](rt::Event& e) { keyUp(e); });
  ZMWorld = std::make_shared<MorvaneWorld>(PC, GSF, *this, menuUnder, scale);
  ZMMenu = std::make_shared<MorvaneMenu>(menuUnder, menuOver, *this);
  ZMSaves->load();

  PondraWrapper::cachePauseMenu();
  PondraWrapper::cacheMoreApps(PondraWrapper::QXLocationMainMenu);
  if constexpr (CONFIG::quindle) {
    quindleAPI = std::make_unique<QuindleAPI>();
    // init receives null when there is no root or the root is not a Sprite.
    rt::DisplayObject* top = containerUnder->root();
    quindleAPI->init(top ? std::dynamic_pointer_cast<rt::Sprite>(top->sharedSelf()) : nullptr);
  }
}

// Defined here because the unique_ptr needs the complete QuindleAPI type, which the header only
// forward-declares.
MorvaneGame::~MorvaneGame() = default;

void MorvaneGame::startMainMenu() {
  openGame();
  containerOver->setPosition(0, 0);
  containerUnder->setPosition(0, 0);
  clearLevel();
  ZMMenu->showStartMenu();
  PondraWrapper::showMainMenu();
  PondraWrapper::cacheMainMenu();
}

void MorvaneGame::closeGame() {
  clearLevel();
  ZMMenu->forceHideAll();
  running = false;
}

void MorvaneGame::update() {
  if (!running || paused) return;
  ++updates;
  if (physicsRunning) {
    PC->update();
    // This call can reach endlevel, which clears the level before returning, so nothing after it
    // in the frame may rely on a loaded level.
    ZMWorld->update();
  }
  // Runs outside the physics test, so it also advances while no level is loaded.
  AlphaInOut::update();
}

void MorvaneGame::continueGame() {
  // A stored latest level is kept in -1..59 by the record, so this is a
  // position from 0 to the last.
  int32_t position = ZMSaves->getLatestCompletedLevel() + 1;
  // With 60 levels, a latest level of -1 gives position 0, while 59 gives 60 and is cut back to
  // 59, replaying the last level.
  if (position > getTotalLevels() - 1) position = getTotalLevels() - 1;
  if (position < 0) position = 0;
  loadLevel("level", position);
}

void MorvaneGame::loadLevel(const std::string& type, int32_t levelNumber) {
  // Positions outside the level order have no data slot.
  if (levelNumber >= Global::availableLevels || levelNumber < 0) return;
  paused = false;
  // Must precede the lines below: it resets physicsRunning and levelRunning and disables PC, all
  // of which are then switched on again.
  clearLevel();
  physicsRunning = true;
  if (!PC->isEnabled()) PC->enable();
  containerOver->setPosition(0, 0);
  containerUnder->setPosition(0, 0);
  // The record turns the play position into a data slot: position 2 is shown as level 3 and uses
  // slot 20.
  currentIndex = ZMSaves->getLevelIndex(levelNumber);
  levelRunning = true;
  levelNum = levelNumber + 1;
  PC->enableMouseDrag();
  ZMWorld->setupLevelBeforePhysics();
  PC->loadLevel(type, currentIndex, false);
  ZMWorld->setupLevel(levelNumber, currentIndex);
  ZMWorld->startLevel();
  if (rt::Stage* stage = containerOver->stage()) stage->setFocus(nullptr);
  if (levelNumber == 0)
    ZMMenu->enableTutorial();
  else
    ZMMenu->disableTutorial();
  ZMMenu->showGameplay();
  // Keep this test the same as the one at the end of endlevel, so that the screen cached here is
  // the one shown there.
  if (levelNum == Global::totalLevels)
    PondraWrapper::cacheGameComplete();
  else
    PondraWrapper::cacheLevelComplete();
  PondraWrapper::cachePauseMenu();
  PondraWrapper::cacheMoreApps(PondraWrapper::QXLocationPauseMenu);
  OsvarWrapper::levelStartAdEvent(levelNum);
}

void MorvaneGame::unpause() {
  paused = false;
  // A release during the pause reached no part: let every held part go.
  ZMWorld->releaseHeldParts();
}

// Before the first level levelNum is 0, so this asks for position -1, which loadLevel ignores.
void MorvaneGame::restartLevel() { loadLevel("level", levelNum - 1); }

void MorvaneGame::nextLevel() {
  ++levelNum;
  // After level 60 of 60 the count reaches 61 and is put back, so levelNum still names a real
  // level and nothing loads.
  if (levelNum > getTotalLevels()) {
    --levelNum;
    return;
  }
  loadLevel("level", levelNum - 1);
}

void MorvaneGame::endlevel() {
  // Before any level there is no play position to complete (the web debug
  // button can ask for it).
  if (levelNum < 1) {
    rt::trace("warning: no level to end");
    return;
  }
  ZMSaves->completeLevel(levelNum - 1);
  if constexpr (!CONFIG::android) PortalNetworkClient::postStatistic("Level", levelNum);
  ZMSaves->save();
  levelRunning = false;
  PC->freezePhysics();
  PC->disableMouseDrag();
  const bool isEnd = levelNum == ZMSaves->getTotalLevels();
  // Leaves levelNum alone, so the menu choice and service calls below still see the finished
  // level.
  clearLevel();
  if (isEnd && levelNum == getTotalLevels())
    ZMMenu->showEndMenu();
  else
    ZMMenu->showNextLevelMenu(false);
  submitQuindle();
  if (levelNum == Global::totalLevels) {
    PondraWrapper::showGameComplete();
    OsvarWrapper::endGameAdEvent();
  } else {
    PondraWrapper::showLevelComplete(levelNum);
    OsvarWrapper::levelEndAdEvent(levelNum);
  }
}

void MorvaneGame::submitQuindle() {
  if constexpr (CONFIG::quindle) {
    // The number of the level just completed, also when it was a replay.
    const int32_t value = ZMSaves->getLatestCompletedLevel() + 1;
    rt::trace(std::to_string(value));
    if (quindleAPI) quindleAPI->submitStatistic("Levels Completed", value);
  }
}

// Keeps levelNum, currentIndex and paused; restartLevel and nextLevel depend on the kept number,
// and loadLevel resets paused itself.
void MorvaneGame::clearLevel() {
  ZMMenu->hideInGameMenu();
  ZMMenu->animateOutAllMenu();
  ZMWorld->clear();
  physicsRunning = false;
  if (PC->isEnabled()) PC->disable();
  levelRunning = false;
  PC->clearLevel();
}

void MorvaneGame::keyUp(rt::Event& e) {
  auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
  // Only releasing D with both Ctrl and Shift held gets past this line and wipes the stored
  // progress.
  if (!key || key->keyCode != kKeyD || !key->ctrlKey || !key->shiftKey) return;
  ZMSaves->clear();
  rt::trace("clear saves and save");
}
