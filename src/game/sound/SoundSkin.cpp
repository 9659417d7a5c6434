/*
 * Plays named sounds through the mixer, either from the registered asset class or from sound
 * classes in the runtime registry, and can stream one from an address. The static calls find or
 * make a player in one shared map and then drive it like any other player. A player sounds while
 * it holds a channel: play() opens one, stop() drops it and keeps the position, and the mixer's
 * callbacks count repeats and clear it at the end. Streamed data passes through a decoder that
 * supplies the sound. play() and load() need a player owned by a shared_ptr.
 */
#include "game/sound/SoundSkin.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/sound/SoundSkinEvent.h"
#include "runtime/display/registry.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "runtime/sound.h"
#include "runtime/trace.h"

// Asset and library players share this map, so one name used on both paths finds the same player.
std::map<std::string, std::shared_ptr<SoundSkin>, std::less<>>& SoundSkin::_soundContainer() {
  static std::map<std::string, std::shared_ptr<SoundSkin>, std::less<>> players;
  return players;
}

std::shared_ptr<const SoundAssetClass>& SoundSkin::_assets() {
  static std::shared_ptr<const SoundAssetClass> assets;
  return assets;
}

bool SoundSkin::setAssetClass(std::shared_ptr<const SoundAssetClass> assetClass) {
  if (!assetClass) assetClass = rt::Registry::global().find<SoundAssetClass>("Assets");
  if (!assetClass)
    throw rt::Error("Error: no sound asset class have been found, setAssetClass(...) before playing assets");
  _assets() = std::move(assetClass);
  return true;
}

void SoundSkin::playAsset(const std::string& name, double loopCount, bool ignore_enabledAsset, double playHead,
                          double volume, double pan) {
  if (!ignore_enabledAsset && !_enabledAsset) return;
  if (!_assets()) setAssetClass();
  const SoundAssetClass& assets = *_assets();
  const auto member = assets.members.find(name);
  if (member == assets.members.end()) {
    rt::trace("sound: " + name + " does not exist");
    return;
  }
  const auto base = assets.VOLUME.find(name);
  const double baseVolume = base == assets.VOLUME.end() ? 1.0 : base->second;
  auto& players = _soundContainer();
  auto found = players.find(name);
  if (found == players.end()) {
    found = players.emplace(name, std::make_shared<SoundSkin>(member->second->create(), rt::toInt32(loopCount), 0,
                                                              baseVolume)).first;
  } else {
    // stop() writes the channel's position into _playhead, so it must come before the new start
    // position is set below; reset() makes the full loopCount count again.
    found->second->stop();
    found->second->reset();
  }
  SoundSkin& player = *found->second;
  // A base volume of 0.7 with a volume of 0.5 plays at 0.35.
  player.setVolume(baseVolume * volume);
  player.loops = rt::toInt32(loopCount);
  player._playhead = playHead;
  player.setPan(pan);
  player.play();
}

void SoundSkin::stopAsset(const std::string& name) {
  const auto found = _soundContainer().find(name);
  if (found != _soundContainer().end()) found->second->stop();
}

std::shared_ptr<SoundSkin> SoundSkin::getSoundSkinObject(const std::string& name) {
  const auto found = _soundContainer().find(name);
  if (found != _soundContainer().end()) return found->second;
  rt::trace("Error: sound " + name + " does not exist");
  return nullptr;
}

// A player already registered under the name is replaced; if nothing else holds the old one, its
// destructor stops its channel.
std::shared_ptr<SoundSkin> SoundSkin::fromClassName(const std::string& name, int32_t loops_, double startTime,
                                                    double volume) {
  const auto soundClass = rt::Registry::global().find<SoundClass>(name);
  auto player = std::make_shared<SoundSkin>(soundClass ? soundClass->create() : nullptr, loops_, startTime, volume);
  player->_loaded = true;  // given a name, found or not
  if (soundClass)
    _soundContainer()[name] = player;
  else
    rt::trace("ERROR: Sound " + name + " does not exist");
  return player;
}

void SoundSkin::playLib(const std::string& name) {
  if (!_enabled) return;
  const auto found = _soundContainer().find(name);
  if (found != _soundContainer().end()) {
    found->second->play();
    return;
  }
  auto player = fromClassName(name);
  // fromClassName registers the player only when the class exists, so the count tells whether it
  // was found.
  if (_soundContainer().count(name)) player->play();
}

void SoundSkin::stopLib(const std::string& name) {
  if (auto player = getSoundSkinObject(name)) player->stop();
}

void SoundSkin::resetForTests() {
  // Stopped one by one, since a player held elsewhere outlives the map and would sound on.
  for (auto& [name, player] : _soundContainer()) player->stop();
  _soundContainer().clear();
  _assets() = nullptr;
  _enabled = true;
  _enabledAsset = true;
}

// _loaded is set from _sound, so _sound must stay declared before it.
SoundSkin::SoundSkin(std::shared_ptr<rt::Sound> sound, int32_t loops_, double startTime, double volume)
    : loops(loops_), _sound(std::move(sound)), _playhead(startTime), _volume(volume), _loaded(_sound != nullptr) {}

SoundSkin::~SoundSkin() {
  if (_channel) _channel->stop();
  if (_stream) _stream->close();
}

void SoundSkin::play() {
  if (_channel || percentLoaded() <= 0) return;
  // Every play of the run that is still to come, handed over at once.
  const int32_t plays = loops <= 0 ? std::numeric_limits<int32_t>::max() : std::max(loops - _loopCount, 1);
  // With loops at 3 and one repeat counted, a stopped player resumes with 2 plays.
  _channel = rt::soundMixer().play(_sound, _playhead, plays, {_mute ? 0 : _volume, _pan});
  if (!_channel) return;
  // The registry keeps the player; a player dropped meanwhile hears nothing.
  std::weak_ptr<SoundSkin> self = std::static_pointer_cast<SoundSkin>(shared_from_this());
  _channel->setOnRepeat([self] {
    if (auto p = self.lock()) p->channelRepeated();
  });
  _channel->setOnComplete([self] {
    if (auto p = self.lock()) p->channelCompleted();
  });
}

void SoundSkin::channelRepeated() {
  ++_loopCount;
  SoundSkinEvent e(SoundSkinEvent::SOUND_LOOP);
  dispatchEvent(e);
}

void SoundSkin::channelCompleted() {
  // Cleared before the event goes out, so a listener sees the player as stopped and may call
  // play() again at once.
  _channel = nullptr;
  _loopCount = 0;
  SoundSkinEvent e(SoundSkinEvent::SOUND_COMPLETE);
  dispatchEvent(e);
}

void SoundSkin::stop() {
  if (!_channel) return;
  _playhead = _channel->positionMs();
  _channel->stop();
  _channel = nullptr;
}

void SoundSkin::togglePlayback() {
  if (playing())
    stop();
  else
    play();
}

void SoundSkin::destroy() {
  stop();
  if (_stream && !_loaded) _stream->close();
  _stream = nullptr;
  // Without a decoder, data or completion calls that still come in return at once.
  _decoder = nullptr;
  _channel = nullptr;
  _sound = nullptr;
}

namespace {

// a / b, and 0 where that is not a number (nothing of nothing).
double shareOf(double a, double b) {
  const double share = b != 0 ? a / b : 0;
  return std::isfinite(share) ? share : 0;
}

}  // namespace

double SoundSkin::percentLoaded() const {
  // The result runs from 0 to 1; a player without an address either has its sound in full or has
  // none.
  if (_address.empty()) return _sound ? 1 : 0;
  return shareOf(static_cast<double>(_bytesLoaded), static_cast<double>(_bytesTotal));
}

// With a quarter of the bytes in and a length of 10000 ms so far, the estimate is 10000 / 0.25 =
// 40000 ms.
double SoundSkin::estimatedLength() const { return _loaded ? length() : shareOf(length(), percentLoaded()); }

void SoundSkin::load(const std::string& address, bool autoPlay, double bufferSeconds, size_t pieceBytes) {
  // _address is never cleared, so a player that has streamed cannot load again, even after a
  // failure or destroy().
  if (!_address.empty() || percentLoaded() > 0) return;
  _address = address;
  _autoPlay = autoPlay;
  // 0.5 gives 500 ms, a negative value gives 0, and NaN or infinity falls back to 1000.
  const double bufferMs = std::isfinite(bufferSeconds) ? std::max(bufferSeconds, 0.0) * 1000 : 1000;
  _decoder = std::make_unique<rt::SoundStreamDecoder>(bufferMs);
  // The callbacks hold the player weakly, so an open stream does not keep a dropped player alive.
  std::weak_ptr<SoundSkin> self = std::static_pointer_cast<SoundSkin>(shared_from_this());
  rt::StreamCallbacks callbacks;
  callbacks.onData = [self](const uint8_t* bytes, size_t size, uint64_t loaded, uint64_t total) {
    if (auto p = self.lock()) p->streamArrived(bytes, size, loaded, total);
  };
  callbacks.onComplete = [self] {
    if (auto p = self.lock()) p->streamCompleted();
  };
  callbacks.onFailed = [self](const std::string&, const std::string& why) {
    if (auto p = self.lock()) p->streamFailed(why);
  };
  _stream = rt::streamFile(address, std::move(callbacks), pieceBytes);
}

void SoundSkin::streamArrived(const uint8_t* bytes, size_t size, uint64_t loaded, uint64_t total) {
  if (!_decoder) return;
  _bytesLoaded = loaded;
  // A total below what has arrived is raised to it, so the share never passes 1: 500 bytes of 0
  // count as 500 of 500.
  _bytesTotal = std::max(total, loaded);
  if (!_decoder->feed(bytes, size)) return streamFailed(_decoder->error());
  if (!_sound) _sound = _decoder->sound();
  // Progress is watched only until the player plays.
  if (_autoPlay) {
    play();
    // Cleared only once a channel is open; otherwise the next piece tries again.
    if (playing()) _autoPlay = false;
  }
}

void SoundSkin::streamCompleted() {
  if (!_decoder) return;
  if (!_decoder->finish()) return streamFailed(_decoder->error());
  if (!_sound) _sound = _decoder->sound();
  _decoder = nullptr;
  _stream = nullptr;
  _bytesTotal = _bytesLoaded;
  _loaded = true;
  if (_autoPlay) {
    play();
    if (playing()) _autoPlay = false;
  }
  SoundSkinEvent e(SoundSkinEvent::SOUND_LOADED);
  dispatchEvent(e);
}

void SoundSkin::streamFailed(const std::string& why) {
  rt::trace("sound: " + _address + ": " + why);
  if (_channel) {
    _channel->stop();
    _channel = nullptr;
  }
  if (_stream) _stream->close();
  _stream = nullptr;
  _decoder = nullptr;
  _sound = nullptr;
  _autoPlay = false;
}

void SoundSkin::applyTransform() {
  // Muting sends 0 but leaves _volume alone, so unmuting brings the old level back.
  if (_channel) _channel->setTransform({_mute ? 0 : _volume, _pan});
}

void SoundSkin::setVolume(double v) {
  _volume = v;
  applyTransform();
}

void SoundSkin::setMute(bool m) {
  _mute = m;
  applyTransform();
}

void SoundSkin::setPan(double p) {
  // std::clamp would let NaN through, so it is turned into 0 first.
  _pan = std::isnan(p) ? 0 : std::clamp(p, -1.0, 1.0);
  applyTransform();
}

double SoundSkin::percentPlayback() const { return shareOf(position(), estimatedLength()); }

double SoundSkin::position() const { return _channel ? _channel->positionMs() : _playhead; }

void SoundSkin::setPosition(double ms) {
  const bool wasPlaying = playing();
  // stop() overwrites _playhead, so it comes before the new position is set; it leaves _loopCount
  // alone, so the run goes on with the plays still due.
  stop();
  _playhead = std::clamp(std::isnan(ms) ? 0 : ms, 0.0, length());
  if (wasPlaying) play();
}
