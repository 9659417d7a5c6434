// Texts of the behaviour parts' save data: id paths split at blanks, host
// paths split at dots.
#pragma once

#include <string>
#include <vector>

namespace vektparts {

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
