/*
 * Loads real files from a temporary folder and checks that results arrive through callbacks while
 * runFrameTasks runs, not inside the loading call. Whole-file loads deliver once; streams deliver
 * one piece per frame until they complete, fail or are closed. The pending count has to return to
 * zero on each of these paths. The fixture builds the folder tree and points the loader's
 * process-wide base folder at it, then undoes both.
 */
#include "runtime/file_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/frame_tasks.h"

namespace fs = std::filesystem;

namespace {

class FileLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::resetFrameTasks();
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("morvanis-load-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "src" / "saves");
    // The length is given because the data holds a zero byte, at which a plain string write would
    // stop.
    std::ofstream(dir / "src" / "saves" / "Level0Parts.sol", std::ios::binary).write("\x78\x9c\x00\x01", 4);
    // Relative addresses start from bin, so "../src/saves" reaches the folder beside it.
    rt::setLoadBaseFolder((dir / "bin").string());
  }
  void TearDown() override {
    rt::setLoadBaseFolder("");
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(FileLoaderTest, DeliversBytesOnTheFrameLoop) {
  std::vector<uint8_t> got;
  bool failed = false;
  rt::loadFile("../src/saves/Level0Parts.sol", [&](const rt::LoadedFile& f) { got = f.bytes; },
               [&](const std::string&, const std::string&) { failed = true; });
  EXPECT_TRUE(got.empty());  // never inside the call itself
  EXPECT_EQ(rt::pendingLoads(), 1);
  rt::runFrameTasks();
  EXPECT_EQ(got, (std::vector<uint8_t>{0x78, 0x9c, 0x00, 0x01}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(rt::pendingLoads(), 0);
}

TEST_F(FileLoaderTest, ReportsInputOutputErrors) {
  struct Case { std::string address; };
  // A file that is not there, a folder, and a web address.
  const Case cases[] = {{"../src/saves/Missing.sol"}, {"../src/saves"}, {"http://127.0.0.1/x.sol"}};
  for (const auto& c : cases) {
    int completions = 0;
    std::string failedAddress, reason;
    rt::loadFile(c.address, [&](const rt::LoadedFile&) { ++completions; },
                 [&](const std::string& a, const std::string& r) {
                   failedAddress = a;
                   reason = r;
                 });
    rt::runFrameTasks();
    EXPECT_EQ(completions, 0) << c.address;
    // The failure names the address as the caller wrote it, not the resolved path.
    EXPECT_EQ(failedAddress, c.address);
    EXPECT_FALSE(reason.empty());
  }
  // Without a failure callback the error passes silently.
  rt::loadFile("nothing-here", nullptr, nullptr);
  rt::runFrameTasks();
  EXPECT_EQ(rt::pendingLoads(), 0);
}

TEST_F(FileLoaderTest, TextLoadsAndAbsolutePaths) {
  std::ofstream(dir / "note.txt") << "hello";
  std::string text;
  rt::loadFile((dir / "note.txt").string(), [&](const rt::LoadedFile& f) { text = f.text(); }, nullptr);
  rt::runFrameTasks();
  EXPECT_EQ(text, "hello");
}

// A stream arrives a piece a frame, with the count so far and the whole,
// then completes once; closed part-way, nothing more comes.
TEST_F(FileLoaderTest, StreamsAFileAPieceAFrameAndStopsWhenClosed) {
  std::vector<uint8_t> content(2500);
  // The values repeat every 256 bytes, which does not divide the piece size of 1000, so a piece
  // delivered twice or out of order would show.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  std::ofstream(dir / "big.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  for (bool closeEarly : {false, true}) {
    std::vector<uint8_t> got;
    std::vector<uint64_t> loaded;
    int completions = 0, failures = 0;
    // The data callback uses this pointer, which is set only once streamFile returns. That works
    // because no data arrives inside the call.
    std::shared_ptr<rt::LoadStream> stream;
    rt::StreamCallbacks callbacks;
    callbacks.onData = [&](const uint8_t* bytes, size_t size, uint64_t soFar, uint64_t total) {
      got.insert(got.end(), bytes, bytes + size);
      loaded.push_back(soFar);
      EXPECT_EQ(total, content.size());
      if (closeEarly && got.size() >= 1000) stream->close();
    };
    callbacks.onComplete = [&] { ++completions; };
    callbacks.onFailed = [&](const std::string&, const std::string&) { ++failures; };
    stream = rt::streamFile("../big.bin", callbacks, 1000);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(rt::pendingLoads(), 1);
    // Three pieces of 1000, 1000 and 500 bytes need far fewer than ten frames; the spare ones
    // would expose a second completion or data after closing.
    for (int f = 0; f < 10; ++f) rt::runFrameTasks();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(rt::pendingLoads(), 0);
    EXPECT_EQ(failures, 0);
    if (closeEarly) {
      // Closing inside the callback keeps the piece just delivered and stops the rest.
      EXPECT_EQ(got, std::vector<uint8_t>(content.begin(), content.begin() + 1000));
      EXPECT_EQ(completions, 0);
    } else {
      EXPECT_EQ(got, content);
      EXPECT_EQ(loaded, (std::vector<uint64_t>{1000, 2000, 2500}));
      EXPECT_EQ(completions, 1);
    }
  }
  std::string reason;
  rt::StreamCallbacks missing;
  missing.onFailed = [&](const std::string&, const std::string& r) { reason = r; };
  // A missing file does not fail in the call; the reason comes with the next frame.
  auto stream = rt::streamFile("../none.bin", missing);
  rt::runFrameTasks();
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(rt::pendingLoads(), 0);
}

}  // namespace
