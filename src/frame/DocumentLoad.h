// The download of the program as the loading screen sees it: byte counts as
// they arrive, errors, and whether the whole program is present. The host
// feeds it; listeners get "progress" and "ioError" events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/events.h"

class ProgressEvent : public rt::Event {
 public:
  static constexpr std::string_view PROGRESS = "progress";
  ProgressEvent(uint64_t loaded, uint64_t total) : rt::Event(PROGRESS), bytesLoaded(loaded), bytesTotal(total) {}
  uint64_t bytesLoaded;
  uint64_t bytesTotal;
};

class IOErrorEvent : public rt::Event {
 public:
  static constexpr std::string_view IO_ERROR = "ioError";
  explicit IOErrorEvent(std::string text_) : rt::Event(IO_ERROR), text(std::move(text_)) {}
  std::string text;
};

// What the page's own loading picture showed when the program took over:
// the bar's share and the frames that found it at the downloaded share.
class LoadingShownEvent : public rt::Event {
 public:
  static constexpr std::string_view LOADING_SHOWN = "loadingShown";
  LoadingShownEvent(double share_, int framesAtTarget_)
      : rt::Event(LOADING_SHOWN), share(share_), framesAtTarget(framesAtTarget_) {}
  double share;
  int framesAtTarget;
};

class DocumentLoad : public rt::EventDispatcher {
 public:
  static std::shared_ptr<DocumentLoad> create() { return std::make_shared<DocumentLoad>(); }

  uint64_t bytesLoaded() const { return loaded; }
  uint64_t bytesTotal() const { return total; }
  // The whole program has arrived (its last frame is the current one).
  bool isComplete() const { return complete; }

  void reportProgress(uint64_t bytesLoaded, uint64_t bytesTotal);
  void reportError(const std::string& text);
  // The page drew the loading screen until now; the bar goes on from there.
  void reportShownByPage(double share, int framesAtTarget);
  // Everything has arrived: a last progress report of the whole, then the
  // program counts as present.
  void reportComplete(uint64_t bytesTotal);

 private:
  uint64_t loaded = 0;
  uint64_t total = 0;
  bool complete = false;
};
