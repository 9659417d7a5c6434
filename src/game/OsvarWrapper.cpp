#include "game/OsvarWrapper.h"

bool OsvarWrapper::brandingLoaded = false;
bool OsvarWrapper::servicesLoaded = false;
int32_t OsvarWrapper::inits = 0;

// The package connects nothing: the start-up hook only notes the call.
void OsvarWrapper::init(rt::Stage* /*stage*/) { ++inits; }

std::shared_ptr<rt::Sprite> OsvarWrapper::addLogo(rt::DisplayObjectContainer& /*container*/) {
  return rt::Sprite::create();
}

void OsvarWrapper::resetForTests() {
  brandingLoaded = false;
  servicesLoaded = false;
  inits = 0;
}
