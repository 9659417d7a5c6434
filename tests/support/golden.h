// Golden pictures for tests: a pixel buffer is compared with
// tests/golden/<name>.png. When it differs or the golden file is missing,
// the actual picture is written to the test-output folder and the check
// fails with its path. MORVANIS_UPDATE_GOLDEN=1 in the environment writes
// or updates the golden files instead (look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "runtime/host.h"
#include "runtime/pixel_buffer.h"

namespace testsupport {

// An opaque copy of a framebuffer the backend presented.
rt::PixelBuffer copyFrame(const rt::FrameView& view);

// "" when the two buffers hold the same pixel words, else where they first
// differ: "first difference at (x, y)".
std::string firstDifference(const rt::PixelBuffer& a, const rt::PixelBuffer& b);

// PNG files hold straight 8-bit RGBA.
bool writePng(const rt::PixelBuffer& buffer, const std::string& path);
// Null when the file cannot be read.
std::shared_ptr<rt::PixelBuffer> readPng(const std::string& path);

// The comparison itself, with the folders given. Pixels are compared
// premultiplied, so the colour of fully transparent pixels does not count;
// tolerance is the largest difference allowed in any channel (0..255).
::testing::AssertionResult compareWithGolden(const rt::PixelBuffer& actual, std::string_view name,
                                             int tolerance, const std::string& goldenDir,
                                             const std::string& outputDir);

#if defined(MORVANIS_GOLDEN_DIR) && defined(MORVANIS_TEST_OUTPUT_DIR)
// name may hold folders ("draw/star"); ".png" is added.
inline ::testing::AssertionResult matchesGolden(const rt::PixelBuffer& actual, std::string_view name,
                                                int tolerance = 1) {
  return compareWithGolden(actual, name, tolerance, MORVANIS_GOLDEN_DIR, MORVANIS_TEST_OUTPUT_DIR);
}
inline std::string testOutputDir() { return MORVANIS_TEST_OUTPUT_DIR; }
#endif

}  // namespace testsupport

#define EXPECT_GOLDEN(buffer, ...) EXPECT_TRUE(::testsupport::matchesGolden((buffer), __VA_ARGS__))
