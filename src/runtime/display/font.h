// The built-in fonts, compiled into the program: a sans-serif text face,
// regular and bold, and a rounded display face for titles and buttons, in
// one heavy weight. A format asking for kDisplayFontName gets the display
// face, bold or not; every other font name gets the text face. Glyphs are
// rasterised on first use and kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

namespace rt {

inline constexpr std::string_view kDisplayFontName = "Comfortaa";

class Font {
 public:
  struct Glyph {
    int width = 0, height = 0;
    // Offset of the coverage box from the pen position on the baseline.
    int offsetX = 0, offsetY = 0;
    std::vector<uint8_t> coverage;  // width x height, 0..255
  };

  // The face for a format's font name; any name gives the built-in face.
  static const Font& forName(std::string_view name, bool bold);
  static const Font& regular();
  static const Font& bold();
  static const Font& display();

  // Vertical metrics at a size in pixels (the em size).
  double ascent(double size) const;
  double descent(double size) const;  // positive, below the baseline
  double lineGap(double size) const;
  double advance(uint32_t codepoint, double size) const;
  double kerning(uint32_t left, uint32_t right, double size) const;
  // The coverage of a glyph at a size, drawn with the pen at a fraction
  // (0 <= subpixel < 1) of a pixel right of a whole pixel.
  const Glyph& glyph(uint32_t codepoint, double size, double subpixel) const;

  Font(const unsigned char* data, std::size_t size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  mutable std::map<std::tuple<uint32_t, int, int>, Glyph> cache_;
};

// Decodes UTF-8 into code points; a malformed byte gives U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);
std::string encodeUtf8(const std::vector<uint32_t>& codepoints);

}  // namespace rt
