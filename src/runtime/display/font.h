// The built-in fonts: a sans-serif text face, regular and bold, and a
// rounded display face for titles and buttons, in one heavy weight. The
// native programs carry them; the browser's program gets them from the data
// package (install), which keeps the download small. A format asking for kDisplayFontName gets the display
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

enum class FontFace { regular, bold, display };
inline constexpr FontFace kFontFaces[] = {FontFace::regular, FontFace::bold, FontFace::display};
// The file each face travels under in the data package.
std::string_view fontFileName(FontFace face);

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
  // Gives a face its font file, for a program that does not carry it. The
  // faces handed out before stay the same objects and draw with the new
  // file from then on. False when the bytes are not a font the face can use
  // (the face keeps what it had).
  static bool install(FontFace face, std::vector<uint8_t> bytes);
  bool isUsable() const;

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
  static Font& face(FontFace face);
  std::unique_ptr<Impl> impl_;
  mutable std::map<std::tuple<uint32_t, int, int>, Glyph> cache_;
};

// Decodes UTF-8 into code points; a malformed byte gives U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);
std::string encodeUtf8(const std::vector<uint32_t>& codepoints);

}  // namespace rt
