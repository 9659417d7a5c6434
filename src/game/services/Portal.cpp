/*
 * Writes portal statistics and the start of the portal network to the trace, and holds the
 * replaceable module factory and network service.
 */
#include "game/services/Portal.h"

#include "codec/value.h"
#include "runtime/trace.h"

namespace services {

void OfflinePortalModule::connect() { rt::trace("portal (offline): statistics module connected"); }

void OfflinePortalModule::submitStatistic(const std::string& name, double value) {
  rt::trace("portal (offline, not sent): statistic " + name + " = " + codec::numberToText(value));
}

PortalModuleFactory& portalModuleFactory() {
  // The loaded file is ignored and each call makes a new module; assigning to the returned
  // reference changes what later calls create.
  static PortalModuleFactory factory = [](const rt::LoadedFile&) { return std::make_shared<OfflinePortalModule>(); };
  return factory;
}

// The last two texts are left unnamed and do not appear in the trace.
void OfflinePortalNetwork::start(int64_t gameId, int64_t siteGameId, const std::string& title, const std::string&,
                                 const std::string&) {
  rt::trace("portal network (offline): started for " + title + " (" + std::to_string(gameId) + ", " +
            std::to_string(siteGameId) + ")");
}

void OfflinePortalNetwork::postStatistic(const std::string& name, int32_t value) {
  rt::trace("portal network (offline, not sent): statistic " + name + " = " + std::to_string(value));
}

std::shared_ptr<PortalNetwork>& portalNetwork() {
  static std::shared_ptr<PortalNetwork> service = std::make_shared<OfflinePortalNetwork>();
  return service;
}

}  // namespace services
