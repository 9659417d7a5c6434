// Sound playback: sounds made from 16-bit PCM, played on channels by one
// mixer that the audio device pulls.
//
// Threads: play, stop, transforms and positions are called on the frame
// loop; Mixer::mix runs on the audio device's thread. The mixer's own lock
// guards what both touch, so the hand-over is safe even where the backend
// does not serialise the two. Completion callbacks never run on the audio
// thread: the mixer collects finished channels and runs their callbacks from
// the frame loop (dispatchEvents, which runFrameTasks calls).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/host.h"

namespace rt {

// Sample data: 16-bit PCM, mono or stereo (interleaved), at its own sample
// rate; the mixer resamples it to the output rate as it plays. The mixer
// reads a sound in blocks: a sound made from samples is one block; a short
// Ogg Vorbis sound is decoded whole when first played; a long one (music)
// is decoded a block at a time as playback reaches it and holds only the
// last few blocks; a sound that is still arriving (see SoundStreamDecoder)
// grows block by block and keeps them all. Decoded samples never change.
class Sound {
 public:
  // Frames [first, first + count) of the sound, interleaved.
  struct Block {
    size_t first = 0;
    size_t count = 0;
    std::vector<int16_t> samples;
  };
  // A long Vorbis sound is decoded in blocks of this many frames.
  static constexpr size_t kBlockFrames = 4096;
  // ... and holds this many of them (a few hundred milliseconds).
  static constexpr size_t kHeldBlocks = 6;
  // Vorbis sounds longer than this are decoded as they play.
  static constexpr double kStreamedFromSeconds = 8;

  // Throws rt::Error for a channel count other than 1 or 2 or a rate <= 0.
  static std::shared_ptr<Sound> fromPcm16(std::vector<int16_t> interleaved, int channels, int sampleRate);
  // Little-endian sample bytes, as embedded data holds them.
  static std::shared_ptr<Sound> fromPcm16Bytes(const uint8_t* bytes, size_t size, int channels, int sampleRate);
  // A RIFF/WAVE file holding 16-bit PCM, mono or stereo. Throws rt::Error
  // ("sound: ...") for anything else.
  static std::shared_ptr<Sound> fromWav(const uint8_t* bytes, size_t size);
  // An Ogg Vorbis stream (the bytes are copied, or shared). Throws rt::Error
  // ("sound: ...") for anything that does not open as one.
  static std::shared_ptr<Sound> fromOggVorbis(const uint8_t* bytes, size_t size);
  static std::shared_ptr<Sound> fromOggVorbis(std::shared_ptr<const std::vector<uint8_t>> bytes);

  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  // Every frame; for a sound still arriving, the frames decoded so far.
  size_t frames() const { return frames_.load(std::memory_order_acquire); }
  // False while a sound is still arriving: its end is not its end yet.
  bool complete() const { return complete_.load(std::memory_order_acquire); }
  double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / rate_; }
  // A sound still arriving is held at its end until this much more of it
  // has arrived (or all of it).
  double bufferMs() const { return bufferMs_; }
  // All the samples, decoded afresh where the sound holds only some.
  std::vector<int16_t> samples() const;

  // The block that holds `frame` (< frames()); any thread may ask. The
  // block stays valid while it is held.
  std::shared_ptr<const Block> block(size_t frame) const;
  // Bytes of decoded samples the sound holds now.
  size_t heldBytes() const;
  // The decoded samples every live sound holds, for the memory report.
  static uint64_t liveDecodedBytes();

  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  struct Source;
  Sound(std::unique_ptr<Source> source, size_t frames, int channels, int rate, bool complete, double bufferMs = 0);

 private:
  friend class SoundStreamDecoder;
  // A sound still arriving: the decoder adds frames and finally ends it.
  void append(const int16_t* interleaved, size_t frames);
  void markComplete();

  std::unique_ptr<Source> source_;
  std::atomic<size_t> frames_;
  std::atomic<bool> complete_;
  int channels_;
  int rate_;
  double bufferMs_;
};

// Decodes an Ogg Vorbis stream as its bytes arrive: the sound exists once
// the stream's headers are in and grows as its frames decode.
class SoundStreamDecoder {
 public:
  explicit SoundStreamDecoder(double bufferMs = 1000);
  ~SoundStreamDecoder();
  SoundStreamDecoder(const SoundStreamDecoder&) = delete;
  SoundStreamDecoder& operator=(const SoundStreamDecoder&) = delete;

  // False, with error() set, once the bytes cannot be Ogg Vorbis; later
  // bytes are then ignored.
  bool feed(const uint8_t* bytes, size_t size);
  // No more bytes come: the sound is complete as it stands. False (with
  // error()) when the stream never opened as Vorbis.
  bool finish();
  // Null until the headers are in (and after a failure).
  const std::shared_ptr<Sound>& sound() const { return sound_; }
  const std::string& error() const { return error_; }

 private:
  struct State;
  bool fail(std::string why);

  std::unique_ptr<State> state_;
  std::shared_ptr<Sound> sound_;
  std::string error_;
  double bufferMs_;
};

// Volume 1 is full; pan runs from -1 (left only) through 0 (both sides
// full) to 1 (right only): the far side fades linearly, the near side stays.
struct SoundTransform {
  double volume = 1;
  double pan = 0;
};

class Mixer;
struct Voice;

// One playing sound. The sound plays on whether or not the handle is kept.
class SoundChannel {
 public:
  // Milliseconds into the sound: the start offset at first, back at the
  // repeat offset when a loop begins again, the sound's length once done.
  double positionMs() const;
  // Ends playback: the channel stops playing at once and holds its
  // position; what is heard fades out over the mixer's ramp. No completion
  // follows.
  void stop();
  bool playing() const;
  SoundTransform transform() const;
  // A new volume or pan is reached over the mixer's ramp.
  void setTransform(const SoundTransform& t);
  // Called on the frame loop once the sound has played to its end, its
  // loops included. Set it right after play(): it is delivered at the
  // earliest on the next runFrameTasks().
  void setOnComplete(std::function<void()> callback);
  // Called on the frame loop once for every time the sound ran to its end
  // and began again, before the completion; delivered like the completion.
  void setOnRepeat(std::function<void()> callback);

  SoundChannel(Mixer* mixer, std::shared_ptr<Voice> voice) : mixer_(mixer), voice_(std::move(voice)) {}

 private:
  Mixer* mixer_;
  std::shared_ptr<Voice> voice_;
};

// Every start, stop and change of volume or pan is ramped linearly over a
// few milliseconds of output, so none of them steps the waveform (a click);
// positions and timings are those of the sound, the ramp only shapes the
// level.
class Mixer : public AudioSource {
 public:
  static constexpr int kMaxChannels = 32;
  static constexpr double kDefaultRampMs = 4;

  // Registers itself to deliver completions from runFrameTasks().
  Mixer();
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Plays the sound from startMs (clamped to 0 .. its length). loops is
  // how many times it plays in all; 0 and 1 both play it once. Every play
  // after the first starts at repeatFromMs (NaN: startMs), without a gap:
  // the repeat is decided on the audio thread, where the end is. Gives no
  // channel (null) when all kMaxChannels are busy.
  std::shared_ptr<SoundChannel> play(const std::shared_ptr<Sound>& sound, double startMs = 0, int loops = 0,
                                     SoundTransform transform = {},
                                     double repeatFromMs = std::numeric_limits<double>::quiet_NaN());
  // Ends every channel and every fading tail at once, without a ramp.
  void stopAll();
  // Channels playing (not counting the tails of stopped ones).
  int activeChannels() const;
  // 0 turns the ramps off: the output is then the sounds' own samples from
  // the first one (tests that read frames back from the output).
  void setRampMs(double ms);
  double rampMs() const;

  // Audio thread: adds every playing channel into the buffer (stereo,
  // interleaved) after zeroing it.
  void mix(float* interleavedStereo, int frames, int sampleRate) override;

  // Frame loop: runs the completion callbacks of channels that ended.
  void dispatchEvents();

 private:
  friend class SoundChannel;
  mutable std::mutex lock_;
  bool mixVoice(Voice& v, float* out, int frames, int sampleRate, bool report, const std::shared_ptr<Voice>& self);
  std::vector<std::shared_ptr<Voice>> voices_;
  std::vector<std::shared_ptr<Voice>> tails_;  // stopped channels fading out
  std::vector<std::shared_ptr<Voice>> finished_;
  std::vector<std::shared_ptr<Voice>> repeated_;
  double rampMs_ = kDefaultRampMs;
  int pollerId_ = 0;
};

// The program's one mixer: the host's audio device pulls it, the sound
// players play on it.
Mixer& soundMixer();

// An audio device that plays nothing: it pulls the mixer at a fixed rate as
// time is advanced, so tests can play sounds and watch positions, loops and
// completions without a sound card.
class SilentOutput {
 public:
  explicit SilentOutput(AudioSource& source, int sampleRate = 44100, int blockFrames = 441)
      : source_(source), rate_(sampleRate), block_(blockFrames) {}
  // Pulls the source for this many milliseconds of output, in blocks.
  void advanceMs(double ms);
  void advanceFrames(long frames);
  // The samples of the last block pulled.
  const std::vector<float>& lastBlock() const { return buffer_; }
  long framesPulled() const { return pulled_; }
  int sampleRate() const { return rate_; }

 private:
  AudioSource& source_;
  int rate_;
  int block_;
  double carry_ = 0;
  long pulled_ = 0;
  std::vector<float> buffer_;
};

}  // namespace rt
