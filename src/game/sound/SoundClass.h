// A sound built into the program: its Ogg Vorbis bytes, opened on first
// use. Every instance shares the one sound and its decoded samples, which
// never change (a long one decodes as it plays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/sound.h"

class SoundClass {
 public:
  SoundClass(std::string name, std::vector<uint8_t> bytes)
      : name_(std::move(name)), bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}
  // A class over samples made in the program (tests, generated sounds).
  SoundClass(std::string name, std::shared_ptr<rt::Sound> sound) : name_(std::move(name)), decoded_(std::move(sound)) {}

  // A new instance of the sound; null, with a trace, when its data does not
  // decode (the players then play nothing).
  std::shared_ptr<rt::Sound> create() const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::shared_ptr<const std::vector<uint8_t>> bytes_;  // shared with the sound, which reads them in place
  mutable std::shared_ptr<rt::Sound> decoded_;
  mutable bool failed_ = false;
};

// A class of sounds as the effect player takes it: one sound class per full
// sound name, and each name's base volume in VOLUME.
struct SoundAssetClass {
  std::string name;
  std::map<std::string, std::shared_ptr<const SoundClass>, std::less<>> members;
  std::map<std::string, double, std::less<>> VOLUME;
};
