#include "blob.h"

#include <fstream>
#include <iterator>

namespace levelkit {

// Interim form until the codec's AMF3 writer is in: JSON text.
std::vector<uint8_t> encodeBlob(const Tree& root) {
  const std::string text = root.dump();
  return {text.begin(), text.end()};
}

Tree decodeBlob(const std::vector<uint8_t>& bytes, const std::string& what) {
  try {
    return Tree::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    throw LevelError(what + ": does not decode: " + e.what());
  }
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LevelError(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw LevelError(path + ": cannot be written");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) throw LevelError(path + ": cannot be written");
}

}  // namespace levelkit
