/*
 * Encodes a pixel buffer to PNG or JPEG bytes in memory and passes them on to be saved. The save
 * methods first check that the buffer still has pixels, then encode, then hand the bytes to
 * SaveFileOffer; in an Android build they do nothing. PNG is assembled here chunk by chunk, with
 * zlib supplying compression and checksums. JPEG comes from stb_image_write, and its header is
 * patched afterwards to carry the density.
 */
#include "graphics/BitmapSaveToFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "build_config.h"
#include "codec/zlib.h"
#include "graphics/SaveFileOffer.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"

#include <stb/stb_image_write.h>

namespace {

// PNG states density per metre: 72 dpi / 0.0254 is 2834.6, which is stored as 2834.
constexpr double kMetresPerInch = 0.0254;

// Most significant byte first, the order PNG uses for its integers.
void putU32(BitmapSaveToFile::Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the checksum covers type and data, hence the mark at
// typeAt. The type array has five elements because a literal brings its terminating zero, which is
// not copied.
void putChunk(BitmapSaveToFile::Bytes& out, const char (&type)[5], const BitmapSaveToFile::Bytes& data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putU32(out, BitmapSaveToFile::crc32(out.data() + typeAt, out.size() - typeAt));
}

// Whole pixels per metre of a dots-per-inch value, cut to an integer.
uint32_t pixelsPerMetre(double dpi) { return rt::toUint32(dpi / kMetresPerInch); }

// The encoder delivers its output in pieces through this callback, so it must append; context is
// the Bytes vector given to stbi_write_jpg_to_func.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<BitmapSaveToFile::Bytes*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

uint32_t BitmapSaveToFile::crc32(const uint8_t* data, size_t size, uint32_t crc) {
  // zlib's CRC-32 is the one PNG chunks use.
  uLong c = crc;
  while (size > 0) {
    // zlib takes a 32-bit length, so larger input goes through in pieces of at most 1 GiB, with
    // the running checksum carried from one to the next.
    const auto n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    c = ::crc32(c, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(c);
}

BitmapSaveToFile::Bytes BitmapSaveToFile::encodePNG(const rt::PixelBuffer& bitmap, double dpi) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  Bytes header;
  putU32(header, static_cast<uint32_t>(bitmap.width()));
  putU32(header, static_cast<uint32_t>(bitmap.height()));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  putChunk(out, "IHDR", header);

  if (dpi > 0) {
    Bytes density;
    putU32(density, pixelsPerMetre(dpi));
    putU32(density, pixelsPerMetre(dpi));
    density.push_back(1);  // metre
    putChunk(out, "pHYs", density);
  }

  Bytes rows;
  // One filter byte and four bytes per pixel in a row, so 2 x 2 pixels take 18 bytes. Widening to
  // size_t first keeps the product out of int range trouble.
  rows.reserve(static_cast<size_t>(bitmap.height()) * (1 + 4 * static_cast<size_t>(bitmap.width())));
  for (int y = 0; y < bitmap.height(); ++y) {
    rows.push_back(0);  // filter type none
    for (int x = 0; x < bitmap.width(); ++x) {
      // Pixels hold alpha in the top byte, then red, green and blue; PNG wants alpha last.
      const uint32_t argb = bitmap.getPixel(x, y);
      rows.push_back(static_cast<uint8_t>(argb >> 16));
      rows.push_back(static_cast<uint8_t>(argb >> 8));
      rows.push_back(static_cast<uint8_t>(argb));
      rows.push_back(bitmap.transparent() ? static_cast<uint8_t>(argb >> 24) : uint8_t{255});
    }
  }
  putChunk(out, "IDAT", codec::zlibCompress(rows));
  putChunk(out, "IEND", {});
  return out;
}

BitmapSaveToFile::Bytes BitmapSaveToFile::encodeJPEG(const rt::PixelBuffer& bitmap, double dpi, int quality) {
  const int w = bitmap.width();
  const int h = bitmap.height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  size_t i = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t argb = bitmap.getPixel(x, y);
      rgb[i++] = static_cast<uint8_t>(argb >> 16);
      rgb[i++] = static_cast<uint8_t>(argb >> 8);
      rgb[i++] = static_cast<uint8_t>(argb);
    }
  Bytes out;
  // A failed encode drops whatever was already appended and returns no bytes.
  if (w <= 0 || h <= 0 || !stbi_write_jpg_to_func(appendBytes, &out, w, h, 3, rgb.data(), quality)) return {};
  // The JFIF header: units (13) in dots per inch, then both densities.
  constexpr size_t kUnits = 13;
  // The patch needs a JFIF header in place and writes up to index 17, which the size check covers.
  // With dpi at or below zero the encoder's own density stays.
  if (out.size() > kUnits + 4 && out[6] == 'J' && out[7] == 'F' && dpi > 0) {
    // The field has 16 bits, high byte first: 300 becomes 1 and 44. A dpi of 0.5 is cut to 0 and
    // then raised to 1.
    const auto density = static_cast<uint16_t>(std::clamp(rt::toInt32(dpi), 1, 65535));
    out[kUnits] = 1;
    out[kUnits + 1] = out[kUnits + 3] = static_cast<uint8_t>(density >> 8);
    out[kUnits + 2] = out[kUnits + 4] = static_cast<uint8_t>(density);
  }
  return out;
}

namespace {

// A freed picture has no pixels to save; offering an empty file would pass
// for success.
bool hasPixels(const rt::PixelBuffer& bitmap) {
  if (!bitmap.isDisposed()) return true;
  rt::trace("error: no picture to save at BitmapSaveToFile");
  return false;
}

}  // namespace

// The result of the offer is not passed back, so a caller learns of a failed save only from the
// trace.
void BitmapSaveToFile::saveAsPNG(const rt::PixelBuffer& bitmapData, std::string_view fileName, double dpi) {
  if constexpr (!CONFIG::android)
    if (hasPixels(bitmapData)) SaveFileOffer::offer(encodePNG(bitmapData, dpi), fileName);
}

void BitmapSaveToFile::saveAsJPEG(const rt::PixelBuffer& bitmapData, std::string_view fileName, double dpi) {
  if constexpr (!CONFIG::android)
    if (hasPixels(bitmapData)) SaveFileOffer::offer(encodeJPEG(bitmapData, dpi), fileName);
}
