/*
 * Reports page views and click events to the analytics service through one tracker on the web
 * build and two on Android. init makes the trackers from settings; each report then visits those
 * that exist, passing the platform name that leads a page path or accompanies an event. Before
 * init, or with CONFIG::tallyo off, there is no tracker and a report does nothing. The trackers
 * and the created flag belong to the whole process, so later calls and tests share them until
 * resetForTests.
 */
#include "game/TallyoWrapper.h"

#include <memory>
#include <optional>
#include <utility>

#include "build_config.h"
#include "game/services/Analytics.h"

TallyoWrapper::Settings TallyoWrapper::settings;
const std::string TallyoWrapper::platform_web = "Web";
const std::string TallyoWrapper::platform_android = "Android";

namespace {

// One analytics property.
class Tracker {
 public:
  // Shared by the trackers and kept when init replaces them, so a second init creates no second
  // extension.
  static bool TallyoCreated;

  explicit Tracker(std::string propertyId_) : propertyId(std::move(propertyId_)) {
    // The service is fetched once and held: assigning a new one to services::analytics() later
    // does not redirect a tracker already made.
    auto service = services::analytics();
    if (!service) return;
    if constexpr (CONFIG::android) {
      // Leaving here keeps both service pointers null, so the tracker exists but its reports go
      // nowhere.
      if (!service->mobileSupported()) return;
      // The extension is made once per run, with the first tracker's id.
      if (!TallyoCreated) {
        TallyoCreated = true;
        service->mobileCreate(propertyId);
      }
      mobileTracker = service;
    } else {
      webTracker = service;
    }
  }
  const std::string& id() const { return propertyId; }

  void onGameStart(const std::string& platform) const { pageView(platform, ""); }
  void onMainMenu(const std::string& platform) const { pageView(platform, "MainMenu"); }
  void onGamePlay(const std::string& platform) const { pageView(platform, "Play"); }
  void onLevelFinish(const std::string& platform, int32_t level) const {
    pageView(platform, "Level " + std::to_string(level) + " Completed");
  }
  void onClick(const std::string& platform, const std::string& name) const { event(platform, name); }

 private:
  void pageView(const std::string& platform, const std::string& page) const {
    // The start of the game passes an empty page, giving "/Web/"; finishing level 3 on Android
    // gives "/Android/Level 3 Completed".
    const std::string path = "/" + platform + "/" + page;
    if (webTracker) webTracker->webPageView(propertyId, path);
    if (mobileTracker) mobileTracker->mobileScreenView(propertyId, path);
  }
  void event(const std::string& platform, const std::string& name) const {
    if (webTracker) webTracker->webEvent(propertyId, platform, name);
    if (mobileTracker) mobileTracker->mobileEvent(propertyId, platform, name);
  }

  std::string propertyId;
  std::shared_ptr<services::Analytics> webTracker;
  std::shared_ptr<services::Analytics> mobileTracker;  // stays none on an unsupported device
};

bool Tracker::TallyoCreated = false;

std::optional<Tracker> kelmoWebTracker;
std::optional<Tracker> osvarMobileTracker;
std::optional<Tracker> kelmoMobileTracker;

const std::string& platform() {
  return CONFIG::android ? TallyoWrapper::platform_android : TallyoWrapper::platform_web;
}

// Every report goes to each tracker, the publisher's before the maker's.
template <class F>
void eachTracker(F&& f) {
  if constexpr (!CONFIG::tallyo) return;
  for (const auto* t : {&osvarMobileTracker, &kelmoMobileTracker, &kelmoWebTracker})
    if (*t) f(**t);
}

}  // namespace

void TallyoWrapper::init(const rt::DisplayObject& /*display*/) {
  if constexpr (!CONFIG::tallyo) return;
  if constexpr (CONFIG::android) {
    // This one must come first: the first tracker made hands its id to mobileCreate.
    osvarMobileTracker.emplace(settings.osvarMobilePropertyId);
    kelmoMobileTracker.emplace(settings.kelmoMobilePropertyId);
  } else {
    kelmoWebTracker.emplace(settings.kelmoWebPropertyId);
  }
}

void TallyoWrapper::onGameStart() {
  eachTracker([](const Tracker& t) { t.onGameStart(platform()); });
}
void TallyoWrapper::onMainMenu() {
  eachTracker([](const Tracker& t) { t.onMainMenu(platform()); });
}
void TallyoWrapper::onGamePlay() {
  eachTracker([](const Tracker& t) { t.onGamePlay(platform()); });
}
void TallyoWrapper::onLevelFinish(int32_t level) {
  eachTracker([level](const Tracker& t) { t.onLevelFinish(platform(), level); });
}
void TallyoWrapper::onMoreGamesClick() {
  eachTracker([](const Tracker& t) { t.onClick(platform(), "More Games Click"); });
}

std::vector<std::string> TallyoWrapper::trackerIds() {
  std::vector<std::string> ids;
  // A tracker is listed once made, even if it found no service and sends nothing.
  for (const auto* t : {&osvarMobileTracker, &kelmoMobileTracker, &kelmoWebTracker})
    if (*t) ids.push_back((*t)->id());
  return ids;
}

void TallyoWrapper::resetForTests() {
  // Trackers hold the old service, so they are dropped along with it; the next init picks up the
  // offline one.
  kelmoWebTracker.reset();
  osvarMobileTracker.reset();
  kelmoMobileTracker.reset();
  Tracker::TallyoCreated = false;
  settings = Settings();
  services::analytics() = std::make_shared<services::OfflineAnalytics>();
}
