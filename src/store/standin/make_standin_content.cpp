// Writes small but valid built-in data files until the level content is
// built: empty part lists, empty start-pose lists and a material file with
// the two puzzle materials. Usage: make_standin_content <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "codec/zlib.h"

namespace {

using codec::Value;

// The folder must already exist, because opening the stream does not create it.
bool write(const std::string& folder, const std::string& item, const Value& root) {
  codec::Bytes blob = codec::encodeBlob(root);
  std::ofstream out(folder + "/" + item + ".sol", std::ios::binary);
  out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  // A failed open leaves the stream false too, so this one test covers both opening and writing.
  return static_cast<bool>(out);
}

// Both materials share these values and differ only in name.
Value material(const char* name) {
  return Value::object({{"name", name},
                        {"density", 1},
                        {"dynamicFriction", 1},
                        {"elasticity", 0},
                        {"rollingFriction", 0.001},
                        {"staticFriction", 2}});
}

}  // namespace

// Exit codes: 2 for a wrong argument count, 1 when a file could not be written, 0 when all were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = write(folder, "MaterialList0",
                  Value::object({{"materialList", Value::array({material("MorvanePart1"),
                                                                material("MorvanePart1_Snap")})}}));
  ok = ok && write(folder, "WorldObject0Parts", Value::object({{"partList", Value::array()}}));
  // Writes a part list and a start-pose list for each index from 0 to 63, so Level0Parts up to
  // Level63Init, 128 files. The test of ok in the loop condition stops at the first failure.
  for (int i = 0; ok && i < 64; ++i) {
    ok = write(folder, "Level" + std::to_string(i) + "Parts", Value::object({{"partList", Value::array()}})) &&
         write(folder, "Level" + std::to_string(i) + "Init", Value::object({{"InitData", Value::array()}}));
  }
  if (!ok) std::fprintf(stderr, "make_standin_content: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
