/*
 * Repaints a whole picture into its own pixel buffer each frame from the state that the input,
 * focus and audio callbacks last stored. The callbacks draw nothing themselves, so an event shows
 * up at the next frame() call, and later fills cover earlier ones.
 */
#include "editions/test_pattern.h"

#include <algorithm>
#include <cmath>

TestPatternClient::TestPatternClient(int width, int height, std::uint32_t background)
    : width_(width), height_(height), background_(background),
      pixels_(static_cast<std::size_t>(width) * height, background) {}

// Clips to the stage, so callers may pass positions partly or wholly outside it: x = -6 with w =
// 12 paints columns 0 to 5.
void TestPatternClient::fill(int x, int y, int w, int h, std::uint32_t colour) {
  const int x0 = std::clamp(x, 0, width_), x1 = std::clamp(x + w, 0, width_);
  const int y0 = std::clamp(y, 0, height_), y1 = std::clamp(y + h, 0, height_);
  for (int row = y0; row < y1; ++row) {
    std::fill(pixels_.begin() + row * width_ + x0, pixels_.begin() + row * width_ + x1, colour);
  }
}

void TestPatternClient::frame() {
  ++frames_;
  fill(0, 0, width_, height_, background_);
  const int barWidth = width_ / 8;
  for (int i = 0; i < 8; ++i) {
    // The last bar takes the division's remainder: at width 650 seven bars are 81 wide and the
    // eighth is 83.
    fill(i * barWidth, height_ / 8, i == 7 ? width_ - 7 * barWidth : barWidth, height_ / 2 - height_ / 8,
         kBarColours[i]);
  }
  // Keeps the divisor of the modulo above zero on stages 16 pixels wide or less.
  const int lane = std::max(1, width_ - 16);
  fill(((frames_ - 1) * 4) % lane, height_ * 5 / 8, 16, 16, kMarker);
  if (keyCode_ != 0) fill(0, height_ - height_ / 32, keyCode_ * 4, height_ / 32, keyDown_ ? kKeyDown : kKeyUp);
  if (pointerSeen_) fill(pointerX_ - 6, pointerY_ - 6, 12, 12, pointerDown_ ? kPointerDown : kPointerUp);
  if (!focused_) fill(0, 0, width_, height_ / 16, kNoFocus);
  if (audioPulled_) fill(width_ - 12, 4, 8, 8, kAudioPulled);
}

rt::FrameView TestPatternClient::framebuffer() const {
  return {pixels_.data(), width_, height_, width_};
}

void TestPatternClient::pointer(rt::PointerKind kind, double x, double y) {
  pointerSeen_ = true;
  // Clamped before the cast, since converting a double beyond int's range is undefined.
  pointerX_ = static_cast<int>(std::floor(std::clamp(x, -100.0, width_ + 100.0)));
  pointerY_ = static_cast<int>(std::floor(std::clamp(y, -100.0, height_ + 100.0)));
  if (kind == rt::PointerKind::down) pointerDown_ = true;
  if (kind == rt::PointerKind::up) pointerDown_ = false;
}

void TestPatternClient::key(const rt::KeyEvent& event) {
  keyCode_ = event.keyCode;
  keyDown_ = event.down;
}

void TestPatternClient::focus(bool gained) { focused_ = gained; }

// Silence: the backend hands over a zeroed buffer. Only notes that sound runs.
void TestPatternClient::mix(float* /*interleavedStereo*/, int /*frames*/, int /*sampleRate*/) {
  audioPulled_ = true;
}
