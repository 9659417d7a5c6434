// Opening and decoding the built-in sounds and mixing a busy frame. The
// music only opens at start; it decodes a block at a time as it plays, on
// the audio side, which the mixing figure includes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/embedded_content.h"
#include "game/sound/EffectTable.h"
#include "runtime/sound.h"

namespace {

const content::EmbeddedFile& sound(std::string_view member) {
  for (const auto& f : content::embeddedSounds())
    if (f.member == member) return f;
  throw std::runtime_error("no such sound");
}

void BM_OpenTheMusic(benchmark::State& state) {
  const auto& f = sound("Music_Lax");
  for (auto _ : state) benchmark::DoNotOptimize(rt::Sound::fromOggVorbis(f.data, f.size));
}
BENCHMARK(BM_OpenTheMusic)->Unit(benchmark::kMillisecond);

// Decoding one block of the music as playback reaches it.
void BM_DecodeAMusicBlock(benchmark::State& state) {
  const auto& f = sound("Music_Lax");
  auto music = rt::Sound::fromOggVorbis(f.data, f.size);
  size_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(music->block(frame));
    frame = (frame + rt::Sound::kBlockFrames) % music->frames();
  }
}
BENCHMARK(BM_DecodeAMusicBlock)->Unit(benchmark::kMicrosecond);

void BM_DecodeEveryEffect(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& e : kEffectTable) {
      const auto& f = sound("Sound_" + std::string(e.name));
      benchmark::DoNotOptimize(rt::Sound::fromOggVorbis(f.data, f.size)->block(0));
    }
}
BENCHMARK(BM_DecodeEveryEffect)->Unit(benchmark::kMillisecond);

// One frame of output (735 samples) with the music and eight effects sounding.
void BM_MixAFrameOfMusicAndEightEffects(benchmark::State& state) {
  rt::Mixer mixer;
  const auto& m = sound("Music_Lax");
  mixer.play(rt::Sound::fromOggVorbis(m.data, m.size), 0, 1 << 30, {0.2, 0});
  const auto& e = sound("Sound_LevelFinish");
  auto effect = rt::Sound::fromOggVorbis(e.data, e.size);
  std::vector<float> out(2 * 735);
  for (auto _ : state) {
    state.PauseTiming();
    while (mixer.activeChannels() < 9) mixer.play(effect, 51, 1, {0.7, 0.3});
    state.ResumeTiming();
    mixer.mix(out.data(), 735, 44100);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixAFrameOfMusicAndEightEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
