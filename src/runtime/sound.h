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
#include <vector>

#include "runtime/host.h"

namespace rt {

// Sample data: 16-bit PCM, mono or stereo (interleaved), at its own sample
// rate; the mixer resamples it to the output rate as it plays. An Ogg
// Vorbis sound knows its length at once but decodes as playback first
// reaches each part (a long music loop would otherwise hold up the start);
// decoded samples never change.
class Sound {
 public:
  // Throws rt::Error for a channel count other than 1 or 2 or a rate <= 0.
  static std::shared_ptr<Sound> fromPcm16(std::vector<int16_t> interleaved, int channels, int sampleRate);
  // Little-endian sample bytes, as embedded data holds them.
  static std::shared_ptr<Sound> fromPcm16Bytes(const uint8_t* bytes, size_t size, int channels, int sampleRate);
  // A RIFF/WAVE file holding 16-bit PCM, mono or stereo. Throws rt::Error
  // ("sound: ...") for anything else.
  static std::shared_ptr<Sound> fromWav(const uint8_t* bytes, size_t size);
  // An Ogg Vorbis stream (the bytes are copied). Throws rt::Error ("sound:
  // ...") for anything that does not open as one.
  static std::shared_ptr<Sound> fromOggVorbis(const uint8_t* bytes, size_t size);

  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  size_t frames() const { return frames_; }
  double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / rate_; }
  // All the samples, decoding whatever is left first.
  const std::vector<int16_t>& samples() const;

  // For the mixer: frames [0, decodeTo(frame)) are decoded, at least up to
  // frame (or the end); any thread may ask. data() holds every frame's
  // place from the start.
  size_t decodeTo(size_t frame) const;
  size_t decodedFrames() const { return decoded_.load(std::memory_order_acquire); }
  const int16_t* data() const { return samples_.data(); }

  Sound(std::vector<int16_t> samples, int channels, int rate);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

 private:
  struct Decoder;
  Sound(std::unique_ptr<Decoder> decoder, size_t frames, int channels, int rate);

  mutable std::vector<int16_t> samples_;  // sized for every frame; filled up to decoded_
  size_t frames_;
  int channels_;
  int rate_;
  mutable std::atomic<size_t> decoded_;
  mutable std::mutex decodeLock_;
  mutable std::unique_ptr<Decoder> decoder_;  // gone once every frame is decoded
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
  // Ends playback at once; no completion follows.
  void stop();
  bool playing() const;
  SoundTransform transform() const;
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

class Mixer : public AudioSource {
 public:
  static constexpr int kMaxChannels = 32;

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
  void stopAll();
  int activeChannels() const;

  // Audio thread: adds every playing channel into the buffer (stereo,
  // interleaved) after zeroing it.
  void mix(float* interleavedStereo, int frames, int sampleRate) override;

  // Frame loop: runs the completion callbacks of channels that ended.
  void dispatchEvents();

 private:
  friend class SoundChannel;
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Voice>> voices_;
  std::vector<std::shared_ptr<Voice>> finished_;
  std::vector<std::shared_ptr<Voice>> repeated_;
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
