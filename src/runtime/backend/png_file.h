// Writes a framebuffer to a PNG file (for --screenshot and test pictures).
#pragma once

#include <string>

#include "runtime/host.h"

namespace rt {

// Straight-alpha RGBA, 8 bits a channel. False when the file cannot be written.
bool writePng(const std::string& path, const FrameView& view);

}  // namespace rt
