#include "game/MorvaneSaves.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "codec/json.h"
#include "codec/stored_record.h"
#include "game/TallyoWrapper.h"
#include "runtime/display/sprite.h"
#include "runtime/storage.h"
#include "runtime/trace.h"
#include "support/memory_record_store.h"
#include "support/recording_services.h"
#include "support/temp_folder.h"

using codec::StoredRecord;
using codec::Value;

namespace {

class SavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::setRecordStore(store);
    rt::setProgramStoragePath("/morvanis");
    StoredRecord::closeAll();
    TallyoWrapper::resetForTests();
  }
  void TearDown() override {
    StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
    rt::setProgramStoragePath("");
    TallyoWrapper::resetForTests();
  }

  // The text a record holds in the storage, as a new run would read it.
  std::string stored(const std::string& name = "MorvanisSave") {
    StoredRecord::closeAll();
    Value v = StoredRecord::open(name, "/")->get("jsonString");
    StoredRecord::closeAll();
    return v.isString() ? v.asString() : std::string();
  }
  void putStored(const std::string& text) {
    StoredRecord::closeAll();
    auto rec = StoredRecord::open("MorvanisSave", "/");
    rec->set("jsonString", Value(text));
    rec->flush();
    StoredRecord::closeAll();
  }
  // A new run: the record is read afresh from the storage.
  std::unique_ptr<MorvaneSaves> run() {
    StoredRecord::closeAll();
    auto saves = std::make_unique<MorvaneSaves>();
    saves->load();
    return saves;
  }
  bool hasRecord(const std::string& name = "MorvanisSave") const { return store->records.count({"/", name}) > 0; }

  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

std::vector<std::string> linesFromEnd(const std::vector<std::string>& lines, size_t n) {
  return {lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end()};
}

std::vector<bool> flags(std::initializer_list<int> set, size_t n = 60) {
  std::vector<bool> f(n, false);
  for (int i : set) f[static_cast<size_t>(i)] = true;
  return f;
}

// Flags read from a stored list of n entries, as this edition reads them.
std::vector<bool> readBack(std::vector<bool> f, size_t storedEntries) {
  if (CONFIG::unlocklevels)
    for (size_t i = 0; i < storedEntries && i < f.size(); ++i) f[i] = true;
  return f;
}

TEST_F(SavesTest, TablesMapPlayPositionsToSlotsAndSlotsToScalesAndOffsets) {
  MorvaneSaves s;
  EXPECT_EQ(s.getTotalLevels(), 60);
  EXPECT_EQ(s.getLevelIndex(), 1);
  EXPECT_EQ(s.getLevelIndex(59), 58);
  EXPECT_DOUBLE_EQ(s.getLevelScale(0), 1.3);
  EXPECT_DOUBLE_EQ(s.getLevelScaleByLevelIndex(9), 1.15);
  EXPECT_DOUBLE_EQ(s.getLevelOffsetY(3), 25);    // slot 0
  EXPECT_DOUBLE_EQ(s.getLevelOffsetY(41), -20);  // slot 15
  EXPECT_DOUBLE_EQ(s.getLevelScale(59), 1.1);    // slot 58
  EXPECT_DOUBLE_EQ(s.getLevelScaleByLevelIndex(63), 1.3);
  std::vector<int> seen(64, 0);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(s.getLevelOffsetX(i), 0) << i;
    ++seen[static_cast<size_t>(s.getLevelIndex(i))];
  }
  for (int slot = 0; slot < 64; ++slot)
    EXPECT_EQ(seen[static_cast<size_t>(slot)], (slot == 31 || slot == 32 || slot == 50 || slot == 51) ? 0 : 1) << slot;
  for (int bad : {-1, 60}) {
    EXPECT_THROW(s.getLevelIndex(bad), rt::Error);
    EXPECT_THROW(s.getLevelScale(bad), rt::Error);
  }
  EXPECT_THROW(s.getLevelScaleByLevelIndex(64), rt::Error);
}

TEST_F(SavesTest, AFreshInstallHasNoProgressOpensOnlyTheFirstLevelAndWritesNothing) {
  rt::TraceCapture trace;
  auto s = run();
  EXPECT_EQ(s->getLatestCompletedLevel(), -1);
  EXPECT_EQ(s->getCompletedLevels(), flags({}));
  EXPECT_TRUE(s->isLevelUnlocked(0));
  for (int i : {1, 59, 60, -1}) EXPECT_FALSE(s->isLevelUnlocked(i)) << i;
  EXPECT_FALSE(hasRecord());
  EXPECT_TRUE(trace.lines().empty());
}

TEST_F(SavesTest, ACompletedLevelIsWrittenWithExactlyTheThreeFieldsAndANewIdEachSave) {
  Log reports;
  auto before = services::analytics();
  services::analytics() = std::make_shared<RecordingAnalytics>(reports);
  TallyoWrapper::init(*rt::Sprite::create());
  auto s = run();
  s->completeLevel(0);
  EXPECT_TRUE(s->isLevelUnlocked(1));
  EXPECT_FALSE(s->isLevelUnlocked(2));
  EXPECT_FALSE(hasRecord()) << "completing alone does not save";
  s->save();

  Value first = codec::parseJson(stored());
  ASSERT_TRUE(first.isObject());
  std::vector<std::string> keys;
  for (const auto& [k, v] : first.asRecord()) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"completedLevels", "latestCompletedLevel", "saveID"}));
  EXPECT_TRUE(first.get("latestCompletedLevel").isInt());
  EXPECT_EQ(first.get("latestCompletedLevel").asNumber(), 0);
  const Value list = first.get("completedLevels");
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.size(), 60u);
  for (size_t i = 0; i < 60; ++i) EXPECT_TRUE(list.get(i).isBoolean() && list.get(i).asBool() == (i == 0)) << i;
  ASSERT_TRUE(first.get("saveID").isString());
  EXPECT_FALSE(first.get("saveID").asString().empty());

  s->save();
  EXPECT_NE(codec::parseJson(stored()).get("saveID").asString(), first.get("saveID").asString());
  services::analytics() = before;
  // Each tracker reports the completion of the level shown as 1.
  size_t completions = 0;
  for (const auto& line : reports) completions += line.ends_with("/Level 1 Completed");
  EXPECT_EQ(completions, TallyoWrapper::trackerIds().size());
  EXPECT_GT(completions, 0u);
}

TEST_F(SavesTest, TheLatestLevelIsTheOneCompletedLastAndARestartReadsItBack) {
  auto s = run();
  for (int i : {0, 1, 9, 2}) s->completeLevel(i);
  s->save();
  EXPECT_EQ(s->getLatestCompletedLevel(), 2);

  auto again = run();
  EXPECT_EQ(again->getLatestCompletedLevel(), 2);
  EXPECT_EQ(again->getCompletedLevels(), readBack(flags({0, 1, 2, 9}), 60));
  // The web edition opens every level once a record exists.
  EXPECT_EQ(again->isLevelUnlocked(30), CONFIG::unlocklevels);
  EXPECT_TRUE(again->isLevelUnlocked(10));
  EXPECT_TRUE(again->isLevelUnlocked(3));
}

TEST_F(SavesTest, ClearWritesNoProgressAndTheWebEditionStillOpensEveryLevelNextRun) {
  auto s = run();
  s->completeLevel(5);
  s->save();
  rt::TraceCapture trace;
  s->clear();
  EXPECT_EQ(s->getLatestCompletedLevel(), -1);
  EXPECT_EQ(s->getCompletedLevels(), flags({}));
  Value v = codec::parseJson(stored());
  EXPECT_EQ(v.get("latestCompletedLevel").asNumber(), -1);
  ASSERT_EQ(v.get("completedLevels").size(), 60u);
  for (size_t i = 0; i < 60; ++i) EXPECT_TRUE(v.get("completedLevels").get(i).isBoolean() && !v.get("completedLevels").get(i).asBool());

  auto again = run();
  EXPECT_EQ(again->getLatestCompletedLevel(), -1);
  EXPECT_EQ(again->getCompletedLevels(), readBack(flags({}), 60));
}

TEST_F(SavesTest, AShortStoredListLeavesTheRestFalseAndALongerOneIsKeptWhole) {
  putStored(R"({"latestCompletedLevel":3,"completedLevels":[true,true,true,true,false,false,false,false,false,false]})");
  const std::string shortText = stored();
  auto s = run();
  EXPECT_EQ(s->getCompletedLevels(), readBack(flags({0, 1, 2, 3}), 10));
  EXPECT_EQ(stored(), shortText) << "a sound record is not rewritten";
  EXPECT_FALSE(hasRecord("MorvanisSave.damaged"));

  std::string longList = "[true";
  for (int i = 1; i < 65; ++i) longList += i == 62 ? ",true" : ",false";
  putStored(R"({"latestCompletedLevel":0,"completedLevels":)" + longList + "]}");
  auto l = run();
  ASSERT_EQ(l->getCompletedLevels().size(), 65u);
  EXPECT_TRUE(l->getCompletedLevels()[62]);
  EXPECT_FALSE(l->isLevelUnlocked(65));
  l->save();
  EXPECT_EQ(codec::parseJson(stored()).get("completedLevels").size(), 65u);
}

// Damaged records keep what can be read, keep the text aside and are
// written back at once with only the salvaged progress.
TEST_F(SavesTest, ADamagedRecordIsKeptAsideAndWhatCanBeReadIsSalvaged) {
  struct Case {
    const char* what;
    std::string text;
    int latest;
    std::vector<bool> flags;  // as stored, before the edition's reading
    size_t entries;           // list entries read
  };
  const std::vector<Case> cases = {
      {"not JSON at all", "this is not JSON", -1, flags({}), 0},
      {"cut off mid-write", R"({"latestCompletedLevel":7,"completedLevels":[true,true,false,tr)", 7, flags({0, 1}), 3},
      {"one bad byte in the list", R"({"latestCompletedLevel":3,"completedLevels":[true,true,tr#e,true],"saveID":"A"})", 3,
       flags({0, 1, 2, 3}), 4},
      {"a separator lost", R"({"latestCompletedLevel":3,"completedLevels":[true,truetrue,false],"saveID":"A"})", 3,
       flags({0, 1, 2}), 4},
      {"one bad byte in the level", R"({"latestCompletedLevel":3x,"completedLevels":[true]})", -1, flags({0}), 1},
      {"the list is not a list", R"({"latestCompletedLevel":4,"completedLevels":"yes"})", 4, flags({}), 0},
      {"entries that are not Booleans", R"({"latestCompletedLevel":2,"completedLevels":[true,null,1,"true",true]})", 2,
       flags({0, 4}), 5},
      {"a level above the last", R"({"latestCompletedLevel":200,"completedLevels":[true]})", 59, flags({0}), 1},
      {"a level below none", R"({"latestCompletedLevel":-5,"completedLevels":[true]})", -1, flags({0}), 1},
      {"a level that is text", R"({"latestCompletedLevel":"6","completedLevels":[true]})", -1, flags({0}), 1},
      {"a root that is no object", "[true,true]", -1, flags({}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->records.clear();
    putStored(c.text);
    rt::TraceCapture trace;
    auto s = run();
    const std::vector<bool> expected = readBack(c.flags, c.entries);
    EXPECT_EQ(s->getLatestCompletedLevel(), c.latest);
    EXPECT_EQ(s->getCompletedLevels(), expected);

    EXPECT_EQ(stored("MorvanisSave.damaged"), c.text);
    // The storage's own note that it set the record aside may come first.
    EXPECT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                            [](const std::string& l) { return l.starts_with("error while loading data: "); }),
              1);
    EXPECT_EQ(linesFromEnd(trace.lines(), 2), (std::vector<std::string>{"trying to resave:", "save finished"}));

    // What was salvaged is what the next run reads, and it is sound now.
    const std::string rewritten = stored();
    EXPECT_EQ(codec::parseJson(rewritten).get("latestCompletedLevel").asNumber(), c.latest);
    rt::TraceCapture quiet;
    auto next = run();
    EXPECT_EQ(next->getLatestCompletedLevel(), c.latest);
    EXPECT_EQ(next->getCompletedLevels(), readBack(expected, 60));
    EXPECT_TRUE(quiet.lines().empty());
  }
}

// The progress of a player at level 10: levels 1 to 9 completed.
std::vector<bool> atLevelTen() { return flags({0, 1, 2, 3, 4, 5, 6, 7, 8}); }

// One byte of damage costs at most one piece of the progress: one flag, or
// the latest level.
bool keepsItsLevels(const MorvaneSaves& s) {
  const std::vector<bool> want = readBack(atLevelTen(), 60);
  size_t differ = 0;
  for (size_t i = 0; i < want.size(); ++i) differ += s.getCompletedLevels()[i] != want[i];
  return differ == 0 || (differ == 1 && s.getLatestCompletedLevel() == 8);
}

// Every byte of the stored record flipped or missing in turn, the checksum
// and the framing included: the levels are read back, the damaged bytes are
// kept aside, and what was read is written back as a sound record.
TEST_F(SavesTest, AOneByteDamagedRecordKeepsItsLevels) {
  {
    auto s = run();
    for (int i = 0; i <= 8; ++i) s->completeLevel(i);
    s->save();
  }
  const std::vector<uint8_t> good = store->records[{"/", "MorvanisSave"}];
  struct Damage {
    const char* what;
    void (*make)(std::vector<uint8_t>& b, size_t at);
  } damages[] = {
      {"a bit flipped", [](std::vector<uint8_t>& b, size_t at) { b[at] ^= 0x01; }},
      {"a high bit flipped", [](std::vector<uint8_t>& b, size_t at) { b[at] ^= 0x80; }},
      {"a byte missing", [](std::vector<uint8_t>& b, size_t at) { b.erase(b.begin() + static_cast<long>(at)); }},
  };
  size_t lostLatest = 0;
  for (const Damage& d : damages) {
    for (size_t at = 0; at < good.size(); ++at) {
      SCOPED_TRACE(std::string(d.what) + " at byte " + std::to_string(at) + " of " + std::to_string(good.size()));
      std::vector<uint8_t> damaged = good;
      d.make(damaged, at);
      store->records.clear();
      store->records[{"/", "MorvanisSave"}] = damaged;
      rt::TraceCapture trace;
      auto s = run();
      ASSERT_TRUE(keepsItsLevels(*s)) << "latest " << s->getLatestCompletedLevel();
      lostLatest += s->getLatestCompletedLevel() != 8;
      if (store->records[{"/", "MorvanisSave"}] == damaged) continue;  // the flip left a sound record
      EXPECT_EQ((store->records[{"/", "MorvanisSave.damaged.1"}]), damaged);
      EXPECT_EQ(linesFromEnd(trace.lines(), 2), (std::vector<std::string>{"trying to resave:", "save finished"}));
      rt::TraceCapture quiet;
      auto next = run();
      EXPECT_EQ(next->getCompletedLevels(), s->getCompletedLevels());
      EXPECT_EQ(next->getLatestCompletedLevel(), s->getLatestCompletedLevel());
      EXPECT_TRUE(quiet.lines().empty());
    }
  }
  // Only damage in the latest level's own key or digits can cost it.
  EXPECT_LT(lostLatest, 3 * 30u);
}

// A stored "jsonString" that is a list holding itself: the load reads no
// progress, the re-save replaces it with sound text, and the list is
// released (the sanitizer build's leak check fails this test otherwise).
TEST_F(SavesTest, AStoredTextThatHoldsItselfIsReplacedAndReleased) {
  {
    Value self = Value::array();
    self.push(self);
    auto rec = StoredRecord::open("MorvanisSave", "/");
    rec->set("jsonString", self);
    rec->flush();
    codec::clearTree(self);
    StoredRecord::closeAll();
  }
  auto s = run();
  EXPECT_EQ(s->getLatestCompletedLevel(), -1);
  EXPECT_EQ(codec::parseJson(stored()).get("latestCompletedLevel").asNumber(), -1);
}

TEST_F(SavesTest, StorageThatCannotBeOpenedOrWrittenIsTracedAndPlayGoesOn) {
  store->failReads = true;
  store->failWrites = true;
  rt::TraceCapture trace;
  auto s = run();
  ASSERT_EQ(trace.lines().size(), 4u);
  EXPECT_EQ(trace.lines()[0].rfind("error while loading data: local storage cannot be opened", 0), 0u);
  EXPECT_EQ(trace.lines()[1], "trying to resave:");
  EXPECT_EQ(trace.lines()[2].rfind("error while saving data: ", 0), 0u);
  EXPECT_EQ(trace.lines()[3], "save finished");
  s->completeLevel(0);
  s->save();
  EXPECT_EQ(trace.lines().back().rfind("error while saving data: ", 0), 0u);
  EXPECT_EQ(s->getLatestCompletedLevel(), 0);

  // A failed write on storage that opened: the next save writes everything.
  store->failReads = store->failWrites = false;
  auto t = run();
  t->completeLevel(0);
  store->failWrites = true;
  t->save();
  EXPECT_FALSE(hasRecord());
  store->failWrites = false;
  t->completeLevel(1);
  t->save();
  EXPECT_EQ(run()->getCompletedLevels(), readBack(flags({0, 1}), 60));
}

TEST_F(SavesTest, CompletingAPositionOutsideTheListChangesNothing) {
  auto s = run();
  rt::TraceCapture trace;
  s->completeLevel(-1);
  s->completeLevel(60);
  EXPECT_EQ(s->getLatestCompletedLevel(), -1);
  EXPECT_EQ(s->getCompletedLevels(), flags({}));
  EXPECT_EQ(trace.lines().size(), 2u);
}


// A child process saves progress after progress on a real file store and is
// killed at a spread of moments; every time, the record reads back as the
// progress of one whole save, never as empty or damaged.
TEST(SavesOnDisk, ARecordKilledMidWriteReadsBackAsTheOldOrTheNewProgress) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("morvanis-saves-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Some children die right before the rename that replaces the record.
  int killAtSave = 0;
  rt::FileStoreHooks hooks;
  hooks.beforeRename = [&killAtSave](const std::string&) {
    if (killAtSave > 0 && --killAtSave == 0) ::raise(SIGKILL);
  };
  rt::setRecordStore(rt::makeFileRecordStore(dir.string(), hooks));
  rt::setProgramStoragePath("/morvanis");
  StoredRecord::closeAll();
  int furthest = 4;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // The old progress: levels 0 to 4.
    StoredRecord::closeAll();
    {
      MorvaneSaves old;
      old.load();
      old.clear();
      for (int i = 0; i <= 4; ++i) old.completeLevel(i);
      old.save();
    }
    StoredRecord::closeAll();
    killAtSave = trial % 4 == 3 ? 1 + trial / 4 : 0;
    const int saves = killAtSave;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(10);
      MorvaneSaves s;
      s.load();
      // Each save completes the level after the latest one, then the last again.
      for (;;) {
        s.completeLevel(std::min(s.getLatestCompletedLevel() + 1, 59));
        s.save();
      }
    }
    killAtSave = 0;  // the parent's own saves are never cut off
    if (saves == 0) {
      // From before the child has read anything to well into its saves.
      ::usleep(static_cast<useconds_t>(trial * 400));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    StoredRecord::closeAll();
    rt::TraceCapture trace;
    MorvaneSaves back;
    back.load();
    EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();
    const int latest = back.getLatestCompletedLevel();
    EXPECT_GE(latest, 4);
    // Killed right before its n-th rename, the child leaves its (n-1)-th save.
    if (saves > 0) {
      EXPECT_EQ(latest, 4 + saves - 1);
    }
    furthest = std::max(furthest, latest);
    const auto& f = back.getCompletedLevels();
    ASSERT_EQ(f.size(), 60u);
    for (int i = 0; i <= latest; ++i) EXPECT_TRUE(f[static_cast<size_t>(i)]) << i;
    if (!CONFIG::unlocklevels) {
      for (int i = latest + 1; i < 60; ++i) EXPECT_FALSE(f[static_cast<size_t>(i)]) << i;
    }
  }
  EXPECT_GT(furthest, 4) << "no child got to save at all";

  StoredRecord::closeAll();
  rt::setRecordStore(nullptr);
  rt::setProgramStoragePath("");
  fs::remove_all(dir);
}

// A damaged record on a failing disk: the record stays where it is until a
// copy of it is kept aside and a whole new one is written, so the next start
// finds the progress again, and the trace tells what happened.
TEST(SavesOnDisk, AFailingDiskDuringTheResaveLeavesTheProgressForTheNextStart) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("morvanis-resave-" + std::to_string(::getpid()));
  const fs::path file = dir / "%2F" / "MorvanisSave.record";
  std::deque<int> failures;  // errno for each fsync in turn, 0 for one that succeeds
  bool fullDisk = false;
  rt::FileStoreHooks hooks;
  hooks.sync = [&](int fd) {
    const int e = fullDisk ? ENOSPC : failures.empty() ? 0 : failures.front();
    if (!failures.empty()) failures.pop_front();
    if (e == 0) return ::fsync(fd);
    errno = e;
    return -1;
  };
  rt::setProgramStoragePath("/morvanis");
  auto readFile = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  };
  auto start = [&](std::vector<std::string>* trace = nullptr) {
    StoredRecord::closeAll();
    rt::setRecordStore(rt::makeFileRecordStore(dir.string(), hooks));
    rt::TraceCapture capture;
    auto s = std::make_unique<MorvaneSaves>();
    s->load();
    if (trace) *trace = capture.lines();
    return s;
  };
  auto has = [](const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  auto keepsTheProgress = [](const MorvaneSaves& s) {
    return s.getLatestCompletedLevel() == 8 && s.getCompletedLevels() == readBack(flags({0, 1, 2, 3, 4, 5, 6, 7, 8}), 60);
  };
  struct Case {
    const char* what;
    bool fullDisk;
    std::deque<int> failures;  // the copy aside, the damaged text, the re-save
    const char* traced;
    bool textKept, resaved;
  };
  const Case cases[] = {
      {"a full disk", true, {}, "it could not be kept aside, so it stays as it is", false, false},
      {"the re-save fails", false, {0, 0, EIO}, "error while saving data: ", true, false},
      {"the damaged text cannot be kept", false, {0, ENOSPC, 0}, "kept aside as a copy of the stored record", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fullDisk = false;
    failures.clear();
    {
      auto s = start();
      for (int i = 0; i <= 8; ++i) s->completeLevel(i);
      s->save();
    }
    std::vector<uint8_t> damaged = readFile(file);
    damaged.back() ^= 1;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(damaged.data()),
                                                                 static_cast<std::streamsize>(damaged.size()));
    fullDisk = c.fullDisk;
    failures = c.failures;
    std::vector<std::string> trace;
    auto s = start(&trace);
    EXPECT_TRUE(keepsTheProgress(*s));
    EXPECT_TRUE(has(trace, c.traced));
    EXPECT_EQ(has(trace, "kept aside as MorvanisSave.damaged"), c.textKept);
    EXPECT_EQ(readFile(file) == damaged, !c.resaved) << "the damaged record is replaced only by a whole new one";
    // The next completed level writes the whole progress, never over a record that has no copy.
    s->completeLevel(9);
    s->save();
    EXPECT_EQ(readFile(file) == damaged, c.fullDisk);

    fullDisk = false;
    failures.clear();
    auto next = start(&trace);
    EXPECT_EQ(next->getLatestCompletedLevel(), c.fullDisk ? 8 : 9);
    EXPECT_TRUE(next->isLevelCompleted(8));
    EXPECT_EQ(has(trace, "kept aside as MorvanisSave.damaged"), c.fullDisk);
    auto third = start(&trace);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(third->isLevelCompleted(8));
  }
  StoredRecord::closeAll();
  rt::setRecordStore(nullptr);
  rt::setProgramStoragePath("");
  fs::remove_all(dir);
}

// Something at the record's place that is no record at all is moved aside
// whole; the damaged text an earlier start kept is not written over by the
// nothing this start could read.
TEST(SavesOnDisk, ANonRecordAtTheRecordsPlaceLeavesTheTextAnEarlierStartKept) {
  namespace fs = std::filesystem;
  testsupport::TempFolder folder("morvanis-non-record-");
  rt::setProgramStoragePath("/morvanis");
  rt::setRecordStore(rt::makeFileRecordStore(folder.path().string()));
  {
    auto earlier = StoredRecord::open("MorvanisSave.damaged", "/");
    earlier->set("jsonString", Value(std::string("{\"latestCompletedLevel\":8")));
    earlier->flush();
  }
  StoredRecord::closeAll();
  fs::create_directories(folder.path() / "%2F" / "MorvanisSave.record");
  {
    rt::TraceCapture quiet;
    MorvaneSaves s;
    s.load();
    EXPECT_EQ(s.getLatestCompletedLevel(), -1);
  }
  StoredRecord::closeAll();
  EXPECT_EQ(StoredRecord::open("MorvanisSave.damaged", "/")->get("jsonString").asString(), "{\"latestCompletedLevel\":8");
  StoredRecord::closeAll();
  rt::setRecordStore(nullptr);
  rt::setProgramStoragePath("");
}

}  // namespace
