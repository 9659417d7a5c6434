// The start-up art, registered by class name: the web loading clip with its
// bar (its play button is the menus' BT_Next), the portal's intro clip (web), the game frame's
// progress bar, and the Android edition's maker logos and publisher
// splashes, one picture per screen size of the start-up table.
#pragma once

#include <array>
#include <string_view>

#include "art/ArtKit.h"

namespace rt {
class Registry;
}

namespace art {

// The screen sizes the logo and splash pictures are made for.
struct PictureSize {
  int width;
  int height;
};
inline constexpr std::array<PictureSize, 7> kStartupPictureSizes = {
    {{480, 320}, {960, 640}, {1024, 768}, {1136, 640}, {1334, 750}, {2048, 1536}, {2208, 1242}}};

// The stage's colour, the ink of the palette.
inline constexpr unsigned kStageColour = kInk;

void registerStartupArt(rt::Registry& registry);

}  // namespace art
