// The built-in data files, compiled into the program. The store finds each
// file by its member name, "Embed_" + item + "_Data" (Embed_Level7Parts_Data);
// the sound players find theirs by the sound's name.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace content {

struct EmbeddedFile {
  std::string_view member;  // "Embed_Level7Parts_Data"
  std::string_view item;    // "Level7Parts"
  // Null in the browser build, whose bytes come in the data package.
  const unsigned char* data;
  std::size_t size;
};

// The store's table: MaterialList0, WorldObject0Parts, Level0Parts..Level63Parts.
std::span<const EmbeddedFile> embeddedFiles();
// The puzzle's start-pose table: Level0Init..Level63Init.
std::span<const EmbeddedFile> levelCompletionData();
// The game's sounds: member "Sound_" + effect name or "Music_Lax", item the
// file's name ("Sound_Snap2.ogg"), bytes Ogg Vorbis.
std::span<const EmbeddedFile> embeddedSounds();
// Either table by member name; nullptr when neither holds it.
const EmbeddedFile* findEmbeddedFile(std::string_view member);

}  // namespace content
