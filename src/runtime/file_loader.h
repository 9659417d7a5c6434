// Loading a file by its address, as text or bytes (the development data
// road). The result arrives later, on the frame loop: exactly one of the two
// callbacks runs, from runFrameTasks(), never inside loadFile itself.
//
// Natively an address is a file path; a relative one is taken against the
// base folder (the working folder unless set). In the browser it is fetched
// relative to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct LoadedFile {
  std::string address;
  std::vector<uint8_t> bytes;  // the file's bytes; text loads hold UTF-8
  std::string text() const { return {bytes.begin(), bytes.end()}; }
};

using LoadComplete = std::function<void(const LoadedFile&)>;
using LoadFailed = std::function<void(const std::string& address, const std::string& reason)>;

// Starts a load. onFailed gets an input/output error (missing file, refused
// read, network failure, an HTTP error status).
void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed);

// Loads still waiting for their notification.
int pendingLoads();

// A file streamed as its bytes arrive: every piece is delivered on the
// frame loop, with the bytes so far and the whole count (0 when the
// server does not say), then exactly one of onComplete and onFailed.
struct StreamCallbacks {
  std::function<void(const uint8_t* bytes, size_t size, uint64_t loaded, uint64_t total)> onData;
  std::function<void()> onComplete;
  LoadFailed onFailed;
};

class LoadStream {
 public:
  virtual ~LoadStream() = default;
  // Ends the stream early: nothing more is delivered.
  virtual void close() = 0;
  // Neither completed, failed nor closed.
  virtual bool isOpen() const = 0;
};

// Starts streaming the address (resolved as for loadFile). Natively a
// piece is up to pieceBytes, one per frame; in the browser the network
// decides. Counts among pendingLoads() while open.
std::shared_ptr<LoadStream> streamFile(const std::string& address, StreamCallbacks callbacks,
                                       size_t pieceBytes = 65536);

// Folder that native relative addresses are resolved against.
void setLoadBaseFolder(std::string folder);
std::string loadBaseFolder();

}  // namespace rt
