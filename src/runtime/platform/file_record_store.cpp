// Local storage records as files: <root>/<scope>/<name>.record, both parts
// encoded so that no name or scope can reach outside <root>.
//
// A save writes <name>.record.tmp, flushes it to the disk and renames it over
// the record; the rename is atomic, so a crash at any point leaves either the
// old record or the new one, never a mix.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/storage.h"

namespace rt {
namespace {

// A record larger than this is not one the game wrote.
constexpr size_t kMaxRecordBytes = size_t{16} << 20;

std::string systemError(const std::string& what, const std::string& path) {
  return "local storage: " + what + " " + path + ": " + std::strerror(errno);
}

class FileRecordStore : public RecordStore {
 public:
  FileRecordStore(std::string root, FileStoreHooks hooks) : root_(std::move(root)), hooks_(std::move(hooks)) {}

  std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      throw Error(systemError("cannot open", path));
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::string msg = systemError("cannot read", path);
        ::close(fd);
        throw Error(msg);
      }
      if (n == 0) break;
      if (bytes.size() + static_cast<size_t>(n) > kMaxRecordBytes) {
        ::close(fd);
        throw Error("local storage: record " + path + " is too large");
      }
      bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
  }

  void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) override {
    std::string dir = folder(scope);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Error("local storage: cannot create folder " + dir + ": " + ec.message());

    std::string path = file(scope, name);
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(systemError("cannot write", temp));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::string msg = systemError("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        throw Error(msg);
      }
      done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      std::string msg = systemError("cannot write", temp);
      ::unlink(temp.c_str());
      throw Error(msg);
    }
    if (hooks_.beforeRename) hooks_.beforeRename(temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      std::string msg = systemError("cannot replace", path);
      ::unlink(temp.c_str());
      throw Error(msg);
    }
    syncFolder(dir);
  }

  void erase(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
      throw Error(systemError("cannot remove", path));
    ::unlink((path + ".tmp").c_str());
    syncFolder(folder(scope));
  }

  void quarantine(const std::string& scope, const std::string& name) override {
    std::string path = file(scope, name);
    ::rename(path.c_str(), (path + ".damaged").c_str());
  }

 private:
  std::string folder(const std::string& scope) const { return root_ + "/" + encodeStorageName(scope); }
  std::string file(const std::string& scope, const std::string& name) const {
    return folder(scope) + "/" + encodeStorageName(name) + ".record";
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
