// A stand-in program until the game exists: a fixed picture per edition that
// also shows what input arrived, so tests can check both ends of the backend.
//
// Layout on a W x H stage: the edition's background colour; eight colour
// bars (white, yellow, cyan, green, magenta, red, blue, black) from H/8 to
// H/2; a 16x16 white square on the lane from 5H/8 that moves 4 pixels a
// frame, at x = ((frame - 1) * 4) mod (W - 16) in frame number `frame`; a
// 12x12 square centred on the pointer (white while pressed, orange after
// release); a yellow strip along the bottom 4 pixels wide per unit of the
// last key code while the key is down (grey after release); a grey band
// over the top H/16 while the app has lost the focus; a green 8x8 square at
// (W - 12, 4) once the audio device has pulled sound (silence) from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/host.h"

class TestPatternClient final : public rt::HostClient, private rt::AudioSource {
 public:
  static constexpr std::uint32_t kBarColours[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                                   0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
  static constexpr std::uint32_t kMarker = 0xFFFFFFFF;
  static constexpr std::uint32_t kPointerDown = 0xFFFFFFFF;
  static constexpr std::uint32_t kPointerUp = 0xFFFF8000;
  static constexpr std::uint32_t kKeyDown = 0xFFFFFF00;
  static constexpr std::uint32_t kKeyUp = 0xFF808080;
  static constexpr std::uint32_t kNoFocus = 0xFF808080;
  static constexpr std::uint32_t kAudioPulled = 0xFF00C000;

  TestPatternClient(int width, int height, std::uint32_t background);

  void frame() override;
  rt::FrameView framebuffer() const override;
  void pointer(rt::PointerKind kind, double x, double y) override;
  void key(const rt::KeyEvent& event) override;
  void focus(bool gained) override;
  rt::AudioSource* audio() override { return this; }

  int frames() const { return frames_; }

 private:
  void mix(float* interleavedStereo, int frames, int sampleRate) override;
  void fill(int x, int y, int w, int h, std::uint32_t colour);

  int width_;
  int height_;
  std::uint32_t background_;
  std::vector<std::uint32_t> pixels_;
  int frames_ = 0;
  bool pointerSeen_ = false;
  bool pointerDown_ = false;
  int pointerX_ = 0;
  int pointerY_ = 0;
  int keyCode_ = 0;
  bool keyDown_ = false;
  bool focused_ = true;
  std::atomic<bool> audioPulled_{false};
};
