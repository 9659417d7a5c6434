// STAND-IN for the portal network's statistics client (web edition), to be
// replaced behind the same names: it keeps what start-up gives it and the
// statistics posted to it, and sends nothing anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codec/value.h"

class PortalNetworkClient {
 public:
  PortalNetworkClient() = delete;

  // The game's ids at the network and on its website, the title, the
  // network's secret key and its home address. Configuration, not code; the
  // key is handed to the client only and never traced.
  struct Settings {
    int64_t gameId = 0;
    int64_t siteGameId = 0;
    std::string title = "Morvanis";
    std::string secretKey;
    std::string homeAddress;
  };
  static Settings settings;

  static void init(int64_t gameId, int64_t siteGameId, const std::string& title, const std::string& secretKey,
                   const codec::Value& pageParameters, const std::string& homeAddress);
  static bool isInitialized() { return initialized; }
  static int32_t initCount() { return inits; }
  static const std::string& getTitle() { return title; }
  // Dropped until init has run.
  static void postStatistic(const std::string& name, int32_t value);
  static const std::vector<std::pair<std::string, int32_t>>& postedStatistics() { return posted; }
  static void resetForTests();

 private:
  static bool initialized;
  static int32_t inits;
  static std::string title;
  static std::vector<std::pair<std::string, int32_t>> posted;
};
