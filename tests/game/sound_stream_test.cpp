// The effect player streaming a sound from an address: the built-in music
// served from a file a small piece a frame, heard through a tap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/embedded_content.h"
#include "game/MorvaneSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/sound/SoundSkinEvent.h"
#include "runtime/file_loader.h"
#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "sound_tap.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kPiece = 1024;  // about a quarter second of the music

// The mixer keeps its default ramps here, so these tests ask whether a frame sounds at all rather
// than compare samples.
class SoundStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    MorvaneSounds::resetForTests();
    // The process id keeps test processes running side by side out of each other's files.
    dir = fs::temp_directory_path() / ("morvanis-stream-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto& files = content::embeddedSounds();
    const auto music = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.member == "Music_Lax"; });
    ASSERT_NE(music, files.end());
    bytes.assign(music->data, music->data + music->size);
    write("music.ogg", bytes);
    player = std::make_shared<SoundSkin>();
    player->addEventListener(SoundSkinEvent::SOUND_LOADED, [this](rt::Event&) { ++loadedEvents; });
  }
  void TearDown() override {
    // Destroying the player closes a load it still has open. The loop then runs the remaining
    // loads to their end, so the files are removed only once nothing reads them.
    player->destroy();
    while (rt::pendingLoads() > 0) rt::runFrameTasks();
    MorvaneSounds::resetForTests();
    fs::remove_all(dir);
  }
  // The stream is a temporary, so the file is closed and complete before its path is returned.
  std::string write(const std::string& name, const std::vector<uint8_t>& content) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return (dir / name).string();
  }
  // One frame of the game: its tasks, then its share of sound.
  size_t frame() {
    // Tasks run first, so a piece that arrives now can sound in this same frame. A quarter second
    // comes in per sixtieth played, so loading outruns playback about fifteen times.
    rt::runFrameTasks();
    return tap.render(SoundTap::kFrameSamples);
  }
  bool heard(size_t at) const { return rms(tap.leftFrom(at, SoundTap::kFrameSamples)) > 0; }

  fs::path dir;
  std::vector<uint8_t> bytes;
  std::shared_ptr<SoundSkin> player;
  int loadedEvents = 0;
  SoundTap tap;
};

TEST_F(SoundStreams, ASoundServedInPiecesPlaysAfterItsBufferAndSaysOnceThatItHasLoaded) {
  player->load((dir / "music.ogg").string(), true, 1.5, kPiece);
  EXPECT_EQ(player->percentLoaded(), 0);  // nothing inside the call
  std::vector<double> shares;
  double lengthWhenHeard = -1;
  bool playingBeforeHeard = false;
  // The bound turns a load that never finishes into a failed assertion below instead of a hang.
  for (int f = 0; f < 1000 && !player->loaded(); ++f) {
    const size_t at = frame();
    shares.push_back(player->percentLoaded());
    // The length grows with the data, so its value in the first audible frame shows how much was
    // buffered. Taking it before the next check keeps that frame from counting as playing but
    // unheard.
    if (lengthWhenHeard < 0 && heard(at)) lengthWhenHeard = player->length();
    if (lengthWhenHeard < 0 && player->playing()) playingBeforeHeard = true;
    // There is one share per frame and one piece per frame, so this count is reached with about
    // half the bytes in. The estimate may then lie between 38400 and 57600 ms.
    if (shares.size() == bytes.size() / kPiece / 2) {  // half way: the estimate is near the whole
      EXPECT_NEAR(player->estimatedLength() / 48000, 1, 0.2);
    }
  }
  ASSERT_TRUE(player->loaded());
  EXPECT_GE(shares.size(), bytes.size() / kPiece);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_LT(shares.front(), 0.01);
  EXPECT_EQ(shares.back(), 1);
  // Started at the first data, heard once its buffer had come in.
  EXPECT_TRUE(playingBeforeHeard);
  EXPECT_GE(lengthWhenHeard, 1500);
  // The buffer fills in whole pieces, so the start may overshoot 1500 ms; 1000 ms allows about
  // four pieces.
  EXPECT_LT(lengthWhenHeard, 1500 + 1000);
  EXPECT_EQ(player->estimatedLength(), player->length());
  EXPECT_NEAR(player->length(), rt::Sound::fromOggVorbis(bytes.data(), bytes.size())->lengthMs(), 1e-9);
  for (int f = 0; f < 30; ++f) EXPECT_TRUE(heard(frame()));
  EXPECT_EQ(loadedEvents, 1);
  // Loaded: a second load does nothing.
  player->load((dir / "music.ogg").string(), true);
  EXPECT_EQ(rt::pendingLoads(), 0);
}

TEST_F(SoundStreams, AStreamDestroyedHalfWayIsClosedAndPlaysNothingMore) {
  player->load((dir / "music.ogg").string(), true, 0.2, kPiece);
  while (player->percentLoaded() < 0.5) frame();
  EXPECT_TRUE(heard(frame()));
  EXPECT_EQ(rt::pendingLoads(), 1);
  player->destroy();
  EXPECT_EQ(rt::pendingLoads(), 0);
  EXPECT_FALSE(player->playing());
  // The stop ramps down instead of cutting off, so this frame may still sound and goes unchecked.
  frame();  // the fade of the stop
  for (int f = 0; f < 300; ++f) EXPECT_FALSE(heard(frame())) << f;
  player->play();
  EXPECT_FALSE(heard(frame()));
  EXPECT_EQ(loadedEvents, 0);
}

TEST_F(SoundStreams, AStreamThatFailsOrIsNoVorbisIsTracedAndPlaysNothing) {
  std::vector<uint8_t> text(5000, 'x');
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 60);  // ends inside its headers
  std::vector<uint8_t> damaged = bytes;
  std::fill(damaged.begin() + 40, damaged.begin() + 8000, uint8_t{0x55});
  struct Case {
    std::string address;
  };
  // The http case counts on nothing answering at that local port.
  const Case cases[] = {
      {(dir / "missing.ogg").string()},
      {"http://127.0.0.1:9/music.ogg"},
      {write("text.ogg", text)},
      {write("empty.ogg", {})},
      {write("cut.ogg", cut)},
      {write("damaged.ogg", damaged)},
  };
  for (const auto& c : cases) {
    auto p = std::make_shared<SoundSkin>();
    rt::TraceCapture trace;
    p->load(c.address, true, 0.1, kPiece);
    // Twenty frames bring at most 20480 bytes, far less than the damaged file holds, so its load
    // must end by failing and not by running out.
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_EQ(rt::pendingLoads(), 0) << c.address;
    ASSERT_EQ(trace.lines().size(), 1u) << c.address;
    // Only the start of the line is compared, as the reason after the address differs by case.
    EXPECT_EQ(trace.lines()[0].rfind("sound: " + c.address + ": ", 0), 0u) << trace.lines()[0];
    p->play();
    EXPECT_FALSE(p->playing()) << c.address;
    EXPECT_FALSE(p->loaded()) << c.address;
    EXPECT_FALSE(heard(frame())) << c.address;
  }
}

}  // namespace
