#include "game/QuindleAPI.h"

#include <cctype>

#include "game/services/Portal.h"
#include "runtime/display/stage.h"
#include "runtime/file_loader.h"
#include "runtime/trace.h"

QuindleAPI::Settings QuindleAPI::settings;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool QuindleAPI::isPortalAddress(std::string_view address, std::string_view host) {
  constexpr std::string_view scheme = "https://";
  if (host.empty() || address.size() <= scheme.size()) return false;
  if (!equalsIgnoringCase(address.substr(0, scheme.size()), scheme)) return false;
  // Printable ASCII only: no blanks, controls, backslashes or raw bytes that
  // parsers read differently.
  for (char c : address) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '\\') return false;
  }
  std::string_view rest = address.substr(scheme.size());
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // The host alone: no user info ("host@evil"), port or encoded characters.
  if (authority.find_first_of("@:%[]") != std::string_view::npos) return false;
  return equalsIgnoringCase(authority, host);
}

bool QuindleAPI::configure(std::string_view defaultModuleAddress) {
  constexpr std::string_view scheme = "https://";
  if (defaultModuleAddress.size() <= scheme.size()) return false;
  const std::string_view rest = defaultModuleAddress.substr(scheme.size());
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (!isPortalAddress(defaultModuleAddress, host)) return false;
  settings.portalHost = std::string(host);
  settings.defaultModuleAddress = std::string(defaultModuleAddress);
  return true;
}

std::string QuindleAPI::moduleAddress(const rt::PageParameters& pageParameters) {
  auto it = pageParameters.find("quindle_api_path");
  if (it != pageParameters.end() && isPortalAddress(it->second, settings.portalHost)) return it->second;
  return settings.defaultModuleAddress;
}

QuindleAPI::~QuindleAPI() {
  if (loaderDisplay && loaderDisplay->parent()) loaderDisplay->parent()->removeChild(loaderDisplay);
}

void QuindleAPI::init(const std::shared_ptr<rt::Sprite>& root, const rt::PageParameters& pageParameters) {
  // Not hosted on a portal: nothing to load, so nothing is asked of the network.
  if (settings.portalHost.empty()) {
    rt::trace("portal: not configured, no statistics module is loaded");
    return;
  }
  loading = moduleAddress(pageParameters);
  allowedHost = settings.portalHost;
  // The loader's display sits above the whole game, as the module expects.
  loaderDisplay = rt::Sprite::create();
  if (root && root->stage()) root->stage()->addChild(loaderDisplay);
  std::weak_ptr<int> alive = lifetime;
  rt::loadFile(
      loading,
      [this, alive](const rt::LoadedFile& file) {
        if (alive.expired()) return;
        quindle = services::portalModuleFactory()(file);
        if (!quindle) return;
        quindle->connect();
        initialized = true;
      },
      // A module that never loads leaves submissions dropped; nothing is shown.
      [](const std::string&, const std::string&) {});
}

void QuindleAPI::submitStatistic(const std::string& name, double value) {
  if (initialized && quindle) quindle->submitStatistic(name, value);
}
