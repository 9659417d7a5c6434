/*
 * Holds the record store in use and the program's own path in one shared state, and turns paths
 * and names into the forms that records are addressed by. A store given to setRecordStore goes
 * before the platform's, which is opened on first use. resolveStorageScope checks a requested
 * scope against the program's path, and encodeStorageName makes a byte string fit for a file or
 * key name.
 */
#include "runtime/storage.h"

#include <cstdlib>
#include <mutex>

#include "runtime/error.h"

namespace rt {

// Defined by the platform adapter compiled into this build.
std::shared_ptr<RecordStore> makePlatformRecordStore();
std::string platformProgramPath();

namespace {

struct State {
  std::shared_ptr<RecordStore> installed;
  std::shared_ptr<RecordStore> platform;
  std::string programPath;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

// An opening that throws leaves platform null, so the next call tries again.
RecordStore& recordStore() {
  State& s = state();
  if (s.installed) return *s.installed;
  if (!s.platform) {
    try {
      s.platform = makePlatformRecordStore();
    } catch (const Error& e) {
      throw Error(std::string("local storage cannot be opened: ") + e.what());
    }
  }
  return *s.platform;
}

void setRecordStore(std::shared_ptr<RecordStore> store) { state().installed = std::move(store); }

std::string programStoragePath() {
  State& s = state();
  // An empty path means not yet asked, so setting an empty one makes the next call ask the
  // platform again.
  if (s.programPath.empty()) s.programPath = platformProgramPath();
  return s.programPath;
}

void setProgramStoragePath(std::string path) { state().programPath = std::move(path); }

namespace {

// Splits an absolute path into its segments, refusing "." and "..".
std::vector<std::string> segments(std::string_view path) {
  if (path.empty() || path[0] != '/') throw Error("local storage: a path must start with \"/\"");
  std::vector<std::string> out;
  size_t i = 1;
  // The bound lets i equal the length, which yields an empty last segment that is skipped:
  // "/a//b/" gives a and b, and "/" gives none.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    if (seg == "." || seg == "..") throw Error("local storage: a path may not hold \".\" or \"..\"");
    if (!seg.empty()) out.emplace_back(seg);
    i = j + 1;
  }
  return out;
}

std::string join(const std::vector<std::string>& segs) {
  std::string out;
  for (const auto& s : segs) out += "/" + s;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string resolveStorageScope(std::string_view requested) {
  std::vector<std::string> own = segments(programStoragePath());
  if (requested.empty()) return join(own);
  std::vector<std::string> want = segments(requested);
  // Whole segments are compared, so for the own path "/games/play" the scopes "/games" and "/"
  // pass, while "/game" and "/games/play/x" are refused.
  if (want.size() > own.size()) throw Error("local storage: the path " + std::string(requested) + " lies outside the program's own path");
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != own[i])
      throw Error("local storage: the path " + std::string(requested) + " lies outside the program's own path");
  return join(want);
}

std::string encodeStorageName(std::string_view raw) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size());
  // The unsigned type keeps both table indexes within 0 to 15 for bytes above 127. A slash, 0x2F,
  // becomes %2F; a percent sign is escaped too, so different names never share an encoded form.
  for (unsigned char c : raw) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string defaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/morvanis";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/morvanis";
  throw Error("no data folder: neither XDG_DATA_HOME nor HOME names an absolute folder");
}

}  // namespace rt
