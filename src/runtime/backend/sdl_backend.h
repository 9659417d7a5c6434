// The SDL2 backend: one code base for the native window and the browser.
//
// It owns the window, the renderer and the audio device, paces the frame loop
// at the client's frame rate, turns SDL's events into HostClient calls and
// presents the client's framebuffer through a streaming texture.
//
// Headless mode uses SDL's dummy video driver and opens no audio device.
// Frame stepping runs frames back to back without waiting, under a fake clock
// that advances by exactly one frame per frame; synthetic input queued with
// the inject... calls goes through the same event translation as real input.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/backend/input_script.h"
#include "runtime/host.h"

namespace rt {

struct BackendOptions {
  std::string title = "Morvanis";
  int width = 640;
  int height = 480;
  bool headless = false;
  // Unpaced frames under the fake clock; headless runs always step.
  bool frameStepping = false;
  bool audio = true;
  // Reported screen; 0 means "ask the display".
  double dpi = 0;
  int fullScreenWidth = 0;
  int fullScreenHeight = 0;
};

class SdlBackend final : public Host {
 public:
  // The fake clock's first instant: 2020-01-01 00:00:00 UTC.
  static constexpr double kFakeClockStart = 1577836800000.0;

  // Throws rt::Error when SDL cannot start or the window cannot be made.
  SdlBackend(const BackendOptions& options, HostClient& client);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Runs frames until quit() or, when maxFrames > 0, that many frames. In the
  // browser it hands the loop to the page and returns at once, so the backend
  // and the client must outlive main().
  void run(int maxFrames = 0);
  // Runs exactly `frames` frames back to back (stops early on quit). Each
  // frame first delivers the input queued before it. The clock is the fake
  // one when the options ask for frame stepping or headless.
  void step(int frames);

  // The page's loader reports the data package here (any thread of the
  // program's own, before or after the backend exists); the next frame hands
  // it to the client. What the page's loading picture showed comes first,
  // then progress when it changed, the bytes and a failure once each, in
  // that order.
  static void postLoadingShown(double share, int framesAtTarget);
  static void postDownloadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal);
  static void postData(std::vector<std::uint8_t> bytes);
  static void postDownloadFailure(std::string reason);

  // Synthetic input, delivered at the start of the next frame.
  void injectMouse(PointerKind kind, int x, int y);
  void injectTouch(PointerKind kind, float normalizedX, float normalizedY, SDL_FingerID finger = 0);
  void injectKey(bool down, SDL_Keycode sym, Uint16 modifiers = KMOD_NONE);
  void injectFocus(bool gained);
  void injectQuit();

  // A script of input delivered frame by frame, before the frame's own
  // events; a headless run with a script still runs its frames unpaced.
  void setInputScript(std::vector<InputEvent> events) { script_ = InputScriptPlayer(std::move(events)); }
  // Hears every event the client is given, scripted or real, in the
  // script's terms (stage pixels, the frame that delivered it).
  void setInputRecorder(std::function<void(const InputEvent&)> recorder) { recorder_ = std::move(recorder); }

  int framesRun() const { return framesRun_; }
  bool quitRequested() const { return quit_; }
  // The picture the client handed over after its last frame.
  FrameView lastFrame() const { return lastFrame_; }
  bool audioOpen() const { return audioDevice_ != 0; }
  // The pointer's look as last asked for.
  CursorKind cursor() const { return cursor_; }

  // Host
  ScreenInfo screen() const override { return screen_; }
  double nowMilliseconds() const override;
  void quit() override { quit_ = true; }
  // Headless runs open nothing: they trace the address instead.
  void openAddress(std::string_view url) override;
  void setCursor(CursorKind kind) override;

 private:
  void openWindow();
  void release();
  void runFrame();
  void pumpEvents();
  void handle(const SDL_Event& event);
  void handleTouch(const SDL_TouchFingerEvent& finger);
  // Gives the client one event and lets the recorder hear it.
  void deliver(InputEvent event);
  void deliverDownload();
  void present(const FrameView& view);
#ifdef __EMSCRIPTEN__
  void presentToCanvas(const FrameView& view);
#endif
#ifndef __EMSCRIPTEN__
  bool keepsWindowPixels() const;
#endif
  void openAudio();
  static void audioCallback(void* self, Uint8* stream, int length);
#ifdef __EMSCRIPTEN__
  static void browserTick(void* self);
  void browserFrame();
  void chooseBrowserTimer();
#endif

  BackendOptions options_;
  HostClient& client_;
  SDL_Window* window_ = nullptr;
#ifndef __EMSCRIPTEN__
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
#endif
#ifdef __EMSCRIPTEN__
  // The canvas's copy of the frame, in its byte order.
  std::vector<std::uint32_t> canvasPixels_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
#endif
  // The window must be drawn again even if no pixel of the frame changed.
  bool exposed_ = true;
  // System cursors, made on first use.
  SDL_Cursor* arrowCursor_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  CursorKind cursor_ = CursorKind::arrow;
  SDL_AudioDeviceID audioDevice_ = 0;
  AudioSource* audioSource_ = nullptr;
  int audioRate_ = 0;
  ScreenInfo screen_;
  FrameView lastFrame_;
  bool fakeClock_ = false;
  double fakeNow_ = kFakeClockStart;
  int framesRun_ = 0;
  int frameLimit_ = 0;
  bool quit_ = false;
  bool hasFocus_ = true;
  // The finger that acts as the pointer while it is down.
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  InputScriptPlayer script_;
  std::function<void(const InputEvent&)> recorder_;
#ifdef __EMSCRIPTEN__
  double nextBrowserFrame_ = 0;
  // Frames in a row that put nothing on the canvas, and whether the loop
  // waits on a timer instead of the display's refresh.
  int quietFrames_ = 0;
  bool onTimer_ = false;
#endif
};

}  // namespace rt
