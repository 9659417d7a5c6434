// Saving a picture as a file, for the web edition's debug exports: PNG
// (8-bit RGBA with the density in dots per inch) or baseline JPEG, offered
// to the player through SaveFileOffer. The encoders serve both editions;
// only the web edition offers files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/pixel_buffer.h"

class BitmapSaveToFile {
 public:
  BitmapSaveToFile() = delete;

  using Bytes = std::vector<uint8_t>;

  static void saveAsPNG(const rt::PixelBuffer& bitmapData, std::string_view fileName = "sample.png",
                        double dpi = 72);
  static void saveAsJPEG(const rt::PixelBuffer& bitmapData, std::string_view fileName = "sample.jpg",
                         double dpi = 300);

  // Signature, IHDR, pHYs (only when dpi > 0), one IDAT of unfiltered
  // rows, IEND. Colours are straight, not premultiplied; an opaque bitmap
  // has alpha 255 throughout.
  static Bytes encodePNG(const rt::PixelBuffer& bitmapData, double dpi = 72);
  // Quality 50; the JFIF header gives the density in dots per inch.
  static Bytes encodeJPEG(const rt::PixelBuffer& bitmapData, double dpi = 300, int quality = 50);

  // The standard CRC-32 (as PNG chunks carry it).
  static uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
};
