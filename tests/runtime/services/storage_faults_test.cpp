// Local storage under faults and hostile files: what sits at a record's
// place that is no record, repeated damage, a failing disk, and two writers
// racing a reader.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "runtime/error.h"
#include "runtime/storage.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test's own storage folder, made at once.
struct TempFolder : testsupport::TempFolder {
  TempFolder() : testsupport::TempFolder("morvanis-faults-") { fs::create_directories(path()); }
};

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Where the store keeps the record "Save" of the scope "/".
fs::path recordPath(const TempFolder& dir) {
  auto store = rt::makeFileRecordStore(dir.path().string());
  store->save("/", "Save", bytes("x"));
  store->erase("/", "Save");
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_directory()) return e.path() / "Save.record";
  return {};
}

int openFileCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Each of these at the record's place is damaged, not a record: the load
// says so at once (never hangs, never reads what a link points to), the
// thing is set aside, and the next save writes a fresh record.
TEST(StorageFaults, WhatIsNoRecordIsSetAsideAndTheNextSaveWrites) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& outside);
  } cases[] = {
      {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
      {"link to a fifo",
       [](const fs::path& at, const fs::path& outside) {
         ASSERT_EQ(::mkfifo(outside.c_str(), 0644), 0);
         fs::create_symlink(outside, at);
       }},
      {"link to a file outside",
       [](const fs::path& at, const fs::path& outside) {
         std::ofstream(outside) << "not the game's";
         fs::create_symlink(outside, at);
       }},
      {"directory", [](const fs::path& at, const fs::path&) { fs::create_directories(at / "inner"); }},
      {"too large",
       [](const fs::path& at, const fs::path&) {
         std::ofstream f(at, std::ios::binary);
         std::string block(1 << 20, 'x');
         for (size_t i = 0; i <= rt::kMaxRecordBytes >> 20; ++i) f << block;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    fs::path at = recordPath(dir);
    fs::path outside = dir.path() / "outside";
    c.make(at, outside);
    auto store = rt::makeFileRecordStore(dir.path().string());
    EXPECT_THROW(store->load("/", "Save"), rt::DamagedRecord);
    EXPECT_TRUE(store->quarantine("/", "Save"));
    EXPECT_FALSE(store->load("/", "Save").has_value());
    store->save("/", "Save", bytes("fresh"));
    EXPECT_EQ(store->load("/", "Save"), bytes("fresh"));
    // What a link pointed to is left alone.
    if (fs::is_regular_file(outside)) {
      std::ifstream in(outside);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(text, "not the game's");
    }
  }
}

TEST(StorageFaults, RepeatedDamageKeepsNumberedCopiesTheOldestDropped) {
  TempFolder dir;
  auto store = rt::makeFileRecordStore(dir.path().string());
  for (int i = 1; i <= rt::kMaxDamagedCopies + 2; ++i) {
    store->save("/", "Save", bytes("damage " + std::to_string(i)));
    EXPECT_TRUE(store->quarantine("/", "Save"));
  }
  fs::path at = recordPath(dir);
  for (int k = 1; k <= rt::kMaxDamagedCopies; ++k) {
    std::ifstream in(at.string() + ".damaged." + std::to_string(k));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "damage " + std::to_string(rt::kMaxDamagedCopies + 3 - k)) << k;  // newest first
  }
  EXPECT_FALSE(fs::exists(at.string() + ".damaged." + std::to_string(rt::kMaxDamagedCopies + 1)));
  EXPECT_FALSE(store->quarantine("/", "Save"));  // nothing there: nothing kept, and it says so
}

std::string text(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A copy kept aside leaves the record where it is; on a failing disk no
// copy is made and the older copies stay as they were.
TEST(StorageFaults, AKeptCopyLeavesTheRecordAndAFailedOneShiftsNothing) {
  TempFolder dir;
  bool failing = false;
  rt::FileStoreHooks hooks;
  hooks.sync = [&failing](int fd) {
    if (!failing) return ::fsync(fd);
    errno = ENOSPC;
    return -1;
  };
  auto store = rt::makeFileRecordStore(dir.path().string(), hooks);
  const std::string at = recordPath(dir).string();
  EXPECT_TRUE(store->keepCopy("/", "Save")) << "nothing stored, nothing owed";
  store->save("/", "Save", bytes("damage 1"));
  EXPECT_TRUE(store->keepCopy("/", "Save"));
  EXPECT_EQ(store->load("/", "Save"), bytes("damage 1"));
  store->save("/", "Save", bytes("damage 2"));
  failing = true;
  EXPECT_FALSE(store->keepCopy("/", "Save"));
  EXPECT_EQ(text(at + ".damaged.1"), "damage 1");
  EXPECT_FALSE(fs::exists(at + ".damaged.2"));
  failing = false;
  EXPECT_TRUE(store->keepCopy("/", "Save"));
  EXPECT_EQ(text(at + ".damaged.1"), "damage 2");
  EXPECT_EQ(text(at + ".damaged.2"), "damage 1");
  EXPECT_EQ(store->load("/", "Save"), bytes("damage 2"));
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3u) << "no temporary file left behind";
}

// Opening the store removes what interrupted saves left: the records' own
// temporary files that are old and that no live writer holds; nothing else.
TEST(StorageFaults, OpeningRemovesTheStaleTemporaryFilesOfInterruptedSaves) {
  TempFolder dir;
  const fs::path folder = recordPath(dir).parent_path();
  auto make = [](const fs::path& p, int ageSeconds) {
    std::ofstream(p) << "half a record";
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    return p;
  };
  const int old = rt::kStaleTempSeconds * 2;
  const fs::path stale[] = {make(folder / "Save.record.tmp.a1B2c3", old),
                            make(folder / "Other%2Ename.record.tmp.ZZZZZZ", 30 * old)};
  const fs::path locked = make(folder / "Save.record.tmp.Locked", old);
  const int writer = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  const fs::path kept[] = {
      make(folder / "Save.record.tmp.Fresh1", rt::kStaleTempSeconds / 2),  // a save under way
      locked,
      make(folder / "notes.tmp.abcdef", 30 * old),                // not a record's
      make(folder / "Save.record.damaged.1", 30 * old),           // a damaged copy
      make(folder / "Save.record.tmp.abcdefg", 30 * old),         // not a name of ours
      make(dir.path() / "Save.record.tmp.abcdef", 30 * old),      // not in a scope folder
  };
  rt::makeFileRecordStore(dir.path().string());
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  ::close(writer);
  rt::makeFileRecordStore(dir.path().string());
  EXPECT_FALSE(fs::exists(locked)) << "its writer is gone";
}

TEST(StorageFaults, AFailingDiskClosesTheFileAndKeepsTheOldRecord) {
  TempFolder dir;
  rt::FileStoreHooks hooks;
  hooks.sync = [](int) {
    errno = EIO;
    return -1;
  };
  auto good = rt::makeFileRecordStore(dir.path().string());
  good->save("/", "Save", bytes("old"));
  auto failing = rt::makeFileRecordStore(dir.path().string(), hooks);
  const int before = openFileCount();
  for (int i = 0; i < 20; ++i) EXPECT_THROW(failing->save("/", "Save", bytes("new")), rt::Error);
  EXPECT_EQ(openFileCount(), before);
  EXPECT_EQ(good->load("/", "Save"), bytes("old"));
  size_t leftovers = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) leftovers += e.is_regular_file();
  EXPECT_EQ(leftovers, 1u);  // only the record: no temporary files left behind
}

TEST(StorageFaults, NothingIsWrittenThatCannotBeReadBack) {
  TempFolder dir;
  auto store = rt::makeFileRecordStore(dir.path().string());
  store->save("/", "Save", bytes("kept"));
  EXPECT_THROW(store->save("/", "Save", std::vector<uint8_t>(rt::kMaxRecordBytes + 1, 7)), rt::Error);
  EXPECT_EQ(store->load("/", "Save"), bytes("kept"));
  store->save("/", "Save", std::vector<uint8_t>(rt::kMaxRecordBytes, 7));
  EXPECT_EQ(store->load("/", "Save")->size(), rt::kMaxRecordBytes);
}

// A record is "<size>:<the digit size times>", so a torn or mixed one shows.
std::vector<uint8_t> wholeRecord(int writer, int n) {
  std::string body(static_cast<size_t>(1000 + (n % 50) * 997), static_cast<char>('0' + writer));
  return bytes(std::to_string(body.size()) + ":" + body);
}
bool isWhole(const std::vector<uint8_t>& b) {
  std::string s(b.begin(), b.end());
  size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  size_t n = std::stoul(s.substr(0, colon));
  if (s.size() != colon + 1 + n) return false;
  return s.find_first_not_of(s[colon + 1], colon + 1) == std::string::npos;
}

TEST(StorageFaults, TwoWritersAndAReaderSeeOnlyWholeRecords) {
  TempFolder dir;
  const std::string root = dir.path().string();
  rt::makeFileRecordStore(root)->save("/", "Save", wholeRecord(0, 0));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      auto store = rt::makeFileRecordStore(root);
      int failures = 0;
      for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
        try {
          store->save("/", "Save", wholeRecord(w + 1, n));
        } catch (const rt::Error&) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  auto store = rt::makeFileRecordStore(root);
  int reads = 0, torn = 0;
  while (std::chrono::steady_clock::now() < until) {
    auto b = store->load("/", "Save");
    ++reads;
    if (!b || !isWhole(*b)) ++torn;
  }
  for (pid_t p : writers) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
  }
  EXPECT_GT(reads, 100);
  EXPECT_EQ(torn, 0);
}

}  // namespace
