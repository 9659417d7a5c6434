/*
 * Measures and rasterises TrueType glyphs through stb_truetype, and converts between UTF-8 and
 * code points. A font reads its file's bytes in place, so they must outlive it; a slot per face
 * owns the font and the bytes of an installed file. Faces are created at first use, and installing
 * swaps new contents into the existing object, so references to a face stay valid. Measurements
 * are font units scaled to the requested size, or fixed fractions of that size while no usable
 * font is loaded. Glyph bitmaps are cached under a rounded size and offset.
 */
#include "runtime/numbers.h"
#include "runtime/display/font.h"

#include <algorithm>
#include <cmath>
#include <string>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#ifdef MORVANIS_EMBEDDED_FONTS
extern const unsigned char rt_font_sans[];
extern const std::size_t rt_font_sans_size;
extern const unsigned char rt_font_sans_bold[];
extern const std::size_t rt_font_sans_bold_size;
extern const unsigned char rt_font_display[];
extern const std::size_t rt_font_display_size;
#endif

namespace rt {

// The three metrics are in the font's own units and are scaled at each query; they stay 0 unless
// ok is set.
struct Font::Impl {
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  bool ok = false;
};

namespace {
// The reader trusts a font's table directory, so a file from outside the
// program is checked first: a whole directory whose tables lie inside the
// file, with the tables the reader needs.
bool tableDirectoryIsWhole(const unsigned char* data, std::size_t size) {
  // Font files store numbers high byte first: bytes 0x01 0x02 give 258. Neither reader checks its
  // position, so the size checks below must come before each use.
  auto u16 = [data](std::size_t at) { return static_cast<uint32_t>(data[at] << 8 | data[at + 1]); };
  auto u32 = [data](std::size_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
  };
  if (data == nullptr || size < 12) return false;
  const uint32_t version = u32(0);
  // Other leading tags are refused, among them font collections and OpenType files with CFF
  // outlines.
  if (version != 0x00010000u && version != 0x74727565u /* true */) return false;
  const std::size_t tables = u16(4);
  // The header takes 12 bytes and each table record 16, so 10 tables need at least 172 bytes.
  if (12 + tables * 16 > size) return false;
  int needed = 0;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + i * 16;
    // Held in 64 bits so that the sum cannot wrap: 0xFFFFFFFF + 1 would become 0 in 32 bits and
    // pass the check.
    const uint64_t offset = u32(record + 8), length = u32(record + 12);
    if (offset + length > size) return false;
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
      if (std::equal(tag, tag + 4, data + record)) ++needed;
  }
  return needed == 7;
}
}  // namespace

// Null or unsuitable data is no error: ok stays false and the measuring methods use their rough
// values. The data is not copied.
Font::Font(const unsigned char* data, std::size_t size) : impl_(std::make_unique<Impl>()) {
  if (tableDirectoryIsWhole(data, size) && stbtt_InitFont(&impl_->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    impl_->ok = true;
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
  }
}

Font::~Font() = default;

std::string_view fontFileName(FontFace face) {
  switch (face) {
    case FontFace::bold: return "DejaVuSans-Bold.ttf";
    case FontFace::display: return "Comfortaa-Bold.ttf";
    case FontFace::regular: break;
  }
  return "DejaVuSans.ttf";
}

namespace {
struct FaceSlot {
  std::unique_ptr<Font> font;
  std::vector<uint8_t> bytes;  // an installed file, which the font reads from
};
// The face's numeric value is the index, so a further face needs a larger array.
FaceSlot& slot(FontFace face) {
  static FaceSlot slots[3];
  return slots[static_cast<int>(face)];
}
}  // namespace

Font& Font::face(FontFace which) {
  FaceSlot& s = slot(which);
  if (!s.font) {
#ifdef MORVANIS_EMBEDDED_FONTS
    switch (which) {
      case FontFace::regular: s.font = std::make_unique<Font>(rt_font_sans, rt_font_sans_size); break;
      case FontFace::bold: s.font = std::make_unique<Font>(rt_font_sans_bold, rt_font_sans_bold_size); break;
      case FontFace::display: s.font = std::make_unique<Font>(rt_font_display, rt_font_display_size); break;
    }
#else
    // Until its file is installed the face measures with rough metrics and draws nothing.
    s.font = std::make_unique<Font>(nullptr, 0);
#endif
  }
  return *s.font;
}

// The bytes are tried in a separate font first, so a refused file leaves the current face as it
// was.
bool Font::install(FontFace which, std::vector<uint8_t> bytes) {
  Font candidate(bytes.data(), bytes.size());
  if (!candidate.isUsable()) return false;
  Font& target = face(which);
  // The vector's buffer moves with it, so the candidate's view stays valid.
  slot(which).bytes = std::move(bytes);
  // The old contents pointed into the buffer released just above, so nothing may read the font
  // between these two steps.
  target.impl_ = std::move(candidate.impl_);
  // Cached bitmaps come from the previous font. Clearing them also ends any reference that glyph()
  // has returned for this face.
  target.cache_.clear();
  return true;
}

// impl_ is null once install has moved it out of its candidate.
bool Font::isUsable() const { return impl_ && impl_->ok; }

const Font& Font::regular() { return face(FontFace::regular); }
const Font& Font::bold() { return face(FontFace::bold); }
const Font& Font::display() { return face(FontFace::display); }

// The display face has one weight, so isBold is ignored for it.
const Font& Font::forName(std::string_view name, bool isBold) {
  if (name == kDisplayFontName) return display();
  return isBold ? bold() : regular();
}

namespace {
// Pixels per font unit: with 2048 units to the em, size 16 gives 1/128, so an advance of 1024
// units becomes 8 pixels.
double emScale(const stbtt_fontinfo& info, double size) {
  return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
}
}  // namespace

double Font::ascent(double size) const {
  return impl_->ok ? impl_->ascent * emScale(impl_->info, size) : size * 0.8;
}

// The font's value is negative below the baseline; the result is a positive distance, as in the
// fallback.
double Font::descent(double size) const {
  return impl_->ok ? -impl_->descent * emScale(impl_->info, size) : size * 0.2;
}

double Font::lineGap(double size) const { return impl_->ok ? impl_->lineGap * emScale(impl_->info, size) : 0; }

double Font::advance(uint32_t cp, double size) const {
  if (!impl_->ok) return size * 0.5;
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
  return adv * emScale(impl_->info, size);
}

double Font::kerning(uint32_t left, uint32_t right, double size) const {
  if (!impl_->ok) return 0;
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right)) *
         emScale(impl_->info, size);
}

// Sizes are rounded to 1/16 pixel and horizontal offsets cut down to quarters, so that near-equal
// requests share a bitmap. Size 12.03 becomes key 192, which is 12.0; offset 0.6 becomes key 2,
// which is 0.5.
const Font::Glyph& Font::glyph(uint32_t cp, double size, double subpixel) const {
  // No glyph above 2048 px fits the glyph limit below; NaN sizes draw nothing.
  int sizeKey = roundToInt(size * 16, 0, 16 * 2048);
  int subKey = floorToInt(subpixel * 4, 0, 3);
  auto key = std::make_tuple(cp, sizeKey, subKey);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  Glyph g;
  if (impl_->ok && sizeKey > 0) {
    // Scale and shift come from the keys, not the arguments; otherwise the cached bitmap would
    // depend on which request came first.
    float scale = static_cast<float>(emScale(impl_->info, sizeKey / 16.0));
    float shift = subKey / 4.0f;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&impl_->info, static_cast<int>(cp), scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    g.width = x1 - x0;
    g.height = y1 - y0;
    // The offsets run from the pen position to the bitmap's top left corner with y pointing down,
    // so offsetY is usually negative.
    g.offsetX = x0;
    g.offsetY = y0;
    // A blank such as a space has an empty box. It and an oversized glyph end with zero size and
    // no coverage.
    if (g.width > 0 && g.height > 0 && g.width < 4096 && g.height < 4096) {
      g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
      stbtt_MakeCodepointBitmapSubpixel(&impl_->info, g.coverage.data(), g.width, g.height, g.width, scale, scale,
                                        shift, 0, static_cast<int>(cp));
    } else {
      g.width = g.height = 0;
    }
  }
  // Empty results are stored too, so they are not worked out again.
  return cache_.emplace(key, std::move(g)).first->second;
}

// A byte that starts no complete sequence gives one U+FFFD, and decoding resumes at the very next
// byte. A cut-off E2 82 therefore yields two of them.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    // The lead byte's high bits tell the length, its low bits start the value. For C3 A9, C3
    // leaves 3, and A9 adds its six bits: 3 * 64 + 41 = 233.
    if ((c >> 5) == 6) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The last continuation byte is at i + extra and must lie inside the string; the loop reads
    // nothing otherwise.
    bool ok = i + extra < n;
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// The limits are what 7, 11 and 16 payload bits can hold. 0x20AC falls in the third case and
// splits into 2, 2 and 0x2C, giving E2 82 AC.
std::string encodeUtf8(const std::vector<uint32_t>& cps) {
  std::string s;
  for (uint32_t cp : cps) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

}  // namespace rt
