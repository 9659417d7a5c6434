// STAND-IN for the screen manager, to be replaced behind the same names: a
// plain start screen and a plain pause pop-up, drawn in code, so the game
// frame can be seen to reach the main menu and the focus pause.
#pragma once

#include <memory>

#include "runtime/display/sprite.h"

class MorvaneGame;

class MorvaneMenu {
 public:
  MorvaneMenu(std::shared_ptr<rt::Sprite> menuUnder, std::shared_ptr<rt::Sprite> menuOver, MorvaneGame& game);

  void showStartMenu();
  void forceHideAll();
  // The Pause button: pauses the game and opens the pause pop-up.
  void pauseClick();
  void hidePauseMenu();
  // The in-game controls and the first level's tutorial; the stand-in only
  // keeps whether they would show.
  void showInGameMenu() { inGameMenuShown = true; }
  void hideInGameMenu() { inGameMenuShown = tutorialShown = false; }
  void hideTutorial() { tutorialShown = false; }
  bool isInGameMenuShown() const { return inGameMenuShown; }

  bool isStartMenuShown() const { return startMenu && startMenu->parent() != nullptr; }
  bool isPauseMenuShown() const { return pauseMenu && pauseMenu->parent() != nullptr; }

 private:
  std::shared_ptr<rt::Sprite> menuUnder;
  std::shared_ptr<rt::Sprite> menuOver;
  MorvaneGame& ZM;
  std::shared_ptr<rt::Sprite> startMenu;
  std::shared_ptr<rt::Sprite> pauseMenu;
  bool inGameMenuShown = false;
  bool tutorialShown = false;
};
