// Main's start-up: the stage, the screen fields of Global, the services,
// the Android splash and logo, the game frame and the focus pause, and the
// start screens that nothing shows.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Global.h"
#include "app/Main.h"
#include "frame/OsvarSplash.h"
#include "frame/PhysicsGame.h"
#include "frame/StartupClasses.h"
#include "build_config.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSounds.h"
#include "game/OsvarWrapper.h"
#include "game/PondraWrapper.h"
#include "game/PortalNetworkClient.h"
#include "game/QuindleAPI.h"
#include "game/TallyoWrapper.h"
#include "runtime/display/registry.h"
#include "runtime/display/stage.h"
#include "runtime/page_parameters.h"
#include "runtime/trace.h"

namespace {

// The page that hosts the game on a portal names the portal's statistics
// module; the shipped page names none.
void configurePortalFromPage() {
  // An empty setting passes silently; only an address that configure() turns down is traced, and
  // start-up goes on either way.
  const std::string address = rt::pageSetting("morvanis-portal-module");
  if (address.empty() || QuindleAPI::configure(address)) return;
  rt::trace("warning: the page's portal module \"" + address + "\" is not a plain https address; no portal is used");
}

}  // namespace

std::vector<Main::SplashSize> Main::kelmo_splash_sizes;
// GameClient::start() puts the host's value here before Main exists, because init() derives the
// finger radius from it: 72 gives 72 / 2.54 / 2, about 14.2, and below 25.4 the minimum of 5
// applies.
double Main::screenDPI = 72;

// Start-up waits for the stage, since init() reads its sizes. The listener holds a raw pointer
// because a shared one, stored in Main's own listener, would keep Main alive for good.
std::shared_ptr<Main> Main::create() {
  auto main = std::make_shared<Main>();
  Main* self = main.get();
  main->addedToStageListener = main->addEventListener(rt::Event::ADDED_TO_STAGE, [self](rt::Event& e) {
    if (e.targetObject() == self) self->init();
  });
  return main;
}

Main::Main() = default;

Main::~Main() = default;

void Main::init() {
  rt::Stage* stage = this->stage();
  if (initialized || stage == nullptr) return;
  // Set before the work begins, so a second call during or after it returns at once.
  initialized = true;

  kelmo_splash_sizes = {{480, 320, kelmoLogo_480x320},     {960, 640, kelmoLogo_960x640},
                        {1024, 768, kelmoLogo_1024x768},   {1136, 640, kelmoLogo_1136x640},
                        {1334, 750, kelmoLogo_1334x750},   {2048, 1536, kelmoLogo_2048x1536},
                        {2208, 1242, kelmoLogo_2208x1242}};

  // Touches already reach the stage as the one pointer, never as gestures.
  stage->setScaleMode(rt::StageScaleMode::NoScale);
  stage->setAlign(rt::StageAlign::TopLeft);

  if constexpr (CONFIG::android) {
    // First on the stage, so they run before the physics world's own
    // focus listener.
    deactivateListener = stage->addEventListener(rt::Event::DEACTIVATE, [this](rt::Event& e) { deactivate(e); });
    activateListener = stage->addEventListener(rt::Event::ACTIVATE, [this](rt::Event& e) { activate(e); });
    mouseDownListener =
        stage->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { activateByMouseDown(e); });
    // The screens stop the presses they take at their layer; the capture
    // phase still hears those, so a press on a button resumes too.
    mouseDownCaptureListener = stage->addEventListener(
        rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { activateByMouseDown(e); }, true);
  }

  Global::stageWidth = stage->stageWidth();
  Global::stageHeight = stage->stageHeight();
  if constexpr (CONFIG::android) {
    // The game lays out in landscape whichever way the device is held.
    Global::stageWidth = std::max(stage->fullScreenWidth(), stage->fullScreenHeight());
    // A device held upright with a full screen of 1080 x 1920 gives 1920 x 1080. The splash choice
    // and centring below read these values, so they must be set first.
    Global::stageHeight = std::min(stage->fullScreenWidth(), stage->fullScreenHeight());
  }
  OsvarWrapper::init(stage);
  Global::usedStageWidth = Global::stageWidth;
  Global::usedStageHeight = Global::stageHeight;
  // Half a centimetre of screen.
  Global::fingerRadius = std::max(5.0, screenDPI / 2.54 / 2);

  TallyoWrapper::init(*this);
  TallyoWrapper::onGameStart();
  PondraWrapper::init();
  PondraWrapper::cacheStartup();
  PondraWrapper::cacheMainMenu();
  PondraWrapper::showStartup();

  addedToStageListener.remove();

  // The game starts by two routes: on Android osvarSplashWait() calls initGame() after its
  // countdown, elsewhere it is called right here.
  if constexpr (CONFIG::android) {
    OsvarSplash::init();
    showOsvarSplash();
  } else {
    configurePortalFromPage();
    const PortalNetworkClient::Settings& portal = PortalNetworkClient::settings;
    PortalNetworkClient::init(portal.gameId, portal.siteGameId, portal.title, portal.secretKey, rt::pageParameters(),
                              portal.homeAddress);
    initGame();
  }
}

// Several start screens end in this call, and the flag lets only the first one through. Without a
// stage it returns before setting the flag, so a later call can still start the game.
void Main::initGame() {
  rt::Stage* stage = this->stage();
  if (gameStarted || stage == nullptr) return;
  gameStarted = true;
  stage->setFrameRate(Global::fps);
  printStartupInformation();
  // This static shares ownership of Main, so Main lives until it is reset, as GameClient's
  // destructor does.
  Global::root = std::static_pointer_cast<rt::Sprite>(sharedSelf());
  // PG is assigned before initBeforeLoaded() runs, so code reached from that call already finds it
  // through Main.
  PG = std::make_shared<PhysicsGame>();
  PG->initBeforeLoaded();
}

// Picks the entry with the smallest sum of width and height differences. For a 1280 x 720 stage
// the logo table's 1334 x 750 scores 54 + 30 = 84 and wins over 1136 x 640 with 144 + 80 = 224.
std::string Main::getClosestSizeSplash(const std::vector<SplashSize>& table) {
  const double w = Global::stageWidth, h = Global::stageHeight;
  double bestDistance = 10000;
  size_t bestIndex = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const double distance = std::abs(table[i].x - w) + std::abs(table[i].y - h);
    // On a tie the later entry wins: at 720 x 480 both 480 x 320 and 960 x 640 score 400, and the
    // larger is taken.
    if (distance <= bestDistance) {
      bestDistance = distance;
      bestIndex = i;
    }
  }
  // If every entry is more than 10000 away the first one is used; an empty table gives an empty
  // name.
  return table.empty() ? std::string() : table[bestIndex].c;
}

void Main::showOsvarSplash() {
  if constexpr (CONFIG::android) {
    const double W = Global::stageWidth, H = Global::stageHeight;
    const std::string splashClass = getClosestSizeSplash(OsvarSplash::splash_sizes);
    osvarSplashBitmap = createStartupArt<rt::DisplayObject>(splashClass);
    osvarSplashBitmap->setPosition(W / 2 - osvarSplashBitmap->width() / 2, H / 2 - osvarSplashBitmap->height() / 2);
    addChild(osvarSplashBitmap);
    const std::string logoClass = getClosestSizeSplash(kelmo_splash_sizes);
    // The logo is made now but not added; it waits in its field until the splash is taken off.
    kelmoLogoBitmap = createStartupArt<rt::DisplayObject>(logoClass);
    // A picture larger than the stage hangs over equally on both sides: 1334 wide on 1280 gives x
    // = 640 - 667 = -27.
    kelmoLogoBitmap->setPosition(W / 2 - kelmoLogoBitmap->width() / 2, H / 2 - kelmoLogoBitmap->height() / 2);
    rt::trace("[object " + logoClass + "]");
    splashListener = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { osvarSplashWait(e); });
  }
}

// The two countdowns overlap by one frame. With waits of 3 and 2, the third call swaps the
// pictures and already counts for the logo, and the fourth ends the splash.
void Main::osvarSplashWait(rt::Event&) {
  --osvarSplashWaitTime;
  if (osvarSplashWaitTime > 0) return;
  // The first counter stays at or below zero from here on, so this runs every frame; the parent
  // check makes the swap happen once.
  if (osvarSplashBitmap && osvarSplashBitmap->parent() == this) {
    removeChild(*osvarSplashBitmap);
    addChild(kelmoLogoBitmap);
  }
  --kelmoLogoWaitTime;
  if (kelmoLogoWaitTime > 0) return;
  if (kelmoLogoBitmap && kelmoLogoBitmap->parent() == this) removeChild(*kelmoLogoBitmap);
  // Neither shows again: their pictures leave memory.
  osvarSplashBitmap.reset();
  kelmoLogoBitmap.reset();
  splashListener.remove();
  initGame();
}

void Main::showIntro() {
  if constexpr (!CONFIG::android) {
    const double W = Global::stageWidth, H = Global::stageHeight;
    intro = createStartupArt<rt::MovieClip>("Q9splashscreen");
    intro->setPosition(W / 2 + 25, H / 2);
    // The smaller ratio keeps the clip's proportions: 1280 x 720 gives 0.75 * min(2, 1.5) = 1.125.
    intro->setScale(0.75 * std::min(W / 640, H / 480));
    intro->play();
    addChild(intro);
    introFrameListener = intro->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { updateIntro(e); });

    rt::Stage* stage = this->stage();
    const double stageW = stage ? stage->stageWidth() : W, stageH = stage ? stage->stageHeight() : H;
    introClick = rt::Sprite::create();
    introClick->graphics().beginFill(0x000000);
    introClick->graphics().drawRect(0, 0, stageW, stageH);
    introClick->graphics().endFill();
    introClick->setAlpha(0);
    introClick->setButtonMode(true);
    introClick->setUseHandCursor(true);
    // Added after the intro, so this transparent sheet lies above it and takes the clicks.
    addChild(introClick);
    if (OsvarWrapper::isSplashScreenClickable())
      introClickListener =
          introClick->on<rt::MouseEvent>(rt::MouseEvent::CLICK, [this](rt::MouseEvent& e) { introMouseClick(e); });
  }
}

void Main::updateIntro(rt::Event&) {
  // Ends the intro a few frames early: a clip of 100 frames is stopped once it reaches frame 97.
  if (!intro || intro->currentFrame() <= intro->totalFrames() - 4) return;
  intro->stop();
  if (intro->parent() == this) removeChild(*intro);
  if (introClick && introClick->parent() == this) removeChild(*introClick);
  introFrameListener.remove();
  introClickListener.remove();
  initGame();
}

void Main::introMouseClick(rt::MouseEvent&) {}

void Main::preloaderWait(rt::Event&) {
  --preloaderTime;
  if (preloaderTime > 0) return;
  preloaderWaitListener.remove();
  // Each removal checks the parent first, as the loader or its container may be absent or already
  // detached; the game starts in either case.
  if (introContainer && loader && loader->parent() == introContainer.get()) introContainer->removeChild(*loader);
  if (introContainer && introContainer->parent() == this) removeChild(*introContainer);
  if (loader) loader->removeChildren();
  initGame();
}

// Focus can go at any stage of start-up, so the game, its menu and the sounds are each checked
// before use. The game is paused whenever it has a menu, but the menu's pause click is made only
// while a level runs.
void Main::deactivate(rt::Event&) {
  if (PG) {
    PG->gameDeactivated = true;
    if (const auto& game = PG->ZM) {
      if (const auto& menu = game->getMorvaneMenu()) {
        game->pause();
        if (game->isLevelRunning()) menu->pauseClick();
      }
    }
  }
  auto sounds = rt::Registry::global().find<MorvaneSoundsClass>("game.MorvaneSounds");
  if (!sounds) {
    rt::trace("no MorvaneSounds yet");
    return;
  }
  sounds->pauseMusic();
  *sounds->musicPaused = true;
}

void Main::activate(rt::Event&) { resumeFromFocusLoss(); }

void Main::activateByMouseDown(rt::Event& e) { activate(e); }

// Clears the flag and brings the music back, but does not undo the game->pause() or the menu's
// pause from deactivate(). Presses lead here too, even with no focus loss before them, so whatever
// is added must bear being repeated.
void Main::resumeFromFocusLoss() {
  if (PG) PG->gameDeactivated = false;
  auto sounds = rt::Registry::global().find<MorvaneSoundsClass>("game.MorvaneSounds");
  if (!sounds) {
    rt::trace("no MorvaneSounds yet");
    return;
  }
  sounds->unpauseMusic();
  *sounds->musicPaused = false;
}
