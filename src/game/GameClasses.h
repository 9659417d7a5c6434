// What the game layer makes reachable before start-up: the sound facade by
// its qualified name and the menu-art builder for the store's loader.
#pragma once

namespace rt {
class Registry;
}

void registerGameClasses(rt::Registry& registry);
