// The effect table: the fifteen effects built into the program, "Sound_" +
// effect name, with their base volumes in VOLUME; and the music's data.
#pragma once

#include <memory>

#include "codec/data_package.h"
#include "game/sound/SoundClass.h"

class EmbedSounds {
 public:
  EmbedSounds() = delete;

  // The table as the effect player takes it.
  static std::shared_ptr<const SoundAssetClass> table();
  // The music track's sound, "Music_Lax".
  static const SoundClass& Music_Lax();

  // The browser edition carries only the sounds' names; their bytes come in
  // the data package (file name + ".ogg"). Throws rt::Error naming the first
  // sound the package lacks, leaving the sounds as they were.
  static void fillFromPackage(const codec::DataPackage& package);
};
