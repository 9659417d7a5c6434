// The program the edition's backend drives: the stage with the edition's
// first display object (the loading screen on the web, Main on Android), the
// download hand-over and the frame loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "frame/DocumentLoad.h"
#include "frame/MemoryReport.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"
#include "runtime/host.h"

class Main;
class Preloader;

class GameClient : public rt::HostClient {
 public:
  // How the program's download is reported: natively the whole program is
  // present from the start; in the browser the page's loader reports the
  // program, its script and the data package as they arrive.
  enum class Download { completeAtStart, reportedByPage };

  GameClient(int width, int height, Download download = defaultDownload());
  ~GameClient() override;

  static Download defaultDownload();

  void start(rt::Host& host) override;
  void frame() override;
  rt::FrameView framebuffer() const override { return stageHost.framebuffer(); }
  double frameRate() const override { return stageHost.frameRate(); }
  void pointer(rt::PointerKind kind, double x, double y) override;
  void key(const rt::KeyEvent& event) override;
  void focus(bool gained) override;
  void loadingShown(double share, int framesAtTarget) override;
  void downloadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) override;
  // The data package: its files fill the built-in data tables before the
  // download counts as complete, so the play button (and Main, which the
  // button creates) only come once the store can read them. A damaged
  // package is reported as a download error and the screen goes on waiting.
  void dataArrived(const std::uint8_t* bytes, std::size_t size) override;
  void downloadFailed(std::string_view reason) override;
  rt::AudioSource* audio() override;

  const std::shared_ptr<rt::Stage>& stage() const { return stageHost.stage(); }
  const std::shared_ptr<DocumentLoad>& document() const { return documentLoad; }
  // The web edition's loading screen; none on Android.
  const std::shared_ptr<Preloader>& preloader() const { return preloader_; }
  // Main once it exists (on the web, after the play click).
  std::shared_ptr<Main> main() const;

 private:
  template <class F>
  void guarded(F&& work);
  // The hand over buttons, the arrow elsewhere; the host hears only changes.
  void updateCursor();

  rt::StageHost stageHost;
  Download download;
  std::shared_ptr<DocumentLoad> documentLoad = DocumentLoad::create();
  std::shared_ptr<Preloader> preloader_;
  std::shared_ptr<Main> main_;
  rt::CursorKind cursorShown = rt::CursorKind::arrow;
  MemoryReport memoryReport;
};
