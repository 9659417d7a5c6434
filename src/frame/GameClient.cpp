#include "frame/GameClient.h"

#include <exception>
#include <string>
#include <vector>

#include "app/Global.h"
#include "app/Main.h"
#include "frame/Preloader.h"
#include "frame/StartupClasses.h"
#include "art/StartupArt.h"
#include "build_config.h"
#include "codec/data_package.h"
#include "game/sound/EmbedSounds.h"
#include "runtime/clock.h"
#include "runtime/display/font.h"
#include "runtime/display/registry.h"
#include "runtime/error.h"
#include "runtime/frame_tasks.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"

GameClient::Download GameClient::defaultDownload() {
#ifdef __EMSCRIPTEN__
  return Download::reportedByPage;
#else
  return Download::completeAtStart;
#endif
}

GameClient::GameClient(int width, int height, Download download_)
    : stageHost(rt::Stage::create(width, height)), download(download_) {}

GameClient::~GameClient() {
  // The statics that start-up filled hold the display tree; let it go with
  // the stage.
  Global::root.reset();
  Global::gameContainer.reset();
  Global::dynamicMenuContainer.reset();
  rt::setTimeSource({});
}

template <class F>
void GameClient::guarded(F&& work) {
  // An error ends the handler it came from; the program runs on.
  try {
    work();
  } catch (const std::exception& e) {
    rt::trace(std::string("error: ") + e.what());
  }
}

void GameClient::start(rt::Host& host) {
  stageHost.start(host);
  // The program's clock is the host's, so a stepped run repeats exactly.
  rt::Host* clock = &host;
  rt::setTimeSource([clock] { return clock->nowMilliseconds(); });
  Main::screenDPI = host.screen().dpi;
  registerStartupClasses(rt::Registry::global());

  rt::Stage& s = *stage();
  s.setColor(art::kStageColour);
  // The Android splash and logo run at the game's rate from the first
  // frame; the web loading screen at its own, until the game sets its own.
  s.setFrameRate(CONFIG::preloader ? Preloader::kFrameRate : Global::fps);
  if constexpr (CONFIG::preloader) {
    preloader_ = Preloader::create(documentLoad, &s);
  } else {
    main_ = Main::create();
    s.addChild(main_);
  }
  if (download == Download::completeAtStart) documentLoad->reportComplete(0);
}

void GameClient::frame() {
  // File loads and sound completions finished since the last frame report
  // first, so the frame's own handlers see their results.
  guarded([] { rt::runFrameTasks(); });
  guarded([&] { stage()->advanceFrame(); });
  stageHost.render();
  updateCursor();
  if (memoryReport.isOn()) guarded([&] { memoryReport.afterFrame(main().get()); });
}

void GameClient::pointer(rt::PointerKind kind, double x, double y) {
  guarded([&] { stageHost.pointer(kind, x, y); });
  updateCursor();
}

void GameClient::updateCursor() {
  const rt::CursorKind wanted = stage()->showsHandCursor() ? rt::CursorKind::hand : rt::CursorKind::arrow;
  if (wanted == cursorShown || stageHost.host() == nullptr) return;
  cursorShown = wanted;
  stageHost.host()->setCursor(wanted);
}

void GameClient::key(const rt::KeyEvent& event) {
  guarded([&] { stageHost.key(event); });
}

void GameClient::focus(bool gained) {
  guarded([&] { stageHost.focus(gained); });
}

void GameClient::loadingShown(double share, int framesAtTarget) {
  guarded([&] { documentLoad->reportShownByPage(share, framesAtTarget); });
}

void GameClient::downloadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) {
  guarded([&] { documentLoad->reportProgress(bytesLoaded, bytesTotal); });
}

void GameClient::dataArrived(const std::uint8_t* bytes, std::size_t size) {
  guarded([&] {
    // Once complete, the tables are the game's: a late package must not
    // replace data the store has already decoded.
    if (documentLoad->isComplete()) return;
    try {
      const codec::DataPackage package(codec::ByteView(bytes, size));
      // Every font is looked for before anything is filled, and the sounds
      // go first: a package that lacks one leaves the tables as they were.
      std::vector<const codec::DataPackageEntry*> fonts;
      for (const rt::FontFace face : rt::kFontFaces) {
        const auto* entry = package.find(std::string(rt::fontFileName(face)));
        if (!entry) throw rt::Error("data package: no " + std::string(rt::fontFileName(face)));
        fonts.push_back(entry);
      }
      EmbedSounds::fillFromPackage(package);
      fillEmbedTablesFromPackage(package);
      for (std::size_t i = 0; i < fonts.size(); ++i) {
        const codec::ByteView font = fonts[i]->bytes;
        if (!rt::Font::install(rt::kFontFaces[i], std::vector<std::uint8_t>(font.begin(), font.end())))
          throw rt::Error("data package: " + std::string(fonts[i]->name) + " is not a font");
      }
    } catch (const std::exception& e) {
      documentLoad->reportError(std::string("error: ") + e.what());
      return;
    }
    documentLoad->reportComplete(size);
  });
}

void GameClient::downloadFailed(std::string_view reason) {
  guarded([&] { documentLoad->reportError("error: " + std::string(reason)); });
}

rt::AudioSource* GameClient::audio() { return &rt::soundMixer(); }

std::shared_ptr<Main> GameClient::main() const {
  if (main_) return main_;
  if (!preloader_) return nullptr;
  for (const auto& child : preloader_->children())
    if (auto m = std::dynamic_pointer_cast<Main>(child)) return m;
  return nullptr;
}
