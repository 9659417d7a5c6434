/*
 * Carries the game from loading to play as two states behind a single frame listener. The
 * constructor makes the bar art, and initBeforeLoaded puts it on the root, starts the listener and
 * makes the store. Each frame then either asks the store for its loading share or, once that has
 * reached 1 and the game is built, steps the game controller. Exceptions are caught per frame, so
 * a failed load step or build is tried again on the next one.
 */
#include "frame/PhysicsGame.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/Global.h"
#include "frame/DebugFPS.h"
#include "frame/StartupClasses.h"
#include "build_config.h"
#include "game/MorvaneGame.h"
#include "game/OsvarWrapper.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/memory.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"
#include "world/PhysicsWorld.h"

// The smaller ratio wins, so a 640 x 480 layout fits on both axes: 960 x 640 gives min(1.5, 1.333)
// = 1.333.
double PhysicsGame::layoutScaleFor(double usedWidth, double usedHeight) {
  return std::min(usedWidth / 640, usedHeight / 480);
}

PhysicsGame::PhysicsGame() : root(Global::root.get()) {
  if (!root) throw rt::Error("the game frame needs the display root");
  progressBar = createStartupArt<rt::DisplayObjectContainer>("MC_ProgressBar");
  progressBarFill = progressBar->getChildByName("bar");
  if (!progressBarFill) throw rt::Error("the art MC_ProgressBar has no bar");
  backgroundLoad = rt::Sprite::create();
}

PhysicsGame::~PhysicsGame() = default;

void PhysicsGame::initBeforeLoaded() {
  rt::Stage* stage = root->stage();
  const uint32_t colour = stage ? stage->color() : 0xFFFFFF;
  backgroundLoad->graphics().beginFill(colour, 1);
  backgroundLoad->graphics().drawRect(0, 0, Global::stageWidth, Global::stageHeight);
  backgroundLoad->graphics().endFill();
  backgroundLoad->setPosition(0, 0);
  root->addChild(backgroundLoad);

  progressBar->setScale(1);
  progressBar->setPosition(Global::stageWidth / 2, Global::stageHeight / 2);
  progressBarFill->setScaleX(0.01);
  root->addChild(progressBar);

  // The flag keeps a repeated call from registering the handler while one is on; stopGameUpdate
  // clears it.
  if (!gameUpdateON) {
    updateListener = root->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { update(e); });
    gameUpdateON = true;
  }

  GSF = std::make_shared<GameSaveFile>();
}

void PhysicsGame::update(rt::Event&) {
  if (gameDeactivated) return;
  // An error ends this frame's work; the next frame tries again.
  try {
    if (!initialized) {
      const double f = GSF->updateLoading();
      progressBarFill->setScaleX(f);
      // If the build throws, initialized stays false and this branch runs again next frame.
      if (f >= 1) initAfterLoaded();
    } else {
      ZM->update();
      updateDynamicMenu();
    }
    // Reached when nothing threw in this frame; otherwise the catch below calls trace instead.
    frameErrors.settle();
  } catch (const std::exception& e) {
    // A fault that stays would otherwise fill the trace 60 times a second.
    frameErrors.trace(std::string("error: ") + e.what() + " at PhysicsGame");
  }
}

void PhysicsGame::stopGameUpdate() {
  updateListener.remove();
  gameUpdateON = false;
}

void PhysicsGame::initAfterLoaded() {
  if (initialized) return;
  progressBar->removeFromParent();
  backgroundLoad->removeFromParent();

  // Made once: a second try after a failed build reuses them.
  if (!gameContainer) {
    gameContainer = rt::Sprite::create();
    menuContainerUnder = rt::Sprite::create();
    physicsContainer = rt::Sprite::create();
    menuContainerOver = rt::Sprite::create();
    dynamicMenuContainer = rt::Sprite::create();
    osvarContainer = rt::Sprite::create();
    for (const auto& container :
         {menuContainerUnder, physicsContainer, menuContainerOver, dynamicMenuContainer, osvarContainer})
      gameContainer->addChild(container);
    OsvarWrapper::addLogo(*osvarContainer);
    // The menus' children take the pointer, the containers themselves not.
    menuContainerUnder->setMouseEnabled(false);
    menuContainerOver->setMouseEnabled(false);
    root->addChild(gameContainer);
    Global::dynamicMenuContainer = dynamicMenuContainer;
    Global::gameContainer = gameContainer;
  }

  // Both constructors listen to the stage through their containers, which
  // are on it by now.
  layoutScale = layoutScaleFor(Global::usedStageWidth, Global::usedStageHeight);
  // The world comes first because the controller takes it. The null checks keep what an earlier
  // try made: if the controller's constructor throws, the next frame makes the controller and
  // leaves the world alone.
  if (!PC) PC = std::make_shared<PhysicsWorld>(physicsContainer, GSF, codec::Value::null(), nullptr, layoutScale);
  if (!ZM) ZM = std::make_shared<MorvaneGame>(menuContainerUnder, menuContainerOver, PC, GSF, layoutScale);
  createDynamicMenu();
  if constexpr (CONFIG::showfps) {
    if (!fpsReadout) fpsReadout = std::make_unique<DebugFPS>(*gameContainer);
  }

  ZM->openGame();
  ZM->startMainMenu();
  // Set after both calls have returned, so an exception in either sends the next frame through
  // this function again.
  initialized = true;
  // The start-up's and the menu pictures' large fills are done.
  rt::releaseSpareDrawingMemory();
}
