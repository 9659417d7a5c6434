#include "runtime/backend/sdl_backend.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "runtime/backend/keymap.h"
#include "runtime/error.h"
#include "runtime/open_address.h"
#include "runtime/pixel_buffer.h"
#include "runtime/trace.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace rt {
namespace {

// Holds the audio device lock for a scope, so the mixer never runs while the
// client does.
class AudioLock {
 public:
  explicit AudioLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~AudioLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

struct PendingDownload {
  std::mutex mutex;
  std::optional<std::pair<double, int>> shown;
  std::uint64_t loaded = 0;
  std::uint64_t total = 0;
  bool progressChanged = false;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::optional<std::string> failure;
};

PendingDownload& pendingDownload() {
  static PendingDownload pending;
  return pending;
}

double frameInterval(const HostClient& client) {
  double rate = client.frameRate();
  if (!(rate >= 1.0 && rate <= 1000.0)) rate = 60.0;
  return 1000.0 / rate;
}

constexpr double kDefaultDpi = 96.0;

}  // namespace

SdlBackend::SdlBackend(const BackendOptions& options, HostClient& client)
    : options_(options), client_(client) {
  if (options_.width <= 0 || options_.height <= 0) {
    throw Error("window size must be positive");
  }
  fakeClock_ = options_.headless || options_.frameStepping;
  if (options_.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  // Touches are turned into the one pointer here, so SDL must not also
  // synthesise mouse events from them (or touch events from the mouse).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::string error = SDL_GetError();
    release();
    throw Error("cannot start SDL: " + error);
  }
  try {
    openWindow();
    // Before the client starts, so it may open addresses from its first call.
    setAddressHost(this);
    client_.start(*this);
    openAudio();
  } catch (...) {
    release();
    throw;
  }
}

SdlBackend::~SdlBackend() { release(); }

void SdlBackend::release() {
  if (addressHost() == this) setAddressHost(nullptr);
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
#ifndef __EMSCRIPTEN__
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
#endif
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  for (SDL_Cursor** cursor : {&arrowCursor_, &handCursor_}) {
    if (*cursor != nullptr) SDL_FreeCursor(*cursor);
    *cursor = nullptr;
  }
  SDL_Quit();
  // The headless drivers were this backend's choice, not the process's.
  if (options_.headless) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
}

void SdlBackend::openWindow() {
  Uint32 windowFlags = 0;
#ifndef __EMSCRIPTEN__
  if (!options_.headless) windowFlags |= SDL_WINDOW_RESIZABLE;
#endif
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height, windowFlags);
  if (window_ == nullptr) throw Error(std::string("cannot open the window: ") + SDL_GetError());
#ifndef __EMSCRIPTEN__
  // In the browser the page's canvas takes the frames itself (presentToCanvas).
  renderer_ = SDL_CreateRenderer(window_, -1, options_.headless ? SDL_RENDERER_SOFTWARE : 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) throw Error(std::string("cannot create a renderer: ") + SDL_GetError());
  SDL_RenderSetLogicalSize(renderer_, options_.width, options_.height);
#endif

  // The screen: a headless run has no display of its own, so its screen is
  // the window.
  screen_.dpi = kDefaultDpi;
  screen_.fullScreenWidth = options_.width;
  screen_.fullScreenHeight = options_.height;
  if (!options_.headless) {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      screen_.fullScreenWidth = mode.w;
      screen_.fullScreenHeight = mode.h;
    }
#ifdef __EMSCRIPTEN__
    screen_.dpi = kDefaultDpi * emscripten_get_device_pixel_ratio();
#else
    float dpi = 0;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) screen_.dpi = dpi;
#endif
  }
  if (options_.dpi > 0) screen_.dpi = options_.dpi;
  if (options_.fullScreenWidth > 0) screen_.fullScreenWidth = options_.fullScreenWidth;
  if (options_.fullScreenHeight > 0) screen_.fullScreenHeight = options_.fullScreenHeight;
}

void SdlBackend::openAudio() {
  audioSource_ = client_.audio();
  if (audioSource_ == nullptr || options_.headless || !options_.audio) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    trace(std::string("warning: no sound: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlBackend::audioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants, so the
  // mixer always sees 44.1 kHz float stereo.
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audioDevice_ == 0) {
    trace(std::string("warning: no sound: ") + SDL_GetError());
    return;
  }
  audioRate_ = have.freq;
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlBackend::audioCallback(void* self, Uint8* stream, int length) {
  auto* backend = static_cast<SdlBackend*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  const int count = length / static_cast<int>(sizeof(float));
  std::fill(samples, samples + count, 0.0f);
  if (backend->audioSource_ == nullptr) return;
  backend->audioSource_->mix(samples, count / 2, backend->audioRate_);
  for (int i = 0; i < count; ++i) {
    float s = samples[i];
    samples[i] = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
  }
}

double SdlBackend::nowMilliseconds() const {
  if (fakeClock_) return fakeNow_;
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void SdlBackend::openAddress(std::string_view url) {
  const std::string address(url);
  if (options_.headless) {
    trace("open address: " + address);
    return;
  }
  // SDL hands the address to the system's opener as one argument (natively)
  // or to window.open with "_blank" (browser); no shell sees it.
  if (SDL_OpenURL(address.c_str()) != 0) trace("error: cannot open " + address + ": " + SDL_GetError());
}

void SdlBackend::setCursor(CursorKind kind) {
  cursor_ = kind;
  if (options_.headless) return;  // the dummy driver has no cursors
  const bool hand = kind == CursorKind::hand;
  SDL_Cursor*& cursor = hand ? handCursor_ : arrowCursor_;
  if (cursor == nullptr) cursor = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  // A display without that cursor keeps the one it shows.
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SdlBackend::postLoadingShown(double share, int framesAtTarget) {
  PendingDownload& pending = pendingDownload();
  std::lock_guard lock(pending.mutex);
  pending.shown = std::make_pair(share, framesAtTarget);
}

void SdlBackend::postDownloadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) {
  PendingDownload& pending = pendingDownload();
  std::lock_guard lock(pending.mutex);
  pending.loaded = bytesLoaded;
  pending.total = bytesTotal;
  pending.progressChanged = true;
}

void SdlBackend::postData(std::vector<std::uint8_t> bytes) {
  PendingDownload& pending = pendingDownload();
  std::lock_guard lock(pending.mutex);
  pending.bytes = std::move(bytes);
}

void SdlBackend::postDownloadFailure(std::string reason) {
  PendingDownload& pending = pendingDownload();
  std::lock_guard lock(pending.mutex);
  pending.failure = std::move(reason);
}

void SdlBackend::deliverDownload() {
  PendingDownload& pending = pendingDownload();
  std::uint64_t loaded = 0, total = 0;
  bool progress = false;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::optional<std::string> failure;
  std::optional<std::pair<double, int>> shown;
  {
    std::lock_guard lock(pending.mutex);
    shown.swap(pending.shown);
    progress = std::exchange(pending.progressChanged, false);
    loaded = pending.loaded;
    total = pending.total;
    bytes.swap(pending.bytes);
    failure.swap(pending.failure);
  }
  if (shown) client_.loadingShown(shown->first, shown->second);
  if (progress) client_.downloadProgress(loaded, total);
  if (bytes) client_.dataArrived(bytes->data(), bytes->size());
  if (failure) client_.downloadFailed(*failure);
}

void SdlBackend::run(int maxFrames) {
  frameLimit_ = maxFrames > 0 ? framesRun_ + maxFrames : 0;
#ifdef __EMSCRIPTEN__
  nextBrowserFrame_ = emscripten_get_now();
  emscripten_set_main_loop_arg(&SdlBackend::browserTick, this, 0, 0);
#else
  const bool paced = !fakeClock_;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 nextFrameTicks = SDL_GetPerformanceCounter();
  while (!quit_ && (frameLimit_ == 0 || framesRun_ < frameLimit_)) {
    runFrame();
    if (!paced) continue;
    nextFrameTicks += static_cast<Uint64>(frameInterval(client_) * frequency / 1000.0);
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < nextFrameTicks) {
      SDL_Delay(static_cast<Uint32>((nextFrameTicks - now) * 1000 / frequency));
    } else if (now - nextFrameTicks > frequency / 4) {
      nextFrameTicks = now;  // fell far behind (a stall): start afresh, do not race
    }
  }
#endif
}

#ifdef __EMSCRIPTEN__
void SdlBackend::browserTick(void* self) {
  auto* backend = static_cast<SdlBackend*>(self);
  // The page calls back at the display's refresh rate; run a frame only when
  // one is due, so a 120 Hz display still sees 60 frames a second. A rate
  // above any display's (the loading screen's) runs the frames due since the
  // last call together, each whole, and the page shows the last; up to 16
  // at once, so a late refresh catches up.
  for (int run = 0;; ++run) {
    if (backend->quit_ || (backend->frameLimit_ > 0 && backend->framesRun_ >= backend->frameLimit_)) {
      emscripten_cancel_main_loop();
      return;
    }
    const double interval = frameInterval(backend->client_);
    const int mostPerCall = interval < 10.0 ? 16 : 1;
    const double now = emscripten_get_now();
    if (run >= mostPerCall || now + interval / 4 < backend->nextBrowserFrame_) break;
    backend->nextBrowserFrame_ += interval;
    if (now - backend->nextBrowserFrame_ > 250.0) backend->nextBrowserFrame_ = now + interval;
    backend->browserFrame();
  }
  backend->chooseBrowserTimer();
}

EM_JS(int, morvanis_page_hidden, (), { return document.hidden ? 1 : 0; });

// Waiting on the display's refresh makes the browser build a frame of the
// page at every refresh, which costs several times the program's own frame
// when nothing moves. After half a second with nothing new on the canvas the
// loop waits on a timer for the next frame due instead, and goes back to the
// refresh as soon as a frame puts something on the canvas. A hidden page
// stays on the refresh, which the browser stops, as it always has.
void SdlBackend::chooseBrowserTimer() {
  constexpr int kQuietFramesBeforeTimer = 30;
  const bool timer = quietFrames_ >= kQuietFramesBeforeTimer && !morvanis_page_hidden();
  if (timer) {
    // Due frames run up to a quarter of a frame early; faster rates than a
    // display's run the frames due together, as at each refresh.
    const double interval = frameInterval(client_);
    const double wait = interval < 10.0 ? 16.0 : nextBrowserFrame_ - emscripten_get_now();
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, std::max(1, static_cast<int>(wait)));
  } else if (onTimer_) {
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  }
  onTimer_ = timer;
}

void SdlBackend::browserFrame() {
  // The page drew the loading screen until now: it hands over what its bar
  // showed, which this first frame delivers.
  if (framesRun_ == 0) EM_ASM({ if (Module["onProgramFrame"]) Module["onProgramFrame"](); });
  // A test may hand the page's events over just before a given frame; the
  // frame's own time starts after them, as a player's arrive between frames.
  EM_ASM({
    if (Module['morvanisBeforeFrame']) Module['morvanisBeforeFrame']($0);
  }, framesRun_);
  const double began = emscripten_get_now();
  runFrame();
  // The page's own loading picture covers the canvas until the program's
  // first frame is on it.
  if (framesRun_ == 1) EM_ASM({ if (Module["onFirstFrame"]) Module["onFirstFrame"](); });
  // The last thousand frames' times in milliseconds, for the page's tests.
  EM_ASM({
    var times = Module['morvanisFrameTimes'] || (Module['morvanisFrameTimes'] = []);
    times.push($0);
    if (times.length > 1000) times.shift();
  }, emscripten_get_now() - began);
}
#endif

void SdlBackend::step(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) runFrame();
}

void SdlBackend::runFrame() {
  {
    AudioLock lock(audioDevice_);
    pumpEvents();
    if (quit_) return;
    deliverDownload();
    client_.frame();
    lastFrame_ = client_.framebuffer();
  }
  present(lastFrame_);
  ++framesRun_;
  if (fakeClock_) fakeNow_ += frameInterval(client_);
}

void SdlBackend::pumpEvents() {
  script_.deliver(framesRun_, [this](const InputEvent& e) { deliver(e); });
  if (quit_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void SdlBackend::handle(const SDL_Event& event) {
  InputEvent in;
  switch (event.type) {
    case SDL_QUIT:
      in.type = InputEvent::Type::quit;
      deliver(in);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        in.type = InputEvent::Type::focus;
        in.down = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        deliver(in);
      }
      // The window lost what it showed: the next frame is shown in full.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        exposed_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      in.pointer = event.type == SDL_MOUSEBUTTONDOWN ? PointerKind::down : PointerKind::up;
      in.x = event.button.x;
      in.y = event.button.y;
      deliver(in);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      in.x = event.motion.x;
      in.y = event.motion.y;
      deliver(in);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      handleTouch(event.tfinger);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.type = InputEvent::Type::key;
      in.down = event.type == SDL_KEYDOWN;
      in.key = event.key.keysym.sym;
      in.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      in.ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
      deliver(in);
      break;
    default:
      break;
  }
}

void SdlBackend::deliver(InputEvent event) {
  event.frame = framesRun_;
  switch (event.type) {
    case InputEvent::Type::quit:
      quit_ = true;
      break;
    case InputEvent::Type::focus:
      if (event.down == hasFocus_) return;  // no change: nothing to hear
      hasFocus_ = event.down;
      client_.focus(event.down);
      break;
    case InputEvent::Type::pointer:
      client_.pointer(event.pointer, event.x, event.y);
      break;
    case InputEvent::Type::key: {
      KeyEvent out;
      out.down = event.down;
      out.keyCode = desktopKeyCode(event.key);
      out.shift = event.shift;
      out.ctrl = event.ctrl;
      out.charCode = typedCharacter(event.key, out.shift);
      if (out.keyCode == 0) return;
      client_.key(out);
      break;
    }
  }
  if (recorder_) recorder_(event);
}

void SdlBackend::handleTouch(const SDL_TouchFingerEvent& finger) {
  // The first finger down is the pointer until it lifts; other fingers are
  // ignored, as a single-pointer game expects.
  if (finger.type == SDL_FINGERDOWN) {
    if (fingerDown_) return;
    fingerDown_ = true;
    finger_ = finger.fingerId;
  } else if (!fingerDown_ || finger.fingerId != finger_) {
    return;
  }
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  float x = 0, y = 0;
#ifdef __EMSCRIPTEN__
  // The canvas is the frame's size: the page scales it only by its style.
  x = static_cast<float>(std::lround(finger.x * windowWidth));
  y = static_cast<float>(std::lround(finger.y * windowHeight));
#else
  SDL_RenderWindowToLogical(renderer_, static_cast<int>(std::lround(finger.x * windowWidth)),
                            static_cast<int>(std::lround(finger.y * windowHeight)), &x, &y);
#endif
  InputEvent in;
  if (finger.type == SDL_FINGERDOWN) in.pointer = PointerKind::down;
  if (finger.type == SDL_FINGERUP) {
    in.pointer = PointerKind::up;
    fingerDown_ = false;
  }
  in.x = x;
  in.y = y;
  deliver(in);
}

#ifdef __EMSCRIPTEN__
// Puts a rectangle of an RGBA image held in the program's memory on the
// canvas. The image object is made again only when the memory grew (its old
// view is then detached) or the frame moved or changed size.
EM_JS(void, morvanis_put_canvas, (const void* pixels, int width, int height, int x, int y, int w, int h), {
  var canvas = Module['canvas'];
  var road = Module['morvanisCanvas'];
  if (!road || road.memory !== HEAPU8.buffer || road.pixels !== pixels || road.width !== width ||
      road.height !== height || road.canvasWidth !== canvas.width || road.canvasHeight !== canvas.height) {
    road = Module['morvanisCanvas'] = {
      context: road && road.context || canvas.getContext('2d', { alpha: false }),
      memory: HEAPU8.buffer, pixels: pixels, width: width, height: height,
      canvasWidth: canvas.width, canvasHeight: canvas.height, warned: road && road.warned,
      image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height)
    };
  }
  if (road.context) {
    road.context.putImageData(road.image, 0, 0, x, y, w, h);
  } else if (!road.warned) {
    road.warned = true;
    console.error('Morvanis cannot draw: the canvas gives no 2D context');
  }
});

// The canvas's 2D context takes a frame's changed rectangles in a fraction of
// what a WebGL texture upload costs on software graphics. The frame's ARGB
// words become the canvas's RGBA bytes, opaque, only where pixels changed.
void SdlBackend::presentToCanvas(const FrameView& view) {
  const bool fresh = canvasWidth_ != view.width || canvasHeight_ != view.height;
  if (fresh) {
    SDL_SetWindowSize(window_, view.width, view.height);  // the canvas follows; the page fits it
    canvasPixels_.assign(std::size_t(view.width) * std::size_t(view.height), 0);
    canvasWidth_ = view.width;
    canvasHeight_ = view.height;
  }
  const PixelRect all{0, 0, view.width, view.height};
  const bool whole = fresh || !view.changed || exposed_;
  exposed_ = false;
  const PixelRect* first = whole ? &all : view.changed->data();
  const std::size_t count = whole ? 1 : view.changed->size();
  quietFrames_ = count == 0 ? quietFrames_ + 1 : 0;
  for (const PixelRect* r = first; r != first + count; ++r) {
    for (int y = r->y; y < r->y + r->height; ++y) {
      const std::uint32_t* from = view.pixels + std::size_t(y) * std::size_t(view.stride) + std::size_t(r->x);
      std::uint32_t* to = canvasPixels_.data() + std::size_t(y) * std::size_t(view.width) + std::size_t(r->x);
      toOpaqueRgbaBytes(from, to, std::size_t(r->width));
    }
    morvanis_put_canvas(canvasPixels_.data(), view.width, view.height, r->x, r->y, r->width, r->height);
  }
}
#endif

void SdlBackend::present(const FrameView& view) {
  if (view.pixels == nullptr || view.width <= 0 || view.height <= 0 || view.stride < view.width) return;
#ifdef __EMSCRIPTEN__
  presentToCanvas(view);
#else
  const bool fresh = texture_ == nullptr || textureWidth_ != view.width || textureHeight_ != view.height;
  if (fresh) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 view.width, view.height);
    if (texture_ == nullptr) {
      trace(std::string("error: cannot create the frame texture: ") + SDL_GetError());
      return;
    }
    // The stage is opaque: copy the pixels, do not blend them.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureWidth_ = view.width;
    textureHeight_ = view.height;
    SDL_RenderSetLogicalSize(renderer_, view.width, view.height);
  }
  const int pitch = view.stride * static_cast<int>(sizeof(std::uint32_t));
  const bool whole = fresh || !view.changed || exposed_;
  if (whole) {
    SDL_UpdateTexture(texture_, nullptr, view.pixels, pitch);
  } else {
    // A frame that kept every pixel leaves the window as it is.
    if (view.changed->empty()) return;
    for (const PixelRect& r : *view.changed) {
      const SDL_Rect area{r.x, r.y, r.width, r.height};
      SDL_UpdateTexture(texture_, &area, view.pixels + size_t(r.y) * size_t(view.stride) + size_t(r.x), pitch);
    }
  }
  exposed_ = false;
  if (!whole && keepsWindowPixels()) {
    // The window still shows the last frame: copy only what changed.
    for (const PixelRect& r : *view.changed) {
      const SDL_Rect area{r.x, r.y, r.width, r.height};
      SDL_RenderCopy(renderer_, texture_, &area, &area);
    }
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
#endif
}

#ifndef __EMSCRIPTEN__
// The software renderer draws straight into the window's own pixels, which
// keep the last frame; a GPU's back buffer is undefined after a present. A
// scaled window would blend the edges of partial copies.
bool SdlBackend::keepsWindowPixels() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return false;
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == textureWidth_ && h == textureHeight_;
}
#endif

void SdlBackend::injectMouse(PointerKind kind, int x, int y) {
  SDL_Event event{};
  if (kind == PointerKind::move) {
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window_);
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.type = kind == PointerKind::down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = kind == PointerKind::down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

void SdlBackend::injectTouch(PointerKind kind, float normalizedX, float normalizedY, SDL_FingerID finger) {
  SDL_Event event{};
  event.type = kind == PointerKind::down ? SDL_FINGERDOWN
               : kind == PointerKind::up ? SDL_FINGERUP
                                          : SDL_FINGERMOTION;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = finger;
  event.tfinger.x = normalizedX;
  event.tfinger.y = normalizedY;
  event.tfinger.pressure = kind == PointerKind::up ? 0.0f : 1.0f;
  event.tfinger.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&event);
}

void SdlBackend::injectKey(bool down, SDL_Keycode sym, Uint16 modifiers) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(window_);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void SdlBackend::injectFocus(bool gained) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window_);
  event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
}

void SdlBackend::injectQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

}  // namespace rt

#ifdef __EMSCRIPTEN__
// Called by the page's loader (web/index.html) as the program and its data
// package download.
extern "C" {
// The page's loading bar when the program starts: its share and the frames
// it counted at the downloaded share.
EMSCRIPTEN_KEEPALIVE void morvanis_loading_shown(double share, int framesAtTarget) {
  rt::SdlBackend::postLoadingShown(std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0,
                                   std::max(0, framesAtTarget));
}
EMSCRIPTEN_KEEPALIVE void morvanis_download_progress(double bytesLoaded, double bytesTotal) {
  // Counts come from script as doubles: keep them in range before converting.
  auto count = [](double v) { return static_cast<std::uint64_t>(std::clamp(v, 0.0, 9.0e15)); };
  rt::SdlBackend::postDownloadProgress(count(bytesLoaded), count(bytesTotal));
}
// Takes the bytes that the loader copied into a buffer from malloc.
EMSCRIPTEN_KEEPALIVE void morvanis_data_arrived(std::uint8_t* bytes, int size) {
  std::vector<std::uint8_t> data;
  if (bytes != nullptr && size > 0) data.assign(bytes, bytes + size);
  std::free(bytes);
  rt::SdlBackend::postData(std::move(data));
}
// The loader's reason, UTF-8 in a buffer from malloc, like the bytes above.
EMSCRIPTEN_KEEPALIVE void morvanis_download_failed(char* reason, int size) {
  std::string text;
  if (reason != nullptr && size > 0) text.assign(reason, static_cast<std::size_t>(size));
  std::free(reason);
  if (text.empty()) text = "the data package did not arrive";
  rt::SdlBackend::postDownloadFailure(std::move(text));
}
}
#endif
