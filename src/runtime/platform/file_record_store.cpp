// Local storage records as files: <root>/<scope>/<name>.record, both parts
// encoded so that no name or scope can reach outside <root>.
//
// A save writes a temporary file of its own (<name>.record.tmp.XXXXXX),
// flushes it to the disk and renames it over the record; the rename is
// atomic, so a crash at any point leaves either the old record or the new
// one, never a mix, and two writers never see each other's halves. The
// writer holds a lock on its temporary file until the rename, so a store
// opening meanwhile can tell a live write from one a crash cut off.
// Damaged records are kept aside as <name>.record.damaged.1 (newest) to .5.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>

#include "runtime/error.h"
#include "runtime/storage.h"

namespace rt {
namespace {

std::string systemError(const std::string& what, const std::string& path) {
  return "local storage: " + what + " " + path + ": " + std::strerror(errno);
}

// Closes on every path out, whatever failed before.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int close() {
    if (fd_ < 0) return 0;
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

class FileRecordStore : public RecordStore {
 public:
  FileRecordStore(std::string root, FileStoreHooks hooks) : root_(std::move(root)), hooks_(std::move(hooks)) {
    removeStaleTemps();
  }

  std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    // No following links (a record must not be read from elsewhere) and no
    // waiting on a FIFO: only a plain file is a record.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      if (errno == ELOOP) throw DamagedRecord("local storage: " + path + " is a link, not a record");
      throw Error(systemError("cannot open", path));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw Error(systemError("cannot read", path));
    if (!S_ISREG(st.st_mode)) throw DamagedRecord("local storage: " + path + " is not a plain file");
    if (static_cast<uint64_t>(st.st_size) > kMaxRecordBytes)
      throw DamagedRecord("local storage: record " + path + " is too large");
    std::vector<uint8_t> bytes;
    uint8_t buf[16384];
    for (;;) {
      ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error(systemError("cannot read", path));
      }
      if (n == 0) break;
      if (bytes.size() + static_cast<size_t>(n) > kMaxRecordBytes)
        throw DamagedRecord("local storage: record " + path + " is too large");
      bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
  }

  void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) override {
    std::string path = file(scope, name);
    // Nothing is written that could never be read back.
    if (bytes.size() > kMaxRecordBytes)
      throw Error("local storage: record " + path + " would be too large to read back");
    std::string dir = folder(scope);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Error("local storage: cannot create folder " + dir + ": " + ec.message());
    writeWhole(path, path, bytes, {});
    syncFolder(dir);
  }

  void erase(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
      throw Error(systemError("cannot remove", path));
    // Temporary files that a crash left behind.
    const std::string stem = std::filesystem::path(path).filename().string() + ".tmp.";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(scope), ec))
      if (entry.path().filename().string().starts_with(stem)) std::filesystem::remove(entry.path(), ec);
    syncFolder(folder(scope));
  }

  bool quarantine(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    shiftCopies(path);
    // rename moves a link or a folder itself, never what it points to.
    if (::rename(path.c_str(), copyPath(path, 1).c_str()) != 0) return false;
    syncFolder(folder(scope));
    return true;
  }

  bool keepCopy(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    try {
      std::optional<std::vector<uint8_t>> bytes = load(scope, name);
      if (!bytes) return true;  // nothing stored that a write could destroy
      // The older copies move down only once the new one is on the disk.
      writeWhole(copyPath(path, 1), path, *bytes, [&] { shiftCopies(path); });
    } catch (const Error&) {
      return false;
    }
    syncFolder(folder(scope));
    return true;
  }

 private:
  std::string folder(const std::string& scope) const { return root_ + "/" + encodeStorageName(scope); }
  std::string file(const std::string& scope, const std::string& name) const {
    return folder(scope) + "/" + encodeStorageName(name) + ".record";
  }

  static std::string copyPath(const std::string& path, int k) { return path + ".damaged." + std::to_string(k); }

  // Newest first: shifts the older copies down, dropping the oldest.
  static void shiftCopies(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(copyPath(path, kMaxDamagedCopies), ec);
    for (int k = kMaxDamagedCopies - 1; k >= 1; --k) ::rename(copyPath(path, k).c_str(), copyPath(path, k + 1).c_str());
  }

  // Writes bytes to a temporary file of its own beside `record`, puts it on
  // the disk and renames it to `target` (the record or a copy of it): the
  // target is replaced whole or not at all. Throws rt::Error.
  void writeWhole(const std::string& target, const std::string& record, const std::vector<uint8_t>& bytes,
                  const std::function<void()>& beforeReplace) {
    // A temporary file of its own for each write, so two writers never share one.
    std::string temp = record + ".tmp.XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) throw Error(systemError("cannot write", temp));
    // Held until the rename, through a second descriptor that outlives the close.
    ::flock(fd.get(), LOCK_EX);
    FileDescriptor lock(::dup(fd.get()));
    auto fail = [&](const std::string& what, const std::string& where) {
      std::string msg = systemError(what, where);
      fd.close();
      ::unlink(temp.c_str());
      throw Error(msg);
    };
    ::fchmod(fd.get(), 0644);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", temp);
      }
      done += static_cast<size_t>(n);
    }
    if ((hooks_.sync ? hooks_.sync(fd.get()) : ::fsync(fd.get())) != 0) fail("cannot write", temp);
    if (fd.close() != 0) fail("cannot write", temp);
    if (hooks_.beforeRename) hooks_.beforeRename(temp);
    if (beforeReplace) beforeReplace();
    if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot replace", target);
  }

  // Removes what interrupted saves left: temporary files of records, in the
  // scope folders, that are old and that no writer holds locked.
  void removeStaleTemps() const {
    static const std::regex temp(R"([A-Za-z0-9_%-]+\.record\.tmp\.[A-Za-z0-9]{6})");
    const auto oldest = std::chrono::system_clock::now() - std::chrono::seconds(kStaleTempSeconds);
    std::error_code ec;
    for (const auto& scope : std::filesystem::directory_iterator(root_, ec)) {
      std::error_code inner;
      if (scope.is_symlink(inner) || !scope.is_directory(inner)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(scope.path(), inner))
        if (std::regex_match(entry.path().filename().string(), temp)) removeIfStale(entry.path().string(), oldest);
    }
  }

  static void removeIfStale(const std::string& path, std::chrono::system_clock::time_point oldest) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (std::chrono::system_clock::from_time_t(st.st_mtime) > oldest) return;
    // A live writer holds its temporary file locked.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    ::unlink(path.c_str());
  }

  // Makes the rename itself durable.
  static void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }

  std::string root_;
  FileStoreHooks hooks_;
};

}  // namespace

std::shared_ptr<RecordStore> makeFileRecordStore(std::string root, FileStoreHooks hooks) {
  if (root.empty()) throw Error("local storage: no folder given");
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return std::make_shared<FileRecordStore>(std::move(root), std::move(hooks));
}

std::shared_ptr<RecordStore> makeFileRecordStore(std::string root) { return makeFileRecordStore(std::move(root), {}); }

#ifndef __EMSCRIPTEN__
std::shared_ptr<RecordStore> makePlatformRecordStore() { return makeFileRecordStore(defaultDataFolder()); }
std::string platformProgramPath() { return "/morvanis"; }
#endif

}  // namespace rt
