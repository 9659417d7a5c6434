/*
 * Forwards the game's identity and its level statistics to the portal network service, which is
 * looked up afresh on each call.
 */
#include "game/PortalNetworkClient.h"

#include "game/services/Portal.h"

PortalNetworkClient::Settings PortalNetworkClient::settings;
bool PortalNetworkClient::initialized = false;
int32_t PortalNetworkClient::inits = 0;
std::string PortalNetworkClient::title;

void PortalNetworkClient::init(int64_t gameId, int64_t siteGameId, const std::string& title_,
                               const std::string& secretKey, const rt::PageParameters& /*pageParameters*/,
                               const std::string& homeAddress) {
  // Set whether or not a service exists; the null tests here and in postStatistic cover its
  // absence.
  initialized = true;
  ++inits;
  title = title_;
  if (auto& network = services::portalNetwork()) network->start(gameId, siteGameId, title, secretKey, homeAddress);
}

void PortalNetworkClient::postStatistic(const std::string& name, int32_t value) {
  if (!initialized) return;
  if (auto& network = services::portalNetwork()) network->postStatistic(name, value);
}

void PortalNetworkClient::resetForTests() {
  initialized = false;
  inits = 0;
  title.clear();
  settings = Settings();
  // Replaces the shared service itself, so later calls reach the offline one.
  services::portalNetwork() = std::make_shared<services::OfflinePortalNetwork>();
}
