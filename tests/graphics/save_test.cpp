// The game's own PNG writer read back by an independent decoder, the JPEG
// header's density, and the save-file offer (per edition: only the web
// edition offers the debug exports).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build_config.h"
#include "graphics/BitmapSaveToFile.h"
#include "graphics/SaveFileOffer.h"
#include "runtime/pixel_buffer.h"
#include "runtime/trace.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a big-endian number, the byte order of PNG fields: 00 00 0B 12 gives 2834. Each byte is
// widened before the shift, since a promoted int would overflow for a first byte of 0x80 or more.
uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The type is the four-letter name; length and CRC are checked while reading and not kept.
struct Chunk {
  std::string type;
  Bytes data;
};

// Every chunk, each checked against its CRC (zlib's, not the writer's).
std::vector<Chunk> chunksOf(const Bytes& png) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  // EXPECT and not ASSERT, because ASSERT returns without a value and will not compile in a
  // function that returns a vector.
  EXPECT_GE(png.size(), 8u);
  EXPECT_TRUE(std::equal(std::begin(kSignature), std::end(kSignature), png.begin()));
  size_t at = 8;
  // Twelve bytes are the smallest chunk: length, type and CRC at four bytes each, with no data.
  while (at + 12 <= png.size()) {
    const uint32_t length = be32(&png[at]);
    Chunk c{std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8),
            Bytes(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length))};
    // The CRC covers type and data but not the length field, hence the start at +4 and the extra
    // four bytes. The leading colons select zlib's function.
    const uint32_t crc = static_cast<uint32_t>(::crc32(0, &png[at + 4], 4 + length));
    EXPECT_EQ(be32(&png[at + 8 + length]), crc) << c.type;
    chunks.push_back(std::move(c));
    // A 13-byte IHDR starting at 8 moves the position to 8 + 12 + 13 = 33, where the next chunk
    // begins.
    at += 12 + length;
  }
  // Holds only if the last chunk ends exactly at the end of the file, so stray bytes after it are
  // noticed.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// Six pixels with full, partial and zero alpha. Index i goes row by row: i = 4 lands on (1, 1).
rt::PixelBuffer sample(bool transparent) {
  rt::PixelBuffer b(3, 2, transparent, 0);
  const uint32_t pixels[] = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF123456, 0x40FFFFFF, 0xFF0000FF};
  for (int i = 0; i < 6; ++i) b.setPixel(i % 3, i / 3, pixels[i]);
  return b;
}

TEST(BitmapSaveToFile, PngReadsBackWithItsOwnColoursAndAlpha) {
  const rt::PixelBuffer bitmap = sample(true);
  const Bytes png = BitmapSaveToFile::encodePNG(bitmap);
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds; n reports how many the file
  // has, so n = 4 below shows that alpha was really written.
  stbi_uc* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(n, 4);
  for (int i = 0; i < 6; ++i) {
    // The expected value is read from the buffer, not from the list in sample(), so the encoder is
    // measured against what the buffer itself returns.
    const uint32_t argb = bitmap.getPixel(i % 3, i / 3);
    const stbi_uc* p = rgba + 4 * i;
    // The decoder gives bytes in the order R, G, B, A; they are put together again as ARGB.
    EXPECT_EQ((uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], argb) << i;
  }
  stbi_image_free(rgba);
}

TEST(BitmapSaveToFile, OpaquePngHasFullAlphaEverywhere) {
  // The sample's pixel values include alphas of 0x80, 0x40 and 0, yet an opaque buffer must read
  // back as 255 throughout.
  const Bytes png = BitmapSaveToFile::encodePNG(sample(false));
  int w = 0, h = 0, n = 0;
  stbi_uc* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  for (int i = 0; i < w * h; ++i) EXPECT_EQ(rgba[4 * i + 3], 255) << i;
  stbi_image_free(rgba);
}

TEST(BitmapSaveToFile, ChunksAndDensity) {
  // PNG states density per metre: 72 / 0.0254 = 2834.6, written as 2834, and 300 dpi gives 11811.
  // A density of 0 leaves the pHYs chunk out.
  struct Case {
    double dpi;
    std::vector<std::string> types;
    uint32_t perMetre;
  };
  for (const Case& c : {Case{72, {"IHDR", "pHYs", "IDAT", "IEND"}, 2834}, Case{300, {"IHDR", "pHYs", "IDAT", "IEND"}, 11811},
                        Case{0, {"IHDR", "IDAT", "IEND"}, 0}}) {
    const std::vector<Chunk> chunks = chunksOf(BitmapSaveToFile::encodePNG(sample(true), c.dpi));
    std::vector<std::string> types;
    for (const Chunk& chunk : chunks) types.push_back(chunk.type);
    EXPECT_EQ(types, c.types) << c.dpi;
    // IHDR in full: width 3, height 2, 8 bits per channel, colour type 6 (RGB with alpha), then
    // the compression, filter and interlace methods, all 0.
    EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0}));
    // Without a density the second chunk is IDAT, so there is nothing to read here.
    if (c.perMetre) {
      ASSERT_EQ(chunks[1].data.size(), 9u);
      EXPECT_EQ(be32(&chunks[1].data[0]), c.perMetre);
      EXPECT_EQ(be32(&chunks[1].data[4]), c.perMetre);
      // Unit 1 means that the two numbers are per metre.
      EXPECT_EQ(chunks[1].data[8], 1);
    }
    EXPECT_TRUE(chunks.back().data.empty());
  }
}

TEST(BitmapSaveToFile, JpegCarriesItsDensityInDotsPerInch) {
  rt::PixelBuffer bitmap(16, 8, false, 0xFF336699);
  const Bytes jpeg = BitmapSaveToFile::encodeJPEG(bitmap, 300);
  ASSERT_GT(jpeg.size(), 20u);
  // Two bytes of start marker, two of APP0 marker and two of length come first, so the identifier
  // begins at byte 6.
  EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
  EXPECT_EQ(jpeg[13], 1);                      // dots per inch
  // Both densities are big-endian 16-bit numbers: 300 is stored as 1 and 44, since 256 + 44 = 300.
  EXPECT_EQ((jpeg[14] << 8) | jpeg[15], 300);  // x density
  EXPECT_EQ((jpeg[16] << 8) | jpeg[17], 300);  // y density
  int w = 0, h = 0, n = 0;
  stbi_uc* rgb = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &w, &h, &n, 3);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  // JPEG is lossy, so red may stray from 51 by up to 8.
  EXPECT_NEAR(rgb[0], 0x33, 8);
  stbi_image_free(rgb);
}

TEST(BitmapSaveToFile, Crc32OfTheStandardCheckString) {
  const std::string check = "123456789";
  // This is the well-known check value of CRC-32 for these nine digits.
  EXPECT_EQ(BitmapSaveToFile::crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
}

// --- the offer ---------------------------------------------------------------------

class SaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Edition and test name are both part of the path, so neither two tests nor two editions write
    // into the same folder.
    folder = std::filesystem::path(MORVANIS_TEST_OUTPUT_DIR) / "graphics" /
             (std::string("saves-") + std::string(CONFIG::edition) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an earlier run would upset the checks for missing files and the file count, so
    // the folder is emptied before it is made again.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SaveFileOffer::setFolder(folder.string());
  }
  // The folder is a static setting and would otherwise carry over into later tests.
  void TearDown() override { SaveFileOffer::setFolder(""); }
  // A file that can't be opened gives an empty result, not an error, so comparing with non-empty
  // bytes also proves that the file exists.
  static Bytes read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder;
};

TEST_F(SaveFolder, SaveAsPngIsOfferedInTheWebEditionOnly) {
  rt::TraceCapture trace;
  BitmapSaveToFile::saveAsPNG(sample(true), "Level3_screenshot.png", 72);
  const auto target = folder / "Level3_screenshot.png";
  if constexpr (CONFIG::android) {
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(trace.lines().empty());
  } else {
    ASSERT_TRUE(std::filesystem::exists(target));
    // Encoded again with the same 72 dpi, so the file matches only if the density was passed on to
    // the encoder.
    EXPECT_EQ(read(target), BitmapSaveToFile::encodePNG(sample(true), 72));
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"saved " + target.string()}));
  }
}

TEST_F(SaveFolder, FreedPictureIsNotOffered) {
  rt::TraceCapture trace;
  rt::PixelBuffer freed(4, 4);
  freed.dispose();
  BitmapSaveToFile::saveAsPNG(freed, "freed.png");
  EXPECT_FALSE(std::filesystem::exists(folder / "freed.png"));
  if constexpr (!CONFIG::android) {
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"error: no picture to save at BitmapSaveToFile"}));
  }
}

TEST_F(SaveFolder, OfferedNamesStayInsideTheFolder) {
  rt::TraceCapture trace;
  // Only the part after the last slash or backslash counts, and control characters, colons and
  // question marks are dropped from it.
  struct Case {
    const char* suggested;
    const char* written;
  };
  for (const Case& c : {Case{"sample.png", "sample.png"}, Case{"../../escape.png", "escape.png"},
                        Case{"/etc/passwd", "passwd"}, Case{"a\\b\\c.png", "c.png"},
                        Case{"bad\x01:name?.png", "badname.png"}}) {
    bool completed = false;
    EXPECT_TRUE(SaveFileOffer::offer(Bytes{1, 2, 3}, c.suggested, [&] { completed = true; })) << c.suggested;
    // The callback has already run when offer() returns, which is why it may refer to a local
    // variable.
    EXPECT_TRUE(completed);
    EXPECT_EQ(read(folder / c.written), (Bytes{1, 2, 3})) << c.suggested;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.png"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  // The five names are all different, so five files means that no temporary file stayed behind.
  EXPECT_EQ(files, 5u) << "no leftovers beside the files";
}

TEST_F(SaveFolder, UnusableNamesAreRefused) {
  rt::TraceCapture trace;
  // Nothing usable is left of these: "dir/" has no name after its slash and the dotted ones
  // consist of dots alone. Each refusal traces one line, so index 1 below belongs to "..".
  for (const char* name : {"", "..", "dir/", "..."}) {
    bool completed = false;
    EXPECT_FALSE(SaveFileOffer::offer(Bytes{1}, name, [&] { completed = true; })) << name;
    EXPECT_FALSE(completed);
  }
  EXPECT_EQ(trace.lines().size(), 4u);
  EXPECT_EQ(trace.lines()[1], "error: no usable file name in \"..\" at SaveFileOffer");
}

TEST_F(SaveFolder, FailedWriteIsReportedAndKeepsTheEarlierFile) {
  rt::TraceCapture trace;
  ASSERT_TRUE(SaveFileOffer::offer(Bytes{7, 7}, "kept.png"));
  // Nothing can be written beside it.
  std::filesystem::create_directory(folder / "kept.png.part");
  // Forgets the line of the first, successful save, so the single line counted below comes from
  // the failed one.
  trace.clear();
  bool completed = false;
  EXPECT_FALSE(SaveFileOffer::offer(Bytes{1}, "kept.png", [&] { completed = true; }));
  EXPECT_FALSE(completed);
  ASSERT_EQ(trace.lines().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(trace.lines()[0].rfind("error: could not write ", 0), 0u);
  EXPECT_EQ(read(folder / "kept.png"), (Bytes{7, 7}));

  // The folder was never created: the offer fails instead of creating it.
  SaveFileOffer::setFolder((folder / "missing").string());
  EXPECT_FALSE(SaveFileOffer::offer(Bytes{1}, "new.png"));
}

}  // namespace
