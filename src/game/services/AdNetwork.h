// The interstitial advertising service behind PondraWrapper. No advertising
// network is reachable from these builds, so the default service only traces
// what it would be asked for and never sends anything; a test or a device
// build installs its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services {

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual bool isSupported() = 0;
  // The application id and signature; a service never hands them on to the trace.
  virtual void setKeys(const std::string& appID, const std::string& signID) = 0;
  // The received-interstitial notification, with the notification's type.
  virtual void onInterstitialReceive(std::function<void(const std::string& type)> handler) = 0;

  virtual bool hasInterstitial(const std::string& location) = 0;
  virtual void cacheInterstitial(const std::string& location) = 0;
  virtual void showInterstitial(const std::string& location) = 0;
  virtual bool hasMoreApps() = 0;
  virtual void cacheMoreApps() = 0;
  virtual void showMoreApps() = 0;
};

// Supported, with every cache request filled at once by an empty stand-in, so
// the schedule runs as on a device and can be read in the trace.
class OfflineAdNetwork : public AdNetwork {
 public:
  bool isSupported() override { return true; }
  void setKeys(const std::string&, const std::string&) override;
  void onInterstitialReceive(std::function<void(const std::string&)>) override {}
  bool hasInterstitial(const std::string& location) override;
  void cacheInterstitial(const std::string& location) override;
  void showInterstitial(const std::string& location) override;
  bool hasMoreApps() override { return moreAppsReady; }
  void cacheMoreApps() override;
  void showMoreApps() override;

 private:
  std::string ready;  // one location at a time, as the service keeps them
  bool moreAppsReady = false;
};

// The service the facade takes at start-up; none switches advertising off.
std::shared_ptr<AdNetwork>& adNetwork();

}  // namespace services
