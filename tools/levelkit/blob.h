// The stored encoding of a data file (the codec's blob: the root value in
// AMF3, then zlib), read and written as data trees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emit.h"

namespace levelkit {

std::vector<uint8_t> encodeBlob(const Tree& root);
// Throws LevelError naming `what` when the bytes are not one stored value.
Tree decodeBlob(const std::vector<uint8_t>& bytes, const std::string& what);

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace levelkit
