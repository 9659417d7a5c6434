/*
 * Builds the sound classes for the effects in kEffectTable and for the music from the embedded
 * entries, and holds them in one static set that table() and Music_Lax() read. One builder serves
 * both sources of bytes: the compiled-in data on first use, and the data package when
 * fillFromPackage replaces the set. Fill before taking a table, since a table handed out earlier
 * keeps its old sounds.
 */
#include "game/sound/EmbedSounds.h"

#include <functional>
#include <string>
#include <vector>

#include "content/embedded_content.h"
#include "game/sound/EffectTable.h"
#include "runtime/error.h"

namespace {

struct BuiltInSounds {
  std::shared_ptr<const SoundAssetClass> effects;
  std::shared_ptr<const SoundClass> music;
};

using BytesOf = std::function<std::vector<uint8_t>(const content::EmbeddedFile&)>;

const content::EmbeddedFile* entry(std::string_view member) {
  for (const auto& f : content::embeddedSounds())
    if (f.member == member) return &f;
  throw rt::Error("sound: " + std::string(member) + " is not built in");
}

BuiltInSounds make(const BytesOf& bytesOf) {
  auto effects = std::make_shared<SoundAssetClass>();
  effects->name = "EmbedSounds";
  for (const auto& e : kEffectTable) {
    const std::string member = "Sound_" + std::string(e.name);
    // "ButtonClick" becomes the member "Sound_ButtonClick", with 0.6 in VOLUME under the same key;
    // playAsset looks up both by that full name.
    effects->members.emplace(member, std::make_shared<SoundClass>(member, bytesOf(*entry(member))));
    effects->VOLUME.emplace(member, e.baseVolume);
  }
  auto music = std::make_shared<SoundClass>("Music_Lax", bytesOf(*entry("Music_Lax")));
  return {std::move(effects), std::move(music)};
}

// Natively the bytes are compiled in; in the browser they are empty until
// the data package arrives.
BuiltInSounds& builtIn() {
  static BuiltInSounds sounds = make([](const content::EmbeddedFile& f) {
    return f.data ? std::vector<uint8_t>(f.data, f.data + f.size) : std::vector<uint8_t>{};
  });
  return sounds;
}

}  // namespace

std::shared_ptr<const SoundAssetClass> EmbedSounds::table() { return builtIn().effects; }

const SoundClass& EmbedSounds::Music_Lax() { return *builtIn().music; }

void EmbedSounds::fillFromPackage(const codec::DataPackage& package) {
  BuiltInSounds filled = make([&](const content::EmbeddedFile& f) {
    const codec::DataPackageEntry* found = package.find(f.item);
    if (!found) throw rt::Error("data package: " + std::string(f.item) + " is missing");
    return std::vector<uint8_t>(found->bytes.begin(), found->bytes.end());
  });
  // Reached only when no sound was missing; a throw above leaves the old set whole.
  builtIn() = std::move(filled);
}
