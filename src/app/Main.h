// The start-up class of the program: it brings each edition up to the game
// frame. It also carries the edition switches other layers read and the
// start-up trace of the build flags.
//
// The statics live in the helpers' library; the start-up itself
// (src/frame/MainStartup.cpp) sits in the frame library above the game, since
// it makes the game frame. Only code that links the frame creates a Main.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/display/events.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"

class PhysicsGame;

class Main : public rt::Sprite {
 public:
  // Android only: bevel filters are turned by -180 degrees before art is
  // rasterised, since the platform there draws them the other way round.
  static constexpr bool add180ToBevelAngles = true;

  // The start-up trace: the start line with the local date and time, one
  // line per build flag, an empty line. Printed once per run when the game
  // is set up.
  static void printStartupInformation();
  static void printStartupInformation(const rt::LocalTime& now);
  static std::vector<std::string> startupInformation(const rt::LocalTime& now);

  // One entry of a start-up picture table: the screen size it was made for
  // and the registered class name of the picture.
  struct SplashSize {
    int32_t x = 0;
    int32_t y = 0;
    std::string c;
  };

  // The maker-logo pictures, one per screen size of the table.
  static constexpr const char* kelmoLogo_480x320 = "kelmoLogo_480x320";
  static constexpr const char* kelmoLogo_960x640 = "kelmoLogo_960x640";
  static constexpr const char* kelmoLogo_1024x768 = "kelmoLogo_1024x768";
  static constexpr const char* kelmoLogo_1136x640 = "kelmoLogo_1136x640";
  static constexpr const char* kelmoLogo_1334x750 = "kelmoLogo_1334x750";
  static constexpr const char* kelmoLogo_2048x1536 = "kelmoLogo_2048x1536";
  static constexpr const char* kelmoLogo_2208x1242 = "kelmoLogo_2208x1242";

  // Built by init.
  static std::vector<SplashSize> kelmo_splash_sizes;

  // The screen's dots per inch, as the host reports it; set before start-up.
  static double screenDPI;

  // Starts on being added to the stage (at once if it already is on one).
  static std::shared_ptr<Main> create();
  Main();
  ~Main() override;

  // The game frame, made by initGame.
  std::shared_ptr<PhysicsGame> PG;

  // The Android edition's publisher splash and maker logo.
  std::shared_ptr<rt::DisplayObject> osvarSplashBitmap;
  std::shared_ptr<rt::DisplayObject> kelmoLogoBitmap;
  int32_t osvarSplashWaitTime = 60;
  int32_t kelmoLogoWaitTime = 60;

  // Runs once: stage set-up, the screen fields of Global, the services, then
  // the game (web) or the splash and the logo (Android).
  void init();
  // Runs once per run: frame rate, start-up trace, root, game frame.
  void initGame();

  // The class of the entry closest to the stage size fixed at start-up;
  // ties go to the later entry.
  static std::string getClosestSizeSplash(const std::vector<SplashSize>& table);
  void showOsvarSplash();
  void osvarSplashWait(rt::Event& event);

  // Start screens that nothing shows. The web edition's portal intro: the
  // clip playing at the middle under an invisible full-stage cover; the game
  // starts when the clip nears its end. Empty in the Android edition.
  void showIntro();
  void updateIntro(rt::Event& event);
  void introMouseClick(rt::MouseEvent& event);
  // A wait of preloaderTime frames before the game starts, with loader
  // shown in introContainer; per frame once registered (nothing does).
  void preloaderWait(rt::Event& event);

  double preloaderTime = 221;
  std::shared_ptr<rt::Sprite> introContainer;
  // Whatever it shows is dropped when the wait ends.
  std::shared_ptr<rt::Sprite> loader;
  std::shared_ptr<rt::Sprite> introClick;
  std::shared_ptr<rt::MovieClip> intro;
  // preloaderWait's enter-frame listener, for whoever registers it.
  rt::ScopedListener preloaderWaitListener;

  // The focus pause (registered by the Android edition only).
  void activate(rt::Event& event);
  void activateByMouseDown(rt::Event& event);
  void deactivate(rt::Event& event);

  bool isInitialized() const { return initialized; }
  bool isGameStarted() const { return gameStarted; }

 private:
  void resumeFromFocusLoss();

  bool initialized = false;
  bool gameStarted = false;
  rt::ScopedListener addedToStageListener;
  rt::ScopedListener splashListener;
  rt::ScopedListener introFrameListener;
  rt::ScopedListener introClickListener;
  rt::ScopedListener deactivateListener;
  rt::ScopedListener activateListener;
  rt::ScopedListener mouseDownListener;
  rt::ScopedListener mouseDownCaptureListener;
};
