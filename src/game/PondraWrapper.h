// The interstitial advertising facade. The web edition's does nothing at
// all; the Android edition's drives the advertising service (see
// services/AdNetwork.h), showing interstitials only at the level flow's fixed
// points and only when one was cached beforehand.
#pragma once

#include <memory>
#include <string>

namespace services {
class AdNetwork;
}

class PondraWrapper {
 public:
  PondraWrapper() = delete;

  static constexpr const char* QXLocationDefault = "Default";
  static constexpr const char* QXLocationStartup = "Startup";
  static constexpr const char* QXLocationMainMenu = "Main Menu";
  static constexpr const char* QXLocationLevelWin = "Level Win";
  static constexpr const char* QXLocationGameOver = "Game Over";
  static constexpr const char* QXLocationPauseMenu = "Pause Menu";

  // The service's application id (24 hexadecimal digits) and signature (40):
  // configuration, given to the service only, never traced. Empty here.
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
  static void cacheLevelComplete();
  static void showLevelComplete(int level);
  static void cacheGameComplete();
  static void showGameComplete();
  static void cacheMoreApps(const std::string& name);
  static void showMoreApps(const std::string& name);

  static void resetForTests();

 private:
  static void cacheInterstitial(const std::string& location);
  static void showInterstitial(const std::string& location);
  static void onInterstitialReceive(const std::string& type);

  static std::shared_ptr<services::AdNetwork> pondra2;
  static std::string appID;
  static std::string signID;
  static bool inited;
};
