// Texts of the behaviour parts' save data: id paths split at blanks, host
// paths split at dots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/value.h"

namespace vektparts {

// The ids a part's save data connects it to ("cuid"), an absent one as empty.
inline std::vector<std::string> connectedIDs(const codec::Value& saveData) {
  std::vector<std::string> ids;
  const codec::Value list = saveData.get("cuid");
  if (list.isList())
    for (size_t i = 0; i < list.size(); ++i) ids.push_back(list.get(i).isAbsent() ? "" : list.get(i).toText());
  return ids;
}

// The id at index, empty past either end.
inline std::string idAt(const std::vector<std::string>& ids, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < ids.size() ? ids[static_cast<size_t>(index)] : "";
}

// Every piece between separators, empty ones included.
inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace vektparts
