#pragma once

#include <cctype>
#include <string>

#include "level.h"

namespace levelkit {

// A level source is named after its data slot: "slot07.lvl" holds slot 7.
inline int slotOfSource(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() == 10 && base.compare(0, 4, "slot") == 0 && base.compare(6, 4, ".lvl") == 0 &&
      std::isdigit(static_cast<unsigned char>(base[4])) && std::isdigit(static_cast<unsigned char>(base[5])))
    return (base[4] - '0') * 10 + (base[5] - '0');
  throw LevelError(path + ": a level source is named slotNN.lvl after its data slot");
}

}  // namespace levelkit
