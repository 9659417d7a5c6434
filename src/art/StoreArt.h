// The store's built-in pictures, registered by class name: the two
// placeholders that graphics and textures fall back to, and the four level
// pictures the store loads with the level data.
#pragma once

namespace rt {
class Registry;
}

namespace art {

void registerStoreArt(rt::Registry& registry);

}  // namespace art
