// The two tables of built-in data files. Each entry is a byte buffer found by
// its member name, "Embed_" + item + "_Data"; a save item decodes it in place,
// so each entry is decoded once per run.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/bytes.h"
#include "codec/data_package.h"

class EmbedTable {
 public:
  EmbedTable(std::string className, std::vector<std::pair<std::string, codec::Bytes>> members);

  // The live buffer of that member, or null when the table has none.
  codec::Bytes* getMember(std::string_view member);
  // The table as a class reference prints: "[class EmbedFiles]".
  std::string toText() const { return "[class " + className + "]"; }
  std::vector<std::string> getMemberNames() const;

 private:
  std::string className;
  std::map<std::string, codec::Bytes, std::less<>> members;
};

// The 66 files of the store: MaterialList0, WorldObject0Parts, Level0Parts .. Level63Parts.
class EmbedFiles {
 public:
  EmbedFiles() = delete;
  static EmbedTable& table();
};

// The 64 start-pose files of the puzzle: Level0Init .. Level63Init.
class EmbedLevelCompletionData {
 public:
  EmbedLevelCompletionData() = delete;
  static EmbedTable& table();
};

// The browser edition carries only the files' names; their bytes come in the
// data package, one entry per file (item + ".sol"). Refills both tables from
// it. Throws rt::Error naming the first file the package lacks, leaving both
// tables as they were.
void fillEmbedTablesFromPackage(const codec::DataPackage& package);
