// STAND-IN for the analytics facade, to be replaced behind the same names: it
// makes its trackers and builds every report as the service expects it, and
// hands the reports to a sink; without a sink they are dropped, as they are
// where the service cannot be reached.
#pragma once

#include <cstdint>
#include <functional>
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

  // One report to one property: a page view (path) or an event (category
  // and action).
  struct Report {
    std::string propertyId;
    std::string path;
    std::string category;
    std::string action;
    bool operator==(const Report&) const = default;
  };
  using Sink = std::function<void(const Report&)>;
  static void setSink(Sink sink);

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
