// The first level's tutorial, registered by class name: a looping clip
// whose `inside` carries a `pointer` (frame 1 a fingertip, frame 2 an arrow)
// along a drag, drawn for the 640 x 480 layout around its origin.
#pragma once

namespace rt {
class Registry;
}

namespace art {

void registerTutorialArt(rt::Registry& registry);

}  // namespace art
