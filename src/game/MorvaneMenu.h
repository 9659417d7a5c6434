// The screen manager: every screen, pop-up and in-game control, and the level
// select, built once from the menu art when the controller makes it. Showing
// a screen only moves these ready-made containers between the two menu
// layers and swaps picture sources; the pop-ups pop in and out over 15
// frames and take no input until a pop-in ends. Clicks go to the game
// controller, the sound facade and the service facades.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/AnimateMove.h"
#include "graphics/AnimatePopInOut.h"
#include "graphics/BitmapButton.h"
#include "graphics/BitmapContainer.h"
#include "runtime/display/events.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"

class Assets;
class DynamicMenu;
class LevelSelectEvent;
class MorvaneGame;

class MorvaneMenu {
 public:
  // The controller's own menu layers and itself; its store holds the finished menu art.
  MorvaneMenu(std::shared_ptr<rt::Sprite> containerUnder, std::shared_ptr<rt::Sprite> containerOver, MorvaneGame& game);
  ~MorvaneMenu();
  MorvaneMenu(const MorvaneMenu&) = delete;
  MorvaneMenu& operator=(const MorvaneMenu&) = delete;

  void showStartMenu();
  void showGameplay();
  // The level-complete pop-up, or the game-end pop-up when isEnd.
  void showNextLevelMenu(bool isEnd = false);
  void showPauseMenu();
  void showEndMenu();
  void showLevelSelectMenu();
  void enableTutorial() { tutorialEnabled = true; }
  void disableTutorial() { tutorialEnabled = false; }
  void hideTutorial();
  void hideInGameMenu();
  void showInGameMenu();
  // Pops the pop-ups out and removes the level select.
  void animateOutAllMenu();
  // Removes the screens at once; the game-end pop-up leaves only by its pop-out.
  void forceHideAll();
  // The Pause button: pauses the game and opens the pause pop-up.
  void pauseClick();

  // What is up now. A pop-up counts as shown from its pop-in until its
  // pop-out begins; the gameplay screen is its background with the title.
  bool isStartMenuShown() const { return shown(startMenuContainer); }
  bool isGameplayShown() const { return isGameplayBackgroundShown() && currentLevelText->parent() == gameplayContainer.get(); }
  bool isGameplayBackgroundShown() const { return shown(gameplayContainer); }
  bool isInGameMenuShown() const { return shown(inGameContainer); }
  bool isTutorialShown() const { return isInGameMenuShown() && tutorialAnimation->parent() == inGameContainer.get(); }
  bool isTutorialEnabled() const { return tutorialEnabled; }
  bool isMuteBarShown() const { return shown(muteContainer); }
  bool isOverlayShown() const { return shown(overlay); }
  bool isInterLevelMenuShown() const { return shown(interLevelContainer, *animateInterLevel); }
  bool isPauseMenuShown() const { return shown(pauseScreenContainer, *animatePauseScreen); }
  bool isEndMenuShown() const { return shown(gameEndContainer, *animateEndScreen); }
  bool isLevelSelectShown() const { return shown(levelSelectContainer); }
  int32_t getLevelSelectSlideCurrent() const { return levelSelectSlideCurrent; }

  // Read by the level buttons, which ignore clicks while the strip slides.
  std::unique_ptr<AnimateMove> animateLevelSelect;

  // The screens and their controls, read by the debug tools and by tests.
  std::shared_ptr<rt::Sprite> startMenuContainer, gameplayContainer, gameEndContainer, muteContainer,
      inGameContainer, interLevelContainer, pauseScreenContainer;
  std::shared_ptr<rt::Sprite> levelSelectContainer, levelSelectPackContainer;
  std::shared_ptr<BitmapContainer> startMenuBackground, gameplayBackground, interLevelBackground,
      pauseScreenBackground, gameEndBackground;
  std::shared_ptr<BitmapButton> playButton, iosButton, androidButton, muteSoundsButton, moreGamesStartMenuButton,
      muteMusicButton, muteSoundsMutedButton, muteMusicMutedButton, pauseButton, resetButton;
  std::shared_ptr<BitmapContainer> currentLevelText, finishedLevelText;
  std::shared_ptr<BitmapButton> nextButton, selectButton, iosInterButton, androidInterButton, moreGamesInterButton;
  std::shared_ptr<BitmapButton> resumeButton, restartButton, selectButton2, iosPauseButton, androidPauseButton,
      moreGamesPauseButton;
  std::shared_ptr<BitmapContainer> finishedGameText;
  std::shared_ptr<BitmapButton> selectButton3, iosEndButton, androidEndButton;
  std::shared_ptr<BitmapButton> backButton, arrowNextButton, arrowPreviousButton, backToStartMenuButton;
  std::shared_ptr<BitmapContainer> selectLevelText;
  std::vector<std::shared_ptr<rt::Sprite>> levelSelectPackContainers;
  std::vector<std::shared_ptr<BitmapContainer>> levelSelectBackgrounds;
  std::vector<std::shared_ptr<BitmapButton>> selectLevelButtons;
  std::shared_ptr<rt::MovieClip> tutorialAnimation;

  // Web edition: the hidden "debug gameplay" window and the invisible
  // square that opens and closes it; none in the Android edition.
  std::unique_ptr<DynamicMenu> gameplayDM;
  std::shared_ptr<rt::Sprite> gameplayActivateButton;
  void openGameplayDM(rt::Event& event);
  void completeLevelClick(rt::Event& event);
  void saveCustomAsPNGClick(rt::Event& event);
  void saveScreenshotAsPNG(rt::Event& event);
  void savePartsAsPNGClick(rt::Event& event);
  void savePartsAsPNG(bool includeBack, bool includeParts, bool includeConnections, bool includeFront,
                      const std::string& name);

  static constexpr int32_t animateFrameCount = 15;
  static constexpr int32_t levelSelectSlideFrames = 30;
  static constexpr int32_t levelsPerPack = 20;
  static constexpr int32_t packCount = 3;

 private:
  friend class LevelSelectEvent;

  static bool shown(const std::shared_ptr<rt::DisplayObject>& screen) { return screen && screen->parent(); }
  static bool shown(const std::shared_ptr<rt::DisplayObject>& popUp, const AnimatePopInOut& animator) {
    return shown(popUp) && animator.getMode() != "out";
  }

  void init();
  void initGameplaydebug();
  void computeLayoutLines();
  void createScreens();
  void createLevelSelect();
  void createTutorial();
  void layOut();
  void layOutPopUps();
  void layOutLevelSelect();
  void fillContainers();
  void bindClicks();
  void takePresses();

  void safeAdd(rt::DisplayObjectContainer& container, const std::shared_ptr<rt::DisplayObject>& object);
  void safeAddUnder(const std::shared_ptr<rt::DisplayObject>& object) { safeAdd(*containerUnder, object); }
  void safeAddOver(const std::shared_ptr<rt::DisplayObject>& object) { safeAdd(*containerOver, object); }
  static void safeRemove(const std::shared_ptr<rt::DisplayObject>& object);
  // The common path of every pop-up and of the level select.
  void showInterMenu(AnimatePopInOut* menu = nullptr);

  void playClick();
  void moreGamesMainMenuClick();
  void moreGamesPauseMenuClick();
  void iosClick();
  void androidClick();
  void soundSwitch();
  void musicSwitch();
  void restartClick();
  void nextClick();
  void resumeClick();
  void selectClick();
  void selectLevelClick(int32_t level);
  void selectLevelNextPackClick();
  void selectLevelPreviousPackClick();
  void selectLevelBackClick();
  void selectLevelBackToStartMenuClick();
  void selectLevelSwipe(rt::Event& event);

  MorvaneGame& ZMGame;
  std::shared_ptr<Assets> assets;
  std::shared_ptr<rt::Sprite> containerUnder, containerOver;
  std::shared_ptr<rt::Sprite> containerOverOverlay;
  std::shared_ptr<rt::Sprite> overlay;

  int32_t levelSelectSlideCurrent = 0;
  std::array<double, packCount> levelSelectSlideX{};
  AnimatePopInOut* animatePrevious = nullptr;
  std::unique_ptr<AnimatePopInOut> animateInterLevel, animatePauseScreen, animateEndScreen;
  bool tutorialEnabled = false;
  std::vector<std::unique_ptr<LevelSelectEvent>> levelSelectEvents;

  // Layout lines of the used area (see computeLayoutLines).
  double W = 0, H = 0, Wu = 0, Hu = 0, top = 0, bottom = 0, left = 0, right = 0, cx = 0, cy = 0;

  rt::ScopedListener underPresses, overPresses, swipeListener;
  rt::ScopedListener gameplayActivateClick;
};
