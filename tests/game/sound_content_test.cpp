// The built-in sounds as a player hears them: decoded from the program's own
// data, checked for clipping, offset, silence, level and the music's seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include "content/embedded_content.h"
#include "game/sound/EffectTable.h"
#include "game/sound/EmbedSounds.h"
#include "sound_tap.h"

namespace {

double dB(double level) { return 20 * std::log10(level); }

// The loudest 50 ms, as RMS: the level of a short effect as it is heard.
double loudness(std::span<const float> s) {
  const size_t window = SoundTap::kRate / 20, hop = window / 10;
  double best = 0;
  for (size_t start = 0; start + window <= s.size(); start += hop) best = std::max(best, rms(s.subspan(start, window)));
  return best;
}

double mean(std::span<const float> s) {
  double sum = 0;
  for (float v : s) sum += v;
  return sum / static_cast<double>(s.size());
}

double peak(std::span<const float> s) {
  double p = 0;
  for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// The sample where the players start an effect: 51 ms in.
constexpr size_t kStartSample = 51 * SoundTap::kRate / 1000;

TEST(BuiltInSounds, EveryEffectIsCleanAudibleAndSilentWhereThePlayerCutsIt) {
  auto table = EmbedSounds::table();
  ASSERT_EQ(table->members.size(), 15u);
  for (const auto& e : kEffectTable) {
    const std::string name = "Sound_" + std::string(e.name);
    ASSERT_TRUE(table->members.count(name)) << name;
    EXPECT_EQ(table->VOLUME.at(name), e.baseVolume) << name;
    auto sound = table->members.at(name)->create();
    ASSERT_TRUE(sound) << name;
    const auto s = channelOf(*sound);
    ASSERT_GT(s.size(), kStartSample) << name;
    const std::span<const float> all(s);
    EXPECT_LT(peak(all), 0.95) << name << ": clips";
    EXPECT_LT(std::fabs(mean(all)), 0.001) << name << ": DC offset";
    EXPECT_GT(dB(loudness(all) * e.baseVolume), -40) << name << ": hardly heard";
    EXPECT_LT(dB(peak(all.first(kStartSample)) * e.baseVolume), -50) << name << ": the start cuts into it";
  }
}

// The effect player scales each effect by its base volume; these are the
// game's own, in the table's order.
TEST(BuiltInSounds, EachEffectHasItsBaseVolume) {
  const std::pair<const char*, double> expected[] = {
      {"ButtonClick", 0.6}, {"ButtonClick2", 1},  {"ButtonOver", 0.7}, {"LevelFinish", 0.7},  {"LevelFinish2", 0.7},
      {"LevelFinish3", 0.7}, {"PartClick", 0.5},  {"PartOver", 0.05},  {"MenuIn", 0.7},       {"MenuOut", 0.7},
      {"RotateClick", 0.7}, {"RotateClick2", 0.2}, {"Snap", 0.7},      {"Snap2", 0.7},        {"Snap3", 0.7},
  };
  const auto table = EmbedSounds::table();
  EXPECT_EQ(table->VOLUME.size(), std::size(expected));
  ASSERT_EQ(kEffectTable.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& [name, volume] = expected[i];
    EXPECT_EQ(kEffectTable[i].name, name) << "effect " << i;
    EXPECT_EQ(kEffectTable[i].baseVolume, volume) << name;
    const auto found = table->VOLUME.find("Sound_" + std::string(name));
    ASSERT_NE(found, table->VOLUME.end()) << name << " has no base volume";
    EXPECT_EQ(found->second, volume) << name;
  }
}

TEST(BuiltInSounds, EffectsSoundEquallyLoudAtTheirBaseVolumes) {
  auto table = EmbedSounds::table();
  std::map<std::string, double> level;
  for (const auto& e : kEffectTable) {
    const std::string name = "Sound_" + std::string(e.name);
    const auto s = channelOf(*table->members.at(name)->create());
    level[name] = dB(loudness(s) * e.baseVolume);
  }
  const auto [quietest, loudest] =
      std::minmax_element(level.begin(), level.end(), [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_LE(loudest->second - quietest->second, 6.0) << loudest->first << " against " << quietest->first;
}

TEST(BuiltInSounds, EffectsDifferFromOneAnother) {
  // Each its own sound: no two share a length and a loudest moment.
  auto table = EmbedSounds::table();
  std::map<std::pair<size_t, size_t>, std::string> seen;
  for (const auto& e : kEffectTable) {
    const std::string name = "Sound_" + std::string(e.name);
    const auto s = channelOf(*table->members.at(name)->create());
    const size_t loudestAt = static_cast<size_t>(
        std::max_element(s.begin(), s.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - s.begin());
    const auto key = std::make_pair(s.size() / 441, loudestAt / 441);  // in 10 ms steps
    EXPECT_TRUE(seen.emplace(key, name).second) << name << " is like " << seen[key];
  }
}

TEST(BuiltInSounds, TheMusicIsOneCalmLoopWithoutASeam) {
  auto music = EmbedSounds::Music_Lax().create();
  ASSERT_TRUE(music);
  EXPECT_EQ(music->channels(), 2);
  EXPECT_GE(music->lengthMs(), 30000);
  EXPECT_LE(music->lengthMs(), 90000);
  for (int channel : {0, 1}) {
    const auto s = channelOf(*music, channel);
    const std::span<const float> all(s);
    EXPECT_LT(peak(all), 0.95) << channel;
    EXPECT_LT(std::fabs(mean(all)), 0.001) << channel;
    // The last sample leads into the first as any sample into the next.
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep(all)) << channel;
    // Calm: no moment much louder than the whole.
    EXPECT_LT(loudness(all) / rms(all), 2.5) << channel;
  }
}

// The music is decoded in blocks as it plays and holds only the last few,
// so the game neither waits for all of it nor keeps it all: what the mixer
// plays from it, from any place and round its loop, is what the whole
// stream decodes to at once.
TEST(BuiltInSounds, TheMusicDecodesAsItPlaysToTheSameSamples) {
  const auto& files = content::embeddedSounds();
  const auto file = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.member == "Music_Lax"; });
  ASSERT_NE(file, files.end());
  int channels = 0, rate = 0;
  short* whole = nullptr;
  const int frames = stb_vorbis_decode_memory(file->data, static_cast<int>(file->size), &channels, &rate, &whole);
  ASSERT_GT(frames, 0);
  const std::vector<int16_t> expected(whole, whole + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::free(whole);

  const double length = static_cast<double>(frames) * 1000 / rate;
  for (double startMs : {0.0, length / 2, length - 30}) {
    auto streamed = rt::Sound::fromOggVorbis(file->data, file->size);
    ASSERT_EQ(streamed->frames(), static_cast<size_t>(frames));
    EXPECT_EQ(streamed->heldBytes(), 0u) << "decoded before it was played";
    auto decoded = rt::Sound::fromPcm16(expected, channels, rate);
    std::vector<std::vector<float>> heard;
    for (const auto& sound : {streamed, decoded}) {
      SoundTap tap;
      rt::soundMixer().play(sound, startMs, 2);
      tap.renderMs(200);
      rt::soundMixer().stopAll();
      heard.push_back(tap.left);
      heard.back().insert(heard.back().end(), tap.right.begin(), tap.right.end());
    }
    EXPECT_EQ(heard[0], heard[1]) << "from " << startMs << " ms";
    EXPECT_EQ(streamed->samples(), expected) << "from " << startMs << " ms";
    // Even read from end to end, it holds a few blocks, not the whole track.
    EXPECT_GT(streamed->heldBytes(), 0u);
    EXPECT_LE(streamed->heldBytes(), rt::Sound::kHeldBlocks * rt::Sound::kBlockFrames * 2 * sizeof(int16_t));
  }
}

TEST(BuiltInSounds, AllSoundDataStaysUnderOneAndAHalfMegabytes) {
  size_t total = 0;
  for (const auto& f : content::embeddedSounds()) total += f.size;
  EXPECT_EQ(content::embeddedSounds().size(), 16u);
  EXPECT_LT(total, 1'500'000u);
}

}  // namespace
