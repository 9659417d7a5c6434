// Content validator: checks every built-in data file in a folder and, when
// all is well, touches the stamp file the build waits for.
//   levelcheck <dir> [<stamp>]
#include <cstdio>
#include <fstream>
#include <string>

#include "levelkit/validate.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: levelcheck <dir> [<stamp>]\n");
    return 2;
  }
  std::vector<std::string> problems;
  const auto items = levelkit::readContent(argv[1], problems);
  if (problems.empty()) problems = levelkit::validateContent(items);
  for (const auto& p : problems) std::fprintf(stderr, "levelcheck: %s\n", p.c_str());
  if (!problems.empty()) {
    std::fprintf(stderr, "levelcheck: %zu problems\n", problems.size());
    return 1;
  }
  if (argc == 3) std::ofstream(argv[2], std::ios::trunc) << "ok\n";
  return 0;
}
