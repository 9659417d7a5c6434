// The game portal's services: the statistics module that QuindleAPI loads by
// address (web edition), and the portal network's statistics client. The
// loaded bytes are never run as code: once a module's address has loaded,
// the game connects its own module object, which by default traces each
// statistic and sends nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/file_loader.h"

namespace services {

class PortalModule {
 public:
  virtual ~PortalModule() = default;
  virtual void connect() = 0;
  virtual void submitStatistic(const std::string& name, double value) = 0;
};

class OfflinePortalModule : public PortalModule {
 public:
  void connect() override;
  void submitStatistic(const std::string& name, double value) override;
};

// Makes the module object for the loaded address.
using PortalModuleFactory = std::function<std::shared_ptr<PortalModule>(const rt::LoadedFile&)>;
PortalModuleFactory& portalModuleFactory();

// The portal network's statistics client.
class PortalNetwork {
 public:
  virtual ~PortalNetwork() = default;
  // The key goes to the network only; an implementation never traces it.
  virtual void start(int64_t gameId, int64_t siteGameId, const std::string& title, const std::string& secretKey,
                     const std::string& homeAddress) = 0;
  virtual void postStatistic(const std::string& name, int32_t value) = 0;
};

class OfflinePortalNetwork : public PortalNetwork {
 public:
  void start(int64_t gameId, int64_t siteGameId, const std::string& title, const std::string& secretKey,
             const std::string& homeAddress) override;
  void postStatistic(const std::string& name, int32_t value) override;
};

std::shared_ptr<PortalNetwork>& portalNetwork();

}  // namespace services
