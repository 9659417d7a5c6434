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

// Where a sound's blocks come from.
struct Sound::Source {
  virtual ~Source() = default;
  virtual std::shared_ptr<const Block> block(size_t frame) = 0;
  virtual size_t heldBytes() = 0;
  // For a sound still arriving.
  virtual void append(const int16_t*, size_t, size_t, int) {}
};

namespace {

using Block = Sound::Block;

// The whole sound in one block, made on first use.
struct WholeSource : Sound::Source {
  explicit WholeSource(std::shared_ptr<Block> all) : whole(std::move(all)) {}
  explicit WholeSource(std::function<std::shared_ptr<Block>()> make) : maker(std::move(make)) {}
  std::shared_ptr<const Block> block(size_t) override {
    std::lock_guard<std::mutex> g(lock);
    if (!whole) whole = maker();
    maker = nullptr;
    return whole;
  }
  size_t heldBytes() override {
    std::lock_guard<std::mutex> g(lock);
    return whole ? whole->samples.size() * sizeof(int16_t) : 0;
  }
  std::mutex lock;
  std::shared_ptr<Block> whole;
  std::function<std::shared_ptr<Block>()> maker;
};

// A sound still arriving: blocks appended, all kept.
struct ArrivingSource : Sound::Source {
  std::shared_ptr<const Block> block(size_t frame) override {
    std::lock_guard<std::mutex> g(lock);
    const size_t i = frame / Sound::kBlockFrames;
    return i < blocks.size() ? blocks[i] : nullptr;
  }
  size_t heldBytes() override {
    std::lock_guard<std::mutex> g(lock);
    size_t total = 0;
    for (const auto& b : blocks) total += b->samples.size() * sizeof(int16_t);
    return total;
  }
  // Frames [done, done + n) arrive; the mixer reads only below done, so
  // filling the rest of the last block under its feet is safe.
  void append(const int16_t* interleaved, size_t n, size_t done, int channels) override {
    const size_t ch = static_cast<size_t>(channels);
    while (n > 0) {
      const size_t within = done % Sound::kBlockFrames;
      std::shared_ptr<Block> last;
      {
        std::lock_guard<std::mutex> g(lock);
        if (within == 0) {
          auto fresh = std::make_shared<Block>();
          fresh->first = done;
          fresh->count = Sound::kBlockFrames;
          fresh->samples.resize(Sound::kBlockFrames * ch);
          blocks.push_back(fresh);
        }
        last = blocks.back();
      }
      const size_t take = std::min(n, Sound::kBlockFrames - within);
      std::copy(interleaved, interleaved + take * ch, last->samples.begin() + static_cast<std::ptrdiff_t>(within * ch));
      interleaved += take * ch;
      done += take;
      n -= take;
    }
  }
  std::mutex lock;
  std::vector<std::shared_ptr<Block>> blocks;
};

}  // namespace

namespace {

// Every sound alive, for the memory report.
struct LiveSounds {
  std::mutex lock;
  std::vector<const Sound*> sounds;
};
LiveSounds& liveSounds() {
  static LiveSounds* live = new LiveSounds;  // outlives the sounds held in statics
  return *live;
}

}  // namespace

Sound::Sound(std::unique_ptr<Source> source, size_t frames, int channels, int rate, bool complete, double bufferMs)
    : source_(std::move(source)),
      frames_(frames),
      complete_(complete),
      channels_(channels),
      rate_(rate),
      bufferMs_(bufferMs) {
  LiveSounds& live = liveSounds();
  std::lock_guard<std::mutex> hold(live.lock);
  live.sounds.push_back(this);
}

Sound::~Sound() {
  LiveSounds& live = liveSounds();
  std::lock_guard<std::mutex> hold(live.lock);
  std::erase(live.sounds, this);
}

uint64_t Sound::liveDecodedBytes() {
  LiveSounds& live = liveSounds();
  std::lock_guard<std::mutex> hold(live.lock);
  uint64_t total = 0;
  for (const Sound* sound : live.sounds) total += sound->heldBytes();
  return total;
}

std::shared_ptr<const Sound::Block> Sound::block(size_t frame) const { return source_->block(frame); }

size_t Sound::heldBytes() const { return source_->heldBytes(); }

std::vector<int16_t> Sound::samples() const {
  std::vector<int16_t> all;
  const size_t n = frames(), ch = static_cast<size_t>(channels_);
  all.reserve(n * ch);
  for (size_t f = 0; f < n;) {
    const auto b = block(f);
    if (!b || f < b->first || f >= b->first + b->count) break;
    const size_t upTo = std::min(n, b->first + b->count);
    all.insert(all.end(), b->samples.begin() + static_cast<std::ptrdiff_t>((f - b->first) * ch),
               b->samples.begin() + static_cast<std::ptrdiff_t>((upTo - b->first) * ch));
    f = upTo;
  }
  all.resize(n * ch);
  return all;
}

void Sound::append(const int16_t* interleaved, size_t n) {
  source_->append(interleaved, n, frames(), channels_);
  frames_.store(frames() + n, std::memory_order_release);
}

void Sound::markComplete() { complete_.store(true, std::memory_order_release); }

std::shared_ptr<Sound> Sound::fromPcm16(std::vector<int16_t> interleaved, int channels, int sampleRate) {
  if (channels != 1 && channels != 2) throw Error("sound: only mono and stereo sounds are supported");
  if (sampleRate <= 0 || sampleRate > 384000) throw Error("sound: bad sample rate");
  interleaved.resize(interleaved.size() - interleaved.size() % static_cast<size_t>(channels));
  auto all = std::make_shared<Block>();
  all->count = interleaved.size() / static_cast<size_t>(channels);
  all->samples = std::move(interleaved);
  const size_t frames = all->count;
  return std::make_shared<Sound>(std::make_unique<WholeSource>(std::move(all)), frames, channels, sampleRate, true);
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

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

VorbisHandle openVorbis(const Bytes& bytes) {
  int error = 0;
  return VorbisHandle(stb_vorbis_open_memory(bytes->data(), static_cast<int>(bytes->size()), &error, nullptr));
}

// Decodes up to `frames` frames into `out`; the frames a stream lacks stay
// silent. Gives the frames decoded.
size_t decodeInto(stb_vorbis* v, int channels, int16_t* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    const int most = static_cast<int>(std::min<size_t>((frames - done) * static_cast<size_t>(channels), 1 << 20));
    const int got = stb_vorbis_get_samples_short_interleaved(v, channels, out + done * static_cast<size_t>(channels),
                                                             most);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// A long Vorbis sound: blocks decoded as they are asked for, the last few
// kept. Playing on decodes the next block straight from where the decoder
// stands; a jump (a start deep in, the loop back to 0) seeks first.
struct VorbisBlockSource : Sound::Source {
  VorbisBlockSource(Bytes data, VorbisHandle v, size_t n, int ch) : bytes(std::move(data)), vorbis(std::move(v)), frames(n), channels(ch) {}
  std::shared_ptr<const Block> block(size_t frame) override {
    std::lock_guard<std::mutex> g(lock);
    const size_t first = frame / Sound::kBlockFrames * Sound::kBlockFrames;
    for (size_t i = 0; i < held.size(); ++i)
      if (held[i]->first == first) {
        std::rotate(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(i), held.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return held.front();
      }
    auto fresh = std::make_shared<Block>();
    fresh->first = first;
    fresh->count = std::min(Sound::kBlockFrames, frames - std::min(first, frames));
    fresh->samples.assign(fresh->count * static_cast<size_t>(channels), 0);
    if (cursor != first) {
      const bool sought = first == 0 ? stb_vorbis_seek_start(vorbis.get()) != 0
                                     : stb_vorbis_seek(vorbis.get(), static_cast<unsigned>(first)) != 0;
      cursor = sought ? first : frames;  // a stream that cannot seek there gives silence
    }
    if (cursor == first) cursor += decodeInto(vorbis.get(), channels, fresh->samples.data(), fresh->count);
    if (cursor != first + fresh->count) cursor = frames + 1;  // ended early: seek next time
    held.insert(held.begin(), fresh);
    if (held.size() > Sound::kHeldBlocks) held.pop_back();
    return fresh;
  }
  size_t heldBytes() override {
    std::lock_guard<std::mutex> g(lock);
    size_t total = 0;
    for (const auto& b : held) total += b->samples.size() * sizeof(int16_t);
    return total;
  }
  Bytes bytes;  // the stream, which the decoder reads in place
  VorbisHandle vorbis;
  size_t frames;
  int channels;
  std::mutex lock;
  size_t cursor = 0;
  std::vector<std::shared_ptr<Block>> held;  // most recently used first
};

}  // namespace

std::shared_ptr<Sound> Sound::fromOggVorbis(const uint8_t* bytes, size_t size) {
  return fromOggVorbis(std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size));
}

std::shared_ptr<Sound> Sound::fromOggVorbis(Bytes bytes) {
  if (!bytes || bytes->empty() || bytes->size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw Error("sound: not an Ogg Vorbis stream");
  VorbisHandle vorbis = openVorbis(bytes);
  if (!vorbis) throw Error("sound: not an Ogg Vorbis stream");
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  const int channels = info.channels;
  const int rate = static_cast<int>(std::min<unsigned>(info.sample_rate, 1u << 30));
  if (channels != 1 && channels != 2) throw Error("sound: only mono and stereo sounds are supported");
  if (rate <= 0 || rate > 384000) throw Error("sound: bad sample rate");
  const unsigned length = stb_vorbis_stream_length_in_samples(vorbis.get());
  if (length > 0 && length != 0xffffffffu && length <= kLongestStreamedSeconds * rate) {
    if (length > kStreamedFromSeconds * rate)
      return std::make_shared<Sound>(std::make_unique<VorbisBlockSource>(bytes, std::move(vorbis), length, channels),
                                     length, channels, rate, true);
    // Short: decoded whole when first played, and kept for every replay.
    auto decoder = std::make_shared<VorbisHandle>(std::move(vorbis));
    auto make = [bytes, decoder, length, channels] {
      auto all = std::make_shared<Block>();
      all->count = length;
      all->samples.assign(static_cast<size_t>(length) * static_cast<size_t>(channels), 0);
      decodeInto(decoder->get(), channels, all->samples.data(), length);
      decoder->reset();
      return all;
    };
    return std::make_shared<Sound>(std::make_unique<WholeSource>(std::move(make)), length, channels, rate, true);
  }
  // No usable length: decode it all now, for what it holds.
  std::vector<int16_t> samples;
  std::vector<short> block(static_cast<size_t>(channels) * 4096);
  for (;;) {
    const size_t got = decodeInto(vorbis.get(), channels, block.data(), 4096);
    if (got == 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got) * channels);
  }
  return fromPcm16(std::move(samples), channels, rate);
}

// --- sounds that arrive as they decode --------------------------------------

namespace {

// Bytes held back before the decoder takes them: far more than an Ogg page
// (the largest is under 64 KB), so a stream that never decodes is refused.
constexpr size_t kMostPendingBytes = size_t{1} << 20;

}  // namespace

struct SoundStreamDecoder::State {
  std::vector<uint8_t> pending;  // bytes the decoder has not taken yet
  size_t taken = 0;              // of pending, already taken
  VorbisHandle vorbis;
  bool failed = false;
  std::vector<int16_t> scratch;
};

SoundStreamDecoder::SoundStreamDecoder(double bufferMs) : state_(std::make_unique<State>()), bufferMs_(bufferMs) {}

SoundStreamDecoder::~SoundStreamDecoder() = default;

bool SoundStreamDecoder::fail(std::string why) {
  state_->failed = true;
  state_->vorbis.reset();
  state_->pending = {};
  sound_ = nullptr;
  error_ = std::move(why);
  return false;
}

bool SoundStreamDecoder::feed(const uint8_t* bytes, size_t size) {
  State& st = *state_;
  if (st.failed) return false;
  st.pending.erase(st.pending.begin(), st.pending.begin() + static_cast<std::ptrdiff_t>(st.taken));
  st.taken = 0;
  st.pending.insert(st.pending.end(), bytes, bytes + size);
  const auto left = [&] { return static_cast<int>(std::min<size_t>(st.pending.size() - st.taken, 1 << 30)); };
  if (!st.vorbis) {
    int used = 0, error = 0;
    st.vorbis.reset(stb_vorbis_open_pushdata(st.pending.data(), left(), &used, &error, nullptr));
    if (!st.vorbis) {
      if (error != VORBIS_need_more_data || st.pending.size() > kMostPendingBytes)
        return fail("not an Ogg Vorbis stream");
      return true;
    }
    st.taken = static_cast<size_t>(used);
    const stb_vorbis_info info = stb_vorbis_get_info(st.vorbis.get());
    if (info.channels != 1 && info.channels != 2) return fail("only mono and stereo sounds are supported");
    if (info.sample_rate == 0 || info.sample_rate > 384000) return fail("bad sample rate");
    sound_ = std::make_shared<Sound>(std::make_unique<ArrivingSource>(), 0, info.channels,
                                     static_cast<int>(info.sample_rate), false, bufferMs_);
  }
  const int channels = sound_->channels();
  for (;;) {
    int ch = 0, samples = 0;
    float** output = nullptr;
    const int used = stb_vorbis_decode_frame_pushdata(st.vorbis.get(), st.pending.data() + st.taken, left(), &ch,
                                                      &output, &samples);
    if (used == 0) break;  // the next frame has not arrived whole
    st.taken += static_cast<size_t>(used);
    if (samples <= 0 || !output) continue;
    st.scratch.resize(static_cast<size_t>(samples) * static_cast<size_t>(channels));
    for (int i = 0; i < samples; ++i)
      for (int c = 0; c < channels; ++c) {
        const float v = output[std::min(c, ch - 1)][i] * 32768.0f;
        st.scratch[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
            static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
      }
    sound_->append(st.scratch.data(), static_cast<size_t>(samples));
  }
  if (st.pending.size() - st.taken > kMostPendingBytes) return fail("not an Ogg Vorbis stream");
  return true;
}

bool SoundStreamDecoder::finish() {
  if (state_->failed) return false;
  if (!sound_) return fail("not an Ogg Vorbis stream");
  state_->vorbis.reset();
  state_->pending = {};
  sound_->markComplete();
  return true;
}

// --- voices ----------------------------------------------------------------

// A playing sound as the mixer sees it. Guarded by the mixer's lock except
// the callbacks, which only the frame loop touches.
struct Voice {
  std::shared_ptr<Sound> sound;
  double position = 0;    // in source frames
  double repeatFrame = 0;  // where each loop after the first begins
  int playsLeft = 1;
  int repeatsUnreported = 0;
  SoundTransform transform;
  bool active = true;
  bool stopped = false;
  bool fadingOut = false;  // a stopped channel's tail
  bool waiting = false;    // at the end of what has arrived of its sound
  // The level heard, ramping to the target over rampLeft output frames.
  float gainL = 0, gainR = 0, targetL = 0, targetR = 0;
  int rampLeft = 0;
  bool levelSet = false;
  // The blocks read last (two, for a read across a block's edge).
  std::shared_ptr<const Sound::Block> blocks[2];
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
      // What is heard fades out on a copy; the channel keeps its position.
      if (mixer_->rampMs_ > 0 && (voice_->gainL != 0 || voice_->gainR != 0)) {
        auto tail = std::make_shared<Voice>(*voice_);
        tail->active = true;
        tail->stopped = false;
        tail->fadingOut = true;
        tail->levelSet = true;
        tail->repeatsUnreported = 0;
        tail->onComplete = nullptr;  // a tail reports nothing
        tail->onRepeat = nullptr;
        mixer_->tails_.push_back(std::move(tail));
      }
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
  voice->waiting = !sound->complete();
  // The block it starts in, decoded here rather than on the audio side
  // under the mixer's lock.
  if (voice->position < frames) voice->blocks[0] = sound->block(static_cast<size_t>(voice->position));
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
    tails_.clear();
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

void Mixer::setRampMs(double ms) {
  std::lock_guard<std::mutex> g(lock_);
  rampMs_ = std::isfinite(ms) ? std::clamp(ms, 0.0, 100.0) : kDefaultRampMs;
}

double Mixer::rampMs() const {
  std::lock_guard<std::mutex> g(lock_);
  return rampMs_;
}

namespace {

// Left and right gains for a volume and pan.
void gains(const SoundTransform& t, float& left, float& right) {
  double pan = std::clamp(std::isfinite(t.pan) ? t.pan : 0.0, -1.0, 1.0);
  double volume = std::isfinite(t.volume) ? std::max(t.volume, 0.0) : 0.0;
  left = static_cast<float>(volume * (pan > 0 ? 1 - pan : 1));
  right = static_cast<float>(volume * (pan < 0 ? 1 + pan : 1));
}

// Frame k of the voice's sound, from the blocks it holds or a new one.
const int16_t* frameAt(Voice& v, size_t k, size_t channels) {
  for (auto& b : v.blocks)
    if (b && k >= b->first && k < b->first + b->count) return b->samples.data() + (k - b->first) * channels;
  v.blocks[1] = std::move(v.blocks[0]);
  v.blocks[0] = v.sound->block(k);
  const auto& b = v.blocks[0];
  if (!b || k < b->first || k >= b->first + b->count) {
    static const int16_t kSilence[2] = {0, 0};
    return kSilence;
  }
  return b->samples.data() + (k - b->first) * channels;
}

}  // namespace

// Adds one voice into the buffer; true when it has ended.
bool Mixer::mixVoice(Voice& v, float* out, int frames, int sampleRate, bool report,
                     const std::shared_ptr<Voice>& self) {
  const Sound& s = *v.sound;
  const size_t n = s.frames();
  const bool complete = s.complete();
  const double end = static_cast<double>(n);
  const double step = static_cast<double>(s.sampleRate()) / sampleRate;
  const size_t ch = static_cast<size_t>(s.channels());
  const int ramp = static_cast<int>(std::lround(rampMs_ * sampleRate / 1000.0));
  float tl = 0, tr = 0;
  if (!v.fadingOut) gains(v.transform, tl, tr);
  if (!v.levelSet || tl != v.targetL || tr != v.targetR) {
    v.levelSet = true;
    v.targetL = tl;
    v.targetR = tr;
    v.rampLeft = ramp;
  }
  if (v.rampLeft <= 0) {
    v.gainL = v.targetL;
    v.gainR = v.targetR;
  }
  // A sound still arriving holds until its buffer has come in.
  if (v.waiting) {
    const double buffered = s.bufferMs() * s.sampleRate() / 1000.0;
    if (!complete && end < v.position + buffered) return false;
    v.waiting = false;
  }
  constexpr float kScale = 1.0f / 32768.0f;
  for (int i = 0; i < frames; ++i) {
    while (v.position >= end) {
      if (!complete) {
        v.waiting = true;
        return false;
      }
      if (v.playsLeft > 1 && end > v.repeatFrame) {
        --v.playsLeft;
        v.position = v.repeatFrame + (v.position - end);
        if (report && v.repeatsUnreported++ == 0) repeated_.push_back(self);
      } else {
        v.position = end;
        return true;
      }
    }
    if (v.rampLeft > 0) {
      v.gainL += (v.targetL - v.gainL) / static_cast<float>(v.rampLeft);
      v.gainR += (v.targetR - v.gainR) / static_cast<float>(v.rampLeft);
      if (--v.rampLeft == 0) {
        v.gainL = v.targetL;
        v.gainR = v.targetR;
      }
    } else if (v.fadingOut) {
      return true;  // faded out
    }
    // Linear interpolation between neighbouring frames.
    const size_t k = static_cast<size_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(k));
    const size_t k1 = k + 1 < n ? k + 1 : k;
    const int16_t* a = frameAt(v, k, ch);
    const int16_t* b = frameAt(v, k1, ch);
    float l, r;
    if (ch == 1) {
      l = r = (a[0] + (b[0] - a[0]) * frac) * kScale;
    } else {
      l = (a[0] + (b[0] - a[0]) * frac) * kScale;
      r = (a[1] + (b[1] - a[1]) * frac) * kScale;
    }
    out[2 * i] += l * v.gainL;
    out[2 * i + 1] += r * v.gainR;
    v.position += step;
  }
  if (v.position >= end && complete && v.playsLeft <= 1) {
    v.position = end;
    return true;
  }
  return v.fadingOut && v.rampLeft <= 0;
}

void Mixer::mix(float* out, int frames, int sampleRate) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  if (frames <= 0 || sampleRate <= 0) return;
  std::lock_guard<std::mutex> g(lock_);
  for (size_t vi = 0; vi < voices_.size();) {
    if (mixVoice(*voices_[vi], out, frames, sampleRate, true, voices_[vi])) {
      voices_[vi]->active = false;
      finished_.push_back(voices_[vi]);
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(vi));
    } else {
      ++vi;
    }
  }
  std::erase_if(tails_, [&](const std::shared_ptr<Voice>& t) { return mixVoice(*t, out, frames, sampleRate, false, t); });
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
