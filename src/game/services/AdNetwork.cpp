/*
 * Keeps a pretend stock of adverts in two fields: caching marks something as ready, showing uses
 * it up, and both write a trace line.
 */
#include "game/services/AdNetwork.h"

#include "runtime/trace.h"

namespace services {

void OfflineAdNetwork::setKeys(const std::string&, const std::string&) {
  rt::trace("ads (offline): keys set");
}

bool OfflineAdNetwork::hasInterstitial(const std::string& location) { return ready == location; }

void OfflineAdNetwork::cacheInterstitial(const std::string& location) {
  rt::trace("ads (offline): would request an interstitial for " + location);
  ready = location;
}

void OfflineAdNetwork::showInterstitial(const std::string& location) {
  // A location other than the last one cached is skipped silently. After caching A and then B,
  // only B can be shown.
  if (ready != location) return;
  rt::trace("ads (offline): would show the interstitial for " + location);
  ready.clear();
}

void OfflineAdNetwork::cacheMoreApps() {
  rt::trace("ads (offline): would request the more-apps page");
  moreAppsReady = true;
}

void OfflineAdNetwork::showMoreApps() {
  if (!moreAppsReady) return;
  rt::trace("ads (offline): would show the more-apps page");
  moreAppsReady = false;
}

// Returned by reference, so assigning to it replaces the service for later callers.
std::shared_ptr<AdNetwork>& adNetwork() {
  static std::shared_ptr<AdNetwork> service = std::make_shared<OfflineAdNetwork>();
  return service;
}

}  // namespace services
