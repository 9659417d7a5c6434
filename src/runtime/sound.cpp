#include "runtime/numbers.h"
#include "runtime/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include "runtime/error.h"
#include "runtime/frame_tasks.h"

namespace rt {

// --- sounds ----------------------------------------------------------------

std::shared_ptr<Sound> Sound::fromPcm16(std::vector<int16_t> interleaved, int channels, int sampleRate) {
  if (channels != 1 && channels != 2) throw Error("sound: only mono and stereo sounds are supported");
  if (sampleRate <= 0 || sampleRate > 384000) throw Error("sound: bad sample rate");
  interleaved.resize(interleaved.size() - interleaved.size() % static_cast<size_t>(channels));
  return std::make_shared<Sound>(std::move(interleaved), channels, sampleRate);
}

std::shared_ptr<Sound> Sound::fromPcm16Bytes(const uint8_t* bytes, size_t size, int channels, int sampleRate) {
  std::vector<int16_t> samples(size / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  return fromPcm16(std::move(samples), channels, sampleRate);
}

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::shared_ptr<Sound> Sound::fromWav(const uint8_t* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    throw Error("sound: not a WAVE file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = bytes + pos;
    size_t length = le32(chunk + 4);
    size_t body = pos + 8;
    if (length > size - body) length = size - body;  // a cut-off last chunk: take what is there
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) throw Error("sound: bad WAVE format chunk");
      uint16_t format = le16(bytes + body);
      channels = le16(bytes + body + 2);
      rate = static_cast<int>(le32(bytes + body + 4));
      bits = le16(bytes + body + 14);
      // 1 = PCM; 0xFFFE = extensible, whose sub-format we take to be PCM too.
      if ((format != 1 && format != 0xFFFE) || bits != 16) throw Error("sound: only 16-bit PCM is supported");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) throw Error("sound: WAVE data before its format");
      return fromPcm16Bytes(bytes + body, length, channels, rate);
    }
    pos = body + length + (length & 1);
  }
  throw Error("sound: WAVE file has no data");
}

namespace {

// Longer than any sound of the game by far: a stream that claims more is
// taken to be damaged and is decoded for what it really holds.
constexpr double kLongestStreamedSeconds = 600;
// Decoding runs this far past what the mixer asked for, so it runs in a
// few long steps rather than one per output block.
constexpr size_t kDecodeAheadFrames = 8192;

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

}  // namespace

struct Sound::Decoder {
  std::vector<uint8_t> bytes;  // the stream, which the decoder reads in place
  VorbisHandle vorbis;
};

Sound::Sound(std::vector<int16_t> samples, int channels, int rate)
    : samples_(std::move(samples)),
      frames_(samples_.size() / static_cast<size_t>(std::max(channels, 1))),
      channels_(channels),
      rate_(rate),
      decoded_(frames_) {}

Sound::Sound(std::unique_ptr<Decoder> decoder, size_t frames, int channels, int rate)
    : samples_(frames * static_cast<size_t>(channels)),
      frames_(frames),
      channels_(channels),
      rate_(rate),
      decoded_(0),
      decoder_(std::move(decoder)) {}

Sound::~Sound() = default;

size_t Sound::decodeTo(size_t frame) const {
  size_t done = decoded_.load(std::memory_order_acquire);
  if (done >= std::min(frame, frames_)) return done;
  std::lock_guard<std::mutex> g(decodeLock_);
  done = decoded_.load(std::memory_order_relaxed);
  const size_t goal = std::min(frames_, std::max(frame, done + kDecodeAheadFrames));
  while (decoder_ && done < goal) {
    const int most = static_cast<int>(std::min<size_t>((goal - done) * static_cast<size_t>(channels_), 1 << 20));
    const int got = stb_vorbis_get_samples_short_interleaved(decoder_->vorbis.get(), channels_,
                                                             samples_.data() + done * static_cast<size_t>(channels_),
                                                             most);
    // A stream that ends early keeps the silence its places were made with.
    done = got > 0 ? std::min(frames_, done + static_cast<size_t>(got)) : frames_;
    decoded_.store(done, std::memory_order_release);
  }
  if (done >= frames_) decoder_.reset();
  return done;
}

const std::vector<int16_t>& Sound::samples() const {
  decodeTo(frames_);
  return samples_;
}

std::shared_ptr<Sound> Sound::fromOggVorbis(const uint8_t* bytes, size_t size) {
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw Error("sound: not an Ogg Vorbis stream");
  auto decoder = std::make_unique<Decoder>();
  decoder->bytes.assign(bytes, bytes + size);
  int error = 0;
  decoder->vorbis.reset(stb_vorbis_open_memory(decoder->bytes.data(), static_cast<int>(size), &error, nullptr));
  if (!decoder->vorbis) throw Error("sound: not an Ogg Vorbis stream");
  const stb_vorbis_info info = stb_vorbis_get_info(decoder->vorbis.get());
  const int channels = info.channels;
  const int rate = static_cast<int>(std::min<unsigned>(info.sample_rate, 1u << 30));
  if (channels != 1 && channels != 2) throw Error("sound: only mono and stereo sounds are supported");
  if (rate <= 0 || rate > 384000) throw Error("sound: bad sample rate");
  const unsigned length = stb_vorbis_stream_length_in_samples(decoder->vorbis.get());
  if (length > 0 && length != 0xffffffffu && length <= kLongestStreamedSeconds * rate) {
    return std::shared_ptr<Sound>(new Sound(std::move(decoder), length, channels, rate));
  }
  // No usable length: decode it all now, for what it holds.
  std::vector<int16_t> samples;
  std::vector<short> block(static_cast<size_t>(channels) * 4096);
  for (;;) {
    const int got = stb_vorbis_get_samples_short_interleaved(decoder->vorbis.get(), channels, block.data(),
                                                             static_cast<int>(block.size()));
    if (got <= 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + got * channels);
  }
  return fromPcm16(std::move(samples), channels, rate);
}

// --- voices ----------------------------------------------------------------

// A playing sound as the mixer sees it. Guarded by the mixer's lock except
// onComplete, which only the frame loop touches.
struct Voice {
  std::shared_ptr<Sound> sound;
  double position = 0;    // in source frames
  double repeatFrame = 0;  // where each loop after the first begins
  int playsLeft = 1;
  int repeatsUnreported = 0;
  SoundTransform transform;
  bool active = true;
  bool stopped = false;
  std::function<void()> onComplete;
  std::function<void()> onRepeat;
};

double SoundChannel::positionMs() const {
  std::lock_guard<std::mutex> g(mixer_->lock_);
  return voice_->position * 1000.0 / voice_->sound->sampleRate();
}

void SoundChannel::stop() {
  {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    voice_->stopped = true;
    if (voice_->active) {
      voice_->active = false;
      std::erase(mixer_->voices_, voice_);
    }
  }
  // A stopped channel never completes; drop the callbacks and whatever they hold.
  voice_->onComplete = nullptr;
  voice_->onRepeat = nullptr;
}

bool SoundChannel::playing() const {
  std::lock_guard<std::mutex> g(mixer_->lock_);
  return voice_->active;
}

SoundTransform SoundChannel::transform() const {
  std::lock_guard<std::mutex> g(mixer_->lock_);
  return voice_->transform;
}

void SoundChannel::setTransform(const SoundTransform& t) {
  std::lock_guard<std::mutex> g(mixer_->lock_);
  voice_->transform = t;
}

void SoundChannel::setOnComplete(std::function<void()> callback) { voice_->onComplete = std::move(callback); }

void SoundChannel::setOnRepeat(std::function<void()> callback) { voice_->onRepeat = std::move(callback); }

// --- mixer -----------------------------------------------------------------

Mixer::Mixer() { pollerId_ = addFramePoller([this] { dispatchEvents(); }); }

Mixer::~Mixer() { removeFramePoller(pollerId_); }

std::shared_ptr<SoundChannel> Mixer::play(const std::shared_ptr<Sound>& sound, double startMs, int loops,
                                          SoundTransform transform, double repeatFromMs) {
  if (!sound) return nullptr;
  auto voice = std::make_shared<Voice>();
  voice->sound = sound;
  const double frames = static_cast<double>(sound->frames());
  const auto toFrame = [&](double ms) {
    return std::clamp(std::isfinite(ms) ? ms * sound->sampleRate() / 1000.0 : 0, 0.0, frames);
  };
  voice->position = toFrame(startMs);
  voice->repeatFrame = std::isnan(repeatFromMs) ? voice->position : toFrame(repeatFromMs);
  voice->playsLeft = std::max(loops, 1);
  voice->transform = transform;
  // Up to where it starts, here rather than on the audio side under the
  // mixer's lock (a start deep into a long sound decodes all before it).
  sound->decodeTo(static_cast<size_t>(voice->position) + 2);
  std::lock_guard<std::mutex> g(lock_);
  if (static_cast<int>(voices_.size()) >= kMaxChannels) return nullptr;
  voices_.push_back(voice);
  return std::make_shared<SoundChannel>(this, voice);
}

void Mixer::stopAll() {
  std::vector<std::shared_ptr<Voice>> stopped;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& v : voices_) {
      v->active = false;
      v->stopped = true;
    }
    stopped.swap(voices_);
  }
  for (auto& v : stopped) {
    v->onComplete = nullptr;
    v->onRepeat = nullptr;
  }
}

int Mixer::activeChannels() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(voices_.size());
}

namespace {

// Left and right gains for a volume and pan.
void gains(const SoundTransform& t, float& left, float& right) {
  double pan = std::clamp(std::isfinite(t.pan) ? t.pan : 0.0, -1.0, 1.0);
  double volume = std::isfinite(t.volume) ? std::max(t.volume, 0.0) : 0.0;
  left = static_cast<float>(volume * (pan > 0 ? 1 - pan : 1));
  right = static_cast<float>(volume * (pan < 0 ? 1 + pan : 1));
}

}  // namespace

void Mixer::mix(float* out, int frames, int sampleRate) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  if (frames <= 0 || sampleRate <= 0) return;
  std::lock_guard<std::mutex> g(lock_);
  constexpr float kScale = 1.0f / 32768.0f;
  for (size_t vi = 0; vi < voices_.size();) {
    Voice& v = *voices_[vi];
    const Sound& s = *v.sound;
    const int16_t* data = s.data();
    const size_t n = s.frames();
    size_t ready = s.decodedFrames();
    const double end = static_cast<double>(n);
    const double step = static_cast<double>(s.sampleRate()) / sampleRate;
    float gl, gr;
    gains(v.transform, gl, gr);
    bool done = false;
    for (int i = 0; i < frames; ++i) {
      while (v.position >= end) {
        if (v.playsLeft > 1 && end > v.repeatFrame) {
          --v.playsLeft;
          v.position = v.repeatFrame + (v.position - end);
          if (v.repeatsUnreported++ == 0) repeated_.push_back(voices_[vi]);
        } else {
          v.position = end;
          done = true;
          break;
        }
      }
      if (done) break;
      // Linear interpolation between neighbouring frames.
      size_t k = static_cast<size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(k));
      size_t k1 = k + 1 < n ? k + 1 : k;
      if (k1 >= ready) ready = s.decodeTo(k1 + 1);
      float l, r;
      if (s.channels() == 1) {
        l = r = (data[k] + (data[k1] - data[k]) * frac) * kScale;
      } else {
        l = (data[2 * k] + (data[2 * k1] - data[2 * k]) * frac) * kScale;
        r = (data[2 * k + 1] + (data[2 * k1 + 1] - data[2 * k + 1]) * frac) * kScale;
      }
      out[2 * i] += l * gl;
      out[2 * i + 1] += r * gr;
      v.position += step;
    }
    if (!done && v.position >= end && v.playsLeft <= 1) {
      v.position = end;
      done = true;
    }
    if (done) {
      v.active = false;
      finished_.push_back(voices_[vi]);
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(vi));
    } else {
      ++vi;
    }
  }
}

void Mixer::dispatchEvents() {
  std::vector<std::shared_ptr<Voice>> done, repeated;
  std::vector<int> repeats;
  {
    std::lock_guard<std::mutex> g(lock_);
    done.swap(finished_);
    repeated.swap(repeated_);
    for (auto& v : repeated) repeats.push_back(std::exchange(v->repeatsUnreported, 0));
  }
  // Repeats first: a voice that began again and then ended reports in that order.
  for (size_t i = 0; i < repeated.size(); ++i)
    for (int k = 0; k < repeats[i] && !repeated[i]->stopped && repeated[i]->onRepeat; ++k) {
      auto callback = repeated[i]->onRepeat;  // a copy: the callback may stop the channel
      callback();
    }
  for (auto& v : done) {
    if (v->stopped || !v->onComplete) continue;
    // Move out first: the callback may replay, and a voice completes once.
    auto callback = std::move(v->onComplete);
    callback();
  }
}

Mixer& soundMixer() {
  // Never destroyed: players held in other statics stop their channels when
  // the program ends, whatever order those statics go in.
  static Mixer* m = new Mixer;
  return *m;
}

// --- silent output ---------------------------------------------------------

void SilentOutput::advanceMs(double ms) {
  double frames = ms * rate_ / 1000.0 + carry_;
  if (!std::isfinite(frames) || frames < 0) frames = 0;
  long whole = static_cast<long>(clampToInt64(std::floor(frames), 0, int64_t{1} << 40));
  carry_ = frames - static_cast<double>(whole);
  advanceFrames(whole);
}

void SilentOutput::advanceFrames(long frames) {
  while (frames > 0) {
    int n = static_cast<int>(std::min<long>(frames, block_));
    buffer_.assign(2 * static_cast<size_t>(n), 0.0f);
    source_.mix(buffer_.data(), n, rate_);
    pulled_ += n;
    frames -= n;
  }
}

}  // namespace rt
