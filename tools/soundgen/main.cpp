// soundgen <out-dir>: renders the game's effects and music and writes them as
// Ogg Vorbis files, "Sound_" + effect name + ".ogg" and "Music_Lax.ogg".
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "soundgen/effects.h"
#include "soundgen/music.h"
#include "soundgen/vorbis_writer.h"

namespace {

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written aside and renamed, so a failed run leaves no half file that looks done.
  const std::string part = path + ".part" + std::to_string(::getpid());
  {
    std::ofstream f(part, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("soundgen: cannot write " + part);
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) throw std::runtime_error("soundgen: cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <out-dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    size_t total = 0;
    for (const auto& effect : soundgen::renderEffects()) {
      auto bytes = soundgen::encodeVorbis({&effect.samples}, 0.4f);
      total += bytes.size();
      writeFile(dir + "/Sound_" + effect.name + ".ogg", bytes);
    }
    const soundgen::Stereo music = soundgen::renderMusic();
    auto bytes = soundgen::encodeVorbis({&music.left, &music.right}, 0.3f);
    total += bytes.size();
    writeFile(dir + "/Music_Lax.ogg", bytes);
    std::printf("soundgen: %zu bytes of sound in %s\n", total, dir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
