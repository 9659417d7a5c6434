// The effect player. Its static side keeps one player per sound name, so a
// sound has at most one channel and playing it again restarts it; a player
// wraps one sound with its channel, start position, play count, volume, pan
// and mute, and repeats the sound itself.
//
// The repetitions are handed to the mixer when a play starts, so they follow
// one another without a gap; the player still counts every finished play and
// sends its events as each one ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/sound/SoundClass.h"
#include "runtime/display/events.h"
#include "runtime/file_loader.h"
#include "runtime/sound.h"

class SoundSkin : public rt::EventDispatcher {
 public:
  // Start positions in milliseconds that skip an encoder's lead-in.
  static inline double PlayHeadMP3_LAME_32Bit = 25;
  static inline double PlayHeadMP3_LAME_64Bit = 51;
  static inline double PlayHeadMP3_LAME_128Bit = 50;

  // Registers the class of sounds that playAsset plays from. Without one,
  // the class registered under "Assets"; throws rt::Error when there is none.
  static bool setAssetClass(std::shared_ptr<const SoundAssetClass> assetClass = nullptr);
  // Plays the sound of that full name from playHead ms, loopCount times (0
  // or less: without end), at its base volume times `volume`, at `pan`.
  static void playAsset(const std::string& soundNameInAssets, double loopCount = 1, bool ignore_enabledAsset = false,
                        double playHead = 51, double volume = 1, double pan = 0);
  static void stopAsset(const std::string& soundNameInAssets);
  static void disablePlayAsset() { _enabledAsset = false; }
  static void enablePlayAsset() { _enabledAsset = true; }

  // The library path: sounds found by the qualified name of a sound class
  // registered with the runtime's registry. Playing a name that still
  // sounds does not restart it.
  static void playLib(const std::string& soundNameInLibrary);
  static void stopLib(const std::string& soundNameInLibrary);
  static void disablePlayLib() { _enabled = false; }
  static void enablePlayLib() { _enabled = true; }
  // A player of the sound class of that name, registered under the name;
  // without such a class it has no sound, stays unregistered and says so.
  static std::shared_ptr<SoundSkin> fromClassName(const std::string& name, int32_t loops = 1, double startTime = 0,
                                                  double volume = 1);
  // The registered player of that name; null, with a trace, when there is none.
  static std::shared_ptr<SoundSkin> getSoundSkinObject(const std::string& soundName);
  // Stops every player and forgets them and the asset class.
  static void resetForTests();

  explicit SoundSkin(std::shared_ptr<rt::Sound> sound = nullptr, int32_t loops = 1, double startTime = 0,
                     double volume = 1);
  ~SoundSkin() override;

  void play();
  void stop();
  void reset() { _loopCount = 0; }
  void togglePlayback();
  // Stops, closes a stream still arriving, and drops the sound.
  void destroy();

  // Streams the sound from an address (a file natively, fetched in the
  // browser), decoding it as it arrives; only for a player with no address
  // and nothing loaded yet. With autoPlay it plays once data has arrived,
  // sounding after bufferSeconds of it. Sends "soundSkinLoaded" when all
  // has arrived. A stream that fails or is no Ogg Vorbis is traced and the
  // player then has no sound. pieceBytes: natively, how much arrives a frame.
  void load(const std::string& address, bool autoPlay = false, double bufferSeconds = 1,
            size_t pieceBytes = 65536);

  double volume() const { return _volume; }
  void setVolume(double v);
  bool mute() const { return _mute; }
  void setMute(bool m);
  void toggleMute() { setMute(!_mute); }
  double pan() const { return _pan; }
  void setPan(double p);
  double position() const;
  void setPosition(double ms);

  bool playing() const { return _channel != nullptr; }
  const std::shared_ptr<rt::Sound>& sound() const { return _sound; }
  double length() const { return _sound ? _sound->lengthMs() : 0; }
  bool loaded() const { return _loaded; }
  // Bytes arrived of all of them; a sound built into the program is there
  // in full.
  double percentLoaded() const;
  double estimatedLength() const;
  double percentPlayback() const;
  void setPercentPlayback(double share) { setPosition(estimatedLength() * share); }

  // How many times the sound plays in a run; 0 or less: without end.
  int32_t loops = 1;

 private:
  void applyTransform();
  void channelRepeated();
  void channelCompleted();
  void streamArrived(const uint8_t* bytes, size_t size, uint64_t loaded, uint64_t total);
  void streamCompleted();
  void streamFailed(const std::string& why);

  static inline bool _enabled = true;
  static inline bool _enabledAsset = true;
  static std::map<std::string, std::shared_ptr<SoundSkin>, std::less<>>& _soundContainer();
  static std::shared_ptr<const SoundAssetClass>& _assets();

  std::shared_ptr<rt::Sound> _sound;
  std::shared_ptr<rt::SoundChannel> _channel;
  int32_t _loopCount = 0;
  double _playhead = 0;
  double _volume = 1;
  double _pan = 0;
  bool _mute = false;
  bool _loaded = false;
  bool _autoPlay = false;
  // Streaming: the address, the bytes so far of all, the decoder and the
  // open stream.
  std::string _address;
  uint64_t _bytesLoaded = 0;
  uint64_t _bytesTotal = 0;
  std::unique_ptr<rt::SoundStreamDecoder> _decoder;
  std::shared_ptr<rt::LoadStream> _stream;
};
