#include "game/PortalNetworkClient.h"

PortalNetworkClient::Settings PortalNetworkClient::settings;
bool PortalNetworkClient::initialized = false;
int32_t PortalNetworkClient::inits = 0;
std::string PortalNetworkClient::title;
std::vector<std::pair<std::string, int32_t>> PortalNetworkClient::posted;

void PortalNetworkClient::init(int64_t /*gameId*/, int64_t /*siteGameId*/, const std::string& title_,
                               const std::string& /*secretKey*/, const codec::Value& /*pageParameters*/,
                               const std::string& /*homeAddress*/) {
  initialized = true;
  ++inits;
  title = title_;
}

void PortalNetworkClient::postStatistic(const std::string& name, int32_t value) {
  if (initialized) posted.emplace_back(name, value);
}

void PortalNetworkClient::resetForTests() {
  initialized = false;
  inits = 0;
  title.clear();
  posted.clear();
  settings = Settings();
}
