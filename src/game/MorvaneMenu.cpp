/*
 * Builds the display objects of the menus once, then answers clicks, swipes and calls from the
 * game by changing which of them are on stage. The constructor runs the setup in a fixed order:
 * measure, create, lay out, fill the containers, bind the clicks, then make the animators.
 * Handlers that start or resume play tell the game first and call showGameplay second, because
 * that method reads the game's level number. Pop-ups and the level select share showInterMenu,
 * which remembers the last pop-up so that the level select's Back button can reopen it.
 */
#include "game/MorvaneMenu.h"

#include <string>

#include "app/Global.h"
#include "build_config.h"
#include "game/Assets.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/debug/DynamicMenu.h"
#include "game/OsvarWrapper.h"
#include "game/PondraWrapper.h"
#include "game/TallyoWrapper.h"
#include "runtime/display/registry.h"
#include "runtime/display/stage.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"

// Binds one level button to the menu's level callback with its play
// position; a click during the strip's slide does nothing.
class LevelSelectEvent {
 public:
  // The click closure keeps a raw pointer to this object, so the object must not move. The menu
  // holds each one in a unique_ptr, which lets its vector grow without moving the objects.
  LevelSelectEvent(MorvaneMenu& menu, std::shared_ptr<BitmapButton> button_, std::function<void(int32_t)> callback_,
                   int32_t level_)
      : button(std::move(button_)), callback(std::move(callback_)), level(level_), ZMMenu(menu) {
    button->onClick = [this] { onClick(); };
  }

  void onClick() {
    // The animator is read through the menu at click time because init makes it only after these
    // objects exist.
    if (!ZMMenu.animateLevelSelect->isInProgress()) callback(level);
  }

 private:
  std::shared_ptr<BitmapButton> button;
  std::function<void(int32_t)> callback;
  int32_t level;
  MorvaneMenu& ZMMenu;
};

namespace {

constexpr uint32_t kOverlayColour = 0x532D02;
// One fifth opaque, so the screen behind a pop-up is tinted but still visible.
constexpr double kOverlayAlpha = 0.2;
// The tutorial is drawn for the 640 x 480 layout; the art's 960 / 640 over 4 / 3.
constexpr double kTutorialScale = 1.125;

void place(rt::DisplayObject& object, double x, double y) { object.setPosition(x, y); }

using Objects = std::initializer_list<rt::DisplayObject*>;

}  // namespace

MorvaneMenu::MorvaneMenu(std::shared_ptr<rt::Sprite> containerUnder_, std::shared_ptr<rt::Sprite> containerOver_,
                         MorvaneGame& game)
    : ZMGame(game),
      containerUnder(std::move(containerUnder_)),
      containerOver(std::move(containerOver_)),
      containerOverOverlay(rt::Sprite::create()),
      overlay(rt::Sprite::create()) {
  // Added before any of the menu's screens, this holder keeps one place in the child order for the
  // overlay, which comes and goes inside it.
  containerOver->addChild(containerOverOverlay);
  // Must be set before init, whose creation steps all build from it.
  assets = ZMGame.GSF->assets;
  init();
  TallyoWrapper::onMainMenu();
  initGameplaydebug();
}

// The layers belong to the controller and may outlive the menu: nothing
// that calls back into it stays on them.
MorvaneMenu::~MorvaneMenu() {
  gameplayDM.reset();
  if (gameplayActivateButton) gameplayActivateButton->removeFromParent();
  // Leaves the game-end pop-up in place, which is why that container is removed by itself on the
  // next line.
  forceHideAll();
  safeRemove(gameEndContainer);
  safeRemove(containerOverOverlay);
}

// The order of the steps matters: layout reads the lines computed first and the sizes of the
// created controls, and the level events need the finished button list.
void MorvaneMenu::init() {
  computeLayoutLines();
  // Pack p stands W * p to the right of the first, so moving the strip by -W * p centres it. With
  // W = 640 the stops are 0, -640 and -1280. There must be one stop for each pack.
  levelSelectSlideX = {0, -W, -2 * W};

  // Every press of any enabled button plays "ButtonClick".
  MorvaneSounds::setButtonPressHook();

  overlay->graphics().beginFill(kOverlayColour, kOverlayAlpha);
  overlay->graphics().drawRect(0, 0, W, H);
  overlay->graphics().endFill();

  createScreens();
  createLevelSelect();
  createTutorial();
  layOut();
  fillContainers();
  bindClicks();
  // The level handed to the callback is the zero-based button index, the same index that the
  // unlock check uses.
  for (int32_t i = 0; i < static_cast<int32_t>(selectLevelButtons.size()); ++i)
    levelSelectEvents.push_back(std::make_unique<LevelSelectEvent>(
        *this, selectLevelButtons[static_cast<size_t>(i)], [this](int32_t level) { selectLevelClick(level); }, i));
  if constexpr (CONFIG::android) {
    // Without a stage no swipe is listened for, and paging is left to the arrows.
    if (rt::Stage* stage = Global::getStage())
      swipeListener = stage->addEventListener(rt::Event::GESTURE_SWIPE, [this](rt::Event& e) { selectLevelSwipe(e); });
  }
  takePresses();

  // All three pop-up animators must exist before any screen other than the start menu is shown,
  // since animateOutAllMenu uses them without a null check.
  animateInterLevel = std::make_unique<AnimatePopInOut>(containerOver, interLevelContainer, animateFrameCount);
  animatePauseScreen = std::make_unique<AnimatePopInOut>(containerOver, pauseScreenContainer, animateFrameCount);
  animateEndScreen = std::make_unique<AnimatePopInOut>(containerOver, gameEndContainer, animateFrameCount);
  animateLevelSelect = std::make_unique<AnimateMove>(levelSelectPackContainer, levelSelectSlideFrames);

  // The strip starts on pack 0, so there is nothing to page back to.
  arrowPreviousButton->setVisible(false);
  // Each sound or music toggle is a pair of buttons in one place. The switch handlers keep one of
  // the two visible.
  muteSoundsMutedButton->setVisible(false);
  muteMusicMutedButton->setVisible(false);
}

// The used, aspect-snapped area centred in the stage, and its inner lines
// 2 pixels inside it.
void MorvaneMenu::computeLayoutLines() {
  W = Global::stageWidth;
  H = Global::stageHeight;
  Wu = Global::usedStageWidth;
  Hu = Global::usedStageHeight;
  // Half of the unused width, rounded to a whole pixel. With W = 800 and Wu = 640, mx is 80, left
  // is 82 and right is 718; a spare width of 5 gives 2.5, which rounds to 3.
  const double mx = rt::roundHalfUp((W - Wu) / 2);
  const double my = rt::roundHalfUp((H - Hu) / 2);
  top = my + 2;
  bottom = H - my - 2;
  left = mx + 2;
  right = W - mx - 2;
  cx = W / 2;
  cy = H / 2;
}

void MorvaneMenu::createScreens() {
  // The list holds the addresses of the members, so the assignment below fills the members
  // themselves and not copies.
  for (auto* screen : {&startMenuContainer, &gameplayContainer, &gameEndContainer, &muteContainer, &inGameContainer,
                       &interLevelContainer, &pauseScreenContainer})
    *screen = rt::Sprite::create();
  const Assets& art = *assets;
  startMenuBackground = art.buildMainMenuBackground();
  gameplayBackground = art.buildGameplayBackground();
  interLevelBackground = art.buildInterLevelBackground();
  // The pause pop-up uses the same art as the level-complete one but needs its own object, because
  // a display object has one parent at a time. The store, select and more-games buttons are built
  // once per screen for the same reason.
  pauseScreenBackground = art.buildInterLevelBackground();
  gameEndBackground = art.buildGameEndBackground();

  playButton = art.buildPlayButton();
  iosButton = art.buildIOSButton();
  androidButton = art.buildAndroidButton();
  muteSoundsButton = art.buildMuteSoundsButton();
  moreGamesStartMenuButton = art.buildMoreGamesButton();
  muteMusicButton = art.buildMuteMusicButton();
  muteSoundsMutedButton = art.buildMuteSoundsMutedButton();
  muteMusicMutedButton = art.buildMuteMusicMutedButton();
  pauseButton = art.buildPauseButton();
  resetButton = art.buildResetButton();

  // The 0 is only a starting picture; showGameplay and showNextLevelMenu swap in the one for the
  // current level.
  currentLevelText = art.buildCurrentLevelText(0);
  finishedLevelText = art.buildLevelFinishedText(0);
  nextButton = art.buildNextButton();
  selectButton = art.buildSelectButton();
  iosInterButton = art.buildIOSButton();
  androidInterButton = art.buildAndroidButton();
  moreGamesInterButton = art.buildMoreGamesButton();

  resumeButton = art.buildNextButton();
  restartButton = art.buildRestartButon();
  selectButton2 = art.buildSelectButton();
  iosPauseButton = art.buildIOSButton();
  androidPauseButton = art.buildAndroidButton();
  moreGamesPauseButton = art.buildMoreGamesButton();

  finishedGameText = art.buildGameFinishedText();
  selectButton3 = art.buildSelectButton();
  iosEndButton = art.buildIOSButton();
  androidEndButton = art.buildAndroidButton();
}

void MorvaneMenu::createLevelSelect() {
  const Assets& art = *assets;
  levelSelectContainer = rt::Sprite::create();
  levelSelectPackContainer = rt::Sprite::create();
  backButton = art.buildBackButton();
  arrowNextButton = art.buildArrowNextButton();
  arrowPreviousButton = art.buildArrowPreviousButton();
  backToStartMenuButton = art.buildBackToStartMenu();
  selectLevelText = art.buildLevelSelectText();
  // Each pack gets its own container and background, so a whole page slides as one piece.
  for (int32_t p = 0; p < packCount; ++p) {
    levelSelectPackContainers.push_back(rt::Sprite::create());
    levelSelectBackgrounds.push_back(art.buildLevelSelectBackground());
  }
  // Follows the level count and not the room in the packs; fillContainers decides which buttons
  // get a place.
  for (int32_t i = 0; i < Global::totalLevels; ++i) selectLevelButtons.push_back(art.buildLevelSelectButton(i));
}

void MorvaneMenu::createTutorial() {
  tutorialAnimation = rt::Registry::global().createAs<rt::MovieClip>("MC_Tutorial");
  if (!tutorialAnimation) {
    rt::trace("warning: no MC_Tutorial at game.MorvaneMenu");
    // An empty clip stands in, so the layout and the show methods can use the tutorial without
    // null checks.
    tutorialAnimation = rt::MovieClip::create();
  }
  // Drags on the parts beneath must get through.
  tutorialAnimation->setMouseEnabled(false);
  tutorialAnimation->setMouseChildren(false);
  if constexpr (!CONFIG::android) {
    // Outside the Android edition the pointer clip is held on frame 2. A tutorial without these
    // named children is left as it is.
    if (auto inside = tutorialAnimation->childByName<rt::DisplayObjectContainer>("inside"))
      if (auto pointer = inside->childByName<rt::MovieClip>("pointer")) pointer->gotoAndStop(2);
  }
  place(*tutorialAnimation, cx, cy);
  // Multiplies the fixed art ratio by the game's own scale: at a game scale of 2 the clip is drawn
  // at 2.25.
  tutorialAnimation->setScale(kTutorialScale * ZMGame.scale);
}

void MorvaneMenu::layOut() {
  // The pop-up containers sit at the stage centre, which makes (0, 0) inside them the middle of
  // the screen.
  for (auto* object : Objects{startMenuBackground.get(), gameplayBackground.get(), playButton.get(),
                              interLevelContainer.get(), pauseScreenContainer.get(), gameEndContainer.get()})
    place(*object, cx, cy);

  // Scaled before its height is read below, so that the smaller button meets the lower edge of the
  // Play button.
  moreGamesStartMenuButton->setScale(0.9);
  place(*moreGamesStartMenuButton, cx, cy + playButton->height() / 2 + moreGamesStartMenuButton->height() / 2);
  // The store buttons stand Wu / 3.2 from the centre, which is 200 pixels when the used width is
  // 640.
  place(*iosButton, cx - Wu / 3.2, cy);
  place(*androidButton, cx + Wu / 3.2, cy);

  for (auto& toggle : {muteSoundsButton, muteSoundsMutedButton})
    place(*toggle, right - toggle->width() / 2, top + toggle->height() / 2);
  // Placed from the sound button's position, so the sound pair has to be laid out first.
  for (auto& toggle : {muteMusicButton, muteMusicMutedButton})
    place(*toggle, muteSoundsButton->x() - toggle->width() - 2, muteSoundsButton->y());

  place(*pauseButton, left + pauseButton->width() / 2, top + pauseButton->height() / 2);
  place(*resetButton, right - resetButton->width() / 2, top + resetButton->height() / 2);
  // Shares the Pause button's height on the screen, as the level select title does later, so the
  // Pause button must be placed before both.
  place(*currentLevelText, cx, pauseButton->y());

  layOutPopUps();
  layOutLevelSelect();
}

// Pop-up contents are placed relative to the pop-up's centre.
void MorvaneMenu::layOutPopUps() {
  // If the panel art is absent both sizes are 0, and the controls placed by quarters of the panel
  // all land on its centre.
  const double Wp = assets->interLevelBackground ? assets->interLevelBackground->originalWidth : 0;
  const double Hp = assets->interLevelBackground ? assets->interLevelBackground->originalHeight : 0;
  for (auto* background : Objects{interLevelBackground.get(), pauseScreenBackground.get(), gameEndBackground.get()})
    place(*background, 0, 0);
  for (auto* control : Objects{finishedLevelText.get(), finishedGameText.get(), resumeButton.get()})
    place(*control, 0, -Hp / 4);
  // With a panel of 400 x 300, Next and Restart go to (100, 75), Select goes to (-100, 75) and the
  // title or Resume goes to (0, -75).
  place(*nextButton, Wp / 4, Hp / 4);
  place(*restartButton, Wp / 4, Hp / 4);
  place(*selectButton, -Wp / 4, Hp / 4);
  place(*selectButton2, -Wp / 4, Hp / 4);
  place(*selectButton3, 0, Hp / 4);
  for (auto& moreGames : {moreGamesInterButton, moreGamesPauseButton}) {
    const double h = moreGames->height();
    // Goes below the panel on Android, where no store buttons are shown, and above it elsewhere,
    // leaving the bottom to them. With Hp = 300 and h = 40 the offset is 150 + 20 + 10 = 180
    // either way.
    place(*moreGames, 0, CONFIG::android ? Hp / 2 + h / 2 + 10 : -Hp / 2 - h / 2 - 10);
  }
  // Store buttons side by side, their lower edges 20 pixels above the used area's bottom line.
  const double storeY = bottom - iosInterButton->height() / 2 - cy - 20;
  // Subtracting cy turned a stage height into one relative to the pop-up. With bottom = 478, cy =
  // 240 and a button 40 high, storeY is 478 - 20 - 240 - 20 = 198, so the lower edge is at 458 on
  // the stage.
  for (auto& [ios, android] : {std::pair{iosInterButton, androidInterButton}, std::pair{iosPauseButton, androidPauseButton}}) {
    place(*ios, -ios->width() / 2, storeY);
    place(*android, android->width() / 2, storeY);
  }
  place(*iosEndButton, -Wp / 2 - iosEndButton->width() / 2, 0);
  place(*androidEndButton, Wp / 2 + androidEndButton->width() / 2, 0);
}

void MorvaneMenu::layOutLevelSelect() {
  // The packs sit a quarter of the title's height below the centre, which gives the title more
  // room.
  const double packY = cy + selectLevelText->height() / 4;
  // The spacing of one stage width must match the stops in levelSelectSlideX.
  for (int32_t p = 0; p < packCount; ++p) place(*levelSelectPackContainers[static_cast<size_t>(p)], cx + W * p, packY);
  place(*backButton, left + backButton->width() / 2, top + backButton->height() / 2);
  place(*backToStartMenuButton, left + backToStartMenuButton->width() / 2,
        bottom - backToStartMenuButton->height() / 2);
  place(*selectLevelText, cx, pauseButton->y());
  // The arrows touch the pack background's sides.
  const double B = levelSelectBackgrounds[0]->width();
  place(*arrowPreviousButton, cx - B / 2 - arrowPreviousButton->width() / 2, packY);
  place(*arrowNextButton, cx + B / 2 + arrowNextButton->width() / 2, packY);
  // Centres of a 5 x 4 grid over the background less 5 pixels on each side.
  const auto& panel = assets->levelSelectBackground;
  const double Lw = (panel ? panel->originalWidth : 0) - 10;
  const double Lh = (panel ? panel->originalHeight : 0) - 10;
  for (size_t i = 0; i < selectLevelButtons.size(); ++i) {
    // Position within the pack, filled row by row: button 27 has j = 7, so it is in column 2 of
    // row 1.
    const auto j = static_cast<int32_t>(i) % levelsPerPack;
    const int32_t c = j % 5, r = j / 5;
    // The first term is half a cell, the second steps by whole cells, and the last moves the
    // origin to the panel's centre. For a 410 x 330 panel, Lw is 400 and Lh is 320, so column 2 of
    // row 1 lies at (0, -40).
    place(*selectLevelButtons[i], Lw / 10 + c * Lw / 5 - Lw / 2, Lh / 8 + r * Lh / 4 - Lh / 2);
  }
}

void MorvaneMenu::fillContainers() {
  // Objects are added in list order and later children draw on top, so each background must come
  // first in its list.
  auto fill = [](rt::DisplayObjectContainer& container, std::initializer_list<std::shared_ptr<rt::DisplayObject>> list) {
    for (const auto& object : list) container.addChild(object);
  };
  fill(*startMenuContainer, {startMenuBackground, playButton, moreGamesStartMenuButton});
  fill(*muteContainer, {muteSoundsButton, muteMusicButton, muteSoundsMutedButton, muteMusicMutedButton});
  fill(*gameplayContainer, {gameplayBackground, currentLevelText});
  fill(*inGameContainer, {pauseButton, resetButton});
  fill(*interLevelContainer, {interLevelBackground, finishedLevelText, nextButton, selectButton, moreGamesInterButton});
  fill(*pauseScreenContainer, {pauseScreenBackground, resumeButton, selectButton2, restartButton, moreGamesPauseButton});
  fill(*gameEndContainer, {gameEndBackground, finishedGameText, selectButton3});
  // On Android the store buttons are still created, laid out and bound, but they get no parent and
  // so never appear.
  if constexpr (!CONFIG::android) {
    fill(*startMenuContainer, {iosButton, androidButton});
    fill(*interLevelContainer, {iosInterButton, androidInterButton});
    fill(*pauseScreenContainer, {iosPauseButton, androidPauseButton});
    fill(*gameEndContainer, {iosEndButton, androidEndButton});
  }
  fill(*levelSelectContainer, {backButton, backToStartMenuButton, selectLevelText, arrowNextButton,
                               arrowPreviousButton, levelSelectPackContainer});
  for (int32_t p = 0; p < packCount; ++p) {
    auto& pack = *levelSelectPackContainers[static_cast<size_t>(p)];
    pack.addChild(levelSelectBackgrounds[static_cast<size_t>(p)]);
    for (int32_t j = 0; j < levelsPerPack; ++j) {
      const auto i = static_cast<size_t>(p * levelsPerPack + j);
      // Fewer levels than places leaves the end of the last pack empty, while a button past the
      // last place gets no parent.
      if (i < selectLevelButtons.size()) pack.addChild(selectLevelButtons[i]);
    }
    levelSelectPackContainer->addChild(levelSelectPackContainers[static_cast<size_t>(p)]);
  }
}

void MorvaneMenu::bindClicks() {
  // The closure holds the raw menu pointer, so these buttons may be clicked only while the menu
  // lives. The level buttons are bound by LevelSelectEvent instead.
  auto bind = [this](const std::shared_ptr<BitmapButton>& button, void (MorvaneMenu::*handler)()) {
    button->onClick = [this, handler] { (this->*handler)(); };
  };
  bind(playButton, &MorvaneMenu::playClick);
  bind(moreGamesStartMenuButton, &MorvaneMenu::moreGamesMainMenuClick);
  for (auto& button : {moreGamesInterButton, moreGamesPauseButton}) bind(button, &MorvaneMenu::moreGamesPauseMenuClick);
  for (auto& button : {iosButton, iosInterButton, iosPauseButton, iosEndButton}) bind(button, &MorvaneMenu::iosClick);
  for (auto& button : {androidButton, androidInterButton, androidPauseButton, androidEndButton})
    bind(button, &MorvaneMenu::androidClick);
  // Both buttons of a pair share one handler, as it flips the flag whichever of them was pressed.
  for (auto& button : {muteSoundsButton, muteSoundsMutedButton}) bind(button, &MorvaneMenu::soundSwitch);
  for (auto& button : {muteMusicButton, muteMusicMutedButton}) bind(button, &MorvaneMenu::musicSwitch);
  bind(pauseButton, &MorvaneMenu::pauseClick);
  for (auto& button : {resetButton, restartButton}) bind(button, &MorvaneMenu::restartClick);
  bind(nextButton, &MorvaneMenu::nextClick);
  bind(resumeButton, &MorvaneMenu::resumeClick);
  for (auto& button : {selectButton, selectButton2, selectButton3}) bind(button, &MorvaneMenu::selectClick);
  bind(arrowNextButton, &MorvaneMenu::selectLevelNextPackClick);
  bind(arrowPreviousButton, &MorvaneMenu::selectLevelPreviousPackClick);
  bind(backButton, &MorvaneMenu::selectLevelBackClick);
  bind(backToStartMenuButton, &MorvaneMenu::selectLevelBackToStartMenuClick);
}

// A press that a screen takes ends at its layer, so the physics world's
// stage listener never sees it. Above the play field every press a screen
// takes counts; below it only the buttons do, the gameplay background
// being what lies under the puzzle. Releases always go on to the stage:
// the buttons and the drag end there.
void MorvaneMenu::takePresses() {
  overPresses = containerOver->addEventListener(rt::MouseEvent::MOUSE_DOWN, [](rt::Event& e) { e.stopPropagation(); });
  underPresses = containerUnder->addEventListener(rt::MouseEvent::MOUSE_DOWN, [](rt::Event& e) {
    // Looks at the event's target itself, so a press on the background or a picture goes on to the
    // stage and can start a drag.
    if (dynamic_cast<BitmapButton*>(e.targetObject())) e.stopPropagation();
  });
}

// --- adding and removing ---

void MorvaneMenu::safeAdd(rt::DisplayObjectContainer& container, const std::shared_ptr<rt::DisplayObject>& object) {
  // An object already inside keeps its place in the child order, so showing a screen twice changes
  // nothing.
  if (container.contains(object)) return;
  object->removeFromParent();
  container.addChild(object);
}

// Often called for objects that are on no screen, so removeFromParent has to accept an object
// without a parent.
void MorvaneMenu::safeRemove(const std::shared_ptr<rt::DisplayObject>& object) { object->removeFromParent(); }

// --- screen operations ---

void MorvaneMenu::animateOutAllMenu() {
  // All three are told to pop out whichever one is up. The overlay is not touched, so the caller
  // must add or remove it.
  animateInterLevel->popOut();
  animatePauseScreen->popOut();
  animateEndScreen->popOut();
  safeRemove(levelSelectContainer);
}

void MorvaneMenu::forceHideAll() {
  for (const auto& screen : {overlay, startMenuContainer, gameplayContainer, muteContainer, inGameContainer,
                             interLevelContainer, pauseScreenContainer, levelSelectContainer})
    safeRemove(screen);
}

void MorvaneMenu::showStartMenu() {
  forceHideAll();
  safeAddUnder(startMenuContainer);
  safeAddOver(muteContainer);
}

void MorvaneMenu::showGameplay() {
  // Level numbers count from 1 and the texts from 0, so level 3 takes element 2. A number outside
  // the list leaves the old picture.
  const int32_t n = ZMGame.getLevelNum();
  if (n >= 1 && n <= static_cast<int32_t>(assets->currentLevelTexts.size()))
    currentLevelText->setSource(assets->currentLevelTexts[static_cast<size_t>(n - 1)]);
  animateOutAllMenu();
  safeRemove(overlay);
  safeRemove(startMenuContainer);
  safeRemove(muteContainer);
  // Puts back the title that showInterMenu took out; isGameplayShown stays false until it is there
  // again.
  safeAdd(*gameplayContainer, currentLevelText);
  // The background goes under the puzzle and the controls go over it, which is why the gameplay
  // screen is split between the two layers.
  safeAddUnder(gameplayContainer);
  safeAddOver(inGameContainer);
  if (tutorialEnabled)
    safeAdd(*inGameContainer, tutorialAnimation);
  else
    safeRemove(tutorialAnimation);
}

void MorvaneMenu::showInterMenu(AnimatePopInOut* menu) {
  // Runs before the pop-in below, so that a pop-up shown again ends up coming in and not going
  // out.
  animateOutAllMenu();
  safeAdd(*containerOverOverlay, overlay);
  // Only the title leaves; the gameplay background stays behind the pop-up.
  safeRemove(currentLevelText);
  safeRemove(startMenuContainer);
  hideInGameMenu();
  safeAddOver(muteContainer);
  // The level select passes no pop-up and so leaves animatePrevious alone, which is how its Back
  // button still knows where to return.
  if (menu) {
    menu->popIn();
    animatePrevious = menu;
  }
}

void MorvaneMenu::showNextLevelMenu(bool isEnd) {
  if (isEnd) {
    showEndMenu();
    return;
  }
  showInterMenu(animateInterLevel.get());
  // Still the number of the level just finished, because nextClick moves the game on only after
  // this pop-up.
  const int32_t n = ZMGame.getLevelNum();
  if (n >= 1 && n <= static_cast<int32_t>(assets->finishedLevelTexts.size()))
    finishedLevelText->setSource(assets->finishedLevelTexts[static_cast<size_t>(n - 1)]);
}

void MorvaneMenu::showPauseMenu() { showInterMenu(animatePauseScreen.get()); }

void MorvaneMenu::showEndMenu() { showInterMenu(animateEndScreen.get()); }

void MorvaneMenu::hideTutorial() { safeRemove(tutorialAnimation); }

void MorvaneMenu::hideInGameMenu() {
  safeRemove(inGameContainer);
  safeRemove(tutorialAnimation);
}

void MorvaneMenu::showInGameMenu() { safeAddOver(inGameContainer); }

void MorvaneMenu::pauseClick() {
  ZMGame.pause();
  showPauseMenu();
  PondraWrapper::showPauseMenu();
}

// --- click handlers ---

void MorvaneMenu::playClick() {
  TallyoWrapper::onGamePlay();
  // Comes before showGameplay, which reads the level number and the tutorial flag. The restart,
  // next and level-select handlers keep the same order.
  ZMGame.continueGame();
  showGameplay();
}

void MorvaneMenu::moreGamesMainMenuClick() {
  if constexpr (CONFIG::android)
    PondraWrapper::showMoreApps(PondraWrapper::QXLocationMainMenu);
  else
    OsvarWrapper::openMoreGames();
  TallyoWrapper::onMoreGamesClick();
}

// Serves both the level-complete and the pause pop-up, and differs from the main menu's handler
// only in the location it passes on Android.
void MorvaneMenu::moreGamesPauseMenuClick() {
  if constexpr (CONFIG::android)
    PondraWrapper::showMoreApps(PondraWrapper::QXLocationPauseMenu);
  else
    OsvarWrapper::openMoreGames();
  TallyoWrapper::onMoreGamesClick();
}

void MorvaneMenu::iosClick() { OsvarWrapper::openIOS(); }

void MorvaneMenu::androidClick() { OsvarWrapper::openAndroid(); }

void MorvaneMenu::soundSwitch() {
  MorvaneSounds::soundON = !MorvaneSounds::soundON;
  muteSoundsButton->setVisible(MorvaneSounds::soundON);
  muteSoundsMutedButton->setVisible(!MorvaneSounds::soundON);
}

void MorvaneMenu::musicSwitch() {
  // Music needs more than the flag that sound effects get: it is also started or stopped here at
  // once.
  MorvaneSounds::musicON = !MorvaneSounds::musicON;
  muteMusicButton->setVisible(MorvaneSounds::musicON);
  muteMusicMutedButton->setVisible(!MorvaneSounds::musicON);
  if (MorvaneSounds::musicON)
    MorvaneSounds::turnOnMusic();
  else
    MorvaneSounds::turnOffMusic();
}

// Serves the in-game Reset button as well as Restart in the pause pop-up; in the second case
// showGameplay also pops the pop-up out.
void MorvaneMenu::restartClick() {
  ZMGame.restartLevel();
  showGameplay();
}

void MorvaneMenu::nextClick() {
  ZMGame.nextLevel();
  showGameplay();
}

void MorvaneMenu::resumeClick() {
  ZMGame.unpause();
  showGameplay();
}

void MorvaneMenu::selectClick() { showLevelSelectMenu(); }

// --- level select ---

void MorvaneMenu::showLevelSelectMenu() {
  showInterMenu();
  const MorvaneSaves& saves = ZMGame.getMorvaneSaves();
  for (size_t i = 0; i < selectLevelButtons.size(); ++i) {
    BitmapButton& button = *selectLevelButtons[i];
    // Asked again at each opening, so levels unlocked since the last one become playable without
    // rebuilding the buttons.
    if (saves.isLevelUnlocked(static_cast<int32_t>(i))) {
      button.enable();
      // A level without its own picture gets a null source but stays enabled.
      button.setSource(i < assets->selectLevel.size() ? assets->selectLevel[i] : nullptr);
    } else {
      button.disable();
      button.setSource(assets->lockedButton);
    }
  }
  safeAddOver(levelSelectContainer);
}

void MorvaneMenu::selectLevelClick(int32_t level) {
  ZMGame.loadLevel("level", level);
  showGameplay();
}

void MorvaneMenu::selectLevelNextPackClick() {
  ++levelSelectSlideCurrent;
  arrowPreviousButton->setVisible(true);
  // With 3 packs, going from 0 to 1 shows both arrows and going to 2 hides Next. A swipe does not
  // look at the arrows and can ask for 3, which is brought back to 2 here to stay inside
  // levelSelectSlideX.
  if (levelSelectSlideCurrent >= packCount - 1) {
    levelSelectSlideCurrent = packCount - 1;
    arrowNextButton->setVisible(false);
  } else {
    arrowNextButton->setVisible(true);
  }
  // The stop is a position and not a distance, so a swipe past the last pack just aims at the same
  // place again.
  animateLevelSelect->moveTo(levelSelectSlideX[static_cast<size_t>(levelSelectSlideCurrent)], 0);
}

void MorvaneMenu::selectLevelPreviousPackClick() {
  --levelSelectSlideCurrent;
  arrowNextButton->setVisible(true);
  // The same limit at the other end: a swipe back from pack 0 gives -1, which is reset to 0 before
  // it is used as an index.
  if (levelSelectSlideCurrent <= 0) {
    levelSelectSlideCurrent = 0;
    arrowPreviousButton->setVisible(false);
  } else {
    arrowPreviousButton->setVisible(true);
  }
  animateLevelSelect->moveTo(levelSelectSlideX[static_cast<size_t>(levelSelectSlideCurrent)], 0);
}

// Reopens the pop-up that led here. Until a first pop-up has been shown the pointer is null, and
// this only removes the level select.
void MorvaneMenu::selectLevelBackClick() { showInterMenu(animatePrevious); }

void MorvaneMenu::selectLevelBackToStartMenuClick() {
  ZMGame.closeGame();
  ZMGame.startMainMenu();
}

// A swipe pages like the arrows, and only while the level select is up.
void MorvaneMenu::selectLevelSwipe(rt::Event& event) {
  auto* swipe = event.as<rt::TransformGestureEvent>();
  // The listener stays on the stage for the menu's whole life, so swipes made on other screens
  // arrive here too and must be dropped.
  if (!swipe || !isLevelSelectShown()) return;
  // A swipe to the right has offsetX 1 and brings back the previous pack. Vertical swipes have 0
  // and match neither branch.
  if (swipe->offsetX == 1)
    selectLevelPreviousPackClick();
  else if (swipe->offsetX == -1)
    selectLevelNextPackClick();
}
