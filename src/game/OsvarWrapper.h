// The publisher facade. Its package is never connected: the readiness that the
// links wait for never comes, so they open nothing and the splash queries
// answer false, in both editions.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

class OsvarWrapper {
 public:
  OsvarWrapper() = delete;

  static void init(rt::Stage* stage);
  // A new empty sprite; the container is left as it is.
  static std::shared_ptr<rt::Sprite> addLogo(rt::DisplayObjectContainer& container);
  static void openMoreGames() {}
  static void openAndroid() {}
  static void openIOS() {}
  static void levelStartAdEvent(int32_t /*level*/) {}
  static void levelEndAdEvent(int32_t /*level*/) {}
  static void endGameAdEvent() {}
  static void startGameAdEvent() {}
  static void submitScore(double /*score*/) {}
  static bool isBrandingReady() { return brandingLoaded; }
  static bool isServicesReady() { return servicesLoaded; }
  static bool isSplashScreenAllowed() { return false; }
  static bool isSplashScreenClickable() { return false; }

  // How often init ran; for tests.
  static int32_t initCount() { return inits; }
  static void resetForTests();

 private:
  static bool brandingLoaded;
  static bool servicesLoaded;
  static int32_t inits;
};
