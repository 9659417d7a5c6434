// Stand-in for the content build's header of the same name, with the same
// interface: the built-in data files compiled into the program.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace content {

struct EmbeddedFile {
  std::string_view member;  // "Embed_Level7Parts_Data"
  std::string_view item;    // "Level7Parts"
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedFile> embeddedFiles();
std::span<const EmbeddedFile> levelCompletionData();

}  // namespace content
