// Level compiler: turns the level sources into the built-in data files.
//   levelc level <slotNN.lvl> <outdir>      LevelNParts.sol and LevelNInit.sol
//   levelc world <outdir> <slotNN.lvl>...   WorldObject0Parts.sol (the template outlines)
//   levelc materials <outdir>               MaterialList0.sol
#include <cstdio>
#include <string>
#include <vector>

#include "levelkit/blob.h"
#include "levelkit/emit.h"
#include "levelkit/level.h"
#include "levelkit/slot.h"

using namespace levelkit;

static int usage() {
  // Returns the exit code for a wrong call, so main can print the help and leave in one statement.
  std::fprintf(stderr,
               "usage: levelc level <slotNN.lvl> <outdir>\n"
               "       levelc world <outdir> <slotNN.lvl>...\n"
               "       levelc materials <outdir>\n");
  return 2;
}

int main(int argc, char** argv) {
  // The first argument picks the command and the count must fit it. A call that matches no command
  // falls through to the usage text at the end.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "level" && args.size() == 3) {
      // The slot number comes from the source's file name and also names the output: slot 7 gives
      // Level7Parts.sol and Level7Init.sol.
      const int slot = slotOfSource(args[1]);
      Level level = buildLevel(readLevelSource(args[1]), slot);
      // buildLevel leaves the start poses at their default, so folding has to come before they are
      // written.
      const FoldReport report = fold(level);
      const std::string base = args[2] + "/Level" + std::to_string(slot);
      writeFile(base + "Parts.sol", encodeBlob(levelPartList(level)));
      writeFile(base + "Init.sol", encodeBlob(levelStartPoses(level)));
      // The overlap share is a fraction: 0.12 is printed as 12%.
      std::printf("slot %d (%s): %zu parts, %.0f%% overlap at the start\n", slot, level.title.c_str(),
                  level.parts.size(), report.overlapShare * 100);
      return 0;
    }
    if (args[0] == "world" && args.size() >= 2) {
      // One prototype for each source, in the order of the arguments; without sources the list
      // stays empty.
      std::vector<Tree> prototypes;
      for (size_t i = 2; i < args.size(); ++i)
        prototypes.push_back(worldObjectPrototype(buildLevel(readLevelSource(args[i]), slotOfSource(args[i]))));
      writeFile(args[1] + "/WorldObject0Parts.sol", encodeBlob(worldObjectFile(prototypes)));
      return 0;
    }
    if (args[0] == "materials" && args.size() == 2) {
      writeFile(args[1] + "/MaterialList0.sol", encodeBlob(materialFile()));
      return 0;
    }
  } catch (const LevelError& e) {
    std::fprintf(stderr, "levelc: %s\n", e.what());
    return 1;
  }
  return usage();
}
