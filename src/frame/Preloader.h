// The web edition's loading screen: a bar that follows the download, then a
// play button whose click starts the game by creating "Main".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/DocumentLoad.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"

class Preloader : public rt::Sprite {
 public:
  // The loading screen runs faster than the game: the bar's rule counts
  // frames (a full bar and the wait take 144 of them), and at 480 a second
  // (eight frames a display refresh) a cached page offers Play after about
  // 0.3 s instead of 2.4 s. The page's own loading picture (web/index.html)
  // counts at the same rate.
  static constexpr double kFrameRate = 480;

  // The screen starts at once, inside parent when one is given: the loading
  // clip is shown and the frame, progress and error listeners are on.
  static std::shared_ptr<Preloader> create(std::shared_ptr<DocumentLoad> document,
                                           rt::DisplayObjectContainer* parent = nullptr);
  explicit Preloader(std::shared_ptr<DocumentLoad> document);
  ~Preloader() override;

  // The downloaded share and the share the bar shows.
  double preloaderTarget = 0;
  double preloaderCurrent = 0;
  double preloaderSpeed = 0.01;
  // Frames that still have to find the bar at the target.
  int32_t preloaderWaitFrames = 45;

  std::shared_ptr<rt::DisplayObjectContainer> preloader;  // MC_Preloader
  std::shared_ptr<rt::DisplayObject> preloaderBar;        // its child "bar"
  std::shared_ptr<rt::Sprite> playbt;                     // BT_Next

  bool isPlayButtonShown() const { return playbt && playbt->parent() == this; }
  bool isStarted() const { return started; }

 private:
  void start();
  void showPreloader();
  void progress(ProgressEvent& e);
  void ioError(IOErrorEvent& e);
  void shownByPage(LoadingShownEvent& e);
  void update(rt::Event& e);
  void finishLoad();
  void mouseOverEffect(rt::MouseEvent& e);
  void startup(rt::MouseEvent& e);

  std::shared_ptr<DocumentLoad> document;
  bool started = false;
  rt::ScopedListener frameListener;
  rt::ScopedListener progressListener;
  rt::ScopedListener errorListener;
  rt::ScopedListener shownListener;
  rt::ScopedListener clickListener;
  rt::ScopedListener overListener;
  rt::ScopedListener outListener;
};
