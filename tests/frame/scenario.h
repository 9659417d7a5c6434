// One run of the program as the edition starts it: the game client on a
// headless backend under the fake clock, stepped frame by frame, with
// synthetic input delivered at the start of the next frame.
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "content/embedded_content.h"
#include "app/Main.h"
#include "frame/GameClient.h"
#include "frame/PhysicsGame.h"
#include "codec/data_package.h"
#include "codec/stored_record.h"
#include "game/AlphaInOut.h"
#include "game/MorvaneSounds.h"
#include "game/OsvarWrapper.h"
#include "game/PondraWrapper.h"
#include "game/PortalNetworkClient.h"
#include "game/TallyoWrapper.h"
#include "runtime/backend/sdl_backend.h"
#include "runtime/display/font.h"
#include "runtime/display/registry.h"
#include "runtime/storage.h"
#include "store/EmbedTables.h"
#include "support/memory_record_store.h"

// The built-in files are decoded in place, once per run; each scenario is a
// run of its own, so it gets the compiled-in bytes afresh.
inline EmbedTable freshTable(const char* className, std::span<const content::EmbeddedFile> files) {
  std::vector<std::pair<std::string, codec::Bytes>> members;
  for (const auto& f : files) members.emplace_back(std::string(f.member), codec::Bytes(f.data, f.data + f.size));
  return EmbedTable(className, std::move(members));
}

// The built-in files as the browser build's data package holds them, less
// any file named in leaveOut.
inline codec::Bytes builtInPackage(const std::vector<std::string>& leaveOut = {}) {
  std::vector<std::pair<std::string, codec::ByteView>> files;
  for (auto table : {content::embeddedFiles(), content::levelCompletionData()})
    for (const auto& f : table) {
      std::string name = std::string(f.item) + ".sol";
      if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
        files.emplace_back(std::move(name), codec::ByteView(f.data, f.size));
    }
  for (const auto& f : content::embeddedSounds())
    if (std::find(leaveOut.begin(), leaveOut.end(), f.item) == leaveOut.end())
      files.emplace_back(std::string(f.item), codec::ByteView(f.data, f.size));
  // The fonts, read once from the files the build packs.
  static const std::vector<codec::Bytes> fonts = [] {
    std::vector<codec::Bytes> read;
    for (const char* path : {MORVANIS_FONT_PATHS}) {
      std::ifstream in(path, std::ios::binary);
      read.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return read;
  }();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const std::string name(rt::fontFileName(rt::kFontFaces[i]));
    if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end()) files.emplace_back(name, fonts[i]);
  }
  std::vector<codec::DataPackageEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back({name, bytes});
  return codec::writeDataPackage(entries);
}

struct ScenarioOptions {
  int width = 640;
  int height = 480;
  double dpi = 96;
  GameClient::Download download = GameClient::Download::completeAtStart;
  // The tables start empty and wait for the data package, as in the browser.
  bool dataInPackage = false;
  // The local storage of this run; a fresh, empty one when none is given.
  // Hand the same store to a second run to restart the program.
  std::shared_ptr<rt::RecordStore> storage = nullptr;
  // Runs after the facades are reset and before the program starts: the
  // place to install recording service interfaces.
  std::function<void()> installServices = nullptr;
};

class Scenario {
 public:
  explicit Scenario(const ScenarioOptions& o = {}) : width_(o.width), height_(o.height) {
    Global::resetForTests();
    MorvaneSounds::resetForTests();
    OsvarWrapper::resetForTests();
    PondraWrapper::resetForTests();
    PortalNetworkClient::resetForTests();
    TallyoWrapper::resetForTests();
    AlphaInOut::resetForTests();
    if (o.installServices) o.installServices();
    rt::Registry::global().clear();
    // Never the player's own storage; every run reads its records afresh.
    storage = o.storage ? o.storage : std::make_shared<MemoryStore>();
    rt::setRecordStore(storage);
    rt::setProgramStoragePath("/morvanis");
    codec::StoredRecord::closeAll();
    if (o.dataInPackage) {
      EmbedFiles::table() = EmbedTable("EmbedFiles", {});
      EmbedLevelCompletionData::table() = EmbedTable("EmbedLevelCompletionData", {});
    } else {
      EmbedFiles::table() = freshTable("EmbedFiles", content::embeddedFiles());
      EmbedLevelCompletionData::table() = freshTable("EmbedLevelCompletionData", content::levelCompletionData());
    }
    client = std::make_unique<GameClient>(o.width, o.height, o.download);
    rt::BackendOptions b;
    b.width = o.width;
    b.height = o.height;
    b.headless = true;
    b.dpi = o.dpi;
    backend = std::make_unique<rt::SdlBackend>(b, *client);
  }
  ~Scenario() {
    backend.reset();
    client.reset();
    codec::StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
    rt::setProgramStoragePath("");
  }

  // Runs frames until `frame` frames have run in all.
  void stepTo(int frame) { backend->step(frame - backend->framesRun()); }
  void step(int frames = 1) { backend->step(frames); }
  int frame() const { return backend->framesRun(); }

  void click(int x, int y) {
    backend->injectMouse(rt::PointerKind::move, x, y);
    backend->injectMouse(rt::PointerKind::down, x, y);
    backend->injectMouse(rt::PointerKind::up, x, y);
  }
  void move(int x, int y) { backend->injectMouse(rt::PointerKind::move, x, y); }
  // The web edition past its play button (shown in the 144th frame, in the
  // stage's middle) to the start menu.
  void toStartMenu() {
    stepTo(144);
    click(width_ / 2, height_ / 2);
    step(3);
  }
  void focus(bool gained) { backend->injectFocus(gained); }

  std::shared_ptr<Main> main() const { return client->main(); }
  PhysicsGame* game() const {
    auto m = main();
    return m ? m->PG.get() : nullptr;
  }
  // The loading bar's fill, while it shows.
  double loadingBar() const { return game()->getProgressBar()->getChildByName("bar")->scaleX(); }

  std::shared_ptr<rt::RecordStore> storage = nullptr;
  std::unique_ptr<GameClient> client;
  std::unique_ptr<rt::SdlBackend> backend;

 private:
  int width_, height_;
};

// Lines of a trace from the first that starts with prefix on (empty when none does).
inline std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return {lines.begin() + static_cast<long>(i), lines.end()};
  return {};
}
