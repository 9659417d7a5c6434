// The analytics facade: page views for the start, the start screen, play and
// each completed level, and the More Games event. The web edition reports
// to one property, the Android edition to the publisher's and then the
// maker's; the reports go to the analytics service (services/Analytics.h),
// and whatever cannot be sent is dropped without a word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
}

class TallyoWrapper {
 public:
  TallyoWrapper() = delete;

  // The analytics properties, in the service's own id form. Configuration,
  // not code: a build or a test may point them elsewhere.
  struct Settings {
    std::string kelmoWebPropertyId = "TY-10482735-1";
    std::string osvarMobilePropertyId = "TY-20733918-2";
    std::string kelmoMobilePropertyId = "TY-10482735-3";
  };
  static Settings settings;

  static const std::string platform_web;
  static const std::string platform_android;

  static void init(const rt::DisplayObject& display);
  static void onGameStart();
  static void onMainMenu();
  static void onGamePlay();
  static void onLevelFinish(int32_t level);
  static void onMoreGamesClick();

  // The property ids of the trackers made, in reporting order.
  static std::vector<std::string> trackerIds();
  static void resetForTests();
};
