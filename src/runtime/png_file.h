// Writes a framebuffer to a PNG file (for --screenshot and test pictures).
#pragma once

#include <string>

#include "runtime/host.h"
#include "runtime/pixel_buffer.h"

namespace rt {

// A premultiplied frame as straight-alpha RGBA, 8 bits a channel. False when
// the file cannot be written whole, with errno telling why; a file that was
// begun is removed.
bool writePng(const std::string& path, const FrameView& view);
// The same for a pixel buffer.
bool writePng(const std::string& path, const PixelBuffer& buffer);

}  // namespace rt
