// The built-in content as the build made it: every file decodes and passes
// every rule, the embedded tables and the data package hold exactly the 130
// items, and compiling is deterministic.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "codec/data_package.h"
#include "runtime/display/font.h"
#include "content/embedded_content.h"
#include "levelkit/blob.h"
#include "levelkit/emit.h"
#include "levelkit/level.h"
#include "levelkit/validate.h"

using namespace levelkit;

TEST(BuiltInContent, EveryFileDecodesAndPassesEveryRule) {
  std::vector<std::string> problems;
  const auto items = readContent(MORVANIS_CONTENT_GENERATED_DIR, problems);
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(problems.empty()) << problems.front();
  problems = validateContent(items);
  // Each problem is reported as a failure of its own, so one run shows them all.
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(BuiltInContent, EmbeddedTablesHoldExactlyTheItems) {
  const auto store = content::embeddedFiles();
  const auto init = content::levelCompletionData();
  const auto storeNames = storeItemNames();
  const auto initNames = startPoseItemNames();
  // 66 stored items and 64 start poses make up the 130. The sizes are asserted first because the
  // loops below index by them.
  ASSERT_EQ(store.size(), 66u);
  ASSERT_EQ(init.size(), 64u);
  for (size_t i = 0; i < store.size(); ++i) {
    EXPECT_EQ(store[i].item, storeNames[i]);
    EXPECT_EQ(store[i].member, "Embed_" + storeNames[i] + "_Data");
  }
  for (size_t i = 0; i < init.size(); ++i) EXPECT_EQ(init[i].item, initNames[i]);
  // The bytes are the generated files' bytes.
  for (const auto* table : {&store, &init})
    for (const auto& f : *table) {
      const auto bytes = readFile(std::string(MORVANIS_CONTENT_GENERATED_DIR) + "/" + std::string(f.item) + ".sol");
      // This has to stop the test on a mismatch: std::equal reads as many bytes from f.data as the
      // file has, and would run past the end of a shorter table entry.
      ASSERT_EQ(bytes.size(), f.size) << f.item;
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.data)) << f.item;
    }
  // An unknown name gives a null pointer, so the result is checked before it is dereferenced.
  ASSERT_NE(content::findEmbeddedFile("Embed_Level7Parts_Data"), nullptr);
  EXPECT_EQ(content::findEmbeddedFile("Embed_Level7Parts_Data")->item, "Level7Parts");
  EXPECT_EQ(content::findEmbeddedFile("Embed_Level0Init_Data")->item, "Level0Init");
  EXPECT_EQ(content::findEmbeddedFile("Embed_Level64Parts_Data"), nullptr);
}

TEST(BuiltInContent, TheDataPackageHoldsExactlyTheEmbeddedFiles) {
  const auto bytes = readFile(MORVANIS_DATA_PACKAGE_FILE);
  const codec::DataPackage package(bytes);
  size_t count = 0;
  for (const auto table : {content::embeddedFiles(), content::levelCompletionData()})
    for (const auto& f : table) {
      // The tables name items without an extension; the package adds ".sol".
      const auto* entry = package.find(std::string(f.item) + ".sol");
      ASSERT_NE(entry, nullptr) << f.item;
      ASSERT_EQ(entry->bytes.size(), f.size) << f.item;
      EXPECT_TRUE(std::equal(entry->bytes.begin(), entry->bytes.end(), f.data)) << f.item;
      ++count;
    }
  // The sounds travel under their file names.
  ASSERT_EQ(content::embeddedSounds().size(), 16u);
  for (const auto& f : content::embeddedSounds()) {
    const auto* entry = package.find(f.item);
    ASSERT_NE(entry, nullptr) << f.item;
    ASSERT_EQ(entry->bytes.size(), f.size) << f.item;
    EXPECT_TRUE(std::equal(entry->bytes.begin(), entry->bytes.end(), f.data)) << f.item;
    ++count;
  }
  // And the fonts, which the browser's program does not carry.
  for (const rt::FontFace face : rt::kFontFaces) {
    const auto* entry = package.find(std::string(rt::fontFileName(face)));
    ASSERT_NE(entry, nullptr) << rt::fontFileName(face);
    // There are no embedded bytes to compare a font with, so the check is that it loads from the
    // packaged ones.
    rt::Font font(entry->bytes.data(), entry->bytes.size());
    EXPECT_TRUE(font.isUsable()) << rt::fontFileName(face);
    ++count;
  }
  // Each entry found by name added one to count, so an equal total means the package holds nothing
  // else: 130 content files, 16 sounds and one file per font face.
  EXPECT_EQ(package.entries().size(), count);
}

TEST(BuiltInContent, CompilingIsDeterministic) {
  for (int slot : {1, 40}) {
    char name[16];
    // Source names pad the slot to two digits, as in "/slot01.lvl", which with its terminator
    // takes 12 of the 16 bytes. The generated names do not pad: Level1Parts.sol.
    std::snprintf(name, sizeof name, "/slot%02d.lvl", slot);
    const std::string src = std::string(MORVANIS_LEVEL_SOURCE_DIR) + name;
    Level level = buildLevel(readLevelSource(src), slot);
    // fold works out the start poses that levelStartPoses writes out below, so it has to run
    // before the Init comparison.
    fold(level);
    const std::string base = std::string(MORVANIS_CONTENT_GENERATED_DIR) + "/Level" + std::to_string(slot);
    EXPECT_EQ(encodeBlob(levelPartList(level)), readFile(base + "Parts.sol")) << slot;
    EXPECT_EQ(encodeBlob(levelStartPoses(level)), readFile(base + "Init.sol")) << slot;
  }
}

// Playing every level through the real physics: tests/puzzle/play_test.cpp
// (BuiltInContent/PlaysThroughThePhysics), in the real program.
