// The menu art, registered by class name: the full-screen backgrounds with
// one frame per screen shape, the pop-up and level-select panels, the titles
// whose text the menus set (the text field textas inside the child inside),
// and every button. The menus rasterise it for the used screen size.
#pragma once

namespace rt {
class Registry;
}

namespace art {

void registerMenuArt(rt::Registry& registry);

}  // namespace art
