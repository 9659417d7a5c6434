#include "game/MorvaneGame.h"

#include "app/Global.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/PondraWrapper.h"
#include "runtime/error.h"
#include "store/GameSaveFile.h"
#include "world/PhysicsWorld.h"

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

  ZMSaves = std::make_shared<MorvaneSaves>();
  ZMSaves->load();
  ZMWorld = std::make_shared<MorvaneWorld>(PC, GSF, *this, menuUnder, scale);
  ZMMenu = std::make_shared<MorvaneMenu>(menuUnder, menuOver, *this);

  PondraWrapper::cachePauseMenu();
  PondraWrapper::cacheMoreApps(PondraWrapper::QXLocationMainMenu);
}

MorvaneGame::~MorvaneGame() = default;

void MorvaneGame::startMainMenu() {
  running = true;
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
    ZMWorld->update();
  }
}

void MorvaneGame::loadLevel(const std::string& type, int32_t levelNumber) {
  if (levelNumber < 0 || levelNumber >= availableLevels) return;
  clearLevel();
  paused = false;
  levelNum = levelNumber + 1;
  currentIndex = ZMSaves->getLevelIndex(levelNumber);
  PC->enable();
  PC->enableMouseDrag();
  ZMWorld->setupLevelBeforePhysics();
  PC->loadLevel(type, currentIndex, false);
  ZMWorld->setupLevel(levelNumber, currentIndex);
  ZMMenu->forceHideAll();
  ZMWorld->startLevel();
  physicsRunning = true;
  levelRunning = true;
}

void MorvaneGame::unpause() {
  paused = false;
  ZMWorld->releaseHeldParts();
}

void MorvaneGame::endlevel() {
  ZMSaves->completeLevel(levelNum - 1);
  ZMSaves->save();
  PC->freezePhysics();
  PC->disableMouseDrag();
  clearLevel();
  ++endLevels;
}

void MorvaneGame::clearLevel() {
  physicsRunning = false;
  levelRunning = false;
  ZMWorld->clear();
  PC->disable();
  PC->disableMouseDrag();
}
