// The portal network's statistics client (web edition): started once by the
// game frame, posted to by the controller after each level. It talks to the
// portal network service (services/Portal.h); until started, posts are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/page_parameters.h"

class PortalNetworkClient {
 public:
  PortalNetworkClient() = delete;

  // The game's ids at the network and on its website, the title, the
  // network's secret key and its home address. Configuration, not code; the
  // key is handed to the service only and never traced. Empty by default.
  struct Settings {
    int64_t gameId = 0;
    int64_t siteGameId = 0;
    std::string title = "Morvanis";
    std::string secretKey;
    std::string homeAddress;
  };
  static Settings settings;

  static void init(int64_t gameId, int64_t siteGameId, const std::string& title, const std::string& secretKey,
                   const rt::PageParameters& pageParameters, const std::string& homeAddress);
  static bool isInitialized() { return initialized; }
  static int32_t initCount() { return inits; }
  static const std::string& getTitle() { return title; }
  static void postStatistic(const std::string& name, int32_t value);
  static void resetForTests();

 private:
  static bool initialized;
  static int32_t inits;
  static std::string title;
};
