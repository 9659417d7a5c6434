// STAND-IN for the advertising facade, to be replaced behind the same names.
// The web edition's facade does nothing at all; these builds carry no
// advertising service, so the Android edition's start-up finds no supported
// device, drops the service and every later operation does nothing too.
#pragma once

#include <string>

class PondraWrapper {
 public:
  PondraWrapper() = delete;

  static constexpr const char* QXLocationDefault = "Default";
  static constexpr const char* QXLocationStartup = "Startup";
  static constexpr const char* QXLocationMainMenu = "Main Menu";
  static constexpr const char* QXLocationLevelWin = "Level Win";
  static constexpr const char* QXLocationGameOver = "Game Over";
  static constexpr const char* QXLocationPauseMenu = "Pause Menu";

  // The service's application id and signature: configuration, given to
  // the service only, never traced.
  struct Settings {
    std::string appID;
    std::string signID;
  };
  static Settings settings;

  static void init();
  static bool isInited() { return inited; }
  static void cacheStartup() {}
  static void showStartup() {}
  static void cacheMainMenu() {}
  static void showMainMenu() {}
  static void cachePauseMenu() {}
  static void showPauseMenu() {}
  static void cacheLevelComplete() {}
  static void showLevelComplete(int /*level*/) {}
  static void cacheGameComplete() {}
  static void showGameComplete() {}
  static void cacheMoreApps(const std::string& /*name*/) {}
  static void showMoreApps(const std::string& /*name*/) {}

  static void resetForTests() { inited = false; }

 private:
  static bool inited;
};
