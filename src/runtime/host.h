// The seam between the platform backend and the program it hosts.
//
// The backend (SDL2, natively and in the browser) owns the window, the frame
// pacing, the input devices and the audio device. Everything above it sees
// only these types: a HostClient that is driven once per frame and fed input,
// a framebuffer it hands back for presenting, and an AudioSource that the
// audio device pulls. Nothing here includes SDL, so the display tree, the
// mixer and the game build and test without a window.
//
// Threading: every HostClient call and every Host call is made on the one
// program thread. AudioSource::mix runs on the audio thread natively, but the
// backend holds the audio device lock around every HostClient call, so mix()
// never runs at the same time as any of them and the mixer needs no lock of
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/pixel_buffer.h"

namespace rt {

// A view of the client's framebuffer: premultiplied ARGB32, one uint32 per
// pixel as 0xAARRGGBB, row-major, stride counted in pixels (not bytes). The
// pixels must stay valid until the next HostClient call.
struct FrameView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  // The rectangles that changed since the last frame handed out; null when
  // any pixel may have (present all of it).
  const std::vector<PixelRect>* changed = nullptr;
};

// The display the program runs on. dpi is the screen's dots per inch; the
// full-screen size is the size of the whole display in pixels.
struct ScreenInfo {
  double dpi = 72.0;
  int fullScreenWidth = 0;
  int fullScreenHeight = 0;
};

enum class PointerKind { down, up, move };

// The pointer's look: the system arrow, or the hand over buttons.
enum class CursorKind { arrow, hand };

// A key press or release. keyCode is one of the classic desktop key codes of
// rt::Keyboard (runtime/display/keyboard.h); charCode is the character the key types (0 for keys that type none),
// as the keyboard's layout and Shift give it.
struct KeyEvent {
  bool down = true;
  int keyCode = 0;
  char32_t charCode = 0;
  bool ctrl = false;
  bool shift = false;
};

// Pulled by the audio device: fill `frames` stereo frames (interleaved left,
// right; `frames * 2` floats) with samples in -1..1. Values outside are
// clipped by the backend. sampleRate is fixed for the life of the device
// (44100 or 48000).
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void mix(float* interleavedStereo, int frames, int sampleRate) = 0;
};

// What the backend offers the client.
class Host {
 public:
  virtual ~Host() = default;
  virtual ScreenInfo screen() const = 0;
  // Milliseconds of Unix time. Under frame stepping this is a fake clock that
  // starts at a fixed instant and advances by exactly one frame per frame.
  virtual double nowMilliseconds() const = 0;
  // Ends the frame loop after the current frame.
  virtual void quit() = 0;
  // Opens the address in the user's browser, a new window in the browser
  // build. Callers go through rt::openAddress, which lets only web
  // addresses through.
  virtual void openAddress(std::string_view url) = 0;
  // Shows the pointer as the kind given until the next call.
  virtual void setCursor(CursorKind kind) = 0;
};

// The program the backend drives. Only frame() and framebuffer() are required.
class HostClient {
 public:
  virtual ~HostClient() = default;

  // Once, before the first frame, when the window and the host services exist.
  virtual void start(Host& /*host*/) {}
  // Advance one frame: run the frame's logic and render into the framebuffer.
  virtual void frame() = 0;
  // The picture to present after frame(). Its size may change between frames.
  virtual FrameView framebuffer() const = 0;
  // Frames per second the client wants now; read before every frame.
  virtual double frameRate() const { return 60.0; }

  // Mouse and touch as one pointer, in framebuffer pixels.
  virtual void pointer(PointerKind /*kind*/, double /*x*/, double /*y*/) {}
  virtual void key(const KeyEvent& /*event*/) {}
  // The app gained (activate) or lost (deactivate) the input focus.
  virtual void focus(bool /*gained*/) {}

  // Download of everything the program needs (browser: the program itself,
  // its script and the data package). Progress comes in byte counts, total 0
  // while unknown. loadingShown comes first, once, with the program's first
  // frame: the share that the page's own loading bar showed and the frames
  // it counted at the downloaded share until then. dataArrived hands over the whole package
  // once it is complete; the bytes stay valid only during the call.
  // downloadFailed says why the package cannot arrive.
  virtual void loadingShown(double /*share*/, int /*framesAtTarget*/) {}
  virtual void downloadProgress(std::uint64_t /*bytesLoaded*/, std::uint64_t /*bytesTotal*/) {}
  virtual void dataArrived(const std::uint8_t* /*bytes*/, std::size_t /*size*/) {}
  virtual void downloadFailed(std::string_view /*reason*/) {}

  // The sound to play, or none. Read once, after start().
  virtual AudioSource* audio() { return nullptr; }
};

}  // namespace rt
