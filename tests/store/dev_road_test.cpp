/*
 * Runs the save-file loaders against real files in a temporary folder, from a single TextLoader
 * fetch up to a SaveFileList that fills its data pools and local storage, and then the way back
 * out through a save dialog. Fetches finish only while frame tasks run, so a test starts a load,
 * calls settle() and checks the result afterwards. The frame tasks, the list of live loaders and
 * the save dialog are shared by the whole process, so whatever a test leaves in them would reach
 * the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "codec/zlib.h"
#include "runtime/file_loader.h"
#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "store/NestedPartList.h"
#include "store/SaveFileList.h"
#include "store/TextLoader.h"
#include "test_util.h"

namespace {

using codec::Value;

class DevRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tasks left by an earlier test would otherwise run inside this test's settle().
    rt::resetFrameTasks();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    rt::resetFrameTasks();
  }
  // Returns the full path of the new file. The stream closes when the function returns, so the
  // bytes are on disk before the caller can start a load.
  std::string write(const std::string& file, const codec::Bytes& bytes) {
    std::ofstream out(dir / file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (dir / file).string();
  }
  // Runs frames until no load is pending and no loader is listed. The limit of 20 frames turns a
  // load that never ends into a failed check instead of a hang.
  static void settle() {
    for (int i = 0; i < 20 && (rt::pendingLoads() > 0 || !TextLoader::getTLList().empty()); ++i) rt::runFrameTasks();
  }
  std::string folder() const { return dir.string() + "/"; }

  // The process id keeps test programs running at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("morvanis_dev_road_" + std::to_string(::getpid()));
  MemoryStorage storage;
  rt::TraceCapture trace;
};

TEST_F(DevRoadTest, TextLoaderCallsBackOnceWithItsArgument) {
  std::string path = write("a.txt", codec::Bytes{'h', 'i'});
  struct Case {
    Value arg;
    bool binary;
    bool expectArg;
  };
  // An undefined and a null argument both reach the callback as no argument, while 7 arrives as a
  // value. The last case also asks for binary data, which selects the Bytes side of the variant
  // instead of the string.
  for (const Case& c : {Case{Value(), false, false}, Case{Value::null(), false, false}, Case{Value(7), true, true}}) {
    int calls = 0;
    std::optional<Value> got;
    TextLoader::Data data;
    TextLoader::loadFile(
        path,
        [&](const TextLoader::Data& d, const std::optional<Value>& arg) {
          ++calls;
          data = d;
          got = arg;
        },
        c.binary, c.arg, [] { ADD_FAILURE() << "no failure expected"; });
    // The loader stays listed from loadFile until its callback has run, which is what settle()
    // waits for.
    EXPECT_EQ(TextLoader::getTLList().size(), 1u);
    EXPECT_EQ(calls, 0);  // never inside loadFile
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.has_value(), c.expectArg);
    if (c.binary) {
      EXPECT_EQ(std::get<codec::Bytes>(data), (codec::Bytes{'h', 'i'}));
    } else {
      EXPECT_EQ(std::get<std::string>(data), "hi");
    }
    EXPECT_TRUE(TextLoader::getTLList().empty());
  }
}

TEST_F(DevRoadTest, EveryFetchThatDoesNotCompleteReachesTheFailureCallback) {
  // Three ways to fail: a file that is not there, a web address whose .invalid host cannot
  // resolve, and a path that names a folder.
  for (const std::string& address : {folder() + "missing.sol", std::string("http://example.invalid/x.sol"), folder()}) {
    SCOPED_TRACE(address);
    int failures = 0;
    TextLoader::loadFile(
        address, [](const TextLoader::Data&, const std::optional<Value>&) { ADD_FAILURE(); }, true, Value(),
        [&] { ++failures; });
    settle();
    EXPECT_EQ(failures, 1);
  }
  // Without a failure callback the loader just ends.
  TextLoader::loadFile(folder() + "missing.sol", [](const TextLoader::Data&, const std::optional<Value>&) {});
  settle();
  EXPECT_TRUE(TextLoader::getTLList().empty());
}

TEST_F(DevRoadTest, ListFetchCountsSuccessesAndFailuresAndFinishesOnce) {
  // Only the first of the three files exists. The two failed fetches still count as finished, so
  // the count reaches 3 and the callback runs once, after the last of them.
  write("Level0Parts.sol", codec::encodeBlob(Value::object({{"partList", Value::array()}})));
  SaveFileList list;
  list.createList("Level", "Parts", 3);
  int finished = 0;
  list.loadTextFiles(folder(), ".sol", [&] { ++finished; });
  settle();
  EXPECT_EQ(list.getTextFilesLoaded(), 3);
  EXPECT_EQ(finished, 1);

  // With no items there is no last fetch to report, so the callback is not called and the counter
  // keeps its 1 from the list above.
  SaveFileList empty;
  empty.loadTextFiles(folder(), ".sol", [&] { ++finished; });
  settle();
  EXPECT_EQ(finished, 1);

  // Filling the pools: the fetched file loads, the missing ones do not.
  list.loadTextFilesToDataPool();
  EXPECT_TRUE(list.isItemLoaded(0));
  EXPECT_FALSE(list.isItemLoaded(1));
}

TEST_F(DevRoadTest, SavedCheckComparesTheStampsOnce) {
  write("Level0Parts.sol",
        codec::encodeBlob(Value::object({{"partList", Value::array()}, {"saveID", "STAMP-1"}})));
  SaveFileList list;
  list.createList("Level", "Parts", 1);
  auto item = list.I[0];
  EXPECT_FALSE(item->checkIfSavedToTextFile());  // nothing fetched yet
  list.loadTextFiles(folder(), ".sol");
  settle();
  // Storage is still empty, so this returns false and leaves the item as one that the next call
  // has to fill.
  EXPECT_FALSE(item->loadSharedObject());
  list.loadTextFilesToNotLoadedSharedObjects();  // seeds storage from the file
  EXPECT_TRUE(item->isSharedObjectLoaded());
  EXPECT_TRUE(item->checkIfSavedToTextFile());
  // From here isSavedToTextFile() only reports the stored flag, while checkIfSavedToTextFile()
  // compares the stamps.
  item->setAsUnsaved();
  EXPECT_FALSE(item->isSavedToTextFile());  // no second check
  // A stamped save gives the pool a new id: no longer the file's.
  item->getDataPool()->saveSharedObjectByteArray();
  EXPECT_FALSE(item->checkIfSavedToTextFile());
  // The bytes were decompressed by the check; the pool still loads from them.
  item->loadTextFileToDataPool();
  EXPECT_EQ(item->getDataPool()->getUniqueSaveID(), "STAMP-1");
}

TEST_F(DevRoadTest, SaveToFileMarksTheItemOnCompletionOnly) {
  std::function<void()> complete;
  std::string offered;
  codec::Bytes bytes;
  // This dialog only keeps what it is given. Holding back the completion callback lets the test
  // look at the item between the offer and the finished save.
  SaveFileItem::setSaveDialog([&](const codec::Bytes& b, const std::string& name, std::function<void()> done) {
    bytes = b;
    offered = name;
    complete = std::move(done);
  });
  SaveFileList list;
  list.createList("Level", "Parts", 1);
  list.openSaveItemToFile(0);
  EXPECT_EQ(offered, "Level0Parts.sol");
  // An item that was never loaded is still written as a valid record with a part list.
  EXPECT_TRUE(codec::decodeBlob(bytes).get("partList").isArray());
  EXPECT_FALSE(list.isItemLoaded(0));
  complete();
  EXPECT_TRUE(list.isItemLoaded(0));
  EXPECT_TRUE(list.isItemSavedToTextFile(0));
  // The dialog is static and its lambda refers to this test's locals, so it has to be removed
  // before they go out of scope.
  SaveFileItem::setSaveDialog({});
}

}  // namespace
