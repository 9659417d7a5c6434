// The platform's named local storage, as raw bytes: one blob per record,
// addressed by a scope (a path such as "/" or the program's own path) and a
// name. The record format on top of it lives in codec/stored_record.h.
//
// Natively records are files under the user's data folder
// ($XDG_DATA_HOME/morvanis, else ~/.local/share/morvanis), written atomically
// so that a crash during a write leaves the previous record intact. In the
// browser they live in localStorage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"

namespace rt {

class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // The stored bytes, or none when the record was never written. Throws
  // rt::Error when the storage cannot be read.
  virtual std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) = 0;
  // Replaces the record as a whole, or not at all. Throws rt::Error.
  virtual void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  // Removes the record; removing one that does not exist is fine. Throws rt::Error.
  virtual void erase(const std::string& scope, const std::string& name) = 0;
  // Moves what sits at a record's place and is no record (DamagedRecord)
  // aside, under another name: numbered copies, the newest first, the oldest
  // dropped past a few. False when nothing could be kept aside.
  virtual bool quarantine(const std::string& scope, const std::string& name) = 0;
  // Keeps a copy of a damaged record's bytes aside (the same numbered
  // copies); the record itself stays where it is, so a failure at any step
  // leaves it for a later run to read again. False when a stored record
  // could not be copied; true too when nothing is stored under the name.
  virtual bool keepCopy(const std::string& scope, const std::string& name) = 0;
};

// What load throws for something at the record's place that is no record
// the game can read (too large, not a regular file, a link): the caller sets
// it aside like a record that fails to decode.
class DamagedRecord : public Error {
 public:
  using Error::Error;
};

// The largest record that is read or written.
inline constexpr size_t kMaxRecordBytes = size_t{16} << 20;
// How many damaged copies of one record are kept.
inline constexpr int kMaxDamagedCopies = 5;

// The store in use: the platform's own unless a test installed another.
RecordStore& recordStore();
// Installs a store (for tests); an empty pointer restores the platform's.
void setRecordStore(std::shared_ptr<RecordStore> store);

// Records in files under `root`, one folder per scope. Names and scopes are
// encoded so they can never leave that folder. Making the store removes the
// stale temporary files that interrupted saves left in those folders.
std::shared_ptr<RecordStore> makeFileRecordStore(std::string root);

// How old a temporary file of a save must be, and unlocked, before the
// store takes it for the leftover of an interrupted save and removes it.
inline constexpr int kStaleTempSeconds = 60;

// Points in a file save where tests can step in (to simulate a crash).
struct FileStoreHooks {
  // Runs once the temporary file is complete and on the disk, just before
  // it replaces the record. Throwing here leaves the old record in place.
  std::function<void(const std::string& tempPath)> beforeRename;
  // Stands in for fsync (tests of a failing disk); returns fsync's result.
  std::function<int(int fd)> sync;
};
std::shared_ptr<RecordStore> makeFileRecordStore(std::string root, FileStoreHooks hooks);
// The native data folder: $XDG_DATA_HOME/morvanis or ~/.local/share/morvanis.
// Throws rt::Error when neither variable gives an absolute folder.
std::string defaultDataFolder();

// The scope a record opened without a path belongs to: the program's own
// path ("/morvanis" natively, the page's path in the browser).
std::string programStoragePath();
void setProgramStoragePath(std::string path);  // for tests

// Checks and normalises a requested path scope: empty means the program's
// own path; otherwise it must start with "/", hold no "." or ".." segment
// and be the program's own path or lie above it ("/" always does). Throws
// rt::Error otherwise.
std::string resolveStorageScope(std::string_view requested);

// The text form of a name or scope used in file and key names: letters,
// digits, '-' and '_' stay, every other byte becomes %XX. The result never
// holds '/', '.' or anything else a path could use.
std::string encodeStorageName(std::string_view raw);

}  // namespace rt
