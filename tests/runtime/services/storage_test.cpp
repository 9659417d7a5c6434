/*
 * Exercises the file-backed record store through its public calls, then the scope rules, the
 * choice of data folder and the Base64 codec. Each store test gets a folder of its own; where one
 * opens several stores on the same path, they share only what is on disk, which is how a restart
 * is played out. The scope and data-folder tests change process-wide state, which outlasts a test
 * unless it is reset.
 */
#include "runtime/storage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/error.h"
#include "runtime/platform/base64.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test's own storage folder.
struct TempFolder : testsupport::TempFolder {
  TempFolder() : testsupport::TempFolder("morvanis-storage-") {}
};

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(RecordStoreFiles, SavesLoadsAndErases) {
  TempFolder dir;
  auto store = rt::makeFileRecordStore(dir.path().string());
  EXPECT_FALSE(store->load("/", "Save").has_value());
  store->save("/", "Save", bytes("one"));
  EXPECT_EQ(store->load("/", "Save"), bytes("one"));
  store->save("/", "Save", bytes("two!"));
  EXPECT_EQ(store->load("/", "Save"), bytes("two!"));
  // Scopes keep records apart.
  EXPECT_FALSE(store->load("/morvanis", "Save").has_value());
  store->erase("/", "Save");
  EXPECT_FALSE(store->load("/", "Save").has_value());
  store->erase("/", "Save");  // twice is fine
}

TEST(RecordStoreFiles, NamesNeverLeaveTheFolder) {
  TempFolder dir;
  fs::path root = dir.path() / "root";
  auto store = rt::makeFileRecordStore(root.string());
  // The last name already looks encoded and must still load under its own spelling.
  const char* names[] = {"../escape", "..", ".", "a/b", "/abs", "x\\y", "nul\x01", "~user", "%2e%2e"};
  // All names are saved before any is loaded, and each record holds its own name, so two names
  // landing on one file would show as wrong bytes below.
  for (const char* name : names) store->save("/../..", name, bytes(name));
  // The walk starts one level above the root, so a file that climbed out is found and its relative
  // path begins with "..".
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    fs::path rel = fs::relative(entry.path(), root);
    EXPECT_FALSE(rel.string().starts_with("..")) << entry.path();
  }
  for (const char* name : names) EXPECT_EQ(store->load("/../..", name), bytes(name)) << name;
  EXPECT_EQ(rt::encodeStorageName("../a b/%"), "%2E%2E%2Fa%20b%2F%25");
}

TEST(RecordStoreFiles, CrashBeforeRenameKeepsTheOldRecord) {
  TempFolder dir;
  std::string tempSeen;
  rt::FileStoreHooks hooks;
  // Throwing from the hook ends save() after the temporary file is written but before it takes the
  // record's name.
  hooks.beforeRename = [&](const std::string& temp) {
    tempSeen = temp;
    throw rt::Error("simulated crash");
  };
  auto good = rt::makeFileRecordStore(dir.path().string());
  good->save("/", "Save", bytes("old record"));

  auto crashing = rt::makeFileRecordStore(dir.path().string(), hooks);
  EXPECT_THROW(crashing->save("/", "Save", bytes("new record, never renamed")), rt::Error);
  ASSERT_FALSE(tempSeen.empty());
  EXPECT_TRUE(fs::exists(tempSeen));  // the half-finished write is left behind, as after a crash

  // A fresh start reads the old record, and the next save goes through.
  auto restarted = rt::makeFileRecordStore(dir.path().string());
  EXPECT_EQ(restarted->load("/", "Save"), bytes("old record"));
  restarted->save("/", "Save", bytes("newer"));
  EXPECT_EQ(restarted->load("/", "Save"), bytes("newer"));
}

TEST(RecordStoreFiles, UnwritableFolderGivesAClearError) {
  TempFolder dir;
  // The stream below creates a file but no folders, so its parent must exist first.
  fs::create_directories(dir.path());
  std::ofstream(dir.path() / "file") << "x";
  // The root lies below a plain file, so no folder can be made there.
  auto store = rt::makeFileRecordStore((dir.path() / "file" / "sub").string());
  try {
    store->save("/", "Save", bytes("x"));
    FAIL() << "save succeeded";
  } catch (const rt::Error& e) {
    EXPECT_NE(std::string(e.what()).find("local storage: cannot create folder"), std::string::npos) << e.what();
  }
  // Reading where no folder can exist counts as an absent record, not an error.
  EXPECT_FALSE(store->load("/", "Save").has_value());
}

TEST(RecordStoreFiles, QuarantineSetsTheRecordAside) {
  TempFolder dir;
  auto store = rt::makeFileRecordStore(dir.path().string());
  store->save("/", "Save", bytes("junk"));
  EXPECT_TRUE(store->quarantine("/", "Save"));
  EXPECT_FALSE(store->load("/", "Save").has_value());
  bool kept = false;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    kept |= e.path().string().ends_with(".damaged.1");
  EXPECT_TRUE(kept);
}

TEST(StorageScope, ResolvesAgainstTheProgramPath) {
  rt::setProgramStoragePath("/games/morvanis/play.html");
  struct Case { const char* requested; const char* scope; };
  // An empty request means the whole program path, and trailing slashes are dropped.
  const Case ok[] = {{"", "/games/morvanis/play.html"}, {"/", "/"}, {"/games", "/games"},
                     {"/games/", "/games"}, {"/games/morvanis//", "/games/morvanis"}};
  for (const auto& c : ok) EXPECT_EQ(rt::resolveStorageScope(c.requested), c.scope) << c.requested;
  // A scope must be the program path or a parent of it by whole segments: "/gam" begins the text
  // of "/games" but names no parent. Dot segments and a missing leading slash are refused too.
  for (const char* bad : {"games", "/other", "/games/morvanis/play.html/deeper", "/games/../x", "/./games", "/gam"})
    EXPECT_THROW(rt::resolveStorageScope(bad), rt::Error) << bad;
  rt::setProgramStoragePath("");
}

TEST(StorageScope, DataFolderFollowsTheEnvironment) {
  // Copied into strings at once, because the later setenv calls may invalidate what getenv
  // returned.
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/data/x", 1);
  EXPECT_EQ(rt::defaultDataFolder(), "/data/x/morvanis");
  // A relative XDG_DATA_HOME is ignored and HOME decides instead.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(rt::defaultDataFolder(), "/home/p/.local/share/morvanis");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_THROW(rt::defaultDataFolder(), rt::Error);
  // Both variables are unset by now, so only values that were there need putting back.
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
}

TEST(Base64, RoundTripsAndRejectsJunk) {
  // Lengths 0 to 6 cover each remainder by three, hence two, one and no padding signs.
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    auto enc = rt::base64Encode(bytes(s));
    EXPECT_EQ(rt::base64Decode(enc), bytes(s)) << s;
  }
  // Fixed texts catch an encoder and decoder that are wrong in the same way, which a round trip
  // would miss.
  EXPECT_EQ(rt::base64Encode(bytes("foobar")), "Zm9vYmFy");
  EXPECT_EQ(rt::base64Encode(bytes("fo")), "Zm8=");
  // In turn: a length not divisible by four, a foreign character, too few bits for one byte, then
  // padding ahead of data in three places.
  for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zm=v", "=Zm9", "Zm8=Zm8="})
    EXPECT_FALSE(rt::base64Decode(bad).has_value()) << bad;
}

}  // namespace
