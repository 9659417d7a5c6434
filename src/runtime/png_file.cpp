/*
 * Turns a premultiplied frame into an RGBA PNG on disk. The PixelBuffer overload wraps its buffer
 * as a FrameView for the other one, which copies the rows without their stride padding and passes
 * them to writeCheckedPng. There stb hands the encoded bytes to a callback, and the two share a
 * Sink that carries the first error out.
 */
#include "runtime/png_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <stb/stb_image_write.h>

#include "runtime/pixel_buffer.h"

namespace rt {
namespace {

// stb's own file writer checks neither its write nor its close: a full disk
// would leave an empty file behind a success. Every byte and the close are
// checked here; a file that failed goes, and errno tells why.
bool writeCheckedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  struct Sink {
    std::FILE* file;
    int error = 0;
  } sink{file};
  const auto write = [](void* context, void* data, int size) {
    auto* to = static_cast<Sink*>(context);
    // After one failure later chunks are skipped, so the first error is the one reported.
    if (to->error == 0 && std::fwrite(data, 1, static_cast<std::size_t>(size), to->file) != static_cast<std::size_t>(size))
      to->error = errno ? errno : EIO;
  };
  const bool encoded = stbi_write_png_to_func(write, &sink, width, height, 4, rgba.data(), width * 4) != 0;
  // Closing flushes what stdio still buffers, so a full disk may show only here.
  if (std::fclose(file) != 0 && sink.error == 0) sink.error = errno ? errno : EIO;
  if (encoded && sink.error == 0) return true;
  std::error_code ignored;
  // Only a plain file is removed; a device given as the path stays.
  if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
  errno = sink.error ? sink.error : ENOMEM;
  return false;
}

}  // namespace

bool writePng(const std::string& path, const FrameView& view) {
  if (view.pixels == nullptr || view.width <= 0 || view.height <= 0 || view.stride < view.width) {
    return false;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(view.width) * view.height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < view.height; ++y) {
    const std::uint32_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      // Read from the high byte down as alpha, red, green, blue: 0x80FF4020 goes out as FF 40 20
      // 80.
      const std::uint32_t p = unpremultiply(row[x]);
      *out++ = static_cast<std::uint8_t>(p >> 16);
      *out++ = static_cast<std::uint8_t>(p >> 8);
      *out++ = static_cast<std::uint8_t>(p);
      *out++ = static_cast<std::uint8_t>(p >> 24);
    }
  }
  return writeCheckedPng(path, view.width, view.height, rgba);
}

bool writePng(const std::string& path, const PixelBuffer& buffer) {
  if (buffer.isDisposed()) return false;
  return writePng(path, FrameView{buffer.row(0), buffer.width(), buffer.height(), buffer.stride()});
}

}  // namespace rt
