/*
 * Drives the interstitial and more-apps ads through a service object that init obtains. The cache
 * and show calls do nothing until init has found a supported service. Showing follows one pattern:
 * if nothing is cached, only a request is made; otherwise the ad is shown and the next one
 * requested at once.
 */
#include "game/PondraWrapper.h"

#include "build_config.h"
#include "game/services/AdNetwork.h"
#include "runtime/trace.h"

PondraWrapper::Settings PondraWrapper::settings;
std::shared_ptr<services::AdNetwork> PondraWrapper::pondra2;
std::string PondraWrapper::appID;
std::string PondraWrapper::signID;
bool PondraWrapper::inited = false;

void PondraWrapper::init() {
  if constexpr (!CONFIG::android) return;
  pondra2 = services::adNetwork();
  if (!pondra2 || !pondra2->isSupported()) {
    // Dropping the pointer keeps every later call out, since each tests it before using the
    // service.
    pondra2.reset();
    return;
  }
  inited = true;
  appID = settings.appID;
  signID = settings.signID;
  rt::trace("init android, pondra2");
  if (!appID.empty()) {
    pondra2->setKeys(appID, signID);
    pondra2->onInterstitialReceive(&PondraWrapper::onInterstitialReceive);
  }
}

// A received interstitial is only noted: showing it where it arrived could
// show ads outside the level flow's points, over and over.
void PondraWrapper::onInterstitialReceive(const std::string& type) {
  rt::trace("Pondra2. onAdReceived: onInterstitialReceive, type = " + type);
}

void PondraWrapper::cacheInterstitial(const std::string& location) {
  // An ad already held for this location is not requested again.
  if (!pondra2 || !inited || pondra2->hasInterstitial(location)) return;
  pondra2->cacheInterstitial(location);
  rt::trace("pondra2.cacheInterstitial(" + location + ")");
}

void PondraWrapper::showInterstitial(const std::string& location) {
  if (!pondra2 || !inited) return;
  if (!pondra2->hasInterstitial(location)) {
    // Nothing appears this time; the request lets a later call at the same location find an ad.
    pondra2->cacheInterstitial(location);
    return;
  }
  pondra2->showInterstitial(location);
  // Requested straight after showing, so the next call need not start with an empty cache.
  pondra2->cacheInterstitial(location);
  rt::trace("pondra2.showInterstitial(" + location + ")");
}

void PondraWrapper::cacheLevelComplete() {
  if constexpr (CONFIG::android) cacheInterstitial(QXLocationLevelWin);
}

void PondraWrapper::showLevelComplete(int level) {
  // Only even levels show an ad: level 4 does, level 5 does not. An odd level makes no request
  // here either.
  if constexpr (CONFIG::android)
    if (level % 2 == 0) showInterstitial(QXLocationLevelWin);
}

void PondraWrapper::cacheGameComplete() {
  if constexpr (CONFIG::android) cacheInterstitial(QXLocationGameOver);
}

void PondraWrapper::showGameComplete() {
  if constexpr (CONFIG::android) showInterstitial(QXLocationGameOver);
}

void PondraWrapper::cacheMoreApps(const std::string&) {
  if constexpr (!CONFIG::android) return;
  if (!pondra2 || !inited || pondra2->hasMoreApps()) return;
  pondra2->cacheMoreApps();
  rt::trace("pondra2.cacheMoreApps()");
}

void PondraWrapper::showMoreApps(const std::string&) {
  if constexpr (!CONFIG::android) return;
  if (!pondra2 || !inited) return;
  if (!pondra2->hasMoreApps()) {
    pondra2->cacheMoreApps();
    return;
  }
  pondra2->showMoreApps();
  pondra2->cacheMoreApps();
  rt::trace("pondra2.showMoreApps()");
}

void PondraWrapper::resetForTests() {
  pondra2.reset();
  appID.clear();
  signID.clear();
  inited = false;
  settings = Settings();
  // Assigns through the returned reference, so the next init picks up this offline service.
  services::adNetwork() = std::make_shared<services::OfflineAdNetwork>();
}
