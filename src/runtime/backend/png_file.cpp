/*
 * Converts a frame of premultiplied ARGB words into a packed straight-alpha RGBA buffer, which
 * stb_image_write then encodes to the file.
 */
#include "runtime/backend/png_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <stb/stb_image_write.h>

namespace rt {

bool writePng(const std::string& path, const FrameView& view) {
  if (view.pixels == nullptr || view.width <= 0 || view.height <= 0 || view.stride < view.width) {
    return false;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(view.width) * view.height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < view.height; ++y) {
    // The stride counts pixels, not bytes, and may exceed the width; the padding is skipped.
    const std::uint32_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint32_t channels[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
      // A channel of 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 instead
      // of dividing by it, and min caps a channel larger than its alpha.
      for (std::uint32_t& c : channels) {
        // Undo the premultiplication, rounding to nearest.
        c = a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
      }
      *out++ = static_cast<std::uint8_t>(channels[0]);
      *out++ = static_cast<std::uint8_t>(channels[1]);
      *out++ = static_cast<std::uint8_t>(channels[2]);
      *out++ = static_cast<std::uint8_t>(a);
    }
  }
  return stbi_write_png(path.c_str(), view.width, view.height, 4, rgba.data(), view.width * 4) != 0;
}

}  // namespace rt
