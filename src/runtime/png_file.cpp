#include "runtime/png_file.h"

#include <cstdint>
#include <vector>

#include <stb/stb_image_write.h>

#include "runtime/pixel_buffer.h"

namespace rt {

bool writePng(const std::string& path, const FrameView& view) {
  if (view.pixels == nullptr || view.width <= 0 || view.height <= 0 || view.stride < view.width) {
    return false;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(view.width) * view.height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < view.height; ++y) {
    const std::uint32_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      const std::uint32_t p = unpremultiply(row[x]);
      *out++ = static_cast<std::uint8_t>(p >> 16);
      *out++ = static_cast<std::uint8_t>(p >> 8);
      *out++ = static_cast<std::uint8_t>(p);
      *out++ = static_cast<std::uint8_t>(p >> 24);
    }
  }
  return stbi_write_png(path.c_str(), view.width, view.height, 4, rgba.data(), view.width * 4) != 0;
}

bool writePng(const std::string& path, const PixelBuffer& buffer) {
  if (buffer.isDisposed()) return false;
  return writePng(path, FrameView{buffer.row(0), buffer.width(), buffer.height(), buffer.stride()});
}

}  // namespace rt
