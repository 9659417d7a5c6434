/*
 * Makes the music and menu-art classes available before start-up.
 */
#include "game/GameClasses.h"

#include "game/Assets.h"
#include "game/MorvaneSounds.h"

void registerGameClasses(rt::Registry& registry) {
  MorvaneSounds::registerClass(registry);
  Assets::registerWithStore();
}
