// STAND-IN for the screen manager, to be replaced behind the same names: a
// plain start screen and a plain pause pop-up, drawn in code, so the game
// frame can be seen to reach the main menu and the focus pause. The other
// screens the controller opens are only remembered as shown or not.
#pragma once

#include <memory>

#include "runtime/display/sprite.h"

class MorvaneGame;

class MorvaneMenu {
 public:
  MorvaneMenu(std::shared_ptr<rt::Sprite> menuUnder, std::shared_ptr<rt::Sprite> menuOver, MorvaneGame& game);

  void showStartMenu();
  void showGameplay();
  // isEnd is unused: the controller opens the end pop-up with showEndMenu.
  void showNextLevelMenu(bool isEnd = false);
  void showEndMenu();
  void enableTutorial() { tutorialEnabled = true; }
  void disableTutorial() { tutorialEnabled = false; }
  void showInGameMenu() { gameplayShown = true; }
  void hideInGameMenu() { gameplayShown = false; }
  void hideTutorial() { tutorialHidden = true; }
  bool isTutorialHidden() const { return tutorialHidden; }
  // The level-complete, pause and end pop-ups and the level select go.
  void animateOutAllMenu();
  void forceHideAll();
  // The Pause button: pauses the game and opens the pause pop-up.
  void pauseClick();
  void hidePauseMenu();

  bool isStartMenuShown() const { return startMenu && startMenu->parent() != nullptr; }
  bool isPauseMenuShown() const { return pauseMenu && pauseMenu->parent() != nullptr; }
  bool isGameplayShown() const { return gameplayShown; }
  bool isInterLevelMenuShown() const { return interLevelShown; }
  bool isEndMenuShown() const { return endShown; }
  bool isTutorialEnabled() const { return tutorialEnabled; }

 private:
  std::shared_ptr<rt::Sprite> menuUnder;
  std::shared_ptr<rt::Sprite> menuOver;
  MorvaneGame& ZM;
  std::shared_ptr<rt::Sprite> startMenu;
  std::shared_ptr<rt::Sprite> pauseMenu;
  bool gameplayShown = false;
  bool interLevelShown = false;
  bool endShown = false;
  bool tutorialEnabled = false;
  bool tutorialHidden = false;
};
