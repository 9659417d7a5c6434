#include "game/MorvaneMenu.h"

#include <algorithm>
#include <string>

#include "app/Global.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneSounds.h"
#include "game/PondraWrapper.h"
#include "runtime/display/text_field.h"

namespace {

constexpr uint32_t kPaper = 0xF2EBDD;
constexpr uint32_t kInk = 0x1F3B4D;

// A line of text centred on (x, y).
void addLine(rt::Sprite& screen, const std::string& text, double size, uint32_t colour, double x, double y) {
  auto field = rt::TextField::create();
  field->setDefaultTextFormat(rt::TextFormat("_sans", size, colour, true));
  field->setAutoSize(rt::TextFieldAutoSize::Left);
  field->setSelectable(false);
  field->setMouseEnabled(false);
  field->setText(text);
  field->setPosition(x - field->width() / 2, y - field->height() / 2);
  screen.addChild(field);
}

// A panel of the used stage size with a title and a line below it.
std::shared_ptr<rt::Sprite> makeScreen(const std::string& title, const std::string& line, uint32_t panel,
                                       uint32_t ink, double alpha) {
  const double w = Global::usedStageWidth, h = Global::usedStageHeight;
  const double unit = std::min(w / 640, h / 480);
  auto screen = rt::Sprite::create();
  screen->graphics().beginFill(panel, alpha);
  screen->graphics().drawRect(0, 0, w, h);
  screen->graphics().endFill();
  addLine(*screen, title, 56 * unit, ink, w / 2, h * 0.42);
  addLine(*screen, line, 22 * unit, ink, w / 2, h * 0.58);
  return screen;
}

}  // namespace

MorvaneMenu::MorvaneMenu(std::shared_ptr<rt::Sprite> menuUnder_, std::shared_ptr<rt::Sprite> menuOver_,
                         MorvaneGame& game)
    : menuUnder(std::move(menuUnder_)), menuOver(std::move(menuOver_)), ZM(game) {
  MorvaneSounds::setButtonPressHook();
}

void MorvaneMenu::showStartMenu() {
  if (!startMenu) startMenu = makeScreen("Morvanis", "Main menu", kPaper, kInk, 1);
  menuOver->addChild(startMenu);
}

void MorvaneMenu::showGameplay() {
  if (startMenu) startMenu->removeFromParent();
  hidePauseMenu();
  gameplayShown = true;
}

void MorvaneMenu::showNextLevelMenu(bool) { interLevelShown = true; }

void MorvaneMenu::showEndMenu() { endShown = true; }

void MorvaneMenu::animateOutAllMenu() {
  hidePauseMenu();
  interLevelShown = false;
  endShown = false;
}

void MorvaneMenu::forceHideAll() {
  if (startMenu) startMenu->removeFromParent();
  animateOutAllMenu();
  gameplayShown = false;
}

void MorvaneMenu::pauseClick() {
  ZM.pause();
  if (!pauseMenu) pauseMenu = makeScreen("Paused", "Game paused", kInk, kPaper, 0.85);
  menuOver->addChild(pauseMenu);
  PondraWrapper::showPauseMenu();
}

void MorvaneMenu::hidePauseMenu() {
  if (pauseMenu) pauseMenu->removeFromParent();
}
