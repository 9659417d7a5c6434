/*
 * Fills the given registry with Main's factory, the start-up art and the game classes.
 */
#include "app/frame/StartupClasses.h"

#include "app/Main.h"
#include "art/StartupArt.h"
#include "game/GameClasses.h"

void registerStartupClasses(rt::Registry& registry) {
  registry.registerClass("Main", [] { return Main::create(); });
  art::registerStartupArt(registry);
  registerGameClasses(registry);
}
