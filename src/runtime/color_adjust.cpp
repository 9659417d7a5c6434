#include "runtime/color_adjust.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/pixel_ops.h"

namespace rt {

namespace {

// Luminance weights of red, green and blue.
constexpr double kLumR = 0.299, kLumG = 0.587, kLumB = 0.114;

double clampSetting(double v, double limit) { return std::isnan(v) ? 0 : std::clamp(v, -limit, limit); }

ColorMatrix hueMatrix(double degrees) {
  // A turn about the grey axis (1, 1, 1): R = cos I + (1 - cos) u u^T + sin [u]x.
  double a = degrees * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  double k = (1 - c) / 3, q = s / std::sqrt(3.0);
  return {c + k, k - q, k + q, 0, 0,  //
          k + q, c + k, k - q, 0, 0,  //
          k - q, k + q, c + k, 0, 0,  //
          0,     0,     0,     1, 0};
}

ColorMatrix saturationMatrix(double x) {
  double r = (1 - x) * kLumR, g = (1 - x) * kLumG, b = (1 - x) * kLumB;
  return {r + x, g,     b,     0, 0,  //
          r,     g + x, b,     0, 0,  //
          r,     g,     b + x, 0, 0,  //
          0,     0,     0,     1, 0};
}

ColorMatrix contrastMatrix(double f) {
  double o = 127.5 * (1 - f);
  return {f, 0, 0, 0, o,  //
          0, f, 0, 0, o,  //
          0, 0, f, 0, o,  //
          0, 0, 0, 1, 0};
}

ColorMatrix brightnessMatrix(double offset) {
  return {1, 0, 0, 0, offset,  //
          0, 1, 0, 0, offset,  //
          0, 0, 1, 0, offset,  //
          0, 0, 0, 1, 0};
}

}  // namespace

ColorMatrix concatColorMatrix(const ColorMatrix& first, const ColorMatrix& second) {
  // Each as a 5x5 affine matrix with the row (0 0 0 0 1): second x first.
  ColorMatrix r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += second[size_t(i * 5 + k)] * first[size_t(k * 5 + j)];
      if (j == 4) v += second[size_t(i * 5 + 4)];
      r[size_t(i * 5 + j)] = v;
    }
  }
  return r;
}

ColorMatrix colorAdjustMatrix(double brightness, double contrast, double saturation, double hue) {
  brightness = clampSetting(brightness, 100);
  contrast = clampSetting(contrast, 100);
  saturation = clampSetting(saturation, 100);
  hue = clampSetting(hue, 180);
  ColorMatrix m = kIdentityColorMatrix;
  if (hue != 0) m = concatColorMatrix(m, hueMatrix(hue));
  if (saturation != 0) {
    // Down to grey at -100; up to three times as vivid at 100.
    double x = saturation < 0 ? 1 + saturation / 100 : 1 + 2 * saturation / 100;
    m = concatColorMatrix(m, saturationMatrix(x));
  }
  if (contrast != 0) {
    // Flat grey at -100; a steep curve near 100 (ten times at 90).
    double f = contrast < 0 ? 1 + contrast / 100 : 100 / (100 - std::min(contrast, 99.0));
    m = concatColorMatrix(m, contrastMatrix(f));
  }
  if (brightness != 0) m = concatColorMatrix(m, brightnessMatrix(brightness * 255 / 100));
  return m;
}

uint32_t applyColorMatrix(const ColorMatrix& m, uint32_t argb) {
  double a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  auto row = [&](int i) {
    const double* k = m.data() + i * 5;
    double v = k[0] * r + k[1] * g + k[2] * b + k[3] * a + k[4];
    if (!(v > 0)) return 0u;  // NaN too
    if (v >= 255) return 255u;
    return uint32_t(v + 0.5);
  };
  return px::pack(row(3), row(0), row(1), row(2));
}

}  // namespace rt
