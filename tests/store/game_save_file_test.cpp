/*
 * Follows GameSaveFile from construction until updateLoading() returns 1. Each poll runs one slice
 * of queued jobs and returns the fraction reached before that slice, with picture jobs first and
 * data jobs after them. The clock passed in Setup decides whether a poll runs one job or a whole
 * phase. Data comes from tables built in memory, from the shipped tables, or from files in a
 * temporary folder with local storage beside them. Settings in Global and the assets factory are
 * static, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Global.h"
#include "art/StoreArt.h"
#include "codec/zlib.h"
#include "game/sound/EffectTable.h"
#include "runtime/display/registry.h"
#include "runtime/file_loader.h"
#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "test_util.h"

namespace {

using codec::Value;

// A complete record with all six keys. Only the density varies, so a test can tell from it which
// of several records was kept.
Value material(const std::string& name, double density) {
  return Value::object({{"name", name},
                        {"density", density},
                        {"dynamicFriction", 0.5},
                        {"elasticity", 0.25},
                        {"rollingFriction", 0.01},
                        {"staticFriction", 1.5}});
}

// The 66 files of the store, each level file naming its slot.
EmbedTable storeTable(Value materials, const std::string& leaveOut = "") {
  // Each member is called Embed_<item>_Data, the form the loader asks for: Level5Parts becomes
  // Embed_Level5Parts_Data. The leaveOut argument is compared with the bare item name, before that
  // wrapping.
  std::vector<std::pair<std::string, codec::Bytes>> members;
  auto add = [&](const std::string& item, const Value& root) {
    if (item != leaveOut) members.emplace_back("Embed_" + item + "_Data", codec::encodeBlob(root));
  };
  for (int i = 0; i < 64; ++i)
    add("Level" + std::to_string(i) + "Parts",
        Value::object({{"partList", Value::array({Value::object({{"UID", "slot" + std::to_string(i)}})})}}));
  add("WorldObject0Parts", Value::object({{"partList", Value::array()}}));
  add("MaterialList0", Value::object({{"materialList", materials}}));
  return EmbedTable("Fixture", std::move(members));
}

// The number of slice lines depends on the clock in use, so they are dropped before traces are
// compared.
std::vector<std::string> withoutSliceLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind("processed time: ", 0) != 0) out.push_back(l);
  return out;
}

class GameSaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::resetForTests();
    art::registerStoreArt(rt::Registry::global());
  }
  // A factory set by a test holds references to that test's locals and must not outlive it.
  void TearDown() override { GameSaveFile::setAssetsFactory({}); }

  // A clock that moves 31 ms at every reading: one job per slice.
  static FunctionProcessor::Clock slowJobs() {
    // The reading is kept inside the lambda, so each call of slowJobs() gives a clock with its own
    // count.
    return [t = int64_t{0}]() mutable { return t += 31; };
  }
  // Time stands still, so no budget is ever passed and a slice goes on until its queue is empty.
  static FunctionProcessor::Clock fastJobs() {
    return [] { return int64_t{0}; };
  }

  MemoryStorage storage;
  rt::TraceCapture trace;
};

TEST_F(GameSaveFileTest, LoadingFractionFromFirstPollToOne) {
  // These are exactly the two expected materials in order, so nothing has to be corrected and no
  // save adds lines to the trace.
  EmbedTable table = storeTable(Value::array({material("MorvanePart1", 1), material("MorvanePart1_Snap", 1)}));
  GameSaveFile gsf(GameSaveFile::Setup{&table, slowJobs()});
  std::vector<double> seen;
  // There are 12 picture jobs and 66 files, which makes 78 steps; the last two polls look at the
  // state after the end.
  for (int poll = 0; poll < 80; ++poll) seen.push_back(gsf.updateLoading());
  ASSERT_EQ(seen.size(), 80u);
  // 12 picture polls, then 66 data polls, each returning the count before it.
  for (int i = 0; i < 78; ++i) EXPECT_DOUBLE_EQ(seen[i], i / 78.0) << "poll " << i;
  // Poll 77 runs the last job but still returns 77/78. The poll after it is the first to return 1.
  EXPECT_EQ(seen[78], 1);
  EXPECT_EQ(seen[79], 1);
  EXPECT_EQ(withoutSliceLines(trace.lines()), (std::vector<std::string>{"Asset Count: 6 (0.42MB)"}));
  // Nothing runs after the end.
  size_t lines = trace.lines().size();
  EXPECT_EQ(gsf.updateLoading(), 1);
  EXPECT_EQ(trace.lines().size(), lines);

  auto level = gsf.getLevelPartList(12);
  EXPECT_EQ(level, gsf.getLevelPartList(12));
  level->gotoPartList();
  // The UID was written from the slot number in storeTable(), so it proves that list 12 was filled
  // from its own file and not from a neighbour's.
  EXPECT_EQ(level->getPartValues({"UID"}, 0)[0].toText(), "slot12");
}

TEST_F(GameSaveFileTest, FastJobsShareASlice) {
  EmbedTable table = storeTable(Value::array({material("MorvanePart1", 1), material("MorvanePart1_Snap", 1)}));
  GameSaveFile gsf(GameSaveFile::Setup{&table, fastJobs()});
  // Even with a clock that stands still, the two phases do not share a slice. This poll runs all
  // 12 picture jobs and returns 0; the data jobs wait for the next one.
  EXPECT_EQ(gsf.updateLoading(), 0);            // every picture job
  EXPECT_DOUBLE_EQ(gsf.updateLoading(), 12 / 78.0);  // every data job
  EXPECT_EQ(gsf.updateLoading(), 1);
}

TEST_F(GameSaveFileTest, AssetListsAndLookups) {
  EmbedTable table = storeTable(Value::array());
  GameSaveFile gsf(GameSaveFile::Setup{&table, fastJobs()});
  EXPECT_EQ(gsf.getTextureAssetListObject()->getNameList(), (std::vector<std::string>{"none", "placeholder_square"}));
  // Two pictures are listed before loading and six afterwards, because loading adds the four level
  // pictures checked below.
  EXPECT_EQ(gsf.getGraphicAssetListObject()->getCount(), 2);
  while (gsf.updateLoading() < 1) {
  }
  EXPECT_EQ(gsf.getGraphicAssetListObject()->getNameList(),
            (std::vector<std::string>{"placeholder_square", "placeholder_circle", "Level61", "Level62", "Level63",
                                      "Level64"}));
  EXPECT_EQ(gsf.getGraphicAssetListObjectAlternative()->getCount(), 2);
  EXPECT_EQ(gsf.getWorldObjectGraphicAssetListObject()->getCount(), 0);
  EXPECT_EQ(gsf.getGraphicAssetListObject(), gsf.getGraphicAssetListObject());

  EXPECT_EQ(errorOf([&] { gsf.getTestLevelPartList(0); }), "index 0 is out of range");
  EXPECT_EQ(errorOf([&] { gsf.getGaragePartList(0); }), "index 0 is out of range");
  EXPECT_EQ(errorOf([&] { gsf.getLevelPartList(64); }), "index 64 is out of range");
  EXPECT_EQ(errorOf([&] { gsf.getWorldPartList(1); }), "index 1 is out of range");
  EXPECT_EQ(gsf.getLevelCount(), 64);
  EXPECT_EQ(gsf.getLevelName(63), "Level63Parts");
  EXPECT_EQ(gsf.getTestLevelCount(), 5);
  EXPECT_EQ(errorOf([&] { gsf.getTestLevelName(0); }), "index 0 is out of range");
  EXPECT_EQ(gsf.getGarageCount(), 0);
  EXPECT_EQ(gsf.getSoundNameList().size(), 22u);
  EXPECT_EQ(gsf.getSoundNameList()[0], "");
  // The addresses are compared: the accessor hands out one list by reference and does not build a
  // new one per call.
  EXPECT_EQ(&gsf.getSoundNameList(), &gsf.getSoundNameList());
  // None of them is one of the game's own effects.
  for (const auto& effect : kEffectTable)
    EXPECT_EQ(std::count(gsf.getSoundNameList().begin(), gsf.getSoundNameList().end(), effect.name), 0) << effect.name;
  // The cast must name exactly the stored type, a plain GameSaveFile pointer; any other type would
  // throw.
  EXPECT_EQ(std::any_cast<GameSaveFile*>(Global::TestObject.at("GSF")), &gsf);
  EXPECT_EQ(Global::usedStageWidth, 640);
}

TEST_F(GameSaveFileTest, MenuArtBatchesRunInOrderBeforeAnyData) {
  std::vector<std::string> ran;
  std::vector<int32_t> size;
  // The factory has to be in place before the GameSaveFile is constructed, since the constructor
  // is what calls it. It receives the stage size as whole numbers, so 1136.7 arrives as 1136.
  GameSaveFile::setAssetsFactory([&](int32_t w, int32_t h) {
    size = {w, h};
    AssetsBuild b;
    b.build_batch1_0 = [&] { ran.push_back("1_0"); };
    b.build_batch1_1 = [&] { ran.push_back("1_1"); };
    b.build_batch2_0 = [&] { ran.push_back("2_0"); };
    b.build_batch3_0 = [&] { ran.push_back("3_0"); };
    b.build_batch3_1 = [&] { ran.push_back("3_1"); };
    b.build_batch4_0 = [&] { ran.push_back("4_0"); };
    b.build_batch5_0 = [&] { ran.push_back("5_0"); };
    b.build_batch5_1 = [&] { ran.push_back("5_1"); };
    return b;
  });
  Global::stageWidth = 1136.7;
  Global::stageHeight = 640;
  EmbedTable table = storeTable(Value::array());
  GameSaveFile gsf(GameSaveFile::Setup{&table, slowJobs()});
  EXPECT_EQ(size, (std::vector<int32_t>{1136, 640}));
  // The slow clock allows one job per poll, so eight polls run exactly the eight batches and
  // nothing behind them.
  for (int i = 0; i < 8; ++i) gsf.updateLoading();
  EXPECT_EQ(ran, (std::vector<std::string>{"1_0", "1_1", "2_0", "3_0", "3_1", "4_0", "5_0", "5_1"}));
  // Level 0 still has no first part, which shows that no data job ran ahead of the menu art.
  EXPECT_FALSE(gsf.getLevelPartList(0)->getRoot().get("partList").get(0).isObject());
}

// One material file and the state required after loading it. Whatever the file holds, the list
// must end with MorvanePart1 at index 0 and MorvanePart1_Snap at index 1.
struct MaterialCase {
  const char* what;
  Value records;
  std::vector<double> densities;  // of MorvanePart1, MorvanePart1_Snap afterwards
  bool saved;                     // a save was attempted
  // Reading hit a faulty record; the trace must then begin with an error line, ahead of the one
  // left by the save.
  bool readError;
};

TEST_F(GameSaveFileTest, TheTwoPuzzleMaterialsEndInOrder) {
  Value noDensity = material("MorvanePart1_Snap", 3);
  noDensity.remove("density");
  Value textDensity = material("MorvanePart1_Snap", 3);
  textDensity.set("density", "heavy");
  // In the second case the first MorvanePart1, density 7, wins over its duplicate with 8, Snap
  // keeps its 5 and "other" is dropped, giving 7 and 5. A material that is missing or cannot be
  // read ends with density 1, so a faulty Snap record leaves the 4 of the record before it
  // untouched.
  const MaterialCase cases[] = {
      {"exactly the two", Value::array({material("MorvanePart1", 4), material("MorvanePart1_Snap", 5)}), {4, 5}, false,
       false},
      {"out of order, others and duplicates",
       Value::array({material("MorvanePart1_Snap", 5), material("other", 6), material("MorvanePart1", 7),
                     material("MorvanePart1", 8)}),
       {7, 5}, true, false},
      {"an empty list", Value::array(), {1, 1}, true, false},
      {"a record without a key", Value::array({material("MorvanePart1", 4), noDensity}), {4, 1}, true, true},
      {"a value that is no number", Value::array({textDensity}), {1, 1}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trace.clear();
    EmbedTable table = storeTable(c.records);
    GameSaveFile gsf(GameSaveFile::Setup{&table, fastJobs()});
    while (gsf.updateLoading() < 1) ASSERT_FALSE(gsf.isLoadingFailed());
    auto ml = gsf.getMaterialList();
    ASSERT_EQ(ml->getMaterialCount(), 2);
    EXPECT_EQ(ml->getMaterialNameByIndex(0), "MorvanePart1");
    EXPECT_EQ(ml->getMaterialNameByIndex(1), "MorvanePart1_Snap");
    EXPECT_EQ(ml->getMaterialByIndex(0)->density, c.densities[0]);
    EXPECT_EQ(ml->getMaterialByIndex(1)->density, c.densities[1]);
    // The id stays at -1 while nothing is saved, and the first save attempt makes it 0.
    EXPECT_EQ(ml->getSaveID(), c.saved ? 0 : -1);

    auto lines = withoutSliceLines(trace.lines());
    std::vector<std::string> expected;
    if (c.readError) expected.push_back("error");
    if (c.saved) expected.push_back("StoredRecord is not loaded");
    expected.push_back("Asset Count: 6 (0.42MB)");
    // This must stop the test on a mismatch, because the loop below indexes both vectors by the
    // same count.
    ASSERT_EQ(lines.size(), expected.size());
    // Only the start of each line is compared, since the error text goes on with details of the
    // case.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];

    // The material pool holds the corrected table.
    auto pool = gsf.getMaterialListSave();
    pool->gotoMaterialList();
    // Without a save the pool still holds the file's own records; after a correction it holds just
    // the two.
    EXPECT_EQ(pool->getMaterialCount(), c.saved ? 2 : static_cast<int32_t>(c.records.size()));
    EXPECT_EQ(pool->getMaterialValues({"name"}, 0)[0].toText(), "MorvanePart1");
  }
}

TEST_F(GameSaveFileTest, AMaterialFileWithoutItsListStillEndsLoading) {
  // The list missing, or something else in its place: neither reading nor
  // writing the file back can work, and loading ends all the same.
  for (const Value& list : {Value(), Value(5)}) {
    SCOPED_TRACE(list.toText());
    trace.clear();
    EmbedTable table = storeTable(list);
    GameSaveFile gsf(GameSaveFile::Setup{&table, fastJobs()});
    double fraction = 0;
    // One poll for the pictures, one for the data, and the third already returns 1. A fixed number
    // of polls keeps a load that never ends from hanging the test.
    for (int poll = 0; poll < 4; ++poll) fraction = gsf.updateLoading();
    EXPECT_EQ(fraction, 1);
    EXPECT_FALSE(gsf.isLoadingFailed()) << gsf.getLoadingError();
    auto ml = gsf.getMaterialList();
    // Both materials exist although the file offered nothing to read, so code that looks them up
    // by index or name still finds them.
    ASSERT_EQ(ml->getMaterialCount(), 2);
    EXPECT_EQ(ml->getMaterialNameByIndex(0), "MorvanePart1");
    EXPECT_EQ(ml->getMaterialNameByIndex(1), "MorvanePart1_Snap");
    auto lines = withoutSliceLines(trace.lines());
    // Reading and writing each leave one error, in that order, and the asset line shows that
    // loading went on to its end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("error: the material file cannot be read", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("error: the material file cannot be written", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Asset Count: 6 (0.42MB)");
  }
}

TEST_F(GameSaveFileTest, AFailingJobIsTracedOnceAndLoadingStops) {
  EmbedTable table = storeTable(Value::array(), "Level5Parts");
  GameSaveFile gsf(GameSaveFile::Setup{&table, slowJobs()});
  double last = 0;
  // Far more polls than the 78 steps: once a job has failed, further polls neither retry it nor
  // move the fraction.
  for (int poll = 0; poll < 200; ++poll) last = gsf.updateLoading();
  EXPECT_TRUE(gsf.isLoadingFailed());
  EXPECT_EQ(gsf.getLoadingError(), "Embed_Level5Parts_Data does not exist at [class Fixture]");
  // Levels 0 to 4 load before the missing file, so 12 + 5 = 17 steps are done.
  EXPECT_DOUBLE_EQ(last, 17 / 78.0);  // 12 pictures and the levels before it
  // A single error line in spite of all the later polls, and no asset line, because loading did
  // not reach its end.
  EXPECT_EQ(withoutSliceLines(trace.lines()),
            (std::vector<std::string>{
                "error: loading stopped: Embed_Level5Parts_Data does not exist at [class Fixture] at GameSaveFile"}));
}

TEST_F(GameSaveFileTest, TheShippedTablesLoad) {
  // A copy, since loading consumes the table's buffers.
  EmbedTable shipped = EmbedFiles::table();
  GameSaveFile gsf(GameSaveFile::Setup{&shipped, {}});
  // Setup gets no test clock here, so the number of polls is not known in advance. The limit of
  // 1000 only keeps the loop from running forever.
  int polls = 0;
  while (gsf.updateLoading() < 1 && polls++ < 1000) ASSERT_FALSE(gsf.isLoadingFailed()) << gsf.getLoadingError();
  EXPECT_LT(polls, 1000);
  EXPECT_NE(gsf.getMaterialList()->getMaterialItemByName("MorvanePart1"), nullptr);
  EXPECT_NE(gsf.getMaterialList()->getMaterialItemByName("MorvanePart1_Snap"), nullptr);
}

// --- the development road ----------------------------------------------------------

class TempFolder {
 public:
  // Builds src/saves next to bin. The test uses bin as the base folder for loads, while the files
  // lie in src/saves, so both folders and their places relative to each other matter. Anything
  // left under the same name is cleared first.
  TempFolder() : path(std::filesystem::temp_directory_path() / ("morvanis_store_dev_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path / "src" / "saves");
    std::filesystem::create_directories(path / "bin");
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  void write(const std::string& item, const Value& root) const {
    codec::Bytes blob = codec::encodeBlob(root);
    std::ofstream out(path / "src" / "saves" / (item + ".sol"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  }
  std::filesystem::path path;
};

TEST_F(GameSaveFileTest, DevelopmentLoadSeedsLocalStorageFromTheFiles) {
  TempFolder folder;
  // This file carries a stamp and Level3Parts does not, which decides the two saved checks at the
  // end.
  folder.write("MaterialList0",
               Value::object({{"materialList", Value::array({material("MorvanePart1", 2), material("MorvanePart1_Snap", 3)})},
                              {"saveID", "FILE-0-1"}}));
  folder.write("Level3Parts", Value::object({{"partList", Value::array({Value::object({{"UID", "fromFile"}})})}}));
  // Level4Parts has a local-storage copy, which wins over its file.
  folder.write("Level4Parts", Value::object({{"partList", Value::array()}}));
  {
    NestedDataPool stored;
    stored.loadSharedObjectByteArray("Level4Parts");
    stored.createArray("partList", true);
    stored.createValue(Value::object({{"UID", "fromStorage"}}));
    stored.saveSharedObjectByteArray(false);
  }
  storage.restart();
  // The base folder is a process-wide setting, so it is set back once loading is done.
  rt::setLoadBaseFolder((folder.path / "bin").string());
  rt::resetFrameTasks();

  EmbedTable table = storeTable(Value::array());
  GameSaveFile gsf(GameSaveFile::Setup{&table, fastJobs()});
  // The switch to text files is made before the first poll, while no job has run yet.
  gsf.loadFromTextFiles();
  gsf.setDevelopmentLoad(true);
  EXPECT_EQ(gsf.updateLoading(), 0);  // pictures
  // Polling alone cannot finish the fetches, because they advance only with frame tasks. These
  // polls bring loading to the point where it waits for the files; the frames that follow deliver
  // them, and the last loop polls the rest of the way to 1.
  for (int i = 0; i < 5; ++i) gsf.updateLoading();
  for (int frame = 0; frame < 20 && rt::pendingLoads() > 0; ++frame) rt::runFrameTasks();
  rt::runFrameTasks();
  double f = 0;
  for (int poll = 0; poll < 10 && f < 1; ++poll) f = gsf.updateLoading();
  EXPECT_EQ(f, 1);
  rt::setLoadBaseFolder("");

  auto level3 = gsf.getLevelPartList(3);
  level3->gotoPartList();
  EXPECT_EQ(level3->getPartValues({"UID"}, 0)[0].toText(), "fromFile");
  auto level4 = gsf.getLevelPartList(4);
  level4->gotoPartList();
  EXPECT_EQ(level4->getPartValues({"UID"}, 0)[0].toText(), "fromStorage");
  // Density 3 comes from the file in the folder; the table in memory was built with an empty
  // material list.
  EXPECT_EQ(gsf.getMaterialList()->getMaterialItemByName("MorvanePart1_Snap")->density, 3);

  // The files without a storage copy were copied into local storage, unstamped.
  storage.restart();
  // A new pool has to read from local storage, so this tests what was really stored and not what
  // gsf still holds in memory.
  NestedDataPool copy;
  ASSERT_TRUE(copy.loadSharedObjectByteArray("MaterialList0"));
  // The copy keeps the file's own stamp. A new stamp would make the two differ, and the material
  // list would no longer count as saved.
  EXPECT_EQ(copy.getUniqueSaveID(), "FILE-0-1");
  EXPECT_TRUE(gsf.isMaterialListSaved());
  EXPECT_FALSE(gsf.isLevelSaved(3));  // the file has no stamp
  auto lines = withoutSliceLines(trace.lines());
  // The line is searched for instead of comparing the whole trace, since other items without a
  // storage copy may leave lines of their own.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Level3Parts: local storage record not found, loading its data from the text file"),
            lines.end());
}

}  // namespace
