/*
 * Turns each analytics report into one trace line of a common form and hands out the shared
 * service.
 */
#include "game/services/Analytics.h"

#include "runtime/trace.h"

namespace services {
namespace {

// For a web event with category game and action start, the text after the prefix is "event game /
// start for" and the property id.
void traceReport(const std::string& what, const std::string& propertyId, const std::string& detail) {
  rt::trace("analytics (offline, not sent): " + what + " " + detail + " for " + propertyId);
}

}  // namespace

void OfflineAnalytics::webPageView(const std::string& id, const std::string& path) {
  traceReport("page view", id, path);
}
void OfflineAnalytics::webEvent(const std::string& id, const std::string& category, const std::string& action) {
  traceReport("event", id, category + " / " + action);
}
void OfflineAnalytics::mobileCreate(const std::string& id) { traceReport("extension created", id, ""); }
void OfflineAnalytics::mobileScreenView(const std::string& id, const std::string& path) {
  traceReport("screen view", id, path);
}
void OfflineAnalytics::mobileEvent(const std::string& id, const std::string& category, const std::string& action) {
  traceReport("event", id, category + " / " + action);
}

// The service is created on the first call and returned by reference, so an assignment swaps it
// for later callers.
std::shared_ptr<Analytics>& analytics() {
  static std::shared_ptr<Analytics> service = std::make_shared<OfflineAnalytics>();
  return service;
}

}  // namespace services
