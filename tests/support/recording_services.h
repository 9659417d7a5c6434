// Service interfaces that record what the facades send, in order, as lines
// of one log ("cache Level Win", "TY-... page /Web/Level 3 Completed",
// "submit Levels Completed=12", "post Level=12", ...).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/AdNetwork.h"
#include "game/services/Analytics.h"
#include "game/services/Portal.h"

using Log = std::vector<std::string>;

// An ad network whose interstitials become ready only when the test says so.
class RecordingAds : public services::AdNetwork {
 public:
  // The log is held by reference and must outlive this object. Handing one Log to several
  // recorders puts their calls into a single order.
  explicit RecordingAds(Log& log_) : log(log_) {}
  bool supported = true;
  std::string ready;
  bool moreAppsReady = false;
  std::function<void(const std::string&)> receive;

  bool isSupported() override { return supported; }
  // Only the call is logged, not the two texts.
  void setKeys(const std::string&, const std::string&) override { log.push_back("keys"); }
  // Nothing here calls the handler: a test invokes receive itself to play the arrival of an
  // interstitial.
  void onInterstitialReceive(std::function<void(const std::string&)> h) override { receive = std::move(h); }
  bool hasInterstitial(const std::string& l) override { return ready == l; }
  void cacheInterstitial(const std::string& l) override { log.push_back("cache " + l); }
  // Showing uses up what was ready, whichever location was asked for, so hasInterstitial denies it
  // until the test sets ready again.
  void showInterstitial(const std::string& l) override {
    log.push_back("show " + l);
    ready.clear();
  }
  bool hasMoreApps() override { return moreAppsReady; }
  void cacheMoreApps() override { log.push_back("cache more apps"); }
  // moreAppsReady stays as the test set it; unlike an interstitial, showing does not use it up.
  void showMoreApps() override { log.push_back("show more apps"); }

 private:
  Log& log;
};

class RecordingAnalytics : public services::Analytics {
 public:
  explicit RecordingAnalytics(Log& log_) : log(log_) {}
  bool supported = true;
  void webPageView(const std::string& id, const std::string& path) override { log.push_back(id + " page " + path); }
  void webEvent(const std::string& id, const std::string& c, const std::string& a) override {
    log.push_back(id + " event " + c + "/" + a);
  }
  bool mobileSupported() override { return supported; }
  void mobileCreate(const std::string& id) override { log.push_back("create " + id); }
  void mobileScreenView(const std::string& id, const std::string& path) override {
    log.push_back(id + " screen " + path);
  }
  // Web and mobile events give the same line, so a check that must tell them apart has to use
  // different ids.
  void mobileEvent(const std::string& id, const std::string& c, const std::string& a) override {
    log.push_back(id + " event " + c + "/" + a);
  }

 private:
  Log& log;
};

// One object serves both interfaces, so submit and post lines land in the same log in call order.
class RecordingPortal : public services::PortalModule, public services::PortalNetwork {
 public:
  explicit RecordingPortal(Log& log_) : log(log_) {}
  void connect() override { log.push_back("connect"); }
  // The cast drops the fraction: 12.0 is logged as 12, and 12.9 would be too.
  void submitStatistic(const std::string& name, double value) override {
    log.push_back("submit " + name + "=" + std::to_string(static_cast<int>(value)));
  }
  void start(int64_t, int64_t, const std::string& title, const std::string&, const std::string&) override {
    log.push_back("start " + title);
  }
  void postStatistic(const std::string& name, int32_t value) override {
    log.push_back("post " + name + "=" + std::to_string(value));
  }

 private:
  Log& log;
};
