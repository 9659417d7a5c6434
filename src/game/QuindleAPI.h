// The game portal's statistics facade (web edition): loads the portal's
// statistics module by address while the game runs, connects it, then
// submits named statistics to it; until then submissions are dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/sprite.h"
#include "runtime/page_parameters.h"

namespace services {
class PortalModule;
}

class QuindleAPI {
 public:
  // Configuration: empty unless the game is hosted on a portal. Without a
  // host nothing is loaded and every submission is dropped.
  struct Settings {
    std::string portalHost;
    std::string defaultModuleAddress;
  };
  static Settings settings;

  // The page's setting: the module's default address, whose host becomes
  // the portal host. False, leaving the settings as they were, for an
  // address that is not a plain https one.
  static bool configure(std::string_view defaultModuleAddress);

  std::shared_ptr<services::PortalModule> quindle;
  bool initialized = false;

  QuindleAPI() = default;
  ~QuindleAPI();
  QuindleAPI(const QuindleAPI&) = delete;
  QuindleAPI& operator=(const QuindleAPI&) = delete;

  // root: the game's display root, on the stage. The hosting page's
  // parameters choose the module's address.
  void init(const std::shared_ptr<rt::Sprite>& root, const rt::PageParameters& pageParameters = rt::pageParameters());
  void submitStatistic(const std::string& name, double value);

  // The address to load: the page's "quindle_api_path" when it is a plain
  // https address on the portal host, else the default. Strict on purpose:
  // a crafted page address must never load another host's module.
  static std::string moduleAddress(const rt::PageParameters& pageParameters);
  static bool isPortalAddress(std::string_view address, std::string_view host);

  // The one host allowed to script the game's objects (set by init).
  const std::string& getAllowedScriptHost() const { return allowedHost; }
  const std::string& getLoadingAddress() const { return loading; }

 private:
  std::shared_ptr<rt::Sprite> loaderDisplay;
  std::string allowedHost;
  std::string loading;
  // Outlives nothing: a load that completes after the facade is gone finds it expired.
  std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};
