// What an effect player sends: loaded, one play of a run ended and the next
// began, or the whole run done. Neither bubbles nor can be cancelled.
#pragma once

#include <string_view>

#include "runtime/display/events.h"

class SoundSkinEvent : public rt::Event {
 public:
  static constexpr std::string_view SOUND_LOADED = "soundSkinLoaded";
  static constexpr std::string_view SOUND_COMPLETE = "soundSkinComplete";
  static constexpr std::string_view SOUND_LOOP = "soundSkinLoop";
  static constexpr std::string_view SOUND_FADE = "soundSkinFade";  // declared; nothing sends it

  explicit SoundSkinEvent(std::string_view type) : rt::Event(type, false) {}
};
