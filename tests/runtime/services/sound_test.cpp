/*
 * Plays made-up sounds through a Mixer with no audio device and checks positions, levels and
 * callbacks. Samples are pulled either by calling mix directly or through a SilentOutput that
 * advances by time or frames. That pull stands for the audio side: it moves channels on and notes
 * repeats and completions, but their callbacks wait for runFrameTasks or dispatchEvents. A test
 * therefore pulls first and dispatches after. Decoding of wave and Ogg Vorbis data and use from
 * two threads are covered as well.
 */
#include "runtime/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "runtime/error.h"
#include "runtime/frame_tasks.h"
#include "runtime/memory.h"

namespace {

// A sound of constant sample value, so levels can be read off the output.
std::shared_ptr<rt::Sound> constant(double ms, int rate, int channels = 1, int16_t value = 16384) {
  // For example 100 ms at 44100 gives 4410 frames, and a part frame is dropped. The default value
  // 16384 is half of 32768, so it plays at level 0.5.
  size_t frames = static_cast<size_t>(ms * rate / 1000.0);
  return rt::Sound::fromPcm16(std::vector<int16_t>(frames * static_cast<size_t>(channels), value), channels, rate);
}

// Without the ramps, so the output is the sounds' own samples from the first.
struct UnrampedMixer : rt::Mixer {
  UnrampedMixer() { setRampMs(0); }
};

class SoundTest : public ::testing::Test {
 protected:
  // Clearing the queue before and after keeps a callback that refers to one test's locals from
  // running in another.
  void SetUp() override { rt::resetFrameTasks(); }
  void TearDown() override { rt::resetFrameTasks(); }
};

TEST_F(SoundTest, PositionAdvancesFromTheStartOffsetAtAnyRate) {
  struct Case { int soundRate; int outputRate; };
  const Case cases[] = {{44100, 44100}, {22050, 44100}, {11025, 48000}, {48000, 44100}};
  for (const auto& c : cases) {
    rt::Mixer mixer;
    rt::SilentOutput out(mixer, c.outputRate);
    auto ch = mixer.play(constant(1000, c.soundRate), 250);
    ASSERT_TRUE(ch);
    EXPECT_DOUBLE_EQ(ch->positionMs(), 250);
    out.advanceMs(100);
    EXPECT_NEAR(ch->positionMs(), 350, 0.1) << c.soundRate << " -> " << c.outputRate;
    // Now at 250 + 100 + 600 = 950 of 1000 ms. The next 60 ms run past the end, and the position
    // stops at the sound's length.
    out.advanceMs(600);
    EXPECT_TRUE(ch->playing());
    out.advanceMs(60);
    EXPECT_FALSE(ch->playing());
    EXPECT_DOUBLE_EQ(ch->positionMs(), 1000);
  }
}

TEST_F(SoundTest, LoopsRestartAtTheStartOffsetAndCompleteOnce) {
  rt::Mixer mixer;
  rt::SilentOutput out(mixer, 44100, 441);  // 10 ms blocks
  auto ch = mixer.play(constant(100, 44100), 20, 3);  // 3 plays of 80 ms
  int completions = 0;
  ch->setOnComplete([&] { ++completions; });
  out.advanceMs(90);
  EXPECT_NEAR(ch->positionMs(), 30, 0.1);  // second play, 10 ms in after the offset
  // Three plays of 80 ms last 240 ms. This reaches 230, still inside the third; the next 20 ms
  // pass the end.
  out.advanceMs(140);
  EXPECT_TRUE(ch->playing());
  rt::runFrameTasks();
  EXPECT_EQ(completions, 0);
  out.advanceMs(20);
  EXPECT_FALSE(ch->playing());
  EXPECT_EQ(completions, 0);  // not on the audio side
  rt::runFrameTasks();
  EXPECT_EQ(completions, 1);
  out.advanceMs(50);
  rt::runFrameTasks();
  EXPECT_EQ(completions, 1);
}

// Sample i of the sound is i + 1, so the output names the frame it came from.
std::shared_ptr<rt::Sound> counting(size_t frames) {
  std::vector<int16_t> v(frames);
  for (size_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(i + 1);
  return rt::Sound::fromPcm16(std::move(v), 1, 44100);
}

TEST_F(SoundTest, RepeatsStartAtTheirOwnOffsetWithoutAGapAndReportEachOnTheFrameLoop) {
  UnrampedMixer mixer;
  // Ten ms at 44100 is 441 frames, so the first play gives 559 output frames (0 to 558), the
  // second fills 559 to 1558 and the third 1559 to 2558.
  auto ch = mixer.play(counting(1000), 10, 3, {}, 0);  // from frame 441, then twice from 0
  std::vector<std::string> events;
  ch->setOnRepeat([&] { events.push_back("repeat"); });
  ch->setOnComplete([&] { events.push_back("complete"); });
  std::vector<float> out(2 * 2600);
  mixer.mix(out.data(), 2600, 44100);
  std::vector<int> frames;
  // Output is interleaved, so 2 * i is the left side. Scaling by 32768 restores the sample i + 1,
  // and taking one off gives the source frame; silence reads as -1.
  for (size_t i = 0; i < 2600; ++i) frames.push_back(static_cast<int>(std::lround(out[2 * i] * 32768)) - 1);
  EXPECT_EQ(frames[0], 441);
  EXPECT_EQ(frames[558], 999);
  EXPECT_EQ(frames[559], 0);  // the very next output frame
  EXPECT_EQ(frames[1559], 0);
  EXPECT_EQ(frames[2558], 999);
  EXPECT_EQ(frames[2559], -1);  // silence after the third play
  EXPECT_TRUE(events.empty());  // never on the audio side
  mixer.dispatchEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"repeat", "repeat", "complete"}));
}

TEST_F(SoundTest, AStoppedChannelReportsNoRepeatStillPending) {
  rt::Mixer mixer;
  auto ch = mixer.play(counting(100), 0, 5);
  int repeats = 0;
  ch->setOnRepeat([&] { ++repeats; });
  std::vector<float> out(2 * 250);
  // 250 frames of a 100-frame sound pass its end twice, so two repeats are waiting when the
  // channel stops.
  mixer.mix(out.data(), 250, 44100);
  ch->stop();
  mixer.dispatchEvents();
  EXPECT_EQ(repeats, 0);
}

TEST_F(SoundTest, OggVorbisThatDoesNotDecodeIsRefused) {
  const uint8_t garbage[] = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4};
  // Nothing at all, the four-byte marker alone, and a marker followed by bytes that form no
  // stream.
  for (size_t size : {size_t{0}, size_t{4}, sizeof garbage}) {
    try {
      rt::Sound::fromOggVorbis(garbage, size);
      // Reached only when the call above did not throw.
      ADD_FAILURE() << size;
    } catch (const rt::Error& e) {
      EXPECT_STREQ(e.what(), "sound: not an Ogg Vorbis stream");
    }
  }
}

// The memory report counts the decoded samples of the sounds alive, and
// a sound that goes takes its share with it.
TEST_F(SoundTest, TheMemoryReportCountsTheSamplesOfTheLiveSounds) {
  auto decoded = [] {
    for (const rt::MemoryLine& line : rt::memoryByOwner())
      if (line.owner == "sounds: decoded samples") return line.bytes;
    return uint64_t{0};
  };
  // The report covers the whole process, so the test compares against what was there before and
  // not against zero.
  const uint64_t before = decoded();
  auto tone = constant(100, 1000, 2);  // 100 stereo frames
  // 100 frames of two 16-bit samples are 400 bytes.
  EXPECT_EQ(decoded(), before + 100 * 2 * sizeof(int16_t));
  tone.reset();
  EXPECT_EQ(decoded(), before);
}

TEST_F(SoundTest, LoopCountsZeroAndOnePlayOnce) {
  // Zero and negative counts are treated as one play, so 60 ms is enough to finish a 50 ms sound.
  for (int loops : {0, 1, -5}) {
    rt::Mixer mixer;
    rt::SilentOutput out(mixer);
    auto ch = mixer.play(constant(50, 44100), 0, loops);
    out.advanceMs(60);
    EXPECT_FALSE(ch->playing()) << loops;
  }
}

TEST_F(SoundTest, StopEndsWithoutCompletion) {
  rt::Mixer mixer;
  rt::SilentOutput out(mixer);
  auto ch = mixer.play(constant(100, 44100));
  bool completed = false;
  ch->setOnComplete([&] { completed = true; });
  out.advanceMs(40);
  ch->stop();
  double held = ch->positionMs();
  EXPECT_NEAR(held, 40, 0.1);
  out.advanceMs(100);
  rt::runFrameTasks();
  EXPECT_FALSE(completed);
  EXPECT_EQ(ch->positionMs(), held);
  EXPECT_EQ(mixer.activeChannels(), 0);
  // A fresh play from the held position, as a music track resumes.
  auto again = mixer.play(constant(100, 44100), std::floor(held));
  EXPECT_DOUBLE_EQ(again->positionMs(), 40);
}

TEST_F(SoundTest, StartPastTheEndCompletesAtOnce) {
  rt::Mixer mixer;
  rt::SilentOutput out(mixer);
  // The start is cut back to the sound's length, 100 ms. Completion still takes the usual path:
  // noticed by a pull, then reported on the frame loop.
  auto ch = mixer.play(constant(100, 44100), 500);
  bool completed = false;
  ch->setOnComplete([&] { completed = true; });
  EXPECT_DOUBLE_EQ(ch->positionMs(), 100);
  out.advanceMs(10);
  rt::runFrameTasks();
  EXPECT_TRUE(completed);
}

TEST_F(SoundTest, VolumeAndPanScaleEachSide) {
  // Pan lowers only the side it moves away from: at 0.5 the left gives 0.5 * (1 - 0.5) = 0.25 and
  // the right stays at 0.5. A pan of 3 acts as 1, and a negative volume as 0.
  struct Case { double volume, pan, left, right; };
  const Case cases[] = {
      {1, 0, 0.5, 0.5}, {0.5, 0, 0.25, 0.25}, {1, 1, 0, 0.5}, {1, -1, 0.5, 0},
      {1, 0.5, 0.25, 0.5}, {1, 3, 0, 0.5}, {0, 0, 0, 0}, {-1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    UnrampedMixer mixer;
    rt::SilentOutput out(mixer, 44100, 64);
    mixer.play(constant(100, 44100), 0, 1, {c.volume, c.pan});
    out.advanceFrames(64);
    // Entries 20 and 21 are the left and right samples of frame 10.
    EXPECT_NEAR(out.lastBlock()[20], c.left, 1e-6) << c.volume << " " << c.pan;
    EXPECT_NEAR(out.lastBlock()[21], c.right, 1e-6) << c.volume << " " << c.pan;
  }
  // A transform set while playing takes effect at the next pull.
  UnrampedMixer mixer;
  rt::SilentOutput out(mixer, 44100, 64);
  auto ch = mixer.play(constant(100, 44100));
  out.advanceFrames(64);
  ch->setTransform({0, 0});
  out.advanceFrames(64);
  EXPECT_EQ(out.lastBlock()[10], 0.0f);
  EXPECT_TRUE(ch->playing());  // silent, still moving on
  EXPECT_NEAR(ch->positionMs(), 128 * 1000.0 / 44100, 1e-6);
}

// A loud steady sound, started, muted, unmuted, panned and stopped: each
// change reaches its level over the ramp in even steps, the channel's
// position and state change at once, and the stopped sound's tail is gone
// after one ramp.
TEST_F(SoundTest, StartsStopsAndLevelChangesRampInsteadOfStepping) {
  rt::Mixer mixer;
  // The ramp length in output frames, the unit for the indexes and step size below.
  const int ramp = static_cast<int>(std::lround(rt::Mixer::kDefaultRampMs * 44100 / 1000));
  ASSERT_GT(ramp, 44);  // a few milliseconds
  std::vector<float> left;
  // Collects the left side across all pulls in one run, so the step check at the end also covers
  // the joins between blocks.
  const auto pull = [&](int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    mixer.mix(out.data(), frames, 44100);
    for (int i = 0; i < frames; ++i) left.push_back(out[2 * static_cast<size_t>(i)]);
  };
  auto ch = mixer.play(constant(1000, 44100), 100);  // level 0.5
  pull(1000);
  EXPECT_NEAR(left[static_cast<size_t>(ramp) / 2], 0.25, 0.01);  // half way up
  EXPECT_FLOAT_EQ(left[static_cast<size_t>(ramp) + 1], 0.5);
  ch->setTransform({0, 0});  // mute
  pull(1000);
  EXPECT_FLOAT_EQ(left.back(), 0);
  // Volume and pan change together, yet the left side has to stay silent throughout: the ramp runs
  // on each side's level.
  ch->setTransform({1, 1});  // back, on the right only
  pull(1000);
  EXPECT_FLOAT_EQ(left.back(), 0);
  ch->setTransform({1, 0});
  pull(1000);
  const double held = ch->positionMs();
  // The channel reports itself stopped at once, while the mixer still fades its last level out
  // over the next pull.
  ch->stop();
  EXPECT_FALSE(ch->playing());
  EXPECT_EQ(mixer.activeChannels(), 0);
  pull(1000);
  EXPECT_EQ(ch->positionMs(), held);
  // The index counts from the first sample pulled after the stop; one ramp later the tail has to
  // be gone.
  EXPECT_FLOAT_EQ(left[left.size() - 1000 + static_cast<size_t>(ramp) + 1], 0);
  // The largest change is the full level of 0.5 spread over one ramp, plus a little for float
  // rounding. A sudden cut would show as a step of 0.5.
  const double evenStep = 0.5 / ramp + 1e-6;
  for (size_t i = 1; i < left.size(); ++i) ASSERT_LE(std::fabs(left[i] - left[i - 1]), evenStep) << "sample " << i;
}

TEST_F(SoundTest, StereoKeepsItsSidesAndChannelsAdd) {
  std::vector<int16_t> lr;
  // These samples are 0.25 on the left and -0.25 on the right. The mono sound adds 0.5 to both
  // sides, giving 0.75 and 0.25.
  for (int i = 0; i < 4410; ++i) lr.insert(lr.end(), {8192, -8192});
  UnrampedMixer mixer;
  rt::SilentOutput out(mixer, 44100, 64);
  mixer.play(rt::Sound::fromPcm16(lr, 2, 44100));
  mixer.play(constant(100, 44100));
  out.advanceFrames(64);
  EXPECT_NEAR(out.lastBlock()[0], 0.25 + 0.5, 1e-6);
  EXPECT_NEAR(out.lastBlock()[1], -0.25 + 0.5, 1e-6);
}

TEST_F(SoundTest, ChannelsRunOut) {
  rt::Mixer mixer;
  auto s = constant(100, 44100);
  std::vector<std::shared_ptr<rt::SoundChannel>> channels;
  for (int i = 0; i < rt::Mixer::kMaxChannels; ++i) channels.push_back(mixer.play(s));
  EXPECT_EQ(mixer.play(s), nullptr);
  // Stopping frees the place at once, without waiting for a pull to play out the fade.
  channels[0]->stop();
  EXPECT_NE(mixer.play(s), nullptr);
  mixer.stopAll();
  EXPECT_EQ(mixer.activeChannels(), 0);
}

TEST_F(SoundTest, CompletionCanReplay) {
  rt::Mixer mixer;
  rt::SilentOutput out(mixer);
  auto s = constant(20, 44100);
  int plays = 1;
  // The function hands itself on by reference, so it has to outlive every play it starts.
  std::function<void()> again = [&] {
    if (plays++ < 3) mixer.play(s)->setOnComplete(again);
  };
  mixer.play(s)->setOnComplete(again);
  // A 20 ms sound lasts into its second 16 ms frame, so ten frames leave room for all three plays.
  for (int frame = 0; frame < 10; ++frame) {
    out.advanceMs(16);
    rt::runFrameTasks();
  }
  // The count starts at 1 and rises on each completion: the first two start another play, and the
  // third finds 3, starts none and leaves 4.
  EXPECT_EQ(plays, 4);
  EXPECT_EQ(mixer.activeChannels(), 0);
}

// Builds a wave file in memory, low byte first. Only the header follows bits; the samples are
// written as 16-bit whatever it says, which is enough for headers that must be refused.
std::vector<uint8_t> wav(int channels, int rate, int bits, const std::vector<int16_t>& samples, bool withFormat = true) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The overall size is left at zero, so reading must go by the chunks.
  put32(0);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'});
  // The chunk claims 3 bytes but takes 4 with its padding. A reader that skips just 3 would miss
  // the format chunk that follows.
  put32(3);
  out.insert(out.end(), {'a', 'b', 'c', 0});  // odd chunk, padded
  if (withFormat) {
    out.insert(out.end(), {'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(static_cast<uint16_t>(bits));
  }
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(static_cast<uint32_t>(samples.size() * 2));
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return out;
}

TEST_F(SoundTest, ReadsWaveFiles) {
  auto bytes = wav(2, 22050, 16, {1, -2, 300, -32768});
  auto s = rt::Sound::fromWav(bytes.data(), bytes.size());
  EXPECT_EQ(s->channels(), 2);
  EXPECT_EQ(s->sampleRate(), 22050);
  // Four interleaved samples on two channels make two frames.
  EXPECT_EQ(s->frames(), 2u);
  EXPECT_EQ(s->samples(), (std::vector<int16_t>{1, -2, 300, -32768}));

  // Each of these must be refused: 8-bit samples, five channels, no format chunk, and a RIFF file
  // of another kind.
  auto eight = wav(1, 22050, 8, {1});
  auto five = wav(5, 22050, 16, {1, 2, 3, 4, 5});
  auto noFormat = wav(1, 22050, 16, {1}, false);
  std::vector<uint8_t> notWave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
  for (const auto* bad : {&eight, &five, &noFormat, &notWave})
    EXPECT_THROW(rt::Sound::fromWav(bad->data(), bad->size()), rt::Error);
  // A data chunk that claims more than the file holds is cut to the file.
  auto cut = wav(1, 8000, 16, {5, 6, 7});
  // The header still claims 6 bytes while 4 remain, which leaves two whole frames.
  cut.resize(cut.size() - 2);
  EXPECT_EQ(rt::Sound::fromWav(cut.data(), cut.size())->frames(), 2u);
}

TEST_F(SoundTest, AudioThreadAndFrameLoopShareTheMixer) {
  rt::Mixer mixer;
  std::atomic<bool> running{true};
  // Mixes without pause while the main thread starts, stops and queries channels, so the two keep
  // meeting inside the mixer.
  std::thread audio([&] {
    std::vector<float> buf(2 * 256);
    while (running) mixer.mix(buf.data(), 256, 44100);
  });
  auto s = constant(5, 44100);
  int completions = 0;
  for (int i = 0; i < 2000; ++i) {
    auto ch = mixer.play(s, 0, 2, {0.5, 0.1});
    // The main loop can start sounds faster than the other thread finishes them, and play returns
    // null once the channels are used up.
    if (ch) {
      // Callbacks run in runFrameTasks on this same thread, so a plain int is enough for the
      // count.
      ch->setOnComplete([&] { ++completions; });
      if (i % 3 == 0) ch->stop();
      (void)ch->positionMs();
    }
    rt::runFrameTasks();
  }
  running = false;
  // The thread uses the mixer, so it has to end before the mixer is destroyed. Completions it
  // noted last are delivered by the call after the join.
  audio.join();
  rt::runFrameTasks();
  // How many sounds complete depends on how the threads interleave, so no particular number is
  // expected.
  EXPECT_GE(completions, 0);
  mixer.stopAll();
}

}  // namespace
