/*
 * Copies presented frames into pixel buffers, moves pictures to and from PNG, and judges a picture
 * against a stored one. compareWithGolden leads the rest: in update mode it writes the picture and
 * stops, otherwise it reads the golden, settles the size and only then looks at pixels. A failed
 * comparison goes through one lambda, which saves the actual picture before reporting. The body of
 * stb_image is compiled here, so no other source linked into the same program may define
 * STB_IMAGE_IMPLEMENTATION as well.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "runtime/png_file.h"

namespace fs = std::filesystem;

namespace testsupport {

rt::PixelBuffer copyFrame(const rt::FrameView& view) {
  rt::PixelBuffer picture(view.width, view.height, false);
  // Rows are copied one at a time because stride, counted in pixels, may exceed width; the padding
  // is left behind.
  for (int y = 0; y < view.height; ++y)
    std::copy(view.pixels + static_cast<size_t>(y) * view.stride,
              view.pixels + static_cast<size_t>(y) * view.stride + view.width, picture.row(y));
  return picture;
}

std::string firstDifference(const rt::PixelBuffer& a, const rt::PixelBuffer& b) {
  // The sizes must match first, since the loop reads b with the bounds of a.
  if (a.width() != b.width() || a.height() != b.height()) return "different sizes";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.row(y)[x] != b.row(y)[x]) return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

bool writePng(const rt::PixelBuffer& buffer, const std::string& path) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return rt::writePng(path, buffer);
}

std::shared_ptr<rt::PixelBuffer> readPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb_image expand grey or RGB files to RGBA, so the index below can
  // step by 4.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return nullptr;
  std::shared_ptr<rt::PixelBuffer> buffer;
  // A refused size leaves buffer null, yet data is still freed below.
  if (rt::PixelBuffer::validSize(w, h)) {
    buffer = rt::PixelBuffer::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
        // Bytes 10 20 30 FF (hex) become the word FF102030.
        buffer->setPixel(x, y, (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
      }
  }
  stbi_image_free(data);
  return buffer;
}

::testing::AssertionResult compareWithGolden(const rt::PixelBuffer& actual, std::string_view name,
                                             int tolerance, const std::string& goldenDir,
                                             const std::string& outputDir) {
  std::string file = std::string(name) + ".png";
  std::string goldenPath = (fs::path(goldenDir) / file).string();
  std::string actualPath = (fs::path(outputDir) / file).string();

  const char* update = std::getenv("MORVANIS_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!writePng(actual, goldenPath))
      return ::testing::AssertionFailure() << "cannot write golden picture " << goldenPath;
    return ::testing::AssertionSuccess() << "updated " << goldenPath;
  }

  auto fail = [&](const std::string& why) {
    writePng(actual, actualPath);
    return ::testing::AssertionFailure() << why << "; actual picture: " << actualPath
                                         << " (golden: " << goldenPath << ")";
  };
  auto golden = readPng(goldenPath);
  if (!golden) return fail("golden picture missing");
  if (golden->width() != actual.width() || golden->height() != actual.height()) {
    std::ostringstream s;
    s << "size differs: golden " << golden->width() << "x" << golden->height() << ", actual "
      << actual.width() << "x" << actual.height();
    return fail(s.str());
  }
  // Compare premultiplied, the way the pixels are stored and blended.
  int worst = 0, differing = 0, wx = 0, wy = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      uint32_t a = rt::premultiply(actual.getPixel(x, y)), g = rt::premultiply(golden->getPixel(x, y));
      int d = 0;
      // Shifts 0 to 24 visit blue, green, red and alpha; d keeps the largest gap, so 200 against
      // 197 gives 3.
      for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((a >> s) & 255) - int((g >> s) & 255)));
      if (d > tolerance) ++differing;
      // The strict comparison keeps the first pixel, in row order, that reaches the worst value.
      if (d > worst) worst = d, wx = x, wy = y;
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << differing << " pixels differ by more than " << tolerance << " (worst " << worst << " at " << wx
    << "," << wy << ")";
  return fail(s.str());
}

}  // namespace testsupport
