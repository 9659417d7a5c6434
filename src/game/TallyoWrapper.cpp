#include "game/TallyoWrapper.h"

#include <optional>
#include <utility>

#include "build_config.h"

TallyoWrapper::Settings TallyoWrapper::settings;
const std::string TallyoWrapper::platform_web = "Web";
const std::string TallyoWrapper::platform_android = "Android";

namespace {

TallyoWrapper::Sink& sink() {
  static TallyoWrapper::Sink s;
  return s;
}

// One analytics property.
class Tracker {
 public:
  explicit Tracker(std::string propertyId_) : propertyId(std::move(propertyId_)) {}
  const std::string& id() const { return propertyId; }

  void pageView(const std::string& platform, const std::string& page) const {
    send({propertyId, "/" + platform + "/" + page, "", ""});
  }
  void event(const std::string& platform, const std::string& name) const { send({propertyId, "", platform, name}); }

 private:
  static void send(const TallyoWrapper::Report& report) {
    if (sink()) sink()(report);
  }
  std::string propertyId;
};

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

void TallyoWrapper::setSink(Sink s) { sink() = std::move(s); }

void TallyoWrapper::init(const rt::DisplayObject& /*display*/) {
  if constexpr (CONFIG::android) {
    osvarMobileTracker.emplace(settings.osvarMobilePropertyId);
    kelmoMobileTracker.emplace(settings.kelmoMobilePropertyId);
  } else {
    kelmoWebTracker.emplace(settings.kelmoWebPropertyId);
  }
}

void TallyoWrapper::onGameStart() {
  eachTracker([](const Tracker& t) { t.pageView(platform(), ""); });
}
void TallyoWrapper::onMainMenu() {
  eachTracker([](const Tracker& t) { t.pageView(platform(), "MainMenu"); });
}
void TallyoWrapper::onGamePlay() {
  eachTracker([](const Tracker& t) { t.pageView(platform(), "Play"); });
}
void TallyoWrapper::onLevelFinish(int32_t level) {
  eachTracker([level](const Tracker& t) { t.pageView(platform(), "Level " + std::to_string(level) + " Completed"); });
}
void TallyoWrapper::onMoreGamesClick() {
  eachTracker([](const Tracker& t) { t.event(platform(), "More Games Click"); });
}

std::vector<std::string> TallyoWrapper::trackerIds() {
  std::vector<std::string> ids;
  for (const auto* t : {&osvarMobileTracker, &kelmoMobileTracker, &kelmoWebTracker})
    if (*t) ids.push_back((*t)->id());
  return ids;
}

void TallyoWrapper::resetForTests() {
  kelmoWebTracker.reset();
  osvarMobileTracker.reset();
  kelmoMobileTracker.reset();
  sink() = {};
  settings = Settings();
}
