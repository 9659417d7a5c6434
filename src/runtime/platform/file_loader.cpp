#include "runtime/file_loader.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "runtime/frame_tasks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rt {
namespace {

std::atomic<int> g_pending{0};
std::string g_base;

struct Request {
  std::string address;
  LoadComplete onComplete;
  LoadFailed onFailed;
};

void finish(std::shared_ptr<Request> req, bool ok, std::vector<uint8_t> bytes, std::string reason) {
  postToFrameLoop([req = std::move(req), ok, bytes = std::move(bytes), reason = std::move(reason)]() mutable {
    --g_pending;
    if (ok) {
      if (req->onComplete) req->onComplete(LoadedFile{req->address, std::move(bytes)});
    } else if (req->onFailed) {
      req->onFailed(req->address, reason);
    }
  });
}

}  // namespace

void setLoadBaseFolder(std::string folder) { g_base = std::move(folder); }
std::string loadBaseFolder() { return g_base; }
int pendingLoads() { return g_pending.load(); }

#ifndef __EMSCRIPTEN__

// A file larger than this is no development data file.
constexpr size_t kMaxLoadBytes = size_t{256} << 20;

void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed) {
  auto req = std::make_shared<Request>(Request{address, std::move(onComplete), std::move(onFailed)});
  ++g_pending;
  std::string path = address;
  if (path.rfind("file://", 0) == 0) path.erase(0, 7);
  if (path.find("://") != std::string::npos) return finish(req, false, {}, "only local files can be loaded");
  if (!path.empty() && path[0] != '/' && !g_base.empty()) path = g_base + "/" + path;

  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return finish(req, false, {}, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.size() + n > kMaxLoadBytes) {
      std::fclose(f);
      return finish(req, false, {}, "file too large");
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return finish(req, false, {}, "read error");
  finish(req, true, std::move(bytes), {});
}

#else

namespace {

std::map<int, std::shared_ptr<Request>>& requests() {
  static std::map<int, std::shared_ptr<Request>> r;
  return r;
}
std::map<int, std::vector<uint8_t>>& buffers() {
  static std::map<int, std::vector<uint8_t>> b;
  return b;
}
int g_nextId = 1;

}  // namespace

extern "C" {

// The fetch bridge asks for room for the body, copies it in, then reports.
EMSCRIPTEN_KEEPALIVE uint8_t* morvanis_fetch_buffer(int id, int size) {
  auto& buf = buffers()[id];
  buf.resize(static_cast<size_t>(size));
  return buf.data();
}

EMSCRIPTEN_KEEPALIVE void morvanis_fetch_done(int id, int ok, const char* reason) {
  auto it = requests().find(id);
  if (it == requests().end()) return;
  auto req = it->second;
  requests().erase(it);
  std::string why = ok ? std::string() : std::string(reason && reason[0] ? reason : "load failed");
  std::vector<uint8_t> bytes = std::move(buffers()[id]);
  buffers().erase(id);
  buffers().erase(-id);  // the reason text lived here
  finish(req, ok != 0, std::move(bytes), std::move(why));
}

}  // extern "C"

EM_JS(void, morvanis_fetch_start, (int id, const char* address), {
  var done = function(ok, reason) {
    var r = reason || "";
    var len = lengthBytesUTF8(r) + 1;
    var text = _morvanis_fetch_buffer(-id, len);
    stringToUTF8(r, text, len);
    _morvanis_fetch_done(id, ok, text);
  };
  fetch(UTF8ToString(address)).then(function(response) {
    if (!response.ok) { done(0, "HTTP status " + response.status); return; }
    return response.arrayBuffer().then(function(data) {
      var bytes = new Uint8Array(data);
      var ptr = _morvanis_fetch_buffer(id, bytes.length);
      HEAPU8.set(bytes, ptr);
      done(1, "");
    });
  }).catch(function(e) { done(0, String(e)); });
});

void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed) {
  int id = g_nextId++;
  requests()[id] = std::make_shared<Request>(Request{address, std::move(onComplete), std::move(onFailed)});
  ++g_pending;
  morvanis_fetch_start(id, address.c_str());
}

#endif

}  // namespace rt
