// Packs files into one data package (codec/data_package.h), each under its
// file name, in the order given.
//   datapack <out> <file>...
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/data_package.h"

namespace fs = std::filesystem;

// Exits with 2 for a wrong call, 1 when reading, packing or writing fails and 0 on success, so a
// build step can rely on the code.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: datapack <out> <file>...\n");
    return 2;
  }
  try {
    std::vector<std::string> names;
    std::vector<codec::Bytes> contents;
    for (int i = 2; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      // The folder is dropped: art/a.bin is stored as a.bin. Inputs from different folders
      // therefore need different file names to be told apart in the package.
      names.push_back(fs::path(argv[i]).filename().string());
    }
    std::vector<codec::DataPackageEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], contents[i]});
    const codec::Bytes package = codec::writeDataPackage(entries);

    // Written beside the target and renamed, so a failed run leaves no half package.
    const std::string out = argv[1], temporary = out + ".tmp";
    {
      // The inner block ends the stream's life, so the file is closed before it is renamed.
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
      // Buffered bytes are pushed out here, so that a failing write stops the run before the
      // rename replaces the target.
      if (!file.flush()) throw std::runtime_error("cannot write " + temporary);
    }
    fs::rename(temporary, out);
    std::printf("datapack: %zu files, %zu bytes in %s\n", entries.size(), package.size(), out.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datapack: %s\n", e.what());
    return 1;
  }
}
