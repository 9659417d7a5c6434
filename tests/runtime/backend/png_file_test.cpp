/*
 * Writes small premultiplied pictures as PNG and reads them back with stb_image, an independent
 * decoder, to check size and straight colours; it also checks which inputs are refused.
 */
#include "runtime/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

TEST(PngFile, WritesStraightAlphaFromPremultipliedPixels) {
  // Opaque red, half-transparent red (premultiplied 0x80 alpha, 0x40 red),
  // fully transparent, and a padded stride to show rows are walked by it.
  const std::uint32_t pixels[] = {0xFFFF0000, 0x80400000, 0x00000000, 0xDEADBEEF,
                                  0xFF00FF00, 0x40000040, 0xFF0000FF, 0xDEADBEEF};
  const std::string path = std::string(MORVANIS_TEST_OUTPUT_DIR) + "/png_file_test.png";
  std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
  // Three pixels are visible per row but the stride is 4, so a 0xDEADBEEF showing up in the result
  // would mean the padding was read.
  ASSERT_TRUE(rt::writePng(path, {pixels, 3, 2, 4}));

  int w = 0, h = 0, n = 0;
  unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Alpha is divided out again: red 0x40 at alpha 0x80 gives 64 * 255 / 128 = 127.5, stored as
  // 128.
  const unsigned char expected[] = {255, 0, 0, 255, 128, 0, 0, 128, 0, 0, 0, 0,
                                    0, 255, 0, 255, 0, 0, 255, 64, 0, 0, 255, 255};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(rgba[i], expected[i]) << "byte " << i;
  stbi_image_free(rgba);
}

TEST(PngFile, RefusesAnEmptyViewAndAnUnwritablePath) {
  const std::uint32_t pixel = 0xFF000000;
  EXPECT_FALSE(rt::writePng(std::string(MORVANIS_TEST_OUTPUT_DIR) + "/empty.png", {}));
  // The view is valid here, so only the path can cause the refusal.
  EXPECT_FALSE(rt::writePng("/nonexistent-folder/x.png", {&pixel, 1, 1, 1}));
}

}  // namespace
