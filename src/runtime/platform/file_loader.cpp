/*
 * Loads files whole or piece by piece, from disk in native builds and through fetch under
 * Emscripten, and hands results to callbacks posted to the frame loop. Whole loads keep their
 * callbacks in a Request and end in finish(). Streams derive from StreamBase, which lets a stream
 * end only once, while the derived class closes the source. In the browser, an integer id links
 * the JavaScript side to the request, stream and byte buffer kept in maps here, so an entry must
 * be registered before its fetch starts. Both kinds of load share the g_pending count.
 */
#include "runtime/file_loader.h"

#include <algorithm>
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

// The caller must already have raised g_pending. It is lowered on the frame loop just before the
// callback, so a callback that reads pendingLoads() no longer sees its own load, and the load
// counts as pending until then.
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

namespace {

// What both editions' streams share: delivery once, and the count of loads.
class StreamBase : public LoadStream {
 public:
  StreamBase(std::string address, StreamCallbacks callbacks)
      : address_(std::move(address)), callbacks_(std::move(callbacks)) {
    ++g_pending;
  }
  // By now the derived part is gone, so end() reaches only the empty release() of this class. That
  // is why each derived destructor calls its own release().
  ~StreamBase() override { end(); }
  bool isOpen() const override { return open_; }
  void close() override { end(); }

 protected:
  void deliver(const uint8_t* bytes, size_t size, uint64_t total) {
    if (!open_) return;
    // Added before the call, so the listener's running total includes the piece it is being given.
    loaded_ += size;
    if (callbacks_.onData) callbacks_.onData(bytes, size, loaded_, total);
  }
  void complete() {
    if (!open_) return;
    // Copied out because end() clears callbacks_. Ending first means the callback finds the stream
    // closed and the pending count already lowered.
    auto done = callbacks_.onComplete;
    end();
    if (done) done();
  }
  void failed(const std::string& reason) {
    if (!open_) return;
    auto onFailed = callbacks_.onFailed;
    end();
    if (onFailed) onFailed(address_, reason);
  }
  // Closes the stream's own source; runs once.
  virtual void release() {}
  const std::string address_;

 private:
  void end() {
    if (!open_) return;
    // Cleared before anything else, so a second end(), from close() or the destructor, neither
    // lowers the count again nor releases twice.
    open_ = false;
    --g_pending;
    release();
    callbacks_ = {};
  }
  StreamCallbacks callbacks_;
  uint64_t loaded_ = 0;
  bool open_ = true;
};

}  // namespace

#ifndef __EMSCRIPTEN__

// A file larger than this is no development data file.
constexpr size_t kMaxLoadBytes = size_t{256} << 20;

namespace {

std::string resolvedPath(const std::string& address, std::string* refusal) {
  std::string path = address;
  if (path.rfind("file://", 0) == 0) path.erase(0, 7);
  if (path.find("://") != std::string::npos) *refusal = "only local files can be loaded";
  if (!path.empty() && path[0] != '/' && !g_base.empty()) path = g_base + "/" + path;
  return path;
}

// Reads one piece a frame, so a stream arrives over several frames as it
// would from a network.
class FileStream : public StreamBase, public std::enable_shared_from_this<FileStream> {
 public:
  // A piece of zero bytes would never read short, so step() would post itself forever; hence the
  // minimum of one.
  FileStream(std::string address, StreamCallbacks callbacks, size_t piece)
      : StreamBase(std::move(address), std::move(callbacks)), piece_(std::max<size_t>(piece, 1)) {}
  ~FileStream() override { release(); }

  // Kept out of the constructor because shared_from_this() needs a shared_ptr that already owns
  // the object.
  void start() {
    std::string refusal;
    const std::string path = resolvedPath(address_, &refusal);
    if (refusal.empty()) {
      file_ = std::fopen(path.c_str(), "rb");
      if (!file_) refusal = std::strerror(errno);
    }
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
      const long size = std::ftell(file_);
      // The total stays 0 when the size cannot be found, and the file is then read all the same.
      total_ = size > 0 ? static_cast<uint64_t>(size) : 0;
      std::fseek(file_, 0, SEEK_SET);
    }
    auto self = shared_from_this();
    // Even a failure to open is posted, so the caller has its stream before a callback runs. The
    // strong pointer keeps the stream alive while a step is queued, even if the caller drops it.
    postToFrameLoop([self, refusal] {
      if (!refusal.empty())
        self->failed(refusal);
      else
        self->step();
    });
  }

 private:
  void step() {
    // The stream may have been closed between frames, which leaves file_ null.
    if (!isOpen()) return;
    std::vector<uint8_t> bytes(piece_);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (n > 0) deliver(bytes.data(), n, total_);
    if (!isOpen()) return;  // closed by its own listener
    // A short read means the end or an error. A file of 8 bytes read in pieces of 4 takes two full
    // reads, then an empty one that completes it.
    if (n < bytes.size()) {
      if (std::ferror(file_)) return failed("read error");
      return complete();
    }
    postToFrameLoop([self = shared_from_this()] { self->step(); });
  }
  void release() override {
    if (file_) std::fclose(file_);
    // Nulled so that the destructor can call this again after end() already has.
    file_ = nullptr;
  }

  size_t piece_;
  std::FILE* file_ = nullptr;
  uint64_t total_ = 0;
};

}  // namespace

std::shared_ptr<LoadStream> streamFile(const std::string& address, StreamCallbacks callbacks, size_t pieceBytes) {
  auto stream = std::make_shared<FileStream>(address, std::move(callbacks), pieceBytes);
  stream->start();
  return stream;
}

// The reading is done within this call; only the callback waits for the frame loop. Each way out
// goes through finish(), which balances the count raised here.
void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed) {
  auto req = std::make_shared<Request>(Request{address, std::move(onComplete), std::move(onFailed)});
  ++g_pending;
  std::string refusal;
  const std::string path = resolvedPath(address, &refusal);
  if (!refusal.empty()) return finish(req, false, {}, refusal);

  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return finish(req, false, {}, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Checked before the piece is added, so the vector never grows past 256 MiB.
    if (bytes.size() + n > kMaxLoadBytes) {
      std::fclose(f);
      return finish(req, false, {}, "file too large");
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  // Asked before fclose, after which the handle can no longer be used.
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
  // The pointer returned is good only until this id's buffer is resized or erased. Ids count up
  // from 1, so the negative of an id is free to hold the reason text.
  buf.resize(static_cast<size_t>(size));
  return buf.data();
}

EMSCRIPTEN_KEEPALIVE void morvanis_fetch_done(int id, int ok, const char* reason) {
  auto it = requests().find(id);
  // The first report removes the request, so another for the same id is ignored.
  if (it == requests().end()) return;
  auto req = it->second;
  requests().erase(it);
  // Copied into a string before the buffer that reason points into is erased below.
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
    // fetch resolves even for an answer such as 404, so the status has to be tested here.
    if (!response.ok) { done(0, "HTTP status " + response.status); return; }
    return response.arrayBuffer().then(function(data) {
      var bytes = new Uint8Array(data);
      var ptr = _morvanis_fetch_buffer(id, bytes.length);
      // HEAPU8 is looked up after the buffer call, since growing the memory can replace that view.
      HEAPU8.set(bytes, ptr);
      done(1, "");
    });
  }).catch(function(e) { done(0, String(e)); });
});

namespace {

// A fetch read piece by piece from its body; the pieces reach the frame loop
// in order, as the load's result does.
class FetchStream;

// One buffer per stream, reused for each piece and finally for the reason text.
std::map<int, std::vector<uint8_t>>& pieces() {
  static std::map<int, std::vector<uint8_t>> p;
  return p;
}

// Weak, so the map does not keep a stream alive: whoever holds the pointer from streamFile() does.
std::map<int, std::weak_ptr<FetchStream>>& streams() {
  static std::map<int, std::weak_ptr<FetchStream>> s;
  return s;
}

EM_JS(void, morvanis_stream_start, (int id, const char* address), {
  var state = { cancelled: false, reader: null };
  Module.morvanisStreams = Module.morvanisStreams || {};
  Module.morvanisStreams[id] = state;
  var report = function(kind, reason) {
    if (state.cancelled) return;
    delete Module.morvanisStreams[id];
    var r = reason || "";
    var len = lengthBytesUTF8(r) + 1;
    var text = _morvanis_stream_piece(id, len);
    stringToUTF8(r, text, len);
    _morvanis_stream_end(id, kind, text);
  };
  fetch(UTF8ToString(address)).then(function(response) {
    if (!response.ok) { report(0, "HTTP status " + response.status); return; }
    // A compressed body's length counts other bytes than those read.
    var total = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length") || 0);
    state.reader = response.body.getReader();
    var pump = function() {
      return state.reader.read().then(function(part) {
        // The stream may have been cancelled while this read was waiting.
        if (state.cancelled) return;
        if (part.done) { report(1, ""); return; }
        var ptr = _morvanis_stream_piece(id, part.value.length);
        HEAPU8.set(part.value, ptr);
        // The bytes are copied out during this call, so the next read may overwrite the buffer.
        _morvanis_stream_data(id, part.value.length, total);
        return pump();
      });
    };
    return pump();
  }).catch(function(e) { report(0, String(e)); });
});

// A finished stream has already deleted its state, so the call from release() then does nothing.
EM_JS(void, morvanis_stream_cancel, (int id), {
  var state = Module.morvanisStreams && Module.morvanisStreams[id];
  if (!state) return;
  state.cancelled = true;
  delete Module.morvanisStreams[id];
  if (state.reader) state.reader.cancel().catch(function() {});
});

class FetchStream : public StreamBase {
 public:
  FetchStream(int id, std::string address, StreamCallbacks callbacks)
      : StreamBase(std::move(address), std::move(callbacks)), id_(id) {}
  ~FetchStream() override { release(); }
  void piece(std::vector<uint8_t> bytes, uint64_t total) { deliver(bytes.data(), bytes.size(), total); }
  void ended(bool ok, const std::string& reason) {
    if (ok)
      complete();
    else
      failed(reason);
  }

 private:
  void release() override {
    // Zero marks a stream already released, as no id is 0; both end() and the destructor come
    // through here.
    if (id_ == 0) return;
    morvanis_stream_cancel(id_);
    streams().erase(id_);
    pieces().erase(id_);
    id_ = 0;
  }
  int id_;
};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* morvanis_stream_piece(int id, int size) {
  auto& buf = pieces()[id];
  buf.resize(static_cast<size_t>(size));
  return buf.data();
}

EMSCRIPTEN_KEEPALIVE void morvanis_stream_data(int id, int size, double total) {
  const auto found = streams().find(id);
  if (found == streams().end()) return;  // closed meanwhile
  auto& buf = pieces()[id];
  std::vector<uint8_t> bytes(buf.begin(), buf.begin() + std::min<std::ptrdiff_t>(size, static_cast<std::ptrdiff_t>(buf.size())));
  auto stream = found->second;
  // The weak pointer means a piece still queued for a dropped stream is discarded.
  postToFrameLoop([stream, bytes = std::move(bytes), total]() mutable {
    if (auto s = stream.lock()) s->piece(std::move(bytes), total > 0 ? static_cast<uint64_t>(total) : 0);
  });
}

EMSCRIPTEN_KEEPALIVE void morvanis_stream_end(int id, int ok, const char* reason) {
  // Has to come before the erase, because the reason text lies in that piece buffer.
  std::string why = ok ? std::string() : std::string(reason && reason[0] ? reason : "load failed");
  pieces().erase(id);
  const auto found = streams().find(id);
  if (found == streams().end()) return;
  auto stream = found->second;
  postToFrameLoop([stream, ok, why] {
    if (auto s = stream.lock()) s->ended(ok != 0, why);
  });
}

}  // extern "C"

// The piece size is ignored: pieces come in whatever sizes the body's reader gives.
std::shared_ptr<LoadStream> streamFile(const std::string& address, StreamCallbacks callbacks, size_t) {
  const int id = g_nextId++;
  auto stream = std::make_shared<FetchStream>(id, address, std::move(callbacks));
  streams()[id] = stream;
  morvanis_stream_start(id, address.c_str());
  return stream;
}

void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed) {
  int id = g_nextId++;
  // Registered before the fetch starts, since morvanis_fetch_done ignores an id it cannot find.
  requests()[id] = std::make_shared<Request>(Request{address, std::move(onComplete), std::move(onFailed)});
  ++g_pending;
  morvanis_fetch_start(id, address.c_str());
}

#endif

}  // namespace rt
